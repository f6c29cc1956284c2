// Built by a test that expects this file to fail: widgets in a logic library.
#include <QtWidgets/QWidget>

void probe()
{
    QWidget widget;
}
