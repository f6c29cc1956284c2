#include "core/db/KVTableFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The lock bytes of the engine's file format: the pending byte, the reserved
// byte and the 510 bytes of the shared locks, one gigabyte into the file.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kLockBytes = 2 + 510;

} // namespace

TKVTableFileLock::~TKVTableFileLock()
{
    Release();
}

bool TKVTableFileLock::Acquire(const QString &fileName, int timeoutMs)
{
    Release();
#ifdef Q_OS_UNIX
    m_fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPendingByte;
    lock.l_len = kLockBytes;
    while (::fcntl(m_fd, F_SETLK, &lock) != 0) {
        if (deadline.hasExpired()) {
            Release();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
#else
    // Windows locks the bytes its own way; the rename of the folder that
    // follows fails there while another program has the file open.
    Q_UNUSED(fileName);
    Q_UNUSED(timeoutMs);
    return true;
#endif
}

void TKVTableFileLock::Release()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}
