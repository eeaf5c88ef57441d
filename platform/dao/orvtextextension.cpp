// orvtext: a loadable extension of the sqlite3 command-line tool that gives
// it the catalogue's text collation, so that the tool can check or query a
// catalogue file whose indexes are ordered by it:
//
//   sqlite3 manufact.mdb -cmd ".load <build>/platform/dao/orvtext" "PRAGMA integrity_check"
//
// The collation is the layer's own (orv::text::compareNoCase), so an index
// the programs wrote checks out exactly as they ordered it.

#include <sqlite3ext.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dao/ddl.h"
#include "platform/text/collate.h"

SQLITE_EXTENSION_INIT1

namespace {

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return orv::text::compareNoCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                    std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_orvtext_init(sqlite3* db, char**,
                                                                           const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation(db, std::string(orv::dao::detail::TextCollation).c_str(), SQLITE_UTF8, nullptr,
                                    collate);
}
