#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::cad {

// The CAD link's lookups on the open catalogue (core::catDb()): the current
// CAD item, the paths of component and model drawings, the render settings
// of the current item and the reset of an item's recorded inserts.
//
// Render settings climb the category tree: the row of the category, else of
// its parent and so on up to RangeID 0 (the catalogue-wide row), else the
// defaults. A category missing on the way, a ParentID chain that comes back
// to a category already passed, or more than seven levels above the first
// give "Lost Category Record" (exclamation, OK, the lookup's title) and the
// defaults.

// Fills RangeVpX..RangeVpZ (defaults -3, -2, 2; title "Get Range ViewPoint").
// A database failure shows its description alone and ends the lookup.
void GetRangeViewPoint(std::int32_t RangeID);
// Fills RenderSmallX/Y, RenderLargeX/Y and RenderBgColour (defaults 100, 100,
// 425, 425, 1; title "Get Category ImageSizes"). Creates tblRangeImgSize and
// tblProductImgSize when missing (only the missing one of the pair), then
// retries. Another failure shows "<description> <number>".
void GetRangeImageSizes(std::int32_t RangeID);
// Fills RangeZoom (default 0.88; title "Get Category Zoom"). Creates
// tblRangeZoom and tblProductZoom as above.
void GetRangeZoom(std::int32_t RangeID);
// The item's own view point, else the category's (ItemVpX..ItemVpZ).
// Database errors reach the caller.
void GetProductViewPoint(std::int32_t ProductID, std::int32_t RangeID);
// The item's own zoom, else the category's (ItemZoom).
void GetProductZoom(std::int32_t ProductID, std::int32_t RangeID);

// Makes the item the current CAD item: ItemProductID, ItemDbName,
// CurrentRangeID and CurrentRangePath. A missing item shows "Data Base ERROR
// Couldn't Read item record" and changes nothing; a missing category
// directory shows "Data Base ERROR Couldn't Read category info" and keeps
// CurrentRangePath.
void LoadCadProduct(std::int32_t ProductID);

// The local path of a component drawing: below its category's directory
// ("\AcadR13\Cmpnts\") or, for a catalogue-wide component, directly in the
// catalogue's "\AcadR13\". With clearMap the row's MapFlg becomes 0. An
// unknown file shows "Lost the file for Component " + name and gives "".
std::string GetCompDrawingPath(std::string_view FileName, bool clearMap);
// The same path from a drawing row already read: RangeID for a category
// drawing (RangeFl 0), nothing for a catalogue-wide one; categoryDirectory
// gives a category's stored directory (nothing when it has none: dao::Error
// 3021).
std::string CompDrawingPath(std::string_view FileName, std::optional<std::int32_t> RangeID,
                            const std::function<std::optional<std::string>(std::int32_t)>& categoryDirectory);
// A category's stored directory (tblRangeLocation.Path), or nothing when the
// category or its directory row is missing.
std::optional<std::string> CategoryStoredPath(dao::Database& db, std::int32_t RangeID);

// CadDrawingFile = the item's model drawing in the current category,
// CadModelState 0, and the item's tblAutodesk rows become CadInsertRs.
void SetUpModelDrawing(std::string_view DbName);

// The item's part counter back to 1 and its tblAutodesk and
// tblInsertedProducts rows deleted.
void ResetItemInserts();

}  // namespace orv::cad

namespace orv::cad {

// The local directory of a category (its tblRangeLocation path translated);
// nothing when the category or its location row is missing.
std::optional<std::string> RangeLocalPath(std::int32_t RangeID);

}  // namespace orv::cad
