/*
 * Lets the user write one entry into one chosen field for every pupil of a school year, or of one
 * class in it, after a yes/no confirmation. The constructor fills the school-year, class and field
 * choices. Picking a school year makes it the current one and refills the classes. Picking a field
 * enables "Ausführen", whose handler `run` converts the typed entry with ClassChangeValue, asks
 * for confirmation and hands field, value and group to SetFieldOfGroup. `Execute` runs the dialog
 * modally and reports through `m_changed` whether at least one write succeeded before the window
 * closed.
 */
#include "entry/fSchuelerdatenUpdate.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "entry/KVBulkChanges.h"
#include "entry/KVClassChangeFields.h"
#include "entry/KVSchoolYearLists.h"
#include "entry/widgets/KVDialogParts.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmSchuelerdatenUpdate::TfrmSchuelerdatenUpdate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSchuelerdatenUpdate"));
    setWindowTitle(QStringLiteral("Schüler - ") + KVProg().DatabaseName);

    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    cbSchuljahr->setToolTip(QStringLiteral("Schuljahr auswählen"));
    cbSchuljahr->addItems(FixedSchoolYears());
    // findText gives -1 when the current school year is not among the fixed years, and std::max
    // turns that into 0, so the first listed year is preselected instead of no year.
    cbSchuljahr->setCurrentIndex(std::max(0, cbSchuljahr->findText(KVAktuell().Schuljahr)));
    // Connected only after the initial index is set, so building the dialog does not fire
    // schoolYearChosen and overwrite the current school year.
    connect(cbSchuljahr, &QComboBox::currentIndexChanged, this, &TfrmSchuelerdatenUpdate::schoolYearChosen);

    cbKlasse = new QComboBox(this);
    cbKlasse->setObjectName(QStringLiteral("cbKlasse"));
    cbKlasse->setToolTip(QStringLiteral("Klasse auswählen"));
    cbKlasse->setEditable(true);
    fillClasses();

    auto *pupils = new QGroupBox(QStringLiteral("Schüler "), this);
    pupils->setObjectName(QStringLiteral("gbSchueler"));
    auto *pupilsLayout = new QFormLayout(pupils);
    pupilsLayout->addRow(QStringLiteral("Schuljahr "), cbSchuljahr);
    pupilsLayout->addRow(QStringLiteral("Klasse "), cbKlasse);

    cbFeld = new QComboBox(this);
    cbFeld->setObjectName(QStringLiteral("cbFeld"));
    cbFeld->setToolTip(QStringLiteral("Feldname aus Liste auswählen"));
    for (const TKVClassChangeField &field : ClassChangeFields())
        cbFeld->addItem(field.caption);
    // No field is chosen at first. The run button stays disabled until one is picked, which keeps
    // `run` from indexing ClassChangeFields() with -1.
    cbFeld->setCurrentIndex(-1);
    edEintrag = new QLineEdit(this);
    edEintrag->setObjectName(QStringLiteral("edEintrag"));

    gbDaten = new QGroupBox(QStringLiteral("Daten "), this);
    gbDaten->setObjectName(QStringLiteral("gbDaten"));
    auto *dataLayout = new QFormLayout(gbDaten);
    dataLayout->addRow(QStringLiteral("Feld"), cbFeld);
    dataLayout->addRow(QStringLiteral("Eintrag"), edEintrag);

    btAusfuehren = new QPushButton(QStringLiteral(" Ausführen"), this);
    btAusfuehren->setObjectName(QStringLiteral("btAusfuehren"));
    btAusfuehren->setToolTip(QStringLiteral("Text bei allen Zeugnissen der ausgewählten Klasse eintragen."));
    btAusfuehren->setEnabled(false);
    connect(btAusfuehren, &QPushButton::clicked, this, &TfrmSchuelerdatenUpdate::run);
    // The enabled state follows the field choice. Any index from 0 up enables the button, and a
    // cleared choice (-1) disables it again.
    connect(cbFeld, &QComboBox::currentIndexChanged, this, [this](int index) { btAusfuehren->setEnabled(index >= 0); });
    btSchliessen = new QPushButton(QStringLiteral(" Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    btSchliessen->setToolTip(QStringLiteral("Fenster schließen"));
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = NewButtonRow({btAusfuehren, btSchliessen});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeading(QStringLiteral("Schülerdaten klassenweise ändern"), this));
    layout->addWidget(new QLabel(QStringLiteral("Diese Daten bei allen Schüler der ausgewählten Klasse eintragen."), this));
    layout->addWidget(pupils);
    layout->addWidget(gbDaten);
    layout->addLayout(buttons);
    // The window takes the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmSchuelerdatenUpdate::schoolYearChosen()
{
    // Written before fillClasses, so the class list is rebuilt after the new current school year
    // is set. The change stays in effect even if nothing is written afterwards.
    KVAktuell().Schuljahr = cbSchuljahr->currentText();
    fillClasses();
}

void TfrmSchuelerdatenUpdate::fillClasses()
{
    // Classes are reloaded each time, then offered from KVAktuell().Klassen together with the
    // AllClasses choice.
    dmData().LoadClasses();
    FillChoices(cbKlasse, AllClasses, KVAktuell().Klassen);
}

// Only the data group and the two buttons are locked. The school-year and class choices stay
// enabled while a write runs.
void TfrmSchuelerdatenUpdate::setWorking(bool working)
{
    btAusfuehren->setEnabled(!working);
    btSchliessen->setEnabled(!working);
    gbDaten->setEnabled(!working);
}

void TfrmSchuelerdatenUpdate::run()
{
    // Checked before the entry is validated, so a read-only database never reaches the conversion
    // or the question.
    if (KVProg().ReadOnly) {
        KVPrompt().message(QStringLiteral("Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich."));
        return;
    }
    const TKVClassChangeField &field = ClassChangeFields().at(cbFeld->currentIndex());
    const QString entry = edEintrag->text();
    // A nullopt from the conversion is the only rejection, and it is reported as an invalid date.
    // Focus returns to the entry so it can be corrected.
    const std::optional<QVariant> value = ClassChangeValue(field, entry);
    if (!value) {
        KVPrompt().message(QStringLiteral("Bitte geben Sie ein gültiges Datum ein."), QString(), TKVPromptIcon::Warning);
        edEintrag->setFocus();
        return;
    }
    // The question names the class the statement will use.
    const QString klasse = cbKlasse->currentText().isEmpty() ? AllClasses : cbKlasse->currentText();

    KVPrompt().beep();
    const QString question = QStringLiteral("Möchten Sie die Daten bei allen Schülern der Klasse ") + klasse + QStringLiteral("\r")
                             + QStringLiteral("im Feld \"") + field.caption + QStringLiteral("\"\r")
                             + QStringLiteral("den Wert \"") + entry + QStringLiteral("\" eintragen?\r\n\r\n\r\r")
                             + QStringLiteral("Klicken Sie auf NEIN, wenn Sie abbrechen wollen.\r")
                             + QStringLiteral("Klicken Sie nur auf JA, wenn Sie vorher eine Datensicherung durchgeführt haben.");
    // Anything but Yes, including closing the question, leaves the records untouched.
    if (KVPrompt().question(question, TKVButtons::YesNo, KVProg().ProductName, TKVPromptIcon::Question) != TKVAnswer::Yes)
        return;

    // Both exits of the try block call setWorking(false), so the controls come back after an error
    // as well as after success.
    setWorking(true);
    try {
        // The wait cursor lives only inside the try block, so it is gone before any error or
        // success message appears.
        TKVWaitCursor wait;
        // The group is the selected school year plus the class shown in the question. An empty
        // class box therefore means AllClasses here too.
        SetFieldOfGroup(dmData().Database(), field.field, *value, {cbSchuljahr->currentText(), klasse});
    } catch (const TKVDbError &error) {
        setWorking(false);
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    // Set only after SetFieldOfGroup returned without throwing. A failed run keeps the previous
    // value, so one earlier success still counts.
    m_changed = true;
    KVPrompt().beep();
    setWorking(false);
    PlaySignal(QStringLiteral("signal"));
    KVPrompt().message(QStringLiteral("Schülerdaten wurden bei allen Schülern der Klasse geändert."));
}

bool TfrmSchuelerdatenUpdate::Execute(QWidget *parent)
{
    // The dialog lives on the stack, and its exec result is ignored: closing always goes through
    // reject, so only `m_changed` tells the caller whether records changed.
    TfrmSchuelerdatenUpdate dialog(parent);
    dialog.exec();
    return dialog.m_changed;
}
