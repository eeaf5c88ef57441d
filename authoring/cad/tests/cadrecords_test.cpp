/*
 * Tests two lookups on the catalogue's records: the image marks that a status code sets or clears,
 * and the search for a material by its name. Each row of the first test gives an item its starting
 * marks or none, applies one code and reads all four marks back as a single string. A mark changed
 * by mistake therefore fails the test as well.
 */
#include "authoring/cad/materialsread.h"
#include "authoring/cad/productimage.h"

#include "authoring/keywords/tests/catalogue.h"

namespace orv::cad {
namespace {

class CadRecords : public orv::testing::CatalogueDbTest {
protected:
    void status(std::int32_t productId)
    {
        // Three marks start at 1 and Incomplete at 0, so both a cleared mark and a newly set
        // Incomplete show in the result.
        addRow("tblProdImage", {{"ProductID", productId}, {"Mapped", 1}, {"Smallimg", 1}, {"Largeimg", 1},
                                {"Incomplete", 0}});
    }
    // "Mapped Smallimg Largeimg Incomplete" of the item's row.
    std::string marks(std::int32_t productId)
    {
        auto rs = db.openRecordset("SELECT * FROM tblProdImage WHERE ProductID = ?", {productId},
                                   dao::RecordsetType::Snapshot);
        if (rs.eof())
            return "<no row>";
        std::string out;
        for (const char* f : {"Mapped", "Smallimg", "Largeimg", "Incomplete"})
            out += rs.field(f).toText() + (std::string_view(f) == "Incomplete" ? "" : " ");
        return out;
    }
};

TEST_F(CadRecords, ImageStatusCodes)
{
    struct Row { const char* what; std::int16_t which; bool hasRow; std::string want; };
    const Row rows[] = {
        {"components changed", 4, true, "0 0 0 1"},
        {"default material changed", 5, true, "0 0 0 0"},
        {"unknown code", 6, true, "1 1 1 0"},
        {"no row: none added", 4, false, "<no row>"},
        {"no row: none added (5)", 5, false, "<no row>"},
        {"new model clears every mark", 0, true, "0 0 0 0"},
        {"mapped, row added", 1, false, "1 0 0 0"},
        {"small image, row added", 2, false, "0 1 0 0"},
        {"large image, row added", 3, false, "0 0 1 0"},
    };
    std::int32_t id = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new ID for each case, from 101 on, keeps the marks of one case out of the next.
        ++id;
        if (r.hasRow)
            status(id);
        SetProductImageFlag(db, id, r.which);
        EXPECT_EQ(marks(id), r.want);
    }
}

TEST_F(CadRecords, MaterialByNameLetterCaseAside)
{
    addRow("tblMaterial", {{"MaterialID", 7}, {"MaterialName", "00_1AM"}});
    addRow("tblMaterial", {{"MaterialID", 9}, {"MaterialName", "00_0004"}});
    EXPECT_EQ(GetMaterialID(db, "00_1Am"), 7);
    EXPECT_EQ(GetMaterialID(db, "00_0004"), 9);
    // The beginning of "00_1AM" is no match: 0 means that no material has the name.
    EXPECT_EQ(GetMaterialID(db, "00_1A"), 0);
    EXPECT_EQ(GetMaterialID(db, ""), 0);
}

}  // namespace
}  // namespace orv::cad
