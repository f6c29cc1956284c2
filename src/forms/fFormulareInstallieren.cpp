#include "forms/fFormulareInstallieren.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSettingsStore.h"
#include "core/KVWaitCursor.h"
#include "core/Progini.h"
#include "core/widgets/KVProgramIcon.h"
#include "forms/KVFormCollection.h"
#include "forms/KVFormCollectionDownload.h"
#include "updates/KVUpdateSettings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel *text(const QString &content, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmFormulareInstallieren::TfrmFormulareInstallieren(TKVProg &prog, QWidget *parent)
    : QDialog(parent)
    , m_prog(prog)
{
    setObjectName(QStringLiteral("frmFormulareInstallieren"));
    setWindowTitle(prog.ProductName);
    setWindowIcon(ProgramIcon());
    resize(520, 320);

    auto *pages = new QTabWidget(this);
    auto *download = new QWidget(pages);
    auto *number = new QLineEdit(download);
    number->setObjectName(QStringLiteral("edFormularNr"));
    auto *btDownload = new QPushButton(QStringLiteral("Download"), download);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btDownload->setToolTip(QStringLiteral("Download starten\n(Der Computer muss mit dem Internet verbunden sein)"));
    btDownload->setEnabled(false);
    number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_-]{0,32}")), number));
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("Formular-Nr."), download));
    numberRow->addWidget(new QLabel(QStringLiteral("DAZ1-"), download));
    numberRow->addWidget(number, 1);
    numberRow->addWidget(btDownload);
    auto *downloadLayout = new QVBoxLayout(download);
    downloadLayout->addWidget(text(QStringLiteral("Hier können Sie neue Formulare und Formularköpfe aus dem Internet "
                                                  "herunterladen. Geben Sie die gewünschte Formular-Nr. ein und klicken "
                                                  "Sie auf \"Download\"."),
                                   download));
    downloadLayout->addLayout(numberRow);
    downloadLayout->addWidget(text(QStringLiteral("Neue Formulare finden Sie auf unserer Internetseite ") + MakerWebsite(),
                                   download));
    downloadLayout->addStretch();
    pages->addTab(download, QStringLiteral("Download"));

    auto *file = new QWidget(pages);
    auto *btAuswaehlen = new QPushButton(QStringLiteral("  Auswählen"), file);
    btAuswaehlen->setObjectName(QStringLiteral("btAuswaehlen"));
    btAuswaehlen->setToolTip(QStringLiteral("Formulardatei (*.kvz) öffnen und Formulare installieren"));
    auto *fileLayout = new QVBoxLayout(file);
    fileLayout->addWidget(text(QStringLiteral("Hier können Sie neue Formulare und Formularköpfe aus einer Formulardatei "
                                              "(Dateiendung *.kvz) installieren. Klicken Sie auf \"Auswählen\", um die "
                                              "Formulardatei auszuwählen und zu installieren."),
                               file));
    fileLayout->addWidget(btAuswaehlen, 0, Qt::AlignLeft);
    fileLayout->addStretch();
    pages->addTab(file, QStringLiteral("Formulardatei"));

    auto *btSchliessen = new QPushButton(QStringLiteral(" Schließen"), this);
    btSchliessen->setToolTip(QStringLiteral("Fenster schließen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text(QStringLiteral("<b>Neue Formulare installieren</b>"), this));
    layout->addWidget(pages, 1);
    layout->addWidget(btSchliessen, 0, Qt::AlignRight);

    connect(number, &QLineEdit::textChanged, btDownload, [btDownload](const QString &text) {
        btDownload->setEnabled(!text.trimmed().isEmpty());
    });
    connect(btDownload, &QPushButton::clicked, this, [this, number] { Download(number->text()); });
    connect(btAuswaehlen, &QPushButton::clicked, this, &TfrmFormulareInstallieren::Auswaehlen);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFormulareInstallieren::Download(const QString &number)
{
    if (number.trimmed().isEmpty())
        return;
    TKVWaitCursor wait;
    const QString folder = FormDownloadFolder(m_prog);
    const TKVFormCollectionDownload download =
        DownloadFormCollection(TKVUpdateSettings::Read(*OpenUserSettings(m_prog)), number.trimmed(), folder);
    if (!download.result.ok()) {
        // A file that cannot be written is this computer's fault, not the server's.
        KVPrompt().message(download.result.failure == TKVDownloadFailure::Write
                               ? download.result.error
                               : QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden."));
        return;
    }
    if (!Install(download.fileName, Order::FormsFirst))
        return;
    KVPrompt().message(QStringLiteral("Hinweis:\r\rDie heruntergeladenen Formulardateien befinden sich auf der Festplatte "
                                      "im Ordner\r")
                       + folder + QStringLiteral("\r\rZur Mitnahme an Rechner ohne Internetzugang können Sie diese Dateien "
                                                 "(Dateiendung *.kvz) auf Diskette kopieren\rund die neuen Formulare über "
                                                 "\"Formulare/Formularkopf installieren>aus Formulardatei\" installieren."));
}

void TfrmFormulareInstallieren::Auswaehlen()
{
    const QString file = KVPrompt().openFileName(QStringLiteral("Formularsammlung öffnen"), {},
                                                 QStringLiteral("Formularsammlung (*.kvz)"));
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        KVPrompt().message(QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden."));
        return;
    }
    TKVWaitCursor wait;
    Install(file, Order::LetterheadsFirst);
}

bool TfrmFormulareInstallieren::Install(const QString &file, Order order)
{
    TKVFormCollection collection;
    if (!collection.Open(file))
        return false;
    const QString schoolFolder = QFileInfo(m_prog.FormHeaderFile).absolutePath();
    const auto letterheads = [&] { return collection.InstallLetterheads(schoolFolder, m_prog.OwnFormHeader) >= 0; };
    const auto forms = [&] { return collection.InstallForms(m_prog.FormsFolder()) >= 0; };
    if (order == Order::LetterheadsFirst)
        return letterheads() && forms();
    return forms() && letterheads();
}

void InstallFormCollection(TKVProg &prog, QWidget *parent)
{
    TfrmFormulareInstallieren(prog, parent).exec();
}
