#include "authoring/core/imageparams.h"

#include "authoring/schema/params.h"

namespace orv::core {

namespace {

struct ImageRow {
    const schema::IntSetting& row;
    std::int32_t ImageSettings::*setting;
};

// In the order the rows are read and written.
constexpr ImageRow imageRows[] = {
    {schema::params::JpgExtraLargeQual, &ImageSettings::ExtraLargeJpgQuality},
    {schema::params::JpgLargeQual, &ImageSettings::LargeJpgQuality},
    {schema::params::JpgSmallQual, &ImageSettings::SmallJpgQuality},
    {schema::params::jpgMatThumbQual, &ImageSettings::MatThumbJpgQuality},
    {schema::params::JpgExtraLargeX, &ImageSettings::ExtraLargeJpgX},
    {schema::params::JpgExtraLargeY, &ImageSettings::ExtraLargeJpgY},
    {schema::params::JpgLargeX, &ImageSettings::LargeJpgX},
    {schema::params::JpgLargeY, &ImageSettings::LargeJpgY},
    {schema::params::JpgSmallX, &ImageSettings::SmallJpgX},
    {schema::params::JpgSmallY, &ImageSettings::SmallJpgY},
    {schema::params::JpgMatThumbX, &ImageSettings::MatThumbJpgX},
    {schema::params::JpgMatThumbY, &ImageSettings::MatThumbJpgY},
};

}  // namespace

ImageSettings& imageSettings()
{
    static ImageSettings settings;
    return settings;
}

void ReadImageParams(dao::Database& db)
{
    ImageSettings read;
    const schema::Params params(db);
    for (const ImageRow& row : imageRows)
        read.*row.setting = params.read(row.row);
    imageSettings() = read;
}

void SaveImageParams(dao::Database& db)
{
    const ImageSettings& settings = imageSettings();
    dao::Transaction trans(db);
    schema::Params params(db);
    for (const ImageRow& row : imageRows)
        params.write(row.row, settings.*row.setting);
    trans.commit();
}

}  // namespace orv::core
