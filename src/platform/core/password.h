#pragma once
// Stored passwords. New passwords are kept as libsodium's Argon2id string
// (its own marker, random salt and parameters in one text). A stored value
// without that marker is a clear-text password from existing data and is
// compared exactly as typed.
#include <QString>

namespace kv::password {

// The hashed form of `plain`, with a fresh random salt. Throws std::bad_alloc
// when the memory for hashing cannot be had, so no empty value gets stored.
QString hash(const QString &plain);
// True when `typed` is the password that `stored` holds: by the hash when
// `stored` is hashed, otherwise byte for byte (an empty text equals only an
// empty text).
bool verify(const QString &stored, const QString &typed);
// True when `stored` carries the hashed form's marker.
bool isHashed(const QString &stored);

} // namespace kv::password
