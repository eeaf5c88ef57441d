#pragma once

// The benchmarks that time raw SQLite beside the database layer open the
// same file. Its text columns name the layer's case-insensitive collation,
// which a raw connection registers before it reads them.

#include <cstddef>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "platform/text/collate.h"

namespace orv::benchsupport {

inline int textCollation(void*, int na, const void* a, int nb, const void* b)
{
    return orv::text::compareNoCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                    std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

inline void registerTextCollation(sqlite3* db)
{
    sqlite3_create_collation(db, "ORVTEXT", SQLITE_UTF8, nullptr, textCollation);
}

// A raw connection to the benchmark's catalogue file, its collation
// registered.
inline sqlite3* openRaw(const std::string& nativePath)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(nativePath.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    registerTextCollation(raw);
    return raw;
}

}  // namespace orv::benchsupport
