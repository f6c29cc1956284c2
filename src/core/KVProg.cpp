#include "core/KVProg.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVPrompt.h"
#include "core/KVVersion.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

TKVProg *g_prog = nullptr;

// Messages of the program object: warning icon, short beep, one button.
void showProgramMessage(const QString &instruction, const QString &content)
{
    TKVTaskDialog dialog;
    dialog.title = KVProg().ProductName;
    dialog.icon = TKVPromptIcon::Warning;
    dialog.instruction = instruction;
    dialog.content = content;
    dialog.beep = true;
    KVPrompt().taskDialog(dialog);
}

bool isPortableVariant(const QString &programFolder)
{
    const QString setup = JoinPath(programFolder, QStringLiteral("setup.ini"));
    if (!QFileInfo::exists(setup))
        return false;
    return TKVIniFile(setup).ReadInteger(QStringLiteral("SETUP"), QStringLiteral("PV"), 0) == 1;
}

// The shortcut file of this platform: a launcher on Linux, a shell link on Windows.
bool writeShortcut(const QString &file, const TKVProg &prog)
{
#ifdef Q_OS_WIN
    return QFile::link(prog.ProgramFile(), file);
#else
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + prog.ProductName
        + QStringLiteral("\nExec=\"") + prog.ProgramFile() + QStringLiteral("\"\n");
    if (QFileInfo(prog.ProgramFolder()).isDir())
        entry += QStringLiteral("Path=") + prog.ProgramFolder() + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\n");
    out.write(entry.toUtf8());
    if (!CommitDurably(out))
        return false;
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
#endif
}

QString shortcutSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".lnk");
#else
    return QStringLiteral(".desktop");
#endif
}

// Tries name, name (1) and name (2); the first one written wins.
bool saveShortcut(const QString &folder, const QString &baseName, const TKVProg &prog)
{
    const QStringList names{baseName, baseName + QStringLiteral(" (1)"), baseName + QStringLiteral(" (2)")};
    for (const QString &name : names)
        if (writeShortcut(JoinPath(folder, name + shortcutSuffix()), prog))
            return true;
    return false;
}

} // namespace

TKVProg::TKVProg(const QString &programFile)
    : ProductName(QStringLiteral(KV_PRODUCT_NAME))
    , ProductVersion(QStringLiteral(KV_PRODUCT_VERSION))
    , Copyright(QStringLiteral(KV_COPYRIGHT))
    , m_programFile(QFileInfo(programFile).absoluteFilePath())
    , m_passwords(std::make_unique<TKVNoPasswords>())
{
    Portable = isPortableVariant(ProgramFolder());
    RegistryKey = QStringLiteral("Software\\Kavel Software\\") + ProductName;
    m_dataFolder = Portable ? JoinPath(ProgramFolder(), QStringLiteral("Daten/")) : StandardDataFolder();
    TempFolder = IncludeBackslash(JoinPath(SpecialFolder(TKVSpecialFolder::Temp), ProductName));
    g_prog = this;
}

TKVProg::~TKVProg()
{
    if (g_prog == this)
        g_prog = nullptr;
}

TKVProg &KVProg()
{
    Q_ASSERT(g_prog);
    return *g_prog;
}

bool HasKVProg()
{
    return g_prog != nullptr;
}

QString MakerWebsite()
{
    return QStringLiteral("https://www.kavel-software.de");
}

QString TKVProg::ProgramFolder() const
{
    return IncludeBackslash(QFileInfo(m_programFile).absolutePath());
}

QString TKVProg::DataFolder() const
{
    return IncludeBackslash(m_dataFolder);
}

void TKVProg::SetDataFolder(const QString &folder)
{
    m_dataFolder = IncludeBackslash(folder);
}

QString TKVProg::StandardDataFolder() const
{
    const QString appData = SpecialFolder(TKVSpecialFolder::AppData);
    if (Portable || appData.isEmpty())
        return JoinPath(ProgramFolder(), QStringLiteral("Daten/"));
    return IncludeBackslash(JoinPath(JoinPath(appData, QStringLiteral("Kavel Software")), ProductName));
}

QString TKVProg::FormsFolder() const
{
    return IncludeBackslash(m_formsFolder);
}

void TKVProg::SetFormsFolder(const QString &folder)
{
    m_formsFolder = IncludeBackslash(folder);
}

void TKVProg::SetBackupFolder(const QString &folder)
{
    m_backupFolder = IncludeBackslash(folder);
}

QString TKVProg::ProgramIniFile() const
{
    return JoinPath(ProgramFolder(), QFileInfo(m_programFile).completeBaseName() + QStringLiteral(".ini"));
}

QString TKVProg::OwnFilesFolder() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (Portable || config.isEmpty())
        return ProgramFolder();
    return IncludeBackslash(JoinPath(JoinPath(config, QStringLiteral("Kavel Software")), ProductName));
}

bool TKVProg::EnsureDataFolder()
{
    if (ForceFolder(DataFolder()))
        return true;
    showProgramMessage(
        QStringLiteral("Datenordner kann nicht angelegt werden (Fehler 201)"),
        QStringLiteral("Der ausgewählte Datenordner \"") + DataFolder()
            + QStringLiteral("\" kann nicht angelegt werden, da Sie keine Zugriffsrechte für diesen Ordner besitzen.<br><br>")
            + QStringLiteral("Wenden Sie sich an den Administrator oder installieren Sie das Programm neu und wählen Sie dabei im Installationsprogramm die Installationsart ")
            + QStringLiteral("\"Standardinstallation auf Festplatte\"") + QStringLiteral("."));
    return false;
}

bool TKVProg::IsAdministrator()
{
#ifdef Q_OS_WIN
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                  0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member;
#else
    return geteuid() == 0;
#endif
}

void TKVProg::SetPasswordStore(std::unique_ptr<TKVPasswordStore> store)
{
    m_passwords = std::move(store);
    m_enteredAdminPassword.clear();
    m_enteredProgramPassword.clear();
}

void TKVProg::EnterPasswords(const QString &program, const QString &admin)
{
    m_enteredProgramPassword = program;
    m_enteredAdminPassword = admin;
}

bool TKVProg::CheckAdminPassword()
{
    if (!m_passwords->HasAdminPassword())
        return true;
    if (!m_enteredAdminPassword.isEmpty() && m_passwords->MatchesAdminPassword(m_enteredAdminPassword))
        return true;
    m_enteredAdminPassword = AskPassword(QStringLiteral("Administratorkennwort"));
    if (m_passwords->MatchesAdminPassword(m_enteredAdminPassword))
        return true;
    showProgramMessage(QStringLiteral("Kennwort ungültig"),
                       QStringLiteral("Sie haben ein ungültiges Administratorkennwort eingegeben und dürfen die gewünschte Funktion nicht ausführen.<br><br>Bitte wenden Sie sich an den Administrator."));
    return false;
}

bool TKVProg::CheckProgramPassword()
{
    if (!m_passwords->HasProgramPassword())
        return true;
    if (!m_enteredProgramPassword.isEmpty() && m_passwords->MatchesProgramPassword(m_enteredProgramPassword))
        return true;
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        m_enteredProgramPassword = AskPassword(
            QStringLiteral("Programmkennwort"),
            attempt == 0 ? QString() : QStringLiteral("Das eingegebene Kennwort ist ungültig. Bitte versuchen Sie es noch einmal."));
        if (m_enteredProgramPassword.isEmpty())
            break;
        if (m_passwords->MatchesProgramPassword(m_enteredProgramPassword))
            return true;
    }
    m_enteredProgramPassword.clear();
    KVPrompt().message(QStringLiteral("Sie haben ein ungültiges Kennwort eingegeben\rund dürfen das Programm nicht verwenden."),
                       ProductName, TKVPromptIcon::Error);
    return false;
}

QString TKVProg::AskPassword(const QString &title, const QString &text)
{
    return KVPrompt().askPassword(ProductName, title, text);
}

QString TKVProg::AskDatabasePassword(const QString &title, const QString &database)
{
    return KVPrompt().askDatabasePassword(ProductName, title, QFileInfo(database.isEmpty() ? DatabaseName : database).fileName());
}

void TKVProg::ShowWaitInfo(const QString &text)
{
    KVPrompt().showWaitInfo(text);
}

void TKVProg::HideWaitInfo()
{
    KVPrompt().hideWaitInfo();
}

void TKVProg::ShowProgramInfo(const QString &title)
{
    TKVTaskDialog dialog;
    dialog.title = ProductName;
    dialog.icon = TKVPromptIcon::Information;
    dialog.instruction = title.isEmpty() ? ProductName : title;
    dialog.content = QStringLiteral("Version ") + ProductVersion + (Portable ? QStringLiteral(" (P)") : QString())
        + QStringLiteral("<br>(c) ") + Copyright + QStringLiteral("<br><br><a href=\"") + MakerWebsite()
        + QStringLiteral("\">") + MakerWebsite() + QStringLiteral("</a>");
    KVPrompt().taskDialog(dialog);
}

void TKVProg::AskOpenWebsite()
{
    const QString question = QStringLiteral("Möchten Sie auf der Internetseite ") + MakerWebsite()
        + QStringLiteral(" nach Neuigkeiten und neuen Programmversionen suchen?");
    if (KVPrompt().question(question, TKVButtons::OkCancel, ProductName) == TKVAnswer::Ok)
        QDesktopServices::openUrl(QUrl(MakerWebsite()));
}

void TKVProg::CreateDesktopIcon()
{
    const QString desktop = SpecialFolder(TKVSpecialFolder::Desktop);
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir()) {
        KVPrompt().message(QStringLiteral("Could not determine where to create new shortcut!"), ProductName, TKVPromptIcon::Error);
        return;
    }
    QString baseName = ProductName;
    baseName.replace(QLatin1Char('/'), QLatin1Char('-'));
    baseName = QFileInfo(baseName).completeBaseName();

    const QString subFolder = JoinPath(desktop, QStringLiteral("Kavel Software"));
    const bool intoSubFolder = QFileInfo(subFolder).isDir();
    bool created = saveShortcut(intoSubFolder ? subFolder : desktop, baseName, *this);
    if (!created)
        KVPrompt().message(QStringLiteral("Could not create shortcut to ") + m_programFile, ProductName, TKVPromptIcon::Error);
    else if (intoSubFolder
             && KVPrompt().question(QStringLiteral("Möchten Sie auch ein Symbol auf dem Desktop einfügen?"),
                                    TKVButtons::YesNo, ProductName) == TKVAnswer::Yes
             && !saveShortcut(desktop, baseName, *this)) {
        KVPrompt().message(QStringLiteral("Could not create d") + QStringLiteral("esktop shortcut to ") + m_programFile,
                           ProductName, TKVPromptIcon::Error);
    }

    TKVTaskDialog dialog;
    dialog.title = ProductName;
    if (created) {
        dialog.icon = TKVPromptIcon::Information;
        dialog.instruction = QStringLiteral("Programmsymbol angelegt");
        dialog.content = QStringLiteral("Auf dem Desktop wurde ein Programmsymbol mit dem Namen <b>") + ProductName
            + QStringLiteral("</b> angelegt.<br><br>")
            + QStringLiteral("Zukünftig können Sie das Programm durch Klick auf dieses Symbol starten.");
    } else {
        dialog.icon = TKVPromptIcon::Error;
        dialog.instruction = QStringLiteral("Fehler");
        dialog.content = QStringLiteral("Programmsymbol auf dem Desktop konnte nicht angelegt werden.");
    }
    KVPrompt().taskDialog(dialog);
}

bool TKVProg::BackupOnClose()
{
    if (ReadOnly || DatabaseName.isEmpty() || m_passwords->HasAdminPassword() || !QFileInfo(DataFolder()).isDir())
        return true;
    if (!m_backupAtClose)
        return true;
    return m_backupAtClose(DataFolder(), DatabaseName, BackupComment);
}

bool TKVProg::CheckUpdateRun(const QStringList &arguments)
{
    if (arguments.isEmpty() || !arguments.first().contains(QStringLiteral("UPDATE")) || !IsAdministrator())
        return false;
    KVPrompt().message(QStringLiteral("Programmversion ") + ProductVersion + QStringLiteral(" wurde installiert.\r\n\r\n")
                           + QStringLiteral("Klicken Sie auf OK, um den Vorgang abzuschließen\r\n")
                           + QStringLiteral("und starten Sie dann das Progamm unter Ihrem gewohnten Windows-Benutzerkonto neu."),
                       ProductName);
    return true;
}
