// The data filter, the search dialog and the search rule on the sample school.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "core/KVProg.h"
#include "entry/KVStudentSearch.h"
#include "entry/fDBFilter.h"
#include "entry/fDBSearch.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks up a combo box among the dialog's children by object name. The tests dereference the
// result at once, so every name passed here must match an object name in the dialog.
QComboBox *box(QDialog *dialog, const char *name)
{
    return dialog->findChild<QComboBox *>(QLatin1String(name));
}

QCheckBox *check(QDialog *dialog, const char *name)
{
    return dialog->findChild<QCheckBox *>(QLatin1String(name));
}

// Presses the named button with a real left mouse click, so the dialog's own click handling runs
// just as it does for a user.
void click(QDialog *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

// Collects every item text in index order, so a whole drop-down list can be compared in one step.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// init builds a fresh sample school for each test and cleanup drops it. Changes to the current
// school year or to the student filter therefore never carry over into the next test.
class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filterOpensOnTheCurrentYear();
    void filterTexts_data();
    void filterTexts();
    void everyConditionInOrderAndFilterLoeschen();
    void cancelledFilterChangesNothing();
    void searchDialogReturnsTheTrimmedText();
    void searchRule_data();
    void searchRule();

private:
    std::unique_ptr<TKVSampleSchoolFixture> m_school;
};

void TestSelection::init()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open());
    // The one added pupil gives the year list its second year, 2014/2015. The filter rows that
    // select 2014/2015 and 4a expect exactly this record.
    m_school->AddPupil(QStringLiteral("2014/2015"), QStringLiteral("4a"), QStringLiteral("Neumann"));
}

void TestSelection::cleanup()
{
    m_school.reset();
}

void TestSelection::filterOpensOnTheCurrentYear()
{
    // Collects every prompt raised while the scope lives, so the end of the test can check that
    // neither opening nor cancelling the filter asked anything.
    TKVPromptScope prompts;
    QStringList years, classes, schools;
    QString year;
    // The callback runs while Execute's dialog is up, so every widget has to be read inside it and
    // copied out into the captured locals.
    WhenShown([&](QDialog *dialog) {
        years = itemsOf(box(dialog, "cbSchuljahr"));
        year = box(dialog, "cbSchuljahr")->currentText();
        classes = itemsOf(box(dialog, "cbKlasse"));
        schools = itemsOf(box(dialog, "cbAM_Schule"));
        // Only the AM_SF list offers "<keine>"; the EW_SF list starts straight with the first
        // school form.
        QCOMPARE(itemsOf(box(dialog, "cbAM_SF")), (QStringList{"<alle>", "<keine>", "HS", "RS", "GY", "OS", "GE", "FÖ"}));
        QCOMPARE(itemsOf(box(dialog, "cbEW_SF")), (QStringList{"<alle>", "HS", "RS", "GY", "OS", "GE", "FÖ"}));
        click(dialog, "btAbbrechen");
    });
    QString expression;
    // Cancelling makes Execute return false.
    QVERIFY(!TfrmDBFilter::Execute(expression));
    QCOMPARE(years, (QStringList{"<alle>", "2003/2004", "2014/2015"}));
    // The dialog opens on the current school year held in KVAktuell, which is 2003/2004 in the
    // sample school.
    QCOMPARE(year, QStringLiteral("2003/2004"));
    QCOMPARE(classes, (QStringList{"<alle>", "4a", "4b", "4c"}));
    // The school list is "<alle>" followed by the configured schools in their stored order. A size
    // of 5 therefore means four schools.
    QCOMPARE(schools, QStringList{"<alle>"} + KVAktuell().WFSchulen);
    QCOMPARE(schools.size(), 5);

    // A current year the table does not hold opens on "<alle>".
    KVAktuell().Schuljahr = QStringLiteral("1999/2000");
    WhenShown([&](QDialog *dialog) {
        year = box(dialog, "cbSchuljahr")->currentText();
        click(dialog, "btAbbrechen");
    });
    // Only the preselected year matters here, so the result of this cancelled run is ignored.
    TfrmDBFilter::Execute(expression);
    QCOMPARE(year, QStringLiteral("<alle>"));
    QVERIFY(prompts->shown().isEmpty());
}

void TestSelection::filterTexts_data()
{
    // For each row: the mark box, the year, a class typed by hand, the AM_SF choice and the EW/TK
    // box go in. The expected filter text and the number of pupils the table shows under that
    // filter come out.
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("klasse");
    QTest::addColumn<QString>("uebergang");
    QTest::addColumn<bool>("ewNotTk");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("pupils");

    // The first condition stands bare and each later one is appended as " AND (...)". Here the
    // marked 4a pupil count is 0, so the added pupil is not marked.
    QTest::newRow("mark, year and class") << true << "2014/2015" << "4a" << "<alle>" << false
                                          << "M=True AND (Schuljahr='2014/2015') AND (Klasse='4a')" << 0;
    QTest::newRow("year and class") << false << "2014/2015" << "4a" << "<alle>" << false
                                    << "Schuljahr='2014/2015' AND (Klasse='4a')" << 1;
    // A lone condition gets no parentheses, even when it is a comparison of two fields.
    QTest::newRow("first comparison only") << false << "<alle>" << "<alle>" << "<alle>" << true << "EW_SF<>HJ_SF" << 22;
    // "<keine>" becomes a comparison with an empty string, not a missing condition.
    QTest::newRow("no registration") << false << "<alle>" << "<alle>" << "<keine>" << false << "AM_SF=''" << 3;
    // With every choice on "<alle>" the text is empty, and an empty filter shows all 61 records.
    QTest::newRow("nothing") << false << "<alle>" << "<alle>" << "<alle>" << false << "" << 61;
    // A quote in a typed value is doubled inside the single-quoted literal, so 4'b becomes '4''b'.
    QTest::newRow("typed class with a quote") << false << "<alle>" << "4'b" << "<alle>" << false << "Klasse='4''b'" << 0;
}

void TestSelection::filterTexts()
{
    QFETCH(bool, mark);
    QFETCH(QString, year);
    QFETCH(QString, klasse);
    QFETCH(QString, uebergang);
    QFETCH(bool, ewNotTk);
    QFETCH(QString, expression);
    QFETCH(int, pupils);

    WhenShown([&](QDialog *dialog) {
        check(dialog, "chkMarkierung")->setChecked(mark);
        box(dialog, "cbSchuljahr")->setCurrentText(year);
        QComboBox *classBox = box(dialog, "cbKlasse");
        // Selecting all before typing makes the keys replace the class text. This tests a typed
        // class rather than a chosen item.
        classBox->lineEdit()->selectAll();
        QTest::keyClicks(classBox->lineEdit(), klasse);
        box(dialog, "cbAM_SF")->setCurrentText(uebergang);
        check(dialog, "chkEWungleichTK")->setChecked(ewNotTk);
        click(dialog, "btOK");
    });
    // The result starts as "unset", so the "nothing" row proves that Execute really wrote an empty
    // text back.
    QString result = QStringLiteral("unset");
    QVERIFY(TfrmDBFilter::Execute(result));
    QCOMPARE(result, expression);
    // Pressing OK stores the chosen year in KVAktuell, "<alle>" included.
    QCOMPARE(KVAktuell().Schuljahr, year);

    // The text is one the table understands and selects the intended pupils.
    dmData().SetStudentFilter(result);
    QCOMPARE(dmData().tbDaten().RecordCount(), pupils);
}

void TestSelection::everyConditionInOrderAndFilterLoeschen()
{
    // Takes the second configured school, which the overview test shows to exist.
    const QString school = KVAktuell().WFSchulen.at(1);
    // Ticks all four boxes and moves every drop-down off "<alle>", so every condition the filter
    // knows appears in the text.
    auto setEverything = [school](QDialog *dialog) {
        for (const char *name : {"chkMarkierung", "chkEWungleichTK", "chkUGungleichSE", "chkKMungleichUG"})
            check(dialog, name)->setChecked(true);
        box(dialog, "cbKlasse")->setCurrentText(QStringLiteral("4b"));
        box(dialog, "cbHJ_SF")->setCurrentText(QStringLiteral("GY"));
        box(dialog, "cbEW_SF")->setCurrentText(QStringLiteral("RS"));
        box(dialog, "cbEM_SF")->setCurrentText(QStringLiteral("HS"));
        box(dialog, "cbAM_SF")->setCurrentText(QStringLiteral("FÖ"));
        box(dialog, "cbEW_Schule")->setCurrentText(school);
        box(dialog, "cbAM_Schule")->setCurrentText(school);
    };
    QString expression;
    WhenShown([&](QDialog *dialog) {
        setEverything(dialog);
        click(dialog, "btOK");
    });
    QVERIFY(TfrmDBFilter::Execute(expression));
    // Quotes the school name the same way the filter quotes values, doubling any quote inside it.
    // The expected text then holds for any school name.
    const QString quotedSchool = QLatin1Char('\'') + QString(school).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
    // The fixed order is: mark, year, class, the school-form fields, the two school fields, and
    // last the three field comparisons.
    QCOMPARE(expression, QStringLiteral("M=True AND (Schuljahr='2003/2004') AND (Klasse='4b') AND (HJ_SF='GY') AND (EW_SF='RS')"
                                        " AND (EM_SF='HS') AND (AM_SF='FÖ') AND (EW_Schule=%1) AND (AM_Schule=%1)"
                                        " AND (EW_SF<>HJ_SF) AND (AM_SF<>EM_SF) AND (RM_SF<>AM_SF)")
                             .arg(quotedSchool));

    // "Filter löschen" puts everything back, the school year included, and the dialog stays open.
    KVAktuell().Schuljahr = QStringLiteral("2003/2004");
    bool stillOpen = false;
    WhenShown([&](QDialog *dialog) {
        setEverything(dialog);
        QComboBox *classBox = box(dialog, "cbKlasse");
        classBox->lineEdit()->selectAll();
        // Types a class that is not in the list, so the reset has to clear free text as well as a
        // chosen item.
        QTest::keyClicks(classBox->lineEdit(), QStringLiteral("4x"));
        click(dialog, "btFilterLoeschen");
        // Checked straight after the click: "Filter löschen" must not close the dialog.
        stillOpen = dialog->isVisible();
        click(dialog, "btOK");
    });
    QVERIFY(TfrmDBFilter::Execute(expression));
    QVERIFY(stillOpen);
    QCOMPARE(expression, QString());
    QCOMPARE(KVAktuell().Schuljahr, QStringLiteral("<alle>"));
}

void TestSelection::cancelledFilterChangesNothing()
{
    // A filter text already set must come back unchanged when the dialog is cancelled.
    QString expression = QStringLiteral("M=True");
    WhenShown([](QDialog *dialog) {
        box(dialog, "cbSchuljahr")->setCurrentText(QStringLiteral("2014/2015"));
        // Escape after changing the year must neither return a text nor store the year.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!TfrmDBFilter::Execute(expression));
    QCOMPARE(expression, QStringLiteral("M=True"));
    QCOMPARE(KVAktuell().Schuljahr, QStringLiteral("2003/2004"));
}

void TestSelection::searchDialogReturnsTheTrimmedText()
{
    QString title;
    WhenShown([&](QDialog *dialog) {
        title = dialog->windowTitle();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edSuchtext"));
        QCOMPARE(edit->text(), QStringLiteral("Be"));
        // The cursor stands at the end with nothing selected, so typed keys append. "Be" plus
        // "cker  " gives "Becker  ", two leading spaces make "  Becker  ", and trimming returns
        // "Becker".
        QCOMPARE(edit->cursorPosition(), 2);
        QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(edit, QStringLiteral("cker  "));
        edit->setText(QStringLiteral("  ") + edit->text());
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Execute returns the text in an optional and returns no value on cancel, as the Escape run
    // below shows.
    QCOMPARE(TfrmDBSearch::Execute(QStringLiteral("Be")), std::optional<QString>(QStringLiteral("Becker")));
    QCOMPARE(title, QStringLiteral("Schüler suchen [F7]"));

    WhenShown([](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QCOMPARE(TfrmDBSearch::Execute(), std::nullopt);
}

void TestSelection::searchRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("snr");      // 0: not found
    QTest::addColumn<QString>("index"); // afterwards

    // The table is ordered by class, so the first Meier is Lisa of 4a, not Greta of 4b.
    QTest::newRow("name, current order") << "meier" << 18 << "ixName";
    QTest::newRow("name in capitals") << "MEIER" << 18 << "ixName";
    QTest::newRow("umlaut folded") << "BÖDEKER" << 11 << "ixName";
    // Digits search by pupil number and leave the table on the number index.
    QTest::newRow("pupil number") << "12" << 12 << "ixSchuelerNr";
    // Leading zeros are read as a number, so "007" finds pupil 7.
    QTest::newRow("number with zeros") << "007" << 7 << "ixSchuelerNr";
    // An empty text lands on the first pupil in name order, which is number 14.
    QTest::newRow("empty text: first pupil") << "" << 14 << "ixName";
    // After a failed search the table goes back to the class index it had before.
    QTest::newRow("unknown name") << "Zz" << 0 << "ixKlasse";
    // "0" finds no pupil, so it is reported as not found like an unknown name.
    QTest::newRow("zero is no pupil number") << "0" << 0 << "ixKlasse";
}

void TestSelection::searchRule()
{
    QFETCH(QString, text);
    QFETCH(int, snr);
    QFETCH(QString, index);
    TKVPromptScope prompts;
    TKVTable &table = dmData().tbDaten();
    // The class index and a filter on 4c are set first. The checks below can then show that the
    // search drops the filter and restores the index.
    QVERIFY(table.SetIndexName(QStringLiteral("ixKlasse")));
    m_school->prog().StudentIndex = QStringLiteral("ixKlasse");
    dmData().SetStudentFilter(QStringLiteral("Klasse='4c'"));

    // SearchStudent returns true only when it found a pupil.
    QCOMPARE(SearchStudent(dmData(), text), snr > 0);
    // The filter is gone whether or not the search succeeded, so all 61 records are visible.
    QCOMPARE(dmData().StudentFilter(), QString());
    QCOMPARE(table.RecordCount(), 61);
    QCOMPARE(table.IndexName(), index);
    // The program's stored index setting is left as it was, even when the table's index changed.
    QCOMPARE(m_school->prog().StudentIndex, QStringLiteral("ixKlasse"));
    if (snr > 0) {
        QCOMPARE(table.FieldValue(QStringLiteral("SNR")).toInt(), snr);
        QVERIFY(prompts->shown().isEmpty());
    } else {
        QCOMPARE(prompts->shown().size(), 1);
        // A failed search shows exactly one message, "Schüler <text> nicht gefunden", with the
        // text as entered.
        QCOMPARE(prompts->shown().first().text, QStringLiteral("Schüler ") + text + QStringLiteral(" nicht gefunden"));
    }
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
