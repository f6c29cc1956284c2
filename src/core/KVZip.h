#pragma once
// ZIP files, the one way this program reads and writes them (backups, class
// files, form collections, the pupils' PDF files). libzip does the format;
// this layer adds what every caller needs: a file that appears only whole and
// on the disk, progress and cancel, and entry names that are checked before
// anything is written from them.

#include <QByteArray>
#include <QList>
#include <QString>

class TKVProgress;
struct zip;
struct zip_source;

enum class TKVZipEncryption { None, Pkware, Aes256 };

// Why a ZIP operation failed; errorString() adds the library's or system's
// words (empty after a cancel).
enum class TKVZipFault { None, NoArchive, Damaged, Password, Io, Cancelled };

namespace KVZipEntryName {
// The entry's path relative to the folder it is extracted into, with "/" as
// the separator ("\" of older Windows archives read as "/", "./" parts
// dropped). Null for a name that would leave the folder or is no file: "..",
// an absolute path, a drive letter, an empty name or a folder entry.
QString SafeRelativePath(const QString &entryName);
// True for a name without any folder part ("F1.stv", not "x/F1.stv").
bool IsBareName(const QString &entryName);
}

struct TKVZipEntry
{
    QString name; // as stored (UTF-8 or, in older archives, code page 437)
    qint64 size = 0;
    qint64 compressedSize = 0;
    quint32 crc = 0;
    bool encrypted = false;
};

class TKVZipWriter
{
public:
    // Prepares a new archive in a temporary file beside fileName; an earlier
    // file of that name stays as it is until close() succeeds. The temporary
    // files of writers that were killed in that folder are removed.
    explicit TKVZipWriter(const QString &fileName);
    ~TKVZipWriter(); // without close(): the temporary file goes, nothing else changes
    TKVZipWriter(const TKVZipWriter &) = delete;
    TKVZipWriter &operator=(const TKVZipWriter &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // Entries added after this call are encrypted so (password in UTF-8).
    void setEncryption(TKVZipEncryption kind, const QString &password);
    // compress false stores the entry as it is (for content that is compressed already).
    // The file is read when the archive is closed.
    bool addFile(const QString &entryName, const QString &sourceFile, bool compress = true);
    bool addData(const QString &entryName, const QByteArray &data, bool compress = true);
    void setComment(const QString &comment);

    // Writes the archive and puts it in place. While writing, progress moves
    // from first to last and may cancel (false, fault Cancelled).
    bool close();
    bool close(TKVProgress &progress, int first, int last);
    // The two halves of close(), for a caller that checks the archive before
    // it replaces an earlier one: write() leaves the whole archive in
    // writtenFile(), commit() gives it its name.
    bool write(TKVProgress &progress, int first, int last);
    QString writtenFile() const { return m_tempName; }
    bool commit();

    TKVZipFault fault() const { return m_fault; }
    QString errorString() const { return m_error; }

private:
    bool fail(TKVZipFault fault);
    bool addSource(const QString &entryName, zip_source *source, bool compress);
    bool setEntryOptions(qint64 index, bool compress);

    QString m_fileName;
    QString m_tempName;
    zip *m_zip = nullptr;
    TKVZipEncryption m_encryption = TKVZipEncryption::None;
    QByteArray m_password;
    QList<QByteArray> m_data; // kept alive until the archive is written
    TKVZipFault m_fault = TKVZipFault::None;
    QString m_error;
};

class TKVZipReader
{
public:
    TKVZipReader() = default;
    ~TKVZipReader();
    TKVZipReader(const TKVZipReader &) = delete;
    TKVZipReader &operator=(const TKVZipReader &) = delete;

    // password: for encrypted entries (PKWARE or AES), in UTF-8.
    bool open(const QString &fileName, const QString &password = {});
    void close();

    QString comment() const;
    const QList<TKVZipEntry> &entries() const { return m_entries; }
    int indexOf(const QString &entryName) const; // -1 when missing

    // The whole entry; false when it cannot be read, its CRC is wrong or the
    // password does not fit (an encrypted entry that does not decode counts as
    // the password's fault).
    bool read(int index, QByteArray &data);
    // Streams the entry into a new file (never into an existing one's place
    // until complete); false as read(), with no target left behind.
    bool extract(int index, const QString &targetFile);
    // Reads every entry to its end so that libzip checks each CRC; progress
    // moves from first to last over the entries' sizes and may cancel.
    bool verify(TKVProgress &progress, int first, int last);

    TKVZipFault fault() const { return m_fault; }
    QString errorString() const { return m_error; }

private:
    template<typename Sink>
    bool readEntry(int index, Sink &&sink);
    bool fail(TKVZipFault fault, const QString &error);

    zip *m_zip = nullptr;
    QList<TKVZipEntry> m_entries;
    TKVZipFault m_fault = TKVZipFault::None;
    QString m_error;
};
