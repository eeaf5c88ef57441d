#pragma once

// The picture block of the viewer: a decoded picture is a 44-byte header and
// a separate block of 24-bit pixel rows, bottom row first, blue before green
// before red, every row padded to a multiple of 4 bytes. The layout is the
// classic device-independent bitmap's, kept as our own structs so that the
// loader, the image pane and the printing code agree on it byte for byte.
//
// Invariants of a block made by CJpegLoader:
//  (1) biSize 40, biPlanes 1, biBitCount 24, biCompression 0, biHeight > 0
//      (bottom-up rows), biWidth > 0.
//  (2) biSizeImage == biHeight * bitmapStride(biWidth), the size of the
//      pixel block.
//  (3) Both blocks come from malloc; whoever holds them frees them with free.

#include <cstdint>

namespace orv::viewer {

// 0x00BBGGRR.
using COLORREF = std::uint32_t;

struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct RGBQUAD {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};

// The header block: the header and room for one colour entry nothing reads.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPINFO) == 44);

// Bytes per row of a 24-bit picture `width` pixels wide: the row rounded up
// to a multiple of 4 (width 1 -> 4, width 4 -> 12). 64-bit, so that no width
// a header can claim overflows.
constexpr std::int64_t bitmapStride(std::int64_t width)
{
    return ((width * 24 + 31) / 32) * 4;
}

}  // namespace orv::viewer
