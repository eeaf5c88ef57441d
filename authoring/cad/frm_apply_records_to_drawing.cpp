#include "authoring/cad/frm_apply_records_to_drawing.h"

namespace orv::cad {

Frm_Apply_Records_to_Drawing::Frm_Apply_Records_to_Drawing(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("Frm_Apply_Records_to_Drawing");
    setWindowTitle(QStringLiteral("Apply Records To CAD Drawing"));
}

void Frm_Apply_Records_to_Drawing::SetUpProdInfo(const std::string& DbName, const std::string& Code,
                                                 const std::string& ShortCaption, const std::string& LongDescription,
                                                 const std::string& X, const std::string& Y, const std::string& Z)
{
    prodInfo_ = {DbName, Code, ShortCaption, LongDescription, X, Y, Z};
    prodInfoSet_ = true;
}

}  // namespace orv::cad
