#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"
#include "tables/messages.h"

namespace orv::tables {

class rsLocations;
class rs_KeyWords;

// The source database as the command line names it, in Windows form: a path
// with a drive letter stays as it is; any other text is a native path
// (relative ones from the current directory). Throws paths::PathError when
// no drive covers a native path.
std::string sourceDatabasePath(std::string_view token);

// One run of the table builder. The target database comes from the settings
// key named first on the command line; when it has no tblKeyword, it gets
// the builder's whole table set and the location texts. A source database
// named second gives its keyword dictionary, numbered afresh from 1.
//
// Exit codes: -1 for every run in which neither the table creation nor the
// location fill failed (a missing key or path, a target or source that will
// not open and a failed keyword import included); 0 when the creation or
// the location fill failed.
class TableBuilderApp {
public:
    explicit TableBuilderApp(Messages& messages);
    ~TableBuilderApp();
    TableBuilderApp(const TableBuilderApp&) = delete;
    TableBuilderApp& operator=(const TableBuilderApp&) = delete;

    // The whole run on the text after the program name; returns the exit
    // code. Both databases are closed when it returns.
    int run(std::string_view commandLine);

    const std::string& regKeyName() const { return m_strRegKeyName; }
    const std::string& sourceDb() const { return m_strSourceDb; }
    const std::string& targetDb() const { return m_strTargetDb; }
    std::int32_t exitCode() const { return m_nExitCode; }

private:
    void ReadTargetPath();
    void ProbeAndCreateTables();
    void CreateTableSet();
    void FillLocations();
    void ImportKeywords();
    void AddLocationRows(rsLocations& rs);
    bool CopyKeywords(rs_KeyWords& source, std::int32_t& next);
    void StoreNextWordId(std::int32_t next);

    // A failure of the table creation or the location fill.
    void failed() { m_nExitCode = 0; }

    Messages& messages_;
    std::string m_strRegKeyName;
    std::string m_strSourceDb;
    std::string m_strTargetDb;
    dao::Database m_dbTarget;
    dao::Database m_dbSource;
    std::int32_t m_nExitCode = -1;
};

}  // namespace orv::tables
