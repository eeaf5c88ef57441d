#pragma once

// Four-component JPEG files the image tests make for themselves: the
// quarters picture of testimages.h in inks, as print work keeps
// photographs, written the three ways such files come.

#include <string>

namespace orv::image::testing {

enum class InkFile {
    Ycck,       // TurboJPEG's CMYK (stored as YCCK), inks inverted behind Adobe's marker
    AdobeCmyk,  // plain CMYK components, inks inverted behind Adobe's marker
    PlainCmyk,  // CMYK components without the marker, inks as they are
};

std::string quartersInkJpeg(int width, int height, InkFile kind, int quality = 95);

}  // namespace orv::image::testing
