#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "core/KVSettingsStore.h"
#include "model/kvSchule.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

TKVDate day(int year, int month, int dayOfMonth)
{
    return DateFromQDate(QDate(year, month, dayOfMonth));
}

QString readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? DecodeText(file.readAll()) : QString();
}

void writeFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(EncodeText(text));
}

// The lines from a section's heading up to the next heading, without the
// blank lines that separate sections.
QString sectionText(const QString &fileText, const QString &section)
{
    const int start = fileText.indexOf(QLatin1Char('[') + section + QLatin1Char(']'));
    if (start < 0)
        return QString();
    const int end = fileText.indexOf(QLatin1Char('['), start + 1);
    return fileText.mid(start, end < 0 ? -1 : end - start).trimmed();
}

} // namespace

class TestSchule : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString sampleFile()
    {
        const QString file = JoinPath(m_dir.path(), QStringLiteral("sample/schule.ini"));
        if (!ExtractDataResource(QStringLiteral("mschuleini"), file))
            return QString();
        return file;
    }

private slots:
    void init()
    {
        // The family's defaults live in the user's settings of this test's own home.
        for (const char *subKey : {"Schule", "ZAD", "Zeugnis"}) {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kavel Software"),
                               QLatin1String(subKey));
            settings.clear();
        }
    }

    void cleanup()
    {
        SetDefaultDateFormat(QStringLiteral("dd.mm.yyyy"));
    }

    void loadsTheSampleSchool()
    {
        TKVSchule school(sampleFile());
        school.Schulname3 = QStringLiteral("left over");
        school.LoadSchoolData();
        QCOMPARE(school.Schulname1, QStringLiteral("Grundschule Musterhausen"));
        QCOMPARE(school.Schulname2, QStringLiteral("Landkreis Musterhausen"));
        QCOMPARE(school.Schulname3, QString());
        QCOMPARE(school.Strasse, QStringLiteral("Schulweg 12"));
        QCOMPARE(school.PLZ, QStringLiteral("00000"));
        QCOMPARE(school.Fax, QStringLiteral("00000-0000001"));
        QCOMPARE(school.LeitungName, QString());
        QCOMPARE(school.BriefUnterschrift, QStringLiteral("Der Schulleiter"));
        QCOMPARE(school.BriefAdresszeile, QStringLiteral("Grundschule Musterhausen • 00000 Musterhausen"));
        QCOMPARE(school.BriefPostanschrift,
                 QStringLiteral("Grundschule Musterhausen\r\nSchulstraße 12\r\n00000 Musterhausen"));
        // Present but empty is not missing: no "NI".
        QCOMPARE(school.Bundesland, QString());
        // Missing keys take their defaults.
        QCOMPARE(school.StufeVon, 1);
        QCOMPARE(school.StufeBis, 13);
        QCOMPARE(school.Gruppenbezeichnung, QStringLiteral("Klasse"));
        QCOMPARE(school.Schuljahr, SchoolYearOf(Today()));
        QCOMPARE(school.Halbjahr, HalfYearOf(Today()));
        QCOMPARE(school.Zeugnisnoten.DNotenFormat, 1);
        QCOMPARE(school.SchoolForms, QStringList{QStringLiteral("GS")});
        for (const TKVDate date : {school.DatErsterSchultagHJ, school.DatLetzterSchultagHJ,
                                   school.DatZeugniskonferenz, school.DatZeugnisausgabe})
            QCOMPARE(date, day(2003, 10, 12));
    }

    void halfYearChoosesTheDefaultDates_data()
    {
        QTest::addColumn<QString>("halfYear");
        QTest::addColumn<TKVDate>("firstDay");
        QTest::addColumn<TKVDate>("conference");
        QTest::newRow("1") << "1" << day(2023, 8, 17) << day(2024, 1, 22);
        QTest::newRow("2") << "2" << day(2024, 2, 5) << day(2024, 6, 10);
        QTest::newRow("3") << "3" << day(2024, 2, 5) << day(2024, 6, 10);
    }

    void halfYearChoosesTheDefaultDates()
    {
        QFETCH(QString, halfYear);
        const QString file = JoinPath(m_dir.path(), QStringLiteral("halfyear.ini"));
        writeFile(file, QStringLiteral("[SCHULE]\r\nSchuljahr=2023/2024\r\nHalbjahr=") + halfYear
                            + QStringLiteral("\r\n[TERMINE_SJ2023]\r\n"
                                             "ErsterSchultagHJ1=17.08.2023\r\nZeugniskonferenzHJ1=22.01.2024\r\n"
                                             "ErsterSchultagHJ2=05.02.2024\r\nZeugniskonferenzHJ2=10.06.2024\r\n"
                                             "[TERMINE]\r\nDatZeugnisausgabe=kein Datum\r\n"));
        TKVSchule school(file);
        school.LoadSchoolData();
        QCOMPARE(school.Schuljahr, QStringLiteral("2023/2024"));
        QCOMPARE(school.Halbjahr, halfYear.toInt());
        QTEST(school.DatErsterSchultagHJ, "firstDay");
        QTEST(school.DatZeugniskonferenz, "conference");
        QCOMPARE(school.DatZeugnisausgabe, 0); // unreadable: the default, which has no date
    }

    void schoolYearSectionName_data()
    {
        QTest::addColumn<QString>("schoolYear");
        QTest::addColumn<QString>("section");
        QTest::newRow("full") << "2024/2025" << "TERMINE_SJ2024";
        QTest::newRow("short") << "23" << "TERMINE_SJ23";
        QTest::newRow("empty") << "" << "TERMINE_SJ";
    }

    void schoolYearSectionName()
    {
        QFETCH(QString, schoolYear);
        TKVSchule school;
        school.Schuljahr = schoolYear;
        QTEST(school.SchoolYearSection(), "section");
    }

    void saveKeepsForeignSectionsAndRoundTrips()
    {
        const QString file = sampleFile();
        const QString before = readFile(file);
        TKVSchule school(file);
        school.LoadSchoolData();
        school.Schulname1 = QStringLiteral("Grundschule am Teich");
        school.Schuljahr = QStringLiteral("2023/2024");
        school.Halbjahr = 2;
        school.BriefPostanschrift = QStringLiteral("Am Teich 1#Hof\r\n12345 Musterhausen");
        school.ErsterSchultagHJ2 = day(2024, 2, 5);
        school.DatErsterSchultagHJ = 0;
        school.Zeugnisnoten.Note_DX[29] = QStringLiteral("sehr gut");
        QVERIFY(school.SaveSchoolData());

        const QString after = readFile(file);
        for (const QString &foreign : {QStringLiteral("Laufbahnempfehlung"), QStringLiteral("WF Schulen")})
            QCOMPARE(sectionText(after, foreign), sectionText(before, foreign));
        QVERIFY(after.indexOf(QStringLiteral("[TERMINE]")) < after.indexOf(QStringLiteral("[Laufbahnempfehlung]")));
        QVERIFY(after.contains(QStringLiteral("\r\nSchulname1=Grundschule am Teich\r\n")));
        QVERIFY(after.contains(QStringLiteral("\r\nBriefPostanschrift=Am Teich 1#Hof#12345 Musterhausen\r\n")));
        QVERIFY(after.contains(QStringLiteral("\r\nDatErsterSchultagHJ=30.12.1899\r\n")));
        QVERIFY(sectionText(after, QStringLiteral("TERMINE_SJ2023")).contains(QStringLiteral("ErsterSchultagHJ2=05.02.2024")));
        QVERIFY(after.endsWith(QStringLiteral("Note_DX30=sehr gut\r\n")));

        TKVSchule reloaded(file);
        reloaded.LoadSchoolData();
        QCOMPARE(reloaded.Schulname1, school.Schulname1);
        QCOMPARE(reloaded.Schuljahr, QStringLiteral("2023/2024"));
        QCOMPARE(reloaded.ErsterSchultagHJ2, day(2024, 2, 5));
        // The stored zero date is no date, not a missing one.
        QCOMPARE(reloaded.DatErsterSchultagHJ, 0);
        QCOMPARE(reloaded.DatLetzterSchultagHJ, day(2003, 10, 12));
        // A "#" typed into the address comes back as a line break.
        QCOMPARE(reloaded.BriefPostanschrift, QStringLiteral("Am Teich 1\r\nHof\r\n12345 Musterhausen"));
        QCOMPARE(reloaded.Zeugnisnoten.Note_DX[29], QStringLiteral("sehr gut"));
    }

    void firstSaveCreatesTheFile()
    {
        const QString file = JoinPath(m_dir.path(), QStringLiteral("new/school/schule.ini"));
        TKVSchule school(file);
        school.LoadSchoolDefaults();
        school.Schuljahr = QStringLiteral("2024/2025");
        QVERIFY(school.SaveSchoolData());
        const QString text = readFile(file);
        QStringList sections;
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1Char('[')))
                sections << line;
        QCOMPARE(sections, QStringList({"[SCHULE]", "[TERMINE]", "[TERMINE_SJ2024]", "[ZAD]", "[Zeugnis]"}));
        QVERIFY(text.startsWith(QStringLiteral("[SCHULE]\r\nSchulname1=<Schulname1>\r\n")));
    }

    void saveFailsWhereNothingCanBeWritten()
    {
        const QString blocker = JoinPath(m_dir.path(), QStringLiteral("blocker"));
        writeFile(blocker, QStringLiteral("a file, not a folder"));
        TKVSchule school(JoinPath(blocker, QStringLiteral("sub/schule.ini")));
        QVERIFY(!school.SaveSchoolData());
        TKVSchule withoutFile;
        QVERIFY(!withoutFile.SaveSchoolData());
    }

    void defaultsWithoutFamilySettings()
    {
        TKVSchule school(QStringLiteral("kept.ini"));
        school.LoadSchoolDefaults();
        QCOMPARE(school.SettingsFile, QStringLiteral("kept.ini"));
        QCOMPARE(school.Schulname1, QStringLiteral("<Schulname1>"));
        QCOMPARE(school.Strasse, QStringLiteral("<Strasse>"));
        QCOMPARE(school.BriefkopfZ2, QStringLiteral("<Briefkopf2>"));
        QCOMPARE(school.BriefUnterschrift, QStringLiteral("<Briefunterschrift>"));
        QCOMPARE(school.Bundesland, QStringLiteral("NI"));
        QCOMPARE(school.StufeBis, 13);
        QCOMPARE(school.DatZeugnisausgabe, Today());
        QCOMPARE(school.Halbjahr, HalfYearOf(Today()));
        QCOMPARE(school.Zeugnisnoten.DNotenFormat, 1);
        QCOMPARE(DefaultDateFormat(), QStringLiteral("dd.mm.yyyy"));
    }

    void defaultsFromFamilySettings()
    {
        const QString direct;
        TKVUserSettings schule(QStringLiteral("Schule"));
        schule.WriteString(direct, QStringLiteral("Schulname1"), QStringLiteral("GS Nordstadt"));
        schule.WriteString(direct, QStringLiteral("Bundesland"), QStringLiteral("MV"));
        schule.WriteString(direct, QStringLiteral("Schulform2"), QStringLiteral("HS"));
        schule.WriteString(direct, QStringLiteral("BriefPostanschrift"), QStringLiteral("A#B"));
        schule.WriteString(direct, QStringLiteral("KontoNr"), QStringLiteral("123"));
        schule.WriteString(direct, QStringLiteral("DatZeugniskonferenz"), QStringLiteral("01.02.2024"));
        TKVUserSettings zad(QStringLiteral("ZAD"));
        zad.WriteString(direct, QStringLiteral("DAZSchuleGY"), QStringLiteral("Gymnasium Nord"));
        TKVUserSettings grades(QStringLiteral("Zeugnis"));
        grades.WriteString(direct, QStringLiteral("Note_DX10"), QStringLiteral("zehn"));
        grades.WriteString(direct, QStringLiteral("Note_DX11"), QStringLiteral("elf"));
        QVERIFY(schule.Flush() && zad.Flush() && grades.Flush());

        TKVSchule school;
        school.LoadSchoolDefaults();
        QCOMPARE(school.Schulname1, QStringLiteral("GS Nordstadt"));
        QCOMPARE(school.SchoolForms, QStringList({"GS", "HS"}));
        QCOMPARE(school.BriefPostanschrift, QStringLiteral("A#B"));
        QCOMPARE(school.KontoNr, QString()); // the bank account is no family default
        QCOMPARE(school.DatZeugniskonferenz, day(2024, 2, 1));
        QCOMPARE(school.DAZSchuleGY, QStringLiteral("Gymnasium Nord"));
        QCOMPARE(school.Zeugnisnoten.Note_DX[9], QStringLiteral("zehn"));
        QCOMPARE(school.Zeugnisnoten.Note_DX[10], QString());
        QCOMPARE(DefaultDateFormat(), QStringLiteral("d.m.yyyy"));

        // "MV" in a settings file leaves the date format alone.
        SetDefaultDateFormat(QStringLiteral("dd.mm.yyyy"));
        const QString file = JoinPath(m_dir.path(), QStringLiteral("mv.ini"));
        writeFile(file, QStringLiteral("[SCHULE]\r\nBundesland=MV\r\n"));
        TKVSchule fromFile(file);
        fromFile.LoadSchoolData();
        QCOMPARE(fromFile.Bundesland, QStringLiteral("MV"));
        QCOMPARE(DefaultDateFormat(), QStringLiteral("dd.mm.yyyy"));
    }
};

QTEST_GUILESS_MAIN(TestSchule)
#include "tst_schule.moc"
