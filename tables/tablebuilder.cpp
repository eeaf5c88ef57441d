/*
 * Carries out one run of the table builder: finds the target path in the settings, opens the
 * target, creates the table set when the keyword table is missing and, if a source was named,
 * copies its keywords and stores the next free number. Most errors are caught and reported in the
 * step where they arise, so later steps still run; a failed creation, for instance, does not stop
 * the import. The steps share the two database members and m_nExitCode, which run() sets to -1 and
 * failed() turns to 0.
 */
#include "tables/tablebuilder.h"

#include <filesystem>
#include <span>

#include "authoring/schema/fixedrows.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "tables/commandline.h"
#include "tables/recordsets.h"
#include "tables/targetpath.h"

namespace orv::tables {

namespace {

constexpr std::string_view KeywordTable = "tblKeyword";
constexpr std::string_view SelectKeywords = "SELECT * FROM tblKeyword";

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string sourceDatabasePath(std::string_view token)
{
    if (paths::hasDriveLetter(token))
        return std::string(token);
    // The path is made absolute from the current directory, then "." and ".." are removed by text
    // alone: "../a/./b.mdb" in /home/x becomes /home/a/b.mdb before it is turned into Windows
    // form.
    const std::filesystem::path native = std::filesystem::absolute(std::filesystem::path(std::string(token)));
    return paths::fromNative(native.lexically_normal().string());
}

TableBuilderApp::TableBuilderApp(Messages& messages) : messages_(messages) {}

TableBuilderApp::~TableBuilderApp()
{
    // An exception leaving a destructor would end the program, so errors while closing are
    // swallowed.
    try {
        m_dbSource.close();
        m_dbTarget.close();
    } catch (...) {
    }
}

int TableBuilderApp::run(std::string_view commandLine)
{
    const CommandLine line = parseCommandLine(commandLine);
    m_strRegKeyName = line.regKeyName;
    m_strSourceDb = line.sourceDb;
    // Needs m_strRegKeyName, set just above. It reports the reason for an empty path itself, so
    // the early return below adds no message.
    ReadTargetPath();
    // Set afresh for each run, so a 0 from an earlier run on the same object does not carry over.
    m_nExitCode = -1;
    if (m_strTargetDb.empty())
        return m_nExitCode;

    try {
        m_dbTarget = dao::Database::open(m_strTargetDb, dao::OpenOptions{false, false}, dao::defaultConnect());
        ProbeAndCreateTables();
        if (!m_strSourceDb.empty()) {
            // The inner try keeps source errors apart from target errors: the message names the
            // right database, and the target is still closed in the normal way afterwards.
            try {
                m_dbSource = dao::Database::open(sourceDatabasePath(m_strSourceDb), dao::OpenOptions{true, true},
                                                 dao::defaultConnect());
                ImportKeywords();
                m_dbSource.close();
            } catch (const dao::Error& e) {
                messages_.databaseError(e);
            } catch (const std::exception& e) {
                messages_.note("the source database " + inQuotes(m_strSourceDb) + " cannot be used: " + e.what());
            }
        }
        m_dbTarget.close();
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
    } catch (const std::exception& e) {
        messages_.note("the target database " + inQuotes(m_strTargetDb) + " cannot be used: " + e.what());
    }

    // After a failure above, either database may still be open. An error while closing here is
    // dropped and leaves the exit code as it is.
    try {
        m_dbSource.close();
        m_dbTarget.close();
    } catch (...) {
    }
    return m_nExitCode;
}

void TableBuilderApp::ReadTargetPath()
{
    m_strTargetDb.clear();
    if (m_strRegKeyName.empty()) {
        messages_.note("no settings key given. Usage: ovtables <settings key> [source database]");
        return;
    }
    // Checked before the settings are asked, so a refused name is never looked up.
    // readTargetPath() repeats both checks but returns an empty text for either; testing here
    // gives each case its own message.
    if (!isSafeKeyName(m_strRegKeyName)) {
        messages_.note("the settings key name " + inQuotes(m_strRegKeyName) +
                       " is refused: empty names, \".\" and \"..\" are not allowed");
        return;
    }
    if (!settings::keyExists(m_strRegKeyName)) {
        messages_.note("the settings key " + inQuotes(m_strRegKeyName) + " does not exist in " +
                       settings::settingsFilePath());
        return;
    }
    m_strTargetDb = readTargetPath(m_strRegKeyName);
    if (m_strTargetDb.empty())
        messages_.note("the settings key " + inQuotes(m_strRegKeyName) +
                       " names no database (it needs dbDrive, dbPath and dbName, or DataBase)");
}

// The table set is created only when tblKeyword is missing. A database error
// while asking for it counts as "missing"; any other error ends the step as
// a failure.
void TableBuilderApp::ProbeAndCreateTables()
{
    bool present = false;
    try {
        present = m_dbTarget.tableDef(KeywordTable).has_value();
    } catch (const dao::Error&) {
        present = false;
    } catch (const std::exception& e) {
        messages_.note(std::string("the keyword table cannot be looked up: ") + e.what());
        failed();
        return;
    }
    // Only tblKeyword decides: a target that has it but lacks other tables of the set gets none of
    // them.
    if (!present)
        CreateTableSet();
}

// Runs the CREATE texts in their fixed order, filling the location table
// right after the first. The first failure ends the creation: the tables
// created before it stay.
void TableBuilderApp::CreateTableSet()
{
    const std::span<const std::string_view> texts = schema::tableBuilderTexts();
    try {
        // The first text has to be the one that creates tbl3D_Product_Location, because
        // FillLocations() opens that table before the other texts run. The list must not be empty.
        m_dbTarget.execute(texts.front());
        // Handles its own errors, so a failed fill sets the exit code to 0 but the remaining
        // tables are still created.
        FillLocations();
        for (const std::string_view text : texts.subspan(1))
            m_dbTarget.execute(text);
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
        failed();
    } catch (const std::exception& e) {
        messages_.note(std::string("the tables cannot be created: ") + e.what());
        failed();
    }
}

void TableBuilderApp::FillLocations()
{
    rsLocations rs(m_dbTarget);
    try {
        rs.open();
        // Rows are added only to an empty table, so location texts already there are not doubled.
        if (rs.recordCount() == 0)
            AddLocationRows(rs);
        rs.close();
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
        failed();
    } catch (const std::exception& e) {
        messages_.note(std::string("the location texts cannot be stored: ") + e.what());
        failed();
    }
}

// Adds the seven location texts, keys 1 to 7; a failure keeps the rows stored so far and skips the
// rest.
void TableBuilderApp::AddLocationRows(rsLocations& rs)
{
    // Catching here, not in the caller, lets FillLocations() go on to close the recordset after a
    // failed row.
    try {
        for (const schema::ProductLocation& row : schema::productLocations()) {
            rs.addNew();
            rs.m_key = static_cast<std::uint8_t>(row.key);
            // Without the mark, update() would leave the column out of the new row.
            rs.markChanged(&rs.m_key);
            rs.m_Position = row.position;
            rs.markChanged(&rs.m_Position);
            rs.update();
        }
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
        failed();
    } catch (const std::exception& e) {
        messages_.note(std::string("the location texts cannot be stored: ") + e.what());
        failed();
    }
}

void TableBuilderApp::ImportKeywords()
{
    rs_KeyWords source(m_dbSource);
    try {
        // A source that cannot be read ends the import here, before any keyword or the stored
        // number in the target is touched.
        source.open(dao::RecordsetType::Snapshot, SelectKeywords);
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
        return;
    } catch (const std::exception& e) {
        messages_.note(std::string("the source keywords cannot be read: ") + e.what());
        return;
    }

    std::int32_t next = 1;
    // The number is stored only after a complete copy. Three copied keywords leave next at 4; an
    // empty source leaves it at 1, which is stored as well.
    if (CopyKeywords(source, next))
        StoreNextWordId(next);

    try {
        source.close();
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
    } catch (const std::exception& e) {
        messages_.note(e.what());
    }
}

// Copies every source keyword into the target with WordIDs 1, 2, 3 ...;
// `next` ends as the number of keywords copied plus one. False after a
// failure (the rows stored before it stay).
bool TableBuilderApp::CopyKeywords(rs_KeyWords& source, std::int32_t& next)
{
    try {
        rs_KeyWords target(m_dbTarget);
        target.open(dao::RecordsetType::Dynaset, SelectKeywords);
        // The source's own WordIDs are not carried over: rows with 7 and 12 arrive as 1 and 2, and
        // next ends as 3. Text, Flags and WordNum are copied unchanged.
        while (!source.isEof()) {
            target.addNew();
            target.m_WordID = next;
            target.markChanged(&target.m_WordID);
            target.m_KeyWord = source.m_KeyWord;
            target.markChanged(&target.m_KeyWord);
            target.m_Flags = source.m_Flags;
            target.markChanged(&target.m_Flags);
            target.m_WordNum = source.m_WordNum;
            target.markChanged(&target.m_WordNum);
            target.update();
            // Raised only after the row is stored, so next counts stored rows and not attempts.
            ++next;
            source.moveNext();
        }
        target.close();
        return true;
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
    } catch (const std::exception& e) {
        messages_.note(std::string("the keywords cannot be copied: ") + e.what());
    }
    return false;
}

// tblParams "WordID" holds the next free WordID of tblKeyword.
void TableBuilderApp::StoreNextWordId(std::int32_t next)
{
    // An error here is reported without failed(), so like the rest of the import it does not
    // change the exit code.
    try {
        schema::Params(m_dbTarget).setInt(schema::params::WordID.name, next);
    } catch (const dao::Error& e) {
        messages_.databaseError(e);
    } catch (const std::exception& e) {
        messages_.note(std::string("the next keyword number cannot be stored: ") + e.what());
    }
}

}  // namespace orv::tables
