/*
 * Maps placeholder names to functions that read a TKVBrief, so letters can ask for a value by
 * name. Most names return one member unchanged. Datum is formatted as text, Briefanrede and
 * AbsenderAdresszeile fall back to fixed text when empty, and an empty EmpfängerPostanschrift is
 * composed from the recipient's parts. The table is built once, on the first LetterFieldText call,
 * and shared by every later call.
 */
#include "model/KVFormText.h"
#include "model/kvBrief.h"

#include <QHash>

#include <functional>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

using FieldText = std::function<QString(const TKVBrief &)>;

// The recipient's address when none is given as a whole: names, street (not
// for a post-office box), then country, postcode and town.
QString composedAddress(const TKVBrief &letter)
{
    QString lines;
    for (const QString &line : {letter.EmpfängerAnrede, letter.EmpfängerName1, letter.EmpfängerName2, letter.EmpfängerName3})
        lines = JoinText(lines, line, kLineBreak);
    // The street line is left out whenever any name line contains "Postfach".
    if (!lines.contains(QLatin1String("Postfach")))
        lines = JoinText(lines, JoinText(letter.EmpfängerStrasse, letter.EmpfängerHausNr, QStringLiteral(" ")), kLineBreak);
    // Country "D" is dropped, so a domestic address ends with postcode and town. Any other country
    // code comes before the postcode with one space between them, and the town follows after two
    // spaces.
    const QString country = letter.EmpfängerStaat == QLatin1String("D") ? QString() : letter.EmpfängerStaat;
    const QString lastLine = JoinText(JoinText(country, letter.EmpfängerPLZ, QStringLiteral(" ")), letter.EmpfängerOrt,
                                      QStringLiteral("  "));
    return JoinText(lines, lastLine, kLineBreak);
}

QHash<QString, FieldText> makeFields()
{
    using B = TKVBrief;
    QHash<QString, FieldText> fields;
    const std::pair<const char *, QString B::*> members[] = {
        {"Versandart", &B::Versandart},
        {"Ort", &B::Ort},
        {"Kopfzeile1", &B::Kopfzeile1},
        {"Kopfzeile2", &B::Kopfzeile2},
        {"Betreff", &B::Betreff},
        {"Bearbeiter", &B::Bearbeiter},
        {"IhrZeichen", &B::IhrZeichen},
        {"MeinZeichen", &B::MeinZeichen},
        {"AbsenderTelefon", &B::AbsenderTelefon},
        {"AbsenderFax", &B::AbsenderFax},
        {"AbsenderEMail", &B::AbsenderEMail},
        {"AbsenderInternet", &B::AbsenderInternet},
        {"EmpfängerAnrede", &B::EmpfängerAnrede},
        {"EmpfängerName1", &B::EmpfängerName1},
        {"EmpfängerName2", &B::EmpfängerName2},
        {"EmpfängerName3", &B::EmpfängerName3},
        {"EmpfängerStrasse", &B::EmpfängerStrasse},
        {"EmpfängerHausNr", &B::EmpfängerHausNr},
        {"EmpfängerStaat", &B::EmpfängerStaat},
        {"EmpfängerPLZ", &B::EmpfängerPLZ},
        {"EmpfängerOrt", &B::EmpfängerOrt},
        {"EmpfängerTelefon", &B::EmpfängerTelefon},
        {"EmpfängerFax", &B::EmpfängerFax},
        {"Grussformel", &B::Grussformel},
    };
    for (const auto &[name, text] : members)
        fields.insert(QString::fromUtf8(name), [text](const B &letter) { return letter.*text; });
    fields.insert(QStringLiteral("Datum"), [](const B &letter) { return FormatDateText(letter.Datum, QStringLiteral("dd.mm.yyyy")); });
    fields.insert(QStringLiteral("Briefanrede"), [](const B &letter) {
        // An empty salutation yields the general "Sehr geehrte Damen und Herren".
        return letter.Briefanrede.isEmpty() ? QStringLiteral("Sehr geehrte Damen und Herren") : letter.Briefanrede;
    });
    fields.insert(QStringLiteral("AbsenderAdresszeile"), [](const B &letter) {
        return letter.AbsenderAdresszeile.isEmpty() ? QStringLiteral("*** Adresszeile ***") : letter.AbsenderAdresszeile;
    });
    fields.insert(QStringLiteral("EmpfängerPostanschrift"), [](const B &letter) {
        // A postal address given as a whole always takes precedence over the composed one.
        return letter.EmpfängerPostanschrift.isEmpty() ? composedAddress(letter) : letter.EmpfängerPostanschrift;
    });
    return fields;
}

} // namespace

QString TKVBrief::LetterFieldText(const QString &name, const QString &defaultText) const
{
    // A function-local static, initialized once even if several threads call at the same time.
    static const QHash<QString, FieldText> fields = makeFields();
    const auto found = fields.constFind(name);
    // The lookup is exact and case-sensitive, umlauts included; an unknown name such as
    // "Unbekannt" returns defaultText unchanged.
    return found == fields.cend() ? defaultText : (*found)(*this);
}
