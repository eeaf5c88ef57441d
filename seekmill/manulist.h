#pragma once

// "manulist.htm": the page that lists the catalogues in the master searches,
// one line per catalogue (id, "name", directory[, currency]) between a
// "COUNT = n" line and "</BODY>", in ascending name order (unsigned bytes, so
// upper case before lower case). Lines end with CR LF.
//
// Invariants:
//  (1) The page is rewritten through a temporary file: a failure, or a
//      leftover "manulist.bak", leaves the old page whole under its name.
//  (2) No field holds a comma or a double quote: in an added line a double
//      quote becomes an apostrophe and a comma a blank; fields are cut to
//      10, 50, 254 and 50 bytes (never inside a UTF-8 character).

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orv::seekmill {

// Adds (add) or replaces the catalogue's line, or removes it, in the page in
// the master catalogue directory. True when the page was written completely.
bool UpdateCatalogueListPage(bool add, const std::filesystem::path& masterCatalogueDir, std::int32_t catalogueId,
                             std::string_view name, std::string_view directory, std::string_view currency);

}  // namespace orv::seekmill
