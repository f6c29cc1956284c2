#include "model/TZeugnis.h"

#include <QLocale>
#include <QTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// DE (N: 2, 3, -, -) and KAV (T: b, -, -, -).
const char *kTwoEntries = "06 0C 53 4C 42 45 5F 47 53 5F 4E 49 3A 31 01"
                          " 06 02 44 45 06 01 4E 06 01 32 06 01 33 06 00 06 00"
                          " 06 03 4B 41 56 06 01 54 06 01 62 06 00 06 00 06 00 00";

} // namespace

class TestZeugnis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void storedFormOfTwoEntries()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("2"), QStringLiteral("3"));
        record.AddEntry(QStringLiteral("KAV"), QStringLiteral("T"), QStringLiteral("b"));
        const QByteArray stored = record.SaveToStream();
        QCOMPARE(stored.size(), 50);
        QCOMPARE(stored, hex(kTwoEntries));

        TZeugnis loaded;
        QVERIFY(loaded.LoadFromStream(stored));
        QCOMPARE(loaded.entries().size(), 2);
        QCOMPARE(loaded.ValueOf(QStringLiteral("DE"), 2), QStringLiteral("3"));
        QCOMPARE(loaded.entries()[1].Kind, QStringLiteral("T"));
        QCOMPARE(loaded.ValueOf(QStringLiteral("KAV"), 1), QStringLiteral("b"));
    }

    void umlautIsStoredAsUtf8()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("BM"), QStringLiteral("T"), QStringLiteral("ä"));
        const QByteArray stored = record.SaveToStream();
        QVERIFY(stored.contains(hex("06 01 54 14 02 00 00 00 C3 A4 06 00")));

        TZeugnis loaded;
        QVERIFY(loaded.LoadFromStream(stored));
        QCOMPARE(loaded.ValueOf(QStringLiteral("BM"), 1), QStringLiteral("ä"));
    }

    void wrongHeaderLoadsNothing()
    {
        QByteArray stored = hex(kTwoEntries);
        stored[13] = '2'; // "SLBE_GS_NI:2"
        TZeugnis record;
        QVERIFY(!record.LoadFromStream(stored));
        QVERIFY(record.entries().isEmpty());
        QVERIFY(!record.LoadFromStream(QByteArray()));
    }

    void damagedTailKeepsEntriesBeforeIt_data()
    {
        QTest::addColumn<QByteArray>("stored");
        const QByteArray full = hex(kTwoEntries);
        QTest::newRow("cut inside the second entry") << full.left(40);
        QTest::newRow("list end missing") << full.left(49);
        QByteArray badTag = full;
        badTag[32] = 0x07;
        QTest::newRow("unknown tag in the second entry") << badTag;
    }

    void damagedTailKeepsEntriesBeforeIt()
    {
        QFETCH(QByteArray, stored);
        TZeugnis record;
        QVERIFY(record.LoadFromStream(stored));
        const int expected = stored.size() == 49 ? 2 : 1;
        QCOMPARE(record.entries().size(), expected);
        QCOMPARE(record.entries()[0].Code, QStringLiteral("DE"));
    }

    void unknownEntriesSurviveByteForByte()
    {
        TZeugnis original = TZeugnis::BlankGradesRecord();
        original.AddEntry(QStringLiteral("XY"), QStringLiteral("Q"), QStringLiteral("Größe"), QString(300, QLatin1Char('z')),
                          QStringLiteral("NULL"), QStringLiteral(" 4 "));
        original.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("1"));
        const QByteArray stored = original.SaveToStream();

        TZeugnis loaded;
        QVERIFY(loaded.LoadFromStream(stored));
        QCOMPARE(loaded.entries().size(), 30);
        QCOMPARE(loaded.SaveToStream(), stored);
        QCOMPARE(loaded.ValueOf(QStringLiteral("XY"), 2).size(), 300);
        QCOMPARE(loaded.ValueOf(QStringLiteral("XY"), 4), QStringLiteral(" 4 "));
        // Lookups find the last of several entries with one code.
        QCOMPARE(loaded.IndexOfCode(QStringLiteral("DE")), 29);
        QCOMPARE(loaded.IndexOfCode(QStringLiteral("de")), -1);
    }

    void blankRecordHasTheFullEntryList()
    {
        QByteArray written;
        QString field;
        WriteBlankGradesRecord([&](const QString &name, const QVariant &value) {
            field = name;
            written = value.toByteArray();
        });
        QCOMPARE(field, QStringLiteral("Zensuren"));
        TZeugnis record;
        QVERIFY(record.LoadFromStream(written));
        QStringList codes;
        QString kinds;
        for (const TFach &entry : record.entries()) {
            codes << entry.Code;
            kinds += entry.Kind;
            for (int column = 1; column <= 4; ++column)
                QVERIFY(entry.value(column).isEmpty());
        }
        QCOMPARE(codes.join(QLatin1Char(',')),
                 QStringLiteral("Klasse,Schuljahr,Lehrer,FTGUE,FTGE,FSTUE,FSTE,KAV,KSV,DE,RS,SF,FS,SU,RE,MA,MU,KU,WK,TG,SP,"
                                "F1,F1_Fach,AG,IN,AV,SV,BM"));
        QCOMPARE(kinds, QStringLiteral("DDDDDDDDDNNNNNNNNNNNNNDTTTTT"));
    }

    void setEntryKeepsColumnsGivenAsNull()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("1"),
                        QStringLiteral("1"), QStringLiteral("1"));
        record.AddEntry(QStringLiteral("MA"), QStringLiteral("N"), QStringLiteral("4"));
        const QString null = QStringLiteral("NULL");
        QCOMPARE(record.SetEntry(QStringLiteral("DE"), QStringLiteral("N"), null, QStringLiteral("2"), null, null), 0);
        const TFach &updated = record.entries()[0];
        QCOMPARE(QStringList({updated.Value1, updated.Value2, updated.Value3, updated.Value4}),
                 QStringList({"1", "2", "1", "1"}));
        // An empty value clears; the kind is replaced.
        record.SetEntry(QStringLiteral("MA"), QStringLiteral("T"), QString(), null, null, null);
        QCOMPARE(record.entries()[1].Value1, QString());
        QCOMPARE(record.entries()[1].Kind, QStringLiteral("T"));
    }

    void setEntryAppendsWithoutNull()
    {
        TZeugnis record;
        const QString null = QStringLiteral("NULL");
        QCOMPARE(record.SetEntry(QStringLiteral("DE"), QStringLiteral("N"), null, QStringLiteral("2"), null,
                                 QStringLiteral("NULLNULL")),
                 0);
        const TFach &added = record.entries()[0];
        QCOMPARE(QStringList({added.Value1, added.Value2, added.Value3, added.Value4}), QStringList({"", "2", "", "NULL"}));
    }

    void gradeAverages()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("2"));
        record.AddEntry(QStringLiteral("MA"), QStringLiteral("N"), QStringLiteral("3"));
        record.AddEntry(QStringLiteral("SU"), QStringLiteral("N"), QString());
        record.AddEntry(QStringLiteral("SP"), QStringLiteral("N"), QStringLiteral("x"));
        // Not grades: other kinds do not count.
        record.AddEntry(QStringLiteral("FTGE"), QStringLiteral("D"), QStringLiteral("1"));
        record.AddEntry(QStringLiteral("KU"), QStringLiteral("n"), QStringLiteral("1"));
        QCOMPARE(record.GradeAverage(1), 2.5);
        QCOMPARE(record.GradeAverage(2), 0.0);
        QCOMPARE(record.GradeAverageAll(), 2.5);
    }

    void coreAverageReadsWholeNumbersOnly()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("DE"), QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("2"));
        record.AddEntry(QStringLiteral("MA"), QStringLiteral("N"), QStringLiteral("3"), QStringLiteral("2-"));
        record.AddEntry(QStringLiteral("SU"), QStringLiteral("D"), QStringLiteral("2,5"), QStringLiteral("4"));
        record.AddEntry(QStringLiteral("MU"), QStringLiteral("N"), QString(), QStringLiteral("1"));
        QCOMPARE(record.CoreAverage(1), 2.0);   // 2,5 is left out
        QCOMPARE(record.CoreAverage(2), 3.0);   // 2- is left out; MU is no core subject
        QCOMPARE(record.CoreAverageAll(), 2.5);
        QCOMPARE(record.GradeAverage(1), 2.0);  // SU is data here
        record.SetEntry(QStringLiteral("SU"), QStringLiteral("N"), QStringLiteral("NULL"), QStringLiteral("NULL"),
                        QStringLiteral("NULL"), QStringLiteral("NULL"));
        QCOMPARE(record.GradeAverage(1), 6.5 / 3); // 2,5 in the German number format
    }

    void absenceFigures_data()
    {
        QTest::addColumn<bool>("hasExcused");
        QTest::addColumn<QString>("excused");
        QTest::addColumn<QString>("unexcused");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << true << "5" << "2" << "7" << "7 / 2";
        QTest::newRow("both empty") << true << "" << "" << "" << "/";
        QTest::newRow("unreadable") << true << "viele" << "3" << "3" << "3 / 3";
        QTest::newRow("no FTGE entry") << false << "" << "2" << "" << "";
    }

    void absenceFigures()
    {
        QFETCH(bool, hasExcused);
        QFETCH(QString, excused);
        QFETCH(QString, unexcused);
        TZeugnis record;
        record.AddEntry(QStringLiteral("FTGUE"), QStringLiteral("D"), unexcused);
        if (hasExcused)
            record.AddEntry(QStringLiteral("FTGE"), QStringLiteral("D"), excused);
        QTEST(record.AbsenceTotal(1), "total");
        QTEST(record.AbsenceText(1), "text");
    }

    void missingFtgueCountsAsZero()
    {
        TZeugnis record;
        record.AddEntry(QStringLiteral("FTGE"), QStringLiteral("D"), QStringLiteral("4"));
        QCOMPARE(record.AbsenceText(1), QStringLiteral("4 / 0"));
        QCOMPARE(record.ValueOf(QStringLiteral("FTGE"), 5), QString());
    }
};

QTEST_GUILESS_MAIN(TestZeugnis)
#include "tst_zeugnis.moc"
