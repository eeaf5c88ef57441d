#pragma once
// A real movie for the player tests: an MJPEG AVI of `frames` frames of the
// given size (each the four-quadrant test picture), written by the tests
// themselves so no media file is kept in the tree.
#include <string>

namespace orv::items::testing {

std::string mjpegAvi(int width, int height, int frames);

}  // namespace orv::items::testing
