#pragma once

// Search hits and the category tables. A keyword search yields bare hits
// (catalogue, RangeID, ProductID); a hit becomes a displayable item only when
// a tile or the item summary needs it: its category's item page is found in
// flatfiledb/tblrangetableforkwdsearch.tbl, the item's record in that page by
// its ProductID, and the category's directory and counts in
// flatfiledb/rangedirmap.tbl. Both tables start with a ByteOrderMarker and
// are searched by binary search on RangeID.
//
// Invariants:
//  (1) Hits own their resolved item records; the category cache owns the
//      categories met while resolving and lives as long as the hit list.
//  (2) A table whose marker is not the bytes 1, 2, 3 and 4 in some order is
//      treated as a table that does not open.
//  (3) Every name read from a table or a page (item page names, directories)
//      goes through the catalogue root's resolver; a name that would leave
//      the root is a page that does not open.
//  (4) Messages are plain OK boxes, in this order where several follow one
//      another: "Failed to Find Range Info" or "Range Info File Corrupt",
//      then "ProdInfoOpenFailed"; "Product Not Found"; "Failed to Find
//      RangeMap Info"; "RangeMap Info File Corrupt". A hit that fails is
//      tried again the next time it is asked for. A hit lost with a damaged
//      or refused item page is told by that page's one box alone, not by a
//      "Product Not Found" of its own, and is marked so (the dispatch takes
//      it out of the hits it counts and shows).
//
// Shortcut: the first scan of an item page records where each ProductID's
// line starts; later hits in the same page read their line straight from
// that offset. The index lives as long as the hit list (SetSize and Clear
// drop it) and keeps the first line of each ProductID, as the scan would
// find it.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/searchdb/byteorder.h"
#include "viewer/model/catalogue.h"

namespace orv::viewer {

// Four bytes of an open file placed as the byte-order map says; nothing when
// the file ends first.
std::optional<std::int32_t> ReadInt32(const searchdb::ByteOrderMap& map, std::FILE* file);

struct CSearchHit {
    std::int32_t CatalogueId = 0;
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    std::unique_ptr<CItemRecord> item;  // once resolved
    // Lost with its damaged or refused item page, which its box named: no
    // item of this catalogue to show or count.
    bool lostWithPage = false;
};

class CSearchResults {
public:
    // Finds a catalogue of the catalogue list by its id (none when absent),
    // and makes one the application's current catalogue.
    struct Catalogues {
        std::function<CCatalogue*(std::int32_t)> find;
        std::function<void(CCatalogue*)> makeCurrent;
    };

    CSearchResults();
    ~CSearchResults();

    void SetCatalogues(Catalogues catalogues);
    // The catalogue whose tables are used (entry 0 at start) and its root.
    void SetCurrentCatalogue(CCatalogue* catalogue, std::string root);
    CCatalogue* CurrentCatalogue() const { return catalogue_; }
    const std::string& CurrentRoot() const { return root_; }

    // Clear, then that many empty hit slots; the current CatalogueId becomes 0.
    bool SetSize(int count);
    void Clear();
    int GetSize() const { return static_cast<int>(hits_.size()); }
    // Puts a hit into a slot (ignored outside the array).
    void SetHit(int index, std::int32_t catalogueId, std::int32_t rangeId, std::int32_t productId);
    const CSearchHit* GetHit(int index) const;

    // The hit's item, resolved on first use; none past the count, for an
    // empty slot, and after a failure (with its messages).
    CItemRecord* GetItem(int index);
    // The hit was lost with its item page (CSearchHit::lostWithPage) when
    // last asked for.
    bool LostWithPage(int index) const;
    // Takes the hit out; those after it move up one.
    void RemoveAt(int index);
    // Gives the item its category: the cached node for (RangeID, CatalogueId),
    // else a new one from the category directory map.
    void ResolveCategory(CItemRecord& item, std::int32_t catalogueId, std::int32_t rangeId, const std::string& root);

    // The number of categories cached (one per RangeID and catalogue met).
    int CachedCategoryCount() const { return static_cast<int>(cache_.size()); }

private:
    struct CachedCategory {
        std::int32_t RangeID;
        std::int32_t CatalogueId;
        std::unique_ptr<CCategory> node;
    };
    // ProductID -> offset of its first line, per native item page path; and
    // whether the page is UTF-8 (its lines are turned into Windows-1252 as
    // ReadListPage turns them).
    struct LineIndex {
        std::map<std::int32_t, std::size_t> offsets;
        bool utf8 = false;
        bool damaged = false;  // its damage told; a hit it lost says no more
    };

    Catalogues catalogues_;
    std::vector<std::unique_ptr<CSearchHit>> hits_;
    std::int32_t currentCatalogueId_ = 0;
    CCatalogue* catalogue_ = nullptr;
    std::string root_;
    std::vector<CachedCategory> cache_;
    std::map<std::string, LineIndex> lineIndex_;
};

// The category tables checked whole before a search's hits are shown: a
// table cut short, emptied, overwritten or removed would show each hit as a
// lost item. Both start with their marker and hold whole records whose
// RangeIDs (above 0) ascend; every RangeID of a hit of the catalogue's own
// (catalogue id 0) stands in both, since the publishing lists every
// category of the release in each. A table cut at a record's end shows so,
// as does one table cut against the other: each category of the page table
// stands in the directory map, and each category the map gives items has
// its page.
// The tables are read once while their files stay as read (inode, size,
// modification time); a check then costs two stats and a look-up per
// distinct RangeID of the hits.
class CCategoryTables {
public:
    // What is wrong, as "<local path>: <what>" ("…/rangedirmap.tbl: the
    // file is empty"); empty when the tables serve the hits.
    std::string Fault(const std::string& root, const std::vector<std::int32_t>& hitRangeIds);

private:
    struct Table {
        std::string path;  // local path; empty while not read
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        std::string fault;                  // what is wrong with it; empty when sound
        std::vector<std::int32_t> rangeIds;  // ascending
        std::vector<std::int32_t> withItems;  // of the directory map: those with items, ascending
    };
    // What the two tables show of each other; empty when they agree.
    std::string crossFault() const;
    void load(const std::string& root, std::string_view relative, std::size_t recordSize, std::string_view noun,
              Table& table);
    std::string root_;
    Table pages_;
    Table places_;
    // crossFault() of the tables as last read; none once either is read again.
    std::optional<std::string> cross_;
};

// The RangeID-to-ParentID table of searches/tblrangelinkbyid.tbl.
class CCategoryLinks {
public:
    void Load(const std::string& root);
    // The ParentID of the first record with that RangeID; 0 when none.
    std::int32_t GetParent(std::int32_t rangeId) const;
    int GetCount() const { return static_cast<int>(rangeIds_.size()); }

private:
    std::vector<std::int32_t> rangeIds_;
    std::vector<std::int32_t> parentIds_;
};

}  // namespace orv::viewer
