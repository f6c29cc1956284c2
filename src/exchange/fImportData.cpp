/*
 * A modal dialog that reads pupils from a dBase table into TdmData, with their photos if wanted.
 * chooseFile must succeed first: it reads the file's classes into the class list and only then
 * enables the import button. choosePictureFolder optionally changes where photos are looked for.
 * importDbase collects the school year, class, photo folder and a code page into
 * TKVDbaseImportOptions and hands the work to RunImport with ImportDbase. Execute builds a fresh
 * dialog on the stack for each run, so the chosen folders last only as long as that one dialog.
 */
#include "exchange/fImportData.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVHeadingLabel.h"
#include "core/widgets/KVProgressPanel.h"
#include "exchange/KVDbaseImport.h"
#include "exchange/KVExchangeActions.h"
#include "exchange/KVExchangeError.h"
#include "entry/KVSchoolYearLists.h"
#include "exchange/KVSchoolYearChoice.h"
#include "exchange/KVSibankPhoto.h"
#include "exchange/widgets/KVImportRun.h"
#include "model/Data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The first of Sibank's and Lusd's folders that exists, the later ones taking precedence.
QString startFolder()
{
    // The loop never breaks, so the last existing candidate wins. For example, if both the first
    // and the last folder exist, the last one is returned. If none exists, the result is empty,
    // and that empty start folder is what chooseFile then passes to the file chooser.
    QString folder;
    for (const char *candidate : {"c:/sibank", "d:/sibank", "c:/sibwin/adressen", "d:/sibwin/adressen", "c:/Programme/Lusd2000",
                                  "d:/Programme/Lusd2000"})
        if (QFileInfo(QString::fromLatin1(candidate)).isDir())
            folder = QString::fromLatin1(candidate);
    return folder;
}

} // namespace

// The start folder is probed once per dialog. The picture folder starts at the fixed default and
// changes only through choosePictureFolder.
TfrmImportData::TfrmImportData(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_startFolder(startFolder())
    , m_pictureFolder(SibankPictureFolder)
{
    setObjectName(QStringLiteral("TfrmImportData"));
    setWindowTitle(QStringLiteral("Deredozidivozidivevirev"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeadingLabel(QStringLiteral("Schülerdaten aus dBase-Datei einlesen"), this));

    auto *btDatei = new QPushButton(QStringLiteral("dBase-Datei auswählen"), this);
    btDatei->setObjectName(QStringLiteral("btDatei"));
    lbDatei = new QLabel(QStringLiteral("(keine Datei ausgewählt)"), this);
    lbDatei->setObjectName(QStringLiteral("lbDatei"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(btDatei);
    fileRow->addWidget(lbDatei, 1);
    layout->addLayout(fileRow);

    auto *form = new QFormLayout;
    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    const QStringList years = FixedSchoolYears();
    cbSchuljahr->addItems(years);
    cbSchuljahr->setCurrentIndex(PreselectedSchoolYear(years));
    form->addRow(QStringLiteral("Schuljahr:"), cbSchuljahr);
    cbKlasse = new QComboBox(this);
    cbKlasse->setObjectName(QStringLiteral("cbKlasse"));
    // "<alle>" keeps the class list from being empty before a file is read. Whatever text is
    // current is passed unchanged as options.klasse.
    cbKlasse->addItem(QStringLiteral("<alle>"));
    form->addRow(QStringLiteral("Klasse:"), cbKlasse);
    layout->addLayout(form);

    cbFotos = new QCheckBox(QStringLiteral("Schülerfotos aus Sibank übernehmen"), this);
    cbFotos->setObjectName(QStringLiteral("cbFotos"));
    auto *btBilder = new QPushButton(QStringLiteral("..."), this);
    btBilder->setObjectName(QStringLiteral("btBilder"));
    btBilder->setToolTip(QStringLiteral("Sibank-Bilderordner auswählen"));
    auto *photoRow = new QHBoxLayout;
    photoRow->addWidget(cbFotos, 1);
    photoRow->addWidget(btBilder);
    layout->addLayout(photoRow);

    m_progress = new TKVProgressPanel(this);
    layout->addWidget(m_progress);

    btEinlesen = new QPushButton(QStringLiteral("Daten einlesen"), this);
    btEinlesen->setObjectName(QStringLiteral("btEinlesen"));
    // Import stays off until chooseFile has read the classes of a file, so importDbase is not
    // reached with an unread file.
    btEinlesen->setEnabled(false);
    btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btEinlesen);
    buttons->addWidget(btSchliessen);
    layout->addLayout(buttons);

    connect(btDatei, &QPushButton::clicked, this, &TfrmImportData::chooseFile);
    connect(btBilder, &QPushButton::clicked, this, &TfrmImportData::choosePictureFolder);
    connect(btEinlesen, &QPushButton::clicked, this, &TfrmImportData::importDbase);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, sizeHint().height());
}

TfrmImportData::~TfrmImportData() = default;

void TfrmImportData::Execute(TdmData &data, QWidget *parent)
{
    TfrmImportData dialog(data, parent);
    dialog.exec();
}

void TfrmImportData::chooseFile()
{
    // Everything is reset before the chooser opens, so a cancelled or failing choice leaves the
    // import disabled and no class list from an earlier file.
    btEinlesen->setEnabled(false);
    m_fileName = KVPrompt().openFileName(QStringLiteral("dBase-Datei öffnen"), m_startFolder, QStringLiteral("dBase IV (*.dbf)"));
    cbKlasse->clear();
    cbKlasse->addItem(QStringLiteral("<alle>"));
    lbDatei->setText(QStringLiteral("(keine Datei ausgewählt)"));
    if (m_fileName.isEmpty())
        return;
    // The next file chooser in this dialog opens in the folder of the file just chosen.
    m_startFolder = QFileInfo(m_fileName).absolutePath();
    lbDatei->setText(QFileInfo(m_fileName).fileName());
    lbDatei->setToolTip(QDir::toNativeSeparators(m_fileName));
    try {
        // This second clear also removes "<alle>", so after a successful read the list holds only
        // the file's classes. If reading fails, the list stays empty and the return below keeps
        // the import button disabled. The classes are read with the OEM 850 code page, while the
        // import itself asks for its code page later.
        cbKlasse->clear();
        cbKlasse->addItems(DbaseClasses(m_fileName, TKVCodePage::Oem850));
    } catch (const TKVExchangeError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    // Reached only when the classes were read without an exchange error.
    btEinlesen->setEnabled(true);
}

void TfrmImportData::choosePictureFolder()
{
    const QString folder = KVPrompt().chooseFolder(QStringLiteral("Sibank-Bilderordner auswählen"), m_pictureFolder);
    if (folder.isEmpty())
        return;
    // A trailing slash is added before the conversion to native separators. For example,
    // "C:/Bilder" becomes "C:\Bilder\" on Windows. A cancelled chooser leaves the earlier folder
    // in place.
    m_pictureFolder = QDir::toNativeSeparators(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    KVPrompt().message(QStringLiteral("Die Schülerfotos werden im Ordner \"%1\" gesucht.").arg(m_pictureFolder));
}

void TfrmImportData::importDbase()
{
    // pictureFolder keeps its default value unless the photo box is ticked, and only then does the
    // import look for photos.
    TKVDbaseImportOptions options;
    options.schoolYear = cbSchuljahr->currentText();
    options.klasse = cbKlasse->currentText();
    if (cbFotos->isChecked())
        options.pictureFolder = m_pictureFolder;
    // If the code-page question is declined, nothing is imported.
    if (!AskDbaseCodePage(options.codePage))
        return;
    // RunImport gets the two buttons, the work to run, DbaseImportCountsText for the result, and a
    // function that wraps an error message. The wrapper turns a message M into "Fehler beim
    // Einlesen der Daten." + M + "Es wurden keine Daten übernommen.", with blank lines in between.
    RunImport({btEinlesen, btSchliessen},
              {[&] { return ImportDbase(m_data, m_fileName, options, *m_progress); }, DbaseImportCountsText,
               [](const QString &message) {
                   return QStringLiteral("Fehler beim Einlesen der Daten.\r\n\r\n") + message
                          + QStringLiteral("\r\n\r\nEs wurden keine Daten übernommen.");
               }});
}
