#pragma once

// The layer's case-insensitive text collation (TextCollation, ddl.h) on a
// SQLite connection. Text columns of the layer's files name it, so a raw
// connection to such a file (a benchmark, a test asking SQLite for its
// query plan) registers it before it reads them; the layer's own
// connections register it the same way.

struct sqlite3;

namespace orv::dao {

void registerTextCollation(sqlite3* db);

}  // namespace orv::dao
