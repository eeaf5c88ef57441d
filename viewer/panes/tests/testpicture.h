#pragma once

// Picture blocks for the pane tests, made as the JPEG loader makes them
// (malloc, bottom-up BGR rows padded to 4 bytes), so a pane can own them.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>

#include "viewer/imaging/bitmapinfo.h"
#include "viewer/panes/imagepane.h"

namespace orv::viewer::testing {

struct Picture {
    BITMAPINFO* info = nullptr;
    void* bits = nullptr;
};

// `colour` gives 0x00RRGGBB for (x, y), y counted from the top.
inline Picture makePicture(int width, int height,
                           const std::function<std::uint32_t(int, int)>& colour = {})
{
    Picture p;
    p.info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
    const std::int64_t stride = bitmapStride(width);
    p.info->bmiHeader = {40, width, height, 1, 24, 0, static_cast<std::uint32_t>(stride * height), 0, 0, 0, 0};
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(stride * height), 1));
    if (colour)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = colour(x, y);
                std::uint8_t* px = bytes + (height - 1 - y) * stride + 3 * x;
                px[0] = c & 0xFF;
                px[1] = (c >> 8) & 0xFF;
                px[2] = (c >> 16) & 0xFF;
            }
    p.bits = bytes;
    return p;
}

// The source rectangle of a zoom-mode pane.
struct Source {
    int x, y, width, height;
    bool operator==(const Source&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Source& s)
{
    return os << "(" << s.x << ", " << s.y << ", " << s.width << " x " << s.height << ")";
}
inline Source sourceOf(const CImagePane& p)
{
    return {p.m_srcX, p.m_srcY, p.m_srcWidth, p.m_srcHeight};
}

}  // namespace orv::viewer::testing
