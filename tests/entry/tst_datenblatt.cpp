// The data sheet on the sample school: caption, keys, search, photos, notes,
// mail, the buttons that save at once, closing and read-only mode.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "core/KVProg.h"
#include "document/widgets/KVRichTextEditor.h"
#include "entry/KVMail.h"
#include "entry/TStatistik.h"
#include "entry/fDatenblatt.h"
#include "model/Data.h"
#include "model/kvSchueler.h"
#include "textmodules/KVTbsFormat.h"
#include "textmodules/KVTextbau.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>

namespace {

// Keys go where a user's keys go: to the focused control.
void press(Qt::Key key)
{
    // Keys go to whatever holds focus, so a test first sets focus where it wants the key; Enter or
    // a dialog may move focus elsewhere.
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Runs the sheet on the current pupil; `user` works in it. The sheet is
// closed afterwards when `user` left it open.
void runSheet(const std::function<void(QDialog *)> &user)
{
    // Execute is started through RunInWindow with user acting inside the sheet; its return value
    // is not checked here.
    RunInWindow([] { TfrmDatenblatt::Execute(); }, user);
}

// Drags a file over a control and drops it there, as from a file manager.
void dropFile(QWidget *target, const QString &fileName)
{
    // The URL list is what a file manager puts on a drag; both events carry the same mime data and
    // point.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fileName)});
    // The enter event is sent before the drop, in the order a real drag delivers them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The picture is saved as JPEG whatever the name ends in, so a file named foto.jpeg holds a valid
// JPEG too. It is filled solid red so that red picture and white canvas can be told apart in the
// stored photo.
QString saveJpeg(const QTemporaryDir &dir, const QString &name, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString fileName = dir.filePath(name);
    picture.save(fileName, "JPG");
    return fileName;
}

bool isWhite(QRgb pixel)
{
    // Thresholds are used rather than exact values because JPEG compression shifts colours a
    // little.
    return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

QString notesText(QDialog *sheet)
{
    return child<KVRichTextEditor>(sheet, "reNotizen")->textEdit()->toPlainText();
}

} // namespace

// receiveMail stands in for a mail program: registered as the mailto handler of QDesktopServices,
// it collects each URL the sheet opens.
class TestDatenblatt : public QObject
{
    Q_OBJECT

public slots:
    // The mail program of these tests.
    void receiveMail(const QUrl &url) { m_mails << url; }

private slots:
    void init();
    void cleanup();
    void captionForms_data();
    void captionForms();
    void keysEditSaveAndStep();
    void datesTakeOnlyDigitsAndPoints();
    void newClassCanBePickedAgain();
    void deletingAsksFirst();
    void search_data();
    void search();
    void droppedPhotos_data();
    void droppedPhotos();
    void droppedFilesThatAreRefused_data();
    void droppedFilesThatAreRefused();
    void chosenPhotoAndDeletion();
    void abbreviations_data();
    void abbreviations();
    void textModulesWithF1();
    void notesDeletion();
    void guardiansAndStateAreSavedAtOnce();
    void mailToParents();
    void mailtoUrlKeepsEveryCharacter();
    void closingANewPupil_data();
    void closingANewPupil();
    void cancelAtTheQuestionKeepsTheSheet();
    void firstPupilOfAnEmptySchool();
    void readOnlyTakesNoInput();
    void visitingTheControlsChangesNothing();

private:
    bool openSchool(bool readOnly = false);
    void goToPupil(const QString &name, const QString &firstName);
    QVariant stored(const QString &field, const QString &name, const QString &firstName) const;

    std::unique_ptr<TKVSampleSchoolFixture> m_school;
    QTemporaryDir m_files;
    QList<QUrl> m_mails;
};

void TestDatenblatt::init()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(openSchool());
    // Each test starts on Greta Schröder of a fresh sample school.
    goToPupil(QStringLiteral("Schröder"), QStringLiteral("Greta"));
    m_mails.clear();
}

void TestDatenblatt::cleanup()
{
    m_school.reset();
}

bool TestDatenblatt::openSchool(bool readOnly)
{
    return m_school->Open(readOnly);
}

void TestDatenblatt::goToPupil(const QString &name, const QString &firstName)
{
    QVERIFY(m_school->data().tbDaten().Locate({QStringLiteral("Name"), QStringLiteral("Vorname")}, {name, firstName}));
}

// The field name is pasted into the SQL text, while name and first name are bound as ?1 and ?2.
QVariant TestDatenblatt::stored(const QString &field, const QString &name, const QString &firstName) const
{
    return m_school->data().Database().Value(
        QStringLiteral("SELECT %1 FROM laufbahnempfehlung WHERE Name = ?1 AND Vorname = ?2").arg(field), {name, firstName});
}

void TestDatenblatt::captionForms_data()
{
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("caption");
    // A caption holds number, name, first name and class, for example 12, Kowalski, Zofia, 4a.
    // Ohnenummer has neither number nor first name, so those parts stay blank.
    QTest::newRow("with number") << "Kowalski" << false << false << " 12   Kowalski, Zofia    4a";
    QTest::newRow("without number") << "Ohnenummer" << false << false << " Ohnenummer,     4c";
    // F4 inserts a new pupil, whose caption is the fixed new-pupil text.
    QTest::newRow("new pupil") << "Kowalski" << false << true << " ** Neuer Schüler ";
    QTest::newRow("read-only") << "Kowalski" << true << false << " 12   Kowalski, Zofia    4a  (schreibgeschützt)";
}

void TestDatenblatt::captionForms()
{
    QFETCH(QString, pupil);
    QFETCH(bool, readOnly);
    QFETCH(bool, insert);
    QFETCH(QString, caption);
    m_school->AddPupil(QStringLiteral("2003/2004"), QStringLiteral("4c"), QStringLiteral("Ohnenummer"));
    if (readOnly) {
        // Read-only needs a fresh school opened read-only. Ohnenummer was added to the replaced
        // school, which is why only Kowalski rows use this case.
        m_school = std::make_unique<TKVSampleSchoolFixture>();
        QVERIFY(openSchool(true));
    }
    QVERIFY(m_school->data().tbDaten().Locate({QStringLiteral("Name")}, {pupil}));
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        if (insert)
            press(Qt::Key_F4);
        QCOMPARE(sheet->windowTitle(), caption);
        // Rebuilt on a page change too.
        child<QTabWidget>(sheet, "pcDatenblatt")->setCurrentIndex(1);
        QCOMPARE(sheet->windowTitle(), caption);
    });
}

void TestDatenblatt::keysEditSaveAndStep()
{
    TKVPromptScope prompts;
    TKVTable &table = m_school->data().tbDaten();
    runSheet([&](QDialog *sheet) {
        QCOMPARE(KVSchueler().Vorname, QStringLiteral("Greta"));
        QCOMPARE(KVSchueler().Geschlecht, QStringLiteral("W"));
        auto *place = child<QLineEdit>(sheet, "edGeburtsort");
        QCOMPARE(place->text(), QStringLiteral("Musterhausen"));

        // F8 edits, Enter moves on, F9 saves.
        press(Qt::Key_F8);
        // F8 puts the table into edit state without changing any field.
        QCOMPARE(table.State(), TKVTableState::Edit);
        place->setFocus();
        place->selectAll();
        QTest::keyClicks(place, "Celle");
        press(Qt::Key_Return);
        // Enter moves focus to the next field, here from edGeburtsort to edStaat.
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(sheet, "edStaat"));
        press(Qt::Key_F9);
        QCOMPARE(table.State(), TKVTableState::Browse);
        // F9 posts the record: the table returns to browse and the new birthplace is in the
        // database.
        QCOMPARE(stored("Geburtsort", "Schröder", "Greta").toString(), QStringLiteral("Celle"));

        // Page Down and Up step through the pupils; the current pupil follows.
        const QString before = sheet->windowTitle();
        const int row = table.CurrentRow();
        press(Qt::Key_PageDown);
        // Page Down moves one row on and rebuilds the caption, the current pupil and the fields
        // from that row.
        QCOMPARE(table.CurrentRow(), row + 1);
        QVERIFY(sheet->windowTitle() != before);
        QCOMPARE(KVSchueler().Name, table.FieldValue("Name").toString());
        QCOMPARE(place->text(), table.FieldValue("Geburtsort").toString());
        press(Qt::Key_PageUp);
        QCOMPARE(sheet->windowTitle(), before);

        // A combo box keeps Page Down for itself.
        child<QComboBox>(sheet, "cbKlasse")->setFocus();
        press(Qt::Key_PageDown);
        QCOMPARE(table.CurrentRow(), row);

        // Typing starts editing; stepping on saves what was typed.
        auto *street = child<QLineEdit>(sheet, "edStrasse");
        street->setFocus();
        street->selectAll();
        QTest::keyClicks(street, "Am Markt 2");
        QCOMPARE(table.State(), TKVTableState::Edit);
        press(Qt::Key_PageDown);
        // Page Down posted the typed street before stepping on, so it is stored under Greta.
        QCOMPARE(stored("Strasse", "Schröder", "Greta").toString(), QStringLiteral("Am Markt 2"));
        press(Qt::Key_Escape);
    });
    // Nothing was left unposted, and no question about unsaved data was asked.
    QCOMPARE(table.State(), TKVTableState::Browse);
    QCOMPARE(prompts->shown().size(), 0);
}

void TestDatenblatt::datesTakeOnlyDigitsAndPoints()
{
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        auto *date = child<QLineEdit>(sheet, "edEinschuldatum");
        QCOMPARE(date->text(), QStringLiteral("05.08.2000"));
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, "1x.8/.2001");
        // The date field drops every character other than digits and points: x and / vanish from
        // '1x.8/.2001'.
        QCOMPARE(date->text(), QStringLiteral("1.8.2001"));
        press(Qt::Key_F9);
        QCOMPARE(QDateFromDate(stored("Einschuldatum", "Schröder", "Greta").toInt()), QDate(2001, 8, 1));
        // After posting, the date is shown again in the two-digit form dd.MM.yyyy.
        QCOMPARE(date->text(), QStringLiteral("01.08.2001"));

        // A text that is no date is not saved and not lost.
        date->selectAll();
        QTest::keyClicks(date, "31.02.2001");
        press(Qt::Key_F9);
        QCOMPARE(prompts->shown().size(), 1);
        // 31 February cannot be read: F9 shows one message, keeps the text and the focus, and
        // leaves the record in edit.
        QCOMPARE(prompts->shown().constFirst().text, QStringLiteral("'31.02.2001' ist kein gültiges Datum"));
        QCOMPARE(date->text(), QStringLiteral("31.02.2001"));
        QCOMPARE(QApplication::focusWidget(), date);
        QCOMPARE(m_school->data().tbDaten().State(), TKVTableState::Edit);
        child<QToolButton>(sheet, "nvCancel")->click();
        // Cancel restores the date that was saved before.
        QCOMPARE(date->text(), QStringLiteral("01.08.2001"));
    });
}

void TestDatenblatt::newClassCanBePickedAgain()
{
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        auto *klasse = child<QComboBox>(sheet, "cbKlasse");
        QCOMPARE(klasse->count(), 3); // 4a, 4b, 4c of the school year
        klasse->setFocus();
        klasse->lineEdit()->selectAll();
        QTest::keyClicks(klasse->lineEdit(), "4d");
        // A class typed into the box is not added to its list until the record is posted.
        QCOMPARE(klasse->findText(QStringLiteral("4d")), -1);
        press(Qt::Key_F9);
        QVERIFY(klasse->findText(QStringLiteral("4d")) >= 0);
        press(Qt::Key_F4);
        QVERIFY(klasse->currentText().isEmpty());
        // After F4 begins a new pupil, the new class is still offered.
        QVERIFY(klasse->findText(QStringLiteral("4d")) >= 0);
    });
    QCOMPARE(stored("Klasse", "Schröder", "Greta").toString(), QStringLiteral("4d"));
}

void TestDatenblatt::deletingAsksFirst()
{
    // The condition 1 = 1 counts every stored row.
    const int pupils = m_school->Count(QStringLiteral("1 = 1"));
    TKVPromptScope prompts;
    // The first delete is answered No and keeps every row; the second is answered Yes and removes
    // one.
    prompts->answer(QStringLiteral("No"));
    prompts->answer(QStringLiteral("Yes"));
    runSheet([&](QDialog *sheet) {
        auto *remove = child<QToolButton>(sheet, "nvDelete");
        remove->click();
        QCOMPARE(m_school->Count(QStringLiteral("1 = 1")), pupils);
        remove->click();
        QCOMPARE(m_school->Count(QStringLiteral("1 = 1")), pupils - 1);
        // The sheet shows the pupil that is now current.
        const QString name = m_school->data().tbDaten().FieldValue("Name").toString();
        QCOMPARE(child<QLineEdit>(sheet, "edName")->text(), name);
        QVERIFY(sheet->windowTitle().contains(name));
    });
    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown().constFirst().text, QStringLiteral("Datensatz löschen?"));
    // The row of Greta Schröder is gone: its ID reads back as null.
    QVERIFY(stored("ID", "Schröder", "Greta").isNull());
}

void TestDatenblatt::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("message");
    // Worked rows: letters search the names, so 'krü' reaches Krüger and switches to ixName.
    // Digits search the pupil numbers, so 12 finds Kowalski under ixSchuelerNr.
    QTest::newRow("name") << "krü" << " 3   Krüger, Finn    4a" << "ixName" << "";
    QTest::newRow("number") << "12" << " 12   Kowalski, Zofia    4a" << "ixSchuelerNr" << "";
    // Searching for 0 finds nobody and gives a not-found message; the index name is then empty.
    QTest::newRow("zero") << "0" << "" << "" << "Schüler 0 nicht gefunden";
    QTest::newRow("no name") << "abc" << "" << "" << "Schüler abc nicht gefunden";
}

void TestDatenblatt::search()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, index);
    QFETCH(QString, message);
    // Every pupil can be found, also outside the filter of the main window.
    m_school->data().SetStudentFilter(QStringLiteral("Klasse='4c'"));
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        // The search dialog's handler is set before F7, which opens that dialog; the handler types
        // the text and accepts.
        WhenShown([text](QDialog *search) {
            search->findChild<QLineEdit *>()->setText(text);
            search->accept();
        });
        press(Qt::Key_F7);
        if (!caption.isEmpty())
            QCOMPARE(sheet->windowTitle(), caption);
    });
    // The search leaves the student filter empty, so the pupil found outside 4c stays reachable.
    QVERIFY(m_school->data().StudentFilter().isEmpty());
    QCOMPARE(m_school->data().tbDaten().IndexName(), index);
    QCOMPARE(prompts->shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(prompts->shown().constFirst().text, message);
}

void TestDatenblatt::droppedPhotos_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("storedSize");
    QTest::addColumn<QPoint>("canvas"); // a white point of the canvas, (-1, -1) for none
    // Worked sizes: the canvas is 413 × 531. A photo that is exactly 413 wide or 531 high is
    // stored as it is, here 413 × 600 and 700 × 531.
    QTest::newRow("413 wide") << QSize(413, 600) << QSize(413, 600) << QPoint(-1, -1);
    QTest::newRow("531 high") << QSize(700, 531) << QSize(700, 531) << QPoint(-1, -1);
    // 1000 × 800 scaled to 413 wide is about 413 × 330, which leaves about 100 white rows above
    // and below. 800 × 1200 scaled to 531 high is about 354 × 531, which leaves about 29 white
    // columns at each side.
    QTest::newRow("landscape") << QSize(1000, 800) << QSize(413, 531) << QPoint(206, 40);
    QTest::newRow("portrait") << QSize(800, 1200) << QSize(413, 531) << QPoint(8, 265);
    // 500 × 600 scaled to 531 high would be about 442 wide, more than 413, so it is cropped
    // instead of padded.
    QTest::newRow("too wide portrait") << QSize(500, 600) << QSize(413, 531) << QPoint(-1, -1);
}

void TestDatenblatt::droppedPhotos()
{
    QFETCH(QSize, size);
    QFETCH(QSize, storedSize);
    QFETCH(QPoint, canvas);
    const QString fileName = saveJpeg(m_files, QStringLiteral("foto.JPG"), size.width(), size.height());
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        // Dropped on a field, the file reaches the window.
        dropFile(child<QLineEdit>(sheet, "edOrt"), fileName);
        QVERIFY(!child<QLabel>(sheet, "imgBild")->pixmap().isNull());
    });
    // A valid photo drops without any prompt.
    QCOMPARE(prompts->shown().size(), 0);

    const QByteArray bytes = stored("Bild", "Schröder", "Greta").toByteArray();
    // FF D8 is the start-of-image marker of every JPEG file.
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    const QImage photo = QImage::fromData(bytes, "JPG");
    QCOMPARE(photo.size(), storedSize);
    // Dots per metre times 0.0254 metres per inch gives dots per inch, so the stored photo claims
    // 300 dpi.
    QCOMPARE(qRound(photo.dotsPerMeterX() * 0.0254), 300);
    QVERIFY(isRed(photo.pixel(photo.width() / 2, photo.height() / 2)));
    if (canvas.x() >= 0) {
        // Centred: white on both sides of the picture, the picture about 413 × 330 or 354 × 531.
        QVERIFY(isWhite(photo.pixel(canvas)));
        QVERIFY(isWhite(photo.pixel(photo.width() - 1 - canvas.x(), photo.height() - 1 - canvas.y())));
        const bool landscape = size.width() > size.height();
        // Eight pixels inside the picture's edge, at row 108 or column 37, are red; eight pixels
        // outside it, at row 92 or column 21, are white.
        const QPoint inside = landscape ? QPoint(canvas.x(), 100 + 8) : QPoint(29 + 8, canvas.y());
        QVERIFY(isRed(photo.pixel(inside)));
        const QPoint outside = landscape ? QPoint(canvas.x(), 100 - 8) : QPoint(29 - 8, canvas.y());
        QVERIFY(isWhite(photo.pixel(outside)));
    } else if (storedSize == QSize(413, 531)) {
        // Scaled to 531 high it is wider than the canvas: cut off at both sides.
        QVERIFY(isRed(photo.pixel(1, 265)));
        // Columns 1 and 411 lie at the very edges of the 413-pixel width and are still red, so no
        // white canvas was added.
        QVERIFY(isRed(photo.pixel(411, 265)));
    }
}

void TestDatenblatt::droppedFilesThatAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("jpeg") << "foto.jpeg";
    QTest::newRow("missing") << "fehlt.jpg";
}

// The .jpeg file holds a valid JPEG, so it is refused for its name alone, while a .JPG name is
// accepted when photos are dropped. The other row drops a file that does not exist.
void TestDatenblatt::droppedFilesThatAreRefused()
{
    QFETCH(QString, name);
    saveJpeg(m_files, QStringLiteral("foto.jpeg"), 413, 531);
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) { dropFile(child<QLineEdit>(sheet, "edName"), m_files.filePath(name)); });
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().constFirst().text, QStringLiteral("Keine gültige Grafikdatei"));
    QVERIFY(stored("Bild", "Schröder", "Greta").isNull());
}

void TestDatenblatt::chosenPhotoAndDeletion()
{
    const QString fileName = saveJpeg(m_files, QStringLiteral("foto.jpg"), 600, 400);
    TKVPromptScope prompts;
    // The file dialog is answered with the path of the saved picture, and that dialog counts as
    // the one shown prompt.
    prompts->answer(fileName);
    runSheet([&](QDialog *sheet) {
        auto *photo = child<QLabel>(sheet, "imgBild");
        QTest::mouseClick(photo, Qt::LeftButton);
        // A 600 × 400 picture chosen by a click is stored at 225 × 150, which keeps its 3:2 ratio.
        QCOMPARE(QImage::fromData(stored("Bild", "Schröder", "Greta").toByteArray()).size(), QSize(225, 150));
        QVERIFY(!photo->pixmap().isNull());
        // The second context action of the photo deletes it; its text is checked before it is
        // triggered.
        QAction *remove = photo->actions().at(1);
        QCOMPARE(remove->text(), QStringLiteral("Bild löschen"));
        remove->trigger();
        QVERIFY(photo->pixmap().isNull());
    });
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().constFirst().title, QStringLiteral("Bilddatei auswählen"));
    QVERIFY(stored("Bild", "Schröder", "Greta").isNull());
}

void TestDatenblatt::abbreviations_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // Worked rows: v followed by a space becomes the first name, while capital V stays as typed.
    // av turns into its long form before the point, and vgs before Enter.
    QTest::newRow("v") << "Greta" << "v arbeitet" << "Greta arbeitet";
    QTest::newRow("V") << "Greta" << "V arbeitet" << "V arbeitet";
    QTest::newRow("av and a mark") << "Greta" << "av." << "Arbeitsverhalten.";
    QTest::newRow("vgs at Enter") << "Greta" << "vgs\r" << "Verlässliche Grundschule\n";
    // An abbreviation inside a word, xgs, stays; with no first name, v stays too.
    QTest::newRow("inside a word") << "Greta" << "xgs hs" << "xgs hs";
    QTest::newRow("no first name") << "" << "v " << "v ";
}

void TestDatenblatt::abbreviations()
{
    QFETCH(QString, firstName);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    TKVTable &table = m_school->data().tbDaten();
    table.Edit();
    // The first name is set and posted before the sheet opens, so the sheet reads the row as
    // stored.
    table.SetFieldValue(QStringLiteral("Vorname"), firstName);
    table.Post();
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        child<QTabWidget>(sheet, "pcDatenblatt")->setCurrentIndex(1);
        QTextEdit *notes = child<KVRichTextEditor>(sheet, "reNotizen")->textEdit();
        notes->setFocus();
        // A carriage return is typed as the Return key; every other character is sent by its
        // Latin-1 code, which works for the ASCII texts of the table.
        for (const QChar character : typed) {
            if (character == QLatin1Char('\r'))
                QTest::keyClick(notes, Qt::Key_Return);
            else
                QTest::keyClick(notes, character.toLatin1());
        }
        QCOMPARE(notesText(sheet), text);
        // Typing in the notes puts the record into edit, so F9 then saves them.
        QCOMPARE(table.State(), TKVTableState::Edit);
        press(Qt::Key_F9);
    });
    KVRichTextEditor saved;
    // The field holds what the editor's setContent reads, so a fresh editor turns it back into
    // plain text for comparison.
    saved.setContent(table.FieldValue(QStringLiteral("Notizen")).toString());
    QCOMPARE(saved.textEdit()->toPlainText(), text);
}

void TestDatenblatt::textModulesWithF1()
{
    const QString collectionFile = m_files.filePath(QStringLiteral("textbausteine.tbs"));
    // The collection holds one module whose text contains the placeholder <Schülervorname>; the
    // file is then set as the text module file.
    QVERIFY(writeFile(collectionFile, EncodeTbs({{"bm1", QStringLiteral("<Schülervorname> macht Hausaufgaben."), "BM", 0}})));
    KVTextbausteine().SetFileName(collectionFile);
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        child<QTabWidget>(sheet, "pcDatenblatt")->setCurrentIndex(1);
        QTextEdit *notes = child<KVRichTextEditor>(sheet, "reNotizen")->textEdit();
        notes->setFocus();
        QTest::keyClicks(notes, "Hinweis: ");
        WhenShown([](QDialog *picker) {
            auto *list = picker->findChild<QTableView *>(QStringLiteral("tbBausteine"));
            // Row 0, column 1 is chosen, and Return takes it.
            list->setCurrentIndex(list->model()->index(0, 1));
            QTest::keyClick(list, Qt::Key_Return);
        });
        press(Qt::Key_F1);
        // The placeholder is replaced by Greta, the text lands after what was typed, and focus is
        // back in the notes.
        QCOMPARE(notesText(sheet), QStringLiteral("Hinweis: Greta macht Hausaufgaben."));
        QCOMPARE(sheet->focusWidget(), notes);
        // The picker took activation, so the sheet is activated again before F9 goes to its
        // focused widget.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        press(Qt::Key_F9);
    });
    QVERIFY(stored("Notizen", "Schröder", "Greta").toString().contains(QStringLiteral("Greta macht Hausaufgaben.")));
}

void TestDatenblatt::notesDeletion()
{
    TKVTable &table = m_school->data().tbDaten();
    table.Edit();
    table.SetFieldValue(QStringLiteral("Notizen"), QStringLiteral("Elterngespräch vereinbart"));
    table.Post();
    TKVPromptScope prompts;
    // No keeps the notes in the database; Yes empties them.
    prompts->answer(QStringLiteral("No"));
    prompts->answer(QStringLiteral("Yes"));
    runSheet([&](QDialog *sheet) {
        child<QTabWidget>(sheet, "pcDatenblatt")->setCurrentIndex(1);
        QCOMPARE(notesText(sheet), QStringLiteral("Elterngespräch vereinbart"));
        auto *remove = child<QPushButton>(sheet, "btNotizenLoeschen");
        remove->click();
        QVERIFY(!stored("Notizen", "Schröder", "Greta").isNull());
        remove->click();
        QVERIFY(notesText(sheet).isEmpty());
    });
    QVERIFY(stored("Notizen", "Schröder", "Greta").isNull());
    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown().constFirst().text, QStringLiteral("Möchten Sie den Text im Feld \"Notizen\" wirklich löschen?"));
    QCOMPARE(prompts->shown().constFirst().title, m_school->prog().ProductName);
}

void TestDatenblatt::guardiansAndStateAreSavedAtOnce()
{
    LoadStatistik(m_files.path());
    TKVPromptScope prompts;
    TKVTable &table = m_school->data().tbDaten();
    runSheet([&](QDialog *sheet) {
        // What was typed before is saved with it.
        auto *name = child<QLineEdit>(sheet, "edName");
        name->selectAll();
        QTest::keyClicks(name, "Schroeder-Lang");
        // btEltern posts the typed name first, which leaves the table in browse, and then fills
        // the guardians' fields.
        child<QPushButton>(sheet, "btEltern")->click();
        QCOMPARE(table.State(), TKVTableState::Browse);
        QCOMPARE(child<QComboBox>(sheet, "cbEB1Anrede")->currentText(), QStringLiteral("Herr"));

        WhenShown([](QDialog *picker) {
            auto *list = picker->findChild<QTableView *>();
            const QModelIndexList polish = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("PL"),
                                                                1, Qt::MatchExactly);
            QCOMPARE(polish.size(), 1);
            list->setCurrentIndex(polish.constFirst());
            QTest::keyClick(list, Qt::Key_Return);
        });
        // btStaat posts the same way after the picker returns PL.
        child<QPushButton>(sheet, "btStaat")->click();
        QCOMPARE(table.State(), TKVTableState::Browse);
        QCOMPARE(child<QLineEdit>(sheet, "edStaat")->text(), QStringLiteral("PL"));
    });
    const QString name = QStringLiteral("Schroeder-Lang");
    QCOMPARE(stored("EB1Anrede", name, "Greta").toString(), QStringLiteral("Herr"));
    QCOMPARE(stored("EB1Name", name, "Greta").toString(), name);
    // Both guardians take the new surname, and titles and first names are stored as the fill-in
    // gave them.
    QCOMPARE(stored("EB2Anrede", name, "Greta").toString(), QStringLiteral("Frau"));
    QCOMPARE(stored("EB2Name", name, "Greta").toString(), name);
    QCOMPARE(stored("EB1Vorname", name, "Greta").toString(), QStringLiteral("Petra"));
    QCOMPARE(stored("EB2Vorname", name, "Greta").toString(), QStringLiteral("Frank"));
    QCOMPARE(stored("Staat", name, "Greta").toString(), QStringLiteral("PL"));
    QCOMPARE(prompts->shown().size(), 0);
}

void TestDatenblatt::mailToParents()
{
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        auto *mail = child<QPushButton>(sheet, "btEMail");
        // The handler is set only around this click, so the next click finds no mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "receiveMail");
        mail->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(m_mails.size(), 1);
        const QUrl url = m_mails.constFirst();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("familie.schroeder@example.de"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Post aus dem Schulbüro"));
        // Subject and body come back fully decoded; the body carries first name, name and class on
        // a line ended by CR LF.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("Hallo,\r\nGreta Schröder, 4a\r\n"));
        QCOMPARE(prompts->shown().size(), 0);

        // Without a mail program.
        mail->click();
        QCOMPARE(prompts->shown().size(), 1);
        // Without a handler, the sheet shows a prompt with the error icon.
        QCOMPARE(prompts->shown().constLast().text, QStringLiteral("Fehler beim Sendern der E-Mail (-1."));
        QCOMPARE(prompts->shown().constLast().icon, TKVPromptIcon::Error);

        // Without an address; what was typed is saved first.
        auto *address = child<QLineEdit>(sheet, "edEMail");
        address->setFocus();
        address->selectAll();
        QTest::keyClick(address, Qt::Key_Backspace);
        mail->click();
        // No mail is started: the second prompt names the missing address.
        QCOMPARE(prompts->shown().size(), 2);
        QCOMPARE(prompts->shown().constLast().text, QStringLiteral("Keine E-Mailadresse angegeben"));
    });
    // The emptied address was stored as null.
    QVERIFY(stored("EMail", "Schröder", "Greta").isNull());
}

void TestDatenblatt::mailtoUrlKeepsEveryCharacter()
{
    // An address that holds & and ?bcc= must stay the path and must add no query item of its own.
    const QString address = QStringLiteral("a&b@example.de?bcc=c@example.de");
    const QString subject = QStringLiteral("Post & Grüße = 100% #1");
    const QString body = QStringLiteral("Hallo,\r\nMüller & Co, 4a?\r\n");
    const QUrl url = MailtoUrl(address, subject, body);
    QVERIFY(url.isValid());
    QCOMPARE(url.path(), address);
    const QUrlQuery query(url);
    // There are exactly two items, subject and body, so nothing from the address reached the
    // query.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    // In the encoded URL the comma becomes %2C and CR LF becomes %0D%0A.
    QVERIFY(url.toEncoded().contains("body=Hallo%2C%0D%0AM"));
}

void TestDatenblatt::closingANewPupil_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("stored");
    // No discards the typed pupil, while Yes stores it as one more row.
    QTest::newRow("No") << "No" << 0;
    QTest::newRow("Yes") << "Yes" << 1;
}

void TestDatenblatt::closingANewPupil()
{
    QFETCH(QString, answer);
    QFETCH(int, stored);
    const int pupils = m_school->Count(QStringLiteral("1 = 1"));
    TKVPromptScope prompts;
    prompts->answer(answer);
    runSheet([&](QDialog *sheet) {
        child<QTabWidget>(sheet, "pcDatenblatt")->setCurrentIndex(1);
        child<QToolButton>(sheet, "nvInsert")->click();
        // Insert switches to the first page, focuses the name and preselects gender M.
        QCOMPARE(child<QTabWidget>(sheet, "pcDatenblatt")->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(sheet, "edName"));
        QCOMPARE(child<QComboBox>(sheet, "cbGeschlecht")->currentText(), QStringLiteral("M"));
        QTest::keyClicks(QApplication::focusWidget(), "Neuling");
        // Closing with an unsaved new pupil asks once, under the title Datenbank.
        child<QPushButton>(sheet, "btSchliessen")->click();
        QVERIFY(!sheet->isVisible());
    });
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().constFirst().text, QStringLiteral("Möchten Sie die geänderten Daten speichern?"));
    QCOMPARE(prompts->shown().constFirst().title, QStringLiteral("Datenbank"));
    QCOMPARE(m_school->Count(QStringLiteral("Name = 'Neuling'")), stored);
    QCOMPARE(m_school->Count(QStringLiteral("1 = 1")), pupils + stored);
    // Either answer leaves the table in browse.
    QCOMPARE(m_school->data().tbDaten().State(), TKVTableState::Browse);
}

void TestDatenblatt::cancelAtTheQuestionKeepsTheSheet()
{
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Cancel")); // Esc or the close box of the question
    runSheet([&](QDialog *sheet) {
        child<QLineEdit>(sheet, "edName")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), "Neu");
        child<QPushButton>(sheet, "btSchliessen")->click();
        // Cancel keeps the sheet open, the typed text and the edit state.
        QVERIFY(sheet->isVisible());
        QCOMPARE(child<QLineEdit>(sheet, "edName")->text(), QStringLiteral("SchröderNeu"));
        QCOMPARE(m_school->data().tbDaten().State(), TKVTableState::Edit);
        // An answer may be queued while the sheet is open; this Yes is used by the second close
        // and saves the new name.
        prompts->answer(QStringLiteral("Yes"));
        child<QPushButton>(sheet, "btSchliessen")->click();
        QVERIFY(!sheet->isVisible());
    });
    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown().constFirst().text, QStringLiteral("Möchten Sie die geänderten Daten speichern?"));
    QCOMPARE(m_school->Count(QStringLiteral("Name = 'SchröderNeu'")), 1);
}

void TestDatenblatt::firstPupilOfAnEmptySchool()
{
    TKVPromptScope prompts;
    // EmptyStudentTable leaves the table without a row, so the sheet opens on the new-pupil
    // caption.
    QVERIFY(m_school->data().EmptyStudentTable());
    // As in a new school, whose year is this one: the new pupil stays in the list.
    m_school->data().SetStudentFilter(QString());
    TKVTable &table = m_school->data().tbDaten();
    QVERIFY(table.IsEmpty());
    runSheet([&](QDialog *sheet) {
        QCOMPARE(sheet->windowTitle(), QStringLiteral(" ** Neuer Schüler "));
        // The first key inserts; what it typed stays, the other fields get the defaults.
        QTest::keyClicks(QApplication::focusWidget(), "Erster");
        QCOMPARE(table.State(), TKVTableState::Insert);
        QCOMPARE(child<QLineEdit>(sheet, "edName")->text(), QStringLiteral("Erster"));
        QCOMPARE(child<QComboBox>(sheet, "cbGeschlecht")->currentText(), QStringLiteral("M"));
        press(Qt::Key_F9);
        // Erster has no number, first name or class, so only the name appears in the caption.
        QCOMPARE(sheet->windowTitle(), QStringLiteral(" Erster,     "));
    });
    QCOMPARE(m_school->Count(QStringLiteral("1 = 1")), 1);
    // There is exactly one row, with the default gender M.
    QCOMPARE(m_school->Count(QStringLiteral("Name = 'Erster' AND Geschlecht = 'M'")), 1);
}

void TestDatenblatt::readOnlyTakesNoInput()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(openSchool(true));
    goToPupil(QStringLiteral("Schröder"), QStringLiteral("Greta"));
    const QString fileName = saveJpeg(m_files, QStringLiteral("foto.jpg"), 413, 531);
    TKVTable &table = m_school->data().tbDaten();
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        auto *name = child<QLineEdit>(sheet, "edName");
        QTest::keyClicks(name, "xyz");
        // Typing in read-only mode leaves the name unchanged; F8 and F4 then leave the table in
        // browse.
        QCOMPARE(name->text(), QStringLiteral("Schröder"));
        QVERIFY(QApplication::focusWidget());
        press(Qt::Key_F8);
        press(Qt::Key_F4);
        QCOMPARE(table.State(), TKVTableState::Browse);
        // Insert, delete, post and cancel are disabled, and the dropped photo is not stored
        // either.
        for (const char *button : {"nvInsert", "nvDelete", "nvPost", "nvCancel"})
            QVERIFY(!child<QToolButton>(sheet, button)->isEnabled());
        dropFile(name, fileName);
        // Stepping through the pupils still works.
        QVERIFY(child<QToolButton>(sheet, "nvNext")->isEnabled());
        child<QToolButton>(sheet, "nvNext")->click();
        QVERIFY(name->text() != QStringLiteral("Schröder"));
    });
    // Read-only input is ignored silently: no prompt appears.
    QCOMPARE(prompts->shown().size(), 0);
    QVERIFY(stored("Bild", "Schröder", "Greta").isNull());
}

// Tabbing through every control, and picking in a list the entry it shows,
// leaves the record unchanged: closing asks nothing.
void TestDatenblatt::visitingTheControlsChangesNothing()
{
    TKVPromptScope prompts;
    runSheet([&](QDialog *sheet) {
        // Each Tab goes to the focused control, so focus walks from control to control as a user's
        // Tab keys would move it.
        for (int step = 0; step < 40; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (QComboBox *box : sheet->findChildren<QComboBox *>()) {
            box->setFocus();
            const int shown = box->currentIndex();
            // Activating the entry already shown is what a user's pick of the same entry does;
            // index -1 means nothing is shown, and that box is skipped.
            if (shown >= 0)
                emit box->activated(shown);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        // dmData() reaches the data module of the run, which is still in browse, so no field was
        // changed.
        QCOMPARE(dmData().tbDaten().State(), TKVTableState::Browse);
        child<QPushButton>(sheet, "btSchliessen")->click();
    });
    QCOMPARE(prompts->shown().size(), 0);
}

QTEST_MAIN(TestDatenblatt)
#include "tst_datenblatt.moc"
