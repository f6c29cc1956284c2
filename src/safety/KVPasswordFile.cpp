#include "safety/KVPasswordFile.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"

#include <QFileInfo>

#include <sodium.h>

namespace {

// The section of the password file; the keys are those of older installations.
const QString kSection = QStringLiteral("Kennwort");
const QString kAdminKey = QStringLiteral("PWAdmin");
const QString kProgramKey = QStringLiteral("PWProg");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isHash(const QString &value)
{
    return value.startsWith(QLatin1String("$argon2id$"));
}

// A stored value as a hash: older installations kept the password itself.
QString storedHash(const QString &value, bool &wasClearText)
{
    wasClearText = !value.isEmpty() && !isHash(value);
    return wasClearText ? HashPassword(value) : value;
}

} // namespace

QString HashPassword(const QString &password)
{
    if (password.isEmpty() || !sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(hash);
}

bool PasswordMatches(const QString &hash, const QString &typed)
{
    if (hash.isEmpty() || !sodiumReady())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

TKVPasswordFile::TKVPasswordFile(const QString &fileName)
    : m_fileName(fileName)
{
}

QString TKVPasswordFile::FileOf(const QString &programFile)
{
    const QFileInfo info(programFile);
    return JoinPath(info.absolutePath(), info.completeBaseName() + QStringLiteral(".kvl"));
}

void TKVPasswordFile::Load()
{
    m_adminHash.clear();
    m_programHash.clear();
    if (!QFileInfo::exists(m_fileName))
        return;
    const TKVIniFile ini(m_fileName);
    bool adminClear = false;
    bool programClear = false;
    m_adminHash = storedHash(ini.ReadString(kSection, kAdminKey), adminClear);
    m_programHash = storedHash(ini.ReadString(kSection, kProgramKey), programClear);
    if (adminClear || programClear)
        Save(); // a folder without write rights keeps the old file; the hashes still hold for this run
}

bool TKVPasswordFile::MatchesProgramPassword(const QString &typed) const
{
    return !HasProgramPassword() || PasswordMatches(m_programHash, typed);
}

bool TKVPasswordFile::MatchesAdminPassword(const QString &typed) const
{
    return !HasAdminPassword() || PasswordMatches(m_adminHash, typed);
}

void TKVPasswordFile::SetProgramPassword(const QString &password)
{
    m_programHash = HashPassword(password);
}

void TKVPasswordFile::SetAdminPassword(const QString &password)
{
    m_adminHash = HashPassword(password);
}

bool TKVPasswordFile::Save()
{
    if (!QFileInfo(QFileInfo(m_fileName).absolutePath()).isDir())
        return false;
    if (QFileInfo::exists(m_fileName))
        ClearReadOnly(m_fileName);
    TKVIniFile ini(m_fileName);
    ini.WriteString(kSection, kAdminKey, m_adminHash);
    ini.WriteString(kSection, kProgramKey, m_programHash);
    return ini.UpdateFile();
}

void InstallPasswordFile(TKVProg &prog)
{
    auto store = std::make_unique<TKVPasswordFile>(TKVPasswordFile::FileOf(prog.ProgramFile()));
    store->Load();
    prog.SetPasswordStore(std::move(store));
}
