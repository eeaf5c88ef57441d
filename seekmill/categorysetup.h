#pragma once

// The category records of a search build: one root record and one per
// tblSubRange row, with each category's keywords sorted into area, noun and
// other words, its components with their component word and descriptive
// words (material keywords first), and the descriptive words it gives each
// component. The item pass walks these records from an item's category up to
// its top category; the price, size and date stage adds the defaults.
//
// Needs the keyword arrays of the first keyword pass. Reports the number of
// categories with ReportCountOne and the category reached with
// ReportCountTwo while the component tables are matched to the records.
// Every failure is reported through BuildReport::ReportError (which sets the
// abort flag) and ends the stage.

#include <cstdint>
#include <string>

#include "platform/dao/database.h"
#include "seekmill/buildreport.h"
#include "seekmill/buildwork.h"

namespace orv::seekmill {

// The limits a component's words are checked against.
inline constexpr std::size_t MaxMaterialWords = 1000;
inline constexpr std::size_t MaxDescriptionWords = 25;

// A category whose ParentID names no category (another program deleted the
// parent, or wrote the row) is left out with everything below it and named
// as skipped (BuildReport::ReportSkipped): "Skipped tblSubRange "Shed"
// (RangeID 12): its parent category 7 is not in tblSubRange" (without a name
// when its row has none). Rows of a category left out (its components and
// their descriptive words) are skipped and named too.
void setUpCategories(dao::Database& db, BuildWork& work, BuildReport& report);
std::string OrphanCategoryText(dao::Database& db, std::int32_t RangeID, std::int32_t ParentID);

}  // namespace orv::seekmill
