#include "forms/fKVWPFormularEdit.h"

#include "core/KVOutputGuard.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "document/KVDocument.h"
#include "document/KVBreakControl.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVTableCommands.h"
#include "document/fKVWPTAbsatzkontrolle.h"
#include "document/fWPBild.h"
#include "document/fTabelleneigenschaften.h"
#include "document/fWPAbsatz.h"
#include "document/fWPKopfFuss.h"
#include "document/fWPNummerierung.h"
#include "document/fWPRahmen.h"
#include "document/fWPStilvorlagen.h"
#include "document/fWPSymbol.h"
#include "document/fWPSeite.h"
#include "document/fWPSuchen.h"
#include "document/fWPTabelle.h"
#include "document/fWPTabulator.h"
#include "document/fWPZeichen.h"
#include "document/widgets/KVDocumentEditor.h"
#include "document/widgets/KVFormatBar.h"
#include "document/widgets/KVRuler.h"
#include "forms/KVEditorFields.h"
#include "forms/KVFormOutput.h"
#include "forms/fSTextReportPrint.h"
#include "forms/KVFormFiles.h"
#include "document/KVTextProperty.h"
#include "forms/fKVWPRTFVariableSet.h"
#include "forms/fKVWPTHyperlink.h"
#include "forms/fKVWPTWatermark.h"
#include "forms/fWPDatenfeld.h"
#include "forms/fWPFormularfeld.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kOpenFilter = QStringLiteral(
    "Alle Schultext-Dokumente (*.stt *.stv *.szz *.szl *.skl);;Schultext-Dokument (*.stt);;"
    "Schultext-Dokumentvorlage (*.stv);;Rich-Text-Format (*.rtf);;Nur Text (*.txt);;Webseite (*.htm *.html);;"
    "Duzudizoruda-Formular (*.szz *.szl *.skl);;Alle Dateien (*.*)");
const QString kInsertFilter = QStringLiteral(
    "Schultext-Dokument (*.stt);;Schultext-Dokumentvorlage (*.stv);;Rich-Text-Format (*.rtf);;Nur Text (*.txt);;"
    "Webseite (*.htm *.html);;Duzudizoruda-Formular (*.szz *.szl *.skl);;Alle Dateien (*.*)");
const QString kSaveFilter = QStringLiteral(
    "Schultext-Dokument (*.stt);;Schultext-Dokumentvorlage (*.stv);;Rich-Text-Format (*.rtf);;Nur Text (*.txt);;"
    "Webseite (*.html);;Duzudizoruda-Zeugnisformular (*.szz);;Duzudizoruda-Zeugnisliste (*.szl);;"
    "Duzudizoruda-Klassenliste (*.skl)");

// The extension a filter of the save dialog stands for.
QString extensionOf(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

// The filter of a file's extension; an unknown one gets the first.
QString saveFilterFor(const QString &suffix)
{
    const QString wanted = suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0 ? QStringLiteral("html")
                                                                                          : suffix.toLower();
    const QStringList filters = kSaveFilter.split(QStringLiteral(";;"));
    for (const QString &filter : filters) {
        if (extensionOf(filter) == wanted)
            return filter;
    }
    return filters.first();
}

// A name beside the current file that no file has yet: "F1 - Kopie.stv", "F1 - Kopie (2).stv", ...
QString unusedCopyName(const QFileInfo &current)
{
    const QString stem = JoinPath(current.absolutePath(), current.completeBaseName() + QStringLiteral(" - Kopie"));
    const QString suffix = QLatin1Char('.') + current.suffix();
    QString name = stem + suffix;
    for (int number = 2; QFileInfo::exists(name); ++number)
        name = stem + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + suffix;
    return name;
}

const QString kSaveAsNew = QStringLiteral("Als neues Formular speichern");
const QString kReplace = QStringLiteral("Vorhandenes Formular ersetzen");
const QString kDontSave = QStringLiteral("Nicht speichern");
const QString kCancel = QStringLiteral("Abbrechen");

struct TextFieldEntry
{
    const char *caption;
    const char *name;
};
const TextFieldEntry kTextFields[] = {
    {"Seitennummer", "PAGE"}, {"Seitenzahl", "NUMPAGES"}, {"Wortzahl", "WORTZAHL"}, {"Dateiname", "DATEINAME"},
    {"Uhrzeit", "ZEIT"}, {"Datum kurz", "DATUM"}, {"Datum lang", "DATUM_LANG"}, {"Jahr", "JAHR"},
    {"Monat", "MONAT"}, {"Wochentag", "WOCHENTAG"}, {"Schuljahr", "SCHULJAHR"}, {"Halbjahr", "HALBJAHR"},
    {"Halbjahr12", "HALBJAHR12"},
};

// The data field the cursor is in, or nothing.
QString dataFieldAt(const QTextCursor &cursor)
{
    for (const KVFieldRange &field : KVFields::collect(cursor.document())) {
        if (field.kind == KVFieldKind::Data && cursor.position() > field.begin && cursor.position() <= field.end)
            return field.name;
    }
    return {};
}

} // namespace

TfrmKVWPFormularEdit::TfrmKVWPFormularEdit(const QString &formsFolder, const QString &schoolFolder,
                                           KVDataFieldResolver *resolver, QWidget *parent)
    : QDialog(parent)
    , m_formsFolder(formsFolder)
    , m_schoolFolder(schoolFolder)
    , m_dialogFolder(formsFolder)
    , m_resolver(resolver)
    , m_document(std::make_unique<KVDocument>())
{
    setObjectName(QStringLiteral("frmKVWPFormularEdit"));
    setWindowTitle(QStringLiteral("Text"));
    setWindowIcon(ProgramIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(550, 300);

    m_editor = new KVDocumentEditor(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setFormattingMarksVisible(true);
    m_editor->setGridLinesVisible(true);
    auto *menus = new QMenuBar(this);
    // One after the other: the menus appear in the order they are added.
    QMenu *file = menus->addMenu(QStringLiteral("&Datei"));
    QMenu *edit = menus->addMenu(QStringLiteral("&Bearbeiten"));
    QMenu *view = menus->addMenu(QStringLiteral("&Ansicht"));
    QMenu *insert = menus->addMenu(QStringLiteral("&Einfügen"));
    QMenu *format = menus->addMenu(QStringLiteral("Forma&t"));
    QMenu *tables = menus->addMenu(QStringLiteral("&Tabellen"));
    buildMenus(file, edit, view, insert);
    buildFormatMenus(format, tables);
    auto *status = new QStatusBar(this);
    m_statusPage = new QLabel(status);
    m_statusPage->setMinimumWidth(100);
    m_statusWords = new QLabel(status);
    m_statusWords->setMinimumWidth(180);
    m_statusField = new QLabel(status);
    m_statusField->setObjectName(QStringLiteral("lbFeld"));
    m_statusField->setMinimumWidth(50);
    status->addWidget(m_statusPage);
    status->addWidget(m_statusWords);
    status->addWidget(m_statusField, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menus);
    layout->addWidget(buildTopBar());
    layout->addWidget(new KVFormatBar(*m_editor, this));
    layout->addLayout(KVRuler::surround(*m_editor), 1);
    layout->addWidget(status);

    connect(m_editor, &KVDocumentEditor::cursorPositionChanged, this, &TfrmKVWPFormularEdit::UpdateEditorStatus);
    connect(m_editor, &KVDocumentEditor::hovered, this, [this](KVTextDocument *text, int position) {
        QString field;
        if (text && position >= 0) {
            QTextCursor at(text);
            at.setPosition(position);
            field = dataFieldAt(at);
        }
        m_statusField->setText(field.isEmpty() ? QString() : QStringLiteral("Maus über Datenfeld  ") + field);
    });
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, &TfrmKVWPFormularEdit::showContextMenu);
    connect(m_editor, &KVDocumentEditor::modificationChanged, this, &TfrmKVWPFormularEdit::UpdateEditorStatus);
    m_editor->setDocument(m_document.get());
    m_editor->setZoomMode(KVDocumentEditor::ZoomMode::PageWidth);
    RefreshEditor();
}

TfrmKVWPFormularEdit::~TfrmKVWPFormularEdit()
{
    delete m_dataFieldPicker;
    delete m_formFieldDialog;
    m_editor->disconnect(this);
    m_editor->setDocument(nullptr); // the document goes before the editor
}

void TfrmKVWPFormularEdit::buildMenus(QMenu *file, QMenu *edit, QMenu *view, QMenu *insert)
{
    const auto entry = [this](QMenu *menu, const QString &caption, auto handler, const QKeySequence &keys = {}) {
        QAction *action = menu->addAction(caption, this, handler);
        action->setShortcut(keys);
        return action;
    };
    entry(file, QStringLiteral("&Neues Formular"), [this] { NewForm(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
    entry(file, QStringLiteral("Formular öf&fnen..."), [this] { OpenForm(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    entry(file, QStringLiteral("Formular &speichern"), [this] { SaveForm(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    entry(file, QStringLiteral("Formular speichern &unter..."), [this] { SaveFormAs(); });
    entry(file, QStringLiteral("&Drucken..."), [this] { PrintForm(); }, QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    entry(file, QStringLiteral("&Beenden"), [this] { reject(); });

    entry(edit, QStringLiteral("&Rückgängig"), [this] { m_editor->undo(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    entry(edit, QStringLiteral("&Wiederherstellen"), [this] { m_editor->redo(); }, QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    entry(edit, QStringLiteral("&Ausschneiden"), [this] { m_editor->cut(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    entry(edit, QStringLiteral("&Kopieren"), [this] { m_editor->copy(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    entry(edit, QStringLiteral("&Einfügen"), [this] { m_editor->paste(); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    edit->addSeparator();
    entry(edit, QStringLiteral("&Suchen..."), [this] { TfrmWPSuchen(*m_editor, false, this).exec(); },
          QKeySequence(Qt::CTRL | Qt::Key_F));
    entry(edit, QStringLiteral("Ersetzen..."), [this] { TfrmWPSuchen(*m_editor, true, this).exec(); },
          QKeySequence(Qt::CTRL | Qt::Key_H));
    entry(edit, QStringLiteral("Alles &markieren"), [this] {
        QTextCursor cursor = m_editor->textCursor();
        cursor.select(QTextCursor::Document);
        m_editor->setTextCursor(cursor);
    }, QKeySequence(Qt::CTRL | Qt::Key_A));

    entry(view, QStringLiteral("Kopfzeile/Fußzeile"), [this] { TfrmWPKopfFuss::Execute(*m_editor, this); });
    view->addSeparator();
    entry(view, QStringLiteral("Seitenbreite"), [this] { m_editor->setZoomMode(KVDocumentEditor::ZoomMode::PageWidth); });
    entry(view, QStringLiteral("ganze Seite"), [this] { m_editor->setZoomMode(KVDocumentEditor::ZoomMode::WholePage); });
    for (int percent : {75, 100, 200})
        entry(view, QString::number(percent) + QStringLiteral(" %"), [this, percent] { m_editor->setZoom(percent); });

    entry(insert, QStringLiteral("Seitenwechsel"), [this] {
        QTextCursor cursor = m_editor->textCursor();
        KVBreakControl::insertPageBreak(cursor);
        m_editor->setTextCursor(cursor);
    });
    QMenu *textFields = insert->addMenu(QStringLiteral("&Textfeld"));
    for (const TextFieldEntry &field : kTextFields) {
        const QString name = QString::fromLatin1(field.name);
        entry(textFields, QString::fromUtf8(field.caption), [this, name] {
            QTextCursor cursor = m_editor->textCursor();
            KVFields::insertTextField(cursor, name);
            m_editor->setTextCursor(cursor);
        });
    }
    entry(textFields, QStringLiteral("Feld..."), [this] {
        const QString name = KVPrompt().askText(QStringLiteral("Textfeld einfügen"), QStringLiteral("Feldname")).trimmed();
        if (name.isEmpty())
            return;
        QTextCursor cursor = m_editor->textCursor();
        KVFields::insertTextField(cursor, name);
        m_editor->setTextCursor(cursor);
    });
    entry(insert, QStringLiteral("Datenfeld..."), [this] { ShowDataFieldPicker(); });
    entry(insert, QStringLiteral("Formularfeld..."), [this] { ShowFormFieldDialog(); });
    entry(insert, QStringLiteral("Auswahltext..."), [this] { TfrmKVWPTHyperlink::InsertChoiceText(*m_editor, this); });
    entry(insert, QStringLiteral("Dokumentvariable..."),
          [this] { TfrmKVWPRTFVariableSet::InsertDocumentVariable(*m_editor, this); });
    entry(insert, QStringLiteral("Datei..."), [this] { InsertFile(); });
    QMenu *pictures = insert->addMenu(QStringLiteral("&Bild..."));
    entry(pictures, QStringLiteral("an Cursorposition in Text..."), [this] { InsertPicture(); });
    entry(pictures, QStringLiteral("frei verschiebbar auf Seite..."), [this] { InsertPagePicture(); });
    entry(pictures, QStringLiteral("Hintergundbild (Wasserzeichen)  / Rahmen..."), [this] { EditBackground(); });
    entry(insert, QStringLiteral("Checkbox"), [this] {
        QTextCursor cursor = m_editor->textCursor();
        KVFields::insertCheckBox(cursor);
        m_editor->setTextCursor(cursor);
    });
    entry(insert, QStringLiteral("Symb&ol..."), [this] { TfrmWPSymbol::Execute(*m_editor, this); });
    entry(insert, QStringLiteral("&Linie"), [this] { InsertLine(); }, QKeySequence(Qt::CTRL | Qt::Key_L));
}

// A paragraph of its own with a rule across the text width, and one behind it to write on.
void TfrmKVWPFormularEdit::InsertLine()
{
    QTextCursor cursor = m_editor->textCursor();
    if (m_editor->isReadOnly() || cursor.isNull())
        return;
    cursor.beginEditBlock();
    cursor.insertBlock();
    QTextBlockFormat rule = cursor.blockFormat();
    rule.setProperty(KVTextProperty::BorderBottom, 15.0);
    cursor.setBlockFormat(rule);
    cursor.insertBlock();
    rule.clearProperty(KVTextProperty::BorderBottom);
    cursor.setBlockFormat(rule);
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
}

// Pictures are kept in the document, so the template needs no file beside it.
void TfrmKVWPFormularEdit::InsertPicture()
{
    TfrmWPBild::Execute(*m_editor, TfrmWPBild::Place::InText, m_dialogFolder);
}

void TfrmKVWPFormularEdit::InsertPagePicture()
{
    TfrmWPBild::Execute(*m_editor, TfrmWPBild::Place::OnPage, m_dialogFolder);
}

void TfrmKVWPFormularEdit::EditBackground()
{
    TfrmKVWPTWatermark dialog(*m_document, this);
    if (dialog.exec() != QDialog::Accepted || m_editor->isReadOnly())
        return;
    dialog.Apply(*m_document);
    m_editor->setModified(true);
    m_editor->viewport()->update();
}

void TfrmKVWPFormularEdit::buildFormatMenus(QMenu *format, QMenu *tables)
{
    format->addAction(QStringLiteral("&Zeichen..."), this, [this] { TfrmWPZeichen::Execute(*m_editor, this); });
    format->addAction(QStringLiteral("&Absatz..."), this, [this] { TfrmWPAbsatz::Execute(*m_editor, this); });
    format->addAction(QStringLiteral("Nummerierung und Aufzählung..."), this, [this] { TfrmWPNummerierung::Execute(*m_editor, this); });
    format->addAction(QStringLiteral("&Rahmen und Schattierung..."), this, [this] { TfrmWPRahmen::Execute(*m_editor, this); });
    format->addAction(QStringLiteral("Ta&bulator..."), this, [this] { TfrmWPTabulator::Execute(*m_editor, this); });
    format->addAction(QStringLiteral("Stilvorlagen..."), this, [this] { TfrmWPStilvorlagen(*m_editor, this).exec(); });
    format->addAction(QStringLiteral("&Seite einrichten..."), this, [this] {
        if (TfrmWPSeite::Execute(*m_editor, this))
            UpdateEditorStatus();
    });
    format->addAction(QStringLiteral("Zeilen- und Seitenumbruch..."), this,
                      [this] { TfrmKVWPTAbsatzkontrolle::EditBreakControl(*m_editor, this); });

    tables->addAction(QStringLiteral("Tabelle einfügen..."), this, [this] { TfrmWPTabelle::Execute(*m_editor, this); });
    const auto tableCommand = [this, tables](const QString &caption, bool (*command)(QTextCursor &)) {
        tables->addAction(caption, this, [this, command] {
            QTextCursor cursor = m_editor->textCursor();
            if (!m_editor->isReadOnly() && command(cursor))
                m_editor->setTextCursor(cursor);
        });
    };
    tableCommand(QStringLiteral("Zeilen löschen"), &KVTableCommands::deleteRows);
    tableCommand(QStringLiteral("Spalten löschen"), &KVTableCommands::deleteColumns);
    tableCommand(QStringLiteral("Zellen teilen"), &KVTableCommands::splitCell);
    tableCommand(QStringLiteral("Zellen verbinden"), &KVTableCommands::mergeCells);
    tableCommand(QStringLiteral("Zellen vertikal verbinden"), &KVTableCommands::mergeCellsVertically);
    QAction *gridLines = tables->addAction(QStringLiteral("&Gitterlinien anzeigen"));
    gridLines->setCheckable(true);
    gridLines->setChecked(m_editor->gridLinesVisible());
    connect(gridLines, &QAction::toggled, m_editor, &KVDocumentEditor::setGridLinesVisible);
    tables->addAction(QStringLiteral("Tabelleneigenschaften..."), this,
                      [this] { TfrmTabelleneigenschaften::Execute(*m_editor, this); });
}

QToolBar *TfrmKVWPFormularEdit::buildTopBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto button = [bar](const QString &caption, const QString &hint, auto handler) {
        QAction *action = bar->addAction(caption, handler);
        action->setToolTip(hint);
        return action;
    };
    button(QStringLiteral("Datenfelder"),
           QStringLiteral("An Cursorposition Datenfeld einfügen\nDatenfelder werden später vom Programm mit Daten ausgefüllt."),
           [this] { ShowDataFieldPicker(); });
    button(QStringLiteral("Formularfelder"),
           QStringLiteral("An Cursorposition Formularfeld einfügen\nJe nach Progammversion lassen sich Formularfelder später\n"
                          "vom Anwender direkt am Bildschirm ausfüllen oder \nwerden vom Programm automatisch mit Daten gefüllt."),
           [this] { ShowFormFieldDialog(); });
    button(QStringLiteral("Schriftarten"),
           QStringLiteral("Stilvorlagen bearbeiten\nIn Stilvorlagen können Schriftarten und Textformatierungen festgelegt werden."),
           [this] { TfrmWPStilvorlagen(*m_editor, this).exec(); });
    button(QStringLiteral("Speichern"), QStringLiteral("Formular speichern"), [this] { SaveButton(); });
    button(QStringLiteral(" Hilfe"), QString(), [] {
        TKVTaskDialog help;
        help.instruction = QStringLiteral("Kurzanleitung: Formulare bearbeiten");
        help.content = QStringLiteral(
            "Bei der Neuerstellung und Bearbeitung von Formularen können Sie zunächst die üblichen "
            "Textverarbeitungsfunktionen nutzen.An allen Stellen, an denen später vom Programm Daten eingefügt werden "
            "sollen, müssen \"Datenfelder\" und \"Formularfelder\" eingefügt werden. Diese sind erkennbar an den roten "
            "Klammern [ ].<br><br>Datenfelder werden automatisch vom Programm ausgefüllt.<br><br>Formularfelder können "
            "vom Anwender am Bildschirm ausgefüllt werden, falls diese Möglichkeit im jeweiligen Programm vorgesehen "
            "ist.<br><br>Beim Einfügen der Felder müssen Sie einen Feldnamen angeben. Dieser im Formular verwendete Name "
            "muss exakt mit dem im Programm verwendeten Feldnamen übereinstimmen, um die richtige Verbindung zwischen "
            "Daten und Formular herzustellen.<br><br>Formularfelder können auch ohne Namen eingegeben werden. Sie lassen "
            "sich dann am Bildschirm ausfüllen, speichern und drucken, die eingegebenen Daten lassen sich aber nicht für "
            "andere Zwecke im Programm auslesen.");
        KVPrompt().taskDialog(help);
    });
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    button(QStringLiteral("100%"), QStringLiteral("Zoom 100%"), [this] { m_editor->setZoom(100); });
    button(QStringLiteral("Breite"), QStringLiteral("Zoom Seitenbreite"),
           [this] { m_editor->setZoomMode(KVDocumentEditor::ZoomMode::PageWidth); });
    button(QStringLiteral("Seite"), QStringLiteral("Zoom ganze Seite"),
           [this] { m_editor->setZoomMode(KVDocumentEditor::ZoomMode::WholePage); });
    return bar;
}

void TfrmKVWPFormularEdit::showContextMenu(const QPoint &position)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Rückgängig"), this, [this] { m_editor->undo(); })
        ->setEnabled(m_editor->activeText() && m_editor->activeText()->isUndoAvailable());
    const QTextCursor cursor = m_editor->textCursor();
    const bool editable = !m_editor->isReadOnly();
    menu.addAction(QStringLiteral("Ausschneiden"), this, [this] { m_editor->cut(); })->setEnabled(editable && cursor.hasSelection());
    menu.addAction(QStringLiteral("Kopieren"), this, [this] { m_editor->copy(); })->setEnabled(cursor.hasSelection());
    menu.addAction(QStringLiteral("Einfügen"), this, [this] { m_editor->paste(); })->setEnabled(m_editor->canPaste());
    menu.addAction(QStringLiteral("Tabelleneigenschaften..."), this, [this] { TfrmTabelleneigenschaften::Execute(*m_editor, this); })
        ->setVisible(cursor.currentTable() != nullptr);
    menu.addAction(QStringLiteral("Alles Markieren"), this, [this] {
        QTextCursor all = m_editor->textCursor();
        all.select(QTextCursor::Document);
        m_editor->setTextCursor(all);
    });
    menu.exec(m_editor->viewport()->mapToGlobal(position));
}

void TfrmKVWPFormularEdit::replaceDocument(std::unique_ptr<KVDocument> document)
{
    m_editor->setDocument(document.get());
    m_document = std::move(document);
}

void TfrmKVWPFormularEdit::LoadForm(const QString &fileName)
{
    replaceDocument(std::make_unique<KVDocument>());
    if (!QFileInfo::exists(fileName)) {
        TKVTaskDialog missing;
        missing.icon = TKVPromptIcon::Warning;
        missing.instruction = QStringLiteral("Formular nicht vorhanden");
        missing.content = QStringLiteral("Das ausgewählte Formular <br><br><b>") + fileName
                          + QStringLiteral("</b> <br><br>wurde in der Vorlagensammlung nicht gefunden.<br><br>"
                                           "Bitte wählen Sie ein anderes Formular oder installieren Sie das Programm neu.");
        KVPrompt().taskDialog(missing);
        RefreshEditor();
        return;
    }
    auto document = std::make_unique<KVDocument>();
    if (!KVDocumentIO::loadFile(fileName, *document))
        document = std::make_unique<KVDocument>(); // an unreadable file leaves a new, empty document
    replaceDocument(std::move(document));
    RefreshEditor();
}

void TfrmKVWPFormularEdit::CollectFormFieldNames()
{
    m_formFieldNames = KVEditorFields::CollectFormFieldNames(*m_document);
}

void TfrmKVWPFormularEdit::RefreshEditor()
{
    const QString name = QFileInfo(m_document->fileName()).fileName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Formular bearbeiten [Neu]")
                                  : QStringLiteral("Formular bearbeiten  [") + name + QLatin1Char(']'));
    m_editor->rebuild();
    m_editor->activateText(m_document->body());
    UpdateEditorStatus();
}

void TfrmKVWPFormularEdit::UpdateEditorStatus()
{
    m_statusPage->setText(QStringLiteral(" Seite ") + QString::number(m_editor->currentPage() + 1)
                          + QStringLiteral(" von ") + QString::number(m_editor->pageCount()));
    m_statusWords->setText(QStringLiteral(" Wörter: ") + QString::number(m_document->wordCount()) + QStringLiteral("    ")
                           + QStringLiteral(" Zeilen: ") + QString::number(m_document->body()->lineCount()));
    const QString field = dataFieldAt(m_editor->textCursor());
    m_statusField->setText(field.isEmpty() ? QString() : QStringLiteral("Cursor in Datenfeld  ") + field);
}

QString TfrmKVWPFormularEdit::saveQuestion(const QStringList &buttons)
{
    TKVTaskDialog question;
    question.icon = TKVPromptIcon::Warning;
    question.instruction = QStringLiteral("Änderungen an der Formulardatei speichern?");
    question.content = QStringLiteral(
        "Sie können das Formular unter dem alten Dateinamen speichern und damit das vorhandene Formular durch die "
        "geänderte Version ersetzen oder das Formular als neues Formular unter einem anderen Dateinamen speichern."
        "<BR><BR>(Eigene Formulare sollten Sie grundsätzlich unter eigenen Dateinamen speichern und nicht die Namen der "
        "Musterformulare verwenden.)<BR><BR>Wenn die Formulardatei (Dateiendung *.stv) im Formularordner gespeichert "
        "wird, erscheint das Formular anschließend automatisch in der Formularsammlung des Programms.");
    question.buttons = buttons;
    question.defaultButton = int(buttons.size()) - 1;
    return KVPrompt().taskDialog(question);
}

// A save that did not happen (cancelled or failed) keeps the user here, so
// that no change is lost without a word.
bool TfrmKVWPFormularEdit::AskSaveChanges()
{
    if (!m_editor->isModified())
        return true;
    const QString answer = saveQuestion({kSaveAsNew, kReplace, kDontSave, kCancel});
    if (answer == kSaveAsNew)
        return saveAs(true);
    if (answer == kReplace)
        return SaveForm();
    return answer == kDontSave;
}

void TfrmKVWPFormularEdit::NewForm()
{
    if (!AskSaveChanges())
        return;
    replaceDocument(std::make_unique<KVDocument>());
    RefreshEditor();
}

void TfrmKVWPFormularEdit::OpenForm()
{
    if (!AskSaveChanges())
        return;
    const QString folder = m_document->fileName().isEmpty() ? m_dialogFolder
                                                            : QFileInfo(m_document->fileName()).absolutePath();
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Öffnen"), folder, kOpenFilter);
    if (fileName.isEmpty())
        return;
    m_dialogFolder = QFileInfo(fileName).absolutePath();
    LoadForm(fileName);
}

bool TfrmKVWPFormularEdit::SaveForm()
{
    const QString fileName = m_document->fileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return SaveFormAs();
    return writeTo(fileName);
}

bool TfrmKVWPFormularEdit::SaveFormAs()
{
    return saveAs(false);
}

// The dialog starts with the type of the current file, a new form as a
// template (".stv"); a name typed without extension gets that of the type chosen.
bool TfrmKVWPFormularEdit::saveAs(bool proposeNewName)
{
    const QFileInfo current(m_document->fileName());
    QString proposal = JoinPath(QFileInfo(m_dialogFolder).isDir() ? m_dialogFolder : m_formsFolder, QStringLiteral("*.stv"));
    if (current.exists())
        proposal = proposeNewName ? unusedCopyName(current) : current.absoluteFilePath();
    QString filter = saveFilterFor(current.exists() ? current.suffix() : QStringLiteral("stv"));
    QString fileName = AskOutputFileName(KVPrompt(), {.caption = QStringLiteral("Formulardatei speichern unter"),
                                                      .proposal = proposal,
                                                      .filter = kSaveFilter,
                                                      .selectedFilter = &filter,
                                                      .kind = TKVOutputKind::SchoolDocument});
    if (fileName.isEmpty())
        return false;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + extensionOf(filter);
    if (!writeTo(fileName))
        return false;
    m_dialogFolder = QFileInfo(fileName).absolutePath();
    RefreshEditor();
    return true;
}

bool TfrmKVWPFormularEdit::writeTo(const QString &fileName)
{
    if (!KVFormFiles::save(*m_document, fileName, KVDocumentIO::formatForFileName(fileName)))
        return false;
    const QString ownCopy = KVFormFiles::ownCopyFor(fileName, m_formsFolder, m_schoolFolder);
    if (!ownCopy.isEmpty() && ForceFolder(QFileInfo(ownCopy).absolutePath()))
        KVFormFiles::save(*m_document, ownCopy, KVDocumentFormat::Native);
    m_document->setFileName(fileName);
    m_editor->setModified(false);
    return true;
}

void TfrmKVWPFormularEdit::SaveButton()
{
    if (!QFileInfo::exists(m_document->fileName())) {
        SaveFormAs();
        return;
    }
    const QString answer = saveQuestion({kSaveAsNew, kReplace, kCancel});
    if (answer == kSaveAsNew)
        saveAs(true);
    else if (answer == kReplace)
        SaveForm();
}

// The chosen file follows as a new section with its own page setup.
// A copy goes to the printer: laying out for paper must not touch the texts being edited.
void TfrmKVWPFormularEdit::PrintForm()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(HasKVProg() ? KVProg().ProductName : QString());
    if (!ChoosePrinter(printer, this))
        return;
    const std::unique_ptr<KVDocument> copy = m_document->clone();
    if (!PrintDocument(*copy, printer))
        KVPrompt().message(TKVFormOutput::printError(), {}, TKVPromptIcon::Error);
}

void TfrmKVWPFormularEdit::InsertFile()
{
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Dokument einfügen"), m_dialogFolder, kInsertFilter);
    if (fileName.isEmpty())
        return;
    KVDocument inserted;
    if (KVDocumentIO::loadFile(fileName, inserted)) {
        m_document->appendSections(inserted);
        m_editor->setModified(true);
    }
    RefreshEditor();
}

void TfrmKVWPFormularEdit::ShowDataFieldPicker()
{
    if (!m_dataFieldPicker)
        m_dataFieldPicker = new TfrmWPDatenfeld(*m_editor, m_resolver, this);
    m_dataFieldPicker->show();
    m_dataFieldPicker->raise();
    m_dataFieldPicker->activateWindow();
}

void TfrmKVWPFormularEdit::ShowFormFieldDialog()
{
    m_document->setFieldMarkersVisible(true);
    if (!m_formFieldDialog) {
        m_formFieldDialog = new TfrmWPFormularfeld(*m_editor, this);
        m_formFieldDialog->setNames(m_formFieldNames);
    }
    m_formFieldDialog->show();
    m_formFieldDialog->raise();
    m_formFieldDialog->activateWindow();
}

// Every way of closing asks about unsaved changes first.
void TfrmKVWPFormularEdit::done(int result)
{
    if (!AskSaveChanges())
        return;
    QDialog::done(result);
}

void EditForm(const QString &fileName, const QString &formsFolder, const QString &schoolFolder,
              KVDataFieldResolver *resolver, QWidget *parent)
{
    TfrmKVWPFormularEdit editor(formsFolder, schoolFolder, resolver, parent);
    editor.LoadForm(fileName);
    editor.CollectFormFieldNames();
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
    editor.exec();
}
