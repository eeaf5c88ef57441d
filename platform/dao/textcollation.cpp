/*
 * Lets a SQLite connection compare text without regard to case, by registering a callback under
 * the layer's collation name.
 */
#include "platform/dao/textcollation.h"

#include <cstddef>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "platform/dao/ddl.h"
#include "platform/text/collate.h"

namespace orv::dao {

namespace {

int collate(void*, int na, const void* a, int nb, const void* b)
{
    // SQLite gives lengths in bytes and no terminating null, so both views take their explicit
    // sizes.
    return orv::text::compareNoCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                    std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

}  // namespace

void registerTextCollation(sqlite3* db)
{
    sqlite3_create_collation(db, std::string(detail::TextCollation).c_str(), SQLITE_UTF8, nullptr, collate);
}

}  // namespace orv::dao
