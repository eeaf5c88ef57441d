// Printing the selected item's sheet.

#include "viewer/app/itemsheet.h"

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/app/viewerapp.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

bool isWordCharacter(char c)
{
    return static_cast<unsigned char>(c) > 32;
}

// A tab, CR, LF or another control character.
bool isLineBreakCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 31;
}

bool isGapCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// What an empty line of a wrapped text leaves: nothing (the description)
// or a line of space (the note).
enum class EmptyLines { Dropped, Kept };

// The text lines of one sheet: the current top y, the line height L, and
// the page breaks.
class SheetWriter {
public:
    SheetWriter(SheetDevice& device, const SheetGeometry& geometry)
        : device_(device), geometry_(geometry), pageHeight_(device.PageHeight())
    {
    }

    int y = 0;
    int lineHeight = 0;

    // The width of a text; its height becomes the line height.
    int Measure(std::string_view text)
    {
        const TextExtent e = device_.Measure(text);
        lineHeight = e.height;
        return e.width;
    }
    void EndPage()
    {
        if (!device_.EndPage())
            Report("Printer Error");
    }
    // A message for the end of the document: no box waits while the print
    // job is open.
    void Report(std::string text) { reports_.push_back(std::move(text)); }
    // Shows the messages met, in their order.
    void ShowReports()
    {
        for (const std::string& text : reports_)
            ViewerMessage(text);
        reports_.clear();
    }
    void BreakIfFull()
    {
        if (y + lineHeight <= pageHeight_)
            return;
        EndPage();
        device_.StartPage();
        y = 0;
    }
    // Moves down `lines` lines and onto a new page when there is no room.
    void Advance(int lines)
    {
        y += lines * lineHeight;
        BreakIfFull();
    }
    void Line(std::string_view text) { device_.DrawText(geometry_.margin, y, text); }
    void Wrapped(std::string_view text, EmptyLines emptyLines);

private:
    // The end of the longest start of text[start, end) that fits the text
    // width, whole characters only; at least one character.
    std::size_t lastFitting(std::string_view text, std::size_t start, std::size_t end);

    SheetDevice& device_;
    SheetGeometry geometry_;
    int pageHeight_;
    std::vector<std::string> reports_;
};

std::size_t SheetWriter::lastFitting(std::string_view text, std::size_t start, std::size_t end)
{
    const auto next = [&](std::size_t at) {
        ++at;
        while (at < end && isContinuationByte(text[at]))
            ++at;
        return at;
    };
    std::size_t fits = next(start);
    while (fits < end) {
        const std::size_t longer = next(fits);
        if (Measure(text.substr(start, longer - start)) > geometry_.textWidth)
            break;
        fits = longer;
    }
    return fits;
}

void SheetWriter::Wrapped(std::string_view text, EmptyLines emptyLines)
{
    const std::size_t n = text.size();
    std::size_t start = 0;
    for (;;) {
        std::size_t lineEnd = start;
        std::size_t scan = start;
        bool lastLine = false;
        bool wordBroken = false;
        for (;;) {
            while (scan < n && isWordCharacter(text[scan]))
                ++scan;
            if (Measure(text.substr(start, scan - start)) <= geometry_.textWidth) {
                lineEnd = scan;
                if (scan < n && text[scan] == ' ') {
                    ++scan;
                    continue;
                }
                lastLine = scan == n;
                break;
            }
            // Not even the first word fits: it is broken where it must be,
            // and nothing of it is skipped.
            if (lineEnd == start && scan > start) {
                lineEnd = lastFitting(text, start, scan);
                wordBroken = true;
            }
            break;
        }

        BreakIfFull();
        Line(text.substr(start, lineEnd - start));
        if (lastLine)
            return;

        int lineBreaks = 0;
        if (!wordBroken) {
            if (lineEnd < n)
                lineBreaks += isLineBreakCharacter(text[lineEnd++]) ? 1 : 0;
            while (lineEnd < n && isGapCharacter(text[lineEnd]))
                lineBreaks += isLineBreakCharacter(text[lineEnd++]) ? 1 : 0;
        }
        y += lineHeight;
        // An empty line of a note (CR LF CR LF) leaves a line of space.
        if (emptyLines == EmptyLines::Kept && lineBreaks > 2)
            y += lineHeight;
        if (lineEnd >= n)
            return;
        start = lineEnd;
    }
}

}  // namespace

SheetGeometry SheetGeometryFor(int pageWidth, int pageHeight, int sixEms, int fontHeight)
{
    SheetGeometry g;
    g.margin = fontHeight > 0 ? static_cast<int>(std::int64_t{sixEms} * 12 / fontHeight) : sixEms;
    g.textWidth = pageWidth - g.margin - (2 * g.margin) / 3;
    g.pictureHeight = pageHeight / 2;
    return g;
}

PicturePlace FitSheetPicture(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight)
{
    PicturePlace place;
    if (boxWidth <= 0 || boxHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return place;
    const std::int64_t w = pictureWidth, h = pictureHeight;
    if (static_cast<double>(boxWidth) / boxHeight >= static_cast<double>(w) / static_cast<double>(h)) {
        place.height = boxHeight;
        place.width = static_cast<int>(w * boxHeight / h);
        place.offset = (boxWidth - place.width) / 2;
    } else {
        place.width = boxWidth;
        place.height = static_cast<int>(h * boxWidth / w);
    }
    return place;
}

void WriteItemSheet(SheetDevice& device, const ItemTexts& texts, const PictureBlocks* picture)
{
    const int pageWidth = device.PageWidth();
    const SheetGeometry geometry =
        SheetGeometryFor(pageWidth, device.PageHeight(), device.Measure("MMMMMM").width, device.FontHeight());
    SheetWriter out(device, geometry);

    if (!picture || !*picture) {
        out.Report("No Image Found");
        out.y = 0;
    } else {
        const BITMAPINFOHEADER& header = picture->info()->bmiHeader;
        const PicturePlace place =
            FitSheetPicture(geometry.textWidth, geometry.pictureHeight, header.biWidth, header.biHeight);
        if (!device.DrawPicture(*picture, geometry.margin + place.offset, 0, place.width, place.height))
            out.Report("Failed to copy image to Printer");
        out.y = place.height;
    }

    device.DrawText((pageWidth - device.Measure(texts.title).width) / 2, out.y, texts.title);

    const int descriptionWidth = out.Measure(texts.description);
    out.Advance(2);
    if (descriptionWidth > geometry.textWidth)
        out.Wrapped(texts.description, EmptyLines::Dropped);
    else
        out.Line(texts.description);

    out.Advance(2);
    out.Line("Catalogue Number : " + texts.catalogueNumber);
    if (texts.dates) {
        out.Advance(1);
        out.Line("Date : " + *texts.dates);
    }
    if (texts.price) {
        out.Advance(1);
        out.Line("Price : " + *texts.price);
    }
    if (texts.note) {
        out.Advance(2);
        out.Wrapped(*texts.note, EmptyLines::Kept);
    }

    out.EndPage();
    device.EndDocument();
    out.ShowReports();
}

// ---- The application's operation -----------------------------------------------------

std::string CViewerApp::itemPicturePath(const CItemRecord& item) const
{
    if (item.Kind == KindSample)
        return item.sampleImagePath;
    return itemDirectory(item) + (item.extraLargeState == 1 ? "ExtraLge\\" : "large\\") + item.DbName + ".jpg";
}

ItemTexts CViewerApp::itemTexts(CItemRecord& item)
{
    ItemTexts texts;
    texts.title = item.ShortDescription;
    texts.description = item.longDescription;
    texts.catalogueNumber = item.PartNo;
    if (item.hasDates)
        texts.dates = item.dates;
    if (item.hasPrice)
        texts.price = (currentCatalogue_ ? currentCatalogue_->currencySymbol : std::string()) + item.price + " " +
                      item.units;
    if (item.hasMemo && item.memoText.empty())
        LoadItemMemo(GetCatalogueRoot(), item);
    if (item.hasMemo)
        texts.note = item.memoText;
    return texts;
}

void CViewerApp::PrintItemSheet()
{
    CItemRecord* item = nav_.selectedItem;
    if (!item)
        return;
    PrinterChoice choice;
    if (sheetPrinter_)
        choice = sheetPrinter_->ChoosePrinter();
    else
        choice.outcome = PrinterOutcome::NoDialog;
    if (choice.outcome == PrinterOutcome::Chosen && !choice.device)
        choice.outcome = PrinterOutcome::NoDevice;
    switch (choice.outcome) {
    case PrinterOutcome::Chosen: break;
    case PrinterOutcome::Cancelled: return;
    case PrinterOutcome::NoDialog: ViewerMessage("Failed to create printdialog"); return;
    case PrinterOutcome::NoDevice: ViewerMessage("NO Print hdc"); return;
    case PrinterOutcome::NotAttached: ViewerMessage("Failed to attach handle"); return;
    }
    SheetDevice& device = *choice.device;
    // The texts and the picture are read before the job starts, so that a
    // note's or a decoder's box never waits while the job is open.
    const ItemTexts texts = itemTexts(*item);
    const PictureBlocks picture = decode(itemPicturePath(*item));
    if (!device.StartDocument(item->ShortDescription)) {
        ViewerMessage("Failed to start print job");
        return;
    }
    device.StartPage();
    WriteItemSheet(device, texts, picture ? &picture : nullptr);
}

}  // namespace orv::viewer
