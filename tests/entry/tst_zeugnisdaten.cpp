// The grades window on the sample school: what it shows, typing, saving with
// and without the question, stepping through the pupils and read-only mode.

#include "KVScriptedPrompts.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/db/KVDbError.h"
#include "entry/fZeugnisdaten.h"
#include "model/Data.h"
#include "model/TZeugnis.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// The blob field that holds a pupil's grades record.
const QString kZensuren = QStringLiteral("Zensuren");

// Runs `user` on the window once it is shown modally.
void whenShown(const std::function<void(QDialog *)> &user)
{
    // A zero-delay timer runs the callback once Execute's modal event loop is running, when the
    // window is the active modal widget.
    QTimer::singleShot(0, [user] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        user(dialog);
    });
}

QTableView *grid(QDialog *dialog, const char *name)
{
    return dialog->findChild<QTableView *>(QLatin1String(name));
}

QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// Reads the edit role, which is the stored text; the empty-grades test reads the display role
// separately to see what is drawn.
QString cell(QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data(Qt::EditRole).toString();
}

// Types into a cell as a user does: the first key opens the cell's editor,
// the following keys go to that editor.
void typeInto(QTableView *view, int row, int column, const QString &text)
{
    // The first key goes to the view and opens the cell's editor. Each later key is sent to that
    // editor widget. Characters are sent as Latin-1 keys, so only plain characters type correctly.
    view->setCurrentIndex(view->model()->index(row, column));
    for (const QChar character : text) {
        QWidget *editor = view->indexWidget(view->currentIndex());
        QTest::keyClick(editor ? editor : view, character.toLatin1());
    }
}

} // namespace

class TestZeugnisdaten : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsThePupilsGrades();
    void emptyGradesShowOnlyTheAverageRows();
    void typedPointBecomesCommaAndSavingNeedsNoQuestion();
    void savingKeepsWhatTheWindowDoesNotShow();
    void decliningTheQuestionDiscardsTheTypedValues();
    void cancelAtTheQuestionKeepsTheWindow();
    void entriesThatAreNoGradesAreMarkedAndAskedFor();
    void previousAndNextHideAtTheEnds_data();
    void previousAndNextHideAtTheEnds();
    void failedSaveKeepsTheTypedValues();
    void readOnlyAllowsNoEdit();
    void helpBoxes();

private:
    TKVTable &table() { return m_data->tbDaten(); }
    // The grades blob of the table's current record.
    QByteArray storedGrades() { return table().FieldValue(kZensuren).toByteArray(); }
    // Writes a blob into the current record through Edit, SetFieldValue and Post. A failure fails
    // the test from inside this helper.
    void storeGrades(const QByteArray &blob);
    // Rebuilds the text the window shows for the current pupil: "Name, Vorname  Klasse  " with two
    // spaces after the class. The save question uses the same text.
    QString nameBar();

    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
    // Kept in an optional, so init can create the scope before the data module and cleanup can
    // destroy it after it.
    std::optional<TKVPromptScope> m_prompts;
};

void TestZeugnisdaten::initTestCase()
{
    // Test mode keeps standard paths out of the user's real folders. The German locale makes
    // averages use a decimal comma, such as "2,5".
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestZeugnisdaten::init()
{
    m_prompts.emplace();
    // Both the program folder and the data folder lie inside the temporary folder.
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->DataFolderOverride = JoinPath(m_dir.path(), QStringLiteral("Daten"));
    m_prog->SetDataFolder(m_prog->DataFolderOverride);
    m_data = std::make_unique<TdmData>(*m_prog);
    // Registers the module globally, so dmData() and the window find it.
    SetDataModule(m_data.get());
    QVERIFY(m_data->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    // The school is opened by its name after the sample has been created.
    QVERIFY(m_data->OpenSchool());
    (*m_prompts)->clear(); // the sample school's warning
    // Every test starts on the first pupil of the table.
    table().First();
}

void TestZeugnisdaten::cleanup()
{
    // Checked before teardown, so a prompt that no scripted answer covered fails the test that
    // raised it.
    QCOMPARE((*m_prompts)->unexpected(), 0);
    m_data.reset();
    m_prog.reset();
    m_prompts.reset();
    // Deletes the data folder, so the next init creates the sample school anew.
    QDir(JoinPath(m_dir.path(), QStringLiteral("Daten"))).removeRecursively();
}

void TestZeugnisdaten::storeGrades(const QByteArray &blob)
{
    QVERIFY(table().Edit());
    table().SetFieldValue(kZensuren, blob);
    QVERIFY(table().Post());
}

QString TestZeugnisdaten::nameBar()
{
    auto field = [this](const char *name) { return table().FieldValue(QLatin1String(name)).toString(); };
    return field("Name") + QStringLiteral(", ") + field("Vorname") + QStringLiteral("  ") + field("Klasse") + QStringLiteral("  ");
}

void TestZeugnisdaten::showsThePupilsGrades()
{
    TZeugnis record;
    // The record is read independently here to get the expected values.
    QVERIFY(record.LoadFromStream(storedGrades()));
    QString title, name, average;
    bool savingOffered = true;
    QStringList rows, firstColumn, gesColumn;
    whenShown([&](QDialog *dialog) {
        title = dialog->windowTitle();
        name = dialog->findChild<QLabel *>(QStringLiteral("lbName"))->text();
        average = dialog->findChild<QLabel *>(QStringLiteral("lbDurchschnitt"))->text();
        // The save button stays hidden while nothing has changed.
        savingOffered = !button(dialog, "btSpeichern")->isHidden();
        QTableView *grades = grid(dialog, "tbZensuren");
        for (int row = 0; row < grades->model()->rowCount(); ++row) {
            rows << cell(grades, row, 0);
            firstColumn << cell(grades, row, 1);
        }
        // Row 3 of the absence grid holds one total for each of the four half-years, in columns 1
        // to 4.
        for (int column = 1; column <= 4; ++column)
            gesColumn << cell(grid(dialog, "tbFehltage"), 3, column);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!TfrmZeugnisdaten::Execute());

    QCOMPARE(title, QStringLiteral("Zeugnisnoten 3/4"));
    QCOMPARE(name, nameBar());
    QVERIFY(!savingOffered);
    // Row 0 is the header, then come the subjects, then the two average rows "D =" and "D1 =".
    QCOMPARE(rows, (QStringList{"", "DE", "RS", "SF", "FS", "SU", "RE", "MA", "MU", "KU", "WK", "TG", "SP", "F1", "D =", "D1 ="}));
    // The header cell of column 1 names the half-year, "3.1".
    QCOMPARE(firstColumn.first(), QStringLiteral("3.1"));
    QCOMPARE(firstColumn[1], record.ValueOf(QStringLiteral("DE"), 1));
    // Averages are shown with one decimal in the German locale.
    QCOMPARE(firstColumn[14], QLocale().toString(record.GradeAverage(1), 'f', 1));
    QCOMPARE(firstColumn[15], QLocale().toString(record.CoreAverage(1), 'f', 1));
    QCOMPARE(average, QLocale().toString(record.GradeAverageAll(), 'f', 1));
    QCOMPARE(gesColumn, (QStringList{record.AbsenceTotal(1), record.AbsenceTotal(2), record.AbsenceTotal(3), record.AbsenceTotal(4)}));
}

void TestZeugnisdaten::emptyGradesShowOnlyTheAverageRows()
{
    // An empty blob gives a record with no subjects.
    storeGrades(QByteArray());
    QStringList rows;
    QString drawn, average;
    whenShown([&](QDialog *dialog) {
        QTableView *grades = grid(dialog, "tbZensuren");
        for (int row = 0; row < grades->model()->rowCount(); ++row)
            rows << cell(grades, row, 0);
        drawn = grades->model()->index(1, 1).data(Qt::DisplayRole).toString();
        average = dialog->findChild<QLabel *>(QStringLiteral("lbDurchschnitt"))->text();
        // F8 closes the window; with nothing typed it asks nothing and writes nothing back.
        QTest::keyClick(dialog, Qt::Key_F8);
    });
    TfrmZeugnisdaten::Execute();
    QCOMPARE(rows, (QStringList{"", "D =", "D1 ="}));
    QCOMPARE(drawn, QString()); // "0,0" is drawn as an empty cell
    QCOMPARE(average, QString()); // no grades, no average
    QVERIFY(storedGrades().isEmpty());
}

void TestZeugnisdaten::typedPointBecomesCommaAndSavingNeedsNoQuestion()
{
    TZeugnis expected;
    QVERIFY(expected.LoadFromStream(storedGrades()));
    // The expected record is the stored one with DE's first value set to "2,5", plus KAV and KSV
    // entries, which saving writes out as well.
    expected.SetEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("2,5"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"));
    expected.SetEntry(QStringLiteral("KAV"), QStringLiteral("T"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"));
    expected.SetEntry(QStringLiteral("KSV"), QStringLiteral("T"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"));

    QString typed, averageAfter;
    bool offeredAfterTyping = false, offeredAfterSaving = true;
    whenShown([&](QDialog *dialog) {
        QTableView *grades = grid(dialog, "tbZensuren");
        // Typed with a point; the cell keeps it with a comma.
        typeInto(grades, 1, 1, QStringLiteral("2.5"));
        typed = cell(grades, 1, 1);
        offeredAfterTyping = !button(dialog, "btSpeichern")->isHidden();
        // Speichern stores the record without asking and hides itself again.
        QTest::mouseClick(button(dialog, "btSpeichern"), Qt::LeftButton);
        offeredAfterSaving = !button(dialog, "btSpeichern")->isHidden();
        // Row 14 is the average row, recalculated from the saved value.
        averageAfter = cell(grades, 14, 1);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Execute returns true although the window was closed with Escape. Across these tests it
    // reports whether anything was stored while the window was open.
    QVERIFY(TfrmZeugnisdaten::Execute());

    QCOMPARE(typed, QStringLiteral("2,5"));
    QVERIFY(offeredAfterTyping);
    QVERIFY(!offeredAfterSaving);
    QVERIFY((*m_prompts)->shown().isEmpty());
    // After saving, the table is back in Browse, so no edit is left open.
    QCOMPARE(table().State(), TKVTableState::Browse);
    QCOMPARE(storedGrades(), expected.SaveToStream());
    QCOMPARE(averageAfter, QLocale().toString(expected.GradeAverage(1), 'f', 1));
}

void TestZeugnisdaten::savingKeepsWhatTheWindowDoesNotShow()
{
    // Entries the window does not show are added: a class history, a teacher, a 300-character
    // text, and an extra entry with an umlaut. The comparison below proves that saving rewrites
    // only the touched cells.
    TZeugnis record = TZeugnis::BlankGradesRecord();
    record.SetEntry(QStringLiteral("Klasse"), QStringLiteral("D"), QStringLiteral("3a"), QStringLiteral("3a"), QStringLiteral("4a"), QStringLiteral("4a"));
    record.SetEntry(QStringLiteral("Lehrer"), QStringLiteral("D"), QStringLiteral("Frau Schäfer"), {}, {}, {});
    record.SetEntry(QStringLiteral("BM"), QStringLiteral("T"), QString(300, QLatin1Char('x')), {}, {}, {});
    record.AddEntry(QStringLiteral("XY"), QStringLiteral("D"), QStringLiteral("ä"));
    storeGrades(record.SaveToStream());

    (*m_prompts)->answer(QStringLiteral("Yes"));
    whenShown([&](QDialog *dialog) {
        typeInto(grid(dialog, "tbZensuren"), 13, 4, QStringLiteral("2")); // F1, the thirteenth grade row
        // Row 2, column 1 of the absence grid becomes FTGE's first value, as the expected record
        // below shows.
        typeInto(grid(dialog, "tbFehltage"), 2, 1, QStringLiteral("3"));
        // In the behaviour grid, row 1 is KAV and row 2 is KSV, with the column giving the
        // half-year. Here KSV gets "b" as its third value.
        typeInto(grid(dialog, "tbVerhalten"), 2, 3, QStringLiteral("b"));
        QTest::mouseClick(button(dialog, "btSchliessen"), Qt::LeftButton);
    });
    QVERIFY(TfrmZeugnisdaten::Execute());

    QCOMPARE((*m_prompts)->shown().size(), 1);
    QCOMPARE((*m_prompts)->shown().first().text, QStringLiteral("Möchten Sie die Daten für ") + nameBar() + QStringLiteral(" speichern?"));
    QCOMPARE((*m_prompts)->shown().first().title, m_prog->ProductName);
    // F1's fourth value, from column 4 of the grades grid.
    record.SetEntry(QStringLiteral("F1"), QStringLiteral("N"), {}, {}, {}, QStringLiteral("2"));
    record.SetEntry(QStringLiteral("FTGE"), QStringLiteral("D"), QStringLiteral("3"), {}, {}, {});
    record.SetEntry(QStringLiteral("KAV"), QStringLiteral("T"), {}, {}, {}, {});
    record.SetEntry(QStringLiteral("KSV"), QStringLiteral("T"), {}, {}, QStringLiteral("b"), {});
    QCOMPARE(storedGrades(), record.SaveToStream());
}

void TestZeugnisdaten::decliningTheQuestionDiscardsTheTypedValues()
{
    // Keeps the first pupil's blob and reads the second pupil's record, then returns to the first.
    const QByteArray first = storedGrades();
    const QString firstName = nameBar();
    table().Next();
    TZeugnis second;
    QVERIFY(second.LoadFromStream(storedGrades()));
    table().First();

    (*m_prompts)->answer(QStringLiteral("No"));
    (*m_prompts)->answer(QStringLiteral("No"));
    QString shownAfterMove;
    bool offeredAfterMove = true;
    whenShown([&](QDialog *dialog) {
        QTableView *grades = grid(dialog, "tbZensuren");
        typeInto(grades, 1, 1, QStringLiteral("6"));
        // Stepping on with changes asks first. No drops the typed value and shows the second
        // pupil's stored grade, with saving no longer offered.
        QTest::mouseClick(button(dialog, "btNaechster"), Qt::LeftButton);
        shownAfterMove = cell(grades, 1, 1);
        offeredAfterMove = !button(dialog, "btSpeichern")->isHidden();
        typeInto(grades, 1, 1, QStringLiteral("6"));
        // F8 with a change asks again, and No closes without saving, so Execute returns false.
        QTest::keyClick(dialog, Qt::Key_F8);
    });
    QVERIFY(!TfrmZeugnisdaten::Execute());

    QCOMPARE((*m_prompts)->shown().size(), 2);
    QCOMPARE((*m_prompts)->shown().first().text, QStringLiteral("Möchten Sie die Daten für ") + firstName + QStringLiteral(" speichern?"));
    QCOMPARE(shownAfterMove, second.ValueOf(QStringLiteral("DE"), 1));
    QVERIFY(!offeredAfterMove);
    // The window leaves the table on the pupil it ended on.
    QCOMPARE(table().CurrentRow(), 1);
    QCOMPARE(storedGrades(), second.SaveToStream());
    table().First();
    QCOMPARE(storedGrades(), first);
}

void TestZeugnisdaten::cancelAtTheQuestionKeepsTheWindow()
{
    (*m_prompts)->answer(QStringLiteral("Cancel")); // Esc at the question
    (*m_prompts)->answer(QStringLiteral("Cancel"));
    (*m_prompts)->answer(QStringLiteral("Yes"));
    bool stayedAfterClose = false, stayedAfterMove = false;
    QString typed, kept;
    whenShown([&](QDialog *dialog) {
        QTableView *grades = grid(dialog, "tbZensuren");
        // Picks a value different from the stored one, so typing really changes the cell.
        typed = cell(grades, 1, 1) == QLatin1String("4") ? QStringLiteral("3") : QStringLiteral("4");
        typeInto(grades, 1, 1, typed);
        QTest::keyClick(dialog, Qt::Key_Escape);
        stayedAfterClose = dialog->isVisible();
        QTest::mouseClick(button(dialog, "btNaechster"), Qt::LeftButton);
        // Cancel at the question keeps the window on the first pupil with the typed value in
        // place.
        stayedAfterMove = table().CurrentRow() == 0;
        kept = cell(grades, 1, 1);
        dialog->close(); // the close box
    });
    QVERIFY(TfrmZeugnisdaten::Execute());
    QVERIFY(stayedAfterClose);
    QVERIFY(stayedAfterMove);
    QCOMPARE(kept, typed);
    QCOMPARE((*m_prompts)->shown().size(), 3);
    // The question offers Ja, Nein and Abbrechen.
    QCOMPARE((*m_prompts)->shown().first().buttons, (QStringList{"Ja", "Nein", "Abbrechen"}));
    TZeugnis saved;
    QVERIFY(saved.LoadFromStream(storedGrades()));
    QCOMPARE(saved.ValueOf(QStringLiteral("DE"), 1), typed);
}

void TestZeugnisdaten::entriesThatAreNoGradesAreMarkedAndAskedFor()
{
    const QByteArray before = storedGrades();
    bool marked = false, validMarked = true, stayed = false;
    whenShown([&](QDialog *dialog) {
        QTableView *grades = grid(dialog, "tbZensuren");
        // "7" is no grade, while "2" is one. The "z" in the behaviour grid is checked the same
        // way.
        typeInto(grades, 1, 1, QStringLiteral("7"));
        typeInto(grades, 2, 1, QStringLiteral("2"));
        typeInto(grid(dialog, "tbVerhalten"), 1, 2, QStringLiteral("z"));
        // InvalidRole marks a cell whose entry is no grade.
        marked = grades->model()->index(1, 1).data(TKVStringGrid::InvalidRole).toBool();
        validMarked = grades->model()->index(2, 1).data(TKVStringGrid::InvalidRole).toBool();
        (*m_prompts)->answer(QStringLiteral("No"));
        QTest::mouseClick(button(dialog, "btSpeichern"), Qt::LeftButton);
        stayed = !button(dialog, "btSpeichern")->isHidden();
        (*m_prompts)->answer(QStringLiteral("Yes"));
        QTest::mouseClick(button(dialog, "btSpeichern"), Qt::LeftButton);
        // Everything is saved by now, so closing asks nothing more.
        dialog->close();
    });
    QVERIFY(TfrmZeugnisdaten::Execute());
    QVERIFY(marked);
    QVERIFY(!validMarked);
    QVERIFY(stayed);
    QCOMPARE((*m_prompts)->shown().size(), 2); // once per "Speichern", listing every entry
    QCOMPARE((*m_prompts)->shown().first().text,
             QStringLiteral("Folgende Einträge sind keine Noten:\r\n\r\nDE 3.1: 7\r\nAV 3.2: z\r\n\r\nTrotzdem speichern?"));
    QVERIFY(storedGrades() != before);
    TZeugnis saved;
    QVERIFY(saved.LoadFromStream(storedGrades()));
    QCOMPARE(saved.ValueOf(QStringLiteral("DE"), 1), QStringLiteral("7")); // free text stays possible
    QCOMPARE(saved.ValueOf(QStringLiteral("KAV"), 2), QStringLiteral("z"));
}

void TestZeugnisdaten::previousAndNextHideAtTheEnds_data()
{
    QTest::addColumn<int>("startRow"); // -1: the last pupil
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<bool>("previousShown");
    QTest::addColumn<bool>("nextShown");
    // Both buttons show on opening, even on the first or last pupil. A step that lands on an end
    // hides the button pointing past it, and a step past an end leaves the row unchanged.
    QTest::newRow("back from the first") << 0 << false << 0 << false << true;
    QTest::newRow("back onto the first") << 1 << false << 0 << false << true;
    QTest::newRow("in the middle") << 5 << true << 6 << true << true;
    QTest::newRow("on to the last") << -2 << true << -1 << true << false;
    QTest::newRow("on from the last") << -1 << true << -1 << true << false;
}

void TestZeugnisdaten::previousAndNextHideAtTheEnds()
{
    QFETCH(int, startRow);
    QFETCH(bool, next);
    QFETCH(int, endRow);
    QFETCH(bool, previousShown);
    QFETCH(bool, nextShown);
    const int count = table().RecordCount();
    // Negative rows count from the end: -2 is the second-last pupil.
    table().MoveTo(startRow < 0 ? count + startRow : startRow);
    bool shownAtStart = false, previous = false, following = false;
    QString name;
    whenShown([&](QDialog *dialog) {
        shownAtStart = !button(dialog, "btVorheriger")->isHidden() && !button(dialog, "btNaechster")->isHidden();
        QTest::mouseClick(button(dialog, next ? "btNaechster" : "btVorheriger"), Qt::LeftButton);
        previous = !button(dialog, "btVorheriger")->isHidden();
        following = !button(dialog, "btNaechster")->isHidden();
        name = dialog->findChild<QLabel *>(QStringLiteral("lbName"))->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    TfrmZeugnisdaten::Execute();
    QVERIFY(shownAtStart);
    QCOMPARE(table().CurrentRow(), endRow < 0 ? count + endRow : endRow);
    QCOMPARE(previous, previousShown);
    QCOMPARE(following, nextShown);
    // The name label follows the step.
    QCOMPARE(name, nameBar());
}

void TestZeugnisdaten::failedSaveKeepsTheTypedValues()
{
    const QByteArray before = storedGrades();
    // Every post fails from now on. The table goes away with the data module in cleanup.
    table().BeforePost = [](TKVTable &) { throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("disk full")); };
    QString kept;
    bool stillOffered = false;
    int rowAfterMove = -1;
    whenShown([&](QDialog *dialog) {
        // Row 2, column 2 of the grades grid is RS in the second half-year.
        typeInto(grid(dialog, "tbZensuren"), 2, 2, QStringLiteral("1"));
        QTest::mouseClick(button(dialog, "btSpeichern"), Qt::LeftButton);
        // Neither a step to the next pupil nor closing drops what could not be stored.
        (*m_prompts)->answer(QStringLiteral("Yes"));
        QTest::mouseClick(button(dialog, "btNaechster"), Qt::LeftButton);
        rowAfterMove = table().CurrentRow();
        (*m_prompts)->answer(QStringLiteral("Yes"));
        // Each Yes retries the save, which fails again, so the window neither moves on nor closes.
        QTest::keyClick(dialog, Qt::Key_Escape);
        kept = cell(grid(dialog, "tbZensuren"), 2, 2);
        stillOffered = !button(dialog, "btSpeichern")->isHidden();
        (*m_prompts)->answer(QStringLiteral("No"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!TfrmZeugnisdaten::Execute());
    QStringList texts;
    for (const TKVShownPrompt &prompt : (*m_prompts)->shown())
        texts << prompt.text;
    const QString failed = QStringLiteral("Daten konnten nicht gespeichert werden.");
    const QString question = QStringLiteral("Möchten Sie die Daten für ") + nameBar() + QStringLiteral(" speichern?");
    // The explicit save gives the first failure. Each later question answered Yes fails again, and
    // the last question is answered No.
    QCOMPARE(texts, (QStringList{failed, question, failed, question, failed, question}));
    QCOMPARE(rowAfterMove, 0);
    QCOMPARE(kept, QStringLiteral("1"));
    QVERIFY(stillOffered);
    // After the failures the table is back in Browse and the stored blob is unchanged.
    QCOMPARE(table().State(), TKVTableState::Browse);
    QCOMPARE(storedGrades(), before);
}

void TestZeugnisdaten::readOnlyAllowsNoEdit()
{
    const QByteArray before = storedGrades();
    const QString shownBefore = [&] { TZeugnis r; r.LoadFromStream(before); return r.ValueOf(QStringLiteral("DE"), 1); }();
    // Set before Execute, so the window opens read-only.
    m_prog->ReadOnly = true;
    QString title, afterTyping;
    bool enabled = true, offered = true;
    whenShown([&](QDialog *dialog) {
        title = dialog->windowTitle();
        QTableView *grades = grid(dialog, "tbZensuren");
        // True if any of the three grids accepts input.
        enabled = grades->isEnabled() || grid(dialog, "tbFehltage")->isEnabled() || grid(dialog, "tbVerhalten")->isEnabled();
        typeInto(grades, 1, 1, QStringLiteral("6"));
        afterTyping = cell(grades, 1, 1);
        offered = !button(dialog, "btSpeichern")->isHidden();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!TfrmZeugnisdaten::Execute());
    // Read-only mode adds "  (schreibgeschützt)" to the title.
    QCOMPARE(title, QStringLiteral("Zeugnisnoten 3/4  (schreibgeschützt)"));
    QVERIFY(!enabled);
    QCOMPARE(afterTyping, shownBefore);
    QVERIFY(!offered);
    QVERIFY((*m_prompts)->shown().isEmpty());
    QCOMPARE(storedGrades(), before);
}

void TestZeugnisdaten::helpBoxes()
{
    whenShown([&](QDialog *dialog) {
        // Each help button shows an information box that needs no scripted answer.
        QTest::mouseClick(button(dialog, "btHilfeVerhalten"), Qt::LeftButton);
        QTest::mouseClick(button(dialog, "btHilfeDatenuebernahme"), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    TfrmZeugnisdaten::Execute();
    const QList<TKVShownPrompt> &shown = (*m_prompts)->shown();
    QCOMPARE(shown.size(), 2);
    // Help boxes come as task dialogs with the product name as title and an information icon.
    QCOMPARE(shown[0].kind, QStringLiteral("task"));
    QCOMPARE(shown[0].title, m_prog->ProductName);
    QCOMPARE(shown[0].icon, TKVPromptIcon::Information);
    QCOMPARE(shown[0].instruction, QStringLiteral("Tabelle Arbeits- und Sozialverhalten"));
    QCOMPARE(shown[0].text, QStringLiteral("Zur Beurteilung des Arbeits- und Sozialveraltens können Sie die folgenden Kürzel in die Tabelle eintragen:<br><br>a = verdient besondere Anerkennung<br>b = entspricht den Erwartungen in vollem Umfang<br>c = entspricht den Erwartungen<br>d = entspricht den Erwartungen mit Einschränkungen<br>e = entspricht nicht den Erwartungen"));
    QCOMPARE(shown[1].instruction, QStringLiteral("Datenübernahme aus KVS Duzudizoruda"));
    QCOMPARE(shown[1].text, QStringLiteral("Zensuren und Fehltage können Sie aus dem Programm KVS Duzudizoruda übernehmen.<br><br>Menüpunkt:<br><br>Extras>Datenaustausch>Schülerdaten aus KVS Duzudizoruda"));
}

QTEST_MAIN(TestZeugnisdaten)
#include "tst_zeugnisdaten.moc"
