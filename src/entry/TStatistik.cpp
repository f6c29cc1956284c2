/*
 * Keeps one TStatistik for the run, filled from the INI file's three sections of code=value lines;
 * a section that is empty or absent gives a built-in default, one entry for Staaten and
 * Fremdsprachen, none for Muttersprachen. LoadStatistik puts the delivered file into the folder
 * when none is there and, when that copy fails, reads the delivered resource directly.
 */
#include "entry/TStatistik.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QList<TStatistik::Entry> kDefaultStaaten = {{QStringLiteral("D"), QStringLiteral("Deutschland#000")}};
const QList<TStatistik::Entry> kDefaultFremdsprachen = {{QStringLiteral("1EN"), QStringLiteral("1. Fremdspr. (Pflicht) Englisch#11")}};

QList<TStatistik::Entry> readSection(const TKVIniFile &file, const QString &section, const QList<TStatistik::Entry> &defaults)
{
    QList<TStatistik::Entry> entries;
    for (const QString &code : file.ReadSection(section))
        entries.append({code, file.ReadString(section, code)});
    // A missing file and a missing or empty section all come here as an empty list and give the
    // defaults.
    return entries.isEmpty() ? defaults : entries;
}

} // namespace

const QString TStatistik::FileName = QStringLiteral("Statistik.txt");

QString TStatistik::Entry::Name() const
{
    // "Deutschland#000" gives "Deutschland"; a value without "#" comes back whole.
    return Value.section(QLatin1Char('#'), 0, 0);
}

TStatistik::TStatistik()
    : m_staaten(kDefaultStaaten)
    , m_fremdsprachen(kDefaultFremdsprachen)
{
}

void TStatistik::LoadFromFile(const QString &fileName)
{
    const TKVIniFile file(fileName);
    m_staaten = readSection(file, QStringLiteral("Staaten"), kDefaultStaaten);
    m_fremdsprachen = readSection(file, QStringLiteral("Fremdsprachen"), kDefaultFremdsprachen);
    m_muttersprachen = readSection(file, QStringLiteral("Muttersprachen"), {});
}

TStatistik &Statistik()
{
    static TStatistik statistik;
    return statistik;
}

void LoadStatistik(const QString &folder)
{
    const QString fileName = JoinPath(folder, TStatistik::FileName);
    // An existing file is used as it stands; only when none exists is the delivered copy
    // extracted.
    if (QFileInfo::exists(fileName) || ExtractDataResource(TStatistik::FileName, fileName)) {
        Statistik().LoadFromFile(fileName);
        return;
    }
    // A half-written copy must not stand in for the list at later starts. A
    // folder the user may not write keeps no copy: the delivered list is read
    // where it lies.
    QFile::remove(fileName);
    Statistik().LoadFromFile(DataResourcePath(TStatistik::FileName));
}
