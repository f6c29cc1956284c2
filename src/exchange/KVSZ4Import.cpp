#include "exchange/KVSZ4Import.h"

#include "core/KVCodePage.h"
#include "core/KVDate.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVPupilImport.h"
#include "exchange/KVReportCard.h"
#include "exchange/KVSiblingImport.h"
#include "exchange/KVSiblingSource.h"
#include "model/TZeugnis.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <array>
#include <optional>

namespace {

const QString kMarker = QStringLiteral("z34-V3");
constexpr int kFirstBlock = 16;
constexpr int kBlockLines = 255;
constexpr int kFirstSection = 15; // within the block
constexpr int kSectionLines = 60;
constexpr int kDaysAbsent = 58;   // within the section
constexpr int kDaysUnexcused = 59;

// The file's lines; a line the file does not have reads as empty.
class TKVSZ4Lines
{
public:
    explicit TKVSZ4Lines(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw TKVExchangeError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(fileName)));
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        m_lines = DecodeText(file.readAll()).split(lineBreak);
        if (m_lines.size() > 1 && m_lines.last().isEmpty())
            m_lines.removeLast(); // the break that ends the last line
    }
    int Count() const { return int(m_lines.size()); }
    QString Line(int number) const { return number < m_lines.size() ? m_lines[number] : QString(); }

private:
    QStringList m_lines;
};

// A line that holds a whole number or nothing (0); nullopt for anything else.
std::optional<int> wholeNumber(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A birth date line: a year, a date or nothing; nullopt when it is none of them.
std::optional<TKVDate> birthDate(const QString &line)
{
    const TKVDate date = ParseDateText(line);
    if (date != 0 || line.trimmed().isEmpty() || wholeNumber(line))
        return date;
    return std::nullopt;
}

int subjectLine(const QString &code)
{
    static const QHash<QString, int> lines{{QStringLiteral("DE"), 0}, {QStringLiteral("RS"), 1}, {QStringLiteral("SF"), 2},
                                           {QStringLiteral("SU"), 3}, {QStringLiteral("RE"), 4}, {QStringLiteral("FS"), 5},
                                           {QStringLiteral("MA"), 6}, {QStringLiteral("MU"), 7}, {QStringLiteral("KU"), 8},
                                           {QStringLiteral("WK"), 9}, {QStringLiteral("TG"), 10}, {QStringLiteral("SP"), 11}};
    return lines.value(code);
}

// The days absent with excuse of each half-year of a complete pupil block
// (total − unexcused); nullopt when a figure is no number or they lie too far apart.
std::optional<std::array<int, 4>> excusedDays(const TKVSZ4Lines &lines, int blockStart)
{
    std::array<int, 4> excused{};
    for (int halfYear = 0; halfYear < 4; ++halfYear) {
        const int section = blockStart + kFirstSection + halfYear * kSectionLines;
        const std::optional<int> total = wholeNumber(lines.Line(section + kDaysAbsent));
        const std::optional<int> unexcused = wholeNumber(lines.Line(section + kDaysUnexcused));
        if (!total || !unexcused)
            return std::nullopt;
        // Figures that far apart are no days of a half-year (and would overflow).
        const qint64 difference = qint64(*total) - *unexcused;
        if (difference != int(difference))
            return std::nullopt;
        excused[halfYear] = int(difference);
    }
    return excused;
}

// The grades record of a complete pupil block, the AV/SV codes taken from the record stored so far.
TZeugnis gradesOfBlock(const TKVSZ4Lines &lines, int blockStart, const std::array<int, 4> &excused,
                       const QByteArray &storedRecord)
{
    TZeugnis stored;
    if (!storedRecord.isEmpty())
        stored.LoadFromStream(storedRecord);
    return ImportedGradesRecord([&](const QString &code, int halfYear) {
        const int section = blockStart + kFirstSection + halfYear * kSectionLines;
        if (code == QLatin1String("KAV") || code == QLatin1String("KSV"))
            return stored.ValueOf(code, halfYear + 1);
        if (code == QLatin1String("FTGE"))
            return QString::number(excused[halfYear]); // also 0 or below, as the old program wrote it
        if (code == QLatin1String("FTGUE"))
            return lines.Line(section + kDaysUnexcused).left(2);
        return lines.Line(section + subjectLine(code)).left(2);
    });
}

} // namespace

TKVImportCounts ImportSZ4File(TdmData &data, const QString &fileName, const QString &schoolYear, TKVProgress &progress)
{
    const TKVSZ4Lines lines(fileName);
    if (lines.Line(0) != kMarker)
        throw TKVExchangeError(QStringLiteral("Sie haben keine gültige Zeugnisdatei ausgewählt."));
    const QString klasse = lines.Line(1);
    // A block is read while its first line comes before the file's last line.
    int blocks = 0;
    while (kFirstBlock + blocks * kBlockLines < lines.Count() - 1)
        ++blocks;

    TKVPupilImport import(data, TKVPupilMatch::NameBirthDateIfKnown);
    const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden eingelesen"), blocks);
    for (int block = 0; block < blocks; ++block) {
        const int start = kFirstBlock + block * kBlockLines;
        const QString name = lines.Line(start);
        if (name.trimmed().isEmpty())
            continue; // an empty block still takes its lines
        const QString vorname = lines.Line(start + 1);
        const std::optional<TKVDate> born = birthDate(lines.Line(start + 2));
        // A block the file cuts short keeps the grades stored so far.
        const bool complete = lines.Count() >= start + kBlockLines;
        const std::optional<std::array<int, 4>> excused = complete ? excusedDays(lines, start) : std::nullopt;
        // What cannot be read is found before the pupil is opened, so that a block left out changes nothing.
        if (!born || (complete && !excused)) {
            import.Skip();
            TKVPupilImport::Step(progress, block + 1);
            continue;
        }
        import.Open(name, vorname, *born);
        import.Set(QStringLiteral("Name"), name);
        import.Set(QStringLiteral("Vorname"), vorname);
        if (TKVPupilImport::KnownBirthDate(*born))
            import.Set(QStringLiteral("Geburtsdatum"), *born); // a missing date does not wipe a stored one
        import.Set(QStringLiteral("Geburtsort"), lines.Line(start + 3));
        import.Set(QStringLiteral("Geschlecht"), lines.Line(start + 4).toUpper() == QLatin1String("M") ? QStringLiteral("M")
                                                                                                      : QStringLiteral("W"));
        import.Set(QStringLiteral("Klasse"), klasse);
        import.Set(QStringLiteral("Einschuldatum"), Today());
        import.Set(QStringLiteral("Schuljahr"), schoolYear);
        if (excused)
            import.Set(QStringLiteral("Zensuren"),
                       gradesOfBlock(lines, start, *excused, import.Value(QStringLiteral("Zensuren")).toByteArray()).SaveToStream());
        import.Post();
        TKVPupilImport::Step(progress, block + 1);
    }
    import.Commit();
    return import.Counts();
}

QString SZ4QuestionText()
{
    return QStringLiteral("Zensuren und Fehltage aller 4 Halbjahre werden neu aus der Zeugnisdatei übernommen.\r\n"
                          "Von Hand eingegebene Daten (Zensuren, Fehltage) werden vorher gelöscht.\r\n\r\n"
                          "AV-/SV-Kürzel bleiben erhalten.\r\n\r\n"
                          "Bitte vorher Datensicherung vornehmen (Datei>Datensicherung)\r\n\r\n"
                          "Möchten Sie den Import jetzt starten?");
}

QString SZ4CountsText(const TKVImportCounts &counts)
{
    return TKVSiblingImport::CountsText(SiblingSchuelerdatei(), counts);
}
