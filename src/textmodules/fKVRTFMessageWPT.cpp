/*
 * Shows a help document from the program's ":/data/" resources as HTML in a read-only browser,
 * captioned with the product name and the given title. Printing sends a copy of the shown
 * document, with a heading added, to a printer chosen in the print dialog. ShowHelpDocument runs
 * the viewer modally and ignores its result.
 */
#include "textmodules/fKVRTFMessageWPT.h"

#include "core/KVProg.h"
#include "core/widgets/KVProgramIcon.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

namespace {

QString productName()
{
    // Without a KVProg the name is empty, so the caption reads " - " plus the title, and the
    // printed heading reads " - Hilfe".
    return HasKVProg() ? KVProg().ProductName : QString();
}

} // namespace

TfrmKVRTFMessageWPT::TfrmKVRTFMessageWPT(const QString &document, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVRTFMessageWPT"));
    setWindowTitle(productName() + QStringLiteral(" - ") + title);
    setWindowIcon(ProgramIcon());
    resize(720, 640);

    auto *layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("edHilfe"));
    m_text->setOpenExternalLinks(true);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    // The resource is read as UTF-8 HTML; when it cannot be opened, the browser stays empty and no
    // message is given.
    QFile resource(QStringLiteral(":/data/") + document);
    if (resource.open(QIODevice::ReadOnly))
        m_text->setHtml(QString::fromUtf8(resource.readAll()));
    layout->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    auto *btDrucken = new QPushButton(QStringLiteral("Hilfethema drucken"), this);
    btDrucken->setObjectName(QStringLiteral("btDrucken"));
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    buttons->addWidget(btDrucken);
    buttons->addStretch();
    buttons->addWidget(btSchliessen);
    layout->addLayout(buttons);
    connect(btDrucken, &QPushButton::clicked, this, &TfrmKVRTFMessageWPT::print);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmKVRTFMessageWPT::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The heading goes into a clone so that the document on screen stays unchanged; the unique_ptr
    // deletes the clone after printing.
    std::unique_ptr<QTextDocument> copy(m_text->document()->clone());
    // A new cursor stands at the start of the copy, so the heading is printed above the help text.
    QTextCursor cursor(copy.get());
    // The product name is escaped so that characters such as "&" or "<" in it print as they are.
    cursor.insertHtml(QStringLiteral("<h2>") + (productName() + QStringLiteral(" - Hilfe")).toHtmlEscaped()
                      + QStringLiteral("</h2><p></p>"));
    copy->print(&printer);
}

void ShowHelpDocument(const QString &document, const QString &title, QWidget *parent)
{
    TfrmKVRTFMessageWPT viewer(document, title, parent);
    viewer.exec();
}
