/*
 * Builds and queries an in-memory element tree for the exchange imports. ParseXmlFile opens the
 * file and checks its size. ParseXml first empties the skipped elements' content with
 * WithoutElementContent, then builds nodes with a stack of open parents, limits depth and text
 * length, and requires exactly one root element. Lookups on a node compare names without case,
 * look at attributes before children, and return the first child of a name.
 */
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

const QString kNoData = QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten.");

} // namespace

// Each node's children are moved into pending before the node is destroyed, so destroying a node
// never recurses. Stack use stays the same however deep the tree is.
TKVXmlNode::~TKVXmlNode()
{
    // The children of the children are moved into one flat list before they go.
    std::vector<TKVXmlNode> pending = std::move(children);
    while (!pending.empty()) {
        // The children are moved out before pop_back, because pop_back destroys that node.
        std::vector<TKVXmlNode> grandChildren = std::move(pending.back().children);
        pending.pop_back();
        for (TKVXmlNode &child : grandChildren)
            pending.push_back(std::move(child));
    }
}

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
    // This is true even for an empty attribute or an empty element, as long as the name is
    // present.
    return Child(valueName) != nullptr;
}

QString TKVXmlNode::Value(const QString &valueName) const
{
    for (const auto &attribute : attributes)
        if (sameName(attribute.first, valueName))
            return attribute.second;
    const TKVXmlNode *child = Child(valueName);
    // An attribute wins over a child element of the same name.
    return child ? child->text : QString();
}

QString TKVXmlNode::ElementText(const QString &childName) const
{
    const TKVXmlNode *child = Child(childName);
    return child ? child->text : QString();
}

QString TKVXmlNode::ValueAt(const QStringList &path) const
{
    const TKVXmlNode *node = this;
    // Every entry but the last names a child, and the last names a value. For example, {"Person",
    // "Name"} finds the child Person and then its Name value; an empty path or a missing child
    // gives an empty string.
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
    // The stack starts at a node that stands for the document, so the root element becomes that
    // node's only child.
    std::vector<TKVXmlNode *> open{&document};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            TKVXmlNode &parent = *open.back();
            // Growing parent.children can move earlier siblings, but those are already closed. The
            // pointers in open lead only to ancestors, whose vectors do not grow while a
            // descendant is open.
            parent.children.emplace_back();
            TKVXmlNode &node = parent.children.back();
            node.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                node.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            // A skipped element stays as a node with its attributes but no content.
            // skipCurrentElement consumes its end tag too, so the node is never pushed onto open
            // or popped from it.
            if (skipped.contains(node.name, Qt::CaseInsensitive))
                reader.skipCurrentElement();
            else if (open.size() > size_t(XmlMaxDepth))
                throw TKVExchangeError(QStringLiteral("%1 (Die Elemente sind tiefer als %2 Ebenen verschachtelt.)")
                                           .arg(kNoData)
                                           .arg(XmlMaxDepth));
            else
                open.push_back(&node);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root is dropped. One element's text pieces, including whitespace
            // between its children, are appended until XmlMaxText characters.
            if (open.size() > 1 && open.back()->text.size() < XmlMaxText)
                open.back()->text += reader.text().left(XmlMaxText - open.back()->text.size());
            break;
        default:
            break;
        }
    }
    // Any reader error, or a document without exactly one root, refuses the file and reports the
    // reader's position.
    if (reader.hasError() || document.children.size() != 1)
        throw TKVExchangeError(QStringLiteral("%1 (Die Datei ist kein gültiges XML-Dokument: Fehler in Zeile %2, Spalte %3.)")
                                   .arg(kNoData)
                                   .arg(reader.lineNumber())
                                   .arg(reader.columnNumber()));
    return std::move(document.children.front());
}

TKVXmlNode ParseXmlFile(const QString &fileName, const QStringList &skipped)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TKVExchangeError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(fileName)));
    // The size is checked before readAll, so an oversized file is never loaded; the reported MB is
    // rounded down by integer division.
    if (file.size() > XmlMaxFileSize)
        throw TKVExchangeError(QStringLiteral("%1 (Die Datei ist mit %2 MB viel größer als die Daten einer Schule.)")
                                   .arg(kNoData)
                                   .arg(file.size() / (1024 * 1024)));
    return ParseXml(file.readAll(), skipped);
}
