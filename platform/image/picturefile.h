#pragma once

#include <QImage>
#include <QSize>

#include <optional>
#include <string>
#include <string_view>

namespace orv::image {

// A picture file read to be shown in a control: its own size from its
// header, its pixels decoded no larger than the control needs wherever the
// codec can decode smaller. So a camera's photograph of 60 megapixels is
// measured and shown at the cost of a small picture, whatever the image
// reader's allocation limit.
//
// Invariants:
//  (1) `size` is the picture's size as stored (no EXIF turn); `image` holds
//      the whole picture, at least as large as `size` fitted into the bound
//      (never larger than `size`), or at `size` where the format is decoded
//      whole (every format but JPEG).
//  (2) No decoding holds more than MaxDecodedMegapixels: a larger picture
//      of a format decoded whole is refused with its size, never half read.
//  (3) A file that cannot be shown is refused with the reason: "not a
//      picture", a JPEG of other than 8-bit samples, a picture larger than
//      the limit, a damaged picture of its kind. Never "invalid" for a
//      picture the codec reads.
struct ShownPicture {
    QSize size;
    QImage image;
};

// The most pixels one decoding of a picture to be shown may hold (4 bytes
// each): 50 megapixels, 200 MB.
inline constexpr qint64 MaxDecodedMegapixels = 50;

// The picture of `bytes`, decoded to cover `bound` (the room the control
// shows it in); nothing, with the reason in `cause`, when it cannot be
// shown.
std::optional<ShownPicture> readShownPicture(std::string_view bytes, QSize bound, std::string& cause);

}  // namespace orv::image
