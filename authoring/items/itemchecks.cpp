/*
 * Tests whether an item's pictures or movie are on disk and whether its keywords are too few or
 * too many. The picture tests read the item's kind and name from the database, go by kind to a
 * material, movie or ordinary picture test, and look files up through an ItemFileProbe that
 * remembers each folder's listing. CategoryImageCheck loads a category's items at once and shares
 * one probe among them. The keyword tests add the words inherited from the category to the item's
 * own, and they return true when the item fails.
 */
#include "authoring/items/itemchecks.h"

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "authoring/keywords/keywordlists.h"
#include "platform/paths/paths.h"

namespace orv::items {

namespace {

// Values of the Kind column that need special treatment. A kind not named here, or a null read as
// 0, is tested for a small and a large picture.
constexpr std::int16_t MaterialKind = 100;
constexpr std::int16_t ImagesKind = 2000;
constexpr std::int16_t MovieKind = 3000;

// Single-bit values, yet ownWords compares the whole of Flags with them: a word with Flags 3
// counts neither as an area nor as a product word.
constexpr std::int16_t AreaWord = 1;
constexpr std::int16_t ProductWord = 2;
constexpr std::int16_t StyleWord = 8;
constexpr std::int16_t AppearanceWord = 16;
constexpr int MaxWordsPerCount = 16;

// Reads a null field as an empty string, so callers need no null test of their own.
std::string text(const dao::Recordset& rs, const char* name)
{
    return rs.isNull(name) ? std::string() : rs.field(name).toText();
}

// One of folder\base.jpg, .gif or .bmp.
bool anyPicture(ItemFileProbe& probe, const std::string& folder, const std::string& base)
{
    // The endings are written in small letters, but the probe ignores case, so "CHAIR7.JPG" is
    // found as well.
    for (const char* ext : {".jpg", ".gif", ".bmp"})
        if (probe.exists(folder, base + ext))
            return true;
    return false;
}

// Goes from the item through its options to the first material found, then to that material's part
// with MapType 1 and the folder it is stored in. An item without a material fails.
bool materialPresent(dao::Database& db, std::int32_t ProductID, bool matThumbs, ItemFileProbe& probe)
{
    dao::Recordset material = db.openRecordset(
        "SELECT tblMaterial.MaterialID, tblMaterial.MaterialName FROM (tblOptions "
        "INNER JOIN tblChoices ON tblOptions.ChoiceID = tblChoices.ChoiceID) "
        "INNER JOIN tblMaterial ON tblChoices.ChoiceID = tblMaterial.MaterialID WHERE tblOptions.ProductID = ?",
        {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
    if (material.eof())
        return false;
    const std::int32_t materialId = material.field("MaterialID").toInt();
    const std::string name = text(material, "MaterialName");

    dao::Recordset part = db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND MapType = 1",
                                           {dao::Value(materialId)}, dao::RecordsetType::Snapshot);
    // A material without such a part has no picture file to look for, so it counts as complete.
    if (part.eof())
        return true;
    dao::Recordset location = db.openRecordset("SELECT Path FROM tblRangeLocation WHERE LocationID = ?",
                                               {part.field("LocationID")}, dao::RecordsetType::Snapshot);
    if (location.eof())
        return false;
    std::string dir = text(location, "Path");
    // Rewrites the path in place; the probe must be given this form and not the one stored in the
    // table.
    core::TranslateStoredPath(dir, true, false, core::currentStoredPathRoots());

    std::string file = name;
    // A material "Oak" with FileType 3 is looked for as "Oak.JPG". A null or other type adds no
    // ending, so the bare name is looked for.
    switch (part.isNull("FileType") ? 0 : part.field("FileType").toInt()) {
    case 1: file += ".BMP"; break;
    case 2: file += ".GIF"; break;
    case 3: file += ".JPG"; break;
    default: break;
    }
    if (!probe.exists(dir, file))
        return false;
    return !matThumbs || anyPicture(probe, paths::join(dir, "small"), name);
}

bool moviePresent(dao::Database& db, std::int32_t ProductID, const std::string& categoryPath)
{
    dao::Recordset movie = db.openRecordset("SELECT FileName FROM tblMovieFile WHERE ProductID = ?",
                                            {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
    if (movie.eof())
        return false;
    // The stored name may hold folders below the category's directory, never
    // a way out of it.
    try {
        // containedPath throws for a name that leads out of the category's folder, and the handler
        // reports that as no movie. The file is tested directly because the probe accepts one
        // plain name and not a path with folders.
        const std::string path = paths::containedPath(categoryPath, text(movie, "FileName"));
        return paths::isFile(path);
    } catch (const paths::PathError&) {
        return false;
    }
}

}  // namespace

// Lists a folder at the first question about it and answers later ones from memory. A file added
// or removed afterwards is not noticed by the same probe, so a fresh state needs a new one.
bool ItemFileProbe::exists(const std::string& folder, const std::string& name)
{
    // A name that is not a single plain component is refused before any folder is listed.
    if (!paths::isSafeComponent(name))
        return false;
    auto at = listed_.find(folder);
    if (at == listed_.end()) {
        std::set<std::string, text::LessNoCase> names;
        try {
            for (std::string& n : paths::listDirectory(folder))
                names.insert(std::move(n));
        } catch (const paths::PathError&) {
            // A folder that cannot be listed holds nothing the test finds.
        }
        // An empty list is kept too, so a folder that could not be read is not tried again for
        // each item.
        at = listed_.emplace(folder, std::move(names)).first;
    }
    return at->second.contains(name);
}

namespace {

// The one place that decides what a kind needs. A movie item needs its movie and a small picture;
// an ordinary item needs both a small and a large one.
bool imagesOf(dao::Database& db, std::int32_t ProductID, int kind, const std::string& dbName,
              const std::string& categoryPath, bool matThumbs, ItemFileProbe& probe)
{
    if (kind == MaterialKind)
        return materialPresent(db, ProductID, matThumbs, probe);
    if (kind == MovieKind)
        return moviePresent(db, ProductID, categoryPath) &&
               anyPicture(probe, paths::join(categoryPath, "small"), dbName);
    return anyPicture(probe, paths::join(categoryPath, "small"), dbName) &&
           anyPicture(probe, paths::join(categoryPath, "large"), dbName);
}

int kindOf(const dao::Recordset& rs)
{
    return rs.isNull("Kind") ? 0 : rs.field("Kind").toInt();
}

}  // namespace

// An unknown item counts as having no pictures. The caller owns the probe and can pass the same
// one for several items, so that each folder is listed once.
bool ItemImagesPresent(dao::Database& db, std::int32_t ProductID, const std::string& categoryPath, bool matThumbs,
                       ItemFileProbe& probe)
{
    dao::Recordset item = db.openRecordset("SELECT Kind, DbName FROM tblProduct WHERE ProductID = ?",
                                           {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
    if (item.eof())
        return false;
    return imagesOf(db, ProductID, kindOf(item), text(item, "DbName"), categoryPath, matThumbs, probe);
}

CategoryImageCheck::CategoryImageCheck(dao::Database& db, std::int32_t RangeID, std::string categoryPath,
                                       bool matThumbs)
    : db_(db), categoryPath_(std::move(categoryPath)), matThumbs_(matThumbs)
{
    // One query for the whole category replaces a query per item later. Kind and name are those of
    // this moment, and a later change to them is not seen.
    dao::Recordset rs = db.openRecordset("SELECT ProductID, Kind, DbName FROM tblProduct WHERE RangeID = ?",
                                         {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        items_[rs.field("ProductID").toInt()] = ItemRow{kindOf(rs), text(rs, "DbName")};
}

bool CategoryImageCheck::present(std::int32_t ProductID)
{
    const auto row = items_.find(ProductID);
    // An item not loaded at construction, such as one added since or one of another category, is
    // read from the database now.
    if (row == items_.end())
        return ItemImagesPresent(db_, ProductID, categoryPath_, matThumbs_, probe_);
    return imagesOf(db_, ProductID, row->second.kind, row->second.dbName, categoryPath_, matThumbs_, probe_);
}

int CountInheritedWords(dao::Database& db, std::int32_t RangeID, std::int16_t WdType)
{
    return static_cast<int>(keywords::InheritedRangeKeywordEntries(db, RangeID, WdType).size());
}

namespace {

// The item's own words by their exact Flags.
struct OwnWords {
    // Only the product words keep their IDs, because CheckProductKeywordCount has to look up the
    // styles linked to each of them.
    int area = 0;
    int product = 0;
    int style = 0;  // Style and Appearance
    std::vector<std::int32_t> productIds;
};

OwnWords ownWords(dao::Database& db, std::int32_t ProductID)
{
    OwnWords own;
    dao::Recordset rs = db.openRecordset(
        "SELECT tblKeyword.WordID, tblKeyword.Flags FROM tblKeywordDescribes "
        "INNER JOIN tblKeyword ON tblKeywordDescribes.WordID = tblKeyword.WordID "
        "WHERE tblKeywordDescribes.EntityID = ?",
        {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        switch (rs.isNull("Flags") ? 0 : rs.field("Flags").toInt()) {
        case AreaWord: ++own.area; break;
        case ProductWord:
            ++own.product;
            own.productIds.push_back(rs.field("WordID").toInt());
            break;
        case StyleWord:
        case AppearanceWord: ++own.style; break;
        default: break;
        }
    }
    return own;
}

}  // namespace

// True means the item fails: it has no product word or no area word, even with the category's
// words counted. One own product word and no area word at all gives true.
bool CheckProductKeywording(dao::Database& db, std::int32_t ProductID, std::int32_t RangeID)
{
    const OwnWords own = ownWords(db, ProductID);
    const int products = CountInheritedWords(db, RangeID, ProductWord) + own.product;
    const int areas = CountInheritedWords(db, RangeID, AreaWord) + own.area;
    return products == 0 || areas == 0;
}

// True means too many words. More than 16 area words always fails; more than 16 style words fails
// unless the item shows several products and no single one of them exceeds the limit.
bool CheckProductKeywordCount(dao::Database& db, std::int32_t ProductID, std::int32_t RangeID)
{
    const OwnWords own = ownWords(db, ProductID);
    const int products = CountInheritedWords(db, RangeID, ProductWord) + own.product;
    const int areas = CountInheritedWords(db, RangeID, AreaWord) + own.area;
    const int inheritedStyles = CountInheritedWords(db, RangeID, StyleWord);
    const int styles = inheritedStyles + own.style;

    const bool fails = areas > MaxWordsPerCount;
    // Within the style limit the area count alone decides, and the item's kind need not be read.
    if (styles <= MaxWordsPerCount)
        return fails;
    // With one product word or none there is nothing to share the styles among, so the excess
    // stands.
    if (products <= 1)
        return true;
    dao::Recordset item = db.openRecordset("SELECT Kind FROM tblProduct WHERE ProductID = ?",
                                           {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
    if (item.eof())
        return fails;
    const int kind = item.isNull("Kind") ? 0 : item.field("Kind").toInt();
    if (kind != ImagesKind && kind != MovieKind)
        return true;

    // Items showing several products count the styles of each product word.
    keywords::WordIdList nouns = keywords::GetInheritedRangeWordIDs(db, RangeID, ProductWord);
    // The item's own product words join the inherited ones, so both are tested in the loop.
    for (std::int32_t id : own.productIds)
        nouns.Append(id);
    for (int i = 0; i < nouns.Count; ++i) {
        dao::Recordset links = db.openRecordset(
            "SELECT ProductID FROM tblProductStyleLink WHERE ProductID = ? AND ProdKwd = ?",
            {dao::Value(ProductID), dao::Value(nouns.Ids[static_cast<std::size_t>(i)])}, dao::RecordsetType::Snapshot);
        int linked = 0;
        for (; !links.eof(); links.moveNext())
            ++linked;
        // The category's styles count for every product word, and the linked ones are added to
        // them. With 10 inherited, 6 linked make 16 and pass, while 7 make 17 and fail.
        if (inheritedStyles + linked > MaxWordsPerCount)
            return true;
    }
    return fails;
}

}  // namespace orv::items
