#pragma once
// The program object: one instance from start to end. It knows the program
// and data folders, the variant (installed or USB stick), the current school
// database and the settings that go with it, and it guards the passwords.

#include "core/KVPasswordStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKVProg
{
public:
    // programFile: the path of the program file; its folder is the program folder.
    explicit TKVProg(const QString &programFile);
    ~TKVProg();
    TKVProg(const TKVProg &) = delete;
    TKVProg &operator=(const TKVProg &) = delete;

    // From the version information.
    QString ProductName;
    QString ProductVersion;
    QString Copyright;

    bool Portable = false;
    QString RegistryKey;
    QString DataFolderCode;
    QString SpellFolder;
    QString DatabaseName;
    bool ReadOnly = false;
    bool AutoBackup = true;
    QString BackupComment;
    QString BackupPrefix;
    QString TempFolder;
    // A data folder given on the command line: used for this run, never stored.
    QString DataFolderOverride;

    // Settings kept together with the program object.
    QString StudentIndex;
    bool OwnFormHeader = false;
    int TextZoom = 120;
    QString FormHeaderFile;

    QString ProgramFile() const { return m_programFile; }
    QString ProgramFolder() const;
    QString DataFolder() const;
    void SetDataFolder(const QString &folder);
    QString StandardDataFolder() const;
    QString FormsFolder() const;
    void SetFormsFolder(const QString &folder);
    QString BackupFolder() const { return m_backupFolder; }
    void SetBackupFolder(const QString &folder);
    // The settings file of the USB-stick variant: named like the program file.
    QString ProgramIniFile() const;
    // Where the program keeps its own files that change (the password file,
    // "Statistik.txt"): the program folder in the USB-stick variant; an
    // installed program's folder is no user's to write, so there the user's
    // folder beside the settings.
    QString OwnFilesFolder() const;

    bool EnsureDataFolder();
    static bool IsAdministrator();

    TKVPasswordStore &Passwords() { return *m_passwords; }
    void SetPasswordStore(std::unique_ptr<TKVPasswordStore> store);
    bool CheckAdminPassword();
    // Three tries; a cancelled prompt ends them. A password entered rightly
    // once is not asked again in this run.
    bool CheckProgramPassword();
    // Passwords given to a run before anything asks for them (a run without a
    // window takes them from its environment); checked like typed ones.
    void EnterPasswords(const QString &program, const QString &admin);
    QString AskPassword(const QString &title, const QString &text = {});
    // database: the school asked for; the current one when empty.
    QString AskDatabasePassword(const QString &title, const QString &database = {});

    void ShowWaitInfo(const QString &text);
    void HideWaitInfo();
    void ShowProgramInfo(const QString &title = {});
    void AskOpenWebsite();
    void CreateDesktopIcon();

    // The backup dialog offered at close: (data folder, database name, comment)
    // → true when the program may close. Installed by the backup component.
    using BackupAtClose = std::function<bool(const QString &, const QString &, const QString &)>;
    void SetBackupAtClose(BackupAtClose dialog) { m_backupAtClose = std::move(dialog); }
    bool BackupOnClose();

    // True when this is the run after an installation: confirms it and the
    // program ends.
    bool CheckUpdateRun(const QStringList &arguments);

private:
    QString m_programFile;
    QString m_dataFolder;
    QString m_formsFolder;
    QString m_backupFolder;
    QString m_enteredAdminPassword;
    QString m_enteredProgramPassword;
    std::unique_ptr<TKVPasswordStore> m_passwords;
    BackupAtClose m_backupAtClose;
};

// The one program object of this run.
TKVProg &KVProg();
bool HasKVProg();

// The maker's web site, named by the info box, the manual and the web question.
QString MakerWebsite();
