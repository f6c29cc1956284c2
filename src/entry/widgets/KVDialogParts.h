#pragma once
// Pieces the selection and change dialogs share.

#include "core/KVPrompt.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The bold heading at the top of a dialog.
QLabel *NewHeading(const QString &text, QWidget *parent);

// The box gets `first` ("<alle>", "<Auswahl>") and then the items, and
// `first` is selected.
void FillChoices(QComboBox *box, const QString &first, const QStringList &items);

// A button that Enter never presses: Enter belongs to the dialog's default
// button, or in the pupil windows to the fields and tables.
QPushButton *NewButton(const char *name, const QString &caption, const QString &hint, QWidget *parent);

// A button of a window's bar that never takes the focus from the fields
// (the steps to the previous and next pupil).
QToolButton *NewToolButton(const char *name, const QString &caption, const QString &hint, QWidget *parent);

// The button Enter presses.
QPushButton *NewDefaultButton(const char *name, const QString &caption, QWidget *parent);

// The row of buttons at the foot of a dialog: `left` (if any) on the left,
// the others on the right.
QHBoxLayout *NewButtonRow(const QList<QPushButton *> &right, QPushButton *left = nullptr);

// What the user chose at a question that guards typed work.
// "Möchten Sie die Daten für <label> speichern?"
TKVSaveChoice AskToSavePupil(const QString &label);
