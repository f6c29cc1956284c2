/*
 * One modal dialog imports pupils from a school folder of a sibling program. Its texts and the
 * choices it offers come from the TKVSiblingProgram passed in, which is held by reference and so
 * must outlive the dialog. Execute has to set m_dataFolder and call fillSchoolList before exec,
 * because the constructor leaves the school list empty. Picking a school sets m_schoolFolder and
 * enables the import only when that folder holds schueler.dat. importPupils turns the controls
 * into options, opens the source with TKVSiblingImport (asking again for a password if needed),
 * asks for confirmation and runs the import through RunImport.
 */
#include "exchange/fImportSZeugnis.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/db/KVDbError.h"
#include "core/widgets/KVHeadingLabel.h"
#include "core/widgets/KVProgressPanel.h"
#include "exchange/KVExchangeError.h"
#include "entry/KVSchoolYearLists.h"
#include "exchange/KVSchoolYearChoice.h"
#include "exchange/KVSiblingImport.h"
#include "exchange/widgets/KVImportRun.h"
#include "model/Data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a button with an object name, in the same way as the other controls.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *result = new QPushButton(caption, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

TfrmImportSZeugnis::TfrmImportSZeugnis(const TKVSiblingProgram &program, TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_program(program)
    , m_data(data)
{
    setObjectName(QStringLiteral("TfrmImportSZeugnis"));
    // Only the program with short name "SZ5" gets the title without a leading space and its own
    // heading. Every other program gets its product name in the heading.
    const bool version5 = program.shortName == QLatin1String("SZ5");
    setWindowTitle(version5 ? QStringLiteral("Datenimport") : QStringLiteral(" Datenimport"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeadingLabel(version5 ? QStringLiteral("Schülerdaten aus KVS Duzudizoruda 5")
                                               : QStringLiteral("Schülerdaten aus %1 einlesen").arg(program.productName),
                                      this));

    auto *columns = new QHBoxLayout;
    tvSchulen = new QListWidget(this);
    tvSchulen->setObjectName(QStringLiteral("tvSchulen"));
    columns->addWidget(tvSchulen, 1);
    auto *form = new QFormLayout;
    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    const QStringList years = FixedSchoolYears();
    cbSchuljahr->addItems(years);
    cbSchuljahr->setCurrentIndex(PreselectedSchoolYear(years));
    form->addRow(QStringLiteral("Schuljahr:"), cbSchuljahr);
    cbStufe = new QComboBox(this);
    cbStufe->setObjectName(QStringLiteral("cbStufe"));
    // Report-card programs offer "<alle>" and levels 1 to 4, while the others offer only "4".
    // Either way "4" is preselected. The box stays disabled until schoolChosen finds pupils in a
    // report-card program.
    if (program.reportCards)
        cbStufe->addItems({QStringLiteral("<alle>"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    else
        cbStufe->addItem(QStringLiteral("4"));
    cbStufe->setCurrentText(QStringLiteral("4"));
    cbStufe->setEnabled(false);
    form->addRow(QStringLiteral("Jahrgangsstufe:"), cbStufe);
    eDBKennwort = new QLineEdit(this);
    eDBKennwort->setObjectName(QStringLiteral("eDBKennwort"));
    eDBKennwort->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Datenbankkennwort %1").arg(program.shortName), eDBKennwort);
    // The half-year and AV/SV boxes exist only for report-card programs. Otherwise cbHalbjahre and
    // cbAVSVImport stay nullptr, which importPupils checks before reading them.
    if (program.reportCards) {
        form->addRow(new QLabel(QStringLiteral("Zensuren, Fehltage aus %1 übernehmen:").arg(program.shortName), this));
        auto *halfYears = new QHBoxLayout;
        const char *captions[] = {" 3.1", " 3.2", " 4.1", " 4.2"};
        const char *names[] = {"cb31", "cb32", "cb41", "cb42"};
        for (int i = 0; i < 4; ++i) {
            cbHalbjahre[i] = new QCheckBox(QString::fromLatin1(captions[i]), this);
            cbHalbjahre[i]->setObjectName(QString::fromLatin1(names[i]));
            halfYears->addWidget(cbHalbjahre[i]);
        }
        form->addRow(halfYears);
        cbAVSVImport = new QCheckBox(QStringLiteral(" AV-/SV-Kürzel aus %1 übernehmen").arg(program.shortName), this);
        cbAVSVImport->setObjectName(QStringLiteral("cbAVSVImport"));
        form->addRow(cbAVSVImport);
    }
    columns->addLayout(form, 1);
    layout->addLayout(columns);

    m_progress = new TKVProgressPanel(this);
    layout->addWidget(m_progress);

    auto *btDatenordnerSZ = button("btDatenordnerSZ", QStringLiteral("Datenordner..."), this);
    auto *btHelp = button("btHelp", QStringLiteral("Datenordner anzeigen"), this);
    auto *btHelpZusatz = button("btHelpZusatz", QStringLiteral("Hilfe"), this);
    btImport = button("btImport", QStringLiteral("Ausführen"), this);
    btImport->setEnabled(false);
    btOK = button("btOK", QStringLiteral("&Schließen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btDatenordnerSZ);
    buttons->addWidget(btHelp);
    // For other programs the help button is hidden, but it is still connected to showHelp.
    if (program.reportCards)
        buttons->addWidget(btHelpZusatz);
    else
        btHelpZusatz->hide();
    buttons->addStretch();
    buttons->addWidget(btImport);
    buttons->addWidget(btOK);
    layout->addLayout(buttons);

    connect(tvSchulen, &QListWidget::currentRowChanged, this, &TfrmImportSZeugnis::schoolChosen);
    connect(btDatenordnerSZ, &QPushButton::clicked, this, &TfrmImportSZeugnis::chooseDataFolder);
    connect(btHelp, &QPushButton::clicked, this, &TfrmImportSZeugnis::showDataFolder);
    connect(btHelpZusatz, &QPushButton::clicked, this, &TfrmImportSZeugnis::showHelp);
    connect(btImport, &QPushButton::clicked, this, &TfrmImportSZeugnis::importPupils);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 360);
}

TfrmImportSZeugnis::~TfrmImportSZeugnis() = default;

void TfrmImportSZeugnis::Execute(const TKVSiblingProgram &program, TdmData &data, QWidget *parent)
{
    TfrmImportSZeugnis dialog(program, data, parent);
    // The data folder must be known before the list is filled, because fillSchoolList reads the
    // school names from it.
    dialog.m_dataFolder = LocateSiblingDataFolder(program);
    dialog.fillSchoolList();
    dialog.exec();
}

void TfrmImportSZeugnis::fillSchoolList()
{
    tvSchulen->clear();
    // The entries are names relative to m_dataFolder. schoolChosen joins them back onto it.
    tvSchulen->addItems(SiblingSchools(m_dataFolder));
}

void TfrmImportSZeugnis::schoolChosen()
{
    const QListWidgetItem *item = tvSchulen->currentItem();
    // m_schoolFolder is the data folder joined with the chosen name, or empty when no row is
    // current.
    m_schoolFolder = item ? QDir(m_dataFolder).filePath(item->text()) : QString();
    // The import is possible only when the school folder contains a file schueler.dat. For
    // example, choosing "Schule1" checks m_dataFolder/Schule1/schueler.dat.
    const bool hasPupils = item && QFileInfo(QDir(m_schoolFolder).filePath(QStringLiteral("schueler.dat"))).isFile();
    btImport->setEnabled(hasPupils);
    // A level can be chosen only for report-card programs, and only when pupils were found.
    cbStufe->setEnabled(hasPupils && m_program.reportCards);
}

void TfrmImportSZeugnis::chooseDataFolder()
{
    const QString folder = KVPrompt().chooseFolder(QStringLiteral("Datenordner %1 auswählen").arg(m_program.shortName), m_dataFolder);
    // A cancelled chooser or a path that is not a directory keeps the current folder and list.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // A trailing forward slash is added but no native conversion is done. The folder is shown
    // natively only in showDataFolder.
    m_dataFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    fillSchoolList();
}

void TfrmImportSZeugnis::showDataFolder()
{
    TKVTaskDialog dialog;
    dialog.instruction = QStringLiteral("%1 Datenordner").arg(m_program.productName);
    // The folder appears in bold with native separators, above the German explanation of what the
    // folder must contain.
    dialog.content = QStringLiteral("<B>") + QDir::toNativeSeparators(m_dataFolder) + QStringLiteral("</B><br><br>")
                     + QStringLiteral("In diesem Ordner muss sich die Schuldatenbank mit den Zeugnisdaten befinden.<br><br>")
                     + QStringLiteral("%1 muss auf dem Rechner installiert sein.<br>").arg(m_program.productName)
                     + QStringLiteral("Im Zeugnisprogramm können Sie den Datenordner unter <i>Datei>Datensicherung>Speichern</i> festlegen.");
    KVPrompt().taskDialog(dialog);
}

void TfrmImportSZeugnis::showHelp()
{
    TKVTaskDialog dialog;
    dialog.instruction = QStringLiteral("Datenübernahme aus KVS Duzudizoruda");
    dialog.content = QStringLiteral(
        "Neben den Schülerstammdaten (Name, Vorname, Geburtsdatum...) lassen sich zusätzliche Daten aus dem Zeugnisprogramm "
        "übernehmen.<BR><BR><B>Zensuren und Fehltage</B><br><br>Zensuren und Fehltage werden aus dem Zeugnisprogramm übernommen, "
        "wenn dort Zeugnisse der Jahrgangsstufe 3 und 4 vorhanden sind.<BR><BR><B>AV-SV-Kürzel</B><br><br>Zusätzlich werden die "
        "Eintragungen zu AV/SV aus den Zeugnisformularen übernommen.<BR>Nur sinnvoll, wenn AV/SV im Zeugnisprogramm als Kürzel "
        "eingegeben werden. Wenn Sie AV/SV im Zeugnis als Text schreiben, sollte dieses Feld nicht angekreuzt werden.");
    KVPrompt().taskDialog(dialog);
}

void TfrmImportSZeugnis::importPupils()
{
    // Checked again here because the folder may have gone missing since it was chosen.
    if (m_schoolFolder.isEmpty() || !QFileInfo(m_schoolFolder).isDir())
        return;
    TKVSiblingImportOptions options;
    options.schoolYear = cbSchuljahr->currentText();
    const QString level = cbStufe->currentText();
    // "<alle>" gives 0, a positive number gives that number, and anything else gives 4. For
    // example, "3" becomes 3, while an empty text gives toInt() = 0 and so becomes 4.
    options.level = level == QLatin1String("<alle>") ? 0 : (level.toInt() > 0 ? level.toInt() : 4);
    for (int i = 0; i < 4; ++i)
        options.halfYears[i] = cbHalbjahre[i] && cbHalbjahre[i]->isChecked();
    options.avSv = cbAVSVImport && cbAVSVImport->isChecked();

    KVPrompt().beep();
    // The first password comes from SiblingPassword, which is given the text typed into the
    // password field.
    QString password = SiblingPassword(KVProg(), m_program, eDBKennwort->text());
    std::unique_ptr<TKVSiblingImport> import;
    // Constructing TKVSiblingImport opens the source. The loop repeats only after a PasswordNeeded
    // error that was answered with a non-empty password.
    while (!import) {
        try {
            import = std::make_unique<TKVSiblingImport>(m_program, m_schoolFolder, password, options);
        } catch (const TKVDbError &error) {
            // The session's password request: asked until it opens the files or is cancelled.
            if (error.Code() == TKVDbErrorCode::PasswordNeeded)
                password = KVProg().AskPassword(QStringLiteral("Datenbankkennwort %1").arg(m_program.shortName),
                                                QFileInfo(m_schoolFolder).fileName());
            // A cancelled password request or any other database error shows the zero-counts text
            // first, then the error, and ends.
            if (error.Code() != TKVDbErrorCode::PasswordNeeded || password.isEmpty()) {
                KVPrompt().message(TKVSiblingImport::CountsText(m_program, {}));
                KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
                return;
            }
        } catch (const TKVExchangeError &error) {
            // Exchange errors end the import after showing only their message.
            KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
            return;
        }
    }
    // If the question from the opened source is declined, nothing is imported. Only programs
    // without report cards then show the zero-counts text.
    if (KVPrompt().question(import->QuestionText(), TKVButtons::YesNo, QStringLiteral("Datenimport")) != TKVAnswer::Yes) {
        if (!m_program.reportCards)
            KVPrompt().message(TKVSiblingImport::CountsText(m_program, {}));
        return;
    }
    // The counts are formatted by the program-aware CountsText. The work function uses import,
    // which lives in this function.
    RunImport({btImport, btOK}, {[&] { return import->Import(m_data, *m_progress); },
                                 [this](const TKVImportCounts &counts) { return TKVSiblingImport::CountsText(m_program, counts); }});
}
