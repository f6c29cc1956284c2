// A short, fixed run of the fuzz target: every cut-off and every single-byte
// change of a file that uses each kind of value. Cut-off files must be refused.

#include "textmodules/KVTbsFormat.h"

#include <QtEndian>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

int run(const QByteArray &bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// Short, long and UTF-8 strings, integers of one, two and four bytes, and a
// wide string, which only other programs write.
QByteArray sampleFile()
{
    QByteArray file = EncodeTbs({{QStringLiteral("av1"), QStringLiteral("Kurz."), QStringLiteral("AV"), 1, 3, 4},
                                 {QStringLiteral("lang"), QString(300, QLatin1Char('x')), QString(), 200, -129, 70000},
                                 {QStringLiteral("vgs"), QStringLiteral("Verlässliche Grundschule"), QStringLiteral("ZAD")}});
    const QString wide = QStringLiteral("Schüler");
    QByteArray wideString(1, '\x12');
    char count[4];
    qToLittleEndian(quint32(wide.size()), count);
    wideString.append(count, 4);
    for (const QChar c : wide) {
        char unit[2];
        qToLittleEndian(quint16(c.unicode()), unit);
        wideString.append(unit, 2);
    }
    const QByteArray module = QByteArray("\x06\x01w", 3) + wideString + QByteArray("\x06\x00\x02\x00\x02\x00\x02\x00", 8);
    // In front of the list end, which the trailer follows.
    file.insert(file.lastIndexOf('\0', file.size() - 6), module);
    return file;
}

} // namespace

int main()
{
    const QByteArray file = sampleFile();
    if (!DecodeTbs(file) || DecodeTbs(file)->size() != 4) {
        std::fprintf(stderr, "the sample file does not read\n");
        return 1;
    }
    run(file);
    for (qsizetype length = 0; length < file.size(); ++length) {
        if (DecodeTbs(file.left(length))) {
            std::fprintf(stderr, "a file cut off after %lld bytes was read\n", static_cast<long long>(length));
            return 1;
        }
        run(file.left(length));
    }
    for (qsizetype i = 0; i < file.size(); ++i)
        for (const char value : {'\x00', '\x01', '\x02', '\x03', '\x04', '\x06', '\x0C', '\x12', '\x14', '\x7F', '\x80', '\xFF'}) {
            QByteArray changed = file;
            changed[i] = value;
            run(changed);
        }
    return 0;
}
