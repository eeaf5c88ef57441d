#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::items {

// The rules of saving an item that need no window: the kind code stored for
// an editor kind, the map lengths of a material, the size an extra-large
// picture is written at, and the placing of an item's files.
//
// Invariants:
//  (1) A file of the item is replaced by writing the new file first (a
//      temporary name in the target folder, renamed into place) and only
//      then deleting the item's other files of that kind; a failed copy
//      leaves the older files as they were.
//  (2) Only files whose names match the stem (stem, ".", extension; letter
//      case aside) are deleted; a stem that is not a safe DbName touches no
//      file and fails with paths::PathError (UnsafeName).
//  (3) A source that already is the target is never copied onto itself.

// The tblProduct.Kind stored for the editor's kind (TypeSel): 1 -> 1,
// 2 -> 100, 3 -> 3, 5 -> 1000, 6 -> 2000, 7 -> 3000, anything else 0.
std::int16_t StoredKind(int TypeSel);

// The largest map length a material part can hold (ImgX, ImgY).
inline constexpr std::int32_t MaxMapLength = 32767;

// A map length box's text as the map part stores it: thousands commas are
// accepted and a value shown from the category in parentheses counts as
// its number ("(1,200)" is 1200); the value is rounded to a whole number.
// Nothing for an empty text, a text that is no number, or a value outside
// 0 to MaxMapLength.
std::optional<std::int16_t> MapLength(std::string_view text);

// tblMatKind.MatOptions of a material item: a bitmap material 8 for a
// single feature, else 2 for a linear frieze, else 1; a colour material 1.
std::int16_t MaterialOptions(bool bitmap, bool singleFeature, bool linear);

// The bounding size an extra-large picture of W by H pixels is re-encoded
// at, for the bounds X by Y of the image settings; nothing when it is
// copied unchanged. Without a bound (X < 1) the picture keeps its own size
// (the longer side). Over either bound it is reduced into the class
// (core::ClassTargetSize, tolerance 10). A picture within both bounds is
// re-encoded at its own size only when `reencode` asks (a batch import, a
// photograph to be turned upright).
std::optional<std::int32_t> ExtraLargeBound(std::int32_t W, std::int32_t H, std::int32_t X, std::int32_t Y,
                                            bool reencode);

// "<folder>\<stem>.<extension of source>", refusing an unsafe stem.
std::string ItemFileTarget(std::string_view folder, std::string_view stem, std::string_view source);

// Deletes every file <stem>.* of the folder except `keep` and `source`
// (compared as paths::sameFile); nothing when the folder does not exist.
void DeleteItemFiles(std::string_view folder, std::string_view stem, std::string_view keep = {},
                     std::string_view source = {});

// Puts `source` in place as ItemFileTarget(folder, stem, source), creating
// the folder (and its missing parents) when missing, then deletes the
// folder's other <stem>.* files. Returns the target. Path errors are
// thrown; older files deleted before a failure stay deleted.
std::string ReplaceItemFile(std::string_view folder, std::string_view stem, std::string_view source);

// An item's movie: `source` is copied to "<categoryDir>\<DbName>.<ext>"
// (unless it is that file), then the item's tblMovieFile row is added or
// rewritten to name it, then the file the row named before is deleted when
// it is another file. A stored name that is not one plain file name of the
// category directory is never deleted. Database and path errors are thrown;
// a failed copy leaves the row and the old movie as they were.
void SaveMovieFile(dao::Database& db, std::string_view categoryDir, std::string_view dbName,
                   std::int32_t ProductID, std::string_view source);

}  // namespace orv::items
