/*
 * Edits the grades, days of absence and behaviour marks of the current pupil. These are stored
 * together as one serialized TZeugnis in the "Zensuren" field of the student table. Three
 * QTableViews show the string-grid models of `m_tables`. `loadTables` reads the field into those
 * models and refreshes the averages. Any cell edit marks the window modified and shows
 * "Speichern". `saveData` re-reads the stored record, applies the tables to it and writes it back.
 * Closing and stepping to another pupil first go through `saveData(true)`, so unsaved edits are
 * either saved, dropped, or keep the window where it is.
 */
#include "entry/fZeugnisdaten.h"

#include "entry/widgets/KVDialogParts.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/db/KVDbError.h"
#include "entry/KVPupilLabel.h"
#include "entry/widgets/KVGridDelegate.h"
#include "model/Data.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These sizes drive both the grids' section sizes and the width and height computed for them, so
// they must change together.
constexpr int kRowHeight = 20;
constexpr int kNameColumnWidth = 64;
// With four value columns, a grid's content is 64 + 4 × 52 = 272 pixels wide plus twice the frame
// width.
constexpr int kValueColumnWidth = 52;

// Name of the record field that holds the serialized TZeugnis.
const QString kZensuren = QStringLiteral("Zensuren");

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

int heightOfRows(const QTableView *grid, int rows)
{
    // Example: 4 rows with a 1-pixel frame give 4 × 20 + 2 = 82 pixels. This holds only because
    // createGrid fixes every row at kRowHeight.
    return rows * kRowHeight + 2 * grid->frameWidth();
}

// The grids are as wide as their columns; room for the scroll bar is made
// only while it shows (a small window on a long grades record).
void fitWidthToColumns(QTableView *grid)
{
    const int columns = kNameColumnWidth + 4 * kValueColumnWidth + 2 * grid->frameWidth();
    grid->setFixedWidth(columns);
    QObject::connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, grid, [grid, columns](int, int maximum) {
        // A maximum above 0 means the rows do not fit, so the scroll bar shows and its width is
        // added. Once everything fits again the grid shrinks back to its columns.
        grid->setFixedWidth(columns + (maximum > 0 ? grid->verticalScrollBar()->sizeHint().width() : 0));
    });
}

} // namespace

TfrmZeugnisdaten::TfrmZeugnisdaten(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmZeugnisdaten"));
    setWindowTitle(QStringLiteral("Zeugnisnoten 3/4"));
    setSizeGripEnabled(true);
    setMinimumSize(640, 400);

    // Top bar: the pupil and the steps to the neighbours.
    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    QFont nameFont = lbName->font();
    nameFont.setBold(true);
    // The name is drawn bold at 1.3 times the default point size.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    lbName->setFont(nameFont);
    btVorheriger = NewButton("btVorheriger", QString(), QStringLiteral("vorheriger Schüler"), this);
    btVorheriger->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btNaechster = NewButton("btNaechster", QString(), QStringLiteral("nächster Schüler"), this);
    btNaechster->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // Both steps go through moveToPupil, which offers to save the current pupil first.
    connect(btVorheriger, &QPushButton::clicked, this, [this] { moveToPupil(false); });
    connect(btNaechster, &QPushButton::clicked, this, [this] { moveToPupil(true); });
    auto *topBar = new QHBoxLayout;
    topBar->addWidget(lbName, 1);
    topBar->addWidget(btVorheriger);
    topBar->addWidget(btNaechster);

    // The grades on the left.
    tbZensuren = createGrid("tbZensuren", m_tables.Zensuren());
    auto *gradesColumn = new QVBoxLayout;
    gradesColumn->addWidget(boldLabel(QStringLiteral("Zensuren Klasse  3+4"), this));
    // As tall as its rows; what is left of the window stays below it.
    gradesColumn->addWidget(tbZensuren, 1);
    gradesColumn->addStretch(0);

    // Absence, behaviour and the overall averages on the right.
    tbFehltage = createGrid("tbFehltage", m_tables.Fehltage());
    // Fixed at four rows and three rows, the fixed heights of these two tables.
    tbFehltage->setFixedHeight(heightOfRows(tbFehltage, 4));
    tbVerhalten = createGrid("tbVerhalten", m_tables.Verhalten());
    tbVerhalten->setFixedHeight(heightOfRows(tbVerhalten, 3));
    auto *behaviourTitle = new QHBoxLayout;
    behaviourTitle->addWidget(boldLabel(QStringLiteral("Arbeits- und Sozialverhalten"), this));
    behaviourTitle->addWidget(createHelpButton(
        "btHilfeVerhalten", QStringLiteral("Tabelle Arbeits- und Sozialverhalten"),
        QStringLiteral("Zur Beurteilung des Arbeits- und Sozialveraltens können Sie die folgenden Kürzel in die Tabelle eintragen:<br><br>"
                       "a = verdient besondere Anerkennung<br>b = entspricht den Erwartungen in vollem Umfang<br>"
                       "c = entspricht den Erwartungen<br>d = entspricht den Erwartungen mit Einschränkungen<br>"
                       "e = entspricht nicht den Erwartungen")));
    behaviourTitle->addStretch();

    lbDurchschnitt = boldLabel(QString(), this);
    lbDurchschnitt->setObjectName(QStringLiteral("lbDurchschnitt"));
    lbDurchschnittD1 = boldLabel(QString(), this);
    lbDurchschnittD1->setObjectName(QStringLiteral("lbDurchschnittD1"));
    auto *averages = new QGridLayout;
    averages->addWidget(new QLabel(QStringLiteral("D ="), this), 0, 0);
    averages->addWidget(lbDurchschnitt, 0, 1);
    averages->addWidget(new QLabel(QStringLiteral("D1 (DE,MA,SU) ="), this), 1, 0);
    averages->addWidget(lbDurchschnittD1, 1, 1);
    // The value column takes the spare width, so the values sit right next to their labels.
    averages->setColumnStretch(1, 1);
    averages->setContentsMargins(12, 0, 0, 0);

    // Compact, so that the column fits the smallest window.
    auto *sideColumn = new QVBoxLayout;
    sideColumn->setSpacing(3);
    sideColumn->addWidget(boldLabel(QStringLiteral("Fehltage"), this));
    sideColumn->addWidget(tbFehltage);
    sideColumn->addWidget(new QLabel(QStringLiteral("UE= unentschuldigt, E=entschuldigt, GES=gesamt"), this));
    sideColumn->addSpacing(10);
    sideColumn->addLayout(behaviourTitle);
    sideColumn->addWidget(tbVerhalten);
    sideColumn->addWidget(new QLabel(QStringLiteral("Kürzel:  a...e"), this));
    sideColumn->addSpacing(10);
    sideColumn->addWidget(boldLabel(QStringLiteral("Notendurchschnitt Klasse 3+4"), this));
    sideColumn->addLayout(averages);
    sideColumn->addStretch();

    auto *tables = new QHBoxLayout;
    tables->addLayout(gradesColumn);
    tables->addSpacing(16);
    tables->addLayout(sideColumn);
    tables->addStretch();

    // Bottom bar.
    btSpeichern = NewButton("btSpeichern", QStringLiteral("Speichern"), QStringLiteral("Daten speichern"), this);
    connect(btSpeichern, &QPushButton::clicked, this, &TfrmZeugnisdaten::saveAndReload);
    btSchliessen = NewButton("btSchliessen", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"), this);
    // This connects to the overridden reject, so the button asks about unsaved edits like Esc and
    // the close box do.
    connect(btSchliessen, &QPushButton::clicked, this, &TfrmZeugnisdaten::reject);
    auto *bottomBar = new QHBoxLayout;
    bottomBar->addWidget(new QLabel(QStringLiteral("Datenübernahme aus KVS Duzudizoruda"), this));
    bottomBar->addWidget(createHelpButton(
        "btHilfeDatenuebernahme", QStringLiteral("Datenübernahme aus KVS Duzudizoruda"),
        QStringLiteral("Zensuren und Fehltage können Sie aus dem Programm KVS Duzudizoruda übernehmen.<br><br>"
                       "Menüpunkt:<br><br>Extras>Datenaustausch>Schülerdaten aus KVS Duzudizoruda")));
    bottomBar->addStretch();
    bottomBar->addWidget(btSpeichern);
    bottomBar->addWidget(btSchliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topBar);
    layout->addLayout(tables, 1);
    layout->addLayout(bottomBar);

    // An edit in any of the three models marks the window modified. loadTables clears the mark
    // again after loading.
    connect(&m_tables.Zensuren(), &TKVStringGrid::cellEdited, this, [this] { setModified(true); });
    connect(&m_tables.Fehltage(), &TKVStringGrid::cellEdited, this, [this] { setModified(true); });
    connect(&m_tables.Verhalten(), &TKVStringGrid::cellEdited, this, [this] { setModified(true); });
}

QTableView *TfrmZeugnisdaten::createGrid(const char *name, TKVStringGrid &model)
{
    auto *grid = new QTableView(this);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(&model);
    // Each grid gets its own delegate, owned by the grid.
    grid->setItemDelegate(new TKVGridDelegate(grid));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Fixed row and column sizes keep the real table size equal to what heightOfRows and
    // fitWidthToColumns compute.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setDefaultSectionSize(kValueColumnWidth);
    grid->setColumnWidth(0, kNameColumnWidth);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key in a selected cell starts editing, besides double-click, F2 and a click on a
    // selected cell.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The width is fitted to the columns, so horizontal scrolling is never needed.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitWidthToColumns(grid);
    // Read-only: nothing can be typed into the tables.
    grid->setEnabled(!KVProg().ReadOnly);
    return grid;
}

QPushButton *TfrmZeugnisdaten::createHelpButton(const char *name, const QString &instruction, const QString &content)
{
    QPushButton *button = NewButton(name, QStringLiteral("?"), QString(), this);
    button->setFixedSize(24, 24);
    // The help texts are captured by value, and a new task dialog is built for each click.
    connect(button, &QPushButton::clicked, this, [instruction, content] {
        TKVTaskDialog dialog;
        dialog.title = KVProg().ProductName;
        dialog.icon = TKVPromptIcon::Information;
        dialog.instruction = instruction;
        dialog.content = content;
        KVPrompt().taskDialog(dialog);
    });
    return button;
}

bool TfrmZeugnisdaten::Execute(QWidget *parent, std::optional<QPoint> *place)
{
    TdmData &data = dmData();
    // Editing an empty table would insert a pupil.
    if (data.tbDaten().IsEmpty())
        return false;
    TfrmZeugnisdaten dialog(data, parent);
    // The suffix shows in the title before the window opens.
    if (KVProg().ReadOnly)
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral("  (schreibgeschützt)"));
    // Loaded before sizing, so sizeHint already accounts for the grades grid's height limit and
    // the average labels. The window is then at least 720 × 480.
    dialog.loadTables();
    dialog.resize(dialog.sizeHint().expandedTo(QSize(720, 480)));
    // The stored position is used only when `place` is given and already holds a value. Either
    // way, the position at closing is written back whenever `place` is given.
    if (place && *place)
        dialog.move(**place);
    dialog.exec();
    if (place)
        *place = dialog.pos();
    // True when any save succeeded during the session, even if later edits were discarded.
    return dialog.m_saved;
}

void TfrmZeugnisdaten::keyPressEvent(QKeyEvent *event)
{
    // F8 opened the window and closes it again, like Esc.
    if (event->key() == Qt::Key_F8)
        reject();
    else
        QDialog::keyPressEvent(event);
}

void TfrmZeugnisdaten::reject()
{
    // The window stays open when saveData refuses, for example when the user chooses to stay or
    // storing fails.
    if (saveData(true))
        QDialog::reject();
}

void TfrmZeugnisdaten::loadTables()
{
    const TKVTable &table = m_data.tbDaten();
    lbName->setText(PupilLabel(table));

    TZeugnis record;
    // The stored record is read as a byte array and deserialized before the three models are
    // filled from it.
    record.LoadFromStream(table.FieldValue(kZensuren).toByteArray());
    m_tables.Load(record);
    // The grades grid is limited to its own row count, so it never grows taller than its rows.
    tbZensuren->setMaximumHeight(heightOfRows(tbZensuren, m_tables.Zensuren().rowCount()));
    lbDurchschnitt->setText(m_tables.AverageAll());
    lbDurchschnittD1->setText(m_tables.CoreAverageAll());
    // Cleared after Load, so the freshly loaded values never count as edits.
    setModified(false);
    PlaySignal(QStringLiteral("signal"));
}

bool TfrmZeugnisdaten::saveData(bool ask)
{
    // Nothing is written, and the caller may go on, when the database is read-only or no cell was
    // edited.
    if (KVProg().ReadOnly || !m_modified)
        return true;
    if (ask) {
        switch (AskToSavePupil(lbName->text())) {
        // Staying returns false, so the caller neither closes nor moves, and the typed values
        // remain.
        case TKVSaveChoice::Stay: return false;
        case TKVSaveChoice::Discard: return true; // the next load drops what was typed
        case TKVSaveChoice::Save: break;
        }
    }
    // Asked even for the "Speichern" button, which skips the save question.
    if (!confirmInvalidEntries())
        return false;

    // The override cursor is restored on both the failure and the success path before returning.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TKVTable &table = m_data.tbDaten();
    bool saved = false;
    try {
        table.Post(); // a pending edit of the record goes first; the table reports its own errors
        // Read again, so that the entries this window does not show stay as stored.
        TZeugnis record;
        record.LoadFromStream(table.FieldValue(kZensuren).toByteArray());
        // The merged record is serialized and written into the "Zensuren" field of the current
        // record.
        m_data.CurrentRecordWriter()(kZensuren, m_tables.ApplyTo(record).SaveToStream());
        // Stored at once: a failure is reported here, not at some later move.
        saved = table.Post();
    } catch (const TKVDbError &) {
        // reported below
    }
    // A false Post and a TKVDbError end the same way: the pending change is cancelled and one
    // message is shown.
    if (!saved) {
        // The tables keep what was typed, and the modified mark stays set.
        table.Cancel();
        QApplication::restoreOverrideCursor();
        KVPrompt().message(QStringLiteral("Daten konnten nicht gespeichert werden."), KVProg().ProductName, TKVPromptIcon::Error);
        return false;
    }
    setModified(false);
    m_saved = true;
    PlaySignal(QStringLiteral("signal"));
    QApplication::restoreOverrideCursor();
    return true;
}

bool TfrmZeugnisdaten::confirmInvalidEntries()
{
    const QStringList invalid = m_tables.InvalidEntries();
    // Only a Yes lets the save continue. With two invalid entries, for example, they are listed
    // one per line between the two texts.
    return invalid.isEmpty()
        || KVPrompt().question(QStringLiteral("Folgende Einträge sind keine Noten:\r\n\r\n") + invalid.join(QStringLiteral("\r\n"))
                                   + QStringLiteral("\r\n\r\nTrotzdem speichern?"),
                               TKVButtons::YesNo, KVProg().ProductName, TKVPromptIcon::Warning)
        == TKVAnswer::Yes;
}

void TfrmZeugnisdaten::saveAndReload()
{
    // Saves without the question, then reloads so the tables and averages show what was stored.
    if (saveData(false))
        loadTables();
}

void TfrmZeugnisdaten::moveToPupil(bool next)
{
    // No step happens when the user stays or saving fails.
    if (!saveData(true))
        return;
    TKVTable &table = m_data.tbDaten();
    if (next)
        table.Next();
    else
        table.Prior();
    // Typed values that were not saved are dropped here.
    loadTables();
    // Example: with 5 records, row 0 hides the "previous" button and row 4 hides the "next"
    // button.
    btVorheriger->setVisible(table.CurrentRow() > 0);
    btNaechster->setVisible(table.CurrentRow() < table.RecordCount() - 1);
}

void TfrmZeugnisdaten::setModified(bool modified)
{
    m_modified = modified;
    // "Speichern" shows only while there are unsaved edits on a writable database.
    btSpeichern->setVisible(modified && !KVProg().ReadOnly);
}
