#pragma once

#include <cstdint>

#include <QColor>

namespace orv::ui {

// Window sizes are given in twips: 15 twips make one pixel.
inline constexpr int TwipsPerPixel = 15;

// Twips to whole pixels, rounded to the nearest (halves to the even number).
int twipsToPixels(double twips);
// Pixels to twips.
int pixelsToTwips(int pixels);

// A colour value &HBBGGRR (blue in the high byte, red in the low byte):
// &H0000FF is red, &HFF0000 blue. A value with the high bit set
// (&H800000nn) is system colour nn and is taken from the application's
// palette (&H80000005 the window background of text boxes, &H80000004 and
// &H8000000F the background of panels and buttons, &H80000008 and
// &H80000012 their text, &H8000000D / &H8000000E the selection).
QColor colorFromBgr(std::int32_t bgr);
// The &HBBGGRR value of a colour (alpha is dropped).
std::int32_t bgrFromColor(const QColor& color);

}  // namespace orv::ui
