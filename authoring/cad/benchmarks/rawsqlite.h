#pragma once

// The benchmarks that time raw SQLite beside the database layer open the
// same file: a new catalogue made as the tests make one, and a raw
// connection to it. Its text columns name the layer's case-insensitive
// collation, which a raw connection registers before it reads them.

#include <string>

#include <sqlite3.h>

#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/dao/textcollation.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace orv::benchsupport {

// A new catalogue C:\Cat\cat.mdb, drive C: in `temp`, the application state
// reset first; the layer's handle to it. `native` receives the file's
// native path, for openRaw.
inline orv::dao::Database openNewCatalogue(const orv::testing::TempDir& temp, std::string& native)
{
    orv::core::resetAppState();
    orv::paths::setDriveRoot('C', temp.path().string());
    orv::paths::createDirectory("C:\\Cat");
    orv::schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
    native = (temp.path() / "Cat" / "cat.mdb").string();
    return orv::dao::Database::open("C:\\Cat\\cat.mdb", orv::dao::OpenOptions{}, orv::dao::defaultConnect());
}

// A raw connection to the benchmark's catalogue file, its collation
// registered.
inline sqlite3* openRaw(const std::string& nativePath)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(nativePath.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    orv::dao::registerTextCollation(raw);
    return raw;
}

}  // namespace orv::benchsupport
