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

// True when the stream ends with its end-of-image marker (a little padding
// after it allowed), as a stream cut short does not. Damage inside a whole
// stream shows at the first decoding, which then fails.
bool endsWhole(std::string_view bytes)
{
    constexpr std::size_t Tail = 1024;
    const std::string_view tail = bytes.size() > Tail ? bytes.substr(bytes.size() - Tail) : bytes;
    return tail.find("\xFF\xD9") != std::string_view::npos;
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

namespace {

// A code as the 2 x 2 matrix it applies to coordinates about the picture's
// centre (x to the right, y down): (x, y) -> (a x + b y, c x + d y).
struct Turn {
    int a, b, c, d;
    bool operator==(const Turn&) const = default;
};

Turn turnOf(int code)
{
    Turn t{1, 0, 0, 1};
    if ((code & 12) == 4)
        t = {0, 1, -1, 0};  // a quarter left: (x, y) -> (y, -x)
    else if ((code & 12) == 8)
        t = {0, -1, 1, 0};  // a quarter right: (x, y) -> (-y, x)
    if (code & 1) {         // then top to bottom: y -> -y
        t.c = -t.c;
        t.d = -t.d;
    }
    if (code & 2) {  // then left to right: x -> -x
        t.a = -t.a;
        t.b = -t.b;
    }
    return t;
}

}  // namespace

int composeOrientation(int first, int then)
{
    const Turn f = turnOf(first), t = turnOf(then);
    const Turn both{t.a * f.a + t.b * f.c, t.a * f.b + t.b * f.d, t.c * f.a + t.d * f.c, t.c * f.b + t.d * f.d};
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 8})
        if (turnOf(code) == both)
            return code;
    Q_ASSERT(false);
    return 0;
}

int Photrim::effectiveCode() const
{
    return exif_ == 1 ? code_ : composeOrientation(orientationCodeOfExif(exif_), code_);
}

bool Photrim::quarterTurn() const
{
    const int code = effectiveCode();
    return (code & 12) == 4 || (code & 12) == 8;
}

int Photrim::fail(int result, std::string cause)
{
    failure_ = path_ + ": " + std::move(cause);
    return result;
}

int Photrim::LoadFromJpg(std::string_view path)
{
    const bool had = holdsImage();
    stream_.clear();
    stored_ = QSize();
    decoded_ = QImage();
    reduction_ = QImage();
    expected_ = 0;
    code_ = 0;
    exif_ = 1;
    path_ = std::string(path);
    failure_.clear();
    int result = Ok;
    try {
        std::string bytes = paths::readFile(path);
        int width = 0;
        int height = 0;
        // The size and the orientation come from the header; the pixels are
        // decoded when a save or the display first needs them, at the scale
        // they need.
        if (!jpegSize(bytes, width, height)) {
            result = fail(NotJpeg, unsupportedJpeg(bytes).value_or("not a JPEG picture"));
        } else if (!endsWhole(bytes)) {
            result = fail(NotJpeg, "the JPEG picture is cut short");
        } else {
            exif_ = readJpegMarkers(bytes).exifOrientation;
            stream_ = std::move(bytes);
            stored_ = QSize(width, height);
        }
    } catch (const paths::PathError& e) {
        result = fail(ReadFailed, e.what());
    }
    if (had || holdsImage())
        imageChanged();
    return result;
}

std::int32_t Photrim::GetOrigX() const
{
    if (!holdsImage())
        return 0;
    return quarterTurn() ? stored_.height() : stored_.width();
}

std::int32_t Photrim::GetOrigY() const
{
    if (!holdsImage())
        return 0;
    return quarterTurn() ? stored_.width() : stored_.height();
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
    stream_.clear();
    stored_ = QSize();
    decoded_ = QImage();
    reduction_ = QImage();
    expected_ = 0;
    code_ = 0;
    exif_ = 1;
    path_.clear();
    failure_.clear();
    imageChanged();
}

void Photrim::expectSaves(std::int32_t size)
{
    expected_ = std::max<std::int32_t>(size, 0);
}

bool Photrim::decodeFor(QSize size) const
{
    QSize minimum = size;
    const std::int32_t longer = std::max(stored_.width(), stored_.height());
    if (expected_ > 0 && longer > 0) {
        // The unturned size of a save of expected_ (the turn swaps sides,
        // not the longer one).
        const double scale = std::min(1.0, static_cast<double>(expected_) / longer);
        minimum = minimum.expandedTo(QSize(static_cast<int>(std::lround(stored_.width() * scale)),
                                           static_cast<int>(std::lround(stored_.height() * scale))));
    }
    // The memory of the decoding before is reused for one of the same size.
    std::string cause;
    if (decodeJpegScaled(stream_, minimum, decoded_, &cause))
        return true;
    failure_ = path_ + ": " + cause;
    return false;
}

QImage Photrim::reducedTo(QSize size)
{
    const auto covers = [&size](const QImage& image) {
        return !image.isNull() && image.width() >= size.width() && image.height() >= size.height();
    };
    if (!covers(decoded_) && !decodeFor(size))
        return {};
    const QImage& source = covers(reduction_) && reduction_.width() < decoded_.width() ? reduction_ : decoded_;
    if (source.size() == size)
        return source;
    QImage scaled = smoothScaled(source, size);
    if (size.width() < stored_.width() && size.height() < stored_.height())
        reduction_ = scaled;
    return scaled;
}

int Photrim::SaveToJpg(int quality, std::int32_t size, std::string_view path, paths::Durability durability)
{
    failure_.clear();
    if (!holdsImage())
        return fail(NothingHeld, "no picture loaded");
    if (size < 1)
        return fail(BadSize, "a picture size below 1");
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

    const QImage reduced = reducedTo(unturned);
    if (reduced.isNull()) {
        if (failure_.empty())
            fail(WriteFailed, "the picture cannot be decoded");
        return WriteFailed;
    }
    const std::string bytes = encodeJpeg(orient(reduced, effectiveCode()), quality);
    if (bytes.empty())
        return fail(WriteFailed, "the picture cannot be encoded");
    try {
        paths::writeFileAtomically(path, bytes, durability);
    } catch (const paths::PathError& e) {
        // The layer's message names the file mostly (as this machine knows
        // it); else it is added so.
        const std::string why = e.what();
        const std::string shown = paths::shownPath(path);
        failure_ = why.find(shown) != std::string::npos ? why : shown + ": " + why;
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
    // The decoding is kept: a turn shown next, and the saves, start from it.
    if (decoded_.width() < unturned.width() || decoded_.height() < unturned.height())
        decodeFor(unturned);
    const QImage source = decoded_;
    if (source.isNull())
        return {};
    return orient(source.size() == unturned ? source : smoothScaled(source, unturned), effectiveCode());
}

}  // namespace orv::image
