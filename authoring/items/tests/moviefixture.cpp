/*
 * Builds an AVI file in memory as nested RIFF chunks: the header list first, then the JPEG frames,
 * then an index of them. Each piece is assembled as a string before it is wrapped, because a
 * chunk's size precedes its data.
 */
#include "authoring/items/tests/moviefixture.h"

#include <cstdint>

#include "platform/image/jpeg.h"
#include "platform/image/tests/testimages.h"

namespace orv::items::testing {
namespace {

// Least significant byte first, as RIFF wants, whatever the host's byte order.
void put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
// The size written leaves out the pad byte that keeps chunks at even offsets: 5 data bytes give
// size 5 but 14 bytes in all.
std::string chunk(const std::string& id, const std::string& data)
{
    std::string s = id;
    put32(s, static_cast<std::uint32_t>(data.size()));
    s += data;
    if (data.size() % 2)
        s += '\0';
    return s;
}
std::string list(const std::string& type, const std::string& data)
{
    return chunk("LIST", type + data);
}

}  // namespace

std::string mjpegAvi(int width, int height, int frames)
{
    std::string avih;
    // 100000 microseconds a frame must agree with the stream header's rate of 10 over scale 1.
    for (std::uint32_t v : {100000u, 0u, 0u, 0x10u, static_cast<std::uint32_t>(frames), 0u, 1u, 0u,
                            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0u, 0u, 0u, 0u})
        put32(avih, v);
    std::string strh = "vidsMJPG";
    for (std::uint32_t v : {0u, 0u, 0u, 1u, 10u, 0u, static_cast<std::uint32_t>(frames), 0u, 0xffffffffu, 0u})
        put32(strh, v);
    for (int v : {0, 0, width, height})
        put16(strh, static_cast<std::uint16_t>(v));
    std::string strf;
    put32(strf, 40);
    put32(strf, static_cast<std::uint32_t>(width));
    put32(strf, static_cast<std::uint32_t>(height));
    put16(strf, 1);
    put16(strf, 24);
    strf += "MJPG";
    for (std::uint32_t v : {static_cast<std::uint32_t>(width * height * 3), 0u, 0u, 0u, 0u})
        put32(strf, v);
    const std::string hdrl =
        list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    std::string movi;
    std::string idx1;
    for (int i = 0; i < frames; ++i) {
        const std::string frame = image::encodeJpeg(image::testing::quarters(width, height), 80);
        put32(idx1, 0x63643030);  // "00dc"
        put32(idx1, 0x10);
        // Taken before the frame is appended, and counted from the "movi" word: the first frame is
        // at 4, and after a 1001-byte frame the next is at 1014.
        put32(idx1, static_cast<std::uint32_t>(4 + movi.size()));
        put32(idx1, static_cast<std::uint32_t>(frame.size()));
        movi += chunk("00dc", frame);
    }
    return chunk("RIFF", "AVI " + hdrl + list("movi", movi) + chunk("idx1", idx1));
}


}  // namespace orv::items::testing
