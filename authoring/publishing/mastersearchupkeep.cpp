/*
 * Writes the page that lists the catalogues of an installation and deletes the master search files
 * together with that page. WriteManuList opens each listed catalogue's database in turn to read
 * its currency, gathers the lines in memory and writes the page last, so an error on the way
 * leaves the old page as it was. DeleteMasterSearches works file by file and lets one that resists
 * stay.
 */
#include "authoring/publishing/mastersearchupkeep.h"

#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/core/mastersearches.h"
#include "authoring/core/nulltoempty.h"
#include "authoring/core/storedpaths.h"
#include "authoring/schema/params.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/lines.h"
#include "platform/text/collate.h"

namespace orv::publishing {

std::string CatalogueDirectoryName(std::string_view catDir)
{
    // Shorter texts are returned as they are; the size is unsigned, so subtracting 2 from it below
    // would wrap round.
    if (catDir.size() < 2)
        return std::string(catDir);
    // The search starts at the last character but one, so a trailing separator is not taken for
    // the cut: for "a\b\" it starts at index 2, finds the separator at 1 and returns "b\".
    const std::size_t cut = catDir.find_last_of("\\/", catDir.size() - 2);
    return std::string(cut == std::string_view::npos ? catDir : catDir.substr(cut + 1));
}

std::string CatalogueCurrencySymbol(dao::Database& db)
{
    return schema::Params(db).read(schema::params::CurrencySymbol);
}

std::string MasterCatalogueDirectory()
{
    return core::masterCatalogueDirectory();
}

std::string CatalogueListPagePath()
{
    return MasterCatalogueDirectory() + "\\manulist.htm";
}

int WriteManuList(dao::Database& masterDb, StatusBox& status)
{
    status.setText("manulist");
    status.refresh();
    dao::Recordset list = masterDb.openRecordset("SELECT * FROM tblCatlogueData ORDER BY CatalogueName");
    // Returns before the page is touched, so an existing list page stays when no catalogue is
    // listed.
    if (list.eof())
        return 0;

    std::vector<std::string> records;
    for (; !list.eof(); list.moveNext()) {
        const std::string directory = core::NullToEmpty(list.field("Directory")).toText();
        std::string dbPath = directory + "\\" + core::NullToEmpty(list.field("DbName")).toText();
        // Changes dbPath in place to the path that is opened; directory keeps its stored form, and
        // the line below takes its last component from that.
        core::TranslateStoredPath(dbPath, true, false, core::currentStoredPathRoots());
        dao::Database catalogue;
        try {
            catalogue = dao::Database::open(dbPath, false, false, dao::defaultConnect());
        } catch (const dao::Error& e) {
            // Only a path that is not found skips the catalogue. Other errors end the whole run
            // before the page is written.
            if (e.number() == dao::errc::InvalidPath)
                continue;
            throw;
        }
        std::string line = std::to_string(list.field("ManufacturerID").toInt()) + ",\"" +
                           core::NullToEmpty(list.field("CatalogueName")).toText() + "\"," +
                           text::toLower(CatalogueDirectoryName(directory));
        const schema::Params params(catalogue);
        // Without the row the line has three fields; with a row that yields no text it ends in a
        // bare comma.
        if (params.exists(schema::params::CurrencySymbol.name))
            line += "," + params.textValue(schema::params::CurrencySymbol.name).value_or("");
        catalogue.close();
        records.push_back(std::move(line));
    }

    // Put together after the loop because COUNT comes before the records and must leave out the
    // skipped catalogues.
    std::vector<std::string> lines{"<HTML>", "<HEAD>", "</HEAD>", "<BODY>",
                                   "COUNT = " + std::to_string(records.size())};
    lines.insert(lines.end(), records.begin(), records.end());
    lines.push_back("</BODY>");
    paths::writeFileAtomically(CatalogueListPagePath(), text::encodeTextFile(lines));
    return static_cast<int>(records.size());
}

void DeleteMasterSearches()
{
    const std::string folder = core::masterSearchesDirectory();
    for (const std::string& name : paths::listDirectory(folder, "*.*", paths::Files)) {
        try {
            paths::deleteFile(folder + "\\" + name);
        } catch (const paths::PathError&) {
            // passed over
        }
    }
    // Has its own try, so a missing page is no error.
    try {
        paths::deleteFile(CatalogueListPagePath());
    } catch (const paths::PathError&) {
        // no page, or one that cannot go
    }
}

}  // namespace orv::publishing
