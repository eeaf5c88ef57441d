// Writes the seed corpus of the jpeg fuzz target: small grey, colour,
// progressive, CMYK and YCCK files, the same cut short, a header claiming a
// picture far too large, and a file that is no JPEG.
//
//   orv_fuzz_jpeg_seeds fuzz/jpeg/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "viewer/imaging/tests/testjpeg.h"

using namespace orv::viewer::testing;

namespace {

void write(const std::filesystem::path& folder, const char* name, const std::string& bytes)
{
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    struct Seed {
        const char* name;
        JpegKind kind;
        int width, height;
    };
    const Seed seeds[] = {
        {"colour", JpegKind::Colour, 16, 16},   {"colour-odd", JpegKind::Colour, 17, 9},
        {"colour-1x1", JpegKind::Colour, 1, 1}, {"grey", JpegKind::Grey, 16, 12},
        {"progressive", JpegKind::Progressive, 24, 16}, {"cmyk", JpegKind::Cmyk, 16, 8},
        {"ycck", JpegKind::Ycck, 8, 16},
    };
    for (const Seed& s : seeds) {
        const std::string bytes = makeJpeg(s.width, s.height, s.kind, quarters(s.width, s.height), 75);
        write(folder, (std::string(s.name) + ".jpg").c_str(), bytes);
        write(folder, (std::string(s.name) + "-cut.jpg").c_str(), cutShort(bytes));
    }
    write(folder, "huge-header.jpg",
          claimingSize(makeJpeg(8, 8, JpegKind::Colour, quarters(8, 8), 75), 65500, 65500));
    write(folder, "text.jpg", "Just a text file\r\nnamed like a picture\r\n");
    return 0;
}
