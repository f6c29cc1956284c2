#include "textmodules/KVOldModuleFile.h"

#include "core/KVCodePage.h"
#include "textmodules/KVTextbau.h"

#include <QFile>

#include <array>

namespace {

struct ModuleFileKind
{
    QStringList headers;
    // The areas of the blocks m = 0–49, 50–99, …, 300–349, then of every later line.
    std::array<const char *, 8> areas;
};

const std::array<ModuleFileKind, 7> &fileKinds()
{
    static const std::array<ModuleFileKind, 7> kinds = {{
        {{QStringLiteral("Textbausteine z12-V2")}, {"AV", "IN", "LS", "SR", "MA", "BM", "SV", "ZG"}},
        {{QStringLiteral("Textbausteine z34-V2")}, {"AV", "AG", "IN", "BM", "SV", "ZG", "ZG", "ZG"}},
        {{QStringLiteral("Textbausteine zOS-V2")}, {"WU", "BM", "GT", "AV", "SV", "ZG", "ZG", "ZG"}},
        {{QStringLiteral("Textbausteine zHS-V2"), QStringLiteral("Textbausteine zRS-V2"),
          QStringLiteral("Textbausteine zGY-V2")},
         {"AG", "BM", "AV", "SV", "ZG", "ZG", "ZG", "ZG"}},
        {{QStringLiteral("Textbausteine zSoS1-V3")}, {"AVSV", "IN", "LS", "SR", "MA", "BM", "ZG", "ZG"}},
        {{QStringLiteral("Textbausteine zSoS5-V3")}, {"AVSV", "DEMA", "IN", "BM", "ZG", "ZG", "ZG", "ZG"}},
        {{QStringLiteral("Textbausteine zSoS7-V3")}, {"AG", "BM", "AVSV", "ZG", "ZG", "ZG", "ZG", "ZG"}},
    }};
    return kinds;
}

const ModuleFileKind *kindOfHeader(const QString &header)
{
    for (const ModuleFileKind &kind : fileKinds())
        if (kind.headers.contains(header))
            return &kind;
    return nullptr;
}

// Blanks and control characters at both ends go, as the old program trimmed.
QString trimmedLine(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && line[end - 1].unicode() <= ' ')
        --end;
    return line.mid(begin, end - begin);
}

// The old program's placeholders, renamed to this program's.
QString modernPlaceholders(QString text)
{
    return text.replace(QStringLiteral("<Vorname>"), QStringLiteral("<Schülervorname>"))
        .replace(QStringLiteral("<Name>"), QStringLiteral("<Schülername>"))
        .replace(QStringLiteral("<Konfdat>"), QStringLiteral("<Konferenzdatum>"));
}

} // namespace

bool ImportOldModuleFile(TKVTextbausteine &collection, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = DecodeText(file.readAll()).split(QLatin1Char('\n'));
    if (file.error() != QFileDevice::NoError)
        return false;
    const ModuleFileKind *kind = kindOfHeader(trimmedLine(lines.first()));
    if (!kind)
        return false;
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QString text = modernPlaceholders(trimmedLine(lines[n]));
        const QString code = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        if (text.isEmpty() || !collection.TextOfCode(code).isEmpty())
            continue;
        const qsizetype block = std::min<qsizetype>((n - 2) / 50, 7);
        collection.AddOrReplace(code, text, 0, QString::fromLatin1(kind->areas[block]));
    }
    return true;
}
