#include "exchange/KVSiblingSource.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSettingsStore.h"
#include "core/Progini.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kVendor = QStringLiteral("Kavel Software");

TKVSiblingProgram zeugnisProgram(int version)
{
    const QString product = QStringLiteral("KVS Duzudizoruda %1").arg(version);
    return {product, QStringLiteral("SZ%1").arg(version), true, version == 7,
            QStringLiteral("Der Duzudizoruda %1-Datenordner mit den Zeugnisdaten wurde auf diesem Rechner nicht gefunden").arg(version)};
}

QString withSeparator(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

const TKVSiblingProgram &SiblingZeugnis(int version)
{
    static const TKVSiblingProgram programs[] = {zeugnisProgram(5), zeugnisProgram(6), zeugnisProgram(7)};
    return programs[std::clamp(version, 5, 7) - 5];
}

const TKVSiblingProgram &SiblingSchuelerdatei()
{
    static const TKVSiblingProgram program{QStringLiteral("KVS Voverarerede"), QStringLiteral("SD"), false, false,
                                           QStringLiteral("KVS Voverarerede wurde auf diesem Rechner nicht gefunden")};
    return program;
}

QString SiblingDataFolder(const TKVSiblingProgram &program)
{
    // The program file as the installer registers it for the machine.
    const QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, kVendor, QStringLiteral("Programme"));
    const QString programFile = machine.value(program.productName).toString();
    const QString programFolder = programFile.isEmpty() ? QString() : withSeparator(QFileInfo(QDir::fromNativeSeparators(programFile)).absolutePath());

    const TKVUserSettings settings(program.productName);
    const QString code = settings.ReadString(QStringLiteral("Datei"), QStringLiteral("DO"), QString());
    const QString subFolder = kVendor + QLatin1Char('/') + program.productName;
    if (code.isEmpty() || code == QLatin1String("S"))
        return withSeparator(JoinPath(SpecialFolder(TKVSpecialFolder::AppData), subFolder));
    if (code == QLatin1String("E"))
        return withSeparator(JoinPath(SpecialFolder(TKVSpecialFolder::Documents), subFolder));
    if (code == QLatin1String("P"))
        return withSeparator(programFolder + QStringLiteral("Daten"));
    return withSeparator(QDir::fromNativeSeparators(settings.ReadString(QStringLiteral("Datei"), QStringLiteral("Datenordner"), QString())));
}

QString LocateSiblingDataFolder(const TKVSiblingProgram &program)
{
    const QString folder = SiblingDataFolder(program);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    KVPrompt().message(program.notFoundText + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder));
    return {};
}

QStringList SiblingSchools(const QString &dataFolder)
{
    QStringList schools;
    if (dataFolder.isEmpty())
        return schools;
    for (const QString &name : QDir(dataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (!name.startsWith(QLatin1Char('.')) && name != QLatin1String("backup") && name != QLatin1String("Backup"))
            schools << name;
    return schools;
}

QString SiblingPassword(const TKVProg &prog, const TKVSiblingProgram &program, const QString &entered)
{
    if (!program.reportCards)
        return entered;
    const std::unique_ptr<TKVSettingsStore> settings = OpenUserSettings(prog);
    const QString section = QStringLiteral("Datenaustausch");
    if (entered.isEmpty())
        return settings->ReadString(section, QStringLiteral("Standardkennwort"), QStringLiteral("Hm7"));
    return entered + settings->ReadString(section, QStringLiteral("Kennwortzusatz"), QStringLiteral("#Z"));
}
