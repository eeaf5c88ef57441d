#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::categories {

class CategoryLevels;

// The delete button of a level: deletes the category selected in
// cmbRange(level) after the checks and the author's confirmation.
//   - nothing selected: "Select A Category To Delete";
//   - the category has sub-categories (the box below lists some, or the
//     database holds rows under its code): "Can't delete this category as
//     it has sub-categories";
//   - the category holds items: "Can't delete this category as it contains
//     items";
//   - "Delete Category :- " CR LF name + " " + id, Yes/No, No the default.
// The rows are looked at again inside the delete's transaction: an item or
// a sub-category another author or program added while the question was up
// refuses the delete with the same message, nothing deleted.
// After a deletion the window lists the categories afresh: at the top
// level through SetUpForManufacturer (nothing selected, the top level's
// delete button and the level-1 add button hidden), below it by selecting
// the parent again, which lists the remaining siblings. A database error of
// the deletion is shown ("Error " + number + " " + description); nothing of
// the category is deleted then, and the boxes are listed afresh all the
// same.
void DeleteRangeAtLevel(dao::Database& db, CategoryLevels& levels, int level);

// Removes one category's rows without any check for items or
// sub-categories: its keyword, component, drawing, material, default-value
// and publishing-set rows, its own row (lowering its parent's
// SubRangeCount), its code counter "R" + code, and its directory row when no
// other category shares it. The rows go in one transaction: a database
// error leaves every row as it was and is thrown (dao::Error). A database
// without tblRangeXPubset is no error. After the rows, an unshared
// directory is removed from disk with RemoveCategoryDirectories. The
// category boxes are the caller's affair.
void DeleteCategoryRecords(dao::Database& db, std::int32_t rangeId);

// Removes a category directory (a local path) when it is empty apart from
// its picture folders "small", "Large" and "ExtraLge" and the drawing folders
// "AcadR13" and "AcadR13\Cmpnts", whose backup drawings (*.bak) are
// deleted. Nothing else is deleted: a folder that still holds files stays,
// and the author is told to remove it ("Error <n> <description>" CR LF
// "While trying to remove <folder>" CR LF "Remove it and <dir> manually"),
// while the other folders are still tried.
//
// Only a directory inside the current catalogue's directory is touched
// (paths::liesInside: "..", links and letter case resolved to the real
// folders); a directory elsewhere (or the catalogue directory itself) is
// left as it is and the author is told so.
void RemoveCategoryDirectories(const std::string& path);
// The same with the catalogue directory given.
void RemoveCategoryDirectories(const std::string& path, const std::string& catalogueRoot);

}  // namespace orv::categories
