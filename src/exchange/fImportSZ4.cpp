/*
 * A modal dialog that imports one report-card file of the older program into the school year
 * chosen in its only combo box. importFile asks a yes/no question first, then for the file, and
 * hands both to ImportSZ4File through RunImport. RunImport formats the result with SZ4CountsText.
 * Execute creates and runs a fresh dialog each time, so nothing carries over between runs.
 */
#include "exchange/fImportSZ4.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVHeadingLabel.h"
#include "core/widgets/KVProgressPanel.h"
#include "exchange/KVSZ4Import.h"
#include "entry/KVSchoolYearLists.h"
#include "exchange/KVSchoolYearChoice.h"
#include "exchange/widgets/KVImportRun.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Where the old program kept its files; it only ever ran on Windows.
QString startFolder()
{
#ifdef Q_OS_WIN
    // On Windows the file chooser always starts in this fixed folder.
    return QStringLiteral("c:\\zeugnis\\zdaten");
#else
    // On other systems the home directory is used instead.
    return QDir::homePath();
#endif
}

} // namespace

TfrmImportSZ4::TfrmImportSZ4(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("TfrmImportSZ4"));
    setWindowTitle(QStringLiteral("Deredozidivozidivevirev"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeadingLabel(QStringLiteral("Datenimport aus RizavUDUDADU 4"), this));

    auto *form = new QFormLayout;
    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    const QStringList years = FixedSchoolYears();
    cbSchuljahr->addItems(years);
    cbSchuljahr->setCurrentIndex(PreselectedSchoolYear(years));
    form->addRow(QStringLiteral("Schuljahr:"), cbSchuljahr);
    layout->addLayout(form);

    m_progress = new TKVProgressPanel(this);
    layout->addWidget(m_progress);

    btImportieren = new QPushButton(QStringLiteral("Importieren"), this);
    btImportieren->setObjectName(QStringLiteral("btImportieren"));
    btFertig = new QPushButton(QStringLiteral("Fertig"), this);
    btFertig->setObjectName(QStringLiteral("btFertig"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btImportieren);
    buttons->addWidget(btFertig);
    layout->addLayout(buttons);

    connect(btImportieren, &QPushButton::clicked, this, &TfrmImportSZ4::importFile);
    connect(btFertig, &QPushButton::clicked, this, &QDialog::accept);
    resize(400, sizeHint().height());
}

TfrmImportSZ4::~TfrmImportSZ4() = default;

void TfrmImportSZ4::Execute(TdmData &data, QWidget *parent)
{
    TfrmImportSZ4 dialog(data, parent);
    dialog.exec();
}

void TfrmImportSZ4::importFile()
{
    // Any answer other than Yes ends here, before the file chooser opens.
    KVPrompt().beep();
    if (KVPrompt().question(SZ4QuestionText(), TKVButtons::YesNo, QStringLiteral("Datenimport")) != TKVAnswer::Yes)
        return;
    // The report cards of classes 3 and 4 come first: they are the ones this program reads.
    const QString fileName = KVPrompt().openFileName(
        QStringLiteral("Zeugnisdatei öffnen"), startFolder(),
        QStringLiteral("Zeugnis GS 3/4 (*.z34);;Zeugnis GS 1/2 (*.z12);;Zeugnis OS (*.zos);;Zeugnis HS (*.zhs);;"
                       "Zeugnis RS (*.zrs);;Zeugnis GY (*.zgy);;Zeugnis SoS 1-4 (*.zs1);;Zeugnis SoS 5-6 (*.zs5);;"
                       "Zeugnis SoS 7-10 (*.zs7)"));
    // A cancelled file chooser ends without importing.
    if (fileName.isEmpty())
        return;
    // The school year is read from the combo box inside the work function, when the import
    // actually runs.
    RunImport({btImportieren, btFertig},
              {[&] { return ImportSZ4File(m_data, fileName, cbSchuljahr->currentText(), *m_progress); }, SZ4CountsText});
}
