#include "exchange/KVSiblingImport.h"

#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVPupilImport.h"
#include "exchange/KVReportCard.h"
#include "model/TZeugnis.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace {

std::unique_ptr<TKVDatabase> openSource(const QString &folder, const QString &name, const QString &password)
{
    const QString real = RealFileName(JoinPath(folder, name));
    if (real.isEmpty())
        return nullptr;
    auto db = std::make_unique<TKVDatabase>();
    TKVOpenOptions options;
    options.password = password;
    options.readOnly = true;
    db->Open(JoinPath(folder, real), options);
    return db;
}

// A source row by column name.
class TKVSourceRow
{
public:
    explicit TKVSourceRow(const TKVStatement &statement)
        : m_statement(statement)
    {
        for (int column = 0; column < statement.ColumnCount(); ++column)
            m_columns.insert(statement.ColumnName(column).toCaseFolded(), column);
    }
    QVariant Value(const char *name) const
    {
        const int column = m_columns.value(QString::fromLatin1(name).toCaseFolded(), -1);
        return column < 0 ? QVariant() : m_statement.Column(column);
    }
    QString Text(const char *name) const { return Value(name).toString(); }

private:
    const TKVStatement &m_statement;
    QHash<QString, int> m_columns;
};

// A date the source does not have leaves the stored one.
void setIfPresent(TKVPupilImport &import, const QString &field, const QVariant &value)
{
    if (value.toInt() > 0)
        import.Set(field, value.toInt());
}

// Dates of the source are day numbers, possibly with the time of day as fraction;
// a number beyond any day is no date.
void setIfAfterDayOne(TKVPupilImport &import, const QString &field, const QVariant &value)
{
    const double day = value.toDouble();
    if (day > 1 && day < double(std::numeric_limits<TKVDate>::max()))
        import.Set(field, int(std::floor(day)));
}

QString unreadableText(const TKVSiblingProgram &program, const TKVDbError &error)
{
    return QStringLiteral("Die Schülerdaten von %1 können nicht gelesen werden. (%2)").arg(program.productName, error.Message());
}

} // namespace

QString MapSchoolForm(const QString &code)
{
    static const QHash<QString, QString> codes{{QStringLiteral("OBS"), QStringLiteral("OS")},
                                               {QStringLiteral("GYM"), QStringLiteral("GY")},
                                               {QStringLiteral("FÖS"), QStringLiteral("FÖ")},
                                               {QStringLiteral("GES"), QStringLiteral("GE")},
                                               {QStringLiteral("IGS"), QStringLiteral("IG")},
                                               {QStringLiteral("KGS"), QStringLiteral("KG")}};
    return codes.value(code, code.left(2));
}

TKVSiblingImport::TKVSiblingImport(const TKVSiblingProgram &program, const QString &schoolFolder, const QString &password,
                                   const TKVSiblingImportOptions &options)
    : m_program(program)
    , m_options(options)
{
    m_pupils = openSource(schoolFolder, QStringLiteral("schueler.dat"), password);
    if (!m_pupils)
        throw TKVExchangeError(QStringLiteral("Im Schulordner fehlt die Datei schueler.dat."));
    if (takesGrades())
        m_reportCards = openSource(schoolFolder, QStringLiteral("zeugnisse.dat"), password);
    // A file without the pupils' table (or its columns) is refused here, before the question names a number.
    try {
        m_pupilCount = m_pupils->Value(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(selectSql()), selectParameters()).toInt();
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(unreadableText(m_program, error));
    }
}

TKVSiblingImport::~TKVSiblingImport() = default;

bool TKVSiblingImport::takesGrades() const
{
    return m_program.reportCards
           && (m_options.halfYears[0] || m_options.halfYears[1] || m_options.halfYears[2] || m_options.halfYears[3]);
}

QString TKVSiblingImport::selectSql() const
{
    if (!m_program.reportCards)
        return QStringLiteral("SELECT * FROM schueler WHERE Stufe = 4 AND Zugangdatum <= ? AND Abgangdatum IS NULL");
    // A pupil without a class is read too: only the leavers' mark keeps a pupil out.
    return m_options.level > 0 ? QStringLiteral("SELECT * FROM schueler WHERE Stufe = ? AND IFNULL(Klasse, '') <> '<AB>'")
                               : QStringLiteral("SELECT * FROM schueler WHERE IFNULL(Klasse, '') <> '<AB>'");
}

QVariantList TKVSiblingImport::selectParameters() const
{
    if (!m_program.reportCards)
        return {Today()};
    return m_options.level > 0 ? QVariantList{m_options.level} : QVariantList();
}

int TKVSiblingImport::PupilCount() const
{
    return m_pupilCount;
}

QString TKVSiblingImport::QuestionText() const
{
    const int count = PupilCount();
    if (!m_program.reportCards)
        return QStringLiteral("Möchten Sie jetzt %1 Schüler der Jahrgangsstufe 4 aus KVS Voverarerede übernehmen?").arg(count);
    QString text = QStringLiteral("Möchten Sie jetzt %1 Schüler der Jahrgangsstufe %2\raus %3 übernehmen?\r\r")
                       .arg(count)
                       .arg(m_options.level)
                       .arg(m_program.productName);
    if (takesGrades())
        text += QStringLiteral("Es werden die Schülerstammdaten (Name, Vorname, Geburtsdatum...),\rund zusätzlich\r"
                               "Zensuren und Fehltage übernommen.\rBereits vorhandene Eintragungen in diesen Feldern werden gelöscht.\r\r\r");
    else
        text += QStringLiteral("Es werden die Schülerstammdaten (Name, Vorname, Geburtsdatum...) übernommen.\r\r\r");
    return text + QStringLiteral("(Klicken Sie auf NEIN, wenn Sie abbrechen wollen.\rKlicken Sie nur auf JA, wenn Sie vorher eine "
                                 "Datensicherung durchgeführt haben.)");
}

QString TKVSiblingImport::CountsText(const TKVSiblingProgram &program, const TKVImportCounts &counts)
{
    if (!program.reportCards)
        return counts.Text(QStringLiteral("Datenimport abgeschlossen:"), QStringLiteral("Datensätze"), QStringLiteral("Datensätze"));
    return counts.Text(QStringLiteral("Datenübernahme abgeschlossen:"), QStringLiteral("Schüler"), QStringLiteral("Datensätze"));
}

TKVImportCounts TKVSiblingImport::Import(TdmData &data, TKVProgress &progress)
{
    TKVImportCounts counts;
    try {
        TKVStatement rows = m_pupils->Prepare(selectSql());
        rows.BindAll(selectParameters());
        const TKVSourceRow row(rows);
        TKVPupilImport import(data, TKVPupilMatch::NameBirthDateThenName);
        const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden eingelesen"), m_pupilCount);
        int position = 0;
        while (rows.Step()) {
            import.Open(row.Text("Name"), row.Text("Vorname"), row.Value("Geburtsdatum").toInt());
            import.Set(QStringLiteral("Schuljahr"), m_options.schoolYear);
            import.Set(QStringLiteral("SNR"), row.Value("ID").toInt());
            for (const char *field : {"Name", "Vorname", "Geschlecht"})
                import.Set(QString::fromLatin1(field), row.Text(field));
            setIfPresent(import, QStringLiteral("Geburtsdatum"), row.Value("Geburtsdatum"));
            for (const char *field : {"Geburtsort", "Staat", "Klasse"})
                import.Set(QString::fromLatin1(field), row.Text(field));
            import.Set(QStringLiteral("Stufe"), row.Value("Stufe").toInt());
            for (const char *field : {"Strasse", "PLZ", "Ort"})
                import.Set(QString::fromLatin1(field), row.Text(field));
            import.Set(QStringLiteral("Telefon"), row.Text(m_program.reportCards ? "Telefon" : "Telefon1"));
            import.Set(QStringLiteral("EMail"), row.Text("EMail"));
            setIfPresent(import, QStringLiteral("Einschuldatum"), row.Value("Einschuldatum"));
            if (!m_program.reportCards)
                import.Set(QStringLiteral("Einschulschule"), row.Text("Einschulschule"));
            setIfPresent(import, QStringLiteral("Zugangdatum"), row.Value("Zugangdatum"));
            if (!m_program.reportCards)
                import.Set(QStringLiteral("Zugangschule"), row.Text("Zugangschule"));
            for (const char *field : {"EB1Anrede", "EB1Name", "EB1Vorname", "EB2Anrede", "EB2Name", "EB2Vorname"})
                import.Set(QString::fromLatin1(field), row.Text(field));
            import.Set(QStringLiteral("Bild"), row.Value("Bild").toByteArray());
            if (m_program.recommendation) {
                import.Set(QStringLiteral("HJ_SF"), MapSchoolForm(row.Text("SchulempfehlungTR")));
                setIfAfterDayOne(import, QStringLiteral("HJ_Datum"), row.Value("SchulempfehlungTRDatum"));
                setIfAfterDayOne(import, QStringLiteral("EG_Datum"), row.Value("SchulempfehlungEGDatum"));
                const double meeting = row.Value("SchulempfehlungEGZeit").toDouble();
                if (meeting > 1)
                    import.Set(QStringLiteral("EG_Zeit"), meeting - std::floor(meeting));
                import.Set(QStringLiteral("EW_SF"), MapSchoolForm(row.Text("SchulempfehlungEW")));
                import.Set(QStringLiteral("EW_Schule"), row.Text("SchulempfehlungEWSchule"));
                import.Set(QStringLiteral("EM_SF"), MapSchoolForm(row.Text("Schulempfehlung")));
                setIfAfterDayOne(import, QStringLiteral("EM_Datum"), row.Value("SchulempfehlungDatum"));
                import.Set(QStringLiteral("EM_Schule"), row.Text("SchulempfehlungSchule"));
                import.Set(QStringLiteral("AM_SF"), MapSchoolForm(row.Text("SchulempfehlungAM")));
                import.Set(QStringLiteral("AM_Schule"), row.Text("Abgangschule"));
                setIfAfterDayOne(import, QStringLiteral("AM_Datum"), row.Value("Abgangdatum"));
            }
            if (takesGrades())
                takeReportCards(import, row.Value("ID").toInt());
            import.Post();
            TKVPupilImport::Step(progress, ++position);
        }
        import.Commit();
        counts = import.Counts();
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(unreadableText(m_program, error));
    }
    return counts;
}

void TKVSiblingImport::takeReportCards(TKVPupilImport &import, int pupilId) const
{
    if (!m_reportCards)
        return;
    TFormularDaten cards[4];
    bool found = false;
    // A report card that cannot be read leaves its half-year empty; the pupil's other data are taken.
    try {
        TKVStatement card = m_reportCards->Prepare(QStringLiteral(
            "SELECT Formulartyp, Zeugnisdaten FROM zeugnisse WHERE SchuelerID = ? AND Stufe = ? AND Halbjahr = ? ORDER BY rowid LIMIT 1"));
        for (int column = 0; column < 4; ++column) {
            if (!m_options.halfYears[column])
                continue;
            card.Reset();
            card.BindAll({pupilId, 3 + column / 2, 1 + column % 2});
            if (card.Step() && card.Column(0).toString() == QLatin1String("SZZ")) {
                cards[column] = HarvestReportCard(card.Column(1).toByteArray(), m_options.avSv);
                found = true;
            }
        }
    } catch (const TKVDbError &) {
    }
    if (found)
        import.Set(QStringLiteral("Zensuren"), GradesRecordOf(cards).SaveToStream());
}
