// The class-wide change, the conference date and the deletion of a school
// year on the sample school: what they write, what they ask, what they refuse.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "core/KVDate.h"
#include "core/KVProg.h"
#include "entry/fDeleteSJ.h"
#include "entry/fSchuelerdatenUpdate.h"
#include "entry/fUpdateDataFields.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// kYear is the year of the 60 sample pupils. kOtherYear is the year of the one pupil that init
// adds; that pupil shares the class name 4b.
const QString kYear = QStringLiteral("2003/2004");
const QString kOtherYear = QStringLiteral("2014/2015");

QComboBox *box(QDialog *dialog, const char *name)
{
    return dialog->findChild<QComboBox *>(QLatin1String(name));
}

QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

void click(QDialog *dialog, const char *name)
{
    QTest::mouseClick(button(dialog, name), Qt::LeftButton);
}

// Collects the entries in display order, so a whole list can be compared with one QStringList.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Chooses field, entry and class in the class-wide change and runs it.
void runClassChange(QDialog *dialog, const QString &field, const QString &entry, const QString &klasse)
{
    box(dialog, "cbFeld")->setCurrentText(field);
    dialog->findChild<QLineEdit *>(QStringLiteral("edEintrag"))->setText(entry);
    box(dialog, "cbKlasse")->setCurrentText(klasse);
    click(dialog, "btAusfuehren");
}

// Turns a calendar date into the number the program stores for dates, so expected values can be
// compared with stored columns.
int day(int year, int month, int dayOfMonth)
{
    return DateFromQDate(QDate(year, month, dayOfMonth));
}

} // namespace

// Each test gets its own sample school from init, so what one test writes never reaches another.
// The lambda passed to WhenShown acts in the dialog that the next Execute opens.
class TestClassChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void classChangeOpensOnTheCurrentYear();
    void classChangeWrites_data();
    void classChangeWrites();
    void classChangeAsksFirst();
    void classChangeRefusesWhatItCannotWrite_data();
    void classChangeRefusesWhatItCannotWrite();
    void conferenceDate_data();
    void conferenceDate();
    void deleteSchoolYear();
    void engineErrorIsShownAndNothingChanges();

private:
    std::unique_ptr<TKVSampleSchoolFixture> m_school;
};

void TestClassChanges::init()
{
    // After the two added pupils the table holds 62 rows: 60 of 2003/2004, Neumann of 2014/2015 in
    // 4b, and Ohnejahr with no year in 4x.
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open());
    // A pupil of another year in a class of the same name, and one without a year.
    m_school->AddPupil(kOtherYear, QStringLiteral("4b"), QStringLiteral("Neumann"));
    m_school->AddPupil(QString(), QStringLiteral("4x"), QStringLiteral("Ohnejahr"));
}

void TestClassChanges::cleanup()
{
    m_school.reset();
}

void TestClassChanges::classChangeOpensOnTheCurrentYear()
{
    TKVPromptScope prompts;
    WhenShown([](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Schüler - Musterschule"));
        QComboBox *years = box(dialog, "cbSchuljahr");
        QCOMPARE(years->currentText(), kYear);
        QCOMPARE(years->itemText(0), QStringLiteral("2002/2003"));
        // The list reaches the year after the current one.
        const int current = SchoolYearOf(Today()).left(4).toInt();
        // Worked example: when today falls in school year 2024/2025, current is 2024 and the last
        // entry must read 2025/2026.
        QCOMPARE(years->itemText(years->count() - 1), QStringLiteral("%1/%2").arg(current + 1).arg(current + 2));
        QCOMPARE(itemsOf(box(dialog, "cbKlasse")), (QStringList{"<alle>", "4a", "4b", "4c"}));
        // No field is chosen at first, so Ausführen stays disabled until one is picked.
        QCOMPARE(box(dialog, "cbFeld")->currentIndex(), -1);
        QCOMPARE(box(dialog, "cbFeld")->count(), 15);
        QVERIFY(!button(dialog, "btAusfuehren")->isEnabled());

        // Choosing a year makes it current and brings its classes.
        years->setCurrentText(kOtherYear);
        QCOMPARE(KVAktuell().Schuljahr, kOtherYear);
        // Only 4b holds a pupil of 2014/2015, so the class list shrinks to <alle> and 4b.
        QCOMPARE(itemsOf(box(dialog, "cbKlasse")), (QStringList{"<alle>", "4b"}));
        box(dialog, "cbFeld")->setCurrentText(QStringLiteral("Klasse"));
        QVERIFY(button(dialog, "btAusfuehren")->isEnabled());
        click(dialog, "btSchliessen");
    });
    // Closing without writing anything makes Execute return false, and the year chosen inside
    // stays current afterwards.
    QVERIFY(!TfrmSchuelerdatenUpdate::Execute());
    QCOMPARE(KVAktuell().Schuljahr, kOtherYear);
    QVERIFY(prompts->shown().isEmpty());
}

void TestClassChanges::classChangeWrites_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("klasse");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("pupils"); // that hold the value afterwards

    // Worked rows: 'vier' is no number and is stored as 0 for the 21 pupils of 4b; ' 3 ' is stored
    // as 3 for the 20 pupils of 4a.
    QTest::newRow("grade level not a number") << "Jahrgangsstufe" << "vier" << "4b" << "Stufe" << QVariant(0) << 21;
    QTest::newRow("grade level") << "Jahrgangsstufe" << " 3 " << "4a" << "Stufe" << QVariant(3) << 20;
    // A bare year is stored as 1 January of that year. With <alle> or an empty class, all 60
    // pupils of the year get the value, not all 62 rows.
    QTest::newRow("bare year, every class") << "Datum Übergang" << "2016" << "<alle>" << "AM_Datum"
                                            << QVariant(day(2016, 1, 1)) << 60;
    QTest::newRow("empty class means every class") << "Datum Trendkonferenz" << "30.06.2016" << "" << "HJ_Datum"
                                                   << QVariant(day(2016, 6, 30)) << 60;
    QTest::newRow("code as typed") << "Schulform Elternwunsch (EW)" << "xy" << "4c" << "EW_SF" << QVariant("xy") << 19;
    // A quote inside the value must reach the 21 rows of 4b unchanged.
    QTest::newRow("quote in a class") << "Klasse" << "4'b" << "4b" << "Klasse" << QVariant("4'b") << 21;
}

void TestClassChanges::classChangeWrites()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, klasse);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(int, pupils);
    TKVPromptScope prompts;
    // Answers are used in order: Yes answers the question, then OK answers the notice that reports
    // the change, which is why two prompts are shown.
    prompts->answer(QStringLiteral("Yes"));
    prompts->answer(QStringLiteral("OK"));
    WhenShown([&](QDialog *dialog) {
        runClassChange(dialog, field, entry, klasse);
        QVERIFY(dialog->isVisible()); // open for the next change
        QVERIFY(button(dialog, "btAusfuehren")->isEnabled());
        click(dialog, "btSchliessen");
    });
    QVERIFY(TfrmSchuelerdatenUpdate::Execute());

    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Schülerdaten wurden bei allen Schülern der Klasse geändert."));
    // Only the pupils of the year (and class) hold the value: not those of other years.
    QCOMPARE(m_school->Count(column + QStringLiteral(" = ?1"), {stored}), pupils);
    // The counts with and without the year condition are equal, which shows that neither Neumann
    // nor Ohnejahr took the value.
    QCOMPARE(m_school->Count(column + QStringLiteral(" = ?1 AND Schuljahr = ?2"), {stored, kYear}), pupils);
}

void TestClassChanges::classChangeAsksFirst()
{
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("No"));
    WhenShown([](QDialog *dialog) {
        runClassChange(dialog, QStringLiteral("Datum Übergang"), QStringLiteral("2016"), QStringLiteral("4b"));
        click(dialog, "btSchliessen");
    });
    QVERIFY(!TfrmSchuelerdatenUpdate::Execute());
    QCOMPARE(prompts->shown().size(), 1);
    const TKVShownPrompt &question = prompts->shown().first();
    QCOMPARE(question.kind, QStringLiteral("question"));
    QCOMPARE(question.title, m_school->prog().ProductName);
    QCOMPARE(question.icon, TKVPromptIcon::Question);
    // The question names class, field label and entry exactly as chosen, each on its own line
    // separated by a bare carriage return.
    QCOMPARE(question.text, QStringLiteral("Möchten Sie die Daten bei allen Schülern der Klasse 4b\r"
                                           "im Feld \"Datum Übergang\"\r"
                                           "den Wert \"2016\" eintragen?\r\n\r\n\r\r"
                                           "Klicken Sie auf NEIN, wenn Sie abbrechen wollen.\r"
                                           "Klicken Sie nur auf JA, wenn Sie vorher eine Datensicherung durchgeführt haben."));
    // The 58 pupils who held 5 August 2004 before still hold it, so answering No left AM_Datum
    // untouched.
    QCOMPARE(m_school->Count(QStringLiteral("AM_Datum = ?1"), {day(2004, 8, 5)}), 58);
}

// The first three rows give a date that cannot be read: empty, the impossible 31 February, and a
// word. The last row gives a valid year, but on a read-only school.
void TestClassChanges::classChangeRefusesWhatItCannotWrite_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");

    const QString invalidDate = QStringLiteral("Bitte geben Sie ein gültiges Datum ein.");
    QTest::newRow("empty date") << false << "" << invalidDate;
    QTest::newRow("unreadable date") << false << "31.02.2016" << invalidDate;
    QTest::newRow("not a date") << false << "morgen" << invalidDate;
    QTest::newRow("read-only") << true << "2016"
                               << "Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich.";
}

void TestClassChanges::classChangeRefusesWhatItCannotWrite()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("OK"));
    // The flag is changed on the program after opening, so the dialog sees read-only without the
    // file itself being opened read-only.
    m_school->prog().ReadOnly = readOnly;
    WhenShown([&](QDialog *dialog) {
        runClassChange(dialog, QStringLiteral("Datum Übergang"), entry, QStringLiteral("<alle>"));
        click(dialog, "btSchliessen");
    });
    QVERIFY(!TfrmSchuelerdatenUpdate::Execute());
    // The refusal comes before the question would be asked, so the single prompt is the refusal,
    // answered by the queued OK.
    QCOMPARE(prompts->shown().size(), 1); // no question
    QCOMPARE(prompts->shown().first().text, message);
    QCOMPARE(m_school->Count(QStringLiteral("AM_Datum = ?1"), {day(2004, 8, 5)}), 58);
    // 58 rows with the old date plus 4 rows without one account for all 62 rows, so nothing was
    // written.
    QCOMPARE(m_school->Count(QStringLiteral("AM_Datum IS NULL")), 4);
}

void TestClassChanges::conferenceDate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("year"); // empty: none chosen
    QTest::addColumn<QString>("klasse");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("pupils");

    QTest::newRow("conference date of a class") << "Datum Konferenz" << kYear << "4c" << "EM_Datum" << 19;
    QTest::newRow("trend conference of a year") << "Datum Trendkonferenz" << kYear << "<alle>" << "HJ_Datum" << 60;
    // Leaving the year unchosen picks the rows with no school year, and only Ohnejahr has none.
    QTest::newRow("no year: the pupil without one") << "Datum Trendkonferenz" << "" << "<alle>" << "HJ_Datum" << 1;
}

void TestClassChanges::conferenceDate()
{
    QFETCH(QString, field);
    QFETCH(QString, year);
    QFETCH(QString, klasse);
    QFETCH(QString, column);
    QFETCH(int, pupils);
    TKVPromptScope prompts;
    WhenShown([&](QDialog *dialog) {
        auto *date = dialog->findChild<QDateEdit *>(QStringLiteral("dtDatum"));
        QCOMPARE(date->date(), QDate(2003, 10, 29));
        // The year box starts with nothing chosen, unlike the class-wide change, which opens on
        // the current year.
        QCOMPARE(box(dialog, "cbSchuljahr")->currentIndex(), -1);
        QCOMPARE(itemsOf(box(dialog, "cbKlasse")), (QStringList{"<alle>", "4a", "4b", "4c"}));
        box(dialog, "cbFeld")->setCurrentText(field);
        date->setDate(QDate(2016, 6, 30));
        if (!year.isEmpty())
            box(dialog, "cbSchuljahr")->setCurrentText(year);
        box(dialog, "cbKlasse")->setCurrentText(klasse);
        click(dialog, "btAendern");
        QVERIFY(dialog->isVisible());
        click(dialog, "btSchliessen");
    });
    // This dialog writes without asking: Execute returns true after the change and no prompt
    // appears.
    QVERIFY(TfrmUpdateDataFields::Execute());
    QVERIFY(prompts->shown().isEmpty());
    QCOMPARE(m_school->Count(column + QStringLiteral(" = ?1"), {day(2016, 6, 30)}), pupils);
}

void TestClassChanges::deleteSchoolYear()
{
    TKVPromptScope prompts;
    // The first click on Löschen is answered No and the second Yes, in that order.
    prompts->answer(QStringLiteral("No"));
    prompts->answer(QStringLiteral("Yes"));
    QStringList listAfter;
    WhenShown([&](QDialog *dialog) {
        QComboBox *years = box(dialog, "cbSchuljahr");
        // <Auswahl> is the placeholder that keeps Löschen disabled; the empty entry is the missing
        // year of Ohnejahr.
        QCOMPARE(itemsOf(years), (QStringList{"<Auswahl>", "", kYear, kOtherYear}));
        QPushButton *loeschen = button(dialog, "btLoeschen");
        QVERIFY(!loeschen->isEnabled());
        years->setCurrentText(kYear);
        QVERIFY(loeschen->isEnabled());
        years->setCurrentIndex(0);
        QVERIFY(!loeschen->isEnabled());

        years->setCurrentText(kYear);
        click(dialog, "btLoeschen"); // No
        // After No, all 60 pupils of the year are still stored.
        QCOMPARE(m_school->Count(QStringLiteral("Schuljahr = ?1"), {kYear}), 60);
        click(dialog, "btLoeschen"); // Yes
        listAfter = itemsOf(years);
        click(dialog, "btSchliessen");
    });
    QVERIFY(TfrmDeleteSJ::Execute());

    QCOMPARE(prompts->shown().size(), 2);
    const TKVShownPrompt &question = prompts->shown().first();
    QCOMPARE(question.title, QStringLiteral("Achtung"));
    QCOMPARE(question.icon, TKVPromptIcon::Warning);
    QCOMPARE(question.text, QStringLiteral("Möchten Sie wirklich alle Laufbahnempfehlungen des Schuljahrs \"2003/2004\" für immer löschen?"));
    // Count with the condition 1 counts every row: only Neumann and Ohnejahr remain.
    QCOMPARE(m_school->Count(QStringLiteral("1")), 2);
    QCOMPARE(m_school->Count(QStringLiteral("Schuljahr = ?1"), {kOtherYear}), 1);
    // The list is read again only when the dialog opens again.
    QVERIFY(listAfter.contains(kYear));
}

void TestClassChanges::engineErrorIsShownAndNothingChanges()
{
    // A file opened read-only while the program believes it writable.
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    // The fixture is opened read-only and the program's flag is cleared afterwards, so the dialog
    // asks, gets Yes, and the database engine rejects the write.
    QVERIFY(m_school->Open(true));
    m_school->prog().ReadOnly = false;
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Yes"));
    WhenShown([](QDialog *dialog) {
        box(dialog, "cbSchuljahr")->setCurrentText(kYear);
        click(dialog, "btLoeschen");
        QVERIFY(button(dialog, "btLoeschen")->isEnabled());
        click(dialog, "btSchliessen");
    });
    QVERIFY(!TfrmDeleteSJ::Execute());
    QCOMPARE(prompts->shown().size(), 2);
    // The second prompt is the engine's error, shown with the error icon; its text comes from the
    // engine, so only its presence is checked.
    QCOMPARE(prompts->shown().last().icon, TKVPromptIcon::Error);
    QVERIFY(!prompts->shown().last().text.isEmpty());
    // Nothing was deleted: all 60 pupils of the year are still stored.
    QCOMPARE(m_school->Count(QStringLiteral("Schuljahr = ?1"), {kYear}), 60);
}

QTEST_MAIN(TestClassChanges)
#include "tst_classchanges.moc"
