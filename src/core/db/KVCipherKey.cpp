/*
 * Makes and reads the 16-byte salt of an encrypted file, and turns a password and a salt into the
 * key text the engine takes. CipherKeyText hashes the UTF-8 password with Argon2id into 32 bytes
 * and appends the salt. CipherSaltOf reads that salt back from the file's head, so the same key
 * can be derived at the next open. libsodium is set up once, on first use, through sodiumReady.
 */
#include "core/db/KVCipherKey.h"

#include <QFile>

#include <sodium.h>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
static_assert(crypto_pwhash_SALTBYTES == kSaltBytes);

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QByteArray NewCipherSalt()
{
    QByteArray salt(kSaltBytes, '\0');
    if (sodiumReady())
        randombytes_buf(salt.data(), size_t(salt.size()));
    return salt;
}

QByteArray CipherSaltOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(kSaltBytes);
    // A plain SQLite file starts with this header text and its terminating zero, 16 bytes in all,
    // so it has no salt.
    if (head.size() != kSaltBytes || head == QByteArray("SQLite format 3", kSaltBytes))
        return {};
    return head;
}

QByteArray CipherKeyText(const QString &password, const QByteArray &salt)
{
    if (!sodiumReady() || salt.size() != kSaltBytes)
        return {};
    const QByteArray secret = password.toUtf8();
    QByteArray key(kKeyBytes, '\0');
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()), secret.constData(),
                      size_t(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    // This is 64 hex digits of key followed by 32 of salt, 96 digits in all between x' and '.
    const QByteArray text = "x'" + key.toHex() + salt.toHex() + '\'';
    sodium_memzero(key.data(), size_t(key.size()));
    return text;
}
