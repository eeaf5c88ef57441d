#include "authoring/core/imageparams.h"

#include <string_view>

namespace orv::core {

namespace {

struct ImageRow {
    std::string_view parameter;
    std::int32_t ImageSettings::*setting;
    std::int32_t defaultValue;
};

// In the order the rows are read and written.
constexpr ImageRow imageRows[] = {
    {"JpgExtraLargeQual", &ImageSettings::ExtraLargeJpgQuality, 75},
    {"JpgLargeQual", &ImageSettings::LargeJpgQuality, 50},
    {"JpgSmallQual", &ImageSettings::SmallJpgQuality, 50},
    {"jpgMatThumbQual", &ImageSettings::MatThumbJpgQuality, 50},
    {"JpgExtraLargeX", &ImageSettings::ExtraLargeJpgX, 1024},
    {"JpgExtraLargeY", &ImageSettings::ExtraLargeJpgY, 1024},
    {"JpgLargeX", &ImageSettings::LargeJpgX, 480},
    {"JpgLargeY", &ImageSettings::LargeJpgY, 480},
    {"JpgSmallX", &ImageSettings::SmallJpgX, 90},
    {"JpgSmallY", &ImageSettings::SmallJpgY, 90},
    {"JpgMatThumbX", &ImageSettings::MatThumbJpgX, 60},
    {"JpgMatThumbY", &ImageSettings::MatThumbJpgY, 60},
};

constexpr std::string_view paramQuery = "SELECT * FROM tblParams WHERE Parameter = ?";

}  // namespace

ImageSettings& imageSettings()
{
    static ImageSettings settings;
    return settings;
}

void ReadImageParams(dao::Database& db)
{
    ImageSettings read;
    for (const ImageRow& row : imageRows) {
        dao::Recordset rs = db.openRecordset(paramQuery, {dao::Value(row.parameter)}, dao::RecordsetType::Snapshot);
        read.*row.setting = rs.eof() ? row.defaultValue : rs.field("IntVal").toInt();
    }
    imageSettings() = read;
}

void SaveImageParams(dao::Database& db)
{
    const ImageSettings& settings = imageSettings();
    dao::Transaction trans(db);
    for (const ImageRow& row : imageRows) {
        dao::Recordset rs = db.openRecordset(paramQuery, {dao::Value(row.parameter)});
        if (rs.eof()) {
            rs.addNew();
            rs.setField("Parameter", dao::Value(row.parameter));
        } else {
            rs.edit();
        }
        rs.setField("IntVal", settings.*row.setting);
        rs.update();
    }
    trans.commit();
}

}  // namespace orv::core
