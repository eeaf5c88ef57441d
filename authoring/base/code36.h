#pragma once

#include <string>

namespace orv::core {

// Steps a base-36 code (digits "0"-"9" then "A"-"Z") in place, keeping its
// width: "09" -> "0A", "0Z" -> "10", "ZZ" -> "00" (the width never grows).
// A character outside that alphabet stops the carry where it stands and is
// kept: "A-Z" -> "A-0", "9y" stays "9y". An empty code stays empty.
void NextCode36(std::string& code);

}  // namespace orv::core
