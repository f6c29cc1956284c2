// The nationality list of "Statistik.txt" and its chooser.

#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "entry/TStatistik.h"
#include "entry/fStaatAuswahl.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Writes the text through EncodeText, so the file is in the form the loader reads. If the file
// cannot be opened, QVERIFY fails the test and leaves only this helper.
void writeFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(EncodeText(text));
}

// The codes of the entries, in list order.
QStringList codes(const QList<TStatistik::Entry> &entries)
{
    QStringList result;
    for (const TStatistik::Entry &entry : entries)
        result << entry.Code;
    return result;
}

// Chooses in the chooser once it is shown modally.
void whenShown(const std::function<void(QDialog *, QTableWidget *)> &user)
{
    // A zero-delay timer runs the callback once the modal dialog's event loop is running, when
    // activeModalWidget is the chooser.
    QTimer::singleShot(0, [user] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        user(dialog, dialog->findChild<QTableWidget *>(QStringLiteral("tbStaaten")));
    });
}

} // namespace

class TestStatistik : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every test of the object and is deleted together with the
    // object.
    QTemporaryDir m_dir;

private slots:
    void missingFileGivesOnlyGermany()
    {
        // Without a file the lists fall back to defaults: Germany as the only state, English as
        // the only foreign language, and no mother tongues.
        TStatistik statistik;
        statistik.LoadFromFile(JoinPath(m_dir.path(), QStringLiteral("fehlt.txt")));
        QCOMPARE(statistik.Staaten().size(), 1);
        QCOMPARE(statistik.Staaten().first().Code, QStringLiteral("D"));
        // Value holds "name#number", and Name() gives only the part before the '#'.
        QCOMPARE(statistik.Staaten().first().Value, QStringLiteral("Deutschland#000"));
        QCOMPARE(statistik.Staaten().first().Name(), QStringLiteral("Deutschland"));
        QCOMPARE(codes(statistik.Fremdsprachen()), QStringList{QStringLiteral("1EN")});
        QCOMPARE(statistik.Fremdsprachen().first().Value, QStringLiteral("1. Fremdspr. (Pflicht) Englisch#11"));
        QVERIFY(statistik.Muttersprachen().isEmpty());
    }

    void readsTheSectionsInFileOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("staaten");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("muttersprachen");
        // Comment lines are skipped and the file order is kept. An entry without '#' shows its
        // whole value as the name. The missing Fremdsprachen section keeps the default 1EN.
        QTest::newRow("own list") << "[Staaten]\r\n; Kommentar\r\nTR=Türkei#163\r\nD=Deutschland#000\r\nX=ohne Nummer\r\n[Muttersprachen]\r\ntr=Türkisch#1\r\n"
                                  << QStringList{"TR", "D", "X"} << QStringList{"Türkei", "Deutschland", "ohne Nummer"} << QStringList{"tr"};
        // An empty Staaten section falls back to the default Germany entry, and an empty
        // Fremdsprachen section falls back to 1EN.
        QTest::newRow("empty section") << "[Staaten]\r\n\r\n[Fremdsprachen]\r\n"
                                       << QStringList{"D"} << QStringList{"Deutschland"} << QStringList{};
    }

    void readsTheSectionsInFileOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, staaten);
        QFETCH(QStringList, names);
        QFETCH(QStringList, muttersprachen);
        const QString fileName = JoinPath(m_dir.path(), QStringLiteral("Statistik.txt"));
        writeFile(fileName, text);
        TStatistik statistik;
        statistik.LoadFromFile(fileName);
        QCOMPARE(codes(statistik.Staaten()), staaten);
        QStringList shown;
        for (const TStatistik::Entry &entry : statistik.Staaten())
            shown << entry.Name();
        QCOMPARE(shown, names);
        QCOMPARE(codes(statistik.Fremdsprachen()), QStringList{QStringLiteral("1EN")});
        QCOMPARE(codes(statistik.Muttersprachen()), muttersprachen);
    }

    void deliveredListIsInstalledWhenMissing()
    {
        const QString folder = JoinPath(m_dir.path(), QStringLiteral("Programm"));
        const QString fileName = JoinPath(folder, TStatistik::FileName);
        QVERIFY(ForceFolder(folder));
        // Loads into the global Statistik() and writes the delivered list into the folder when no
        // file is there.
        LoadStatistik(folder);
        QVERIFY(QFile::exists(fileName));
        const QList<TStatistik::Entry> &staaten = Statistik().Staaten();
        QCOMPARE(staaten.first().Value, QStringLiteral("Deutschland#000"));
        QVERIFY(staaten.size() > 40);
        for (const TStatistik::Entry &entry : staaten) {
            // Every code fits the Staat field: not empty and at most five characters.
            QVERIFY2(!entry.Code.isEmpty() && entry.Code.size() <= 5, qPrintable(entry.Code)); // the width of Staat
            // Every value is a name followed by '#' and exactly three digits.
            QVERIFY2(entry.Value.contains(QRegularExpression(QStringLiteral("^[^#]+#\\d{3}$"))), qPrintable(entry.Value));
        }
        const QStringList known = codes(staaten);
        for (const char *code : {"TR", "PL", "RUS", "I", "SYR", "IRQ", "AFG", "UA", "RO", "BG", "GR", "E"})
            QVERIFY2(known.contains(QLatin1String(code)), code);
        QCOMPARE(staaten[known.indexOf(QStringLiteral("TR"))].Name(), QStringLiteral("Türkei"));

        // A list of the school's own is never replaced.
        writeFile(fileName, QStringLiteral("[Staaten]\r\nNL=Niederlande#148\r\n"));
        LoadStatistik(folder);
        QCOMPARE(codes(Statistik().Staaten()), QStringList{QStringLiteral("NL")});

        // A program folder that cannot take the file (an installed program, here
        // a folder below a file) still offers the delivered list.
        const QString unwritable = JoinPath(fileName, QStringLiteral("Programm"));
        LoadStatistik(unwritable);
        QCOMPARE(codes(Statistik().Staaten()), known);
        // Checks that no file was written there.
        QVERIFY(!QFileInfo::exists(JoinPath(unwritable, TStatistik::FileName)));
    }

    void chooserReturnsTheActivatedCode()
    {
        const QString fileName = JoinPath(m_dir.path(), QStringLiteral("Auswahl.txt"));
        writeFile(fileName, QStringLiteral("[Staaten]\r\nD=Deutschland#000\r\nPL=Polen#152\r\nTR=Türkei#163\r\n"));
        // The chooser reads the global instance, so the test list is loaded there.
        Statistik().LoadFromFile(fileName);

        QString title, selected, name;
        int codeWidth = 0;
        whenShown([&](QDialog *dialog, QTableWidget *grid) {
            title = dialog->windowTitle();
            // The chooser opens with the row of the passed code as the current row.
            selected = grid->item(grid->currentRow(), 0)->text();
            name = grid->item(2, 1)->text();
            codeWidth = grid->columnWidth(0);
            // From TR in row 2, Up moves to PL, and Return accepts it.
            QTest::keyClick(grid, Qt::Key_Up);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(ChooseNationality(QStringLiteral("TR")), QStringLiteral("PL"));
        QCOMPARE(title, QStringLiteral("Staat auswählen (Doppelklick)"));
        QCOMPARE(selected, QStringLiteral("TR"));
        QCOMPARE(name, QStringLiteral("Türkei"));
        QCOMPARE(codeWidth, 40);

        whenShown([](QDialog *, QTableWidget *grid) {
            // A double-click as the window system delivers it: press, then double-click.
            const QPoint row = grid->visualItemRect(grid->item(2, 1)).center();
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row);
        });
        QCOMPARE(ChooseNationality(QStringLiteral("D")), QStringLiteral("TR"));

        whenShown([](QDialog *dialog, QTableWidget *) { QTest::keyClick(dialog, Qt::Key_Escape); });
        // Escape returns an empty string.
        QCOMPARE(ChooseNationality(QStringLiteral("PL")), QString());
    }
};

QTEST_MAIN(TestStatistik)
#include "tst_statistik.moc"
