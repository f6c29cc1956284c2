#pragma once
// Pieces the selection and change dialogs share.

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;

// The bold heading at the top of a dialog.
QLabel *NewHeading(const QString &text, QWidget *parent);

// The box gets `first` ("<alle>", "<Auswahl>") and then the items, and
// `first` is selected.
void FillChoices(QComboBox *box, const QString &first, const QStringList &items);
