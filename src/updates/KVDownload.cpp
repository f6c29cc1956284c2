/*
 * Fetches one HTTP or HTTPS answer into a device or a file and returns a result with a failure
 * kind and a German reason. DownloadTo checks the address and hands it to a TKVTransfer, which
 * runs its own event loop until the reply finishes or end() aborts it. DownloadFile wraps
 * DownloadTo in a QSaveFile. Inside the transfer, receive(), redirect() and a stall timer can each
 * end the request, and the first failure recorded is the one reported. checkEnd() then classifies
 * a reply that finished without one.
 */
#include "updates/KVDownload.h"

#include "core/KVPrompt.h"
#include "core/KVProgress.h"

#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {

// Every request asks the system which proxy to use (environment, desktop settings).
class TKVSystemProxies : public QNetworkProxyFactory
{
public:
    // The system is asked anew for each request rather than once.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

// Only http and https addresses with a host count; a file address, or "https:" without a host, is
// refused.
bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

TKVDownloadResult failed(TKVDownloadFailure failure, const QString &error)
{
    TKVDownloadResult result;
    result.failure = failure;
    result.error = error;
    return result;
}

// One running request with everything that can end it early.
class TKVTransfer
{
public:
    // Redirects go through redirect() instead of being followed. No cache is read or written, so
    // every answer comes from the server. The reply is created here, but its signals are handled
    // only once run() enters the loop.
    TKVTransfer(const QUrl &address, QIODevice &target, const TKVDownloadOptions &options)
        : m_target(target)
        , m_options(options)
        , m_allowedHost(options.allowedHost.isEmpty() ? address.host() : options.allowedHost)
    {
        m_manager.setProxyFactory(new TKVSystemProxies);
        m_manager.setCache(nullptr);
        QNetworkRequest request(address);
        request.setHeader(QNetworkRequest::UserAgentHeader, options.agent);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        m_stall.setSingleShot(true);
        // The message gives the timeout in seconds with German decimals: 30000 ms becomes "30" and
        // 1500 ms becomes "1,5".
        m_stall.setInterval(options.timeout);
        QObject::connect(&m_stall, &QTimer::timeout, [this] {
            end(TKVDownloadFailure::Timeout,
                QStringLiteral("Der Server hat %1 Sekunden lang keine Daten gesendet; der Download wurde abgebrochen.")
                    .arg(QLocale(QLocale::German).toString(m_options.timeout.count() / 1000.0, 'g', 3)));
        });
        m_reply = m_manager.get(request);
        QObject::connect(m_reply, &QNetworkReply::redirected, [this](const QUrl &next) { redirect(next); });
        QObject::connect(m_reply, &QNetworkReply::readyRead, [this] { receive(); });
        QObject::connect(m_reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    }

    // The stall timer restarts with each received block and each allowed redirect, so it fires
    // only after a full timeout with no progress.
    TKVDownloadResult run()
    {
        m_stall.start();
        if (m_reply->isRunning())
            m_loop.exec();
        m_stall.stop();
        if (m_reply->isOpen())
            receive(); // what arrived together with the end
        // Only a result that has not already failed is classified, so a timeout, a cancel or a
        // refused redirect keeps its own reason.
        if (m_result.ok())
            checkEnd();
        delete m_reply;
        return m_result;
    }

private:
    // A redirect is allowed only to the allowed host, compared without case, and never from https
    // to another scheme. An https answer that redirects to http on the same host therefore still
    // fails.
    void redirect(const QUrl &next)
    {
        const bool sameHost = next.host().compare(m_allowedHost, Qt::CaseInsensitive) == 0;
        const bool downgrade = m_reply->url().scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
        if (sameHost && !downgrade && isWebAddress(next)) {
            m_stall.start();
            emit m_reply->redirectAllowed();
            return;
        }
        end(TKVDownloadFailure::Redirect, QStringLiteral("Der Server leitet zu \"%1\" weiter; Downloads sind nur von \"%2\" erlaubt.")
                                              .arg(next.toDisplayString(), m_allowedHost));
    }

    // An empty read returns before the timer restarts. Only accepted bytes are counted: with
    // maximumBytes 1000, blocks of 600 and 500 add up to 1100 and end the download before the
    // second block is written. Progress is reported in whole kilobytes, so 5000 bytes report 4.
    void receive()
    {
        const QByteArray block = m_reply->readAll();
        if (block.isEmpty())
            return;
        m_stall.start();
        if (!m_result.ok() || !statusAccepted())
            return; // an error page is read to its end and thrown away
        m_result.bytes += block.size();
        if (m_options.maximumBytes > 0 && m_result.bytes > m_options.maximumBytes) {
            end(TKVDownloadFailure::TooLarge, QStringLiteral("Der Server sendet mehr als die erwarteten %1 Bytes.")
                                                  .arg(m_options.maximumBytes));
            return;
        }
        if (m_target.write(block) != block.size()) {
            end(TKVDownloadFailure::Write, WithReason(QStringLiteral("Die heruntergeladenen Daten können nicht gespeichert werden."),
                                                      m_target.errorString()));
            return;
        }
        if (m_options.progress && !m_options.progress->step(int(m_result.bytes / 1024)))
            end(TKVDownloadFailure::Cancelled, QStringLiteral("Der Download wurde abgebrochen."));
    }

    // An error page is no download: the status must say success before a byte is kept.
    bool statusAccepted()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true; // not known yet
        m_result.httpStatus = status.toInt();
        if (m_result.httpStatus >= 200 && m_result.httpStatus < 300)
            return true;
        // A non-2xx status is written into the result directly, without end(), so the reply is not
        // aborted and the page is read to its end. The reason reads like "404 Not Found", or just
        // "404" when no phrase came.
        const QString phrase = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QString code = (QString::number(m_result.httpStatus) + QLatin1Char(' ') + phrase).trimmed();
        m_result.failure = TKVDownloadFailure::HttpStatus;
        m_result.error = QStringLiteral("Der Server meldet den Fehler %1.").arg(code);
        return false;
    }

    // After a network error, an HTTP error status still wins over the connection message, because
    // statusAccepted has already filled the result. With an unknown status, the connection failure
    // stands. A success status with no byte kept counts as an empty answer.
    void checkEnd()
    {
        if (m_reply->error() != QNetworkReply::NoError) {
            if (!statusAccepted())
                return;
            m_result.failure = TKVDownloadFailure::Connection;
            m_result.error = WithReason(QStringLiteral("Konnte den Server nicht erreichen."), m_reply->errorString());
        } else if (!statusAccepted()) {
            return;
        } else if (m_result.bytes == 0) {
            m_result.failure = TKVDownloadFailure::Empty;
            m_result.error = QStringLiteral("Der Server hat eine leere Antwort gesendet.");
        }
    }

    // Only the first failure sets the result; later calls keep its reason and just abort and quit
    // again.
    void end(TKVDownloadFailure failure, const QString &error)
    {
        if (m_result.ok()) {
            m_result.failure = failure;
            m_result.error = error;
        }
        m_reply->abort();
        m_loop.quit();
    }

    QIODevice &m_target;
    // This is a reference, so the options must live as long as the transfer, as they do inside
    // DownloadTo.
    const TKVDownloadOptions &m_options;
    const QString m_allowedHost;
    QNetworkAccessManager m_manager;
    QNetworkReply *m_reply = nullptr;
    QEventLoop m_loop;
    QTimer m_stall;
    TKVDownloadResult m_result;
};

} // namespace

TKVDownloadResult DownloadTo(const QUrl &address, QIODevice &target, const TKVDownloadOptions &options)
{
    // A bad address fails before any network object is created.
    if (!isWebAddress(address))
        return failed(TKVDownloadFailure::Address,
                      QStringLiteral("\"%1\" ist keine gültige Internetadresse.").arg(address.toDisplayString()));
    TKVTransfer transfer(address, target, options);
    return transfer.run();
}

TKVDownloadResult DownloadFile(const QUrl &address, const QString &targetFile, const TKVDownloadOptions &options)
{
    QSaveFile file(targetFile);
    if (!file.open(QIODevice::WriteOnly))
        return failed(TKVDownloadFailure::Write, WithReason(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden.").arg(targetFile),
                                                            file.errorString()));
    TKVDownloadResult result = DownloadTo(address, file, options);
    if (!result.ok())
        return result; // the temporary file goes with the QSaveFile
    // Even after a good download, a failing commit turns the result into a Write failure, and the
    // target keeps its old content.
    if (!file.commit())
        return failed(TKVDownloadFailure::Write, WithReason(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(targetFile),
                                                            file.errorString()));
    return result;
}
