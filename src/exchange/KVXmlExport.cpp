#include "exchange/KVXmlExport.h"

#include "core/KVOutputGuard.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVWriteFailure.h"
#include "exchange/KVXmlDate.h"
#include "model/Data.h"

#include <QXmlStreamWriter>

namespace {

constexpr int kBase64Line = 76;
// The prefix of the recommendation's elements; the names keep it as the
// reading programs know them, and the declaration lets namespace-aware readers parse the file.
const QString kZadPrefix = QStringLiteral("ZAD");
const QString kZadNamespace = QStringLiteral("urn:laufbahnempfehlung:zad");

// The school's fields in the order and under the names of the file.
const QList<QPair<const char *, const char *>> kPupilElements{
    {"Name", "Name"},           {"Vorname", "Vorname"},   {"Geschlecht", "Geschlecht"},
    {"Geburtsdatum", nullptr},  {"Geburtsort", "Geburtsort"}, {"Staat", "Staat"},
    {"Religion", "Religion"},   {"PLZ", "PLZ"},           {"Ort", "Ort"},
    {"Strasse", "Strasse"},     {"Telefon", "Telefon"},   {"EMail", "EMail"},
    {"Stufe", nullptr},         {"Klasse", "Klasse"},     {"Schulempfehlung", "EM_SF"},
    {"Bemerkungen", "Notizen"}, {"EB1Anrede", "EB1Anrede"}, {"EB1Name", "EB1Name"},
    {"EB1Vorname", "EB1Vorname"}, {"EB2Anrede", "EB2Anrede"}, {"EB2Name", "EB2Name"},
    {"EB2Vorname", "EB2Vorname"}};

enum class TKVXmlKind { Text, Date, Time };

struct TKVXmlValue
{
    const char *element;
    const char *field;
    TKVXmlKind kind;
};

const QList<TKVXmlValue> kRecommendationElements{
    {"ZAD:Schuljahr", "Schuljahr", TKVXmlKind::Text}, {"ZAD", "EM_SF", TKVXmlKind::Text},
    {"ZAD:TR", "HJ_SF", TKVXmlKind::Text},           {"ZAD:EW", "EW_SF", TKVXmlKind::Text},
    {"ZAD:AM", "AM_SF", TKVXmlKind::Text},           {"ZAD:RM", "RM_SF", TKVXmlKind::Text},
    {"ZAD:Datum", "EM_Datum", TKVXmlKind::Date},     {"ZAD:TRDatum", "HJ_Datum", TKVXmlKind::Date},
    {"ZAD:EGDatum", "EG_Datum", TKVXmlKind::Date},   {"ZAD:EGZeit", "EG_Zeit", TKVXmlKind::Time},
    {"ZAD:Schule", "EM_Schule", TKVXmlKind::Text},   {"ZAD:EWSchule", "EW_Schule", TKVXmlKind::Text},
    {"ZAD:AMSchule", "AM_Schule", TKVXmlKind::Text}, {"ZAD:Begruendung", "Beurteilung", TKVXmlKind::Text}};

class TKVPupilRow
{
public:
    explicit TKVPupilRow(const TKVStatement &statement)
        : m_statement(statement)
    {
    }
    QVariant Value(const char *field) const
    {
        const TKVTableSchema &schema = StudentTableSchema();
        const int index = schema.FieldIndex(QString::fromLatin1(field));
        return schema.Field(index).FromStorage(m_statement.Column(index));
    }
    QString Text(const char *field) const { return Value(field).toString(); }

private:
    const TKVStatement &m_statement;
};

QString base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QStringList lines;
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line)
        lines << QString::fromLatin1(encoded.mid(at, kBase64Line));
    return lines.join(QLatin1Char('\n'));
}

void writePupil(QXmlStreamWriter &xml, const TKVPupilRow &row)
{
    xml.writeStartElement(QStringLiteral("Schuelerdaten"));
    xml.writeAttribute(QStringLiteral("ID"), row.Text("ID"));
    xml.writeAttribute(QStringLiteral("SNR"), row.Text("SNR"));
    for (const auto &[element, field] : kPupilElements) {
        const QString name = QString::fromLatin1(element);
        if (name == QLatin1String("Geburtsdatum"))
            xml.writeTextElement(name, XmlDateTime(row.Value("Geburtsdatum").toInt()));
        else if (name == QLatin1String("Stufe"))
            xml.writeTextElement(name, QString::number(row.Value("Stufe").toInt()));
        else
            xml.writeTextElement(name, row.Text(field));
    }
    xml.writeStartElement(QStringLiteral("Deredozidivozidivevirev"));
    for (const TKVXmlValue &value : kRecommendationElements) {
        const QString name = QString::fromLatin1(value.element);
        switch (value.kind) {
        case TKVXmlKind::Text: xml.writeTextElement(name, row.Text(value.field)); break;
        case TKVXmlKind::Date: xml.writeTextElement(name, XmlDateTime(row.Value(value.field).toInt())); break;
        case TKVXmlKind::Time: xml.writeTextElement(name, XmlDateTime(0, row.Value(value.field).toDouble())); break;
        }
    }
    xml.writeEndElement();
    const QByteArray photo = row.Value("Bild").toByteArray();
    if (!photo.isEmpty())
        xml.writeTextElement(QStringLiteral("Bild"), base64Lines(photo));
    xml.writeEndElement();
}

} // namespace

QString XmlExportFileName(const QString &schoolYear)
{
    QString name = QStringLiteral("DAZ_Schulempfehlungen_") + schoolYear + QStringLiteral(".xml");
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('_'));
    name.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return name;
}

int ExportXml(const TdmData &data, const QString &schoolYear, const QString &fileName, TKVProgress &progress,
              const QString &klasse)
{
    try {
        const QString all = QStringLiteral("<alle>");
        QStringList terms{QStringLiteral("1 = 1")}; // a truth on both engines; the server has no number as condition
        QVariantList params;
        if (schoolYear.compare(all, Qt::CaseInsensitive) != 0) {
            terms << QStringLiteral("IFNULL(Schuljahr, '') = ?");
            params << schoolYear;
        }
        if (!klasse.isEmpty() && klasse.compare(all, Qt::CaseInsensitive) != 0) {
            terms << QStringLiteral("IFNULL(Klasse, '') = ?");
            params << klasse;
        }
        const QString condition = terms.join(QStringLiteral(" AND "));
        const int count = data.Database()
                              .Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QuoteIdentifier(StudentTableName), condition), params)
                              .toInt();
        TKVStatement statement = data.Database().Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid")
                                                             .arg(StudentTableSchema().ColumnListSql(),
                                                                  QuoteIdentifier(StudentTableName), condition));
        statement.BindAll(params);

        TKVOutputFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw WriteFailure(fileName, file.errorString());
        const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden exportiert"), count);
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>"); // the writer breaks the line
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(-1); // one tab per level
        xml.writeStartElement(QStringLiteral("KVS-Schule"));
        xml.writeNamespace(kZadNamespace, kZadPrefix);
        xml.writeTextElement(QStringLiteral("Programm"), HasKVProg() ? KVProg().ProductName : QString());
        xml.writeTextElement(QStringLiteral("Programmversion"), HasKVProg() ? KVProg().ProductVersion : QString());
        xml.writeEmptyElement(QStringLiteral("Schule"));
        xml.writeStartElement(QStringLiteral("Schueler"));
        int written = 0;
        const TKVPupilRow row(statement);
        while (statement.Step()) {
            writePupil(xml, row);
            if (!progress.step(++written))
                throw TKVExchangeError(QStringLiteral("Der Datenexport wurde abgebrochen. Es wurde keine Datei geschrieben."));
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        // The reason is taken before the commit, which forgets it.
        if (xml.hasError() || !file.flush())
            throw WriteFailure(fileName, file.errorString());
        if (!file.commit())
            throw WriteFailure(fileName, file.errorString());
        return written;
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(WithReason(QStringLiteral("Fehler 301: Daten können nicht gelesen werden"), error.Message()));
    }
}
