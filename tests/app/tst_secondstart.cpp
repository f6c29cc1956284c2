// A second start of the program: the running one is found before anything is
// asked, even while it still waits for its program password, and the second
// start says so instead of ending silently.

#include "KVScriptedPrompts.h"
#include "core/KVInstanceGuard.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "safety/KVPasswordFile.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <system_error>

namespace {

const QString kApplicationTitle = QStringLiteral("Deredozidivozidivevirev GS NI");
constexpr int kStartTimeoutMs = 20000;

bool listens(const QString &serverName)
{
    QLocalSocket probe;
    probe.connectToServer(serverName);
    return probe.waitForConnected(200);
}

} // namespace

class TestSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void secondStartFindsTheFirstBeforeItsPassword();
};

void TestSecondStart::secondStartFindsTheFirstBeforeItsPassword()
{
    // A program file of its own (not a link, which the program would follow),
    // so that its password file belongs to this test.
    QTemporaryDir dir;
    const QString program = JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung"));
    std::error_code linkError;
    std::filesystem::create_hard_link(KV_PROGRAM, QFile::encodeName(program).toStdString(), linkError);
    QVERIFY(!linkError || QFile::copy(QStringLiteral(KV_PROGRAM), program));
    {
        TKVProg prog(program);
        InstallPasswordFile(prog);
        prog.Passwords().SetProgramPassword(QStringLiteral("geheim"));
        QVERIFY(prog.Passwords().Save());
    }

    const QString serverName = TKVInstanceGuard(kApplicationTitle).ServerName();
    QVERIFY2(!listens(serverName), "another instance runs already");
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program, {QStringLiteral("--data-folder"), JoinPath(dir.path(), QStringLiteral("Daten"))});
    QVERIFY(first.waitForStarted());
    const auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    // The first start waits at its password question and still answers a second one.
    QTRY_VERIFY_WITH_TIMEOUT(listens(serverName) || first.state() == QProcess::NotRunning, kStartTimeoutMs);
    QCOMPARE(first.state(), QProcess::Running);

    TKVPromptScope prompts;
    TKVInstanceGuard second(kApplicationTitle);
    QVERIFY(!second.Acquire());
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().kind, QStringLiteral("message"));
    QCOMPARE(prompts->shown().first().text, QStringLiteral("Das Programm läuft bereits"));
    QCOMPARE(first.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
