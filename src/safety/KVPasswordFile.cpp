/*
 * Keeps the program and administrator passwords as Argon2id hash strings made with libsodium, read
 * from and written to an INI-style password file. Load reads both keys from the file to read,
 * turns clear-text values into hashes and saves at once when every hash could be made. Save writes
 * to the file to write, first copying an older file there when it is missing so its other sections
 * come along, and from then on reads come from the written file. InstallPasswordFile picks the
 * files to use, loads the store and hands it to the program.
 */
#include "safety/KVPasswordFile.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

namespace {

// The section of the password file; the keys are those of older installations.
const QString kSection = QStringLiteral("Kennwort");
const QString kAdminKey = QStringLiteral("PWAdmin");
const QString kProgramKey = QStringLiteral("PWProg");

// sodium_init runs only on the first call because of the function-local static; its result is kept
// for every later call, so a failed initialisation is not tried again.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The prefix of the strings crypto_pwhash_str makes for Argon2id; any other non-empty value is
// taken as a clear-text password.
bool isHash(const QString &value)
{
    return value.startsWith(QLatin1String("$argon2id$"));
}

// A stored value as a hash: older installations kept the password itself.
// When its hash cannot be made, the value stays as it is (and is compared so).
QString storedHash(const QString &value, bool &rewrite)
{
    // Empty values (no password) and existing hashes pass unchanged. rewrite is only ever cleared
    // here, never set, so one failed hash among the two calls in Load stops the rewrite even when
    // the other one succeeded.
    if (value.isEmpty() || isHash(value))
        return value;
    const std::optional<QString> hash = HashPassword(value);
    if (!hash) {
        rewrite = false;
        return value;
    }
    return *hash;
}

// When hashing fails, stored is left as it was, so the old password stays in force; an empty
// password gives an empty value, which means no password.
bool setHash(QString &stored, const QString &password)
{
    const std::optional<QString> hash = HashPassword(password);
    if (hash)
        stored = *hash;
    return hash.has_value();
}

} // namespace

std::optional<QString> HashPassword(const QString &password)
{
    // An empty password maps to an empty string rather than a hash, which HasProgramPassword and
    // HasAdminPassword read as no password.
    if (password.isEmpty())
        return QString();
    if (!sodiumReady())
        return std::nullopt;
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES is the buffer libsodium needs for the zero-terminated string, with
    // salt and cost parameters included.
    char hash[crypto_pwhash_STRBYTES];
    // The interactive limits set the time and memory cost; the salt is random on each call, so
    // hashing one password twice gives two different strings that both verify.
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

bool PasswordMatches(const QString &hash, const QString &typed)
{
    // An empty stored value never matches; the Matches methods check for a password before calling
    // this.
    if (hash.isEmpty() || !sodiumReady())
        return false;
    const QByteArray utf8 = typed.toUtf8();
    // A value that could not be hashed at load is still clear text: the lengths are compared
    // first, then the bytes with sodium_memcmp, whose running time does not depend on where they
    // differ.
    if (!isHash(hash)) {
        const QByteArray clear = hash.toUtf8();
        return clear.size() == utf8.size() && sodium_memcmp(clear.constData(), utf8.constData(), size_t(utf8.size())) == 0;
    }
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

// With readFrom empty, reading and writing use the same file.
TKVPasswordFile::TKVPasswordFile(const QString &fileName, const QString &readFrom)
    : m_fileName(fileName)
    , m_readFrom(readFrom.isEmpty() ? fileName : readFrom)
{
}

QString TKVPasswordFile::FileOf(const QString &programFile)
{
    const QFileInfo info(programFile);
    // completeBaseName drops only the last extension: for example "prog.exe" in a folder gives
    // "prog.kvl" in that same folder.
    return JoinPath(info.absolutePath(), info.completeBaseName() + QStringLiteral(".kvl"));
}

void TKVPasswordFile::Load()
{
    m_adminHash.clear();
    m_programHash.clear();
    if (!QFileInfo::exists(m_readFrom))
        return;
    const TKVIniFile ini(m_readFrom);
    const QString admin = ini.ReadString(kSection, kAdminKey);
    const QString program = ini.ReadString(kSection, kProgramKey);
    bool rewrite = true;
    m_adminHash = storedHash(admin, rewrite);
    m_programHash = storedHash(program, rewrite);
    // Saved only when a value changed, that is when a clear-text password was hashed.
    if (rewrite && (m_adminHash != admin || m_programHash != program))
        Save(); // a folder without write rights keeps the old file; the hashes still hold for this run
}

bool TKVPasswordFile::MatchesProgramPassword(const QString &typed) const
{
    // Without a program password any typed text matches.
    return !HasProgramPassword() || PasswordMatches(m_programHash, typed);
}

bool TKVPasswordFile::MatchesAdminPassword(const QString &typed) const
{
    return !HasAdminPassword() || PasswordMatches(m_adminHash, typed);
}

bool TKVPasswordFile::SetProgramPassword(const QString &password)
{
    return setHash(m_programHash, password);
}

bool TKVPasswordFile::SetAdminPassword(const QString &password)
{
    return setHash(m_adminHash, password);
}

bool TKVPasswordFile::Save()
{
    // Save never creates the folder; a missing one means false and nothing written.
    if (!QFileInfo(QFileInfo(m_fileName).absolutePath()).isDir())
        return false;
    if (QFileInfo::exists(m_fileName))
        ClearReadOnly(m_fileName);
    // The other sections of an older installation's file come along.
    if (m_readFrom != m_fileName && QFileInfo::exists(m_readFrom) && !QFileInfo::exists(m_fileName)
        && !QFile::copy(m_readFrom, m_fileName))
        return false;
    TKVIniFile ini(m_fileName);
    ini.WriteString(kSection, kAdminKey, m_adminHash);
    ini.WriteString(kSection, kProgramKey, m_programHash);
    if (!ini.UpdateFile())
        return false;
    // After the first successful write, later loads read this file instead of the older one.
    m_readFrom = m_fileName;
    return true;
}

QString SystemPasswordFile()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("/etc/laufbahnempfehlung/laufbahnempfehlung.kvl");
#else
    return {};
#endif
}

void InstallPasswordFile(TKVProg &prog)
{
    const QString besideProgram = TKVPasswordFile::FileOf(prog.ProgramFile());
    std::unique_ptr<TKVPasswordFile> store;
    // Portable: the file beside the program. Otherwise an existing system-wide file wins; else the
    // user's own file, read from the one beside the program until the user's file exists.
    if (prog.Portable) {
        store = std::make_unique<TKVPasswordFile>(besideProgram);
    } else if (const QString system = SystemPasswordFile(); !system.isEmpty() && QFileInfo::exists(system)) {
        store = std::make_unique<TKVPasswordFile>(system);
    } else {
        // The user's folder is created here because Save refuses to write into a missing folder.
        ForceFolder(prog.OwnFilesFolder());
        const QString own = JoinPath(prog.OwnFilesFolder(), QFileInfo(besideProgram).fileName());
        store = std::make_unique<TKVPasswordFile>(own, QFileInfo::exists(own) ? own : besideProgram);
    }
    store->Load();
    prog.SetPasswordStore(std::move(store));
}
