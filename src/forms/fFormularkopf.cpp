#include "forms/fFormularkopf.h"

#include "core/KVOutputGuard.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/Progini.h"
#include "core/widgets/KVProgramIcon.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVTwips.h"
#include "document/fWPAbsatz.h"
#include "document/fWPBild.h"
#include "document/fWPRahmen.h"
#include "document/fWPSymbol.h"
#include "document/fWPTabulator.h"
#include "document/fWPZeichen.h"
#include "document/widgets/KVDocumentEditor.h"
#include "document/widgets/KVFormatBar.h"
#include "document/widgets/KVRuler.h"
#include "forms/KVFormFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kChooseSample = QStringLiteral("<Formularkopf auswählen>");
const QString kFilter = QStringLiteral("Briefkopfdatei (*.stv)");

// A sample letterhead carried by the program; empty when it cannot be read.
QByteArray sampleData(const QString &name)
{
    const QDir resources(QStringLiteral(":/data"));
    for (const QString &entry : resources.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(resources.filePath(entry));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setToolTip(hint);
    result->setAutoDefault(false);
    return result;
}

} // namespace

TfrmFormularkopf::TfrmFormularkopf(TKVProg &prog, QWidget *parent)
    : QDialog(parent)
    , m_prog(prog)
    , m_folder(QFileInfo(prog.FormHeaderFile).absolutePath())
{
    setObjectName(QStringLiteral("frmFormularkopf"));
    setWindowTitle(QStringLiteral("Formulare ") + prog.DatabaseName);
    setWindowIcon(ProgramIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(640, 400);
    resize(900, 640);

    auto *heading = new QLabel(QStringLiteral("<b>Briefkopf bearbeiten</b>"), this);
    auto *text = new QLabel(QStringLiteral("Hier können Sie einen eigenen Briefkopf erstellen. Wenn das Feld \"Eigenen "
                                           "Briefkopf verwenden\" angekreuzt ist, wird dieser beim Drucken anstelle des "
                                           "Standardkopfes in die Formulare eingefügt.\n(Über die rechte Maustaste kann "
                                           "ein Menü mit Formatierungsfunktionen eingeblendet werden.)"),
                            this);
    text->setWordWrap(true);
    cbEigenerKopf = new QCheckBox(QStringLiteral(" Eigenen Briefkopf verwenden"), this);
    cbEigenerKopf->setObjectName(QStringLiteral("cbEigenerKopf"));
    cbEigenerKopf->setChecked(prog.OwnFormHeader);
    cbMuster = new QComboBox(this);
    cbMuster->setObjectName(QStringLiteral("cbMuster"));
    cbMuster->setToolTip(QStringLiteral("Formularkopf-Muster auswählen"));
    cbMuster->addItems({kChooseSample, QStringLiteral("Formularkopf_A"), QStringLiteral("Formularkopf_B"),
                        QStringLiteral("Formularkopf_C"), QStringLiteral("Formularkopf_D"),
                        QStringLiteral("Formularkopf_NI")});
    m_editor = new KVDocumentEditor(this);
    m_editor->setObjectName(QStringLiteral("Editor"));

    QPushButton *btUebernehmen = button(this, "btUebernehmen", QStringLiteral(" Übernehmen"),
                                        QStringLiteral("Briefkopf speichern und Verwenden"));
    QPushButton *btLoeschen = button(this, "btLoeschen", QStringLiteral("Löschen"), QStringLiteral("Zeugniskopf löschen"));
    QPushButton *btOeffnen = button(this, "btOeffnen", QStringLiteral("Öffnen..."),
                                    QStringLiteral("gespeicherte Zeugniskopfdatei laden"));
    QPushButton *btSpeichern = button(this, "btSpeichern", QStringLiteral("Speichern..."),
                                      QStringLiteral("Zeugniskopf in Zeugniskopfdatei speichern"));
    QPushButton *btSchliessen = button(this, "btSchliessen", QStringLiteral(" Schließen"), QStringLiteral("Fenster schließen"));
    QPushButton *btFormat = button(this, "btFormat", QStringLiteral("Format"), QStringLiteral("Formatierungsfunktionen aufrufen"));
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { showFormatMenu(m_editor->viewport()->mapToGlobal(at)); });
    connect(btFormat, &QPushButton::clicked, this, [this] { showFormatMenu(mapToGlobal(QPoint(20, 200))); });

    auto *top = new QHBoxLayout;
    top->addWidget(cbEigenerKopf);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Muster: "), this));
    top->addWidget(cbMuster);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btUebernehmen, btLoeschen, btOeffnen, btSpeichern, btFormat})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btSchliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addLayout(top);
    layout->addWidget(new KVFormatBar(*m_editor, this));
    layout->addLayout(KVRuler::surround(*m_editor), 1);
    layout->addLayout(buttons);

    connect(cbMuster, &QComboBox::textActivated, this, &TfrmFormularkopf::LoadSample);
    connect(btUebernehmen, &QPushButton::clicked, this, &TfrmFormularkopf::Uebernehmen);
    connect(btLoeschen, &QPushButton::clicked, this, &TfrmFormularkopf::Loeschen);
    connect(btOeffnen, &QPushButton::clicked, this, &TfrmFormularkopf::Oeffnen);
    connect(btSpeichern, &QPushButton::clicked, this, &TfrmFormularkopf::Speichern);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    startDocument();
    m_editor->setZoomMode(KVDocumentEditor::ZoomMode::PageWidth);
}

TfrmFormularkopf::~TfrmFormularkopf()
{
    m_editor->setDocument(nullptr); // the document goes before the editor
}

// 2 cm left and right, no top margin; then the school's header file, if there is one.
void TfrmFormularkopf::startDocument()
{
    auto document = std::make_unique<KVDocument>();
    KVPageSetup setup = document->section(0).pageSetup();
    setup.marginLeft = setup.marginRight = qRound(KVTwips::fromCm(2));
    setup.marginTop = 0;
    document->section(0).setPageSetup(setup);
    if (QFileInfo::exists(m_prog.FormHeaderFile) && !KVDocumentIO::loadFile(m_prog.FormHeaderFile, *document))
        document->clear();
    show(std::move(document));
}

void TfrmFormularkopf::show(std::unique_ptr<KVDocument> document)
{
    m_editor->setDocument(document.get());
    m_document = std::move(document);
    m_editor->activateText(m_document->body());
}

void TfrmFormularkopf::LoadSample(const QString &name)
{
    if (name == kChooseSample)
        return;
    auto document = std::make_unique<KVDocument>();
    if (!KVDocumentIO::read(sampleData(name), *document))
        document->clear(); // an unreadable sample leaves the editor empty
    show(std::move(document));
}

bool TfrmFormularkopf::Uebernehmen()
{
    if (!KVFormFiles::save(*m_document, m_prog.FormHeaderFile, KVDocumentFormat::Native))
        return false;
    m_editor->setModified(false);
    return true;
}

void TfrmFormularkopf::Loeschen()
{
    auto document = std::make_unique<KVDocument>();
    document->section(0).setPageSetup(m_document->section(0).pageSetup());
    QTextCursor(document->body()).insertText(QStringLiteral("Schulname"));
    show(std::move(document));
    m_editor->setModified(true);
}

void TfrmFormularkopf::Oeffnen()
{
    const QString file = KVPrompt().openFileName(QStringLiteral("Briefkopfdatei öffnen"), m_folder, kFilter);
    if (file.isEmpty())
        return;
    m_folder = QFileInfo(file).absolutePath();
    auto document = std::make_unique<KVDocument>();
    if (!KVDocumentIO::loadFile(file, *document))
        document->clear();
    show(std::move(document));
}

void TfrmFormularkopf::Speichern()
{
    const QString file = AskOutputFileName(KVPrompt(), {.caption = QStringLiteral("Briefkopfdatei speichern unter"),
                                                        .proposal = JoinPath(m_folder, QStringLiteral("Briefkopf.stv")),
                                                        .filter = kFilter,
                                                        .kind = TKVOutputKind::SchoolDocument});
    if (file.isEmpty())
        return;
    m_folder = QFileInfo(file).absolutePath();
    KVFormFiles::save(*m_document, file, KVDocumentFormat::Native);
}

// The word processor's dialogs on the letterhead.
void TfrmFormularkopf::showFormatMenu(const QPoint &globalPosition)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Zeichen-Format"), this, [this] { TfrmWPZeichen::Execute(*m_editor, this); });
    menu.addAction(QStringLiteral("Absatz-Format"), this, [this] { TfrmWPAbsatz::Execute(*m_editor, this); });
    menu.addAction(QStringLiteral("Rahmen"), this, [this] { TfrmWPRahmen::Execute(*m_editor, this); });
    menu.addAction(QStringLiteral("Tabulator"), this, [this] { TfrmWPTabulator::Execute(*m_editor, this); });
    menu.addAction(QStringLiteral("Symbol einfügen"), this, [this] { TfrmWPSymbol::Execute(*m_editor, this); });
    QMenu *picture = menu.addMenu(QStringLiteral("Bild einfügen"));
    picture->addAction(QStringLiteral("an aktueller Textposition"), this,
                       [this] { TfrmWPBild::Execute(*m_editor, TfrmWPBild::Place::InText, m_folder); });
    picture->addAction(QStringLiteral("auf Seite"), this,
                       [this] { TfrmWPBild::Execute(*m_editor, TfrmWPBild::Place::OnPage, m_folder); });
    menu.exec(globalPosition);
    m_editor->viewport()->update();
}

// Closing asks about a letterhead changed since it was last taken over;
// "Abbrechen" (Escape) stays in the window with the letterhead as it is.
void TfrmFormularkopf::done(int result)
{
    if (m_editor->isModified()) {
        const TKVSaveChoice choice
            = AskToSave(QStringLiteral("Der Briefkopf wurde geändert.\n\nSollen die Änderungen übernommen werden?"));
        if (choice == TKVSaveChoice::Stay || (choice == TKVSaveChoice::Save && !Uebernehmen()))
            return;
    }
    QDialog::done(result);
}

bool EditFormHeader(TKVProg &prog, QWidget *parent)
{
    TfrmFormularkopf window(prog, parent);
    if (window.exec() != QDialog::Accepted)
        return false;
    prog.OwnFormHeader = window.findChild<QCheckBox *>(QStringLiteral("cbEigenerKopf"))->isChecked();
    WriteSettings(prog);
    return true;
}
