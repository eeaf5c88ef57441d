#include "authoring/core/imageparams.h"

#include <limits>
#include <stdexcept>

#include "authoring/schema/params.h"

namespace orv::core {

namespace {

struct ImageRow {
    schema::IntSetting row;  // the tblParams name, spelled as stored, and its default
    std::int32_t ImageSettings::*setting;
};

// The twelve rows, in the order they are read and written.
const ImageRow imageRows[] = {
    {{"JpgExtraLargeQual", 75}, &ImageSettings::ExtraLargeJpgQuality},
    {{"JpgLargeQual", 50}, &ImageSettings::LargeJpgQuality},
    {{"JpgSmallQual", 50}, &ImageSettings::SmallJpgQuality},
    {{"jpgMatThumbQual", 50}, &ImageSettings::MatThumbJpgQuality},
    {{"JpgExtraLargeX", 1024}, &ImageSettings::ExtraLargeJpgX},
    {{"JpgExtraLargeY", 1024}, &ImageSettings::ExtraLargeJpgY},
    {{"JpgLargeX", 480}, &ImageSettings::LargeJpgX},
    {{"JpgLargeY", 480}, &ImageSettings::LargeJpgY},
    {{"JpgSmallX", 90}, &ImageSettings::SmallJpgX},
    {{"JpgSmallY", 90}, &ImageSettings::SmallJpgY},
    {{"JpgMatThumbX", 60}, &ImageSettings::MatThumbJpgX},
    {{"JpgMatThumbY", 60}, &ImageSettings::MatThumbJpgY},
};

}  // namespace

ImageSettings::ImageSettings()
{
    for (const ImageRow& row : imageRows)
        this->*row.setting = row.row.defaultValue;
}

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

std::int32_t ClassTargetSize(std::int32_t w, std::int32_t h, std::int32_t X, std::int32_t Y, std::int32_t t)
{
    const std::int32_t widened = X + t;
    if (widened > std::numeric_limits<std::int16_t>::max() || widened < std::numeric_limits<std::int16_t>::min())
        throw std::overflow_error("Overflow");
    const std::int64_t product = static_cast<std::int64_t>(widened) * h;
    if (product > std::numeric_limits<std::int32_t>::max() || product < std::numeric_limits<std::int32_t>::min())
        throw std::overflow_error("Overflow");
    if (w == 0)
        throw std::domain_error("Division by zero");
    const double height = static_cast<double>(product) / w;
    return height > static_cast<double>(Y) + t ? Y : X;
}

}  // namespace orv::core
