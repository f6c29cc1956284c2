#pragma once
// The error of the database layer. Conditions the program reacts to carry the
// error numbers the program has always used for them, so that the data module
// can choose its German message by number; the text is the engine's own.

#include <QString>

#include <stdexcept>

enum class TKVDbErrorCode {
    Other = 0,
    PasswordNeeded = 1,     // encrypted file opened without or with a wrong password
    InvalidFilter = 2,      // a filter text that cannot be understood
    RecordChanged = 8708,   // the row differs from what was read, or is gone
    KeyViolation = 9729,    // a second row with the same key
    TableLocked = 10241,    // another connection holds the lock past the busy timeout
};

class TKVDbError : public std::runtime_error
{
public:
    TKVDbError(TKVDbErrorCode code, const QString &message);

    TKVDbErrorCode Code() const { return m_code; }
    QString Message() const { return m_message; }

private:
    TKVDbErrorCode m_code;
    QString m_message;
};
