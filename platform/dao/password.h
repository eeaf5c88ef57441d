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

PasswordRecord makePasswordRecord(std::string_view password);
bool passwordMatches(const PasswordRecord& r, std::string_view password);

// The password of a connect string (";pwd=secret" or ";PWD=secret;"), or
// nothing when it names none.
std::optional<std::string> connectPassword(std::string_view connect);

}  // namespace orv::dao::detail
