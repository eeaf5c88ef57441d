#include "authoring/cad/productimage.h"

#include <cassert>

namespace orv::cad {

void SetProductImageFlag(dao::Database& db, std::int32_t ProductID, std::int16_t Which)
{
    assert(Which >= 4 && "codes 0-3 set marks and add the row; they come with the CAD link");
    if (Which < 4 || Which > 5)
        return;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblProdImage WHERE ProductID = ?", {dao::Value(ProductID)});
    if (rs.eof())
        return;
    rs.edit();
    rs.setField("Mapped", 0);
    rs.setField("Smallimg", 0);
    rs.setField("Largeimg", 0);
    if (Which == 4)
        rs.setField("Incomplete", 1);
    rs.update();
}

}  // namespace orv::cad
