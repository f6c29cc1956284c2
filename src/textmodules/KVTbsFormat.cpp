#include "textmodules/KVTbsFormat.h"

#include "core/KVComponentReader.h"
#include "core/KVComponentWriter.h"

namespace {

std::optional<TKVTextbaustein> readModule(TKVComponentReader &reader)
{
    TKVTextbaustein module;
    for (QString *text : {&module.Code, &module.Text, &module.Area}) {
        const std::optional<QString> value = reader.readString();
        if (!value)
            return std::nullopt;
        *text = *value;
    }
    for (int *number : {&module.Level, &module.FromYearGroup, &module.ToYearGroup}) {
        const std::optional<qint32> value = reader.readInteger();
        if (!value)
            return std::nullopt;
        *number = *value;
    }
    return module;
}

} // namespace

QString TbsHeader()
{
    return QStringLiteral("Textbausteine - V1");
}

QByteArray EncodeTbs(const std::vector<TKVTextbaustein> &modules)
{
    TKVComponentWriter writer;
    writer.writeString(TbsHeader());
    writer.writeListStart();
    for (const TKVTextbaustein &module : modules) {
        writer.writeString(module.Code);
        writer.writeString(module.Text);
        writer.writeString(module.Area);
        writer.writeInteger(module.Level);
        writer.writeInteger(module.FromYearGroup);
        writer.writeInteger(module.ToYearGroup);
    }
    writer.writeListEnd();
    writer.writeString(QStringLiteral("ENDE"));
    return writer.bytes();
}

std::optional<std::vector<TKVTextbaustein>> DecodeTbs(const QByteArray &bytes)
{
    TKVComponentReader reader(bytes);
    if (reader.readString() != TbsHeader() || !reader.readListStart())
        return std::nullopt;
    std::vector<TKVTextbaustein> modules;
    while (!reader.atListEnd()) {
        std::optional<TKVTextbaustein> module = readModule(reader);
        if (!module)
            return std::nullopt;
        modules.push_back(std::move(*module));
    }
    reader.readListEnd();
    // The trailer's value does not matter, but a file that ends before it is damaged.
    if (!reader.readString())
        return std::nullopt;
    return modules;
}
