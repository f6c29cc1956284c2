/*
 * The quick entry is a table of 100 rows and four columns for typing or pasting modules. Its
 * headers can be dragged, so all access finds columns through columnOf, which matches header
 * captions. Typing a code into a row with no area fills in the last area typed. Pasting parses
 * tab-separated text into cells from the current cell onward, in the columns' on-screen order, and
 * converts bracket placeholders. Takeover asks first, then writes every row with both a code and a
 * text into the collection through AddOrReplace. The dialog stays open for further entries.
 */
#include "textmodules/fTBImportTabelle.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTBQuickEntry.h"
#include "textmodules/KVTextbau.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The starting row count; PasteTable adds rows when a paste needs more.
constexpr int kRows = 100;

// The captions serve as header labels and as the keys columnOf matches on. The list index is the
// Role value, so its order must stay Code, Area, Text, Rating.
QString caption(int role)
{
    static const QStringList captions = {QStringLiteral("Kürzel"), QStringLiteral("Bereich"), QStringLiteral("Text"),
                                         QStringLiteral("Wertung")};
    return captions.at(role);
}

// The rating as a whole number; empty or unparseable input gives 0. E.g. "3" gives 3 and "gut"
// gives 0.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

TfrmTBImportTabelle::TfrmTBImportTabelle(TKVTextbausteine &collection, QWidget *parent)
    : QDialog(parent)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("frmTBImportTabelle"));
    setWindowTitle(QStringLiteral(" Textbaustein-Schnelleingabe  (Neue Bausteine direkt in Tabelle eingeben)"));
    setWindowIcon(ProgramIcon());
    resize(860, 560);

    auto *layout = new QVBoxLayout(this);
    tbImport = new QTableWidget(kRows, 4, this);
    tbImport->setObjectName(QStringLiteral("tbImport"));
    for (int role = 0; role < 4; ++role)
        tbImport->setHorizontalHeaderItem(role, new QTableWidgetItem(caption(role)));
    QHeaderView *header = tbImport->horizontalHeader();
    header->setSectionsMovable(true);
    // resizeSection takes logical indices, which here still equal the Role values because nothing
    // has been dragged yet.
    header->resizeSection(int(Role::Code), 80);
    header->resizeSection(int(Role::Area), 70);
    header->resizeSection(int(Role::Rating), 60);
    // The text column takes all width left by the three fixed columns.
    header->setSectionResizeMode(int(Role::Text), QHeaderView::Stretch);
    tbImport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tbImport, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu lives on the stack, which is possible because exec blocks until a choice is
        // made or the menu closes.
        QMenu menu(this);
        menu.addAction(QStringLiteral("Bereich 1. Baustein für alle eintragen"), this,
                       &TfrmTBImportTabelle::fillAreaFromFirstRow);
        menu.addAction(QStringLiteral("Daten aus Zwischenablage einfügen"), this, &TfrmTBImportTabelle::pasteClipboard);
        menu.exec(tbImport->viewport()->mapToGlobal(pos));
    });
    // setCellText blocks the table's signals, so only the user's own edits reach cellChanged.
    connect(tbImport, &QTableWidget::itemChanged, this, &TfrmTBImportTabelle::cellChanged);
    layout->addWidget(tbImport, 1);

    auto *buttons = new QHBoxLayout;
    auto *btUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btUebernehmen->setObjectName(QStringLiteral("btUebernehmen"));
    btUebernehmen->setToolTip(QStringLiteral("Alle in dieser Tabelle eingetragenen Textbausteine\r\n"
                                             "in die eigene Textbausteinsammlung übernehmen."));
    auto *btZwischenablage = new QPushButton(QStringLiteral("Einfügen aus Zwischenablage"), this);
    btZwischenablage->setObjectName(QStringLiteral("btZwischenablage"));
    btZwischenablage->setToolTip(QStringLiteral("Textbausteintabelle aus Windows-Zwischenablage einfügen"));
    auto *btHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    btHilfe->setObjectName(QStringLiteral("btHilfe"));
    auto *btFertig = new QPushButton(QStringLiteral("Fertig"), this);
    btFertig->setObjectName(QStringLiteral("btFertig"));
    // With auto-default off, Enter in a cell does not press Übernehmen or close the dialog through
    // Fertig.
    for (QPushButton *button : {btUebernehmen, btZwischenablage, btHilfe, btFertig})
        button->setAutoDefault(false);
    buttons->addWidget(btUebernehmen);
    buttons->addWidget(btZwischenablage);
    buttons->addWidget(btHilfe);
    buttons->addStretch();
    buttons->addWidget(btFertig);
    layout->addLayout(buttons);
    connect(btUebernehmen, &QPushButton::clicked, this, &TfrmTBImportTabelle::takeOver);
    connect(btZwischenablage, &QPushButton::clicked, this, &TfrmTBImportTabelle::pasteClipboard);
    connect(btHilfe, &QPushButton::clicked, this, &TfrmTBImportTabelle::showHelp);
    // Fertig only closes the dialog. Rows not taken over with Übernehmen are dropped, while rows
    // already taken over stay in the collection.
    connect(btFertig, &QPushButton::clicked, this, &QDialog::accept);
}

// The columns may have been dragged into another order: the captions tell the roles.
int TfrmTBImportTabelle::columnOf(Role role) const
{
    // The loop compares header captions with the role's caption, so it finds the logical column
    // wherever the user dragged it.
    for (int column = 0; column < tbImport->columnCount(); ++column)
        if (tbImport->horizontalHeaderItem(column)->text() == caption(int(role)))
            return column;
    return -1;
}

QString TfrmTBImportTabelle::cellText(int row, Role role) const
{
    // Cells never edited have no item and read as an empty string.
    const QTableWidgetItem *item = tbImport->item(row, columnOf(role));
    return item ? item->text() : QString();
}

void TfrmTBImportTabelle::setCellText(int row, int column, const QString &text)
{
    // With signals blocked, filled cells do not reach cellChanged. A pasted or filled area
    // therefore does not become m_lastArea, and a pasted code does not trigger the area
    // suggestion.
    const QSignalBlocker block(tbImport);
    // An existing item is reused; otherwise a new one is given to the table, which owns it.
    if (QTableWidgetItem *item = tbImport->item(row, column))
        item->setText(text);
    else
        tbImport->setItem(row, column, new QTableWidgetItem(text));
}

void TfrmTBImportTabelle::cellChanged(QTableWidgetItem *item)
{
    // E.g. typing area "D" in row 0 sets m_lastArea to "D". Typing code "AV2" in row 1, whose area
    // is blank, then fills in "D". Clearing an area leaves m_lastArea unchanged.
    const QString text = item->text().trimmed();
    if (item->column() == columnOf(Role::Area) && !text.isEmpty())
        m_lastArea = text;
    else if (item->column() == columnOf(Role::Code) && !text.isEmpty() && cellText(item->row(), Role::Area).trimmed().isEmpty()
             && !m_lastArea.isEmpty())
        setCellText(item->row(), columnOf(Role::Area), m_lastArea);
}

void TfrmTBImportTabelle::PasteTable(const QString &table)
{
    const QList<QStringList> rows = ParseTabSeparatedRows(table);
    // With no current cell, currentRow is -1, so the paste starts at row 0.
    const int firstRow = std::max(tbImport->currentRow(), 0);
    // The start is taken as a visual position and mapped back through logicalIndex per cell, so
    // pasted columns land in the order shown on screen. E.g. with Text dragged to the front and
    // the cursor in it, the first pasted column goes to Text and the second to the column shown
    // next.
    const int firstVisual = std::max(tbImport->horizontalHeader()->visualIndex(std::max(tbImport->currentColumn(), 0)), 0);
    // Nothing pasted is dropped: the table grows when the rows need it.
    if (firstRow + rows.size() > tbImport->rowCount())
        tbImport->setRowCount(int(firstRow + rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size() && firstVisual + j < tbImport->columnCount(); ++j)
            setCellText(firstRow + i, tbImport->horizontalHeader()->logicalIndex(firstVisual + j), rows[i][j]);
    // Every row's text is converted, including rows that were typed rather than pasted.
    const int textColumn = columnOf(Role::Text);
    for (int row = 0; row < tbImport->rowCount(); ++row)
        if (const QTableWidgetItem *item = tbImport->item(row, textColumn))
            setCellText(row, textColumn, ConvertBracketPlaceholders(item->text()));
}

void TfrmTBImportTabelle::takeOver()
{
    TKVTaskDialog question;
    question.title = QStringLiteral("Textbausteinimport");
    question.icon = TKVPromptIcon::Question;
    question.instruction = QStringLiteral("Texbausteine übernehmen?");
    question.content = QStringLiteral(
        "Die in dieser Tabelle eingetragenen Textbausteine werden in die eigene Textbausteinsammlung übernommen.<br><br>"
        "Falls Bausteine mit gleichem Kürzel darin bereits vorhanden sind, werden diese aktualisiert. "
        "Neue Bausteine werden zusätzlich eingefügt.");
    question.buttons = {QStringLiteral("Übernehmen"), QStringLiteral("Abbrechen")};
    // Only the first button goes on; cancelling or closing the prompt leaves the collection
    // untouched.
    if (KVPrompt().taskDialog(question) != question.buttons.first())
        return;
    for (int row = 0; row < tbImport->rowCount(); ++row) {
        // Rows missing a code or a text are skipped without notice, which covers the empty rows of
        // the table.
        const QString code = cellText(row, Role::Code).trimmed();
        // Converted again because typed texts have not passed through PasteTable.
        const QString text = ConvertBracketPlaceholders(cellText(row, Role::Text));
        if (!code.isEmpty() && !text.isEmpty())
            m_collection.AddOrReplace(code, text, wholeNumber(cellText(row, Role::Rating)),
                                      cellText(row, Role::Area).trimmed());
    }
}

void TfrmTBImportTabelle::pasteClipboard()
{
    TKVTaskDialog question;
    question.icon = TKVPromptIcon::Question;
    question.instruction = QStringLiteral("Texbausteine aus der Zwischenablage einfügen?");
    question.buttons = {QStringLiteral("Inhalt aus Zwischenablage übernehmen"), QStringLiteral("Abbrechen")};
    if (KVPrompt().taskDialog(question) == question.buttons.first())
        PasteTable(QGuiApplication::clipboard()->text());
}

void TfrmTBImportTabelle::fillAreaFromFirstRow()
{
    // The area is taken as it stands, untrimmed. An empty first area therefore clears the area of
    // every row that has a text, once the prompt is confirmed.
    const QString area = cellText(0, Role::Area);
    TKVTaskDialog question;
    question.title = QStringLiteral("Textbausteineingabe");
    question.icon = TKVPromptIcon::Question;
    question.instruction = QStringLiteral("Bereich [") + area + QStringLiteral("] für alle eintragen");
    question.content = QStringLiteral("Alle Bausteine werden dem Bereich zugeordnet, der beim 1. Baustein eingetragen ist.");
    question.buttons = {QStringLiteral("Bereich für alle eintragen"), QStringLiteral("Abbrechen")};
    if (KVPrompt().taskDialog(question) != question.buttons.first())
        return;
    // Only rows with a text get the area; empty rows stay empty.
    for (int row = 0; row < tbImport->rowCount(); ++row)
        if (!cellText(row, Role::Text).isEmpty())
            setCellText(row, columnOf(Role::Area), area);
}

void TfrmTBImportTabelle::showHelp()
{
    TKVTaskDialog help;
    help.title = QStringLiteral("Textbausteineingabe");
    help.instruction = QStringLiteral("Textbaustein-Schnelleingabe");
    help.content = QStringLiteral(
        "Tragen Sie in jede Zeile der Tabelle einen Textbaustein ein: <b>Kürzel</b> und <b>Text</b> müssen "
        "ausgefüllt sein, <i>Bereich</i> und <i>Wertung</i> (Wertungsstufe 1 bis 9) sind freiwillig. Wenn Sie ein "
        "Kürzel in eine Zeile ohne Bereich eingeben, wird der zuletzt eingegebene Bereich vorgeschlagen.<br><br>"
        "Über das Kontextmenü (rechte Maustaste) können Sie den Bereich des 1. Bausteins für alle Bausteine "
        "eintragen oder Daten aus der Zwischenablage einfügen.<br><br>"
        "<b>Aus einer Tabellenkalkulation übernehmen:</b> Markieren und kopieren Sie dort die Spalten in der "
        "Reihenfolge dieser Tabelle und fügen Sie sie hier mit <i>Einfügen aus Zwischenablage</i> ein. Die "
        "Reihenfolge der Spalten lässt sich hier durch Ziehen der Spaltenköpfe mit der Maus anpassen. Platzhalter "
        "in eckigen Klammern wie [Vorname] werden dabei in die Form dieses Programms umgewandelt.<br><br>"
        "Mit <i>Übernehmen</i> werden alle Bausteine in die eigene Textbausteinsammlung übernommen.");
    KVPrompt().taskDialog(help);
}

void QuickEntry(TKVTextbausteine &collection, QWidget *parent)
{
    // Each takeover writes straight into the collection, so closing the dialog undoes nothing.
    // Nothing here writes the collection to its file.
    TfrmTBImportTabelle quickEntry(collection, parent);
    quickEntry.exec();
}
