#pragma once
// The program and administrator passwords in the password file beside the
// program file (its name with ".kvl"). The file keeps "PWAdmin" and "PWProg"
// as Argon2id hashes with their own salt, never the passwords themselves;
// a file of an older installation with the passwords in clear text is read
// and rewritten with hashes when it is loaded.

#include "core/KVPasswordStore.h"

#include <QString>

class TKVPasswordFile : public TKVPasswordStore
{
public:
    explicit TKVPasswordFile(const QString &fileName);

    // The password file of a program file: its path with the extension ".kvl".
    static QString FileOf(const QString &programFile);

    // Reads both passwords; a missing file or key means no password. Clear-text
    // values are hashed and the file is written again at once.
    void Load();

    bool HasProgramPassword() const override { return !m_programHash.isEmpty(); }
    bool MatchesProgramPassword(const QString &typed) const override;
    bool HasAdminPassword() const override { return !m_adminHash.isEmpty(); }
    bool MatchesAdminPassword(const QString &typed) const override;
    void SetProgramPassword(const QString &password) override;
    void SetAdminPassword(const QString &password) override;
    // Writes both hashes when the file's folder exists; a read-only file is
    // made writable first. False when the file could not be written.
    bool Save() override;

    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QString m_programHash;
    QString m_adminHash;
};

class TKVProg;

// Loads the password file of the program and makes it the program's store.
void InstallPasswordFile(TKVProg &prog);

// An Argon2id hash string of a password (with its salt and cost); empty for
// an empty password.
QString HashPassword(const QString &password);
// Whether typed is the password of the hash; compared in constant time.
bool PasswordMatches(const QString &hash, const QString &typed);
