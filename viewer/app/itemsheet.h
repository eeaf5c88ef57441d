#pragma once

// The item sheet: the selected item printed as one document, its picture in
// the upper half of the first page, its title centred under it, then its
// description, catalogue number, dates, price and note as left-aligned text
// wrapped to the text width and continued on further pages. The layout is
// plain arithmetic over an abstract sheet device in device units; the
// windows implement the device on a real printer (viewer/panes/
// sheetprinter.h) and tests on a recording fake.
//
// Invariants:
//  (1) Nothing chooses a font: every text is measured and drawn in the
//      device's own default font.
//  (2) The device is asked for a page only through StartPage/EndPage, in
//      pairs, inside StartDocument/EndDocument.
//  (3) Every character of a wrapped text is printed once, in order, except
//      the blanks and line-break characters between two lines. A word wider
//      than the text width is broken at the last character that fits (at
//      least one character a line, never inside a UTF-8 sequence).
//  (4) A line goes to the next page when the current one has no room for
//      one more line below its top (y + L > H); the line is then printed at
//      the top of the new page.
//  (5) No box waits while the print job is open: what the item needs (its
//      note, its picture) is read before the job starts, and the messages
//      of the sheet itself are shown after its end, in their order.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/app/viewerpanes.h"

namespace orv::viewer {

struct TextExtent {
    int width = 0;
    int height = 0;
};

// A printer's page: texts and pictures at device units, origin at the top
// left of the printable area.
class SheetDevice {
public:
    virtual ~SheetDevice() = default;
    // The printable area (W, H).
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // The size the device's font was asked for (the point size of a font
    // given in points); 0 or less when it cannot be read.
    virtual int FontHeight() const = 0;
    // Width and line height of a text in the device's font.
    virtual TextExtent Measure(std::string_view text) = 0;
    // Starts the print job; false when it cannot be started.
    virtual bool StartDocument(const std::string& name) = 0;
    virtual void StartPage() = 0;
    // False when the printer refused the page.
    virtual bool EndPage() = 0;
    virtual void EndDocument() = 0;
    // One line of text with the top of its line at y.
    virtual void DrawText(int x, int y, std::string_view text) = 0;
    // The whole picture stretched to the rectangle; false when it could
    // not be drawn.
    virtual bool DrawPicture(const PictureBlocks& picture, int x, int y, int width, int height) = 0;
};

// How the print dialog ended.
enum class PrinterOutcome {
    Chosen,        // a device to print on
    Cancelled,     // the user did not choose OK
    NoDialog,      // the dialog could not be made
    NoDevice,      // the dialog gave no printer
    NotAttached,   // the printer could not be taken for drawing
};

struct PrinterChoice {
    PrinterOutcome outcome = PrinterOutcome::Cancelled;
    std::unique_ptr<SheetDevice> device;   // only with Chosen
};

// The print dialog: one printer chosen per sheet.
class SheetPrinter {
public:
    virtual ~SheetPrinter() = default;
    virtual PrinterChoice ChoosePrinter() = 0;
};

// The texts of an item that its sheet and its e-mail show; the optional
// ones only when present.
struct ItemTexts {
    std::string title;
    std::string description;                  // printed even when empty
    std::string catalogueNumber;
    std::optional<std::string> dates;
    std::optional<std::string> price;         // currency symbol, price, blank, units
    std::optional<std::string> note;
};

// The page quantities that follow from the page and the font.
struct SheetGeometry {
    int margin = 0;        // M
    int textWidth = 0;     // T
    int pictureHeight = 0; // the picture box's height, H / 2
};
// `sixEms`: the width of "MMMMMM" in the device's font. The margin is that
// width scaled to a font of size 12 (so it does not grow with the font);
// without a readable font size it is the width itself.
SheetGeometry SheetGeometryFor(int pageWidth, int pageHeight, int sixEms, int fontHeight);

// Where a picture of w x h goes in a box T wide and B high: as high as the
// box and centred when it is no wider in proportion than the box, else as
// wide as the box at its left edge.
struct PicturePlace {
    int offset = 0;   // from the box's left edge
    int width = 0;
    int height = 0;
};
PicturePlace FitSheetPicture(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

// Prints the sheet on a device whose document and first page are started:
// the picture (or the "No Image Found" box without one), the texts with
// their page breaks, then the end of the page and of the document. Messages
// go to the viewer's message box once the document has ended, in the order
// they were met: no box waits while the print job is open (a PDF file being
// printed to stays empty until its job ends).
void WriteItemSheet(SheetDevice& device, const ItemTexts& texts, const PictureBlocks* picture);

}  // namespace orv::viewer
