// What the grades window's tables show of a grades record and what they
// write back into it.

#include "entry/KVGradeTables.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

// Tests for TKVGradeTables, which loads a TZeugnis record into three string grids (grades in
// Zensuren, absence days in Fehltage, behaviour in Verhalten), derives averages and absence
// totals, marks values that do not fit their row, and writes edited cells back through ApplyTo.
// Each test builds a record, calls Load first, then reads cells, item roles and flags, or types
// into cells with setData before calling ApplyTo. Registering TZeugnis as a metatype lets the
// data-driven tests carry whole records in their columns.
Q_DECLARE_METATYPE(TZeugnis)

namespace {

// Starts from the blank grades record and overwrites the FTGE and FTGUE entries, kind "D", in
// their first value only; the remaining values are passed empty.
TZeugnis recordWithAbsence(const QString &excused, const QString &unexcused)
{
    TZeugnis record = TZeugnis::BlankGradesRecord();
    record.SetEntry(QStringLiteral("FTGE"), QStringLiteral("D"), excused, {}, {}, {});
    record.SetEntry(QStringLiteral("FTGUE"), QStringLiteral("D"), unexcused, {}, {}, {});
    return record;
}

// Collects column 0 of every row, which holds the row labels, so a whole table's row layout can be
// compared in one QCOMPARE.
QStringList column0(const TKVStringGrid &grid)
{
    QStringList names;
    for (int row = 0; row < grid.rowCount(); ++row)
        names << grid.Cell(row, 0);
    return names;
}

} // namespace

class TestGradeTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected averages below are written with a decimal comma, so the default locale is
        // set to German before any test runs.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void blankRecordShowsGradeRowsAndAverages()
    {
        TKVGradeTables tables;
        tables.Load(TZeugnis::BlankGradesRecord());
        const TKVStringGrid &grades = tables.Zensuren();
        // Row 0 is the header row and rows 1 to 13 hold the grade codes, so the two average rows
        // sit at 14 and 15.
        QCOMPARE(column0(grades), (QStringList{"", "DE", "RS", "SF", "FS", "SU", "RE", "MA", "MU", "KU", "WK", "TG", "SP", "F1", "D =", "D1 ="}));
        QCOMPARE(grades.Cell(0, 1), QStringLiteral("3.1"));
        // The last grade row carries the bar; the averages are bold and not typed into.
        QVERIFY(grades.index(13, 0).data(TKVStringGrid::BarBelowRole).toBool());
        QVERIFY(!grades.index(12, 0).data(TKVStringGrid::BarBelowRole).toBool());
        QVERIFY(grades.index(14, 2).data(TKVStringGrid::BoldRole).toBool());
        QVERIFY(!grades.flags(grades.index(14, 2)).testFlag(Qt::ItemIsEditable));
        QVERIFY(grades.flags(grades.index(13, 2)).testFlag(Qt::ItemIsEditable));
        // The header row and the label column are read-only too, so only grade cells below the
        // header and right of the labels take input.
        QVERIFY(!grades.flags(grades.index(0, 2)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!grades.flags(grades.index(3, 0)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(column0(tables.Fehltage()), (QStringList{"", "UE", "E", "GES"}));
        QVERIFY(tables.Fehltage().index(2, 0).data(TKVStringGrid::BarBelowRole).toBool());
        QCOMPARE(column0(tables.Verhalten()), (QStringList{"", "AV", "SV"}));
    }

    void emptyRecordShowsOnlyTheAverageRowsDrawnEmpty()
    {
        TKVGradeTables tables;
        tables.Load(TZeugnis());
        const TKVStringGrid &grades = tables.Zensuren();
        QCOMPARE(column0(grades), (QStringList{"", "D =", "D1 ="}));
        // Cell returns the stored "0,0", but the display role is empty, so an average without
        // grades is drawn blank while the edit role still yields the number.
        QCOMPARE(grades.Cell(1, 1), QStringLiteral("0,0"));
        QCOMPARE(grades.index(1, 1).data(Qt::DisplayRole).toString(), QString());
        QCOMPARE(grades.index(1, 1).data(Qt::EditRole).toString(), QStringLiteral("0,0"));
        // Without grades the overall averages show nothing, not 0,0.
        QCOMPARE(tables.AverageAll(), QString());
        QCOMPARE(tables.CoreAverageAll(), QString());
        // Rows 1 to 3 and columns 1 to 4 cover every absence cell below the header and right of
        // the labels.
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 4; ++column)
                QCOMPARE(tables.Fehltage().Cell(row, column), QString());
    }

    void averagesWithOneDecimalComma()
    {
        TZeugnis record = TZeugnis::BlankGradesRecord();
        // DE gets 2 and 2,5 and MA gets 3 and 2 in their first two values; no other entry has
        // grades, so only these four numbers feed the averages.
        record.SetEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("2"), QStringLiteral("2,5"), {}, {});
        record.SetEntry(QStringLiteral("MA"), QStringLiteral("N"), QStringLiteral("3"), QStringLiteral("2"), {}, {});
        TKVGradeTables tables;
        tables.Load(record);
        QCOMPARE(tables.Zensuren().Cell(14, 1), QStringLiteral("2,5"));
        // Column 2 averages 2,5 and 2 to 2,25, which is shown with one decimal as 2,3.
        QCOMPARE(tables.Zensuren().Cell(14, 2), QStringLiteral("2,3"));
        // D1 = counts only whole grades, so in column 2 only MA's 2 remains.
        QCOMPARE(tables.Zensuren().Cell(15, 2), QStringLiteral("2,0")); // 2,5 is no whole number
        // AverageAll takes all four grades at once: (2 + 2,5 + 3 + 2) / 4 = 2,375, shown as 2,4.
        QCOMPARE(tables.AverageAll(), QStringLiteral("2,4"));
    }

    void absenceTotal_data()
    {
        QTest::addColumn<TZeugnis>("record");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("unexcusedShown");
        // With no absence days the total and the unexcused cell are drawn empty instead of showing
        // 0.
        QTest::newRow("none, 0 drawn empty") << recordWithAbsence("0", "0") << "" << "";
        QTest::newRow("3 excused, 2 unexcused") << recordWithAbsence("3", "2") << "5" << "2";
        // A non-numeric excused value adds nothing, so the total is just the 2 unexcused days.
        QTest::newRow("text counts as nothing") << recordWithAbsence("x", "2") << "2" << "2";
        // An empty record with only FTGUE added: the total stays empty even though the unexcused
        // cell shows 4.
        TZeugnis withoutExcused;
        withoutExcused.AddEntry(QStringLiteral("FTGUE"), QStringLiteral("D"), QStringLiteral("4"));
        QTest::newRow("no FTGE entry") << withoutExcused << "" << "4";
    }

    void absenceTotal()
    {
        QFETCH(TZeugnis, record);
        QFETCH(QString, total);
        QFETCH(QString, unexcusedShown);
        TKVGradeTables tables;
        tables.Load(record);
        const TKVStringGrid &absence = tables.Fehltage();
        // Row 3 is the total row and is computed, so it must refuse input.
        QCOMPARE(absence.Cell(3, 1), total);
        QVERIFY(!absence.flags(absence.index(3, 1)).testFlag(Qt::ItemIsEditable));
        // Row 1 stores the record's FTGUE value unchanged, even "0", while the display role
        // checked next may show it empty.
        QCOMPARE(absence.Cell(1, 1), record.ValueOf(QStringLiteral("FTGUE"), 1));
        QCOMPARE(absence.index(1, 1).data().toString(), unexcusedShown);
    }

    void typedCellsGoBackIntoTheirEntries()
    {
        TZeugnis record = TZeugnis::BlankGradesRecord();
        record.SetEntry(QStringLiteral("Lehrer"), QStringLiteral("D"), QStringLiteral("Frau Müller"), {}, {}, {});
        TKVGradeTables tables;
        tables.Load(record);
        // The spy counts cellEdited signals: the F1 cell accepts "2", the D = average row rejects
        // the value and emits nothing, so exactly one signal arrives.
        QSignalSpy edited(&tables.Zensuren(), &TKVStringGrid::cellEdited);
        QVERIFY(tables.Zensuren().setData(tables.Zensuren().index(13, 4), QStringLiteral("2"))); // F1
        QVERIFY(!tables.Zensuren().setData(tables.Zensuren().index(14, 4), QStringLiteral("1"))); // D =
        QCOMPARE(edited.count(), 1);
        // Row 2 of the absence table feeds FTGE and row 1 of the behaviour table feeds KAV, each
        // in the value of the edited column.
        tables.Fehltage().setData(tables.Fehltage().index(2, 1), QStringLiteral("3"));
        tables.Verhalten().setData(tables.Verhalten().index(1, 2), QStringLiteral("b"));

        const TZeugnis saved = tables.ApplyTo(record);
        // ApplyTo returns a new record that keeps entries the tables do not show, such as Lehrer,
        // and adds no entry for the average rows.
        QCOMPARE(saved.entries().size(), 28);
        QCOMPARE(saved.ValueOf(QStringLiteral("F1"), 4), QStringLiteral("2"));
        QCOMPARE(saved.ValueOf(QStringLiteral("FTGE"), 1), QStringLiteral("3"));
        QCOMPARE(saved.ValueOf(QStringLiteral("KAV"), 2), QStringLiteral("b"));
        // The behaviour entry is written with kind "T".
        QCOMPARE(saved.entries()[saved.IndexOfCode(QStringLiteral("KAV"))].Kind, QStringLiteral("T"));
        QCOMPARE(saved.ValueOf(QStringLiteral("Lehrer"), 1), QStringLiteral("Frau Müller"));
        QCOMPARE(saved.IndexOfCode(QStringLiteral("D =")), -1);
    }

    void missingEntriesAreAppendedAndTwinCodesKeepTheirRows()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("1"));
        record.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("4"));
        TKVGradeTables tables;
        tables.Load(record);
        // With two DE entries the table's DE row is bound to the first one, so the edit lands
        // there and the second keeps its 4.
        tables.Zensuren().setData(tables.Zensuren().index(1, 1), QStringLiteral("2"));
        tables.Verhalten().setData(tables.Verhalten().index(2, 1), QStringLiteral("a"));

        const TZeugnis saved = tables.ApplyTo(record);
        QCOMPARE(saved.entries()[0].Value1, QStringLiteral("2"));
        QCOMPARE(saved.entries()[1].Value1, QStringLiteral("4"));
        QCOMPARE(saved.ValueOf(QStringLiteral("KSV"), 1), QStringLiteral("a"));
        // Entries the tables need but the record lacks are appended after the existing ones, FTGUE
        // first, bringing the record to six entries.
        QCOMPARE(saved.IndexOfCode(QStringLiteral("FTGUE")), 2);
        QCOMPARE(saved.entries().size(), 6);
    }

    void valuesThatDoNotBelongInTheirRow_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QStringList>("invalid");
        // Each input goes into column 4 of a fixed row: the DE grade row, the E absence row and
        // the SV behaviour row. Empty values and these rows' values are accepted.
        QTest::newRow("all fit") << "2" << "3" << "b" << QStringList();
        QTest::newRow("nothing given") << "" << "" << "" << QStringList();
        QTest::newRow("tendency and decimal") << "2-" << "0" << "E" << QStringList();
        QTest::newRow("decimal") << "2,5" << " 12 " << "a" << QStringList();
        // Grades outside 1 to 6 are listed even with a decimal comma, each message being the row
        // label, "4.2" and the value as typed.
        QTest::newRow("above six") << "7" << "1" << "c" << QStringList{"DE 4.2: 7"};
        QTest::newRow("two digits") << "12" << "1" << "c" << QStringList{"DE 4.2: 12"};
        QTest::newRow("zero") << "0" << "1" << "c" << QStringList{"DE 4.2: 0"};
        QTest::newRow("decimal above six") << "6,5" << "1" << "c" << QStringList{"DE 4.2: 6,5"};
        // Messages come in table order: grades, then absence days, then behaviour.
        QTest::newRow("every table") << "x" << "x" << "z" << QStringList{"DE 4.2: x", "E 4.2: x", "SV 4.2: z"};
        // Negative day counts and behaviour values of more than one letter are invalid.
        QTest::newRow("negative days, two codes") << "1" << "-1" << "ab" << QStringList{"E 4.2: -1", "SV 4.2: ab"};
    }

    void valuesThatDoNotBelongInTheirRow()
    {
        QFETCH(QString, grade);
        QFETCH(QString, days);
        QFETCH(QString, behaviour);
        QFETCH(QStringList, invalid);
        TKVGradeTables tables;
        tables.Load(TZeugnis::BlankGradesRecord());
        // setData accepts invalid values too; they are only listed and marked, not refused.
        QVERIFY(tables.Zensuren().setData(tables.Zensuren().index(1, 4), grade));
        QVERIFY(tables.Fehltage().setData(tables.Fehltage().index(2, 4), days));
        QVERIFY(tables.Verhalten().setData(tables.Verhalten().index(2, 4), behaviour));
        QCOMPARE(tables.InvalidEntries(), invalid);
        // The grade's cell carries the invalid mark exactly when the list names it; the value is
        // trimmed to match the message.
        QCOMPARE(tables.Zensuren().index(1, 4).data(TKVStringGrid::InvalidRole).toBool(), invalid.contains("DE 4.2: " + grade.trimmed()));
        // The averages are computed, never marked.
        QVERIFY(!tables.Zensuren().index(14, 4).data(TKVStringGrid::InvalidRole).toBool());
    }
};

QTEST_GUILESS_MAIN(TestGradeTables)
#include "tst_gradetables.moc"
