#pragma once

#include <string>
#include <string_view>

namespace orv::secrets {

// Secrets: short texts (database and upload passwords) kept at rest only in
// protected form, sealed with a random per-user key (libsodium's
// crypto_secretbox: XSalsa20 with a Poly1305 tag). The key lives in a file
// of its own, never beside the value it protects; settings::secretKeyFile()
// names the user's key file.
//
// Invariants:
//  (1) A key file holds exactly KeyBytes random bytes, is a regular file (not
//      a link), belongs to the user and has mode 0600. Any other file at that
//      path is not a usable key and is never overwritten.
//  (2) The key file is created once, on the first protect(), atomically: the
//      key is written in full under a temporary name and linked into place;
//      of two processes creating it at once one key wins and both use it.
//  (3) A protected value is "v1:" + base64(nonce || ciphertext), standard
//      base64 with padding, a fresh random nonce each time; the same plain
//      text protected twice gives two different values.
//  (4) unprotect() never throws and never returns part of a value: a missing
//      or unusable key file, a value sealed with another key, a damaged value
//      and a value not in the form of (3) all read as "".
//  (5) Nothing here writes a plain text or a key anywhere but the key file:
//      no log, no message, and an error names only the key file.

inline constexpr std::string_view ProtectedPrefix = "v1:";

// The protected form of `plain` under the key in `keyFile`, creating the key
// file (and its folder) when it does not exist. Throws std::runtime_error
// when the key file cannot be created or is not a usable key (1).
std::string protect(const std::string& keyFile, std::string_view plain);

// The plain text of a protected value, or "" (4).
std::string unprotect(const std::string& keyFile, std::string_view stored) noexcept;

// True when the text has the protected form's prefix (it may still be
// damaged).
bool looksProtected(std::string_view stored) noexcept;

}  // namespace orv::secrets
