#pragma once

// Home > Lighting > Desk (RangeID 30, items page p30) and Small (31, p31),
// with the category link table (and a parent cycle 40 <-> 41 that no page
// lists), the category tables that name Desk, and a search database over
// the engine tests' vocabulary in which "chair" finds items of Desk: each
// hit is a ProductID with the area word it is found under. The item pages
// are the caller's.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/searchdb/fileio.h"
#include "shared/searchdb/records.h"
#include "viewer/model/tests/cataloguefixture.h"
#include "viewer/search/tests/vocabulary.h"

namespace orv::viewer::testing {

struct ChairHit {
    std::int32_t productId;
    std::int32_t area;  // a word of search::testing::w
};

// `currency`: the symbol the first top-level record carries; empty: none.
inline void writeDeskCatalogue(const CatalogueDir& cat, const std::vector<ChairHit>& hits,
                               const std::string& currency = {})
{
    namespace sdb = orv::searchdb;
    namespace vs = orv::viewer::search;
    namespace w = vs::testing::w;
    std::string home = categoryRecord("Home", "r1", 10, "");
    if (!currency.empty())
        home += "," + orv::recordset::quotedText(currency);
    cat.page("Searches/Ranges/TopRanges.htm", {home});
    cat.page("Searches/Ranges/R1.htm", {categoryRecord("Lighting", "r2", 20, "")});
    cat.page("Searches/Ranges/R2.htm", {categoryRecord("Desk", "", 30, "p30"), categoryRecord("Small", "", 31, "p31")});
    cat.page("Searches/tblRangeLinkById.tbl", {"30,20", "31,20", "20,10", "10,0", "40,41", "41,40"});

    vs::testing::TestDatabase db = vs::testing::vocabulary();
    db.wordToTable = {{w::chair, 1, 1}};
    db.tables = {{1, w::chair, "tblsearchchair.tbl"}};
    std::vector<sdb::SearchTableRecord> found;
    for (const ChairHit& hit : hits) {
        found.push_back({w::chair, 0, 30, hit.productId, hit.area});
        bool known = false;
        for (const sdb::WordPairRecord& pair : db.areaItem)
            known = known || pair.first == hit.area;
        if (!known) {
            db.areaItem.push_back({hit.area, w::chair});
            db.wordToTable.push_back({hit.area, 1, 0});
        }
    }
    db.searchTables = {{"tblsearchchair.tbl", found}};
    std::filesystem::create_directories(cat.dir.path() / "flatfiledb");
    db.write(cat.dir.path() / "flatfiledb");
    sdb::writeRecordFile(cat.dir.path() / "flatfiledb/tblRangeTableForKwdSearch.tbl",
                         std::vector<sdb::RangeTableRecord>{{30, "p30.htm"}}, true, sdb::NativeByteOrder);
    sdb::writeRecordFile(cat.dir.path() / "flatfiledb/RangeDirMap.tbl",
                         std::vector<sdb::RangeDirRecord>{{30, 20, 0, 20, "home\\lighting\\desk"}}, true,
                         sdb::NativeByteOrder);
}

}  // namespace orv::viewer::testing
