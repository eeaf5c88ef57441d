#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>
#include <QSize>

#include "platform/paths/paths.h"

namespace orv::image {

// Photrim: the JPEG engine of the item editor, the batch import and the
// material editor. It holds one JPEG picture, turns and mirrors it,
// reports its size and writes it again as JPEG files of any size. Paths are
// in the system's Windows form (platform/paths).
//
// Orientation code: the turn (code And 12: 4 a quarter turn left, 8 a
// quarter turn right) applies first, then the mirror (code And 3: 1 top to
// bottom, 2 left to right, 3 both, which is a half turn). So 7 equals 8,
// 11 equals 4, 5 equals 10 and 6 equals 9.
//
// Invariants:
//  (1) Only a JPEG stream loads: its header gives the size, and a stream
//      cut short (no end-of-image marker at its end) is refused; after a
//      failed load nothing is held (sizes 0, saves fail). Damage inside a
//      whole stream shows at the first save, which fails (WriteFailed) and
//      writes nothing; failure() then names the file and the cause.
//      CMYK and YCCK pictures load and save as RGB.
//  (2) A photograph is held upright: the EXIF orientation tag of its header
//      (read from the header bytes only, at the load) turns and mirrors it
//      as photo tools do, before the author's code. Every load starts with
//      the author's code 0 (GetRotations), so a code the author sets turns
//      the upright picture; turned() tells whether the saved picture differs
//      from the stored one in orientation at all.
//  (3) The held picture never changes until the next load or ClearImage; a
//      turn and every save work from it, so several saves of one load each
//      see the same picture. It is held as its JPEG stream and decoded for a
//      save at the smallest of the decoder's fast scales (1/8, 1/4, 1/2, 1)
//      that still covers the output (and the saves announced by
//      expectSaves); larger decodings are kept for later saves.
//  (4) GetOrigX/GetOrigY and the display report the picture after the turn
//      (the camera's and the author's).
//  (5) A save replaces its file only by renaming a complete temporary file
//      beside it (synced first unless the caller asks for a scratch
//      picture): a failed save leaves an older file as it was.
class Photrim {
public:
    // Results; 0 means done, anything else failed.
    enum Result : int {
        Ok = 0,
        ReadFailed = 1,   // the file could not be read
        NotJpeg = 2,      // no whole JPEG stream in it
        NothingHeld = 3,  // a save without a held picture
        BadSize = 4,      // a save to a size below 1
        WriteFailed = 5,  // encoding or writing the file failed
    };

    Photrim() = default;
    virtual ~Photrim() = default;
    Photrim(const Photrim&) = delete;
    Photrim& operator=(const Photrim&) = delete;

    int LoadFromJpg(std::string_view path);
    std::int32_t GetOrigX() const;
    std::int32_t GetOrigY() const;
    // A code outside 0-11 changes nothing.
    void SetRotation(int code);
    int GetRotations() const { return code_; }
    // The saved picture is turned or mirrored from the stored one, by the
    // author's code or the photograph's EXIF orientation: a file given on
    // as it is would not be upright.
    bool turned() const { return holdsImage() && effectiveCode() != 0; }
    // The EXIF orientation of the held photograph (1-8; 1 without a tag).
    int exifOrientation() const { return exif_; }
    // The file and the cause of the last failed load or save ("<path>:
    // <cause>"); empty after a success.
    const std::string& failure() const { return failure_; }
    // Writes the held picture, turned, with its longer side exactly `size`
    // pixels (the shorter rounded, at least 1; smaller and larger sizes
    // alike), smoothly scaled, at the JPEG quality (clamped to 1-100).
    // Unsynced only for a scratch picture that is derived again when lost.
    int SaveToJpg(int quality, std::int32_t size, std::string_view path,
                  paths::Durability durability = paths::Durability::Synced);
    void ClearImage();
    // Saves of up to `size` pixels on the longer side will follow this load
    // (a batch makes its largest output last): the first decoding covers that
    // size too, so one decoding serves every save and the display of the
    // load. Until the next load or ClearImage; sizes above the stored one
    // count as the stored size.
    void expectSaves(std::int32_t size);

    bool holdsImage() const { return !stream_.empty(); }
    // The held picture turned as it is saved, scaled down (never up) to fit
    // `bound` with its proportions kept; a null image when nothing is held.
    QImage displayImage(QSize bound) const;

protected:
    // Called after every change of what the display shows.
    virtual void imageChanged() {}

private:
    // The camera's orientation, then the author's code, as one code.
    int effectiveCode() const;
    bool quarterTurn() const;
    int fail(int result, std::string cause);
    // The held picture scaled to `size` before any turn.
    QImage reducedTo(QSize size);
    // Decodes the held stream to cover `size` and the expected saves.
    bool decodeFor(QSize size) const;

    std::string stream_;  // the loaded JPEG stream
    QSize stored_;        // its size as stored
    // The largest decoding made so far (at one of the decoder's scales), by
    // a save or the display.
    mutable QImage decoded_;
    // The last reduction a save made, unturned: smaller outputs of one load
    // are derived from it.
    QImage reduction_;
    std::int32_t expected_ = 0;  // expectSaves; 0 none
    int code_ = 0;               // the author's
    int exif_ = 1;               // the photograph's EXIF orientation
    std::string path_;           // the file loaded
    mutable std::string failure_;  // decodings of the display set it too
};

// The picture turned and mirrored by an orientation code (0-11).
QImage orient(const QImage& image, int code);
// One code (0-6 or 8) doing what `first` and then `then` do.
int composeOrientation(int first, int then);

}  // namespace orv::image
