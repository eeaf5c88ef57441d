/*
 * Prints item sheets to PDF files and measures what landed on the page. The fixture's print runs a
 * tile's Print command; pdfWords then reads word boxes through pdftotext, while render and
 * colouredArea find the picture through pdftoppm. Both readings are in points, and expectedPage
 * computes the matching positions from the sheet's own geometry functions, so the tests check that
 * drawing follows that geometry. The last two tests call PrintItemSheet directly, for a job that
 * cannot start and for a cancelled print dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "platform/testsupport/tempdir.h"
#include "shared/recordset/recordset.h"
#include "viewer/panes/sheetprinter.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
namespace rs = orv::recordset;

// One word of a printed page, in points from the page's top left.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// Runs a tool to its end and returns its standard output. A failure is recorded with EXPECT, so
// the caller still gets whatever text was printed and the test goes on.
std::string output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // -1 waits without a time limit, so a slow machine does not fail the test.
    EXPECT_TRUE(p.waitForFinished(-1)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// The words of each page, as pdftotext finds them.
std::vector<std::vector<Word>> pdfWords(const std::string& pdf)
{
    const QString html = QString::fromStdString(output("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"}));
    std::vector<std::vector<Word>> pages;
    // One pattern matches both page starts and words, so the matches arrive in document order and
    // each word belongs to the page opened last.
    static const QRegularExpression item(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.emplace_back();
            continue;
        }
        QString text = m.captured(5);
        // Only the ampersand is turned back from its HTML form; other escaped characters stay as
        // pdftotext wrote them.
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        pages.back().push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                m.captured(4).toDouble(), text.toStdString()});
    }
    return pages;
}

// Returns the first word equal to `text`, or nullptr. The pointer leads into `words` and is valid
// only as long as that vector.
const Word* find(const std::vector<Word>& words, const std::string& text)
{
    const auto it = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; });
    return it == words.end() ? nullptr : &*it;
}

// Page 1 at 72 dots an inch: one pixel a point.
QImage render(const std::string& pdf, const std::string& png)
{
    // pdftoppm adds ".png" to the name it is given, so the four characters of the extension are
    // cut off first. `png` must therefore end in ".png".
    const std::string stem = png.substr(0, png.size() - 4);
    output("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", QString::fromStdString(pdf),
                        QString::fromStdString(stem)});
    return QImage(QString::fromStdString(png));
}

// The bounding box of the strongly coloured pixels (the test pictures' red,
// green, blue and yellow; text is black).
QRect colouredArea(const QImage& page)
{
    // Starts as a null rectangle, which a union ignores, so the first coloured pixel alone sets
    // the box. A page without colour returns it still empty.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The spread between the strongest and weakest channel tells colour from grey: pure
            // red gives 255 - 0 = 255, while black, white and the grey edges of letters give about
            // 0.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 150)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Where the sheet's page quantities lie on a default PDF page, in points.
struct Expected {
    // The plain lengths here are already in points. `device` keeps the same geometry in printer
    // dots, because FitSheetPicture is called with dots, and `scale` turns its results into
    // points.
    QRectF printable;
    double margin, textWidth, pageWidth;
    SheetGeometry device;
    double scale;
    // A picture's place in the picture box, in points from the printable
    // area's top left.
    QRectF picture(int width, int height) const
    {
        const PicturePlace p = FitSheetPicture(device.textWidth, device.pictureHeight, width, height);
        return {(device.margin + p.offset) * scale, 0, p.width * scale, p.height * scale};
    }
};
Expected expectedPage()
{
    // Set up as a high-resolution PDF printer so that page size and resolution are those of a
    // default PDF page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QFont font;
    // Metrics taken for the printer give text widths in its dots, the unit of the page size passed
    // with them below.
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const SheetGeometry g =
        SheetGeometryFor(page.width(), page.height(), metrics.horizontalAdvance("MMMMMM"), font.pointSize());
    // Points per printer dot: at 1200 dots an inch this is 72 / 1200 = 0.06, so 600 dots are 36
    // points.
    const double scale = 72.0 / printer.resolution();
    return {printer.pageRect(QPrinter::Point), g.margin * scale, g.textWidth * scale, page.width() * scale, g, scale};
}

// Tables (prices in £): the Oak Table with everything, a Pine Shelf without
// a picture, a Long Bench with a panorama, a Word Rack whose description is
// one 300-letter word, and a Note Stand whose note of 150 lines needs a
// second page.
class ItemSheet : public ViewerWindow {
protected:
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm",
                 {rs::joinFields({rs::quotedText("Tables"), "", "10", "p10", "1", "", "", rs::quotedText("£")})});
        std::vector<ItemLine> items = itemLines("T", 5, "tables");
        items[0].shortDescription = "Oak Table";
        items[0].partNo = "1234";
        items[0].dates = "1990-1995";
        items[0].price = "12.50";
        items[0].units = "each";
        items[0].memo = "notes.txt";
        const std::string note = "First paragraph.\r\n\r\nSecond paragraph.";
        // The end offset is the note's length in bytes, here 16 + 4 + 17 = 37, so the item's memo
        // covers the whole file.
        items[0].memoEnd = static_cast<std::int32_t>(note.size());
        cat.file("Searches/MemoFiles/notes.txt", note);
        items[1].shortDescription = "Pine Shelf";
        items[2].shortDescription = "Long Bench";
        items[3].shortDescription = "Word Rack";
        // The letters run through the alphabet again and again, so a piece lost or swapped at a
        // line break shows up when the printed parts are joined.
        for (int i = 0; i < 300; ++i)
            word += static_cast<char>('a' + i % 26);
        items[3].longDescription = word;
        items[4].shortDescription = "Note Stand";
        items[4].memo = "long.txt";
        std::string longNote;
        for (int i = 1; i <= 150; ++i)
            longNote += "row" + std::to_string(i) + "\r\n";
        items[4].memoEnd = static_cast<std::int32_t>(longNote.size());
        cat.file("Searches/MemoFiles/long.txt", longNote);
        cat.items("Searches/Products/P10.htm", items);
        // Pictures exist for items 1 and 3 only. 400 x 300 is an ordinary shape; 800 x 100 is so
        // flat that the width limits its size.
        jpeg("tables/large/00_T1.jpg", 400, 300);
        jpeg("tables/large/00_T3.jpg", 800, 100);
    }

    // Prints item `tile` to a PDF through the tile's Print command.
    std::string print(int tile)
    {
        // The window is opened at the first call only; a later call in the same test would reuse
        // it with the category already chosen.
        if (!window) {
            open();
            app->SetSheetPrinter(&printer);
            choose(0, 0);
        }
        const std::string pdf = (out.path() / ("sheet" + std::to_string(tile) + ".pdf")).string();
        // The target file has to be set before the command is triggered, and it also keeps the
        // print dialog from appearing.
        printer.PrintToPdf(pdf);
        grid().tile(tile)->OnRightButtonUp({10, 10});
        QMenu* menu = grid().tile(tile)->menu();
        EXPECT_TRUE(menu->isVisible());
        // Action 0 is Print. The job is finished when trigger returns, which is why the file can
        // be checked right after it.
        menu->actions().at(0)->trigger();
        menu->hide();
        EXPECT_TRUE(std::filesystem::exists(pdf));
        return pdf;
    }

    std::string word;
    QtSheetPrinter printer;
    orv::testing::TempDir out;
};

TEST_F(ItemSheet, PictureTitleAndTexts)
{
    const std::string pdf = print(0);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{});
    const Expected e = expectedPage();

    const QImage page = render(pdf, "/tmp/ovview-itemsheet.png");
    ASSERT_FALSE(page.isNull());
    const QRect picture = colouredArea(page);
    ASSERT_FALSE(picture.isEmpty());
    // In the upper half, at its place in the picture box.
    const QRectF want = e.picture(400, 300).translated(e.printable.topLeft());
    // Two points of tolerance cover rounding to whole pixels at 72 dots an inch and the soft edges
    // of the scaled picture.
    EXPECT_NEAR(picture.top(), want.top(), 2);
    EXPECT_NEAR(picture.height(), want.height(), 2);
    EXPECT_NEAR(picture.left(), want.left(), 2);
    EXPECT_NEAR(picture.width(), want.width(), 2);
    // The picture may take no more than the upper half of the printable area, with one point
    // allowed for rounding.
    EXPECT_LE(picture.bottom(), e.printable.top() + e.printable.height() / 2 + 1);

    const std::vector<std::vector<Word>> pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<Word>& words = pages[0];
    const Word* oak = find(words, "Oak");
    const Word* table = find(words, "Table");
    ASSERT_TRUE(oak && table);
    EXPECT_GE(oak->yMin, picture.bottom() - 1) << "under the picture";
    // The title's middle is halfway between the left edge of its first word and the right edge of
    // its last. It is compared with the middle of the full printable width, not of the text width.
    EXPECT_NEAR((oak->xMin + table->xMax) / 2, e.printable.left() + e.pageWidth / 2, 1.5) << "centred";

    // -layout keeps words that share a printed line on one text line, so a label and its value can
    // be searched for as one string.
    const std::string text = output("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    for (const char* line : {"Catalogue Number : 1234", "Date : 1990-1995", "Price : £12.50 each"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // One empty line between the note's paragraphs: twice the line pitch.
    const Word* date = find(words, "Date");
    const Word* price = find(words, "Price");
    const Word* first = find(words, "First");
    const Word* second = find(words, "Second");
    ASSERT_TRUE(date && price && first && second);
    // Date and Price are printed on neighbouring lines, so the distance between their tops is one
    // line pitch.
    const double pitch = price->yMin - date->yMin;
    EXPECT_GT(pitch, 0);
    EXPECT_NEAR(second->yMin - first->yMin, 2 * pitch, 0.5);
    EXPECT_NEAR(first->xMin, e.printable.left() + e.margin, 1) << "at the margin";
}

TEST_F(ItemSheet, WithoutPictureTheTitleIsAtTheTop)
{
    const std::string pdf = print(1);
    // The missing picture is reported once, and the sheet is printed all the same.
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"No Image Found"});
    const std::vector<std::vector<Word>> pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const Word* pine = find(pages[0], "Pine");
    ASSERT_TRUE(pine);
    // With no picture above it the title moves up to the top of the printable area.
    EXPECT_NEAR(pine->yMin, expectedPage().printable.top(), 3);
    EXPECT_TRUE(colouredArea(render(pdf, "/tmp/ovview-itemsheet-nopicture.png")).isEmpty());
}

TEST_F(ItemSheet, PanoramaFillsTheTextWidthAtTheMargin)
{
    const std::string pdf = print(2);
    const Expected e = expectedPage();
    const QRect picture = colouredArea(render(pdf, "/tmp/ovview-itemsheet-panorama.png"));
    EXPECT_NEAR(picture.left(), e.printable.left() + e.margin, 2);
    EXPECT_NEAR(picture.width(), e.textWidth, 2);
    // The picture is eight times as wide as it is high, so filling the text width fixes its
    // height: 480 points of width would give 60.
    EXPECT_NEAR(picture.height(), e.textWidth / 8, 2);
    const Word* number = find(pdfWords(pdf)[0], "Catalogue");
    ASSERT_TRUE(number);
    EXPECT_NEAR(number->xMin, picture.left(), 2) << "the text's margin";
}

TEST_F(ItemSheet, LongWordIsPrintedWholeOverSeveralLines)
{
    const std::string pdf = print(3);
    const std::vector<Word> words = pdfWords(pdf).at(0);
    const Word* title = find(words, "Word");
    const Word* number = find(words, "Catalogue");
    ASSERT_TRUE(title && number);
    std::string joined;
    int lines = 0;
    // Collects what lies strictly between the title and the catalogue number, which is the
    // description alone.
    for (const Word& w : words)
        if (w.yMin > title->yMax && w.yMax < number->yMin) {
            joined += w.text;
            ++lines;
        }
    // Equality with the full word also rules out added hyphens and dropped letters at the breaks.
    EXPECT_EQ(joined, word);
    EXPECT_GE(lines, 3);
    const Expected e = expectedPage();
    // Each word on the page, not just the long one, has to end within the right edge of the text
    // area.
    for (const Word& w : words)
        EXPECT_LE(w.xMax, e.printable.left() + e.margin + e.textWidth + 1) << w.text;
}

TEST_F(ItemSheet, LongNoteGoesOnToTheNextPage)
{
    const std::string pdf = print(4);
    const std::vector<std::vector<Word>> pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> rows;
    for (const std::vector<Word>& page : pages)
        for (const Word& w : page)
            if (w.text.rfind("row", 0) == 0)
                rows.push_back(w.text);
    // Exactly 150 rows, checked in order below, means that none is lost or printed twice at the
    // page break.
    ASSERT_EQ(rows.size(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)], "row" + std::to_string(i + 1));
    ASSERT_FALSE(pages[1].empty());
    EXPECT_NEAR(pages[1].front().yMin, expectedPage().printable.top(), 3) << "from the top of the page";
}

TEST_F(ItemSheet, FileThatCannotBeWrittenIsAJobThatDoesNotStart)
{
    open();
    app->SetSheetPrinter(&printer);
    choose(0, 0);
    app->SelectTile(0);
    // The directory "missing" is never created, so the PDF cannot be opened for writing.
    printer.PrintToPdf((out.path() / "missing" / "sheet.pdf").string());
    app->PrintItemSheet();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Failed to start print job"});
}

TEST_F(ItemSheet, CancelledDialogPrintsNothing)
{
    open();
    // No PrintToPdf call here, so this printer asks through the print dialog. It takes the window
    // as its argument and so can only be made after open().
    QtSheetPrinter dialogPrinter(window.get());
    app->SetSheetPrinter(&dialogPrinter);
    choose(0, 0);
    app->SelectTile(0);
    bool seen = false;
    // Queued before PrintItemSheet, which blocks while the dialog is up; the timer then fires
    // inside the dialog's loop and rejects it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        seen = dialog != nullptr;
        if (dialog) {
            EXPECT_EQ(dialog->objectName(), "printDialog");
            dialog->reject();
        }
    });
    app->PrintItemSheet();
    // Without this check the test would also pass if no dialog had come up at all.
    EXPECT_TRUE(seen);
    // Cancelling is not a failure, so the "Failed to start print job" message must not appear.
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
