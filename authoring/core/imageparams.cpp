/*
 * Moves the image sizes and JPEG qualities between a catalogue's parameter rows and one
 * process-wide ImageSettings, and picks the bound a picture is reduced to. One table pairs each
 * row with its setting, and the defaults, reads, writes and comparisons all loop over it.
 * ReadImageParams replaces the shared settings, SaveImageParams stores them whole, and
 * SaveImageChanges stores just the differences, then reads back.
 */
#include "authoring/core/imageparams.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "authoring/base/shownrow.h"
#include "authoring/schema/params.h"

namespace orv::core {

namespace {

struct ImageRow {
    schema::IntSetting row;  // the tblParams row and its default
    std::int32_t ImageSettings::*setting;
};

// The twelve rows, in the order they are read and written.
const ImageRow imageRows[] = {
    {schema::params::JpgExtraLargeQual, &ImageSettings::ExtraLargeJpgQuality},
    {schema::params::JpgLargeQual, &ImageSettings::LargeJpgQuality},
    {schema::params::JpgSmallQual, &ImageSettings::SmallJpgQuality},
    {schema::params::JpgMatThumbQual, &ImageSettings::MatThumbJpgQuality},
    {schema::params::JpgExtraLargeX, &ImageSettings::ExtraLargeJpgX},
    {schema::params::JpgExtraLargeY, &ImageSettings::ExtraLargeJpgY},
    {schema::params::JpgLargeX, &ImageSettings::LargeJpgX},
    {schema::params::JpgLargeY, &ImageSettings::LargeJpgY},
    {schema::params::JpgSmallX, &ImageSettings::SmallJpgX},
    {schema::params::JpgSmallY, &ImageSettings::SmallJpgY},
    {schema::params::JpgMatThumbX, &ImageSettings::MatThumbJpgX},
    {schema::params::JpgMatThumbY, &ImageSettings::MatThumbJpgY},
};

// The twelve rows' names with the values of the settings.
ShownRow::Fields imageFields(const ImageSettings& settings)
{
    ShownRow::Fields fields;
    for (const ImageRow& row : imageRows)
        fields.emplace_back(std::string(row.row.name), dao::Value(settings.*row.setting));
    return fields;
}

}  // namespace

ImageSettings::ImageSettings()
{
    // The fields have no initialisers of their own, so a field without a table row would stay
    // indeterminate.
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
    // Filled apart from the shared settings, so an error halfway through leaves those unchanged.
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

void SaveImageChanges(dao::Database& db, const ImageSettings& shown, const ImageSettings& edited)
{
    // Both sides are built from the same table, so they differ in values, not in names. With 500
    // shown and 600 edited, that row alone is written.
    ShownRow was;
    was.take(imageFields(shown));
    const ShownRow::Fields changed = was.changed(imageFields(edited));
    {
        dao::Transaction trans(db);
        schema::Params params(db);
        for (const auto& [name, value] : changed)
            params.setInt(name, value.toInt());
        // A missing row left alone is added with the default its readers
        // take, which leaves the setting as it was.
        for (const ImageRow& row : imageRows)
            if (!params.exists(row.row.name))
                params.write(row.row, row.row.defaultValue);
        trans.commit();
    }
    // Runs after the commit and brings in rows another program changed meanwhile.
    ReadImageParams(db);
}

std::int32_t ClassTargetSize(std::int32_t w, std::int32_t h, std::int32_t X, std::int32_t Y, std::int32_t t)
{
    // With X 120, Y 90 and t 5, a 400 by 300 picture gives 125 * 300 / 400 = 93.75, not above 95,
    // so X; a 300 by 400 one gives about 166.7, so Y.
    const std::int32_t widened = X + t;
    if (widened > std::numeric_limits<std::int16_t>::max() || widened < std::numeric_limits<std::int16_t>::min())
        throw std::overflow_error("Overflow");
    // Multiplied in 64 bits so that the range test sees the true product.
    const std::int64_t product = static_cast<std::int64_t>(widened) * h;
    if (product > std::numeric_limits<std::int32_t>::max() || product < std::numeric_limits<std::int32_t>::min())
        throw std::overflow_error("Overflow");
    if (w == 0)
        throw std::domain_error("Division by zero");
    const double height = static_cast<double>(product) / w;
    return height > static_cast<double>(Y) + t ? Y : X;
}

}  // namespace orv::core
