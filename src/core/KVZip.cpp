#include "core/KVZip.h"

#include "core/KVOutputGuard.h"
#include "core/KVPaths.h"
#include "core/KVProcessLives.h"
#include "core/KVProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

QString libzipText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

TKVZipFault faultOf(int code)
{
    switch (code) {
    case ZIP_ER_OK:
        return TKVZipFault::None;
    case ZIP_ER_NOZIP:
        return TKVZipFault::NoArchive;
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_ZLIB:
    case ZIP_ER_MULTIDISK:
        return TKVZipFault::Damaged;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return TKVZipFault::Password;
    case ZIP_ER_CANCELLED:
        return TKVZipFault::Cancelled;
    default:
        return TKVZipFault::Io;
    }
}

zip_uint16_t methodOf(TKVZipEncryption kind)
{
    switch (kind) {
    case TKVZipEncryption::Pkware:
        return ZIP_EM_TRAD_PKWARE;
    case TKVZipEncryption::Aes256:
        return ZIP_EM_AES_256;
    case TKVZipEncryption::None:
        break;
    }
    return ZIP_EM_NONE;
}

// Moves a progress from first to last while libzip works, and lets it cancel.
struct ProgressRange
{
    TKVProgress &progress;
    int first;
    int last;
    bool cancelled = false;

    bool at(double fraction)
    {
        cancelled = cancelled || !progress.step(first + int((last - first) * fraction));
        return !cancelled;
    }
    static void written(zip_t *, double fraction, void *state) { static_cast<ProgressRange *>(state)->at(fraction); }
    static int stopAsked(zip_t *, void *state) { return static_cast<ProgressRange *>(state)->cancelled ? 1 : 0; }
};

} // namespace

namespace KVZipEntryName {

QString SafeRelativePath(const QString &entryName)
{
    QString path = entryName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool driveLetter = path.size() >= 2 && path.at(1) == QLatin1Char(':');
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || driveLetter || path.endsWith(QLatin1Char('/')))
        return {};
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return {};
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

bool IsBareName(const QString &entryName)
{
    const QString path = SafeRelativePath(entryName);
    return !path.isEmpty() && !path.contains(QLatin1Char('/')) && path == entryName;
}

} // namespace KVZipEntryName

TKVZipWriter::TKVZipWriter(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo target(fileName);
    if (const QString refusal = OutputTargetRefusal(fileName); !refusal.isEmpty()) {
        m_fault = TKVZipFault::Io;
        m_error = refusal;
        return;
    }
    if (target.isDir()) {
        m_fault = TKVZipFault::Io;
        // libzip would only say that the operation is not supported.
        m_error = QString::fromLocal8Bit(std::strerror(EISDIR));
        return;
    }
    RemoveDeadParts(target.absolutePath());
    // libzip writes beside this name ("<name>.XXXXXX"): the process id in it
    // tells the next writer whether both belong to a run that died.
    QTemporaryFile reserved(PartNameTemplate(fileName));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        m_fault = TKVZipFault::Io;
        m_error = reserved.errorString();
        return;
    }
    m_tempName = reserved.fileName();
    reserved.close();
    int code = ZIP_ER_OK;
    m_zip = zip_open(QFile::encodeName(m_tempName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        m_fault = faultOf(code);
        m_error = libzipText(&error);
        zip_error_fini(&error);
        QFile::remove(m_tempName);
    }
}

TKVZipWriter::~TKVZipWriter()
{
    if (m_zip)
        zip_discard(m_zip);
    if (!m_tempName.isEmpty())
        QFile::remove(m_tempName);
}

void TKVZipWriter::setEncryption(TKVZipEncryption kind, const QString &password)
{
    m_encryption = kind;
    m_password = password.toUtf8();
}

bool TKVZipWriter::fail(TKVZipFault fault)
{
    if (m_fault == TKVZipFault::None) {
        m_fault = fault;
        m_error = m_zip && fault != TKVZipFault::Cancelled ? libzipText(zip_get_error(m_zip)) : QString();
    }
    return false;
}

bool TKVZipWriter::setEntryOptions(qint64 index, bool compress)
{
    const auto entry = zip_uint64_t(index);
    // The archives here are backups and exchange files, written while the
    // user waits: the fastest deflate level packs two to three times faster
    // than the default for archives a little larger.
    constexpr zip_uint32_t kFastestDeflate = 1;
    if (zip_set_file_compression(m_zip, entry, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compress ? kFastestDeflate : 0) != 0)
        return fail(TKVZipFault::Io);
    if (m_encryption != TKVZipEncryption::None
        && zip_file_set_encryption(m_zip, entry, methodOf(m_encryption), m_password.constData()) != 0)
        return fail(TKVZipFault::Io);
    return true;
}

bool TKVZipWriter::addSource(const QString &entryName, zip_source *source, bool compress)
{
    if (!source)
        return fail(TKVZipFault::Io);
    const zip_int64_t index = zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return fail(TKVZipFault::Io);
    }
    return setEntryOptions(index, compress);
}

bool TKVZipWriter::addFile(const QString &entryName, const QString &sourceFile, bool compress)
{
    return m_zip && addSource(entryName, zip_source_file(m_zip, QFile::encodeName(sourceFile).constData(), 0, -1), compress);
}

bool TKVZipWriter::addData(const QString &entryName, const QByteArray &data, bool compress)
{
    if (!m_zip)
        return false;
    m_data.append(data);
    const QByteArray &kept = m_data.constLast();
    return addSource(entryName, zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0), compress);
}

void TKVZipWriter::setComment(const QString &comment)
{
    if (!m_zip)
        return;
    const QByteArray text = comment.toUtf8();
    if (zip_set_archive_comment(m_zip, text.constData(), zip_uint16_t(text.size())) != 0)
        fail(TKVZipFault::Io);
}

bool TKVZipWriter::close()
{
    TKVNoProgress progress;
    return close(progress, 0, 0);
}

bool TKVZipWriter::close(TKVProgress &progress, int first, int last)
{
    return write(progress, first, last) && commit();
}

bool TKVZipWriter::write(TKVProgress &progress, int first, int last)
{
    if (!m_zip || m_fault != TKVZipFault::None)
        return false;
    if (zip_get_num_entries(m_zip, 0) == 0) {
        // libzip removes an archive without entries instead of writing it.
        m_fault = TKVZipFault::Io;
        m_error = QStringLiteral("no entries");
        return false;
    }
    ProgressRange range{progress, first, last};
    zip_register_progress_callback_with_state(m_zip, 0.01, &ProgressRange::written, nullptr, &range);
    zip_register_cancel_callback_with_state(m_zip, &ProgressRange::stopAsked, nullptr, &range);
    if (zip_close(m_zip) != 0)
        return fail(range.cancelled ? TKVZipFault::Cancelled : faultOf(zip_error_code_zip(zip_get_error(m_zip))));
    m_zip = nullptr;
    m_data.clear();
    return true;
}

bool TKVZipWriter::commit()
{
    if (m_zip || m_tempName.isEmpty() || m_fault != TKVZipFault::None)
        return false;
    const QString replaceError = ReplaceFileDurably(m_tempName, m_fileName);
    if (!replaceError.isEmpty()) {
        m_fault = TKVZipFault::Io;
        m_error = replaceError;
        return false;
    }
    m_tempName.clear();
    return true;
}

TKVZipReader::~TKVZipReader()
{
    close();
}

void TKVZipReader::close()
{
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_entries.clear();
}

bool TKVZipReader::fail(TKVZipFault fault, const QString &error)
{
    m_fault = fault;
    m_error = error;
    return false;
}

bool TKVZipReader::open(const QString &fileName, const QString &password)
{
    close();
    m_fault = TKVZipFault::None;
    m_error.clear();
    int code = ZIP_ER_OK;
    m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        fail(faultOf(code), libzipText(&error));
        zip_error_fini(&error);
        return false;
    }
    if (!password.isEmpty())
        zip_set_default_password(m_zip, password.toUtf8().constData());
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0) {
            const zip_error_t *error = zip_get_error(m_zip);
            fail(faultOf(zip_error_code_zip(error)), libzipText(zip_get_error(m_zip)));
            close();
            return false;
        }
        TKVZipEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.size = qint64(stat.size);
        entry.compressedSize = qint64(stat.comp_size);
        entry.crc = stat.crc;
        entry.encrypted = stat.encryption_method != ZIP_EM_NONE;
        m_entries.append(entry);
    }
    return true;
}

QString TKVZipReader::comment() const
{
    if (!m_zip)
        return {};
    int length = 0;
    const char *text = zip_get_archive_comment(m_zip, &length, 0);
    return text ? QString::fromUtf8(text, length) : QString();
}

int TKVZipReader::indexOf(const QString &entryName) const
{
    for (int index = 0; index < m_entries.size(); ++index) {
        if (m_entries.at(index).name == entryName)
            return index;
    }
    return -1;
}

template<typename Sink>
bool TKVZipReader::readEntry(int index, Sink &&sink)
{
    if (!m_zip || index < 0 || index >= m_entries.size())
        return fail(TKVZipFault::Io, QStringLiteral("no such entry"));
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        const zip_error_t *error = zip_get_error(m_zip);
        return fail(faultOf(zip_error_code_zip(error)), libzipText(zip_get_error(m_zip)));
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            zip_error_t *error = zip_file_get_error(file);
            ok = fail(faultOf(zip_error_code_zip(error)), libzipText(error));
            break;
        }
        if (got == 0)
            break;
        if (!sink(buffer.constData(), got)) {
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    // PKWARE's password check is a single byte: a wrong password often shows
    // only as data that does not inflate or fails its CRC.
    if (!ok && m_fault == TKVZipFault::Damaged && m_entries.at(index).encrypted)
        m_fault = TKVZipFault::Password;
    return ok;
}

bool TKVZipReader::read(int index, QByteArray &data)
{
    data.clear();
    return readEntry(index, [&data](const char *bytes, qint64 count) {
        data.append(bytes, count);
        return true;
    });
}

bool TKVZipReader::extract(int index, const QString &targetFile)
{
    QSaveFile target(targetFile);
    if (!target.open(QIODevice::WriteOnly))
        return fail(TKVZipFault::Io, target.errorString());
    const bool read = readEntry(index, [this, &target](const char *bytes, qint64 count) {
        return target.write(bytes, count) == count || fail(TKVZipFault::Io, target.errorString());
    });
    if (!read) {
        target.cancelWriting();
        return false;
    }
    return target.commit() || fail(TKVZipFault::Io, target.errorString());
}

bool TKVZipReader::verify(TKVProgress &progress, int first, int last)
{
    // The sizes are the archive's claims: summed as they may be, without overflowing.
    double total = 0;
    for (const TKVZipEntry &entry : std::as_const(m_entries))
        total += double(entry.size);
    ProgressRange range{progress, first, last};
    qint64 done = 0;
    for (int index = 0; index < m_entries.size(); ++index) {
        const bool read = readEntry(index, [&](const char *, qint64 count) {
            done += count;
            return range.at(total > 0 ? std::min(double(done) / total, 1.0) : 1.0)
                || fail(TKVZipFault::Cancelled, QString());
        });
        if (!read)
            return false;
    }
    return true;
}
