/*
 * A modal dialog that exports the complete data of one class to a .dat file and imports such
 * files. The export path runs in order: Execute fills the school years and clears the selection;
 * choosing a year lists its classes from laufbahnempfehlung; choosing a class counts its rows and
 * enables Save only for a count above zero; exportClassFile writes the file. importClassFile reads
 * a chosen file, taking school data, text modules and forms only when their boxes are ticked.
 * setBusy locks the buttons during either run. Execute returns true only when the dialog ends
 * through accept, which the close button triggers.
 */
#include "exchange/fKlassendateiAustauschen.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "core/widgets/KVProgressPanel.h"
#include "exchange/KVClassFile.h"
#include "exchange/KVExchangeError.h"
#include "model/Data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a check box with an object name and a tooltip, in one call.
QCheckBox *checkBox(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    return box;
}

} // namespace

TfrmKlassendateiAustauschen::TfrmKlassendateiAustauschen(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("TfrmKlassendateiAustauschen"));
    setWindowTitle(QStringLiteral(" Datenaustausch"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Hier können Sie die kompletten Daten einer Klasse in eine Datendatei (*.dat) auf "
                                            "USB-Stick speichern und diese auf anderen Rechnern einlesen."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *partA = new QGroupBox(QStringLiteral("A  Klasse speichern (Exportieren) "), this);
    auto *formA = new QFormLayout(partA);
    cbSchuljahr = new QComboBox(partA);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    formA->addRow(QStringLiteral("Schuljahr:"), cbSchuljahr);
    cbKlasse = new QComboBox(partA);
    cbKlasse->setObjectName(QStringLiteral("cbKlasse"));
    // The class list stays disabled until schoolYearChosen finds classes for a year.
    cbKlasse->setEnabled(false);
    formA->addRow(QStringLiteral("Klasse:"), cbKlasse);
    lbCount = new QLabel(partA);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    lbCount->hide();
    btSave = new QPushButton(QStringLiteral(" Speichern"), partA);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setToolTip(QStringLiteral("Zeugnisdatei für Klasse erzeugen und speichern"));
    btSave->setEnabled(false);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(lbCount, 1);
    saveRow->addWidget(btSave);
    formA->addRow(saveRow);
    layout->addWidget(partA);

    // partA's parent widget is the dialog itself, so part B is parented to the dialog.
    auto *partB = new QGroupBox(QStringLiteral("B  Klasse einlesen (Importieren) "), partA->parentWidget());
    auto *layoutB = new QVBoxLayout(partB);
    const QString overwritten = QStringLiteral("(vorhandene Daten werden überschrieben)");
    cbSchueler = checkBox("cbSchueler", QStringLiteral(" Schülerdaten übernehmen"), overwritten, partB);
    // Pupil data is always taken over. This box is fixed as ticked and disabled, and its state is
    // not among the flags passed to ImportClassFile.
    cbSchueler->setChecked(true);
    cbSchueler->setEnabled(false);
    cbSchuldaten = checkBox("cbSchuldaten", QStringLiteral(" Schuldaten übernehmen"), overwritten, partB);
    cbTextbau = checkBox("cbTextbau", QStringLiteral(" Textbausteine übernehmen"), overwritten, partB);
    cbFormulare = checkBox("cbFormulare", QStringLiteral(" Formulare übernehmen"), QStringLiteral("(vorhandene Formulare werden überschrieben)"), partB);
    for (QCheckBox *box : {cbSchueler, cbSchuldaten, cbTextbau, cbFormulare})
        layoutB->addWidget(box);
    btOpen = new QPushButton(QStringLiteral(" Einlesen"), partB);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    btOpen->setToolTip(QStringLiteral("Klassendatei auswählen und einlesen"));
    auto *openRow = new QHBoxLayout;
    openRow->addStretch();
    openRow->addWidget(btOpen);
    layoutB->addLayout(openRow);
    layout->addWidget(partB);

    m_progress = new TKVProgressPanel(this);
    layout->addWidget(m_progress);
    btnOK = new QPushButton(QStringLiteral("Schließen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnOK);
    layout->addLayout(closeRow);

    // activated is emitted only on a user choice, so the setCurrentIndex(-1) calls in Execute and
    // schoolYearChosen do not run these handlers.
    connect(cbSchuljahr, &QComboBox::activated, this, &TfrmKlassendateiAustauschen::schoolYearChosen);
    connect(cbKlasse, &QComboBox::activated, this, &TfrmKlassendateiAustauschen::classChosen);
    connect(btSave, &QPushButton::clicked, this, &TfrmKlassendateiAustauschen::exportClassFile);
    connect(btOpen, &QPushButton::clicked, this, &TfrmKlassendateiAustauschen::importClassFile);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, sizeHint().height());
}

TfrmKlassendateiAustauschen::~TfrmKlassendateiAustauschen() = default;

bool TfrmKlassendateiAustauschen::Execute(TdmData &data, QWidget *parent)
{
    TfrmKlassendateiAustauschen dialog(data, parent);
    dialog.fillSchoolYears();
    // With no year shown, the user must pick one before any classes are listed.
    dialog.cbSchuljahr->setCurrentIndex(-1);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmKlassendateiAustauschen::fillSchoolYears()
{
    // The wait cursor lasts for the whole read. On a database error, message 301 is shown and the
    // list keeps whatever was added.
    const TKVWaitCursor cursor;
    try {
        cbSchuljahr->addItems(m_data.StoredSchoolYears());
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Daten können nicht gelesen werden"));
    }
}

void TfrmKlassendateiAustauschen::schoolYearChosen()
{
    // Resetting first means a failed query leaves Save disabled and the class list empty.
    btSave->setEnabled(false);
    cbKlasse->clear();
    lbCount->hide();
    try {
        QStringList classes;
        // IFNULL makes a NULL school year compare as ''. Classes that are NULL or empty are left
        // out, and the rest are sorted with the GERMAN collation.
        TKVStatement statement = m_data.Database().Prepare(
            QStringLiteral("SELECT DISTINCT Klasse FROM laufbahnempfehlung WHERE IFNULL(Schuljahr, '') = ? AND IFNULL(Klasse, '') <> '' "
                           "ORDER BY Klasse COLLATE GERMAN"));
        statement.Bind(1, cbSchuljahr->currentText());
        while (statement.Step())
            classes << statement.Column(0).toString();
        cbKlasse->addItems(classes);
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Klassendaten können nicht gelesen werden"));
    }
    // With no class selected, the count label stays hidden until the user picks one.
    cbKlasse->setEnabled(cbKlasse->count() > 0);
    cbKlasse->setCurrentIndex(-1);
}

void TfrmKlassendateiAustauschen::classChosen()
{
    // count stays 0 on an error, so Save stays disabled and the label hidden.
    int count = 0;
    try {
        count = m_data.Database()
                    .Value(QStringLiteral("SELECT COUNT(*) FROM laufbahnempfehlung WHERE IFNULL(Schuljahr, '') = ? "
                                          "AND IFNULL(Klasse, '') = ?"),
                           {cbSchuljahr->currentText(), cbKlasse->currentText()})
                    .toInt();
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Klassendaten können nicht gelesen werden"));
    }
    btSave->setEnabled(count > 0);
    lbCount->setText(QStringLiteral("%1 Schüler").arg(count));
    lbCount->setVisible(count > 0);
    // The signal plays after every choice, including an empty count or an error.
    PlaySignal(QStringLiteral("signal"));
}

void TfrmKlassendateiAustauschen::setBusy(bool busy)
{
    // After a run, Save comes back whenever a class is selected, whatever its count.
    btSave->setEnabled(!busy && cbKlasse->currentIndex() >= 0);
    btOpen->setEnabled(!busy);
    btnOK->setEnabled(!busy);
}

void TfrmKlassendateiAustauschen::exportClassFile()
{
    const QString klasse = cbKlasse->currentText();
    const QString fileName = KVPrompt().saveOutputFileName(QStringLiteral("Klassendatei speichern unter"),
                                                           JoinPath(SpecialFolder(TKVSpecialFolder::Documents), ClassFileName(klasse)),
                                                           QStringLiteral("Klassendatei (*.dat)"));
    if (fileName.isEmpty())
        return;
    setBusy(true);
    // The inner scope ends the wait cursor before the message box appears. setBusy(false) runs
    // after both success and an exchange error.
    try {
        {
            const TKVWaitCursor cursor;
            ExportClassFile(m_data, cbSchuljahr->currentText(), klasse, fileName, *m_progress);
        }
        KVPrompt().message(ClassFileExportedText(fileName, klasse));
        PlaySignal(QStringLiteral("signal"));
    } catch (const TKVExchangeError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
    }
    setBusy(false);
}

void TfrmKlassendateiAustauschen::importClassFile()
{
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Klassendatei auswählen"), SpecialFolder(TKVSpecialFolder::Documents),
                                                     QStringLiteral("Klassendatei (*.dat)"));
    if (fileName.isEmpty())
        return;
    setBusy(true);
    try {
        TKVImportCounts counts;
        {
            const TKVWaitCursor cursor;
            // The three flags are, in order, school data, text modules and forms. Pupil data is
            // not among them.
            counts = ImportClassFile(m_data, fileName, {cbSchuldaten->isChecked(), cbTextbau->isChecked(), cbFormulare->isChecked()},
                                     *m_progress);
        }
        // The signal plays before the counts message here, but after the message when exporting.
        PlaySignal(QStringLiteral("signal"));
        KVPrompt().message(ClassFileCountsText(counts));
    } catch (const TKVExchangeError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
    }
    setBusy(false);
}
