/*
 * Supplies the text of form fields for one pupil record. Four composed names (postal address,
 * guardians' address, salutation and names) are built from several columns. Every other name goes
 * to the record's ColumnText. Lines inside a composed text are separated by CR LF. The helpers
 * only read the record.
 */
#include "forms/KVPupilFields.h"

#include "model/KVFormText.h"

namespace {

const QString kParagraph = QStringLiteral("\r\n");

// The salutation in an address: "Herrn" for "Herr".
QString addressee(const QString &salutation)
{
    // Only the exact text "Herr" changes; any other salutation, including an empty one, is
    // returned unchanged.
    return salutation == QLatin1String("Herr") ? QStringLiteral("Herrn") : salutation;
}

// The words after "Sehr " in a letter's salutation.
QString greeting(const QString &salutation)
{
    if (salutation == QLatin1String("Herr"))
        return QStringLiteral("geehrter Herr");
    if (salutation == QLatin1String("Frau"))
        return QStringLiteral("geehrte Frau");
    // Any other or empty salutation gets the neutral form.
    return QStringLiteral("geehrte(r) Frau/Herr");
}

} // namespace

TKVPupilFields::TKVPupilFields(const TKVRecordText &record)
    : m_record(record)
{
}

std::optional<QString> TKVPupilFields::Text(const QString &name) const
{
    // The composed names are matched as written; a column is found in any case.
    if (name == QLatin1String("Postanschrift"))
        return postalAddress();
    if (name == QLatin1String("PostanschriftEB"))
        return guardiansAddress();
    if (name == QLatin1String("AnredeEB"))
        return guardiansSalutation();
    if (name == QLatin1String("NameEB"))
        return guardiansNames();
    // The composed names take precedence over any column of the same name.
    return m_record.ColumnText(name);
}

QString TKVPupilFields::pupilName() const
{
    return m_record.Text(QStringLiteral("Vorname")) + QLatin1Char(' ') + m_record.Text(QStringLiteral("Name"));
}

QString TKVPupilFields::postalAddress() const
{
    return pupilName() + kParagraph + m_record.Text(QStringLiteral("Strasse")) + kParagraph
           + m_record.Text(QStringLiteral("PLZ")) + QLatin1Char(' ') + m_record.Text(QStringLiteral("Ort"));
}

// Salutations, names, street, postcode and town; the second guardian first.
QString TKVPupilFields::guardiansAddress() const
{
    const QString name1 = m_record.Text(QStringLiteral("EB1Name"));
    const QString name2 = m_record.Text(QStringLiteral("EB2Name"));
    const QString first1 = m_record.Text(QStringLiteral("EB1Vorname"));
    const QString first2 = m_record.Text(QStringLiteral("EB2Vorname"));
    const QString blank = QStringLiteral(" ");
    QString names;
    // There are three cases. With no guardian names there is a general line and then the pupil's
    // name. Different family names list each guardian in full, for example "Eva Roth und Max
    // Weiss". Equal family names share one, for example "Eva und Max Roth".
    if (name1.isEmpty() && name2.isEmpty())
        names = QStringLiteral("An die Erziehungsberechtigten von") + kParagraph + pupilName();
    else if (name1 != name2)
        names = JoinText(JoinText(first2, name2, blank), JoinText(first1, name1, blank), QStringLiteral(" und "));
    else
        names = JoinText(JoinText(first2, first1, QStringLiteral(" und ")), name2, blank);

    // The salutations keep the order of the names, the second guardian first, and sit on the line
    // above them, for example "Frau und Herrn" above "Eva und Max Roth".
    QString address = JoinText(JoinText(addressee(m_record.Text(QStringLiteral("EB2Anrede"))),
                                        addressee(m_record.Text(QStringLiteral("EB1Anrede"))), QStringLiteral(" und ")),
                               names, kParagraph);
    address = JoinText(address, m_record.Text(QStringLiteral("Strasse")), kParagraph);
    address = JoinText(address, m_record.Text(QStringLiteral("PLZ")), kParagraph);
    // Postcode and town share one line: the town is joined with a blank, not a paragraph.
    return JoinText(address, m_record.Text(QStringLiteral("Ort")), blank);
}

// Both guardians are addressed, also when they share a family name.
QString TKVPupilFields::guardiansSalutation() const
{
    const QString name1 = m_record.Text(QStringLiteral("EB1Name"));
    const QString name2 = m_record.Text(QStringLiteral("EB2Name"));
    QString text;
    // The second guardian is greeted first. The first guardian follows after a comma and a line
    // break, with a lower-case "sehr", for example "Sehr geehrte Frau Roth," then "sehr geehrter
    // Herr Roth".
    if (!name2.isEmpty())
        text = QStringLiteral("Sehr ") + greeting(m_record.Text(QStringLiteral("EB2Anrede"))) + QLatin1Char(' ') + name2;
    if (!name1.isEmpty()) {
        const QString second = greeting(m_record.Text(QStringLiteral("EB1Anrede"))) + QLatin1Char(' ') + name1;
        text = text.isEmpty() ? QStringLiteral("Sehr ") + second : text + QLatin1Char(',') + kParagraph + QStringLiteral("sehr ") + second;
    }
    // When neither family name is filled in, the general greeting is used.
    return text.isEmpty() ? QStringLiteral("Sehr geehrte Erziehungsberechtigte") : text;
}

QString TKVPupilFields::guardiansNames() const
{
    const QString name1 = m_record.Text(QStringLiteral("EB1Name"));
    const QString name2 = m_record.Text(QStringLiteral("EB2Name"));
    // Equal names are given once. When both are empty, the pupil's family name is used instead.
    const QString text = name2 == name1 ? name2 : JoinText(name2, name1, QStringLiteral(" und "));
    return text.isEmpty() ? m_record.Text(QStringLiteral("Name")) : text;
}
