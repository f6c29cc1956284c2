#pragma once
#include <QString>

// Plays the built-in sound of that name (for example "signal") without
// waiting; silent where the machine has no audio device.
void PlaySignal(const QString &name, bool loop = false);
