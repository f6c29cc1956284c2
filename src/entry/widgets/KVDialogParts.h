#pragma once
// Pieces the selection and change dialogs share.

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The bold heading at the top of a dialog.
QLabel *NewHeading(const QString &text, QWidget *parent);

// The box gets `first` ("<alle>", "<Auswahl>") and then the items, and
// `first` is selected.
void FillChoices(QComboBox *box, const QString &first, const QStringList &items);

// A button that Enter never presses: in the pupil windows Enter belongs to
// the fields and tables.
QPushButton *NewButton(const char *name, const QString &caption, const QString &hint, QWidget *parent);
