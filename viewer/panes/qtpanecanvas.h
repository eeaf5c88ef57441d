#pragma once

// The Qt painting adapter of CImagePane: draws what Paint asks for with a
// QPainter. The host keeps one canvas beside its image pane, so that each
// picture is turned into a QImage once (top row first) and not at every
// paint; a reduction is smoothed by averaging (the picture scaled down once
// per view), an enlargement by bilinear filtering.

#include <cstdint>

#include <QImage>
#include <QRect>

#include "viewer/panes/imagepane.h"

class QPainter;

namespace orv::viewer {

class QtPaneCanvas : public PaneCanvas {
public:
    // The painter of the current paint event; set before every Paint.
    void setPainter(QPainter* painter) { painter_ = painter; }
    // Paints `pane` with `painter`, which the canvas holds only meanwhile.
    void paint(CImagePane& pane, QPainter& painter);

    // The picture block as a QImage, top row first (cached by serial).
    const QImage& pictureOf(const BITMAPINFO& info, const void* bits, std::uint64_t serial);

    void stretchPicture(const BITMAPINFO& info, const void* bits, std::uint64_t serial, int dstX, int dstY,
                        int dstWidth, int dstHeight, int srcX, int srcY, int srcWidth, int srcHeight) override;
    void fillRect(const RECT& rect, COLORREF colour) override;
    void drawTextLine(const RECT& band, const char* text, COLORREF colour, const QFont* font) override;
    void drawEtchedEdge(const RECT& rect) override;
    void drawBand(const RECT& band, SIZE thickness) override;

private:
    QPainter* painter_ = nullptr;
    std::uint64_t serial_ = 0;
    QImage picture_;
    // The last reduction: which part of which picture at which size.
    std::uint64_t reducedSerial_ = 0;
    QRect reducedSource_;
    QSize reducedSize_;
    QImage reduced_;
};

// 0x00BBGGRR as a QColor.
QColor qColor(COLORREF colour);

}  // namespace orv::viewer
