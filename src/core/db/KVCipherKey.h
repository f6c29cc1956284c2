#pragma once
// The key of an encrypted school file, derived from the database password
// with Argon2id (libsodium, moderate limits) and a random 16-byte salt. The
// engine gets the raw key together with the salt, which it keeps as the first
// 16 bytes of the file, so that the key can be derived again at the next open.
// Files of older versions took the password itself (the engine's own
// PBKDF2-HMAC-SHA1); they still open and are rewritten with the new key.

#include <QByteArray>
#include <QString>

// 16 random bytes for a new file.
QByteArray NewCipherSalt();
// The salt an encrypted file starts with; empty when the file has none (plain or too short).
QByteArray CipherSaltOf(const QString &fileName);
// The key text the engine takes, "x'<key hex><salt hex>'"; empty when the
// derivation fails (out of memory).
QByteArray CipherKeyText(const QString &password, const QByteArray &salt);
