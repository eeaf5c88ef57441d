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
//      writes nothing. EXIF orientation is not applied: a picture is held as
//      stored, and every load starts unturned (code 0).
//  (2) The held picture never changes until the next load or ClearImage; a
//      turn and every save work from it, so several saves of one load each
//      see the same picture. It is held as its JPEG stream and decoded for a
//      save at the smallest of the decoder's fast scales (1/8, 1/4, 1/2, 1)
//      that still covers the output (and the saves announced by
//      expectSaves); larger decodings are kept for later saves.
//  (3) GetOrigX/GetOrigY and the display report the picture after the turn.
//  (4) A save replaces its file only by renaming a complete temporary file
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
    bool quarterTurn() const { return (code_ & 12) == 4 || (code_ & 12) == 8; }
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
    int code_ = 0;
};

// The picture turned and mirrored by an orientation code (0-11).
QImage orient(const QImage& image, int code);

}  // namespace orv::image
