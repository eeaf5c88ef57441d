/*
 * Turns the editor's choices and typed text into the values stored for an item, and puts the
 * item's files in place under its stem. ItemFileTarget builds and checks every target name, so
 * ReplaceItemFile and SaveMovieFile throw on an unsafe stem before anything is copied, stored or
 * deleted. Both then copy the source, unless it already is the target, and delete what it replaces
 * last. No error is caught here; each reaches the caller.
 */
#include "authoring/items/itemsave.h"

#include <algorithm>
#include <cmath>

#include "authoring/base/textchecks.h"
#include "authoring/core/imageparams.h"
#include "authoring/items/itemfiles.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/text/numbers.h"

namespace orv::items {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return text::compareNoCase(a, b) == 0;
}

void requireSafeStem(std::string_view stem)
{
    if (!IsSafeDbName(stem))
        throw paths::PathError(paths::PathError::Kind::UnsafeName,
                               "Not a plain item file name: \"" + std::string(stem) + "\"");
}

}  // namespace

// ShowItem maps the codes back to editor kinds: 100 shows as 2, and 0, stored for kind 4, shows as
// 4 again.
std::int16_t StoredKind(int TypeSel)
{
    switch (TypeSel) {
    case 1: return 1;
    case 2: return 100;
    case 3: return 3;
    case 5: return 1000;
    case 6: return 2000;
    case 7: return 3000;
    default: return 0;
    }
}

std::optional<std::int16_t> MapLength(std::string_view text)
{
    std::string value(text);
    if (value.starts_with('('))
        value.erase(0, 1);
    if (value.ends_with(')'))
        value.pop_back();
    if (value.empty())
        return std::nullopt;
    const std::optional<double> number = text::parseNumber(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    const std::int32_t whole = text::roundToInt32(*number);
    // The unrounded number is tested as well, so 1e12 is refused whatever the 32-bit rounding
    // makes of it; 32768 already fails on `whole`.
    if (whole < 0 || whole > MaxMapLength || std::abs(*number) > MaxMapLength + 1.0)
        return std::nullopt;
    return static_cast<std::int16_t>(whole);
}

// Single feature outranks linear when both are set; ShowMaterialKind tests the stored value in the
// same order.
std::int16_t MaterialOptions(bool bitmap, bool singleFeature, bool linear)
{
    if (!bitmap)
        return 1;
    if (singleFeature)
        return 8;
    return linear ? 2 : 1;
}

std::optional<std::int32_t> ExtraLargeBound(std::int32_t W, std::int32_t H, std::int32_t X, std::int32_t Y,
                                            bool reencode)
{
    if (X < 1)
        return std::max(W, H);
    // With bounds 1600 by 1200, a 2000 by 1000 picture is reduced for its width alone; a 1000 by
    // 800 one gives nothing, or 1000 when `reencode` is set.
    if (W > X || H > Y)
        return core::ClassTargetSize(W, H, X, Y, core::LargeClassTolerance);
    if (reencode)
        return std::max(W, H);
    return std::nullopt;
}

std::string ItemFileTarget(std::string_view folder, std::string_view stem, std::string_view source)
{
    requireSafeStem(stem);
    // The extension comes from the file name alone, so a dot in a folder of the source path is not
    // taken for one.
    const std::string name = std::string(stem) + "." + core::GetExtension(paths::fileName(source));
    // The stem passed its own check, but the extension comes from the source, so the joined name
    // is checked again.
    if (!paths::isSafeComponent(name))
        throw paths::PathError(paths::PathError::Kind::UnsafeName, "Not a plain item file name: \"" + name + "\"");
    return paths::join(folder, name);
}

void DeleteItemFiles(std::string_view folder, std::string_view stem, std::string_view keep, std::string_view source)
{
    requireSafeStem(stem);
    if (!paths::isDirectory(folder))
        return;
    const std::string kept = keep.empty() ? std::string() : paths::fileName(keep);
    for (const std::string& name : paths::listDirectory(folder)) {
        if (!MatchesStem(name, stem) || (!kept.empty() && sameName(name, kept)))
            continue;
        const std::string path = paths::join(folder, name);
        // A source that lies in this folder under the same stem must survive its own replacement.
        if (paths::sameFile(path, source))
            continue;
        paths::deleteFile(path);
    }
}

std::string ReplaceItemFile(std::string_view folder, std::string_view stem, std::string_view source)
{
    const std::string target = ItemFileTarget(folder, stem, source);
    paths::createDirectories(folder);
    if (!paths::sameFile(target, source))
        paths::copyFile(source, target, true);
    DeleteItemFiles(folder, stem, target, source);
    return target;
}

void SaveMovieFile(dao::Database& db, std::string_view categoryDir, std::string_view dbName,
                   std::int32_t ProductID, std::string_view source)
{
    if (source.empty())
        return;
    const std::string target = ItemFileTarget(categoryDir, dbName, source);
    if (!paths::sameFile(target, source))
        paths::copyFile(source, target, true);
    const std::string name = paths::fileName(target);
    // Read before the row is rewritten, as the row is the only record of the earlier movie's name.
    std::string before;
    {
        dao::Recordset rs =
            db.openRecordset("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(ProductID)});
        if (!rs.eof()) {
            before = rs.isNull("FileName") ? std::string() : rs.field("FileName").toText();
            rs.edit();
        } else {
            rs.addNew();
            rs.setField("ProductID", ProductID);
        }
        // Only the bare name is stored; showMovieItem joins it to the category directory again.
        rs.setField("FileName", name);
        rs.update();
    }
    // The earlier movie goes last, and only when the row named a plain file
    // of the category directory other than the one now in place.
    if (before.empty() || sameName(before, name) || !paths::isSafeComponent(before))
        return;
    const std::string old = paths::join(categoryDir, before);
    if (paths::liesInside(categoryDir, old) && paths::isFile(old) && !paths::sameFile(old, source))
        paths::deleteFile(old);
}

}  // namespace orv::items
