#include "exchange/KVXmlTree.h"

#include "exchange/KVExchangeError.h"
#include "exchange/KVXmlSkip.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Most names differ in length: those are passed over without comparing their letters.
bool sameName(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const TKVXmlNode *TKVXmlNode::Child(const QString &childName) const
{
    for (const TKVXmlNode &child : children)
        if (sameName(child.name, childName))
            return &child;
    return nullptr;
}

bool TKVXmlNode::HasValue(const QString &valueName) const
{
    for (const auto &attribute : attributes)
        if (sameName(attribute.first, valueName))
            return true;
    return Child(valueName) != nullptr;
}

QString TKVXmlNode::Value(const QString &valueName) const
{
    for (const auto &attribute : attributes)
        if (sameName(attribute.first, valueName))
            return attribute.second;
    const TKVXmlNode *child = Child(valueName);
    return child ? child->text : QString();
}

QString TKVXmlNode::ValueAt(const QStringList &path) const
{
    const TKVXmlNode *node = this;
    for (qsizetype i = 0; node && i + 1 < path.size(); ++i)
        node = node->Child(path[i]);
    return node && !path.isEmpty() ? node->Value(path.last()) : QString();
}

TKVXmlNode ParseXml(const QByteArray &bytes, const QStringList &skipped)
{
    QXmlStreamReader reader(WithoutElementContent(bytes, skipped));
    // Names such as "ZAD:TR" are plain names: no namespace is declared.
    reader.setNamespaceProcessing(false);
    TKVXmlNode document;
    std::vector<TKVXmlNode *> open{&document};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            TKVXmlNode &parent = *open.back();
            parent.children.emplace_back();
            TKVXmlNode &node = parent.children.back();
            node.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                node.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            if (skipped.contains(node.name, Qt::CaseInsensitive))
                reader.skipCurrentElement();
            else
                open.push_back(&node);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (open.size() > 1)
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || document.children.size() != 1)
        throw TKVExchangeError(QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten. (Die Datei ist kein "
                                              "gültiges XML-Dokument: Fehler in Zeile %1, Spalte %2.)")
                                   .arg(reader.lineNumber())
                                   .arg(reader.columnNumber()));
    return std::move(document.children.front());
}

TKVXmlNode ParseXmlFile(const QString &fileName, const QStringList &skipped)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TKVExchangeError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(fileName)));
    return ParseXml(file.readAll(), skipped);
}
