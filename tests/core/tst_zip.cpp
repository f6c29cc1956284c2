// ZIP files: what is written reads back whole (and opens in another program),
// a failed or cancelled write leaves the earlier file, damaged archives and
// wrong passwords are told apart, and entry names are checked.

#include "core/KVProgress.h"
#include "core/KVZip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

class CancelAt : public TKVProgress
{
public:
    void start(const QString &, int) override {}
    bool step(int, const QString & = {}) override { return ++m_steps < 2; }
    void finish() override {}

private:
    int m_steps = 0;
};

QByteArray fileContent(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestZip : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void cancelledOrFailedWriteKeepsEarlierFile();
    void damagedArchivesAndPasswordsAreToldApart();
    void entryNames_data();
    void entryNames();

private:
    QTemporaryDir m_folder;
};

void TestZip::roundTrip_data()
{
    QTest::addColumn<TKVZipEncryption>("encryption");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << TKVZipEncryption::None << QString();
    QTest::newRow("pkware") << TKVZipEncryption::Pkware << QStringLiteral("geheim");
    QTest::newRow("aes") << TKVZipEncryption::Aes256 << QStringLiteral("gehëim");
}

void TestZip::roundTrip()
{
    QFETCH(TKVZipEncryption, encryption);
    QFETCH(QString, password);
    const QString source = m_folder.filePath(QStringLiteral("Zeugnisse.dat"));
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += QByteArray::number(i) + ' ';
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(big);
    }
    const QString archive = m_folder.filePath(QStringLiteral("Sicherung.zip"));
    {
        TKVZipWriter zip(archive);
        QVERIFY2(zip.isOpen(), qPrintable(zip.errorString()));
        zip.setEncryption(encryption, password);
        QVERIFY(zip.addFile(QStringLiteral("Schule/Zeugnisse.dat"), source));
        QVERIFY(zip.addData(QStringLiteral("Größe.txt"), QByteArray("Müller"), false));
        QVERIFY(zip.addData(QStringLiteral("leer.txt"), QByteArray()));
        zip.setComment(QStringLiteral("DAZ1-Formulare"));
        QVERIFY2(zip.close(), qPrintable(zip.errorString()));
    }
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".parts-")), QStringList());

    TKVZipReader reader;
    QVERIFY2(reader.open(archive, password), qPrintable(reader.errorString()));
    QCOMPARE(reader.comment(), QStringLiteral("DAZ1-Formulare"));
    QCOMPARE(reader.entries().size(), 3);
    QCOMPARE(reader.entries().at(0).encrypted, encryption != TKVZipEncryption::None);
    QCOMPARE(reader.entries().at(0).size, qint64(big.size()));
    QVERIFY(reader.entries().at(0).compressedSize < big.size());
    QByteArray data;
    QVERIFY(reader.read(reader.indexOf(QStringLiteral("Größe.txt")), data));
    QCOMPARE(data, QByteArray("Müller"));
    const QString extracted = m_folder.filePath(QStringLiteral("zurück.dat"));
    QVERIFY(reader.extract(0, extracted));
    QCOMPARE(fileContent(extracted), big);
    TKVNoProgress progress;
    QVERIFY(reader.verify(progress, 0, 100));

    // Another program reads it as well (unzip knows no AES).
    if (encryption != TKVZipEncryption::Aes256) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-P"), password.isEmpty() ? QStringLiteral("x") : password, archive});
        QVERIFY(unzip.waitForFinished(20000));
        QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
    }
}

void TestZip::cancelledOrFailedWriteKeepsEarlierFile()
{
    const QString archive = m_folder.filePath(QStringLiteral("alt.zip"));
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    {
        TKVZipWriter zip(archive);
        QVERIFY(zip.addData(QStringLiteral("a.txt"), QByteArray(4 << 20, 'a')));
        QVERIFY(zip.addData(QStringLiteral("b.txt"), QByteArray(4 << 20, 'b')));
        CancelAt cancel;
        QVERIFY(!zip.close(cancel, 0, 100));
        QCOMPARE(zip.fault(), TKVZipFault::Cancelled);
        QVERIFY(zip.errorString().isEmpty());
    }
    {
        TKVZipWriter zip(archive);
        QVERIFY(!zip.addFile(QStringLiteral("fehlt.txt"), m_folder.filePath(QStringLiteral("gibt-es-nicht"))) || !zip.close());
        QVERIFY(!zip.errorString().isEmpty());
    }
    {
        TKVZipWriter zip(archive); // nothing added: libzip would delete the file
        QVERIFY(!zip.close());
    }
    QCOMPARE(fileContent(archive), QByteArray("earlier"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".parts-")), QStringList());

    TKVZipWriter toFolder(m_folder.path());
    QVERIFY(!toFolder.isOpen());
    QVERIFY(!toFolder.errorString().isEmpty());
}

void TestZip::damagedArchivesAndPasswordsAreToldApart()
{
    const QString archive = m_folder.filePath(QStringLiteral("geschützt.zip"));
    {
        TKVZipWriter zip(archive);
        zip.setEncryption(TKVZipEncryption::Pkware, QStringLiteral("richtig"));
        QByteArray text;
        for (int i = 0; i < 5000; ++i)
            text += QByteArray::number(i * 7919);
        QVERIFY(zip.addData(QStringLiteral("daten.txt"), text));
        QVERIFY(zip.close());
    }
    TKVZipReader reader;
    QByteArray data;
    QVERIFY(reader.open(archive, QStringLiteral("falsch")));
    QVERIFY(!reader.read(0, data));
    QCOMPARE(reader.fault(), TKVZipFault::Password);
    QVERIFY(reader.open(archive));
    QVERIFY(!reader.read(0, data));
    QCOMPARE(reader.fault(), TKVZipFault::Password);

    const QByteArray whole = fileContent(archive);
    const QString truncated = m_folder.filePath(QStringLiteral("abgeschnitten.zip"));
    {
        QFile file(truncated);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() / 2));
    }
    QVERIFY(!reader.open(truncated, QStringLiteral("richtig")));
    QCOMPARE(reader.fault(), TKVZipFault::NoArchive);

    // A flipped byte inside the data: the entry lists, but reading it fails.
    QByteArray flipped = whole;
    flipped[60] = char(flipped[60] ^ 0x55);
    const QString damaged = m_folder.filePath(QStringLiteral("beschädigt.zip"));
    {
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(flipped);
    }
    QVERIFY(reader.open(damaged, QStringLiteral("richtig")));
    const QString target = m_folder.filePath(QStringLiteral("ziel.txt"));
    QVERIFY(!reader.extract(0, target));
    QVERIFY(reader.fault() == TKVZipFault::Damaged || reader.fault() == TKVZipFault::Password);
    QVERIFY(!QFile::exists(target));
    TKVNoProgress progress;
    QVERIFY(!reader.verify(progress, 0, 1));
    QVERIFY(!reader.open(m_folder.filePath(QStringLiteral("fehlt.zip"))));
    QCOMPARE(reader.fault(), TKVZipFault::Io);
}

void TestZip::entryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::addColumn<bool>("bare");
    QTest::newRow("bare") << "F1.stv" << "F1.stv" << true;
    QTest::newRow("folder") << "Schule/Laufbahnempfehlung.dat" << "Schule/Laufbahnempfehlung.dat" << false;
    QTest::newRow("backslashes") << "Schule\\Fotos\\a.jpg" << "Schule/Fotos/a.jpg" << false;
    QTest::newRow("dot parts") << "./Schule//a.dat" << "Schule/a.dat" << false;
    QTest::newRow("parent") << "../a.dat" << QString() << false;
    QTest::newRow("parent inside") << "Schule/../../a.dat" << QString() << false;
    QTest::newRow("parent backslash") << "..\\a.dat" << QString() << false;
    QTest::newRow("absolute") << "/etc/passwd" << QString() << false;
    QTest::newRow("absolute backslash") << "\\Windows\\a.dll" << QString() << false;
    QTest::newRow("drive") << "C:\\a.dat" << QString() << false;
    QTest::newRow("drive relative") << "c:a.dat" << QString() << false;
    QTest::newRow("folder entry") << "Schule/" << QString() << false;
    QTest::newRow("empty") << "" << QString() << false;
    QTest::newRow("dots in name") << "..a.dat" << "..a.dat" << true;
}

void TestZip::entryNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QFETCH(bool, bare);
    QCOMPARE(KVZipEntryName::SafeRelativePath(name), safe);
    QCOMPARE(KVZipEntryName::SafeRelativePath(name).isNull(), safe.isNull());
    QCOMPARE(KVZipEntryName::IsBareName(name), bare);
}

QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
