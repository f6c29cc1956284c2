// DownloadFile against a local server: what counts as a download and what not.

#include "KVTestFiles.h"
#include "KVTestHttpServer.h"
#include "core/KVProgress.h"
#include "updates/KVDownload.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Test fixture that runs DownloadFile against one local HTTP server, checking a full download, the
// failures that must leave an existing target alone, cancelling through the progress object, and a
// target that cannot be created.
class TestDownloads : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test function, so the routes registered
    // there are visible to all rows.
    TKVTestHttpServer m_server;

private slots:
    void initTestCase()
    {
        // Must succeed before Serve, Url or Port are used; every later check depends on the server
        // listening.
        QVERIFY(m_server.Start());
        // The 5000 bytes of 'z' are exactly what formCollectionIsDownloaded compares, both as the
        // reported byte count and as the file content.
        m_server.Serve(QStringLiteral("/formulare/Sammlung.zip"), QByteArray(5000, 'z'));
        // A 302 to a path on the same server; the redirect row expects DownloadFile to follow it
        // and still deliver the 5000 bytes.
        m_server.Serve(QStringLiteral("/umgezogen.zip"), {302, {}, "/formulare/Sammlung.zip", false, {}});
        m_server.Serve(QStringLiteral("/leer.zip"), QByteArray());
        m_server.Serve(QStringLiteral("/fremd.zip"),
                       {302, {}, QStringLiteral("http://localhost:%1/formulare/Sammlung.zip").arg(m_server.Port()).toLatin1(), false, {}});
        // Sends two bytes and then, as the stalled row expects, nothing more, which the 300 ms
        // timeout turns into a Timeout failure.
        m_server.Serve(QStringLiteral("/haengt.zip"), {200, "PK", {}, true, {}});
    }

    // A form collection arrives whole, also through a redirect on the same host,
    // asked for as "KVS".
    void formCollectionIsDownloaded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("direct") << QStringLiteral("/formulare/Sammlung.zip");
        QTest::newRow("redirect on the same host") << QStringLiteral("/umgezogen.zip");
    }
    void formCollectionIsDownloaded()
    {
        QFETCH(QString, path);
        // Writing an old file first means success must overwrite it, and the entryList check below
        // makes sure no other file is left beside it in the Download folder.
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("Download/Sammlung.zip"));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Download"))));
        QVERIFY(writeFile(target, "old collection"));

        const TKVDownloadResult result = DownloadFile(m_server.Url(path), target);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.bytes, 5000);
        QCOMPARE(readFile(target), QByteArray(5000, 'z'));
        QCOMPARE(QDir(folder.filePath(QStringLiteral("Download"))).entryList(QDir::Files), QStringList{QStringLiteral("Sammlung.zip")});
        // Only the last recorded request is checked; after the redirect row that is the followed
        // request, so the agent must also be kept across the redirect.
        QCOMPARE(m_server.UserAgents().last(), QStringLiteral("KVS"));
    }

    // Each failure leaves the earlier file as it was and names its reason.
    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("error");
        // Builds full addresses on the running server, so these rows depend on initTestCase having
        // started it.
        const auto url = [this](const char *path) { return m_server.Url(QLatin1String(path)).toString(); };
        // "/fehlt.zip" is never registered, so the server answers 404; the test compares only the
        // start of the message, which leaves room for more detail after it.
        QTest::newRow("404 with an error page") << url("/fehlt.zip") << int(TKVDownloadFailure::HttpStatus)
                                                << QStringLiteral("Der Server meldet den Fehler 404 Not Found.");
        QTest::newRow("empty body") << url("/leer.zip") << int(TKVDownloadFailure::Empty)
                                    << QStringLiteral("Der Server hat eine leere Antwort gesendet.");
        QTest::newRow("redirect to another host") << url("/fremd.zip") << int(TKVDownloadFailure::Redirect)
                                                  << QStringLiteral("Der Server leitet zu \"http://localhost:%1/formulare/Sammlung.zip\" weiter; "
                                                                    "Downloads sind nur von \"127.0.0.1\" erlaubt.").arg(m_server.Port());
        QTest::newRow("stalled server") << url("/haengt.zip") << int(TKVDownloadFailure::Timeout)
                                        << QStringLiteral("Der Server hat 0,3 Sekunden lang keine Daten gesendet; der Download wurde abgebrochen.");
        // A non-http address must be rejected as Address before any connection is attempted.
        QTest::newRow("no web address") << QStringLiteral("file:///etc/passwd") << int(TKVDownloadFailure::Address)
                                        << QStringLiteral("\"file:///etc/passwd\" ist keine gültige Internetadresse.");
        // Relies on nothing listening on port 1, so the attempt fails as Connection.
        QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/x.zip") << int(TKVDownloadFailure::Connection)
                                          << QStringLiteral("Konnte den Server nicht erreichen.");
    }
    void failuresKeepTheOldFile()
    {
        QFETCH(QString, address);
        QFETCH(int, failure);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("Sammlung.zip"));
        QVERIFY(writeFile(target, "old collection"));

        TKVDownloadOptions options;
        // 300 ms matches the "0,3 Sekunden" in the stalled row's message; the other rows answer or
        // fail well before it.
        options.timeout = 300ms;
        const TKVDownloadResult result = DownloadFile(QUrl(address), target, options);
        // Compared as int because the data column stores the enum as int.
        QCOMPARE(int(result.failure), failure);
        QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
        QCOMPARE(readFile(target), QByteArray("old collection"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sammlung.zip")});
    }

    // A cancel in the progress display ends the download; the target is not made.
    void cancelEndsTheDownload()
    {
        // A progress object whose step returns false, so the first progress report asks the
        // download to stop.
        struct CancelAtOnce : TKVNoProgress
        {
            bool step(int, const QString &) override { return false; }
        } progress;
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("Sammlung.zip"));
        TKVDownloadOptions options;
        options.progress = &progress;
        const TKVDownloadResult result = DownloadFile(m_server.Url(QStringLiteral("/formulare/Sammlung.zip")), target, options);
        QCOMPARE(result.failure, TKVDownloadFailure::Cancelled);
        // No old file was written here, so the target must not appear at all after the cancel.
        QVERIFY(!QFileInfo::exists(target));
    }

    void targetThatCannotBeWritten()
    {
        // No file can be created under this path in /proc, so the download must fail as Write; no
        // options are passed, so the default timeout applies.
        const TKVDownloadResult result = DownloadFile(m_server.Url(QStringLiteral("/formulare/Sammlung.zip")),
                                                      QStringLiteral("/proc/kein/Ordner/Sammlung.zip"));
        QCOMPARE(result.failure, TKVDownloadFailure::Write);
        QVERIFY(result.error.startsWith(QStringLiteral("Die Datei \"/proc/kein/Ordner/Sammlung.zip\" kann nicht angelegt werden.")));
    }
};

QTEST_GUILESS_MAIN(TestDownloads)
#include "tst_downloads.moc"
