#pragma once
// Where the program and administrator passwords live. The program object only
// asks whether a password is set and whether a typed text matches it; how they
// are kept (salted hashes in the password file) is the store's business.

#include <QString>

class TKVPasswordStore
{
public:
    virtual ~TKVPasswordStore() = default;
    virtual bool HasProgramPassword() const = 0;
    virtual bool MatchesProgramPassword(const QString &typed) const = 0;
    virtual bool HasAdminPassword() const = 0;
    virtual bool MatchesAdminPassword(const QString &typed) const = 0;
    // A new password replaces the old one; an empty one removes it. Kept in
    // memory until Save. False when it could not be taken (its hash could not
    // be made): the old password stays.
    virtual bool SetProgramPassword(const QString &password) = 0;
    virtual bool SetAdminPassword(const QString &password) = 0;
    // Writes the passwords back to their file; false when that failed.
    virtual bool Save() = 0;
};

// The store of runs without a password file (tools, tests): nothing is
// protected, and nothing can be set.
class TKVNoPasswords : public TKVPasswordStore
{
public:
    bool HasProgramPassword() const override { return false; }
    bool MatchesProgramPassword(const QString &) const override { return true; }
    bool HasAdminPassword() const override { return false; }
    bool MatchesAdminPassword(const QString &) const override { return true; }
    bool SetProgramPassword(const QString &) override { return true; }
    bool SetAdminPassword(const QString &) override { return true; }
    bool Save() override { return true; }
};
