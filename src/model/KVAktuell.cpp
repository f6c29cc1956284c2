#include "model/KVAktuell.h"

#include "core/KVIniFile.h"

#include <QFileInfo>

namespace {

const QString kLaufbahn = QStringLiteral("Laufbahnempfehlung");
const QString kSchulen = QStringLiteral("WF Schulen");

struct DateKey
{
    const char *key;
    TKVDate TAktuell::*field;
};

constexpr DateKey kDateKeys[] = {
    {"ADatumHJMitteilung", &TAktuell::ADatumHJMitteilung}, {"RDatumHJMitteilung", &TAktuell::RDatumHJMitteilung},
    {"ADatumEM", &TAktuell::ADatumEM},                     {"ADatumAS", &TAktuell::ADatumAS},
    {"AmDatumAS", &TAktuell::AmDatumAS},                   {"RDatumAS", &TAktuell::RDatumAS},
};

struct SchoolKey
{
    const char *key;
    QString TAktuell::*field;
};

const SchoolKey kSchoolKeys[] = {
    {"HS", &TAktuell::SchuleHS}, {"RS", &TAktuell::SchuleRS}, {"GY", &TAktuell::SchuleGY}, {"GE", &TAktuell::SchuleGE},
};

} // namespace

TAktuell::TAktuell()
    : Schuljahr(SchoolYearOf(Today()))
{
}

TAktuell &KVAktuell()
{
    static TAktuell current;
    return current;
}

QStringList &SchoolYearList()
{
    static QStringList years;
    return years;
}

void TAktuell::LoadSettings()
{
    const TKVIniFile ini(SettingsFile);
    WFSchulen = ini.ReadSection(kSchulen);
    for (const SchoolKey &school : kSchoolKeys)
        this->*school.field = ini.ReadString(kLaufbahn, QString::fromLatin1(school.key));
    for (const DateKey &date : kDateKeys)
        this->*date.field = ParseDateText(ini.ReadString(kLaufbahn, QString::fromLatin1(date.key)));
}

bool TAktuell::SaveSettings() const
{
    if (SettingsFile.isEmpty() || !QFileInfo(QFileInfo(SettingsFile).absolutePath()).isDir())
        return false;
    TKVIniFile ini(SettingsFile);
    ini.EraseSection(kSchulen);
    for (const QString &school : WFSchulen)
        ini.WriteString(kSchulen, school, QString());
    for (const SchoolKey &school : kSchoolKeys)
        ini.WriteString(kLaufbahn, QString::fromLatin1(school.key), this->*school.field);
    for (const DateKey &date : kDateKeys)
        ini.WriteString(kLaufbahn, QString::fromLatin1(date.key), FormatDateText(this->*date.field));
    return ini.UpdateFile();
}
