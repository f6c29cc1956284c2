#pragma once
// Hands a message to the system's mail program as a mailto: address with
// subject and body; the mail program shows it for sending.

#include <QString>
#include <QUrl>

// The address as written by RFC 6068; the body's line ends stay CR LF.
QUrl MailtoUrl(const QString &address, const QString &subject, const QString &body);

// 0 when the mail program took the message, -1 when none could be started.
int SendMail(const QString &address, const QString &subject, const QString &body);
