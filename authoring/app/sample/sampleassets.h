#pragma once

// The pictures, pages, film and sound of the sample catalogue, made on the
// spot: the two logos and the splash picture drawn with Qt, the credits
// page, a short film (Motion JPEG frames in an AVI file, which the media
// back end plays) and a silent sound.
//
// Drawing text needs a QGuiApplication; the callers create one first.

#include <filesystem>
#include <string>
#include <vector>

namespace orv::app::sample {

// The colours an item picture comes in.
inline constexpr int ItemPictureColours = 8;
// JPEG bytes of an item picture of colour `colour` (taken modulo
// ItemPictureColours) in size 0 (small, 48x36), 1 (large, 160x120) or 2
// (extra large, 320x240): a plain colour with a darker band.
std::string drawItemPicture(int colour, int size);

// Writes a file of the sample, creating its folder. Throws
// std::runtime_error when it cannot be written.
void writeSampleFile(const std::filesystem::path& file, const std::string& bytes);

// JPEG bytes of logo 1 (the maker's mark, left) or 2 (the catalogue's,
// right), 96x96.
std::string drawLogo(int which);
// JPEG bytes of the splash picture.
std::string drawSplash();
// The credits page (Windows-1252 HTML with CR LF line ends).
std::string creditsPage();
// An AVI file of `frames` Motion JPEG frames, 160x120, 12 a second.
std::string drawFilm(int frames);
// An AVI file holding the given JPEG frames of one size, `rate` a second.
std::string motionJpegAvi(const std::vector<std::string>& jpegFrames, int width, int height, int rate);

}  // namespace orv::app::sample
