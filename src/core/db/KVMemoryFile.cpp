#include "core/db/KVMemoryFile.h"

#include "core/db/KVSqlite.h"

#include <QMutex>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<char>;

// The files by name. A connection holds its file's bytes while it is open,
// so that a file removed meanwhile stays whole for it.
struct FileStore
{
    QMutex mutex;
    std::map<std::string, std::shared_ptr<Bytes>> files;
};

FileStore &store()
{
    static FileStore files;
    return files;
}

sqlite3_vfs *systemLayer()
{
    static sqlite3_vfs *const layer = sqlite3_vfs_find(nullptr);
    return layer;
}

// The engine's file object, with our state behind its header.
struct OpenFile
{
    sqlite3_file header;
    std::shared_ptr<Bytes> bytes;
};

Bytes &bytesOf(sqlite3_file *file)
{
    return *reinterpret_cast<OpenFile *>(file)->bytes;
}

int closeFile(sqlite3_file *file)
{
    reinterpret_cast<OpenFile *>(file)->~OpenFile();
    return SQLITE_OK;
}

int readFile(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    const Bytes &bytes = bytesOf(file);
    const sqlite3_int64 available = offset < sqlite3_int64(bytes.size()) ? sqlite3_int64(bytes.size()) - offset : 0;
    const int copied = int(std::min<sqlite3_int64>(amount, available));
    if (copied > 0)
        std::memcpy(buffer, bytes.data() + offset, size_t(copied));
    if (copied == amount)
        return SQLITE_OK;
    // The engine expects the rest zeroed when it reads past the end.
    std::memset(static_cast<char *>(buffer) + copied, 0, size_t(amount - copied));
    return SQLITE_IOERR_SHORT_READ;
}

int writeFile(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    Bytes &bytes = bytesOf(file);
    try {
        if (offset + amount > sqlite3_int64(bytes.size()))
            bytes.resize(size_t(offset + amount));
    } catch (const std::bad_alloc &) {
        return SQLITE_FULL;
    }
    std::memcpy(bytes.data() + offset, buffer, size_t(amount));
    return SQLITE_OK;
}

int truncateFile(sqlite3_file *file, sqlite3_int64 size)
{
    Bytes &bytes = bytesOf(file);
    if (size < sqlite3_int64(bytes.size()))
        bytes.resize(size_t(size));
    return SQLITE_OK;
}

int syncFile(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    *size = sqlite3_int64(bytesOf(file).size());
    return SQLITE_OK;
}

// One connection to a file at a time: locks always succeed.
int lockFile(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int checkReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int fileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

int sectorSize(sqlite3_file *)
{
    return 0;
}

int deviceCharacteristics(sqlite3_file *)
{
    return 0;
}

const sqlite3_io_methods kFileMethods = [] {
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = closeFile;
    methods.xRead = readFile;
    methods.xWrite = writeFile;
    methods.xTruncate = truncateFile;
    methods.xSync = syncFile;
    methods.xFileSize = fileSize;
    methods.xLock = lockFile;
    methods.xUnlock = lockFile;
    methods.xCheckReservedLock = checkReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    return methods;
}();

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    std::shared_ptr<Bytes> bytes;
    if (!name) {
        bytes = std::make_shared<Bytes>(); // a scratch file of the engine's, gone when closed
    } else {
        FileStore &files = store();
        const QMutexLocker lock(&files.mutex);
        auto found = files.files.find(name);
        if (found == files.files.end()) {
            if (!(flags & SQLITE_OPEN_CREATE))
                return SQLITE_CANTOPEN;
            found = files.files.emplace(name, std::make_shared<Bytes>()).first;
        }
        bytes = found->second;
        if (flags & SQLITE_OPEN_DELETEONCLOSE)
            files.files.erase(found);
    }
    new (file) OpenFile{{&kFileMethods}, std::move(bytes)};
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int deleteFile(sqlite3_vfs *, const char *name, int)
{
    FileStore &files = store();
    const QMutexLocker lock(&files.mutex);
    files.files.erase(name);
    return SQLITE_OK;
}

int fileExists(sqlite3_vfs *, const char *name, int, int *exists)
{
    FileStore &files = store();
    const QMutexLocker lock(&files.mutex);
    *exists = files.files.count(name) > 0 ? 1 : 0;
    return SQLITE_OK;
}

int fullName(sqlite3_vfs *, const char *name, int size, char *out)
{
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

void *openLibrary(sqlite3_vfs *, const char *file)
{
    return systemLayer()->xDlOpen(systemLayer(), file);
}

void libraryError(sqlite3_vfs *, int size, char *message)
{
    systemLayer()->xDlError(systemLayer(), size, message);
}

void (*librarySymbol(sqlite3_vfs *, void *library, const char *symbol))(void)
{
    return systemLayer()->xDlSym(systemLayer(), library, symbol);
}

void closeLibrary(sqlite3_vfs *, void *library)
{
    systemLayer()->xDlClose(systemLayer(), library);
}

int randomBytes(sqlite3_vfs *, int size, char *out)
{
    return systemLayer()->xRandomness(systemLayer(), size, out);
}

int sleepFor(sqlite3_vfs *, int microseconds)
{
    return systemLayer()->xSleep(systemLayer(), microseconds);
}

int currentTime(sqlite3_vfs *, double *now)
{
    return systemLayer()->xCurrentTime(systemLayer(), now);
}

int lastError(sqlite3_vfs *, int, char *)
{
    return 0;
}

int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return systemLayer()->xCurrentTimeInt64(systemLayer(), now);
}

sqlite3_vfs madeLayer()
{
    sqlite3_vfs made{};
    made.iVersion = 2;
    made.szOsFile = int(sizeof(OpenFile));
    made.mxPathname = 256;
    made.zName = "kvmemory";
    made.xOpen = openFile;
    made.xDelete = deleteFile;
    made.xAccess = fileExists;
    made.xFullPathname = fullName;
    made.xDlOpen = openLibrary;
    made.xDlError = libraryError;
    made.xDlSym = librarySymbol;
    made.xDlClose = closeLibrary;
    made.xRandomness = randomBytes;
    made.xSleep = sleepFor;
    made.xCurrentTime = currentTime;
    made.xGetLastError = lastError;
    made.xCurrentTimeInt64 = currentTimeInt64;
    return made;
}

sqlite3_vfs *registeredLayer()
{
    static sqlite3_vfs layer = madeLayer();
    [[maybe_unused]] static const int registered = sqlite3_vfs_register(&layer, 0);
    return &layer;
}

} // namespace

TKVMemoryFile::TKVMemoryFile(const QByteArray &content)
{
    static std::atomic<quint64> counter{0};
    m_name = QStringLiteral("kvmemory-%1.dat").arg(++counter);
    auto bytes = std::make_shared<Bytes>(content.cbegin(), content.cend());
    FileStore &files = store();
    const QMutexLocker lock(&files.mutex);
    files.files[m_name.toStdString()] = std::move(bytes);
}

TKVMemoryFile::~TKVMemoryFile()
{
    const std::string name = m_name.toStdString();
    FileStore &files = store();
    const QMutexLocker lock(&files.mutex);
    files.files.erase(name);
    files.files.erase(name + "-journal");
}

QByteArray TKVMemoryFile::Content() const
{
    FileStore &files = store();
    const QMutexLocker lock(&files.mutex);
    const auto found = files.files.find(m_name.toStdString());
    return found == files.files.end() ? QByteArray() : QByteArray(found->second->data(), qsizetype(found->second->size()));
}

const char *TKVMemoryFile::FileLayerName()
{
    return registeredLayer()->zName;
}
