#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/core/imageparams.h"

namespace orv::utilities {

// The twelve boxes of the "Jpeg Settings" tab: the eight size bounds and the
// four compressions (100 minus a JPEG quality) of the image settings.
//
// Invariants:
//  (1) ImageBoxes lists the sizes first (in the order their Set stores
//      them), then the compressions.
//  (2) A box's text is read wide (commas allowed), never into 16 bits: a
//      text that does not fit is refused or clamped, never wrapped.
enum class ImageBoxKind {
    Bounded,      // empty or 0 gives the default; above the bound gives the bound
    ExtraLarge,   // empty or below the lower limit gives 0
    Compression,  // empty or above 75 gives the default
};

struct ImageBoxRule {
    const char* box;  // the control's name
    ImageBoxKind kind;
    std::int32_t whenEmpty;  // the text an empty box gets
    std::int32_t limit;      // upper bound, lower limit or largest compression
    std::int32_t core::ImageSettings::*setting;
};

inline constexpr std::size_t ImageSizeBoxCount = 8;

inline constexpr std::array<ImageBoxRule, 12> ImageBoxes{{
    {"txtExtraLargeX", ImageBoxKind::ExtraLarge, 0, 500, &core::ImageSettings::ExtraLargeJpgX},
    {"txtExtraLargeY", ImageBoxKind::ExtraLarge, 0, 480, &core::ImageSettings::ExtraLargeJpgY},
    {"txtLargeX", ImageBoxKind::Bounded, 480, 1024, &core::ImageSettings::LargeJpgX},
    {"txtLargeY", ImageBoxKind::Bounded, 480, 1024, &core::ImageSettings::LargeJpgY},
    {"txtSmallX", ImageBoxKind::Bounded, 90, 180, &core::ImageSettings::SmallJpgX},
    {"txtSmallY", ImageBoxKind::Bounded, 90, 180, &core::ImageSettings::SmallJpgY},
    {"txtCompMatThumbX", ImageBoxKind::Bounded, 60, 180, &core::ImageSettings::MatThumbJpgX},
    {"txtCompMatThumbY", ImageBoxKind::Bounded, 60, 180, &core::ImageSettings::MatThumbJpgY},
    {"txtLargeCompression", ImageBoxKind::Compression, 75, 75, &core::ImageSettings::LargeJpgQuality},
    {"txtSmallCompression", ImageBoxKind::Compression, 75, 75, &core::ImageSettings::SmallJpgQuality},
    {"txtExtraLargeCompression", ImageBoxKind::Compression, 25, 75, &core::ImageSettings::ExtraLargeJpgQuality},
    {"txtMatThumbnailCompression", ImageBoxKind::Compression, 75, 75, &core::ImageSettings::MatThumbJpgQuality},
}};

// The message a refused box shows before the focus goes back to it.
inline constexpr std::string_view NotAWholeNumber = "Enter a whole number from 0 to 32767";

// What leaving a box makes of its text: the corrected text, or a refusal
// (text not a whole number; for extra-large and compression boxes also a
// value above 32767 or below 0). A bounded box clamps any value above its
// bound, however large.
struct LeftBox {
    bool refused = false;
    std::string text;
};
LeftBox textOnLeaving(const ImageBoxRule& rule, std::string_view text);

// The value a box shows for the current settings: the size, or 100 minus
// the quality.
std::int32_t shownValue(const ImageBoxRule& rule, const core::ImageSettings& settings);

// The value of a box's text once textOnLeaving has accepted it.
std::int32_t boxValue(std::string_view text);

// Applies the size boxes' values (index as ImageBoxes, first eight) to the
// settings: when either extra-large bound is 0 both become 0.
void applySizes(core::ImageSettings& settings, const std::array<std::int32_t, ImageSizeBoxCount>& sizes);

}  // namespace orv::utilities
