#pragma once
// Stores and restores the placement of a window in the user's settings, below
// the key "Ansicht" under the window's object name. Nothing is kept on a USB stick.

class QWidget;
class TKVProg;

void SaveWindowPlacement(const QWidget &window, const TKVProg &prog);
void RestoreWindowPlacement(QWidget &window, const TKVProg &prog);
