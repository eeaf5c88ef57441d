#pragma once

// The database password as the file keeps it: never the password itself,
// only a salted, slow hash that shows whether a password is the right one.
// Internal to the database layer.

#include <optional>
#include <string>
#include <string_view>

namespace orv::dao::detail {

struct PasswordRecord {
    std::string salt;  // hex
    std::string hash;  // hex
    int iterations = 0;
};

// The iteration count of every record this layer writes.
inline constexpr int PasswordIterations = 20000;

PasswordRecord makePasswordRecord(std::string_view password);
// True when `r` is a record makePasswordRecord writes: 16 bytes of salt, 32
// of hash and PasswordIterations rounds. A file is free to say anything, so
// any other record is refused before a single round is computed: a crafted
// count would make an open take as long as the file asks.
bool isOwnRecord(const PasswordRecord& r);
// False for a record that is not the layer's own.
bool passwordMatches(const PasswordRecord& r, std::string_view password);

// The password of a connect string (";pwd=secret" or ";PWD=secret;"), or
// nothing when it names none.
std::optional<std::string> connectPassword(std::string_view connect);

}  // namespace orv::dao::detail
