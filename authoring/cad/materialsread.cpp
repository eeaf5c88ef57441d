#include "authoring/cad/materialsread.h"

namespace orv::cad {

std::int32_t GetMaterialID(dao::Database& db, std::string_view MaterialName)
{
    dao::Recordset rs = db.openRecordset("SELECT MaterialID FROM tblMaterial WHERE MaterialName = ?",
                                         {dao::Value(MaterialName)}, dao::RecordsetType::Snapshot);
    if (rs.eof() || rs.isNull("MaterialID"))
        return 0;
    return rs.field("MaterialID").toInt();
}

}  // namespace orv::cad
