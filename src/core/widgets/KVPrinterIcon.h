#pragma once
#include <QIcon>

// A printer: the desktop theme's where it has one, else a drawn one.
QIcon PrinterIcon();
