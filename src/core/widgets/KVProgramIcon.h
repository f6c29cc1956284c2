#pragma once
#include <QIcon>

// The program's icon: a red square with the white letters "LE".
QIcon ProgramIcon();
