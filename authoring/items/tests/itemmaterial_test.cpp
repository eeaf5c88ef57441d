#include "authoring/items/itemmaterial.h"

#include <gtest/gtest.h>

#include "authoring/items/tests/itemcatalogue.h"

namespace orv::items {
namespace {

class ItemMaterial : public orv::testing::ItemCatalogueTest {
protected:
    ItemMaterial() : ItemCatalogueTest(0) {}

    // A material item whose bitmap material has the name given, its map part
    // in the lamps folder.
    std::int32_t materialItem(std::int32_t materialId, const std::string& materialName)
    {
        const std::int32_t id = stored("M" + std::to_string(materialId), "00_1A", 100);
        addRow("tblChoices", {{"ChoiceID", materialId}, {"ChoiceFlag", 1}});
        addRow("tblMaterial",
               {{"MaterialID", materialId}, {"MaterialName", materialName}, {"ShortDescription", "oak"}});
        addRow("tblOptions", {{"ProductID", id}, {"ChoiceID", materialId}, {"RangeID", lamps}});
        addRow("tblMaterialPart",
               {{"MaterialID", materialId}, {"MapType", 1}, {"FileType", 3}, {"LocationID", locationId}});
        return id;
    }
};

// A material name is text another program may have stored: only a plain
// file name in the location's folder becomes the map's path.
TEST_F(ItemMaterial, MapPathOnlyForAPlainName)
{
    struct Row { const char* what; std::string name; std::string map; };
    const Row rows[] = {
        {"plain", "00_1AM", "C:\\Cat\\Lamps\\00_1AM.JPG"},
        {"leads up", "..\\..\\secret", ""},
        {"sub folder", "sub/x", ""},
    };
    std::int32_t materialId = 5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::int32_t id = materialItem(++materialId, r.name);
        MaterialInfo material;
        const ItemMaterialRows found = ReadItemMaterialRows(db, material, id);
        EXPECT_EQ(found.kind, ItemMaterialRows::Kind::Bitmap);
        EXPECT_EQ(found.mapPath, r.map);
        EXPECT_EQ(found.thumbnailPath.has_value(), !r.map.empty());
    }
}

}  // namespace
}  // namespace orv::items
