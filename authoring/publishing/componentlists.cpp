#include "authoring/publishing/componentlists.h"

#include "authoring/base/fieldvalues.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"

namespace orv::publishing {

namespace {

using recordset::quotedText;

// The item's choices for one component, in ascending ChoiceID.
std::vector<std::int32_t> choicesOf(InternetFileBuilder& b, std::int32_t productId, std::int32_t componentId)
{
    dao::Recordset rs = b.BuildDb.openRecordset(
        "SELECT * FROM tblOPtions WHERE ProductID = ? AND ComponentID = ? ORDER BY ChoiceID",
        {dao::Value(productId), dao::Value(componentId)}, dao::RecordsetType::Snapshot);
    std::vector<std::int32_t> choices;
    for (; !rs.eof(); rs.moveNext())
        choices.push_back(core::intOf(rs, "ChoiceID"));
    return choices;
}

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
    if (locationId != 0) {
        const dao::Recordset location = b.BuildDb.openRecordset(
            "SELECT * FROM tblRangeLocation WHERE LocationID = ?", {dao::Value(locationId)},
            dao::RecordsetType::Snapshot);
        directory = text::toLower(locationWebPath(b, location.field("Path").toText()));
    }
    std::string extension;
    for (const char* probe : {"jpg", "gif", "bmp"}) {
        const std::string name = fileName + "." + probe;
        // A stored name is looked for only when it is a plain file name.
        if (paths::isSafeComponent(name) && b.hasFile(b.CatalogueRoot + "\\" + directory + "\\small", name)) {
            extension = probe;
            directory += "\\small";
            break;
        }
    }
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
    return recordset::joinFields({"LOST", "M", quotedText("Lost Material"), "000000", "", std::to_string(choiceId)});
}

}  // namespace

std::string GetComponentListFile(InternetFileBuilder& b, std::int32_t productId)
{
    dao::Recordset rs = b.BuildDb.openRecordset(
        "SELECT DISTINCT t2.ComponentID, t2.Description, t2.RangeID FROM tblOptions t1 INNER JOIN tblComponentRange t2 "
        "ON t1.ComponentID = t2.ComponentID AND (t1.RangeID = t2.RangeID OR t2.Rangeid = 0) WHERE t1.ProductID = ? "
        "ORDER BY t2.Description",
        {dao::Value(productId)}, dao::RecordsetType::Snapshot);
    std::vector<ComponentRow> components;
    std::string key;
    for (; !rs.eof(); rs.moveNext()) {
        ComponentRow row{core::intOf(rs, "ComponentID"), core::textOf(rs, "Description"), core::intOf(rs, "RangeID")};
        key += " " + std::to_string(row.RangeID) + "." + std::to_string(row.ComponentID) + ":" +
               choiceKey(choicesOf(b, productId, row.ComponentID));
        components.push_back(std::move(row));
    }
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
        PageFile file(b.publicationPath(page));
        recordset::WriteRecordsetHeader(file.page(), pageCount(components.size(), page), "");
        for (const ComponentRow& row : components) {
            const std::string reference = materialListOf(b, choicesOf(b, productId, row.ComponentID));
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
    return materialListOf(b, choicesOf(b, productId, componentId));
}

std::string WriteMaterialListFile(InternetFileBuilder& b, const std::vector<std::int32_t>& choices,
                                  const std::string& key)
{
    try {
        const std::string fileName = recordset::baseName('M', takeNumber(b.MaterialListNumber));
        b.MaterialListCache.add(key, fileName);
        const std::string page = recordset::pagePath(recordset::tree::MatLists, fileName);
        PageFile file(b.publicationPath(page));
        recordset::WriteRecordsetHeader(file.page(), pageCount(choices.size(), page), "");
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
