#pragma once
// Files and folders of work in progress carry the id of the process that
// writes them: the next run removes those whose process no longer lives.

#include <QtGlobal>

bool ProcessLives(qint64 pid);
