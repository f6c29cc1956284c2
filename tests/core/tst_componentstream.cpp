/*
 * Checks that the component writer and reader agree on a tagged binary form for integers, strings
 * and lists. Each value starts with a tag byte naming its form, and the writer picks the shortest
 * form that holds the value; written integers and strings are read back and compared. A failed
 * read leaves the reader failing, so later reads fail as well.
 */
#include "core/KVComponentReader.h"
#include "core/KVComponentWriter.h"

#include <QTest>

namespace {

// Turns spaced hex text into bytes, so rows can group bytes by field.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestComponentStream : public QObject
{
    Q_OBJECT

private slots:
    void integersTakeTheSmallestForm_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << 0 << hex("02 00");
        QTest::newRow("-128") << -128 << hex("02 80");
        QTest::newRow("127") << 127 << hex("02 7F");
        // 128 no longer fits a signed byte, so it takes tag 03 and two bytes, low byte first;
        // 40000 needs four bytes under tag 04.
        QTest::newRow("128") << 128 << hex("03 80 00");
        QTest::newRow("-32768") << -32768 << hex("03 00 80");
        QTest::newRow("40000") << 40000 << hex("04 40 9C 00 00");
        QTest::newRow("-40000") << -40000 << hex("04 C0 63 FF FF");
    }

    void integersTakeTheSmallestForm()
    {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        TKVComponentWriter writer;
        writer.writeInteger(value);
        QCOMPARE(writer.bytes(), bytes);
        TKVComponentReader reader(bytes);
        QCOMPARE(reader.readInteger(), std::optional<qint32>(value));
    }

    void stringForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("empty") << QString() << hex("06 00");
        QTest::newRow("255 ASCII") << QString(255, QLatin1Char('a')) << hex("06 FF 61");
        // Up to 255 characters the length takes one byte after tag 06; at 256 it grows to four
        // bytes under tag 0C.
        QTest::newRow("256 ASCII") << QString(256, QLatin1Char('a')) << hex("0C 00 01 00 00 61");
        // The euro sign is written as UTF-8 under tag 14: a four-byte length of 3, then its three
        // bytes.
        QTest::newRow("euro sign") << QStringLiteral("€") << hex("14 03 00 00 00 E2 82 AC");
        // What Windows-1252 cannot hold was never in the old program's texts.
        QTest::newRow("outside Windows-1252") << QStringLiteral("ł") << hex("06 01 3F");
    }

    void stringForms()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, head);
        TKVComponentWriter writer;
        writer.writeString(text);
        QVERIFY(writer.bytes().startsWith(head));
        TKVComponentReader reader(writer.bytes());
        const auto read = reader.readString();
        QVERIFY(read);
        // Only the character outside the single-byte set comes back as '?'; every other row reads
        // back unchanged.
        QCOMPARE(*read, text == QStringLiteral("ł") ? QStringLiteral("?") : text);
    }

    void readsOtherStringForms()
    {
        // UTF-16 "Gä", UTF-8 "ł" narrowed, and an old single-byte "ü".
        TKVComponentReader reader(hex("12 02 00 00 00 47 00 E4 00  14 02 00 00 00 C5 82  06 01 FC"));
        QCOMPARE(reader.readString(), std::optional<QString>(QStringLiteral("Gä")));
        QCOMPARE(reader.readString(), std::optional<QString>(QStringLiteral("?")));
        QCOMPARE(reader.readString(), std::optional<QString>(QStringLiteral("ü")));
    }

    void errorsStopReading()
    {
        TKVComponentReader wrongTag(hex("07 00 06 00"));
        QVERIFY(!wrongTag.readString());
        QVERIFY(!wrongTag.readString()); // no recovery after an error

        // A length larger than the bytes left is an error, not a short read.
        TKVComponentReader tooLong(hex("0C FF FF FF FF 61"));
        QVERIFY(!tooLong.readString());

        TKVComponentReader stringForInteger(hex("06 00"));
        QVERIFY(!stringForInteger.readInteger());

        // An empty list: after its end no bytes are left, so atListEnd turns false and a second
        // readListEnd fails.
        TKVComponentReader list(hex("01 00"));
        QVERIFY(list.readListStart());
        QVERIFY(list.atListEnd());
        QVERIFY(list.readListEnd());
        QVERIFY(!list.atListEnd());
        QVERIFY(!list.readListEnd());
    }
};

QTEST_GUILESS_MAIN(TestComponentStream)
#include "tst_componentstream.moc"
