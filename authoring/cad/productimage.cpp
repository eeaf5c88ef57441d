/*
 * Maps a status code to mark changes on an item's row: codes out of range leave first, then the
 * row is opened for edit or added, and one update stores the result.
 */
#include "authoring/cad/productimage.h"

namespace orv::cad {

void SetProductImageFlag(dao::Database& db, std::int32_t ProductID, std::int16_t Which)
{
    if (Which < 0 || Which > 5)
        return;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblProdImage WHERE ProductID = ?", {dao::Value(ProductID)});
    if (!rs.eof()) {
        rs.edit();
    } else {
        // Leaving before addNew keeps codes 4 and 5 from creating a row.
        if (Which >= 4)
            return;
        rs.addNew();
        rs.setField("ProductID", ProductID);
        for (const char* mark : {"Mapped", "Smallimg", "Largeimg", "Incomplete"})
            rs.setField(mark, 0);
    }
    switch (Which) {
    case 0:
        for (const char* mark : {"Mapped", "Smallimg", "Largeimg", "Incomplete"})
            rs.setField(mark, 0);
        break;
    case 1: rs.setField("Mapped", 1); break;
    case 2: rs.setField("Smallimg", 1); break;
    case 3: rs.setField("Largeimg", 1); break;
    default:
        // Incomplete is not in this list, so after code 4 a code 5 leaves it at 1.
        for (const char* mark : {"Mapped", "Smallimg", "Largeimg"})
            rs.setField(mark, 0);
        if (Which == 4)
            rs.setField("Incomplete", 1);
        break;
    }
    rs.update();
}

}  // namespace orv::cad
