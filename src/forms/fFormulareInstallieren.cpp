#include "forms/fFormulareInstallieren.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "forms/KVFormCollection.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    // Collections come by download only once the program has its download helper.
    btDownload->setEnabled(false);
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

    connect(btAuswaehlen, &QPushButton::clicked, this, &TfrmFormulareInstallieren::Auswaehlen);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFormulareInstallieren::Auswaehlen()
{
    const QString file = KVPrompt().openFileName(QStringLiteral("Formularsammlung öffnen"), {},
                                                 QStringLiteral("Formularsammlung (*.kvz)"));
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        KVPrompt().message(QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TKVFormCollection collection;
    if (collection.Open(file)) {
        const QString schoolFolder = QFileInfo(m_prog.FormHeaderFile).absolutePath();
        if (collection.InstallLetterheads(schoolFolder, m_prog.OwnFormHeader) >= 0)
            collection.InstallForms(m_prog.FormsFolder());
    }
    QApplication::restoreOverrideCursor();
}

void InstallFormCollection(TKVProg &prog, QWidget *parent)
{
    TfrmFormulareInstallieren(prog, parent).exec();
}
