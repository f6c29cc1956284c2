// The check of the justifications: a table of texts with what must be found
// and what must not raise a finding, the check of a school year of the
// sample school (native and RTF texts), and the command "check".

#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "core/KVCommandLine.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "entry/KVEntryCommands.h"
#include "entry/KVJustificationCheck.h"
#include "model/Data.h"

#include <QTest>

namespace {

// Tests TKVJustificationCheck, which scans a justification text for first names of other pupils
// and for pronouns that do not fit the pupil's sex, and returns findings with kind, word and
// position. CheckSchoolYear runs that check over every pupil of one school year in a database and
// fills a list of TKVPupilFindings, and the "check" command prints the same findings with an exit
// code. The test functions share one sample school fixture and run in declaration order:
// schoolYearOfTheSampleSchool changes two pupils' texts and adds a pupil, and command() expects
// those changes to still be in the database.
const QString kName = QStringLiteral("Vorname eines anderen Schülers: ");
const QString kPronoun = QStringLiteral("Pronomen passt nicht zum Geschlecht: ");

// The first names of the school year in the table's texts.
const QStringList kFirstNames{"Greta", "Lena", "Anna Lena", "Jan", "Jan-Ole", "Tim", "Anna-Sophie", "Ernst", "August",
                              "Nur",   "Rose", "Mark",      "Frank", "Jo"};

// Reduces findings to their message strings, keeping their order, so a list can be compared with
// expected text.
QStringList messages(const QList<TKVJustificationFinding> &findings)
{
    QStringList found;
    for (const TKVJustificationFinding &finding : findings)
        found << finding.Message();
    return found;
}

} // namespace

class TestJustificationCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void findingsKnowTheirPlace();
    void schoolYearOfTheSampleSchool();
    void command_data();
    void command();

private:
    // Replaces a pupil's justification in the sample school.
    void setJustification(const QString &name, const QString &vorname, const QString &text);
    // Runs the "check" command with the given arguments and returns its exit code, with its output
    // and error text collected in out and err.
    int runCheck(const QStringList &arguments, QString &out, QString &err);

    // One fixture for all test functions, so database changes made by one test are seen by every
    // test that runs after it.
    TKVSampleSchoolFixture m_school;
};

void TestJustificationCheck::findings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("own"); // the pupil's first name
    QTest::addColumn<QStringList>("expected");

    // First names
    QTest::newRow("a classmate's name") << "Lena arbeitet sorgfältig." << "W" << "Greta" << QStringList{kName + "Lena"};
    // The pupil's own first name is never a finding, and a lowercase word that spells a name
    // counts as an ordinary word.
    QTest::newRow("the pupil's own name") << "Greta arbeitet sorgfältig." << "W" << "Greta" << QStringList{};
    QTest::newRow("a name written small is a word") << "Die lena arbeitet." << "W" << "Greta" << QStringList{};
    QTest::newRow("genitive") << "Lenas Hefte sind ordentlich." << "W" << "Greta" << QStringList{kName + "Lenas"};
    // A name found several times yields one finding, reported as first written.
    QTest::newRow("reported once") << "Lena liest. Lena rechnet. LENA malt." << "W" << "Greta" << QStringList{kName + "Lena"};
    QTest::newRow("hyphenated name as a whole") << "Jan-Ole hilft gern." << "M" << "Tim" << QStringList{kName + "Jan-Ole"};
    // A name counts only as a whole hyphenated word, not as a part of a longer one.
    QTest::newRow("part of a hyphenated word is no name") << "Die Jan-Peter-Aufgabe löst er." << "M" << "Tim"
                                                           << QStringList{};
    // Parts of the pupil's own name, whether split at a hyphen or a space, are not reported
    // either.
    QTest::newRow("own name shortened") << "Anna arbeitet gern." << "W" << "Anna-Sophie" << QStringList{};
    QTest::newRow("own name of several words") << "Lena arbeitet gern." << "W" << "Anna Lena" << QStringList{};
    // Names that are also ordinary German words are not reported, even with a capital letter.
    QTest::newRow("names that are words")
        << "Seit August arbeitet sie mit Ernst. Nur in Mathematik ist Mark und Frank nötig. Sie malte eine Rose." << "W"
        << "Greta" << QStringList{};
    QTest::newRow("a name of two letters") << "Jo hilft gern." << "M" << "Tim" << QStringList{kName + "Jo"};
    // The last word of a text without closing punctuation may still be typed, so it is not
    // checked.
    QTest::newRow("a name being typed") << "Heute hilft ihr Lena" << "W" << "Greta" << QStringList{};

    // Pronouns for a girl
    QTest::newRow("er for a girl") << "Er arbeitet sorgfältig." << "W" << "Greta" << QStringList{kPronoun + "Er"};
    QTest::newRow("ihm for a girl") << "Das Lesen fällt ihm leicht." << "W" << "Greta" << QStringList{kPronoun + "ihm"};
    // The same pronoun found twice is reported once, and "sein" before a comma or a period counts
    // as a verb.
    QTest::newRow("sein as possessive, once") << "Sie führt sein Heft. Sein Ordner fehlt." << "W" << "Greta"
                                              << QStringList{kPronoun + "sein"};
    QTest::newRow("sein as verb") << "Sie sollte ordentlicher sein. Sie kann stolz sein, Lob verdient sie." << "W" << "Greta"
                                  << QStringList{};
    QTest::newRow("seine opening a sentence") << "Seine Leistungen sind gut." << "W" << "Greta"
                                              << QStringList{kPronoun + "Seine"};
    // Possessives inside a sentence may refer to someone else, so only those opening a sentence
    // are reported.
    QTest::newRow("seinen inside a sentence") << "Sie hilft einem Mitschüler bei seinen Aufgaben." << "W" << "Greta"
                                              << QStringList{};
    QTest::newRow("er only as a whole word") << "Sie erledigt alles, sogar Ergänzungen." << "W" << "Greta" << QStringList{};
    QTest::newRow("er being typed") << "Sie arbeitet gut. Er" << "W" << "Greta" << QStringList{};
    QTest::newRow("er and sie for a boy") << "Er arbeitet sorgfältig. Dabei ist er ruhig." << "M" << "Tim" << QStringList{};

    // Pronouns for a boy
    QTest::newRow("Sie opening a sentence") << "Sie arbeitet sorgfältig." << "M" << "Tim" << QStringList{kPronoun + "Sie"};
    // A last sentence without closing punctuation is skipped for pronouns as well.
    QTest::newRow("Sie in a sentence being typed") << "Er ist fleißig. Sie arbeitet sorgf" << "M" << "Tim" << QStringList{};
    // A capital "Sie" followed by a plural verb means "they" and is not reported.
    QTest::newRow("Sie with a plural verb")
        << "Seine Eltern unterstützen ihn. Sie kommen zu jedem Gespräch. Die Aufgaben erledigt er. Sie sind vollständig."
        << "M" << "Tim" << QStringList{};
    QTest::newRow("sie as them") << "Neue Aufgaben erfasst er schnell und löst sie sicher." << "M" << "Tim" << QStringList{};
    QTest::newRow("sie beside ist") << "Im Unterricht ist sie aufmerksam, sie wird ruhiger." << "M" << "Tim"
                                    << QStringList{kPronoun + "sie"};
    QTest::newRow("polite Sie") << "Wie Sie wissen, ist er fleißig." << "M" << "Tim" << QStringList{};
    QTest::newRow("ihr as possessive") << "Ihr Arbeitstempo ist hoch." << "M" << "Tim" << QStringList{kPronoun + "Ihr"};
    QTest::newRow("Ihre opening a sentence") << "Er liest gern. Ihre Leistungen sind gut." << "M" << "Tim"
                                             << QStringList{kPronoun + "Ihre"};
    QTest::newRow("ihr as dative or plural") << "Er spielt gern mit ihr. Ihr seid toll, sagt er." << "M" << "Tim"
                                             << QStringList{};
    QTest::newRow("ihren inside a sentence") << "Er hilft anderen Kindern bei ihren Aufgaben." << "M" << "Tim"
                                             << QStringList{};
    // A line break opens a new sentence, whether or not the line ended with a period, and so does
    // an opening quotation mark.
    QTest::newRow("Sie opening a paragraph") << "Er liest gern\nSie rechnet sicher." << "M" << "Tim"
                                             << QStringList{kPronoun + "Sie"};
    QTest::newRow("Sie in a paragraph without period") << "Er liest.\nSie rechnet sicher\nEr malt." << "M" << "Tim"
                                                       << QStringList{kPronoun + "Sie"};
    QTest::newRow("Sie after a quote") << "Er liest. „Sie rechnet sicher.“" << "M" << "Tim" << QStringList{kPronoun + "Sie"};

    // Sex unknown: names only
    QTest::newRow("no sex, no pronouns") << "Er arbeitet. Sie arbeitet. Lena auch." << "" << "Tim"
                                         << QStringList{kName + "Lena"};
}

void TestJustificationCheck::findings()
{
    QFETCH(QString, text);
    QFETCH(QString, sex);
    QFETCH(QString, own);
    QFETCH(QStringList, expected);
    const TKVJustificationCheck check(kFirstNames);
    // TKVJustificationCheck is given the list of first names to look for; Check takes the text,
    // the sex code and the pupil's own first name.
    QCOMPARE(messages(check.Check(text, sex, own)), expected);
}

void TestJustificationCheck::findingsKnowTheirPlace()
{
    // A girl's text copied for a boy: the name and the pronouns, in the order of the text.
    const QString text = QStringLiteral("Lena arbeitet sorgfältig. Ihr Heft ist ordentlich. Dabei ist sie hilfsbereit.");
    const TKVJustificationCheck check(kFirstNames);
    const QList<TKVJustificationFinding> expected{
        {TKVFindingKind::OtherPupilsFirstName, QStringLiteral("Lena"), 0},
        {TKVFindingKind::PronounOfOtherSex, QStringLiteral("Ihr"), text.indexOf(QLatin1String("Ihr"))},
        {TKVFindingKind::PronounOfOtherSex, QStringLiteral("sie"), text.indexOf(QLatin1String("sie"))},
    };
    // Here whole findings are compared, including kind and position, and they must come in the
    // order of the text.
    QCOMPARE(check.Check(text, QStringLiteral("M"), QStringLiteral("Tim")), expected);
}

// QVERIFY fails the test and returns from this helper only, so the calling test carries on after a
// failed step.
void TestJustificationCheck::setJustification(const QString &name, const QString &vorname, const QString &text)
{
    TKVTable &table = m_school.data().tbDaten();
    QVERIFY(table.Locate({QStringLiteral("Name"), QStringLiteral("Vorname")}, {name, vorname}));
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Beurteilung"), text);
    QVERIFY(table.Post());
}

void TestJustificationCheck::schoolYearOfTheSampleSchool()
{
    QVERIFY(m_school.Open());
    m_school.data().SetStudentFilter(QString());
    TKVNoProgress progress;
    QList<TKVPupilFindings> found;
    // Sixty texts written for their pupils: nothing to report.
    QVERIFY(CheckSchoolYear(m_school.data().Database(), QStringLiteral("2003/2004"), found, progress));
    QCOMPARE(found.size(), 0);

    // Sarah's text copied for Malte (4a), and Lena named at the end of an RTF text of Paul's (4b): a
    // stored text is finished, so its last word counts.
    const QString sarah = m_school.data().tbDaten().Locate({QStringLiteral("Vorname")}, {QStringLiteral("Sarah")})
                              ? m_school.data().tbDaten().FieldValue(QStringLiteral("Beurteilung")).toString()
                              : QString();
    QVERIFY(sarah.contains(QLatin1String("Sarah arbeitet")));
    setJustification(QStringLiteral("Bauer"), QStringLiteral("Malte"), sarah);
    // The name sits inside a bold RTF group, so the check must read the text beneath the RTF
    // markup.
    setJustification(QStringLiteral("Neumann"), QStringLiteral("Paul"),
                     QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Paul spielt gern mit {\\b Lena}}"));
    QVERIFY(CheckSchoolYear(m_school.data().Database(), QStringLiteral("2003/2004"), found, progress));
    QCOMPARE(found.size(), 2);
    // Each pupil with findings gets a label of name, first name, two spaces and class, and the
    // list comes in class order.
    QCOMPARE(found[0].Label(), QStringLiteral("Bauer, Malte  4a"));
    QCOMPARE(messages(found[0].findings), (QStringList{kName + "Sarah", kPronoun + "Ihre"}));
    QCOMPARE(found[1].Label(), QStringLiteral("Neumann, Paul  4b"));
    QCOMPARE(messages(found[1].findings), QStringList{kName + "Lena"});
    // The id ties the findings back to the pupil's record.
    QVERIFY(!found[1].id.isEmpty());

    // A pupil of another school year may name a pupil of this one.
    TKVTable &table = m_school.data().tbDaten();
    table.Insert();
    for (const auto &[field, value] : {std::pair{"Schuljahr", "2004/2005"}, {"Klasse", "3a"}, {"Name", "Kurz"},
                                       {"Vorname", "Ole"}, {"Geschlecht", "M"}, {"Beurteilung", "Ole spielt mit Greta."}})
        table.SetFieldValue(QString::fromUtf8(field), QString::fromUtf8(value));
    QVERIFY(table.Post());
    // found is refilled, not appended to: after this call it is empty again although it held two
    // entries.
    QVERIFY(CheckSchoolYear(m_school.data().Database(), QStringLiteral("2004/2005"), found, progress));
    QCOMPARE(found.size(), 0);

    // Stopped: false.
    class StopAtOnce : public TKVProgress
    {
    public:
        void start(const QString &, int) override {}
        bool step(int, const QString &) override { return false; }
        void finish() override {}
    } stop;
    QVERIFY(!CheckSchoolYear(m_school.data().Database(), QStringLiteral("2003/2004"), found, stop));
}

int TestJustificationCheck::runCheck(const QStringList &arguments, QString &out, QString &err)
{
    TKVPromptScope prompts; // the sample school's notice
    // The streams are local, so they flush into out and err when this function returns, before the
    // caller compares the texts.
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunCommandLine(ParseStartOptions(QStringList{QStringLiteral("check")} + arguments), m_school.prog(),
                                    outStream, errStream);
    SetDataModule(&m_school.data()); // the command had a data module of its own
    return code;
}

void TestJustificationCheck::command_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Exit code 1 means findings or a school that cannot be found, 0 a year without findings, and
    // 2 wrong arguments. Each output line is the class, two spaces, the pupil's name and the
    // message.
    QTest::newRow("the school's current year")
        << QStringList{"--school", "Musterschule"} << 1
        << "4a  Bauer, Malte: Vorname eines anderen Schülers: Sarah\n"
           "4a  Bauer, Malte: Pronomen passt nicht zum Geschlecht: Ihre\n"
           "4b  Neumann, Paul: Vorname eines anderen Schülers: Lena\n"
        << "";
    QTest::newRow("a year without findings") << QStringList{"--school", "Musterschule", "--year", "2004/2005"} << 0 << ""
                                             << "";
    QTest::newRow("no school") << QStringList{"--year", "2003/2004"} << 2 << "" << "Die Schule muss angegeben werden.";
    QTest::newRow("value missing") << QStringList{"--school"} << 2 << "" << "Nach --school fehlt der Wert.";
    QTest::newRow("unknown option") << QStringList{"--school", "Musterschule", "--class", "4a"} << 2 << ""
                                    << "Unbekannte Option: --class";
    QTest::newRow("unknown school") << QStringList{"--school", "Gibtsnicht"} << 1 << ""
                                    << "Schuldatenbank Gibtsnicht nicht gefunden.";
}

void TestJustificationCheck::command()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // command() runs once per data row, and the static initialiser makes the entry commands
    // register only on the first run.
    static const bool registered = [] {
        RegisterEntryCommands();
        return true;
    }();
    Q_UNUSED(registered);
    // The findings that schoolYearOfTheSampleSchool() left in the school.
    QString output;
    QString errors;
    QCOMPARE(runCheck(arguments, output, errors), code);
    QCOMPARE(output, out);
    // Errors only have to contain the expected text, and an empty expected string matches any
    // error output.
    QVERIFY2(errors.contains(err), qPrintable(errors));
}

QTEST_MAIN(TestJustificationCheck)
#include "tst_justificationcheck.moc"
