#pragma once

// The viewer's JPEG loader: one JPEG file to one picture block (bitmapinfo.h)
// through libjpeg-turbo's classic (6b) interface. The library does all the
// decoding and writes each decoded row straight into its place in the
// bitmap (bottom row first), already in the bitmap's order, blue first, by
// libjpeg-turbo's BGR output; only four-component rows pass through one row
// buffer, where the loader converts them to RGB.
//
// Invariants:
//  (1) The program keeps exactly one loader (the application object's), and
//      with it one decompressor for its whole life. Loads run one at a time
//      on the user-interface thread; Load is not re-entrant.
//  (2) Between loads the decompressor is idle: every failure after the
//      header has been read aborts it before Load returns.
//  (3) The library's error exit comes back to Load through setjmp/longjmp
//      over the library's own frames only; no C++ exception and no object
//      with a destructor lives between the two.
//  (4) Besides the library's own working memory, a load allocates the
//      header block and the pixel block, and for a four-component picture
//      one decoded row.
//  (5) A picture of more than MaxPixels pixels is refused before anything is
//      allocated for it (result 3), so a header that claims 65500 x 65500
//      costs nothing.

#include <cstdint>
#include <memory>
#include <string_view>

#include "viewer/imaging/bitmapinfo.h"

namespace orv::viewer {

class CJpegLoader {
public:
    // Load's results.
    enum : short {
        Loaded = 0,        // both blocks are new and belong to the caller
        DecoderError = 1,  // the library's message has been shown (one OK box)
        CannotOpen = 2,    // the file could not be opened; nothing shown
        NoMemory = 3,      // a block could not be had, or the picture is too
                           // large; nothing shown
    };

    // Well above any real catalogue picture.
    static constexpr std::int64_t MaxPixels = 100'000'000;

    CJpegLoader();
    ~CJpegLoader();
    CJpegLoader(const CJpegLoader&) = delete;
    CJpegLoader& operator=(const CJpegLoader&) = delete;

    // Decodes the JPEG file at `path` (Windows form, resolved through
    // platform/paths) into a new header block and pixel block. The caller
    // sets both pointers to null before the call; on a result other than
    // Loaded one or both may still hold a block, which the caller frees
    // (free). Grey pictures come out as RGB, four-component (CMYK and YCCK)
    // pictures are converted to RGB. A file that ends before its picture
    // does counts as the decoder's error ("Premature end of JPEG file").
    short Load(std::string_view path, BITMAPINFO*& info, void*& bits);

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace orv::viewer
