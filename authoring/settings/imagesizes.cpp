/*
 * Turns the text of the image settings boxes into usable values and the settings back into shown
 * numbers. textOnLeaving corrects or refuses a text by the rule of its box, boxValue converts what
 * was accepted, and applySizes writes the sizes through the member pointers in ImageBoxes. Both
 * readers go through wholeNumber, so the check and the later conversion agree on what a number is.
 */
#include "authoring/settings/imagesizes.h"

#include <limits>
#include <optional>

#include "platform/text/numbers.h"

namespace orv::utilities {

namespace {

constexpr std::int64_t Largest = std::numeric_limits<std::int16_t>::max();

// Digits with thousands commas, read wide; nothing for any other text (a
// comma that is no thousands mark included: text::parseNumber's rule).
// Wider than 18 digits counts as too large, not as another number.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    if (text::misplacedThousandsMark(text))
        return std::nullopt;
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            return std::nullopt;
        // Eighteen nines still fit 64 bits, so the sum cannot overflow. From the nineteenth digit
        // on a fixed huge value is used, far above the limits here and still possible to negate.
        if (++digits <= 18)
            value = value * 10 + (c - '0');
        else
            value = std::numeric_limits<std::int64_t>::max() / 2;
    }
    if (digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

LeftBox textOnLeaving(const ImageBoxRule& rule, std::string_view text)
{
    if (text.empty())
        return {false, std::to_string(rule.whenEmpty)};
    const std::optional<std::int64_t> value = wholeNumber(text);
    if (!value || *value < std::numeric_limits<std::int16_t>::min())
        return {true, std::string(text)};
    switch (rule.kind) {
    case ImageBoxKind::Bounded:
        // With 480 and 1024 as default and bound, 0 gives 480, 2,000 gives 1024 and 800 passes
        // unchanged.
        if (*value == 0)
            return {false, std::to_string(rule.whenEmpty)};
        if (*value > rule.limit)
            return {false, std::to_string(rule.limit)};
        break;
    case ImageBoxKind::ExtraLarge:
        if (*value < 0 || *value > Largest)
            return {true, std::string(text)};
        // Against a limit of 500, 499 becomes 0, and a 0 in either box makes applySizes clear
        // both.
        if (*value < rule.limit)
            return {false, "0"};
        break;
    case ImageBoxKind::Compression:
        if (*value < 0 || *value > Largest)
            return {true, std::string(text)};
        // With 25 as default and 75 as limit, 80 gives 25, not 75.
        if (*value > rule.limit)
            return {false, std::to_string(rule.whenEmpty)};
        break;
    }
    return {false, std::string(text)};
}

std::int32_t shownValue(const ImageBoxRule& rule, const core::ImageSettings& settings)
{
    const std::int32_t v = settings.*rule.setting;
    return rule.kind == ImageBoxKind::Compression ? 100 - v : v;
}

std::int32_t boxValue(std::string_view text)
{
    return static_cast<std::int32_t>(wholeNumber(text).value_or(0));
}

void applySizes(core::ImageSettings& settings, const std::array<std::int32_t, ImageSizeBoxCount>& sizes)
{
    // Relies on the sizes being the first eight entries; a compression moved among them would get
    // a size written into its quality.
    for (std::size_t i = 0; i < ImageSizeBoxCount; ++i)
        settings.*ImageBoxes[i].setting = sizes[i];
    if (settings.ExtraLargeJpgX == 0 || settings.ExtraLargeJpgY == 0) {
        settings.ExtraLargeJpgX = 0;
        settings.ExtraLargeJpgY = 0;
    }
}

}  // namespace orv::utilities
