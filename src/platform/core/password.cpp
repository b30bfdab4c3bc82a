/*
 * Hashes passwords into libsodium's self-describing Argon2id string and checks typed passwords
 * against either that string or a clear-text value from existing data. Both hash() and verify()
 * prepare libsodium first through a once-only initialiser.
 */
#include "platform/core/password.h"

#include <sodium.h>

#include <new>

namespace kv::password {

namespace {

constexpr char marker[] = "$argon2id$";

void initialiseOnce()
{
    // A static's initialiser runs once, also under threads.
    static const bool ready = [] {
        if (sodium_init() < 0)
            throw std::bad_alloc(); // no usable random source or memory
        return true;
    }();
    (void)ready;
}

} // namespace

QString hash(const QString &plain)
{
    initialiseOnce();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::bad_alloc();
    // The Argon2id string is plain ASCII ended by its terminating zero, so decoding it as Latin-1
    // keeps it byte for byte, and verify() gets the same bytes back with toLatin1().
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &typed)
{
    if (!isHashed(stored))
        return stored == typed; // clear text from existing data
    initialiseOnce();
    const QByteArray hashed = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(QLatin1String(marker));
}

} // namespace kv::password
