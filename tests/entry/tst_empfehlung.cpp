// The recommendation window on the sample school: the result fields, the
// justification with its save rules, the text modules, the grades window
// that moves the cursor underneath, damaged texts and read-only mode.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/Progini.h"
#include "document/widgets/KVRichTextEditor.h"
#include "entry/fEmpfehlung.h"
#include "model/Data.h"
#include "model/kvSchule.h"
#include "textmodules/KVTextbau.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

#include <functional>

namespace {

KVRichTextEditor *editor(QDialog *window)
{
    return child<KVRichTextEditor>(window, "reBeurteilung");
}

QString editorText(QDialog *window)
{
    return editor(window)->textEdit()->toPlainText();
}

void typeInto(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

// Runs the window on the current pupil; `user` works in it.
void runWindow(const std::function<void(QDialog *)> &user)
{
    RunInWindow([] { TfrmEmpfehlung::Execute(); }, user);
}

// The words the live spell checking marks.
QStringList markedWords(QDialog *window)
{
    QStringList words;
    for (QTextBlock block = editor(window)->textEdit()->document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words.append(block.text().mid(range.start, range.length));
    return words;
}

// The questions the scripted prompts were asked, in order.
QStringList questions(const TKVScriptedPrompts &prompts)
{
    QStringList texts;
    for (const TKVShownPrompt &shown : prompts.shown())
        if (shown.kind == QLatin1String("question"))
            texts << shown.text;
    return texts;
}

} // namespace

class TestEmpfehlung : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resultFieldsAreStored();
    void codeListsStoreNoneAsEmpty();
    void timeOfTheMeeting_data();
    void timeOfTheMeeting();
    void askingBeforeMoving();
    void answeringNoStoresNothing();
    void cancelAtTheQuestionKeepsTheWindow();
    void standardWording();
    void sampleSchoolsModulesForTheButtonsAndThePicker();
    void firstNameWithF5_data();
    void firstNameWithF5();
    void deletingTheJustification();
    void gradesWindowNeverGetsAnotherPupilsText_data();
    void gradesWindowNeverGetsAnotherPupilsText();
    void damagedTextIsKeptUntilSaved();
    void readOnlyShowsButKeepsF8();
    void pupilNamesAreSpeltRight();
    void copiedTextIsPointedOut();
    void previewOfTheForm();
    void formsOfASchoolWithoutItsNameWarnOnce();

private:
    void goToPupil(const QString &name, const QString &firstName);
    QVariant stored(const QString &field, const QString &name, const QString &firstName) const;
    QVariant stored(const char *field, const char *name, const char *firstName) const
    {
        return stored(QLatin1String(field), QString::fromUtf8(name), QString::fromUtf8(firstName));
    }
    void store(const QString &field, const QVariant &value, const QString &name, const QString &firstName);

    std::unique_ptr<TKVSampleSchoolFixture> m_school;
};

void TestEmpfehlung::init()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open());
    m_school->data().tbDaten().SetIndexName(QStringLiteral("ixName"));
    TKVTextbausteine &modules = KVTextbausteine();
    modules.Clear();
    modules.AddOrReplace(QStringLiteral("GY"), QStringLiteral("<Schülervorname> lernt schnell."), 0, QStringLiteral("ZAD"));
    goToPupil(QStringLiteral("Schröder"), QStringLiteral("Greta"));
}

void TestEmpfehlung::cleanup()
{
    m_school.reset();
}

void TestEmpfehlung::goToPupil(const QString &name, const QString &firstName)
{
    QVERIFY(m_school->data().tbDaten().Locate({QStringLiteral("Name"), QStringLiteral("Vorname")}, {name, firstName}));
}

QVariant TestEmpfehlung::stored(const QString &field, const QString &name, const QString &firstName) const
{
    return m_school->data().Database().Value(
        QStringLiteral("SELECT %1 FROM laufbahnempfehlung WHERE Name = ?1 AND Vorname = ?2").arg(field), {name, firstName});
}

void TestEmpfehlung::store(const QString &field, const QVariant &value, const QString &name, const QString &firstName)
{
    m_school->data().Database().Execute(
        QStringLiteral("UPDATE laufbahnempfehlung SET %1 = ?1 WHERE Name = ?2 AND Vorname = ?3").arg(field),
        {value, name, firstName});
    m_school->data().tbDaten().Refresh();
}

void TestEmpfehlung::resultFieldsAreStored()
{
    TKVPromptScope prompts;
    runWindow([](QDialog *window) {
        // A school that is not in the list is stored as typed.
        auto *school = child<QComboBox>(window, "cbEM_Schule");
        school->lineEdit()->clear();
        typeInto(school->lineEdit(), QStringLiteral("Gymnasium am Wall"));
        auto *date = child<QLineEdit>(window, "edEM_Datum");
        date->clear();
        typeInto(date, QStringLiteral("12.05.2004"));
        child<QPushButton>(window, "btSpeichern")->click();
        QCOMPARE(school->findText(QStringLiteral("Gymnasium am Wall")), -1); // the list stays the school's
    });
    QCOMPARE(stored("EM_Schule", "Schröder", "Greta").toString(), QStringLiteral("Gymnasium am Wall"));
    QCOMPARE(stored("EM_Datum", "Schröder", "Greta").toInt(), DateFromQDate(QDate(2004, 5, 12)));
    QCOMPARE(prompts->unexpected(), 0);
}

void TestEmpfehlung::codeListsStoreNoneAsEmpty()
{
    store(QStringLiteral("EW_SF"), QVariant(), QStringLiteral("Schröder"), QStringLiteral("Greta"));
    TKVPromptScope prompts;
    runWindow([](QDialog *window) {
        auto *wish = child<QComboBox>(window, "cbEW_SF");
        QCOMPARE(wish->currentText(), QString()); // an empty field shows blank
        QCOMPARE(wish->itemText(0), QStringLiteral("--"));
        auto *recommendation = child<QComboBox>(window, "cbEM_SF");
        const QStringList order{"--", "HS", "RS", "GY", "OS", "OE", "GE", "FÖ"};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(recommendation->itemText(i), order[i]);
        recommendation->setCurrentIndex(0);
        emit recommendation->activated(0);
        child<QPushButton>(window, "btSpeichern")->click();
    });
    QVERIFY(stored("EM_SF", "Schröder", "Greta").isNull());
}

void TestEmpfehlung::timeOfTheMeeting_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    QTest::newRow("hours and minutes") << "14:30" << "14:30" << true;
    QTest::newRow("one-digit hour") << "9:05" << "09:05" << true;
    QTest::newRow("no time") << "25:00" << "" << false;
}

void TestEmpfehlung::timeOfTheMeeting()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        auto *time = child<QLineEdit>(window, "edEG_Zeit");
        time->clear();
        typeInto(time, typed);
        child<QPushButton>(window, "btSpeichern")->click();
        if (!valid) {
            QCOMPARE(prompts->shown().last().text, QStringLiteral("'25:00' ist keine gültige Uhrzeit"));
            prompts->answer(QStringLiteral("No"));
            return;
        }
        TKVTable &table = dmData().tbDaten();
        table.Next();
        table.Prior();
        QCOMPARE(time->text(), shown);
    });
    if (valid)
        QCOMPARE(stored("EG_Zeit", "Schröder", "Greta").toDouble(),
                 QTime::fromString(shown, QStringLiteral("hh:mm")).msecsSinceStartOfDay() / 86400000.0);
}

void TestEmpfehlung::askingBeforeMoving()
{
    TKVPromptScope prompts;
    QString label;
    runWindow([&](QDialog *window) {
        auto *next = child<QToolButton>(window, "btNaechster");
        label = child<QLabel>(window, "lbName")->text();
        QCOMPARE(label, QStringLiteral("Schröder, Greta  4a  "));
        next->click(); // nothing changed: no question
        QCOMPARE(questions(*prompts).size(), 0);
        QVERIFY(child<QLabel>(window, "lbName")->text() != label);

        label = child<QLabel>(window, "lbName")->text();
        typeInto(editor(window)->textEdit(), QStringLiteral("x"));
        prompts->answer(QStringLiteral("Yes"));
        next->click();
    });
    QCOMPARE(questions(*prompts), QStringList{QStringLiteral("Möchten Sie die Daten für ") + label + QStringLiteral(" speichern?")});
}

void TestEmpfehlung::answeringNoStoresNothing()
{
    const QVariant wish = stored("EW_SF", "Schröder", "Greta");
    const QVariant text = stored("Beurteilung", "Schröder", "Greta");
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        auto *list = child<QComboBox>(window, "cbEW_SF");
        list->setCurrentIndex(list->findText(QStringLiteral("FÖ")));
        emit list->activated(list->currentIndex());
        typeInto(editor(window)->textEdit(), QStringLiteral("Neu"));
        prompts->answer(QStringLiteral("No"));
        child<QToolButton>(window, "btNaechster")->click();
    });
    QCOMPARE(stored("EW_SF", "Schröder", "Greta"), wish);
    QCOMPARE(stored("Beurteilung", "Schröder", "Greta"), text);
}

void TestEmpfehlung::cancelAtTheQuestionKeepsTheWindow()
{
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        auto *recommendation = child<QComboBox>(window, "cbEM_SF");
        recommendation->setCurrentIndex(recommendation->findText(QStringLiteral("GY")));
        emit recommendation->activated(recommendation->currentIndex());
        editor(window)->clear();
        child<QPushButton>(window, "btGY")->click();
        typeInto(editor(window)->textEdit(), QStringLiteral(" Sehr gut."));
        prompts->answer(QStringLiteral("Cancel")); // Esc at the question
        child<QPushButton>(window, "btSchliessen")->click();
        QVERIFY(window->isVisible());
        QCOMPARE(editorText(window), QStringLiteral("Greta lernt schnell. Sehr gut."));
        QCOMPARE(recommendation->currentText(), QStringLiteral("GY"));
        QCOMPARE(prompts->shown().last().buttons, (QStringList{"Ja", "Nein", "Abbrechen"}));

        prompts->answer(QStringLiteral("Cancel"));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        prompts->answer(QStringLiteral("Yes"));
        window->close(); // the close box
        QVERIFY(!window->isVisible());
    });
    QCOMPARE(questions(*prompts).size(), 3);
    QCOMPARE(stored("EM_SF", "Schröder", "Greta").toString(), QStringLiteral("GY"));
    QVERIFY(stored("Beurteilung", "Schröder", "Greta").toString().contains(QStringLiteral("Greta lernt schnell. Sehr gut.")));
}

void TestEmpfehlung::standardWording()
{
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        editor(window)->clear();
        child<QPushButton>(window, "btHS")->click();
        QCOMPARE(prompts->shown().last().text, QStringLiteral("Es existiert kein Textbaustein mit dem Kürzel HS"));
        QVERIFY(!editor(window)->isModified());
        child<QPushButton>(window, "btGY")->click();
        QCOMPARE(editorText(window), QStringLiteral("Greta lernt schnell."));
        QVERIFY(editor(window)->isModified());
        // After a typed sentence the module gets its blank; at the start of a line it needs none.
        QTest::keyClicks(editor(window)->textEdit(), QStringLiteral(" Gut."));
        child<QPushButton>(window, "btGY")->click();
        QTest::keyClick(editor(window)->textEdit(), Qt::Key_Return);
        child<QPushButton>(window, "btGY")->click();
        QCOMPARE(editorText(window), QStringLiteral("Greta lernt schnell. Gut. Greta lernt schnell.\nGreta lernt schnell."));
        child<QPushButton>(window, "btSpeichern")->click();
    });
    QVERIFY(stored("Beurteilung", "Schröder", "Greta").toString().contains(QStringLiteral("Greta lernt schnell.")));
}

void TestEmpfehlung::sampleSchoolsModulesForTheButtonsAndThePicker()
{
    TKVTextbausteine &modules = KVTextbausteine();
    modules.SetFileName(JoinPath(m_school->data().DatabaseFolder(), QStringLiteral("textbausteine.tbs")));
    QVERIFY(modules.Load());
    modules.CurrentArea = QStringLiteral("XY"); // remembered, and without modules
    modules.CurrentLevel = 0;
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        editor(window)->clear();
        for (const char *button : {"btHS", "btRS", "btGY"})
            child<QPushButton>(window, button)->click();
        QVERIFY(prompts->shown().isEmpty());
        // One blank between the sentences, as between the modules of one choice.
        QCOMPARE(editorText(window), QStringList({modules.TextOfCode(QStringLiteral("HS")), modules.TextOfCode(QStringLiteral("RS")),
                                                  modules.TextOfCode(QStringLiteral("GY"))})
                                         .join(QLatin1Char(' ')));

        // No module in "ZAD" nor in the remembered area: the picker lists them all.
        QTest::keyClick(editor(window)->textEdit(), Qt::Key_F11);
        auto *picker = window->findChild<QDialog *>(QStringLiteral("frmTBSelectWPT"));
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(child<QComboBox>(picker, "cbFachbereich")->currentText(), QStringLiteral("<alle>"));
        QCOMPARE(child<QTableView>(picker, "tbBausteine")->model()->rowCount(), modules.Count());
        // Wholly on the screen, over the window it belongs to.
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(screen.contains(picker->frameGeometry().topLeft()));
        QVERIFY(screen.contains(picker->geometry().bottomRight()));
        QVERIFY(window->frameGeometry().contains(picker->geometry().center()));
        picker->close();
        prompts->answer(QStringLiteral("No"));
    });
}

void TestEmpfehlung::firstNameWithF5_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::newRow("with first name") << "Greta";
    QTest::newRow("without first name") << "";
}

void TestEmpfehlung::firstNameWithF5()
{
    QFETCH(QString, firstName);
    store(QStringLiteral("Vorname"), firstName, QStringLiteral("Schröder"), QStringLiteral("Greta"));
    goToPupil(QStringLiteral("Schröder"), firstName);
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        editor(window)->clear();
        QTest::keyClick(editor(window)->textEdit(), Qt::Key_F5);
        QCOMPARE(editorText(window), firstName + QLatin1Char(' '));
        QVERIFY(editor(window)->isModified());
        prompts->answer(QStringLiteral("No"));
    });
}

void TestEmpfehlung::deletingTheJustification()
{
    store(QStringLiteral("Beurteilung"), QStringLiteral("Alter Text"), QStringLiteral("Schröder"), QStringLiteral("Greta"));
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        QCOMPARE(editorText(window), QStringLiteral("Alter Text"));
        prompts->answer(QStringLiteral("No"));
        child<QPushButton>(window, "btLoeschen")->click();
        QCOMPARE(editorText(window), QStringLiteral("Alter Text"));
        prompts->answer(QStringLiteral("Yes"));
        child<QPushButton>(window, "btLoeschen")->click();
        QCOMPARE(editorText(window), QString());
        prompts->answer(QStringLiteral("Yes")); // save at closing
    });
    QCOMPARE(questions(*prompts).first(), QStringLiteral("Möchten Sie den Text im Feld \"Begründung\" wirklich löschen?"));
    QVERIFY(!stored("Beurteilung", "Schröder", "Greta").toString().contains(QStringLiteral("Alter Text")));
}

void TestEmpfehlung::gradesWindowNeverGetsAnotherPupilsText_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("saved before") << "Yes";
    QTest::newRow("not saved") << "No";
}

// The grades window steps to the next pupil and is closed there: the text
// typed for the first pupil must not end up in the second one's record.
void TestEmpfehlung::gradesWindowNeverGetsAnotherPupilsText()
{
    QFETCH(QString, answer);
    TKVTable &table = m_school->data().tbDaten();
    table.Next();
    const QString name = table.FieldValue(QStringLiteral("Name")).toString();
    const QString firstName = table.FieldValue(QStringLiteral("Vorname")).toString();
    table.Prior();
    store(QStringLiteral("Beurteilung"), QStringLiteral("Text des Nachbarn"), name, firstName);
    const QString neighbour = name + QStringLiteral(", ") + firstName;

    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        editor(window)->clear();
        typeInto(editor(window)->textEdit(), QStringLiteral("Nur fuer Greta"));
        prompts->answer(answer);
        WhenShown([](QDialog *grades) {
            QVERIFY(grades->objectName() == QLatin1String("frmZeugnisdaten"));
            child<QPushButton>(grades, "btNaechster")->click();
            grades->reject();
        });
        QTest::keyClick(editor(window)->textEdit(), Qt::Key_F8);
        // The window now shows the pupil the grades window was left on.
        QVERIFY(child<QLabel>(window, "lbName")->text().startsWith(neighbour));
        QVERIFY(!editorText(window).contains(QStringLiteral("Nur fuer Greta")));
        QVERIFY(!editor(window)->isModified());
    });
    QCOMPARE(stored("Beurteilung", name, firstName).toString(), QStringLiteral("Text des Nachbarn"));
    QCOMPARE(stored("Beurteilung", "Schröder", "Greta").toString().contains(QStringLiteral("Nur fuer Greta")),
             answer == QLatin1String("Yes"));
}

void TestEmpfehlung::damagedTextIsKeptUntilSaved()
{
    QByteArray junk(600, '\0');
    QRandomGenerator generator(7);
    for (char &byte : junk)
        byte = char(generator.bounded(256));
    store(QStringLiteral("Beurteilung"), junk, QStringLiteral("Schröder"), QStringLiteral("Greta"));
    const QVariant before = stored("Beurteilung", "Schröder", "Greta");
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        QCOMPARE(editorText(window), QString());
        // A result field is saved; the text nobody touched stays as it was.
        auto *list = child<QComboBox>(window, "cbEM_SF");
        list->setCurrentIndex(list->findText(QStringLiteral("RS")));
        emit list->activated(list->currentIndex());
        child<QPushButton>(window, "btSpeichern")->click();
    });
    QCOMPARE(stored("EM_SF", "Schröder", "Greta").toString(), QStringLiteral("RS"));
    QCOMPARE(stored("Beurteilung", "Schröder", "Greta"), before);
}

void TestEmpfehlung::readOnlyShowsButKeepsF8()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open(true));
    goToPupil(QStringLiteral("Schröder"), QStringLiteral("Greta"));
    TKVPromptScope prompts;
    bool gradesShown = false;
    runWindow([&](QDialog *window) {
        QVERIFY(window->windowTitle().endsWith(QStringLiteral("  (schreibgeschützt)")));
        QVERIFY(!child<QWidget>(window, "pnErgebnisse")->isEnabled());
        QVERIFY(!child<QComboBox>(window, "cbSchuljahr")->isEnabled());
        for (const char *hidden : {"btSpeichern", "btLoeschen", "btHS", "btRS", "btGY", "btZeugnis", "btHJ_Datum", "btEM_Datum"})
            QVERIFY2(!child<QWidget>(window, hidden)->isVisible(), hidden);
        QVERIFY(editor(window)->textEdit()->isReadOnly());
        QTest::keyClick(editor(window)->textEdit(), Qt::Key_F5);
        QVERIFY(!editor(window)->isModified());
        WhenShown([&gradesShown](QDialog *grades) {
            gradesShown = grades->objectName() == QLatin1String("frmZeugnisdaten");
            grades->reject();
        });
        QTest::keyClick(editor(window)->textEdit(), Qt::Key_F8);
    });
    QVERIFY(gradesShown);
    QCOMPARE(prompts->unexpected(), 0);
}

void TestEmpfehlung::pupilNamesAreSpeltRight()
{
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        editor(window)->clear();
        editor(window)->insertText(QStringLiteral("Greta und Wiebke Fröhlich lernen gemeinsam in der Schuhle."));
        QCOMPARE(markedWords(window), QStringList{QStringLiteral("Schuhle")});
        prompts->answer(QStringLiteral("No"));
    });
}

// Greta's text names a classmate and speaks of a boy: the yellow bar says so,
// and goes once the text is mended.
void TestEmpfehlung::copiedTextIsPointedOut()
{
    store(QStringLiteral("Beurteilung"), QStringLiteral("Er arbeitet gern mit Wiebke zusammen."), QStringLiteral("Schröder"),
          QStringLiteral("Greta"));
    TKVPromptScope prompts;
    runWindow([&](QDialog *window) {
        auto *bar = child<QLabel>(window, "lbHinweise");
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Bitte prüfen: Pronomen passt nicht zum Geschlecht: Er;  "
                                             "Vorname eines anderen Schülers: Wiebke"));
        editor(window)->clear();
        typeInto(editor(window)->textEdit(), QStringLiteral("Sie arbeitet gern mit anderen zusammen."));
        QTRY_VERIFY(!bar->isVisible());
        prompts->answer(QStringLiteral("No"));
    });
}

// The preview saves first, shows the recommendation form, and the window
// follows the pupil the preview was left on; without the form it says so.
void TestEmpfehlung::previewOfTheForm()
{
    TKVPromptScope prompts;
    const QString forms = JoinPath(m_school->prog().DataFolder(), QStringLiteral("Formulare/"));
    m_school->prog().SetFormsFolder(forms);
    runWindow([&](QDialog *window) {
        child<QPushButton>(window, "btVorschau")->click();
        QCOMPARE(prompts->shown().last().text,
                 QStringLiteral("Die Formularvorlage wurde nicht gefunden.\r\n\r\n") + forms
                     + QStringLiteral("F3b Deredozidivozidivevirev.stv\r\n\r\nBitte installieren Sie das Programm neu"));

        InstallStandardForms(m_school->prog());
        typeInto(editor(window)->textEdit(), QStringLiteral("Neu "));
        prompts->answer(QStringLiteral("Yes"));
        QString previewed;
        WhenShown([&previewed](QDialog *preview) {
            previewed = preview->windowTitle();
            auto *next = preview->findChild<QAbstractButton *>(QStringLiteral("btNaechster"));
            QVERIFY(next);
            next->click();
            preview->reject();
        });
        child<QPushButton>(window, "btVorschau")->click();
        QCOMPARE(previewed, QStringLiteral("Vorschau - [F3b Deredozidivozidivevirev.stv]"));
        QVERIFY(!child<QLabel>(window, "lbName")->text().startsWith(QStringLiteral("Schröder, Greta")));
        QVERIFY(!editor(window)->isModified());
    });
    QVERIFY(stored("Beurteilung", "Schröder", "Greta").toString().contains(QStringLiteral("Neu ")));
}

void TestEmpfehlung::formsOfASchoolWithoutItsNameWarnOnce()
{
    TKVPromptScope prompts;
    m_school->prog().SetFormsFolder(JoinPath(m_school->prog().DataFolder(), QStringLiteral("Formulare/")));
    InstallStandardForms(m_school->prog());
    KVSchule().Schulname1 = QStringLiteral("Schulzentrum Musterhausen"); // what a school without its name reads
    int previews = 0;
    runWindow([&](QDialog *window) {
        for (int i = 0; i < 2; ++i) {
            WhenShown([&previews](QDialog *preview) {
                ++previews;
                preview->reject();
            });
            child<QPushButton>(window, "btVorschau")->click();
        }
    });
    QCOMPARE(previews, 2);
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().icon, TKVPromptIcon::Warning);
    QVERIFY(prompts->shown().first().text.contains(QStringLiteral("\"Schulzentrum Musterhausen\"")));
    QVERIFY(prompts->shown().first().text.contains(QStringLiteral("Extras>Schuldaten...")));
}

QTEST_MAIN(TestEmpfehlung)
#include "tst_empfehlung.moc"
