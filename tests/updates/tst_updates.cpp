// Program updates without a window: folder placeholders, the signed control
// file, and installing into a program folder against a local server.

#include "KVTestFiles.h"
#include "KVTestUpdateServer.h"
#include "core/KVProgress.h"
#include "updates/KVUpdater.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Every file below a folder with its content: what "nothing changed" compares.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys are paths relative to the folder, so two snapshots of the same root compare file by
    // file; only files are listed, so an empty folder never shows up.
    std::map<QString, QByteArray> files;
    // Hidden files are included so that leftover hidden files would make a comparison fail.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files[QDir(folder).relativeFilePath(file)] = readFile(file);
    }
    return files;
}

// Windows folders as the program keeps them, with "/" inside.
const TKVUpdateFolders kWindowsFolders{QStringLiteral("C:/Programme/KVS/Laufbahn/"), QStringLiteral("D:/Daten/"),
                                       QStringLiteral("D:/Daten/Formulare/")};

} // namespace

// Tests WebUpdateConvertPrefix and ResolveUpdateTarget with fixed rows, then TKVUpdater Check and
// Install against a local update server into folders under m_root.
class TestUpdates : public QObject
{
    Q_OBJECT

private:
    TKVTestUpdateServer m_server;
    // Shared by all tests; init empties and refills it before each one.
    QTemporaryDir m_root;

    // Program, data and form folders, each with a trailing "/" and the form folder lying inside
    // the data folder, mirroring kWindowsFolders.
    TKVUpdateFolders folders() const
    {
        return {m_root.filePath(QStringLiteral("Programm/")), m_root.filePath(QStringLiteral("Daten/")),
                m_root.filePath(QStringLiteral("Daten/Formulare/"))};
    }
    // A fresh updater per test; the 1 second timeout is what the stalled-file refusal names as "1
    // Sekunden".
    TKVUpdater updater() const
    {
        TKVUpdateSettings settings;
        settings.server = m_server.Server();
        settings.timeoutSeconds = 1;
        return TKVUpdater(settings, m_server.PublicKey(), folders());
    }
    // Two files: one with "{APP}/" and forward slash, one with lower case "{formulardir}" and
    // backslashes, which updateIsInstalled expects in the new sub folder Daten/Formulare/Neu.
    QJsonArray programFiles()
    {
        return {m_server.File(QStringLiteral("{APP}/laufbahnempfehlung"), QStringLiteral("laufbahnempfehlung-2.0"), "new program"),
                m_server.File(QStringLiteral("{formulardir}\\Neu\\Brief.stv"), QStringLiteral("Brief.stv"), "new form")};
    }

private slots:
    void initTestCase() { QVERIFY(m_server.Start()); }

    // Removing and recreating the root lets every test start from the same two old files, whatever
    // the previous test installed or left behind.
    void init()
    {
        QDir root(m_root.path());
        QVERIFY(root.removeRecursively() && root.mkpath(QStringLiteral("Programm")) && root.mkpath(QStringLiteral("Daten/Formulare")));
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("Programm/laufbahnempfehlung")), "old program"));
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("Daten/Formulare/F1.stv")), "old form"));
    }

    // Rows pin the conversion rules: placeholders match in any case, each kind is replaced only at
    // its first occurrence, and the program folder loses its trailing "/" unless it is a drive
    // root.
    void convertPrefix_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString program = kWindowsFolders.program;
        QTest::newRow("lower case {app}") << program << QStringLiteral("{app}\\laufbahn.exe")
                                          << QStringLiteral("C:/Programme/KVS/Laufbahn\\laufbahn.exe");
        // Only the first {APP} is replaced: "{APP}\\a;{APP}\\b" becomes
        // "C:/Programme/KVS/Laufbahn\\a;{APP}\\b".
        QTest::newRow("second {APP} left for later") << program << QStringLiteral("{APP}\\a;{APP}\\b")
                                                     << QStringLiteral("C:/Programme/KVS/Laufbahn\\a;{APP}\\b");
        // With program folder "C:/" the separator stays, so "{APP}\\x.exe" becomes "C:/\\x.exe"
        // and not "C:\\x.exe".
        QTest::newRow("drive root keeps its separator") << QStringLiteral("C:/") << QStringLiteral("{APP}\\x.exe") << QStringLiteral("C:/\\x.exe");
        QTest::newRow("parent folder") << program << QStringLiteral("{ParentAppDir}\\Rechtschreibung")
                                       << QStringLiteral("C:/Programme/KVS\\Rechtschreibung");
        // Data and form folders keep their trailing "/", so "{DATADIR}x" becomes "D:/Daten/x" with
        // the name glued directly to it.
        QTest::newRow("data and forms keep their backslash")
            << program << QStringLiteral("{DATADIR}x|{TEMPLATEDIR}y|{FORMULARDIR}z")
            << QStringLiteral("D:/Daten/x|D:/Daten/Formulare/y|D:/Daten/Formulare/z");
        // {APPDIR} and {APP} both resolve to the program folder, and each is replaced once here.
        QTest::newRow("{APP} and {APPDIR} once each") << program << QStringLiteral("{APPDIR}|{APP}")
                                                      << QStringLiteral("C:/Programme/KVS/Laufbahn|C:/Programme/KVS/Laufbahn");
        QTest::newRow("no placeholder") << program << QStringLiteral("laufbahn.exe") << QStringLiteral("laufbahn.exe");
    }
    void convertPrefix()
    {
        QFETCH(QString, program);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Copies the Windows folders and overrides only the program folder, so the drive-root row
        // can use "C:/".
        TKVUpdateFolders windows = kWindowsFolders;
        windows.program = program;
        QCOMPARE(WebUpdateConvertPrefix(text, windows), expected);
    }

    // A target names a file inside its placeholder's folder or nothing.
    void resolveTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("program file") << QStringLiteral("{APP}/laufbahnempfehlung") << QStringLiteral("Programm/laufbahnempfehlung");
        QTest::newRow("backslashes, sub folder") << QStringLiteral("{DATADIR}\\Formulare\\F1.stv") << QStringLiteral("Daten/Formulare/F1.stv");
        // "a/../b" cancels out inside the program folder, giving Programm/b.
        QTest::newRow("dot-dot that stays inside") << QStringLiteral("{APP}/a/../b") << QStringLiteral("Programm/b");
        QTest::newRow("dot-dot out of the folder") << QStringLiteral("{APP}/../Daten/x") << QString();
        // After stripping the placeholder, "//etc/passwd" would be an absolute path, so the target
        // is rejected.
        QTest::newRow("absolute after placeholder") << QStringLiteral("{APP}//etc/passwd") << QString();
        QTest::newRow("drive letter after placeholder") << QStringLiteral("{APP}\\C:\\x") << QString();
        QTest::newRow("no placeholder") << QStringLiteral("/etc/passwd") << QString();
        QTest::newRow("placeholder alone") << QStringLiteral("{APP}") << QString();
        // The placeholder must be followed by a separator; "{APP}x" names no file.
        QTest::newRow("placeholder glued to a name") << QStringLiteral("{APP}x") << QString();
        QTest::newRow("unknown placeholder") << QStringLiteral("{SYS}/x") << QString();
    }
    void resolveTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        const QString file = ResolveUpdateTarget(target, folders());
        // The expected path is cleaned like the resolved one; an empty expectation means
        // ResolveUpdateTarget must return an empty string.
        QCOMPARE(file, expected.isEmpty() ? QString() : QDir::cleanPath(m_root.filePath(expected)));
    }

    void updateIsInstalled()
    {
        m_server.Publish(m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), programFiles())));
        TKVUpdater update = updater();
        // Check fetches and verifies the control file; Offer, OffersNewerThan and Install rely on
        // it having succeeded.
        QVERIFY2(update.Check(), qPrintable(update.Error().reason));
        QVERIFY(update.OffersNewerThan(QStringLiteral("1.0.0")));
        // Only a strictly newer version counts, so the offered 2.0.1 is not newer than itself.
        QVERIFY(!update.OffersNewerThan(QStringLiteral("2.0.1")));
        QCOMPARE(update.Offer().news, QStringLiteral("- Updates werden geprüft\n- schneller"));
        QCOMPARE(update.Offer().date, QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        // 19 is the sum of the two file sizes: "new program" has 11 bytes and "new form" has 8.
        QCOMPARE(update.Offer().TotalSize(), 19);

        const QString program = m_root.filePath(QStringLiteral("Programm/laufbahnempfehlung"));
        // Marks the old program executable so the check further down can show that the replacement
        // keeps its permissions.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        TKVNoProgress progress;
        // The same progress object is passed for both progress parameters.
        QVERIFY2(update.Install(progress, progress), qPrintable(update.Error().reason));
        const std::map<QString, QByteArray> expected{{QStringLiteral("Programm/laufbahnempfehlung"), "new program"},
                                                     {QStringLiteral("Daten/Formulare/F1.stv"), "old form"},
                                                     {QStringLiteral("Daten/Formulare/Neu/Brief.stv"), "new form"}};
        // The new form lands in a freshly created Neu folder, the old form stays, and no other
        // file remains anywhere under the root.
        QCOMPARE(snapshot(m_root.path()), expected);
        QVERIFY2(QFileInfo(program).isExecutable(), "the program keeps its permissions");
        // Update downloads identify as "TWebUpdate", unlike a plain DownloadFile, which sends
        // "KVS".
        QCOMPARE(m_server.http.UserAgents().last(), QStringLiteral("TWebUpdate"));
    }

    // Every refusal leaves the folders as they were and says why.
    void refusals_data()
    {
        // Each row gives the control file to publish, the instruction the updater must report and
        // the start of its reason.
        QTest::addColumn<QByteArray>("controlFile");
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<QString>("reason");
        const QJsonObject offer = TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), programFiles());
        const QString badSignature = QStringLiteral("Die Update-Beschreibung trägt keine gültige Signatur.");
        const QString downloadFailed = QStringLiteral("Fehler beim Download des Updates");

        TKVTestUpdateServer stranger;
        QByteArray otherKey(crypto_sign_SECRETKEYBYTES, '\0');
        QByteArray otherPublic(crypto_sign_PUBLICKEYBYTES, '\0');
        // A fresh libsodium key pair; offers signed with otherKey carry a well-formed signature
        // from a key the updater does not hold.
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(otherPublic.data()), reinterpret_cast<unsigned char *>(otherKey.data()));
        QTest::newRow("signed with another key") << m_server.Signed(offer, otherKey) << downloadFailed << badSignature;
        // Changing the version text after signing makes the signature no longer match the bytes.
        QTest::newRow("changed after signing") << m_server.Signed(offer).replace("2.0.1", "2.0.2") << downloadFailed << badSignature;
        QTest::newRow("no signature") << QJsonDocument(offer).toJson() << downloadFailed << badSignature;
        // An empty control file fails in Check with its own instruction and the same reason
        // DownloadFile gives for an empty body.
        QTest::newRow("no control file") << QByteArray() << QStringLiteral("Kein Update vorhanden auf Server ...")
                                         << QStringLiteral("Der Server hat eine leere Antwort gesendet.");

        QJsonArray wrongSum = programFiles();
        QJsonObject corrupt = m_server.File(QStringLiteral("{APP}/Hilfe.pdf"), QStringLiteral("Hilfe.pdf"), "help");
        // "hel!" has the same 4 bytes as "help", so only the SHA-256 sum differs; the message
        // covers both size and checksum.
        m_server.http.Serve(QStringLiteral("/software/updates/Hilfe.pdf"), QByteArray("hel!"));
        wrongSum.append(corrupt);
        QTest::newRow("file with a wrong SHA-256") << m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), wrongSum))
                                                   << downloadFailed
                                                   << QStringLiteral("Die Datei \"Hilfe.pdf\" ist beschädigt (Größe oder SHA-256-Prüfsumme stimmen nicht) und wurde gelöscht.");

        QJsonArray missing = programFiles();
        QJsonObject gone = m_server.File(QStringLiteral("{APP}/fehlt"), QStringLiteral("fehlt"), "x");
        // Points the file at a relative address nothing serves, so the server answers 404 and the
        // reason begins with the file's name.
        gone[QStringLiteral("Adresse")] = QStringLiteral("nicht-da");
        missing.append(gone);
        QTest::newRow("file answered with 404") << m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), missing))
                                                << downloadFailed << QStringLiteral("fehlt: Der Server meldet den Fehler 404 Not Found.");

        QJsonArray stalled = programFiles();
        QJsonObject slow = m_server.File(QStringLiteral("{APP}/langsam"), QStringLiteral("langsam"), "slow");
        // Sends two bytes and then stalls, so the 1 second timeout of updater() ends that
        // download.
        m_server.http.Serve(QStringLiteral("/software/updates/langsam"), {200, "sl", {}, true, {}});
        stalled.append(slow);
        QTest::newRow("stalled file") << m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), stalled)) << downloadFailed
                                      << QStringLiteral("langsam: Der Server hat 1 Sekunden lang keine Daten gesendet");

        QJsonArray outside = programFiles();
        // A target escaping the program folder must be refused, and the message quotes the target
        // exactly as written.
        outside.append(m_server.File(QStringLiteral("{APP}/../evil"), QStringLiteral("evil"), "evil"));
        QTest::newRow("target outside the program folder")
            << m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), outside)) << downloadFailed
            << QStringLiteral("Die Update-Beschreibung nennt das unzulässige Ziel \"{APP}/../evil\".");

        QJsonArray foreign = programFiles();
        QJsonObject elsewhere = m_server.File(QStringLiteral("{APP}/x"), QStringLiteral("x"), "x");
        // An absolute address naming "localhost" instead of the update server's host is refused,
        // even though the port is the same.
        elsewhere[QStringLiteral("Adresse")] = QStringLiteral("http://localhost:%1/software/updates/x").arg(m_server.http.Port());
        foreign.append(elsewhere);
        QTest::newRow("file on another host") << m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), foreign))
                                              << downloadFailed
                                              << QStringLiteral("Die Update-Beschreibung ist fehlerhaft: die Adresse von \"{APP}/x\" liegt nicht auf dem Updateserver.");
        // An empty file list: the reason is empty, so startsWith accepts any reason and only the
        // instruction is checked.
        QTest::newRow("nothing for this system")
            << m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), {})) << QStringLiteral("Auf dem Server wurden keine Dateien gefunden")
            << QString();
    }
    void refusals()
    {
        QFETCH(QByteArray, controlFile);
        QFETCH(QString, instruction);
        QFETCH(QString, reason);
        m_server.Publish(controlFile);
        const auto before = snapshot(m_root.path());
        TKVUpdater update = updater();
        TKVNoProgress progress;
        // Rows that fail in Check never reach Install; in every row the two calls together must
        // not succeed.
        QVERIFY(!(update.Check() && update.Install(progress, progress)));
        QCOMPARE(update.Error().instruction, instruction);
        QVERIFY2(update.Error().reason.startsWith(reason), qPrintable(update.Error().reason));
        // Whatever step failed, every file under the root must be as it was before.
        QCOMPARE(snapshot(m_root.path()), before);
    }

    // A file that cannot take its place (a folder of its name appeared meanwhile)
    // puts back the files already replaced.
    void failedReplacementPutsTheOldFilesBack()
    {
        const QString late = m_root.filePath(QStringLiteral("Programm/spaet"));
        QJsonArray files = programFiles();
        files.append(m_server.File(QStringLiteral("{APP}/spaet"), QStringLiteral("spaet"), "late file"));
        // The hook runs when the server answers for "spaet" and creates a folder of the same name
        // at the target, so replacing that file fails after others may already have been replaced.
        m_server.http.Serve(QStringLiteral("/software/updates/spaet"),
                            {200, "late file", {}, false, [late] { QDir().mkpath(late); }});
        m_server.Publish(m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), files)));
        auto before = snapshot(m_root.path());
        TKVUpdater update = updater();
        TKVNoProgress progress;
        QVERIFY(update.Check());
        QVERIFY(!update.Install(progress, progress));
        QCOMPARE(update.Error().instruction, QStringLiteral("Das Update konnte nicht installiert werden."));
        QVERIFY2(update.Error().reason.startsWith(QStringLiteral("Die Datei \"%1\" kann nicht ersetzt werden; das Programm bleibt unverändert.")
                                                      .arg(QDir::cleanPath(late))),
                 qPrintable(update.Error().reason));
        // The snapshot lists only files, so the folder created by the hook does not change it; the
        // next check confirms that the folder is there.
        QCOMPARE(snapshot(m_root.path()), before);
        QVERIFY(QFileInfo(late).isDir());
    }

    // A target that cannot be written (a folder of that name) stops the update
    // before anything is replaced.
    void unwritableTargetChangesNothing()
    {
        QJsonArray files = programFiles();
        // The folder exists before Install, so the file of the same name cannot be written and
        // Install must stop before replacing anything.
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("Programm/Ordner")));
        files.append(m_server.File(QStringLiteral("{APP}/Ordner"), QStringLiteral("Ordner"), "a file where a folder is"));
        m_server.Publish(m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), files)));
        const auto before = snapshot(m_root.path());
        TKVUpdater update = updater();
        TKVNoProgress progress;
        QVERIFY(update.Check());
        QVERIFY(!update.Install(progress, progress));
        QCOMPARE(update.Error().instruction, QStringLiteral("Das Update konnte nicht installiert werden."));
        QCOMPARE(snapshot(m_root.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
