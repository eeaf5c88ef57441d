#include "platform/image/photrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QTransform>

#include "platform/image/jpeg.h"
#include "platform/paths/paths.h"

namespace orv::image {

namespace {

// Averages each k by k block of pixels into one (2 <= k <= 8): a quick first
// reduction over the whole picture that the smooth scaling finishes on far
// fewer pixels. The at most k - 1 columns and rows beyond the last whole
// block are left out. Red and blue are summed in the two halves of one word
// (at most 64 values of 255 fit in 16 bits), green in another, so the
// row sums run over plain words.
#if defined(__GNUC__) && !defined(__clang__)
// The row sums are the hot loop of a reduction; vectorised even where the
// build's optimisation level would not.
__attribute__((optimize("tree-vectorize")))
#endif
QImage boxReduce(const QImage& source, int k)
{
    Q_ASSERT(k >= 2 && k <= 8);
    const int width = source.width() / k;
    const int height = source.height() / k;
    const int used = width * k;
    QImage out(width, height, QImage::Format_RGB32);
    std::vector<std::uint32_t> redBlue(static_cast<std::size_t>(used));
    std::vector<std::uint32_t> green(static_cast<std::size_t>(used));
    // The mean by a fixed-point reciprocal of the block's area instead of a
    // division per channel (within one step of the exact rounded mean).
    const std::uint32_t area = static_cast<std::uint32_t>(k * k);
    const std::uint32_t reciprocal = ((1u << 24) + area / 2) / area;
    const auto mean = [reciprocal](std::uint32_t sum) {
        return static_cast<int>((static_cast<std::uint64_t>(sum) * reciprocal + (1u << 23)) >> 24);
    };
    for (int y = 0; y < height; ++y) {
        std::fill(redBlue.begin(), redBlue.end(), 0u);
        std::fill(green.begin(), green.end(), 0u);
        for (int j = 0; j < k; ++j) {
            const auto* __restrict line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y * k + j));
            std::uint32_t* __restrict rbSums = redBlue.data();
            std::uint32_t* __restrict gSums = green.data();
            for (int x = 0; x < used; ++x) {
                rbSums[x] += line[x] & 0x00ff00ffu;
                gSums[x] += (line[x] >> 8) & 0xffu;
            }
        }
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t rb = 0, g = 0;
            for (int i = x * k; i < x * k + k; ++i) {
                rb += redBlue[i];
                g += green[i];
            }
            target[x] = qRgb(mean(rb >> 16), mean(g), mean(rb & 0xffffu));
        }
    }
    return out;
}

// The picture smoothly scaled to `size`.
QImage smoothScaled(const QImage& source, QSize size)
{
    const int k = std::min({source.width() / size.width(), source.height() / size.height(), 8});
    const QImage& start = k >= 2 ? boxReduce(source, k) : source;
    if (start.size() == size)
        return start;
    return start.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage orient(const QImage& image, int code)
{
    QImage turned = image;
    switch (code & 12) {
    case 4: turned = image.transformed(QTransform().rotate(-90)); break;
    case 8: turned = image.transformed(QTransform().rotate(90)); break;
    default: break;
    }
    const bool topBottom = (code & 1) != 0;
    const bool leftRight = (code & 2) != 0;
    if (topBottom || leftRight)
        turned = turned.mirrored(leftRight, topBottom);
    return turned;
}

int Photrim::LoadFromJpg(std::string_view path)
{
    const bool had = holdsImage();
    reduction_ = QImage();
    code_ = 0;
    int result = Ok;
    try {
        // The memory of the picture held before is reused for one of the
        // same size.
        if (!decodeJpegInto(paths::readFile(path), held_))
            result = NotJpeg;
    } catch (const paths::PathError&) {
        held_ = QImage();
        result = ReadFailed;
    }
    if (had || holdsImage())
        imageChanged();
    return result;
}

std::int32_t Photrim::GetOrigX() const
{
    return quarterTurn() ? held_.height() : held_.width();
}

std::int32_t Photrim::GetOrigY() const
{
    return quarterTurn() ? held_.width() : held_.height();
}

void Photrim::SetRotation(int code)
{
    if (code < 0 || code > 11 || code == code_)
        return;
    code_ = code;
    imageChanged();
}

void Photrim::ClearImage()
{
    held_ = QImage();
    reduction_ = QImage();
    code_ = 0;
    imageChanged();
}

QImage Photrim::reducedTo(QSize size)
{
    if (size == held_.size())
        return held_;
    const bool fromReduction = !reduction_.isNull() && reduction_.width() >= size.width() &&
                               reduction_.height() >= size.height();
    const QImage& source = fromReduction ? reduction_ : held_;
    if (size == source.size())
        return source;
    QImage scaled = smoothScaled(source, size);
    if (size.width() < held_.width() && size.height() < held_.height())
        reduction_ = scaled;
    return scaled;
}

int Photrim::SaveToJpg(int quality, std::int32_t size, std::string_view path)
{
    if (!holdsImage())
        return NothingHeld;
    if (size < 1)
        return BadSize;
    // The output's size after the turn, then the same before it: the
    // picture is scaled first, so only the small result is turned.
    const double width = GetOrigX();
    const double height = GetOrigY();
    const double longer = std::max(width, height);
    const auto side = [&](double length) {
        return length == longer ? size : std::max<std::int32_t>(1, std::lround(length * size / longer));
    };
    const QSize out(side(width), side(height));
    const QSize unturned = quarterTurn() ? out.transposed() : out;

    const std::string bytes = encodeJpeg(orient(reducedTo(unturned), code_), quality);
    if (bytes.empty())
        return WriteFailed;
    try {
        paths::writeFileAtomically(path, bytes);
    } catch (const paths::PathError&) {
        return WriteFailed;
    }
    return Ok;
}

QImage Photrim::displayImage(QSize bound) const
{
    if (!holdsImage() || bound.isEmpty())
        return {};
    const QSize turned(GetOrigX(), GetOrigY());
    QSize shown = turned;
    if (shown.width() > bound.width() || shown.height() > bound.height())
        shown = turned.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize unturned = quarterTurn() ? shown.transposed() : shown;
    const QImage scaled = unturned == held_.size() ? held_ : smoothScaled(held_, unturned);
    return orient(scaled, code_);
}

}  // namespace orv::image
