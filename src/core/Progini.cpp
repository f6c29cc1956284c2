#include "core/Progini.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kProgramm = QStringLiteral("Programm");
const QString kDatei = QStringLiteral("Datei");

const QString kProgramFolderMark = QStringLiteral("<Programm>");
const QString kDocumentsMark = QStringLiteral("<Eigene Dateien>");

QString programDataFolder(const TKVProg &prog)
{
    return JoinPath(prog.ProgramFolder(), QStringLiteral("Daten/"));
}

// The settings shared by both stores.
void readCommonSettings(TKVProg &prog, const TKVSettingsStore &store)
{
    prog.DatabaseName = store.ReadString(kDatei, QStringLiteral("Datenbank"), QString());
    prog.StudentIndex = store.ReadString(kDatei, QStringLiteral("IndexSchueler"), QString());
    prog.AutoBackup = store.ReadBool(kProgramm, QStringLiteral("AutoBackup"), true);
    prog.OwnFormHeader = store.ReadBool(kProgramm, QStringLiteral("EigenerFormularkopf"), false);
    prog.TextZoom = store.ReadInteger(kProgramm, QStringLiteral("ZoomText"), 120);
}

void writeCommonSettings(const TKVProg &prog, TKVSettingsStore &store)
{
    store.WriteString(kDatei, QStringLiteral("Datenbank"), prog.DatabaseName);
    store.WriteString(kDatei, QStringLiteral("IndexSchueler"), prog.StudentIndex);
    store.WriteBool(kProgramm, QStringLiteral("AutoBackup"), prog.AutoBackup);
    store.WriteBool(kProgramm, QStringLiteral("EigenerFormularkopf"), prog.OwnFormHeader);
    store.WriteInteger(kProgramm, QStringLiteral("ZoomText"), prog.TextZoom);
}

QString storedDataFolderText(const TKVProg &prog)
{
    const QString &code = prog.DataFolderCode;
    if (code.isEmpty() || code == QLatin1String("S"))
        return QString();
    if (code == QLatin1String("P"))
        return kProgramFolderMark;
    if (code == QLatin1String("E"))
        return kDocumentsMark;
    return prog.DataFolder();
}

} // namespace

std::unique_ptr<TKVSettingsStore> OpenUserSettings(const TKVProg &prog)
{
    if (prog.Portable)
        return std::make_unique<TKVIniSettings>(prog.ProgramIniFile());
    return std::make_unique<TKVUserSettings>(prog.ProductName);
}

void ReadSettings(TKVProg &prog)
{
    QString storedFolder;
    {
        // On a USB stick nothing is read from or written to the user's settings.
        if (!prog.Portable) {
            const TKVUserSettings registry(prog.ProductName);
            readCommonSettings(prog, registry);
            prog.DataFolderCode = registry.ReadString(kDatei, QStringLiteral("DO"), QString());
            storedFolder = registry.ReadString(kDatei, QStringLiteral("Datenordner"), QString());
        }
    }
    prog.ReadOnly = false;

    QString folder;
    if (!prog.DataFolderOverride.isEmpty()) {
        folder = IncludeBackslash(prog.DataFolderOverride);
        ForceFolder(folder);
        if (prog.Portable)
            readCommonSettings(prog, TKVIniSettings(prog.ProgramIniFile()));
    } else if (prog.Portable) {
        prog.DataFolderCode = QStringLiteral("P");
        folder = programDataFolder(prog);
        ForceFolder(folder);
        const TKVIniSettings ini(prog.ProgramIniFile());
        readCommonSettings(prog, ini);
    } else {
        const QString &code = prog.DataFolderCode;
        if (code == QLatin1String("P"))
            folder = programDataFolder(prog);
        else if (code == QLatin1String("E"))
            folder = JoinPath(SpecialFolder(TKVSpecialFolder::Documents), prog.ProductName + QLatin1Char('/'));
        else if (!code.isEmpty() && code != QLatin1String("S"))
            folder = storedFolder;
    }

    // A folder given for the run is that folder or none: the run must not work on another one.
    if (prog.DataFolderOverride.isEmpty()) {
        if ((folder.isEmpty() || !QFileInfo(folder).isDir()) && !SpecialFolder(TKVSpecialFolder::AppData).isEmpty()) {
            folder = prog.StandardDataFolder();
            ForceFolder(folder);
        }
        if (!QFileInfo(folder).isDir())
            folder = programDataFolder(prog);
        if (!QFileInfo(folder).isDir())
            ForceFolder(folder);
    }
    prog.SetDataFolder(folder);

    prog.BackupComment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
    prog.BackupPrefix = QStringLiteral("DAZ_");

    prog.SetFormsFolder(JoinPath(prog.DataFolder(), QStringLiteral("Formulare/")));
    ForceFolder(prog.FormsFolder());
    InstallStandardForms(prog);
}

void WriteSettings(TKVProg &prog)
{
    const std::unique_ptr<TKVSettingsStore> store = OpenUserSettings(prog);
    writeCommonSettings(prog, *store);
    if (!prog.Portable && prog.DataFolderOverride.isEmpty()) {
        store->WriteString(kDatei, QStringLiteral("DO"), prog.DataFolderCode);
        store->WriteString(kDatei, QStringLiteral("Datenordner"), storedDataFolderText(prog));
    }
    store->Flush(); // a settings file that cannot be written is not an error here
}

bool RegisterProgram(TKVProg &prog)
{
    if (prog.Portable)
        return false;
    QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Kavel Software"),
                      QStringLiteral("Programme"));
    bool registered = false;
    if (machine.isWritable()) {
        machine.setValue(prog.ProductName, prog.ProgramFile());
        machine.sync();
        registered = machine.status() == QSettings::NoError;
    }
    return registered;
}

void LocateSpellFolder(TKVProg &prog)
{
    const QString spell = JoinPath(ParentFolder(prog.ProgramFolder()), QStringLiteral("Rechtschreibung/"));
    prog.SpellFolder = QFileInfo(spell).isDir() ? spell : prog.ProgramFolder();
}

void InstallStandardForms(const TKVProg &prog)
{
    CopyResourceFolder(QStringLiteral(":/forms"), prog.FormsFolder());
}
