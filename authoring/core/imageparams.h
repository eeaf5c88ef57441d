#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::core {

// The image sizes and JPEG qualities of the current catalogue: the bounds
// (pixels) and qualities of item thumbnails, large and extra-large images and
// material thumbnails. Kept in twelve tblParams rows of each catalogue.
struct ImageSettings {
    std::int32_t ExtraLargeJpgQuality = 75;
    std::int32_t LargeJpgQuality = 50;
    std::int32_t SmallJpgQuality = 50;
    std::int32_t MatThumbJpgQuality = 50;
    std::int32_t ExtraLargeJpgX = 1024;
    std::int32_t ExtraLargeJpgY = 1024;
    std::int32_t LargeJpgX = 480;
    std::int32_t LargeJpgY = 480;
    std::int32_t SmallJpgX = 90;
    std::int32_t SmallJpgY = 90;
    std::int32_t MatThumbJpgX = 60;
    std::int32_t MatThumbJpgY = 60;

    bool operator==(const ImageSettings&) const = default;
};

// The settings of this process.
ImageSettings& imageSettings();

// Reads the twelve image rows of a database into imageSettings(); a missing
// row gives its default. Database errors (no tblParams) are thrown.
void ReadImageParams(dao::Database& db);

// Stores imageSettings() into the twelve rows, adding rows that are missing,
// all in one transaction. Database errors are thrown.
void SaveImageParams(dao::Database& db);

}  // namespace orv::core
