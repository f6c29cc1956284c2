#pragma once
// Fetching one file over HTTP or HTTPS: the helper behind the program update
// and the form-collection download. Only a complete, non-empty answer with a
// success status counts; error pages, redirects to foreign hosts and stalled
// servers are failures with a German reason for the user.

#include <QString>
#include <QUrl>

#include <chrono>

class QIODevice;
class TKVProgress;

struct TKVDownloadOptions
{
    // The program's name sent with the request.
    QString agent = QStringLiteral("KVS");
    // The host that the address and every redirect must stay on; empty: the
    // host of the address itself.
    QString allowedHost;
    // A server that sends nothing for this long ends the download.
    std::chrono::milliseconds timeout{30000};
    // Larger answers are refused (0: no limit).
    qint64 maximumBytes = 0;
    // Steps to the received kilobytes (the caller starts and finishes it); a
    // cancel there ends the download.
    TKVProgress *progress = nullptr;
};

enum class TKVDownloadFailure { None, Address, Connection, HttpStatus, Redirect, Empty, TooLarge, Timeout, Cancelled, Write };

struct TKVDownloadResult
{
    TKVDownloadFailure failure = TKVDownloadFailure::None;
    int httpStatus = 0;
    qint64 bytes = 0;
    QString error; // German, names the reason; empty on success

    bool ok() const { return failure == TKVDownloadFailure::None; }
};

// Downloads into a file: the answer goes to a temporary file beside the target,
// which takes the target's name only on success, so a failed download never
// replaces a good file.
TKVDownloadResult DownloadFile(const QUrl &address, const QString &targetFile, const TKVDownloadOptions &options = {});

// Downloads into an open device; on failure the device holds a part of the
// answer, which the caller throws away.
TKVDownloadResult DownloadTo(const QUrl &address, QIODevice &target, const TKVDownloadOptions &options = {});
