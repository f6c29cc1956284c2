#pragma once
// The program and administrator passwords in the password file (".kvl"). The
// file keeps "PWAdmin" and "PWProg" as Argon2id hashes with their own salt,
// never the passwords themselves; a file of an older installation with the
// passwords in clear text is read and rewritten with hashes when it is loaded.

#include "core/KVPasswordStore.h"

#include <QString>

#include <optional>

class TKVPasswordFile : public TKVPasswordStore
{
public:
    // fileName: where the passwords are written; readFrom: where they are read
    // when that is another file (the file of an older installation).
    explicit TKVPasswordFile(const QString &fileName, const QString &readFrom = {});

    // The password file of a program file: its path with the extension ".kvl".
    static QString FileOf(const QString &programFile);

    // Reads both passwords; a missing file or key means no password. Clear-text
    // values are hashed and the file is written again at once (when every hash
    // could be made; else it stays as it is and they are compared as they are).
    void Load();

    bool HasProgramPassword() const override { return !m_programHash.isEmpty(); }
    bool MatchesProgramPassword(const QString &typed) const override;
    bool HasAdminPassword() const override { return !m_adminHash.isEmpty(); }
    bool MatchesAdminPassword(const QString &typed) const override;
    bool SetProgramPassword(const QString &password) override;
    bool SetAdminPassword(const QString &password) override;
    // Writes both hashes when the file's folder exists; a read-only file is
    // made writable first. False when the file could not be written.
    bool Save() override;

    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QString m_readFrom;
    QString m_programHash;
    QString m_adminHash;
};

class TKVProg;

// The program's password file. In the USB-stick variant it lies beside the
// program file. Installed, the program folder is no user's to write: an
// administrator's system-wide file is read when there is one (a password no
// user removes), else the user's own in the program's folder of the user
// (TKVProg::OwnFilesFolder). A file beside the program of an older
// installation is read until the user's own is written.
QString SystemPasswordFile();
void InstallPasswordFile(TKVProg &prog);

// An Argon2id hash string of a password (with its salt and cost); empty for
// an empty password; none when it could not be made (no memory).
std::optional<QString> HashPassword(const QString &password);
// Whether typed is the password of the hash; compared in constant time.
bool PasswordMatches(const QString &hash, const QString &typed);
