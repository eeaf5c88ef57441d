// The memory a camera's photograph costs the item editor's Large picture:
// a small driver to run under `/usr/bin/time -v` (its "Maximum resident set
// size" is the figure), one picture a process.
//
//   orv_photo_peak make <width> <height> <file.jpg>
//       writes a baseline JPEG photograph of that size (row by row: the
//       file's bytes, not its pixels, are held)
//   orv_photo_peak editor <file.jpg> <frame width> <frame height> <out.jpg>
//       the editor's steps for a Large picture taken with the resize
//       question's Yes: the file measured and shown at the frame's size
//       (readShownPicture), loaded into the picture reducer (Photrim), the
//       large image written with its longer side 480 pixels, and that one
//       shown in the frame
//   orv_photo_peak whole <file.jpg>
//       the file decoded whole by Qt's image reader, its allocation limit
//       lifted: what showing the photograph at its own size costs
//
// Each mode prints what it did and its own peak (getrusage); a mode checks
// its outcome and exits 1 when it did not do the work.
//
// Measured so (the tests' build, `/usr/bin/time -v taskset -c 11
// orv_photo_peak ...`, three runs each, the Large frame's 432 x 360):
//   9504 x 6336 (61 megapixels, 14.2 MB file): editor 38.1 MB peak (shown
//   from a 1188 x 792 decoding, stored 480 x 320); whole 251.8 MB
//   7000 x 5000 (35 megapixels, 8.3 MB file): editor 29.1 MB; whole 153.2 MB
// The program alone (Qt and the libraries, no picture) is about 15 MB.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <QImage>
#include <QImageReader>

#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/image/picturefile.h"
#include "platform/image/tests/camerajpeg.h"
#include "platform/paths/paths.h"

namespace {

using namespace orv;

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: orv_photo_peak make <width> <height> <file.jpg>\n"
                 "       orv_photo_peak editor <file.jpg> <frame width> <frame height> <out.jpg>\n"
                 "       orv_photo_peak whole <file.jpg>\n");
    return 2;
}

int make(int width, int height, const std::string& file)
{
    paths::writeFileAtomically(file, image::testing::cameraJpeg(width, height));
    std::printf("wrote %s: %d x %d, %lld bytes\n", file.c_str(), width, height,
                static_cast<long long>(paths::fileSize(file)));
    return 0;
}

int editor(const std::string& file, QSize frame, const std::string& out)
{
    std::string cause;
    const auto shown = image::readShownPicture(paths::readFile(file), frame, cause);
    if (!shown) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), cause.c_str());
        return 1;
    }
    image::Photrim reducer;
    if (reducer.LoadFromJpg(file) != 0 || reducer.SaveToJpg(75, 480, out) != 0) {
        std::fprintf(stderr, "%s\n", reducer.failure().c_str());
        return 1;
    }
    const auto stored = image::readShownPicture(paths::readFile(out), frame, cause);
    if (!stored || std::max(stored->size.width(), stored->size.height()) != 480) {
        std::fprintf(stderr, "%s: not written at 480 (%s)\n", out.c_str(), cause.c_str());
        return 1;
    }
    std::printf("%s: %d x %d shown as %d x %d in a %d x %d frame; stored %d x %d; peak resident %ld KB\n",
                file.c_str(), shown->size.width(), shown->size.height(), shown->image.width(),
                shown->image.height(), frame.width(), frame.height(), stored->size.width(), stored->size.height(),
                peakKb());
    return 0;
}

int whole(const std::string& file)
{
    QImageReader reader(QString::fromStdString(paths::toNative(file)));
    reader.setAllocationLimit(0);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), reader.errorString().toStdString().c_str());
        return 1;
    }
    std::printf("%s: decoded whole, %d x %d; peak resident %ld KB\n", file.c_str(), image.width(), image.height(),
                peakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Files are named as on this system (Z:\ is its root).
    std::vector<std::string> args(argv, argv + argc);
    for (std::size_t i = 2; i < args.size(); ++i)
        if (!args[i].empty() && args[i][0] == '/')
            args[i] = paths::fromNative(args[i]);
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "make" && argc == 5)
            return make(std::atoi(argv[2]), std::atoi(argv[3]), args[4]);
        if (mode == "editor" && argc == 6)
            return editor(args[2], QSize(std::atoi(argv[3]), std::atoi(argv[4])), args[5]);
        if (mode == "whole" && argc == 3)
            return whole(args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return usage();
}
