/*
 * Writes a Publishing Recordset by walking the category tree from the top level down.
 * BuildPublishingRecordset prepares a building folder beside the published one, runs the walk in
 * one transaction and exchanges the folders at the end. WriteCategoryListFile calls itself for
 * sub-categories and WriteItemListFile for items; each returns the base name that the record one
 * level up stores. The builder carries the shared state: page numbers, the note cache and
 * BuildFailed. The list writers report failure through that flag rather than by throwing, so it
 * has to be tested before a returned name is used.
 */
#include "authoring/publishing/recordsetbuild.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "authoring/base/fieldvalues.h"
#include "authoring/categories/inherited.h"
#include "authoring/core/appstate.h"
#include "authoring/core/daterange.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/items/defaulttext.h"
#include "authoring/publishing/attachmentlists.h"
#include "authoring/publishing/componentlists.h"
#include "authoring/publishing/folderswap.h"
#include "authoring/publishing/memofiles.h"
#include "authoring/publishing/rangetables.h"
#include "authoring/schema/owners.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "shared/publishrecord/publishrecord.h"

namespace orv::publishing {

namespace {

using recordset::quotedText;

constexpr std::string_view FinishedText = "Finished Building Internet Database";

dao::Recordset snapshot(InternetFileBuilder& b, const std::string& select, std::vector<dao::Value> params = {})
{
    return b.BuildDb.openRecordset(select, params, dao::RecordsetType::Snapshot);
}

std::string lower(std::string_view text)
{
    return text::toLower(text);
}

// A text written bare unless it would not read back as one field.
std::string bareOrQuoted(const std::string& value)
{
    // A part number A-12 is written bare, while A,12 is quoted, since its comma would split it in
    // two and shift the fields after it.
    if (value.find_first_of(",\"") != std::string::npos)
        return quotedText(value);
    return value;
}

// An empty value stays an empty field instead of becoming a pair of quotes.
std::string quotedUnlessEmpty(const std::string& value)
{
    return value.empty() ? std::string() : quotedText(value);
}

// The first of the extensions under which an image stem exists in a
// sub-folder ("small") of a folder relative to the catalogue root; empty when
// none. A stem or folder from the database that would lead elsewhere has no
// image.
std::string imageType(const InternetFileBuilder& b, const std::string& folder, std::string_view subFolder,
                      const std::string& stem, std::initializer_list<std::string_view> types)
{
    if (!paths::isSafeComponent(stem))
        return {};
    std::string images;
    try {
        // An empty folder means the catalogue root itself, so no separator is put before the
        // sub-folder then.
        images = paths::containedPath(b.CatalogueRoot,
                                      folder.empty() ? std::string(subFolder) : folder + "\\" + std::string(subFolder));
    } catch (const paths::PathError&) {
        return {};
    }
    // The order of types is the order of preference: with both a jpg and a gif on disk, a list of
    // jpg then gif gives jpg.
    for (const std::string_view type : types)
        if (b.hasFile(images, stem + "." + std::string(type)))
            return std::string(type);
    return {};
}

// ---- Item list values ------------------------------------------------------

// The values both record layouts share, gathered before the kind is looked at.
struct CommonValues {
    // Held unquoted, unlike the dates, price, unit and note file, because both record layouts
    // still append sizes to it before they quote it.
    std::string description;
    std::string dates;
    std::string price;
    std::string unit;
    std::string documents;
    std::string downloads;
    std::string noteFile;
    std::int32_t noteStart = 0;
    std::int32_t noteEnd = 0;
};

// The category defaults of one item list, each read at its first use: every
// item of a list lies in the same category, and the default is looked for up
// the category tree.
struct CategoryDefaults {
    // The recordsets below are defaults of this category alone, so an instance must not be used
    // for the items of a second one.
    std::int32_t rangeId = 0;
    std::optional<dao::Recordset> copyright, price, dates, size;
    // Price units by UnitsID: the quoted description, empty without a row.
    std::unordered_map<std::int32_t, std::string> units;

    template <class Inherited>
    const dao::Recordset& get(InternetFileBuilder& b, std::optional<dao::Recordset>& slot, Inherited inherited)
    {
        // A result without rows fills the slot as well, so a category with no default is searched
        // for once per list and not again for every item.
        if (!slot)
            slot.emplace(inherited(b.BuildDb, rangeId));
        return *slot;
    }
};

// The item's own row of a satellite table (read into `own`), else the
// category default.
template <class Inherited>
const dao::Recordset& ownOrInherited(InternetFileBuilder& b, dao::Recordset& own, const char* ownSelect,
                                     std::int32_t productId, CategoryDefaults& defaults,
                                     std::optional<dao::Recordset>& slot, Inherited inherited)
{
    // The caller supplies own because the returned reference may point at it; own must live as
    // long as the reference is used. Otherwise the reference points into defaults, which lasts for
    // the whole list.
    own = snapshot(b, ownSelect, {dao::Value(productId)});
    // A row of the item wins as a whole, even with Null fields in it. A price row whose Price is
    // Null therefore leaves the item without a price and does not fall through to the category's.
    if (!own.eof())
        return own;
    return defaults.get(b, slot, inherited);
}

std::string descriptionText(InternetFileBuilder& b, const dao::Recordset& item, CategoryDefaults& defaults)
{
    const std::int32_t productId = core::intOf(item, "ProductID");
    std::string text;
    const dao::Recordset longText =
        snapshot(b, "SELECT * FROM tblLongDescription WHERE ProductID = ?", {dao::Value(productId)});
    // A tblLongDescription row replaces the short text even when its own text is empty; the short
    // text is used only when there is no such row.
    if (!longText.eof())
        text = core::textOf(longText, "LongDescription");
    else
        text = core::textOf(item, "ShortDescription");
    dao::Recordset own;
    const dao::Recordset& copyright =
        ownOrInherited(b, own, "SELECT * FROM tblProductCopyright WHERE ProductID = ?", productId, defaults,
                       defaults.copyright, categories::GetInheritedRangeCopyright);
    if (!copyright.eof()) {
        const std::string owner = core::textOf(copyright, "CopyRight");
        text = text.empty() ? "Copyright: " + owner : text + "  Copyright: " + owner;
    }
    return text;
}

// X and Y of the item, or of its category when the item's X is -1 or less;
// nothing when neither has both.
struct Size {
    double x = 0, y = 0;
    std::optional<double> z;
};
std::optional<Size> itemSize(InternetFileBuilder& b, const dao::Recordset& item, CategoryDefaults& defaults)
{
    // A Null X or Y ends the search here, before the category is considered. To take over the
    // category's size an item needs both fields filled, with X at -1 or below.
    if (item.field("X").isNull() || item.field("Y").isNull())
        return std::nullopt;
    Size size;
    // An X of 0 or -0.5 still counts as the item's own and is then dropped by the check at the
    // end, giving no size; an X of exactly -1 goes to the category.
    if (item.field("X").toDouble() > -1) {
        size.x = item.field("X").toDouble();
        size.y = item.field("Y").toDouble();
        if (!item.field("Z").isNull())
            size.z = item.field("Z").toDouble();
    } else {
        const dao::Recordset& range = defaults.get(b, defaults.size, categories::GetInheritedRangeSize);
        if (range.eof() || range.field("X").isNull() || range.field("Y").isNull())
            return std::nullopt;
        size.x = range.field("X").toDouble();
        size.y = range.field("Y").toDouble();
        if (!range.field("Z").isNull())
            size.z = range.field("Z").toDouble();
    }
    // Applies to both sources, so 120 by 0 gives no size at all rather than half of one, whether
    // it came from the item or from its category.
    if (size.x <= 0 || size.y <= 0)
        return std::nullopt;
    return size;
}

std::string sizeText(const Size& size, bool withDepth)
{
    // The leading space parts the size from the description it is appended to. The depth needs
    // both the caller's consent and a stored z; with either missing only two numbers are written.
    std::string out = " Item Size = " + items::SizeText(size.x) + " * " + items::SizeText(size.y);
    if (withDepth && size.z)
        out += " * " + items::SizeText(*size.z);
    return out;
}

// Fills the values computed from the item's rows and its category's
// defaults (the lists are written before).
void commonValues(InternetFileBuilder& b, const dao::Recordset& item, CategoryDefaults& defaults, CommonValues& v)
{
    const std::int32_t productId = core::intOf(item, "ProductID");
    // An item without an entry keeps the defaults: an empty file name and positions 0 and 0, which
    // still take up their three fields in the record.
    if (const MemoEntry* memo = b.findMemo(productId)) {
        v.noteFile = quotedText(lower(memo->MemoFileName));
        v.noteStart = memo->StartPos;
        v.noteEnd = memo->EndPos;
    }
    v.description = descriptionText(b, item, defaults);

    dao::Recordset ownPrice;
    const dao::Recordset& price =
        ownOrInherited(b, ownPrice, "SELECT * FROM tblPoductPrice WHERE ProductID = ?", productId, defaults,
                       defaults.price, categories::GetInheritedRangePrice);
    if (!price.eof() && !price.field("Price").isNull()) {
        v.price = quotedText(items::PriceText(static_cast<float>(price.field("Price").toDouble())));
        // The unit is looked up only beside a price, so an item without a price has an empty unit
        // field too.
        if (!price.field("UnitsID").isNull()) {
            const std::int32_t unitsId = price.field("UnitsID").toInt();
            // try_emplace inserts an empty string and reports it fresh only the first time, so
            // each UnitsID costs one query per list. A unit without a row stays cached as empty
            // and is not asked for again.
            auto [at, fresh] = defaults.units.try_emplace(unitsId);
            if (fresh) {
                const dao::Recordset unit =
                    snapshot(b, "SELECT * FROM tblUnitsForPriceing WHERE UnitsID = ?", {dao::Value(unitsId)});
                if (!unit.eof())
                    at->second = quotedText(core::textOf(unit, "UnitsDescription"));
            }
            v.unit = at->second;
        }
    }
    dao::Recordset ownDates;
    const dao::Recordset& dates =
        ownOrInherited(b, ownDates, "SELECT * FROM tblProductDates WHERE ProductID = ?", productId, defaults,
                       defaults.dates, categories::GetInheritedRangeDates);
    v.dates = quotedUnlessEmpty(core::GetDateRangeText(dates));
}

// The lists written for the item; false when the build stopped.
bool itemAttachments(InternetFileBuilder& b, std::int32_t productId, CommonValues& v)
{
    // The cheap question comes first, so that an item without rows opens no recordset. The opened
    // list is still tested for eof, and only a list with rows gets a file and a name in the
    // record.
    if (b.hasDocumentRows(productId)) {
        dao::Recordset docs = OpenAttachmentList(b, AttachmentList::ItemDocuments, productId);
        if (!docs.eof()) {
            v.documents = lower(WriteItemDocumentList(b, docs));
            if (b.BuildFailed)
                return false;
        }
    }
    if (!b.hasDownloadRows(productId))
        return true;
    dao::Recordset downloads = OpenAttachmentList(b, AttachmentList::ItemDownloads, productId);
    if (!downloads.eof()) {
        v.downloads = lower(WriteItemDownloadList(b, downloads));
        if (b.BuildFailed)
            return false;
    }
    return true;
}

// Fields 10 to 18, which both record layouts share.
void appendSharedFields(std::vector<std::string>& fields, const dao::Recordset& item, std::int32_t productId,
                        const CommonValues& v)
{
    // Both layouts push nine fields before these, which makes PartNo field 10, the ProductID field
    // 14 and the downloads list field 18. An empty value must still be pushed: leaving one out
    // would move every later field one place forward.
    for (std::string field :
         {bareOrQuoted(core::textOf(item, "PartNo")), v.price, v.unit, v.documents, recordset::bareNumber(productId),
          v.noteFile, recordset::bareNumber(v.noteStart), recordset::bareNumber(v.noteEnd), v.downloads})
        fields.push_back(std::move(field));
}

enum class RecordKind { Item, Material, None };

// A kind not listed here, such as 4, gives None. WriteItemListFile then writes no line for the
// item, though its notes and attachment lists have been written by that time.
RecordKind recordKindOf(std::int32_t kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 10:
    case 20:
    case 2000:
    case 3000: return RecordKind::Item;
    case 100: return RecordKind::Material;
    default: return RecordKind::None;
    }
}

// The item record; nothing when the build stopped.
std::optional<std::string> itemRecord(InternetFileBuilder& b, const dao::Recordset& item, CommonValues& v,
                                      const std::string& webPath, CategoryDefaults& defaults,
                                      const std::string& extraLarge)
{
    const std::int32_t productId = core::intOf(item, "ProductID");
    const std::int32_t kind = core::intOf(item, "Kind");
    const std::string stem = core::textOf(item, "DbName");
    std::string large;
    std::string components;
    // Kind 3000 puts its file name from tblMovieFile into the last field, where the other kinds
    // name their component list, and leaves the large image type empty.
    if (kind == 3000) {
        const dao::Recordset movie =
            snapshot(b, "SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(productId)});
        if (!movie.eof())
            components = quotedText(lower(core::textOf(movie, "FileName")));
    } else {
        components = lower(GetComponentListFile(b, productId));
        if (b.BuildFailed)
            return std::nullopt;
        large = imageType(b, webPath, "Large", stem, {"jpg", "gif"});
        // Written when neither a jpg nor a gif was found; no bmp file is looked for. The small
        // image falls back in the same way.
        if (large.empty())
            large = "bmp";
    }
    std::string small = imageType(b, webPath, "small", stem, {"jpg", "gif"});
    if (small.empty())
        small = "bmp";
    std::string description = v.description;
    if (kind != 3000)
        if (const auto size = itemSize(b, item, defaults))
            description += sizeText(*size, !item.field("Z").isNull() && item.field("Z").toDouble() != 0);
    std::vector<std::string> fields{lower(stem),
                                    recordset::bareNumber(kind),
                                    quotedText(core::textOf(item, "ShortDescription")),
                                    quotedUnlessEmpty(description),
                                    v.dates,
                                    webPath,
                                    large,
                                    small,
                                    extraLarge};
    appendSharedFields(fields, item, productId, v);
    fields.push_back(components);
    return recordset::joinFields(fields);
}

// The material record; nothing when the item has no material to show.
std::optional<std::string> materialRecord(InternetFileBuilder& b, const dao::Recordset& item, CommonValues& v,
                                          const std::string& webPath, CategoryDefaults& defaults,
                                          const std::string& extraLarge)
{
    const std::int32_t productId = core::intOf(item, "ProductID");
    // The item's first option row names the material.
    const auto& optionRows = b.optionsOf(productId);
    // Only the first option row counts: when it has no ChoiceID the item gets no record, even if a
    // later row has one.
    if (optionRows.empty() || !optionRows.front().ChoiceID)
        return std::nullopt;
    const dao::Recordset material =
        snapshot(b, "SELECT * FROM tblMaterial WHERE MaterialID = ?", {dao::Value(*optionRows.front().ChoiceID)});
    // Two kinds of absence are told apart here. No value at all drops the record, while a value
    // that is Null keeps it and leaves its last field empty.
    const std::optional<dao::Value> options = b.matOptionsOf(productId);
    if (material.eof() || !options)
        return std::nullopt;
    const std::int32_t materialId = core::intOf(material, "MaterialID");
    const std::string materialName = core::textOf(material, "MaterialName");
    const dao::Recordset map =
        snapshot(b, "SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND MapType = 1", {dao::Value(materialId)});
    std::string description = v.description;
    std::string place;
    std::string mapType;
    std::string small;
    std::string materialType;
    // A MapType 1 row makes this an M record: the place field holds a folder, and the image types
    // and sample size are filled. Without one it is a C record, whose place field holds a hex
    // colour and whose two image type fields stay empty.
    if (!map.eof()) {
        materialType = "M";
        // The category's folder stands unless LocationID leads to a row; a Null LocationID or one
        // without a row in tblRangeLocation keeps it.
        place = webPath;
        if (!map.field("LocationID").isNull()) {
            const dao::Recordset location = snapshot(b, "SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                                     {dao::Value(map.field("LocationID").toInt())});
            if (!location.eof())
                place = lower(locationRelativePath(b, core::textOf(location, "Path")));
        }
        // FileType 3 gives jpg; a value outside 1 to 3 leaves the field empty.
        switch (core::intOf(map, "FileType")) {
        case 1: mapType = "bmp"; break;
        case 2: mapType = "gif"; break;
        case 3: mapType = "jpg"; break;
        default: break;
        }
        description += " Sample Size = " + items::SizeText(map.field("ImgX").toDouble()) + " * " +
                       items::SizeText(map.field("ImgY").toDouble());
        // The depth is never shown for a material, whatever Z holds, and the sample size comes
        // before the item size.
        if (const auto size = itemSize(b, item, defaults))
            description += sizeText(*size, false);
        // The image is looked for under the material's name and in the material's own folder, not
        // the item's. Unlike in the item record there is no fallback, so the field stays empty
        // when none of the three is found.
        small = imageType(b, place, "small", materialName, {"jpg", "gif", "bmp"});
    } else {
        materialType = "C";
        const dao::Recordset colour =
            snapshot(b, "SELECT * FROM tblColour WHERE MaterialID = ? AND AmbDifSpec = 1", {dao::Value(materialId)});
        // Without a matching tblColour row the record gets 000000 rather than an empty field.
        place = colour.eof() ? std::string("000000") : ColourToHex(colour);
    }
    std::vector<std::string> fields{lower(materialName),
                                    recordset::bareNumber(core::intOf(item, "Kind")),
                                    quotedText(core::textOf(item, "ShortDescription")),
                                    quotedUnlessEmpty(description),
                                    v.dates,
                                    place,
                                    mapType,
                                    small,
                                    extraLarge};
    appendSharedFields(fields, item, productId, v);
    fields.push_back(materialType);
    fields.push_back(options->isNull() ? std::string() : recordset::bareNumber(options->toInt()));
    return recordset::joinFields(fields);
}

// ---- The category tree -------------------------------------------------------

// Refreshes the stored counts of a category, saving only a change.
void refreshCounts(InternetFileBuilder& b, std::int32_t rangeId, std::int32_t children, std::int32_t items)
{
    dao::Recordset row = b.BuildDb.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
    if (row.eof())
        return;
    const dao::Value storedChildren = row.field("SubRangeCount");
    const dao::Value storedItems = row.field("ProductCount");
    // A Null in either count is treated as a change, so a row that has never been counted is
    // written. When both numbers already match, the row is not put into edit mode at all.
    if (!storedChildren.isNull() && !storedItems.isNull() && storedChildren.toInt() == children &&
        storedItems.toInt() == items)
        return;
    row.edit();
    row.setField("SubRangeCount", children);
    row.setField("ProductCount", items);
    row.update();
}

std::int32_t rowCount(dao::Recordset& rows)
{
    if (rows.eof())
        return 0;
    // DAO's RecordCount covers only the rows visited so far, so the last row has to be reached
    // before the count is read. Moving back to the first row leaves the recordset ready for the
    // caller's loop.
    rows.moveLast();
    const std::int32_t n = rows.recordCount();
    rows.moveFirst();
    return n;
}

// ---- The publication folder ------------------------------------------------

// Whether the build replaces a file of the previous tree (the files it
// deleted before writing anew).
bool replacedByBuild(std::string_view folder, std::string_view name)
{
    // The folder's record is the build's own too, written last.
    if (folder.empty())
        return paths::wildcardMatch("*.htm*", name) || paths::wildcardMatch(recordset::tree::RangeLinkTable, name) ||
               paths::wildcardMatch(publishrecord::RecordName, name);
    // Note files have no extension and could not be told from an author's files by a pattern, so
    // the whole folder counts as the build's and nothing in it is carried over.
    if (folder == recordset::tree::MemoFiles)
        return true;
    // In the other sub-folders only the pages are the build's: a readme.txt beside them is carried
    // over, an old page is not.
    return paths::wildcardMatch("*.htm", name);
}

// Files of the previous tree that are not the build's own (an author's notes
// beside the pages) are copied into the new tree before the exchange,
// through the build's open folders like its pages.
void carryOverFiles(InternetFileBuilder& b, const std::string& previous, const std::string& building)
{
    // At a first publication there is no previous tree and so nothing to carry over.
    if (!paths::isDirectory(previous))
        return;
    // The empty name stands for the publication folder itself; the tests for an empty folder below
    // keep a separator from being added for it.
    std::vector<std::string_view> folders{""};
    for (const std::string_view folder : recordset::tree::Folders)
        folders.push_back(folder);
    for (const std::string_view folder : folders) {
        const std::string from = folder.empty() ? previous : previous + "\\" + std::string(folder);
        const std::string to = folder.empty() ? building : building + "\\" + std::string(folder);
        const auto carried = [folder](std::string_view name) { return !replacedByBuild(folder, name); };
        // A name that already exists in the new tree keeps its new content. The source is given as
        // a full path, but the target is relative to the building folder.
        for (const std::string& name : paths::listDirectory(from, "*.*", paths::Files, carried))
            if (!paths::exists(to + "\\" + name))
                b.copyStaged(from + "\\" + name, folder.empty() ? name : std::string(folder) + "\\" + name);
    }
}

// Folders of the previous tree that the build does not write (after the
// exchange they lie in the old tree) are moved into the new one.
bool carriedOver(std::string_view name)
{
    // Both names are lowered because Windows folder names ignore case: a folder that differs from
    // one of the build's only in case is still the build's and stays behind.
    for (const std::string_view folder : recordset::tree::Folders)
        if (text::toLower(name) == text::toLower(folder))
            return false;
    return true;
}

// SeekmillState after a complete build.
void stepState(InternetFileBuilder& b, std::int32_t pubSetId)
{
    core::Globals& g = core::globals();
    if (pubSetId == 0) {
        // For the whole catalogue 0 becomes 1, 1 stays without a write, and any other value
        // becomes 2.
        const std::int16_t before = g.CurSeekmillState;
        if (before == 1)
            return;
        const std::int16_t after = before == 0 ? 1 : 2;
        schema::Params(b.BuildDb).write(schema::params::SeekmillState, after);
        g.CurSeekmillState = after;
        return;
    }
    dao::Recordset set =
        b.BuildDb.openRecordset("SELECT * FROM tblPublishingSets WHERE PubSetId = ?", {dao::Value(pubSetId)});
    if (set.eof())
        throw BuildError("There is no publishing set " + std::to_string(pubSetId));
    const dao::Value stored = set.field("SeekmillState");
    // A set moves differently from the whole catalogue: its 1 goes on to 2 at the next build. Null
    // counts as 0, so three builds in a row from a new set store 1, 2 and 2.
    const std::int16_t after = (stored.isNull() || stored.toInt() == 0) ? 1 : 2;
    set.edit();
    set.setField("SeekmillState", after);
    set.update();
    g.CurSeekmillState = after;
}

}  // namespace

std::string WriteItemListFile(InternetFileBuilder& b, dao::Recordset& items, std::int32_t itemCount,
                              const std::string& webPath, std::int32_t rangeId)
{
    // The notes go first because the records written below name each note by its file and byte
    // positions, which are known only once the note files exist.
    WriteMemoFiles(b, items);
    if (b.BuildFailed)
        return {};
    try {
        const std::string base = recordset::baseName('P', takeNumber(b.ItemListNumber));
        const std::string page = recordset::pagePath(recordset::tree::Products, base);
        PageFile file(b, page);
        recordset::WriteRecordsetHeader(file.page(), pageCount(static_cast<std::size_t>(itemCount), page), "");
        CategoryDefaults defaults;
        defaults.rangeId = rangeId;
        // DAO raises an error when an empty recordset is moved to its first row, hence the test.
        if (items.recordCount() > 0)
            items.moveFirst();
        for (; !items.eof(); items.moveNext()) {
            const std::int32_t productId = core::intOf(items, "ProductID");
            CommonValues v;
            // The list writer that failed has set BuildFailed already, so this returns without
            // calling failBuild a second time.
            if (!itemAttachments(b, productId, v))
                return {};
            if (b.Status) {
                b.Status->setText(core::textOf(items, "ShortDescription"));
                b.Status->refresh();
            }
            commonValues(b, items, defaults, v);

            const std::string stem = core::textOf(items, "DbName");
            const RecordKind kind = recordKindOf(core::intOf(items, "Kind"));
            // A material's extra large image carries an m after the item's stem: chair7 is looked
            // for as chair7m.jpg and then chair7m.gif, any other kind as chair7.jpg first. The
            // folder is the category's in both cases, even when the material's own images lie
            // elsewhere.
            const std::string extraLargeStem = kind == RecordKind::Material ? stem + "m" : stem;
            const std::string extraLarge = imageType(b, webPath, "extralge", extraLargeStem, {"jpg", "gif"});
            std::optional<std::string> record;
            if (kind == RecordKind::Item) {
                record = itemRecord(b, items, v, webPath, defaults, extraLarge);
                if (b.BuildFailed)
                    return {};
            } else if (kind == RecordKind::Material) {
                record = materialRecord(b, items, v, webPath, defaults, extraLarge);
            }
            if (record)
                file.page().line(*record);
        }
        recordset::WriteRecordsetEnd(file.page());
        file.close();
        return base;
    } catch (const std::exception& e) {
        failBuild(b, e);
        return {};
    }
}

std::string WriteCategoryListFile(InternetFileBuilder& b, dao::Recordset& categories, std::int32_t level,
                                  std::int32_t pubSetId)
{
    try {
        // Level 0 is the top page. The check bounds the recursion, so categories nested too deeply
        // fail the build with a message instead of adding call after call to the stack.
        if (level < 0 || level >= CategoryListLevels)
            throw BuildError("Categories lie deeper than " + std::to_string(CategoryListLevels) + " levels");
        // The number is taken before the walk goes down, so a page gets its number ahead of those
        // of its sub-categories. Number 0 becomes TopRanges, the page whose presence the keyword
        // check takes as the mark of a built recordset.
        const std::int32_t number = takeNumber(b.CategoryPageNumber);
        const std::string base =
            number == 0 ? std::string(recordset::tree::TopRanges) : recordset::baseName('R', number);
        const std::string page = recordset::pagePath(recordset::tree::Ranges, base);

        // The ids are gathered before the page is opened because its header carries the count
        // after the set's filter: of 6 categories with 4 in the set it must be given 4.
        std::vector<std::int32_t> listed;
        if (categories.recordCount() > 0)
            categories.moveFirst();
        for (; !categories.eof(); categories.moveNext()) {
            const std::int32_t rangeId = core::intOf(categories, "RangeID");
            if (pubSetId == 0 || core::IsRangeInPubSet(rangeId, pubSetId))
                listed.push_back(rangeId);
        }
        PageFile file(b, page);
        recordset::WriteRecordsetHeader(file.page(), pageCount(listed.size(), page), "");

        std::optional<std::string> currency;
        // Only the first record of the top page gets this eighth field, and only when the
        // parameter exists. A parameter without a text still adds the field, empty.
        if (level == 0) {
            const schema::Params params(b.BuildDb);
            if (params.exists(schema::params::CurrencySymbol.name))
                currency = bareOrQuoted(params.textValue(schema::params::CurrencySymbol.name).value_or(""));
        }
        bool firstRecord = true;
        for (const std::int32_t rangeId : listed) {
            dao::Recordset row = snapshot(b, "SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
            const std::string webPath = lower(GetLocationWebPath(b, rangeId));
            std::string documents;
            std::string downloads;
            dao::Recordset docs = OpenAttachmentList(b, AttachmentList::CategoryDocuments, rangeId);
            if (!docs.eof()) {
                documents = lower(WriteCategoryDocumentList(b, docs));
                if (b.BuildFailed)
                    return {};
            }
            dao::Recordset files = OpenAttachmentList(b, AttachmentList::CategoryDownloads, rangeId);
            if (!files.eof()) {
                downloads = lower(WriteCategoryDownloadList(b, files));
                if (b.BuildFailed)
                    return {};
            }
            if (b.Status) {
                b.Status->setText(core::textOf(row, "Description"));
                b.Status->refresh();
            }

            // A Structure is a path of two-character parts joined by points, and each ? stands for
            // exactly one character. From 01 the pattern finds 01.03 but not 01.03.02, so only
            // direct children come back and deeper ones are left to the next call.
            dao::Recordset children =
                snapshot(b, "SELECT * FROM tblSubRange WHERE Structure LIKE ? ORDER BY Description",
                         {dao::Value(core::textOf(row, "Structure") + ".??")});
            // The children are counted before the set's filter, which the called level applies
            // itself. The stored counts and the fifth field therefore describe the catalogue and
            // not the set: a category with sub-categories outside the set still gets 0 there.
            const std::int32_t childCount = rowCount(children);
            std::string childList;
            if (childCount > 0) {
                childList = lower(WriteCategoryListFile(b, children, level + 1, pubSetId));
                if (b.BuildFailed)
                    return {};
            }

            dao::Recordset items =
                snapshot(b, "SELECT * FROM tblProduct WHERE RangeID = ? ORDER BY PartNo", {dao::Value(rangeId)});
            const std::int32_t itemCount = rowCount(items);
            std::string itemList;
            if (itemCount > 0) {
                // A tblRangeXPubset row for this category and set leaves out the items, not the
                // category. Its record is still written with an empty item list field, and its
                // items still count in ProductCount.
                const bool itemsExcluded =
                    pubSetId != 0 && !snapshot(b, "SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                                               {dao::Value(rangeId), dao::Value(pubSetId)})
                                          .eof();
                if (!itemsExcluded) {
                    itemList = lower(WriteItemListFile(b, items, itemCount, webPath, rangeId));
                    if (b.BuildFailed)
                        return {};
                }
            }
            refreshCounts(b, rangeId, childCount, itemCount);

            std::vector<std::string> fields{quotedText(core::textOf(row, "Description")),
                                            childList,
                                            recordset::bareNumber(rangeId),
                                            itemList,
                                            childCount > 0 ? "0" : "1",
                                            documents,
                                            downloads};
            if (firstRecord && currency)
                fields.push_back(*currency);
            firstRecord = false;
            file.page().line(recordset::joinFields(fields));

            // Only a category whose item list was written gets a row. ProdFile holds the same
            // lowercase base name as the fourth field of the record.
            if (!itemList.empty()) {
                dao::Recordset table = b.BuildDb.openRecordset("tblRangeTableForKwdSearch");
                table.addNew();
                table.setField("RangeID", rangeId);
                table.setField("ProdFile", itemList);
                table.update();
            }
        }
        recordset::WriteRecordsetEnd(file.page());
        file.close();
        return base;
    } catch (const std::exception& e) {
        failBuild(b, e);
        return {};
    }
}

void BuildPublishingRecordset(InternetFileBuilder& b, dao::Database db, StatusBox& status, std::int32_t pubSetId)
{
    b.startBuild(std::move(db), status, pubSetId);
    // Kept in a local because b.PublicationDir names the building folder while pages are written
    // and has to be put back on every way out.
    const std::string publication = b.PublicationDir;
    const std::string building = publication + std::string(BuildingSuffix);
    bool started = false;
    try {
        // An unknown set is refused before the range table is dropped or a folder touched, so such
        // a call leaves the previous tables and pages as they were.
        if (pubSetId != 0 &&
            snapshot(b, "SELECT * FROM tblPublishingSets WHERE PubSetId = ?", {dao::Value(pubSetId)}).eof())
            throw BuildError("There is no publishing set " + std::to_string(pubSetId));
        // Rows under a category or item that is gone (another program's
        // write, an earlier build's) are never reached by the walk down from
        // the top level: named at the end as skipped.
        const std::vector<schema::OrphanRow> orphans = schema::FindOrphanRows(b.BuildDb);

        RecreateRangeTableForKwdSearch(b);
        // This parameter says which set the range table was filled for. It is removed before the
        // refill and written again only after the exchange, so it is absent during a build and
        // after one that failed before then.
        schema::Params(b.BuildDb).remove(RangeTableSetParameter);

        // A building folder left by an interrupted build would mix its files with the new ones, so
        // it goes first.
        paths::removeTree(building);
        // Set before the folders are created, so that a failure halfway through still has them
        // discarded. While it is false, a failure leaves any building folder of an earlier run
        // alone.
        started = true;
        paths::createDirectory(building);
        for (const std::string_view folder : recordset::tree::Folders)
            paths::createDirectory(building + "\\" + std::string(folder));
        // From here to the exchange the pages go into the building folder, and the published
        // folder keeps showing the previous tree.
        b.PublicationDir = building;
        b.stageInto(building);

        status.refresh();
        dao::Recordset docs = OpenAttachmentList(b, AttachmentList::CatalogueDocuments, 0);
        if (!docs.eof())
            WriteCatalogueDocumentList(b, docs);
        // The flag is tested between the steps because a failed list writer returns normally;
        // without the test the walk would go on after a failure.
        if (!b.BuildFailed) {
            status.refresh();
            dao::Recordset downloads = OpenAttachmentList(b, AttachmentList::CatalogueDownloads, 0);
            if (!downloads.eof())
                WriteCatalogueDownloadList(b, downloads);
        }
        if (!b.BuildFailed) {
            status.refresh();
            dao::Recordset top = snapshot(b, "SELECT * FROM tblSubRange WHERE Structure LIKE ? ORDER BY Description",
                                          {dao::Value("??")});
            // This counts all top-level categories, in the set or not, and leaves the recordset on
            // its first row.
            status.setText("Count = " + std::to_string(rowCount(top)));
            status.refresh();
            // The walk's rows (tblRangeTableForKwdSearch, the categories'
            // counts) in one commit rather than one synced commit per
            // category; a failed walk leaves none of them.
            dao::Transaction walk(b.BuildDb);
            WriteCategoryListFile(b, top, 0, pubSetId);
            if (!b.BuildFailed)
                walk.commit();
        }
        if (!b.BuildFailed)
            WriteRangeLinkTable(b, pubSetId);
        b.dropCaches();
        if (!b.BuildFailed) {
            carryOverFiles(b, publication, building);
            // Every page went into the folders opened at the start: they
            // must still be the ones at their names.
            b.checkStagedFolders();
            // The order matters: the files are synced before their list is taken, the staging ends
            // before the folders are moved, and the record is in the building folder before the
            // exchange, so what takes the published name is a finished tree.
            b.syncStagedFiles();
            publishrecord::WrittenFiles written = b.takeStagedFiles();
            b.endStaging();
            b.PublicationDir = publication;
            // The tree's record last (5), of every file the exchange puts in
            // place; the pages' digests as they were written.
            publishrecord::WriteFolderRecord(paths::toNative(building), paths::toNative(publication), {},
                                             std::move(written));
            SwapInBuiltFolder(building, publication, carriedOver);
            // The state and the set parameter follow the exchange, so neither speaks of pages that
            // have not been put in place. A failed build before this point leaves the state as it
            // was.
            stepState(b, pubSetId);
            schema::Params(b.BuildDb).setInt(RangeTableSetParameter, pubSetId);
            status.setText(std::string(FinishedText) + schema::OrphansSkippedWords(orphans));
            status.refresh();
        }
    } catch (const std::exception& e) {
        failBuild(b, e);
    }
    // A build that failed early reaches this with staging still open. After a complete build it is
    // the second call, so endStaging has to bear being repeated.
    b.endStaging();
    b.PublicationDir = publication;
    if (b.BuildFailed && started)
        DiscardBuiltFolder(building);
}

}  // namespace orv::publishing
