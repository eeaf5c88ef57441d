#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/dao/database.h"
#include "platform/text/collate.h"

namespace orv::items {

// The item tests of the pre-publication check walk: are the image and movie
// files an item's kind needs present, does it have a Product and an Area
// keyword, and do its Area words and its Style and Appearance words stay
// within 16 each. A failing item is a result, not an error: the tests show
// nothing; database errors reach the caller.

// Finds files the way the image test means "exists": a directory listing
// finds the name, letter case aside. Each folder is listed once and kept, so
// a walk over thousands of items lists `small` and `large` once instead of
// resolving every probe against the disk. A listing is as old as the probe
// itself: make a new one whenever the author may have changed files (each
// run of the walk between two presses has its own).
class ItemFileProbe {
public:
    // True when `folder` (Windows form) holds a file named `name`. A name
    // that is not one safe component is never found.
    bool exists(const std::string& folder, const std::string& name);

private:
    std::map<std::string, std::set<std::string, text::LessNoCase>, text::LessNoCase> listed_;
};

// The image test of one item of the category whose local directory is
// `categoryPath`:
//  - material item (Kind 100): its material (options -> choices ->
//    tblMaterial) must exist; when the material has a bitmap part (MapType 1)
//    its file "<MaterialName>" + .BMP/.GIF/.JPG (FileType 1/2/3) must lie in
//    the part's directory, and with matThumbs also small\<MaterialName> with
//    .jpg, .gif or .bmp;
//  - movie item (Kind 3000): the movie its tblMovieFile row names, then
//    small\<DbName> with .jpg, .gif or .bmp;
//  - any other item: small\<DbName> and large\<DbName>, each with .jpg, .gif
//    or .bmp.
// A row the test needs that is missing makes the item fail, so the author
// sees it: an item without its tblProduct row, a movie item without its
// tblMovieFile row, a bitmap part whose tblRangeLocation row is gone.
bool ItemImagesPresent(dao::Database& db, std::int32_t ProductID, const std::string& categoryPath, bool matThumbs,
                       ItemFileProbe& probe);

// The image test over the items of one category, as the check walk runs
// it: the rows of the category's items are read once, each folder is listed
// once (see ItemFileProbe). Make a new one for each run of the walk.
class CategoryImageCheck {
public:
    CategoryImageCheck(dao::Database& db, std::int32_t RangeID, std::string categoryPath, bool matThumbs);
    // ItemImagesPresent of one item; an item no longer in the category's
    // rows is read on its own.
    bool present(std::int32_t ProductID);

private:
    struct ItemRow {
        int kind = 0;
        std::string dbName;
    };
    dao::Database& db_;
    std::string categoryPath_;
    bool matThumbs_;
    ItemFileProbe probe_;
    std::map<std::int32_t, ItemRow> items_;
};

// The keywords of type WdType (or WdType + 4096) linked to the category and
// each category above it.
int CountInheritedWords(dao::Database& db, std::int32_t RangeID, std::int16_t WdType);

// The keyword assignment test: true (fails) when the item has no Product or
// no Area word, its own or inherited from RangeID's chain.
bool CheckProductKeywording(dao::Database& db, std::int32_t ProductID, std::int32_t RangeID);

// The keyword count test, 16 words at most of each count: true (fails) when
// its Area words exceed 16, or its Style and Appearance words do and the
// item is not one of the kinds 2000 and 3000 with several Product words
// (those count each product word's linked styles, tblProductStyleLink, on
// top of the inherited Style words instead).
bool CheckProductKeywordCount(dao::Database& db, std::int32_t ProductID, std::int32_t RangeID);

}  // namespace orv::items
