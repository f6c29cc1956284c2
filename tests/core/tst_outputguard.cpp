// Outputs never take the place of the program's own data: which targets are
// refused, the save dialog that asks again, and the writers that refuse. An
// output appears whole or not at all, and a killed writer's part goes with
// the next output into its folder.

#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "core/KVOutputGuard.h"
#include "core/KVPaths.h"
#include "core/KVProcessLives.h"
#include "core/KVProg.h"
#include "core/KVZip.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestOutputGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void targets_data();
    void targets();
    void schoolDocumentTargets_data();
    void schoolDocumentTargets();
    void saveDialogAsksAgainAfterARefusal();
    void writersRefuseAndLeaveTheFile();
    void killedWriterLeavesOnlyWhatTheNextRemoves();

private:
    QString dataFile(const QString &relative) const { return JoinPath(m_prog->DataFolder(), relative); }
    // "~/": the data folder, "^/": its parent
    QString pathOf(QString text) const
    {
        return text.replace(QLatin1String("~/"), m_prog->DataFolder()).replace(QLatin1String("^/"), IncludeBackslash(m_dir->path()));
    }
    void checkRefusal(const QString &target, const QString &message, const QString &refusal) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TKVProg> m_prog;
};

void TestOutputGuard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->SetDataFolder(JoinPath(m_dir->path(), QStringLiteral("Daten")));
    for (const char *folder : {"Musterschule", "Backup", "Formulare", "download", ".kvrestore-Musterschule.new"})
        QVERIFY(QDir().mkpath(dataFile(QString::fromLatin1(folder))));
    QVERIFY(writeFile(dataFile(QStringLiteral("Musterschule/laufbahnempfehlung.dat")), "school"));
    QVERIFY(writeFile(dataFile(QStringLiteral("Formulare/F1.stv")), "form"));
    QVERIFY(writeFile(dataFile(QStringLiteral("test.ini")), "own"));
    QVERIFY(QFile::link(dataFile(QStringLiteral("Musterschule")), JoinPath(m_dir->path(), QStringLiteral("link"))));
}

void TestOutputGuard::targets_data()
{
    QTest::addColumn<QString>("target"); // "~/": the data folder, "^/": its parent
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("refusal"); // the start of the message, empty when the target may be written

    const QString school = QStringLiteral("liegt im Ordner der Schuldatenbank \"Musterschule\"");
    const QString own = QStringLiteral("gehört zum Datenordner des Programms");
    QTest::newRow("the school's database") << "~/Musterschule/laufbahnempfehlung.dat" << "" << school;
    QTest::newRow("a new file in the school") << "~/Musterschule/4a.pdf" << "" << school;
    QTest::newRow("by way of ..") << "~/Backup/../Musterschule/laufbahnempfehlung.dat" << "" << school;
    QTest::newRow("by way of a link") << "^/link/4a.zip" << "" << school;
    QTest::newRow("a restore at work") << "~/.kvrestore-Musterschule.new/x.zip" << "" << "liegt im Ordner der Schuldatenbank";
    QTest::newRow("a file of the data folder") << "~/test.ini" << "" << own;
    QTest::newRow("a school folder itself") << "~/Musterschule" << "" << own;
    QTest::newRow("the template being read") << "~/Formulare/F1.stv" << "~/Formulare/F1.stv" << "wird gerade gelesen";
    QTest::newRow("a new file in the data folder") << "~/4a.pdf" << "" << "";
    QTest::newRow("the backup folder") << "~/Backup/DAZ_Musterschule.zip" << "" << "";
    QTest::newRow("the forms folder") << "~/Formulare/F1.pdf" << "~/Formulare/F1.stv" << "";
    QTest::newRow("the downloads") << "~/download/x.zip" << "" << "";
    QTest::newRow("beside the data folder") << "^/Musterschule.zip" << "" << "";
}

void TestOutputGuard::checkRefusal(const QString &target, const QString &message, const QString &refusal) const
{
    if (refusal.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(refusal) && message.contains(QDir::toNativeSeparators(pathOf(target))), qPrintable(message));
}

void TestOutputGuard::targets()
{
    QFETCH(QString, target);
    QFETCH(QString, reading);
    QFETCH(QString, refusal);
    checkRefusal(target, OutputTargetRefusal(pathOf(target), pathOf(reading)), refusal);
}

// Forms and letterheads: a school's folder is their place, its data files are not.
void TestOutputGuard::schoolDocumentTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal");

    const QString data = QStringLiteral("enthält die Daten der Schule \"Musterschule\"");
    QTest::newRow("the school's database") << "~/Musterschule/laufbahnempfehlung.dat" << data;
    QTest::newRow("its journal") << "~/Musterschule/Laufbahnempfehlung.dat-journal" << data;
    QTest::newRow("its settings") << "~/Musterschule/schule.ini" << data;
    QTest::newRow("its text modules, other case") << "~/Musterschule/TEXTBAUSTEINE.TBS" << data;
    QTest::newRow("the database by way of a link") << "^/link/laufbahnempfehlung.dat" << data;
    QTest::newRow("a restore at work") << "~/.kvrestore-Musterschule.new/Briefkopf.stv" << "liegt im Ordner der Schuldatenbank";
    QTest::newRow("a file of the data folder") << "~/test.ini" << "gehört zum Datenordner des Programms";
    QTest::newRow("the letterhead") << "~/Musterschule/Formularkopf.stv" << "";
    QTest::newRow("a data file's name further down") << "~/Musterschule/Eigene Vorlagen/schule.ini" << "";
    QTest::newRow("by way of a link") << "^/link/Brief.rtf" << "";
    QTest::newRow("the forms folder") << "~/Formulare/F1.stv" << "";
}

void TestOutputGuard::schoolDocumentTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    checkRefusal(target, OutputTargetRefusal(pathOf(target), {}, TKVOutputKind::SchoolDocument), refusal);
}

void TestOutputGuard::saveDialogAsksAgainAfterARefusal()
{
    TKVPromptScope prompts;
    const QString refused = dataFile(QStringLiteral("Musterschule/laufbahnempfehlung.dat"));
    const QString chosen = JoinPath(m_dir->path(), QStringLiteral("4a.dat"));
    prompts->answer(refused);
    prompts->answer(chosen);
    QCOMPARE(KVPrompt().saveOutputFileName(QStringLiteral("Klassendatei speichern unter"), QStringLiteral("4a.dat"),
                                           QStringLiteral("Klassendatei (*.dat)")),
             chosen);
    const QList<TKVShownPrompt> &shown = prompts->shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].kind, QStringLiteral("message"));
    QCOMPARE(shown[1].icon, TKVPromptIcon::Warning);
    QCOMPARE(shown[1].text, OutputTargetRefusal(refused) + QStringLiteral("\r\n\r\nBitte wählen Sie einen anderen Speicherort."));
    QCOMPARE(shown[2].kind, QStringLiteral("save"));
    QCOMPARE(shown[2].text, refused); // the dialog comes back where the user was

    // Cancelling is not refused.
    prompts->clear();
    prompts->answer(QString());
    QVERIFY(KVPrompt().saveOutputFileName(QStringLiteral("x"), refused, QStringLiteral("*.dat")).isEmpty());
    QCOMPARE(prompts->shown().size(), 1);
}

void TestOutputGuard::writersRefuseAndLeaveTheFile()
{
    const QString school = dataFile(QStringLiteral("Musterschule/laufbahnempfehlung.dat"));
    TKVOutputFile file(school);
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QCOMPARE(file.errorString(), OutputTargetRefusal(school));

    TKVZipWriter zip(school);
    QVERIFY(!zip.addData(QStringLiteral("a.txt"), "a"));
    QVERIFY(!zip.close());
    QCOMPARE(zip.errorString(), OutputTargetRefusal(school));

    QCOMPARE(readFile(school), QByteArray("school"));
    QCOMPARE(QDir(dataFile(QStringLiteral("Musterschule"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("laufbahnempfehlung.dat")});

    // Elsewhere the file is written as before.
    TKVOutputFile elsewhere(JoinPath(m_dir->path(), QStringLiteral("4a.xml")));
    QVERIFY(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write("<x/>");
    QVERIFY(elsewhere.commit());
}

void TestOutputGuard::killedWriterLeavesOnlyWhatTheNextRemoves()
{
    const QString folder = JoinPath(m_dir->path(), QStringLiteral("Ausgabe"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = JoinPath(folder, QStringLiteral("4a.xml"));
    QVERIFY(writeFile(target, "<alt/>"));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions rights = QFile::permissions(target);
    // A part of a writer that still runs (this one) is not touched.
    const QString living = QFileInfo(PartNameTemplate(target)).fileName().replace(QStringLiteral("XXXXXX"), QStringLiteral("abc123"));
    QVERIFY(writeFile(JoinPath(folder, living), "in Arbeit"));

    // Killed with everything written, before the part takes the name.
    const pid_t child = fork();
    if (child == 0) {
        TKVOutputFile file(target);
        if (file.open(QIODevice::WriteOnly) && file.write("<neu/>") == 6 && file.flush())
            std::raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    const auto entries = [&folder] { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QString dead = QStringLiteral(".4a.xml.parts-%1-").arg(child);
    QCOMPARE(entries().filter(dead).size(), 1);
    QCOMPARE(readFile(target), QByteArray("<alt/>"));

    {
        TKVOutputFile dropped(target); // without commit(): its part goes, the file stays
        QVERIFY(dropped.open(QIODevice::WriteOnly));
        QVERIFY(entries().filter(dead).isEmpty());
        dropped.write("<halb");
    }
    QCOMPARE(readFile(target), QByteArray("<alt/>"));
    TKVOutputFile next(target);
    QVERIFY(next.open(QIODevice::WriteOnly));
    next.write("<neu/>");
    QVERIFY(next.commit());
    QCOMPARE(readFile(target), QByteArray("<neu/>"));
    QCOMPARE(QFile::permissions(target), rights);
    QCOMPARE(entries(), (QStringList{living, QStringLiteral("4a.xml")}));
}

QTEST_GUILESS_MAIN(TestOutputGuard)
#include "tst_outputguard.moc"
