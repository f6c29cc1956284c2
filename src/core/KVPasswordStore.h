#pragma once
// Where the program and administrator passwords live. The program object only
// asks whether a password is set and whether a typed text matches it; how they
// are kept (salted hashes beside the program file) is the store's business.

#include <QString>

class TKVPasswordStore
{
public:
    virtual ~TKVPasswordStore() = default;
    virtual bool HasProgramPassword() const = 0;
    virtual bool MatchesProgramPassword(const QString &typed) const = 0;
    virtual bool HasAdminPassword() const = 0;
    virtual bool MatchesAdminPassword(const QString &typed) const = 0;
    // Writes the passwords back to their file; false when that failed.
    virtual bool Save() = 0;
};

// The store until passwords can be set: nothing is protected.
class TKVNoPasswords : public TKVPasswordStore
{
public:
    bool HasProgramPassword() const override { return false; }
    bool MatchesProgramPassword(const QString &) const override { return true; }
    bool HasAdminPassword() const override { return false; }
    bool MatchesAdminPassword(const QString &) const override { return true; }
    bool Save() override { return true; }
};
