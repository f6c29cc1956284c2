/*
 * Builds a mailto: URL from the address, subject and body and asks the desktop to open it, so that
 * the system's mail program receives the prepared message.
 */
#include "entry/KVMail.h"

#include <QDesktopServices>

QUrl MailtoUrl(const QString &address, const QString &subject, const QString &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Encoded here, so that "&", "=" or "#" in a text cannot end it early.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
                     + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)),
                 QUrl::StrictMode);
    return url;
}

int SendMail(const QString &address, const QString &subject, const QString &body)
{
    // The bool of openUrl becomes 0 or -1; true only means some program took the URL, not that a
    // mail was sent.
    return QDesktopServices::openUrl(MailtoUrl(address, subject, body)) ? 0 : -1;
}
