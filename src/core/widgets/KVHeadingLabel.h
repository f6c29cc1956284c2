#pragma once
// The bold, slightly larger heading that opens a page of a dialog or wizard.

#include <QString>

class QLabel;
class QWidget;

QLabel *NewHeadingLabel(const QString &text, QWidget *parent);
