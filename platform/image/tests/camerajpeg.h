#pragma once

// Photographs as today's cameras write them, made by the tests for
// themselves: baseline JPEG files of any size (tens of megapixels), the
// quarters picture of testimages.h with a fine grain over it, so that they
// compress about as a photograph does. Written a row at a time: making one
// costs the file's bytes, not its pixels.

#include <string>

namespace orv::image::testing {

std::string cameraJpeg(int width, int height, int quality = 90);

}  // namespace orv::image::testing
