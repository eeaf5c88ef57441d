/*
 * Turns an item's options into list pages and hands back the short names by which other pages
 * refer to them. An item's rows are first reduced to a key that describes the list's content; the
 * cache is asked for that key, and a page is written only when it is not found. Component lists
 * sit on top of material lists: each component record needs the reference of its material list, so
 * writing one component page may write several material pages first. The caches, the two file
 * numbers and BuildFailed all live in the builder and are shared by both kinds of list.
 */
#include "authoring/publishing/componentlists.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "authoring/base/fieldvalues.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"

namespace orv::publishing {

namespace {

using recordset::quotedText;

// The item's choices for one component, in ascending ChoiceID.
std::vector<std::int32_t> choicesOf(InternetFileBuilder& b, std::int32_t productId, std::int32_t componentId)
{
    std::vector<std::optional<std::int32_t>> found;
    for (const InternetFileBuilder::OptionRow& option : b.optionsOf(productId))
        if (option.ComponentID == componentId)
            found.push_back(option.ChoiceID);
    // Null first, as the database orders it.
    std::stable_sort(found.begin(), found.end());
    // Nulls become 0 only after the sort, so they stay in front even of a negative ID: null, 5 and
    // -3 give 0, -3, 5. Repeated choices are kept, and each gets its own record.
    std::vector<std::int32_t> choices;
    for (const auto& choice : found)
        choices.push_back(choice.value_or(0));
    return choices;
}

// The space before each number keeps different sequences apart: 1, 23 gives " 1 23" while 12, 3
// gives " 12 3". The order counts, which is why choicesOf sorts first.
std::string choiceKey(const std::vector<std::int32_t>& choices)
{
    std::string key;
    for (const std::int32_t choice : choices)
        key += " " + std::to_string(choice);
    return key;
}

// The material list reference of a choice sequence: the cached file or a new
// one.
std::string materialListOf(InternetFileBuilder& b, const std::vector<std::int32_t>& choices)
{
    if (choices.empty())
        return {};
    // The cache holds the name as baseName made it, so the found name is lowered here. An item
    // then gets the same reference whether the list was just written or already there.
    const std::string key = choiceKey(choices);
    if (const std::string* file = b.MaterialListCache.find(key))
        return text::toLower(*file);
    return text::toLower(WriteMaterialListFile(b, choices, key));
}

// The image file extension of a map part's FileType.
std::string extensionOfType(std::int32_t fileType)
{
    switch (fileType) {
    case 1: return "bmp";
    case 2: return "gif";
    case 3: return "jpg";
    default: return {};
    }
}

// The record of an image material: its map part's picture is looked for in
// the small folder of the map's location, as JPEG, GIF or BMP.
std::string imageRecord(InternetFileBuilder& b, const dao::Recordset& material, const dao::Recordset& map,
                        std::int32_t choiceId)
{
    const std::string fileName = core::textOf(map, "FileName");
    const std::int32_t locationId = core::intOf(map, "LocationID");
    std::string directory = "maps";
    // LocationID 0 means the map has no location of its own, and the picture is taken to be
    // directly under "maps".
    if (locationId != 0) {
        const dao::Recordset location = b.BuildDb.openRecordset(
            "SELECT * FROM tblRangeLocation WHERE LocationID = ?", {dao::Value(locationId)},
            dao::RecordsetType::Snapshot);
        directory = text::toLower(locationWebPath(b, location.field("Path").toText()));
    }
    std::string extension;
    // The first file found decides, so a JPEG wins over a GIF of the same name, and the extension
    // on disk wins over the stored FileType.
    for (const char* probe : {"jpg", "gif", "bmp"}) {
        const std::string name = fileName + "." + probe;
        // A stored name is looked for only when it is a plain file name.
        if (paths::isSafeComponent(name) && b.hasFile(b.CatalogueRoot + "\\" + directory + "\\small", name)) {
            extension = probe;
            // The small folder is added only when a picture was found in it. With oak.gif there, a
            // location of lamps\desk is recorded as lamps/desk/small with gif.
            directory += "\\small";
            break;
        }
    }
    // With no small picture the record names the location's folder itself and trusts the stored
    // type: 2 gives gif, and a type outside 1 to 3 leaves the extension field empty.
    if (extension.empty())
        extension = extensionOfType(core::intOf(map, "FileType"));
    return recordset::joinFields({text::toLower(fileName), "I", quotedText(core::textOf(material, "ShortDescription")),
                                  recordset::webPath(directory), extension, std::to_string(choiceId)});
}

std::string choiceRecord(InternetFileBuilder& b, std::int32_t choiceId)
{
    const dao::Recordset material = b.BuildDb.openRecordset(
        "SELECT * FROM tblMaterial WHERE MaterialID = ?", {dao::Value(choiceId)}, dao::RecordsetType::Snapshot);
    const dao::Recordset map = b.BuildDb.openRecordset("SELECT * from tblMaterialPart WHERE MaterialID = ? AND MapType = ?",
                                                       {dao::Value(choiceId), dao::Value(1)},
                                                       dao::RecordsetType::Snapshot);
    // The map part is asked for first, so a material with both a picture and a colour is recorded
    // as an image.
    if (!map.eof())
        return imageRecord(b, material, map, choiceId);
    const dao::Recordset colour = b.BuildDb.openRecordset(
        "SELECT * from tblColour WHERE MaterialID = ? AND AmbDifSpec = ?", {dao::Value(choiceId), dao::Value(1)},
        dao::RecordsetType::Snapshot);
    if (!colour.eof()) {
        // A material row must exist: reading its fields fails otherwise.
        return recordset::joinFields({text::toLower(core::textOf(material, "MaterialName")), "M", quotedText(core::textOf(material, "ShortDescription")),
                                      ColourToHex(colour), "", std::to_string(choiceId)});
    }
    // A choice with neither a map part nor a colour still gets a line, because the page header has
    // already announced one record per choice.
    return recordset::joinFields({"LOST", "M", quotedText("Lost Material"), "000000", "", std::to_string(choiceId)});
}

}  // namespace

std::string GetComponentListFile(InternetFileBuilder& b, std::int32_t productId)
{
    // The item's components: the category rows of each option's component
    // that belong to the option's category or to every category (RangeID
    // 0), each once, by description.
    std::vector<ComponentRow> components;
    for (const InternetFileBuilder::OptionRow& option : b.optionsOf(productId)) {
        if (!option.ComponentID)
            continue;
        for (const InternetFileBuilder::ComponentRangeRow& range : b.componentRangesOf(*option.ComponentID)) {
            // For an option of category 7, rows with RangeID 0 or 7 pass and a row with 9 is
            // dropped. A row without a RangeID is dropped too.
            if (!range.RangeID || (*range.RangeID != 0 && range.RangeID != option.RangeID))
                continue;
            ComponentRow row{range.ComponentID, range.Description, *range.RangeID};
            // The description is compared without regard to case, and the first spelling met is
            // the one kept. A component listed under both RangeID 0 and the option's category
            // stays twice, since the RangeIDs differ.
            const bool seen = std::any_of(components.begin(), components.end(), [&row](const ComponentRow& c) {
                return c.ComponentID == row.ComponentID && c.RangeID == row.RangeID &&
                       text::compareNoCase(c.Description, row.Description) == 0;
            });
            if (!seen)
                components.push_back(std::move(row));
        }
    }
    // Equal descriptions are ordered by their IDs, so the order of the item's options does not
    // affect them. The key below depends on this order, so it must be built after the sort.
    std::stable_sort(components.begin(), components.end(), [](const ComponentRow& x, const ComponentRow& y) {
        if (const int order = text::compareNoCase(x.Description, y.Description))
            return order < 0;
        return std::pair(x.ComponentID, x.RangeID) < std::pair(y.ComponentID, y.RangeID);
    });
    // Component 4 of category 0 with choices 12 and 13 adds " 0.4: 12 13". Choices are looked up
    // by component alone, so they are the same for each of its rows.
    std::string key;
    for (const ComponentRow& row : components)
        key += " " + std::to_string(row.RangeID) + "." + std::to_string(row.ComponentID) + ":" +
               choiceKey(choicesOf(b, productId, row.ComponentID));
    if (components.empty())
        return {};
    if (const std::string* file = b.ComponentListCache.find(key))
        return text::toLower(*file);
    return text::toLower(WriteComponentListFile(b, components, productId, key));
}

std::string WriteComponentListFile(InternetFileBuilder& b, const std::vector<ComponentRow>& components,
                                   std::int32_t productId, const std::string& key)
{
    try {
        const std::string fileName = recordset::baseName('C', takeNumber(b.ComponentListNumber));
        b.ComponentListCache.add(key, fileName);
        const std::string page = recordset::pagePath(recordset::tree::CompList, fileName);
        PageFile file(b, page);
        recordset::WriteRecordsetHeader(file.page(), pageCount(components.size(), page), "");
        for (const ComponentRow& row : components) {
            const std::string reference = materialListOf(b, choicesOf(b, productId, row.ComponentID));
            // The material list writer catches its own errors and returns an empty name, which is
            // also what a component without choices gives. Only BuildFailed tells the two apart,
            // so it is tested before the record is written.
            if (b.BuildFailed)
                return {};
            file.page().line(recordset::joinFields(
                {quotedText(row.Description), std::to_string(row.ComponentID), reference}));
        }
        recordset::WriteRecordsetEnd(file.page());
        file.close();
        return fileName;
    } catch (const std::exception& e) {
        failBuild(b, e);
        return {};
    }
}

std::string GetMaterialListFile(InternetFileBuilder& b, std::int32_t productId, std::int32_t componentId)
{
    // Uses the same helper as the component pages, so a list written for one is found again by the
    // other.
    return materialListOf(b, choicesOf(b, productId, componentId));
}

std::string WriteMaterialListFile(InternetFileBuilder& b, const std::vector<std::int32_t>& choices,
                                  const std::string& key)
{
    try {
        const std::string fileName = recordset::baseName('M', takeNumber(b.MaterialListNumber));
        b.MaterialListCache.add(key, fileName);
        const std::string page = recordset::pagePath(recordset::tree::MatLists, fileName);
        PageFile file(b, page);
        recordset::WriteRecordsetHeader(file.page(), pageCount(choices.size(), page), "");
        // The lookups for each choice run inside the try, so a failed query here fails the build
        // instead of reaching the caller.
        for (const std::int32_t choiceId : choices)
            file.page().line(choiceRecord(b, choiceId));
        recordset::WriteRecordsetEnd(file.page());
        file.close();
        return text::toLower(fileName);
    } catch (const std::exception& e) {
        failBuild(b, e);
        return {};
    }
}

}  // namespace orv::publishing
