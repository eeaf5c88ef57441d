#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::core {

// The image sizes and JPEG qualities of the current catalogue: the bounds
// (pixels) and qualities of item thumbnails, large and extra-large images and
// material thumbnails. Kept in twelve tblParams rows of each catalogue; the
// rows' names and defaults are schema::params' (authoring/schema/params.h),
// paired with the settings in one table (imageparams.cpp), which a
// default-constructed ImageSettings follows.
struct ImageSettings {
    ImageSettings();

    std::int32_t ExtraLargeJpgQuality;
    std::int32_t LargeJpgQuality;
    std::int32_t SmallJpgQuality;
    std::int32_t MatThumbJpgQuality;
    std::int32_t ExtraLargeJpgX;
    std::int32_t ExtraLargeJpgY;
    std::int32_t LargeJpgX;
    std::int32_t LargeJpgY;
    std::int32_t SmallJpgX;
    std::int32_t SmallJpgY;
    std::int32_t MatThumbJpgX;
    std::int32_t MatThumbJpgY;

    bool operator==(const ImageSettings&) const = default;
};

// The settings of this process.
ImageSettings& imageSettings();

// Reads the twelve image rows of a database into imageSettings(); a missing
// row gives its default and is not added. Database errors (no tblParams) are
// thrown.
void ReadImageParams(dao::Database& db);

// Stores imageSettings() into the twelve rows, adding rows that are missing,
// all in one transaction. Database errors are thrown.
void SaveImageParams(dao::Database& db);

// Stores the settings of `edited` that differ from `shown` (the settings as a
// window showed them), all in one transaction: a row whose setting was left
// alone keeps what the file holds, another program's change included (a
// missing one is added with its default), and a setting changed on both
// sides gets `edited`'s value. Then reads the twelve rows back into imageSettings(), so
// that it holds the stored settings. Database errors are thrown; after one,
// imageSettings() is as it was.
void SaveImageChanges(dao::Database& db, const ImageSettings& shown, const ImageSettings& edited);

// The tolerances of the size classes.
inline constexpr std::int32_t SmallClassTolerance = 5;   // thumbnails, material thumbnails
inline constexpr std::int32_t LargeClassTolerance = 10;  // large and extra-large images

// The length the longer side of a w by h picture gets when it is reduced
// into a class of bounds X by Y with tolerance t: Y when the picture, made
// X + t wide, would be higher than Y + t (h * (X + t) / w > Y + t), else X.
// The tolerance enters the test only. X + t must fit 16 bits and
// (X + t) * h 32 bits (std::overflow_error otherwise); a width of 0 throws
// std::domain_error, which the caller reports.
std::int32_t ClassTargetSize(std::int32_t w, std::int32_t h, std::int32_t X, std::int32_t Y, std::int32_t t);

}  // namespace orv::core
