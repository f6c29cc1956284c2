#pragma once
// An XML document read into a small tree of elements, for the imports that
// look values up by name: element names are compared without regard to case,
// the first occurrence counts, and a named value is looked for among the
// attributes first, then among the child elements.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

class TKVXmlNode
{
public:
    TKVXmlNode() = default;
    TKVXmlNode(const TKVXmlNode &) = default;
    TKVXmlNode(TKVXmlNode &&) noexcept = default;
    TKVXmlNode &operator=(const TKVXmlNode &) = default;
    TKVXmlNode &operator=(TKVXmlNode &&) noexcept = default;
    // Frees deep trees without recursion.
    ~TKVXmlNode();

    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text; // the element's own character data
    std::vector<TKVXmlNode> children;

    // The first child element of that name; nullptr when there is none.
    const TKVXmlNode *Child(const QString &childName) const;
    // The attribute, else the text of the first child element; empty when neither exists.
    QString Value(const QString &valueName) const;
    bool HasValue(const QString &valueName) const;
    // The text of the first child element of that name; attributes are not looked at.
    QString ElementText(const QString &childName) const;
    // The value below a path of child elements, e.g. {"person", "adressen", "adresse", "ort", "plz"}.
    QString ValueAt(const QStringList &path) const;
};

// Elements nested deeper than this refuse the document: no exchange file
// comes near it, and the tree stays small enough to walk.
constexpr int XmlMaxDepth = 256;
// An element's text is cut here: far above any value of a pupil (a photo in
// Base64 included), and it keeps an oversized file from filling the memory.
constexpr qsizetype XmlMaxText = 8 * 1024 * 1024;
// Files above this size are refused before they are read: a whole school
// with its photos stays far below it.
constexpr qint64 XmlMaxFileSize = 256 * 1024 * 1024;

// Throws TKVExchangeError with a German message when the bytes are not a
// well-formed XML document or nest too deep. The content of elements named
// in `skipped` is not read (an import that never uses it saves the time and
// the memory).
TKVXmlNode ParseXml(const QByteArray &bytes, const QStringList &skipped = {});
// The same for a file; a file that cannot be read or is too large is an error as well.
TKVXmlNode ParseXmlFile(const QString &fileName, const QStringList &skipped = {});
