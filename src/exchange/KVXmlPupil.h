#pragma once
// The values of one pupil element of an XML import, read with the checks
// that refuse a file: a date that names no real day, a number that is none,
// a photo that does not decode. The refusal names the pupil.

#include "core/KVDate.h"
#include "exchange/KVXmlTree.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

class TKVXmlPupil
{
public:
    // name and vorname: the element's values that name the pupil in a refusal.
    // attributes: the values that may also be attributes of the pupil's
    // element; without a list, every value may.
    TKVXmlPupil(const TKVXmlNode &node, const QStringList &namePath = {QStringLiteral("Name")},
                const QStringList &vornamePath = {QStringLiteral("Vorname")},
                std::optional<QStringList> attributes = std::nullopt);

    const TKVXmlNode &Node() const { return m_node; }
    QString Text(const QString &name) const;
    bool Has(const QString &name) const;

    // A date of the exchange file's layout; 0 for none.
    TKVDate Date(const QString &name) const { return DateOf(Text(name), name); }
    TKVDate DateOf(const QString &text, const QString &element) const;
    // A missing or empty number gives no value.
    QVariant Number(const QString &name) const { return NumberOf(Text(name), name); }
    QVariant NumberOf(const QString &text, const QString &element) const;
    QByteArray Photo() const;

private:
    [[noreturn]] void refuse(const QString &reason) const;
    bool mayBeAttribute(const QString &name) const;

    const TKVXmlNode &m_node;
    std::optional<QStringList> m_attributes;
    QString m_who;
};
