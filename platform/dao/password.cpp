/*
 * Turns a password into a salted PBKDF2 record, checks a password against such a record, and picks
 * the password out of a connect string. A new record gets a random salt, runs through derive() and
 * is kept as hex text. A check decodes that text, derives again with the stored salt and compares
 * the two hashes. The record's shape is tested before the derivation, so the comparison can rely
 * on the decoded lengths.
 */
#include "platform/dao/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

#include "platform/dao/sqllex.h"

namespace orv::dao::detail {

namespace {

std::string hex(const unsigned char* p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// A character that is no hex digit gives an empty result, and an odd last character is ignored:
// "abc" decodes to the one byte 0xab.
std::vector<unsigned char> unhex(std::string_view s)
{
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = v(s[i]), lo = v(s[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

// PBKDF2 with HMAC-SHA256. A failure throws, so the zero-filled buffer is never returned as a
// hash.
std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations)
{
    std::vector<unsigned char> out(32);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                          out.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}

}  // namespace

PasswordRecord makePasswordRecord(std::string_view password)
{
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    const auto h = derive(password, salt, PasswordIterations);
    return PasswordRecord{hex(salt.data(), salt.size()), hex(h.data(), h.size()), PasswordIterations};
}

bool isOwnRecord(const PasswordRecord& r)
{
    // The text length is tested as well as the decoded one, because 33 characters would also
    // decode to 16 bytes.
    return r.iterations == PasswordIterations && r.salt.size() == 32 && unhex(r.salt).size() == 16 &&
           r.hash.size() == 64 && unhex(r.hash).size() == 32;
}

bool passwordMatches(const PasswordRecord& r, std::string_view password)
{
    if (!isOwnRecord(r))
        return false;
    const auto salt = unhex(r.salt);
    const auto want = unhex(r.hash);
    const auto got = derive(password, salt, r.iterations);
    // Compares in constant time. Both sides are 32 bytes: isOwnRecord() saw to the stored one.
    return CRYPTO_memcmp(got.data(), want.data(), got.size()) == 0;
}

std::optional<std::string> connectPassword(std::string_view connect)
{
    std::size_t i = 0;
    // For ";pwd=x" the first part is empty, the second is "pwd=x", and i then becomes 7, past the
    // size of 6.
    while (i <= connect.size()) {
        std::size_t end = connect.find(';', i);
        if (end == std::string_view::npos)
            end = connect.size();
        std::string_view part = connect.substr(i, end - i);
        const auto eq = part.find('=');
        if (eq != std::string_view::npos) {
            std::string_view key = part.substr(0, eq);
            while (!key.empty() && key.front() == ' ')
                key.remove_prefix(1);
            while (!key.empty() && key.back() == ' ')
                key.remove_suffix(1);
            // The first match wins. The value keeps its spaces and ends at the next semicolon;
            // "pwd=" gives an empty string, not nullopt.
            if (equalsAsciiNoCase(key, "pwd"))
                return std::string(part.substr(eq + 1));
        }
        i = end + 1;
    }
    return std::nullopt;
}

}  // namespace orv::dao::detail
