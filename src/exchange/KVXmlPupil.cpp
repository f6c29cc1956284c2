/*
 * Wraps one pupil node so that its values can be read with the checks that refuse a file. Text and
 * Has look a name up as an attribute or as a child element, depending on the optional attributes
 * list. Date, Number and Photo throw through refuse, whose message names the pupil by m_who. m_who
 * is built at construction from the name and first name paths.
 */
#include "exchange/KVXmlPupil.h"

#include "exchange/KVExchangeError.h"
#include "exchange/KVXmlDate.h"

// m_node is kept as a reference, so the node must outlive this object; m_who joins the two values
// as "Name, Vorname".
TKVXmlPupil::TKVXmlPupil(const TKVXmlNode &node, const QStringList &namePath, const QStringList &vornamePath,
                         std::optional<QStringList> attributes)
    : m_node(node)
    , m_attributes(std::move(attributes))
    , m_who(node.ValueAt(namePath) + QStringLiteral(", ") + node.ValueAt(vornamePath))
{
}

bool TKVXmlPupil::mayBeAttribute(const QString &name) const
{
    // Without a list, any name may be an attribute; with a list, only the listed names may be,
    // compared without case.
    return !m_attributes || m_attributes->contains(name, Qt::CaseInsensitive);
}

QString TKVXmlPupil::Text(const QString &name) const
{
    // Value looks at attributes first and then at a child element; ElementText only looks at the
    // child element.
    return mayBeAttribute(name) ? m_node.Value(name) : m_node.ElementText(name);
}

bool TKVXmlPupil::Has(const QString &name) const
{
    return mayBeAttribute(name) ? m_node.HasValue(name) : m_node.Child(name) != nullptr;
}

TKVDate TKVXmlPupil::DateOf(const QString &text, const QString &element) const
{
    bool ok = true;
    // The text is trimmed first, so whitespace around a date inside its element does not refuse
    // the file.
    const double value = ReadXmlDateTime(text.trimmed(), ok);
    if (!ok)
        refuse(QStringLiteral("Das Datum \"%1\" im Element %2 ist kein gültiges Datum.").arg(text, element));
    return TKVDate(value);
}

QVariant TKVXmlPupil::NumberOf(const QString &text, const QString &element) const
{
    const QString number = text.trimmed();
    // An empty number gives an invalid QVariant, which callers turn into 0 with toInt. For
    // example, " 12 " gives 12 and "12a" refuses the file.
    if (number.isEmpty())
        return {};
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok)
        refuse(QStringLiteral("Der Wert \"%1\" im Element %2 ist keine Zahl.").arg(number, element));
    return value;
}

QByteArray TKVXmlPupil::Photo() const
{
    QByteArray base64 = Text(QStringLiteral("Bild")).toLatin1();
    // Base64 wrapped over several lines would fail the strict decode below, so all blanks and line
    // breaks are removed first.
    base64.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        refuse(QStringLiteral("Das Foto im Element Bild ist nicht lesbar."));
    return decoded.decoded;
}

void TKVXmlPupil::refuse(const QString &reason) const
{
    throw TKVExchangeError(QStringLiteral("Die ausgewählte XML-Datei kann nicht eingelesen werden. Schüler %1: %2 "
                                          "Es wurden keine Daten übernommen.")
                               .arg(m_who, reason));
}
