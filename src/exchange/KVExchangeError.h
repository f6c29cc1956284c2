#pragma once
// The failure of an import or export: the German text the user is shown.
// Whatever the step had begun is taken back before the error leaves it.

#include <QString>

#include <stdexcept>

class TKVExchangeError : public std::runtime_error
{
public:
    explicit TKVExchangeError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString Message() const { return m_message; }

private:
    QString m_message;
};
