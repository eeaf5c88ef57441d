#pragma once

#include <cstdint>

#include <QColor>
#include <QSize>

class QFont;
class QWidget;

namespace orv::ui {

// Sizes of stored pictures and frames are given in twips: 15 twips make one
// pixel of the original 8-point face. These two convert such stored values
// and nothing else; window geometry goes through windowPixels.
inline constexpr int TwipsPerPixel = 15;

// Twips to whole pixels at 15 twips a pixel, rounded to the nearest (halves
// to the even number).
int twipsToPixels(double twips);
// Pixels to twips at 15 twips a pixel.
int pixelsToTwips(int pixels);

// Window geometry: the twips of a window's design keep their proportions,
// but the unit follows the font in use, as dialog units do, so that every
// control gets its minimum size and no caption is cut.
//
// The rule. A font's base units are those of dialog units: the width unit
// is (advance of "a".."z" "A".."Z" / 26 + 1) / 2 in whole pixels (integer
// division), the height unit is the font's line height in whole pixels.
// The original 8-point face has 6 x 13 (where 15 twips make a pixel). The
// scale of a font is the larger of width unit / 6 and height unit / 13, and
// a window's twips become round(twips * scale / 15) pixels. One scale for
// both directions keeps the proportions of every window.
//
// At 96 dpi with the default 9-point DejaVu Sans (7 x 14) the scale is 7/6:
// the 4695 x 10425 twips of the main window become 365 x 811 pixels.
inline constexpr int ReferenceWidthUnit = 6;
inline constexpr int ReferenceHeightUnit = 13;

// The scale of a font against the original 8-point face.
double fontScale(const QFont& font);
// The scale of the application font (1 without a GUI application).
double windowScale();
// Twips of a window's design to whole pixels at windowScale() (nearest,
// halves to even).
int windowPixels(double twips);
QSize windowPixels(double widthTwips, double heightTwips);

// Keeps a window at the size of its design (twips, at windowScale()), or
// larger where its layout needs more in the state it is in: the window's
// fixed size follows its layout's minimum size every time the layout
// changes (controls shown or hidden), so no control is squashed below its
// minimum size hint. The author cannot resize it. Called again on the same
// window it changes the design size (a window that widens for a column).
//
// Fitting the screen. The size above is kept wherever it fits the room the
// window's screen has for it (screenRoom). Where it does not (a laptop's
// 1366 x 768 and below), the window takes the room there is and its
// controls move, as they are, into a scroll area that fills it: every
// control keeps its size and place in the design and is reached by
// scrolling; nothing is scaled, so no caption gets cut. The move happens
// when the window is first shown too large (its controls are built by
// then), and controls made on the window later follow them into the area.
// Once moved they stay there; where the design fits again the area shows
// no bars and the window is its design size.
void keepFixedSize(QWidget& window, int widthTwips, int heightTwips);
// The same for a design given in pixels.
void keepFixedPixelSize(QWidget& window, QSize pixels);

// Keeps a window whose size follows its layout on its screen: shown, or
// grown partly off the screen's available area, it moves back into it.
// (A window kept at a fixed size does this already.)
void keepOnScreen(QWidget& window);

// The room a window has on its screen (the primary screen before it is on
// one): the screen's available area less the window's frame, and less at
// least FrameAllowance while the frame is not yet known.
inline constexpr int FrameAllowanceWidth = 8;
inline constexpr int FrameAllowanceHeight = 40;
QSize screenRoom(const QWidget& window);

// The outer size of a scroll area that shows `content` within `room`:
// the content's own size where it fits, else the room, with a bar of
// `barExtent` pixels added in each direction that scrolls (a vertical bar
// takes width, which may make the other direction scroll as well).
QSize scrolledSize(QSize content, QSize room, int barExtent);

// The scroll area a fitted window holds its controls in (objectName), and
// the widget inside it that carries them.
inline constexpr const char* ScreenFitAreaName = "qt_screenFitArea";
inline constexpr const char* ScreenFitContentName = "qt_screenFitContent";

// Marks a control that lies over its siblings on purpose; the readability
// check of the window tests does not count its overlaps.
inline constexpr const char* StackedProperty = "orvStacked";
void markStacked(QWidget& widget);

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
