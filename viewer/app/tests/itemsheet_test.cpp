/*
 * Tests the printed sheet of an item at three levels. The sizing functions are called directly
 * with numbers; WriteItemSheet() draws on a fake device with simple character widths, so positions
 * can be worked out by hand; and PrintItemSheet() is run in the application with a fake printer
 * that hands out such a device. The devices write into a Printed record that lies outside them,
 * and the tests compare that record and the messages shown to the user. Document, page and picture
 * calls are kept apart from the drawn texts, which carry their page and position.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "viewer/app/itemsheet.h"
#include "viewer/app/tests/selecteditem.h"

using namespace orv::viewer;
using namespace orv::viewer::testing;

namespace {

// What a fake sheet device was asked to do.
struct Printed {
    struct Text {
        int page;
        int x, y;
        std::string text;
        // Lets whole vectors of texts be compared with EXPECT_EQ.
        bool operator==(const Text&) const = default;
    };
    std::vector<std::string> calls;   // "doc <name>", "page", "end page", "end doc", "picture ..."
    std::vector<Text> texts;
    // 0 until the first StartPage(), so the first page is number 1.
    int page = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Printed.
// Without it a failed comparison would not show the text and position in readable form.
void PrintTo(const Printed::Text& t, std::ostream* os)
{
    *os << "{page " << t.page << ", " << t.x << ", " << t.y << ", \"" << t.text << "\"}";
}

// A page of fixed-width characters: every character (not every byte) is 10
// units wide, every line 20 high; the font was asked for at size 12, so the
// margin is the width of "MMMMMM", 60.
class FakeSheet : public SheetDevice {
public:
    // Keeps a reference to the record, which must outlive the sheet. The application can therefore
    // destroy the device and the test still reads what was drawn.
    explicit FakeSheet(Printed& out, int width = 1000, int height = 1000) : out_(out), width_(width), height_(height) {}

    // The answers of StartDocument(), EndPage() and DrawPicture(). A call that is told to fail is
    // recorded all the same.
    bool startOk = true;
    bool pageOk = true;
    bool drawOk = true;

    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    int FontHeight() const override { return 12; }
    TextExtent Measure(std::string_view text) override
    {
        int characters = 0;
        // In UTF-8 the bytes after a character's first one have 10 as their top bits, and these
        // are skipped. "£12.50 each" has 12 bytes but 11 characters, so it measures 110.
        for (char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return {10 * characters, 20};
    }
    bool StartDocument(const std::string& name) override
    {
        out_.calls.push_back("doc " + name);
        return startOk;
    }
    void StartPage() override
    {
        // Counted here so that the texts drawn from now on carry the new page's number.
        ++out_.page;
        out_.calls.push_back("page");
    }
    bool EndPage() override
    {
        out_.calls.push_back("end page");
        return pageOk;
    }
    void EndDocument() override { out_.calls.push_back("end doc"); }
    void DrawText(int x, int y, std::string_view text) override
    {
        out_.texts.push_back({out_.page, x, y, std::string(text)});
    }
    bool DrawPicture(const PictureBlocks& picture, int x, int y, int w, int h) override
    {
        // The header is read without a test, so the picture passed must hold one. The recorded
        // line has the picture's own size first, then the place and size it is drawn at.
        const BITMAPINFOHEADER& header = picture.info()->bmiHeader;
        out_.calls.push_back("picture " + std::to_string(header.biWidth) + "x" + std::to_string(header.biHeight) +
                             " at " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                             std::to_string(h));
        return drawOk;
    }

private:
    Printed& out_;
    int width_, height_;
};

// A picture block of the size given (its pixels are not looked at).
PictureBlocks blocks(int width, int height)
{
    // Zeroed memory, so the header fields other than width and height are 0.
    auto* info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    return PictureBlocks(info, std::calloc(1, 4));
}

// The smallest set of texts, which prints as three lines: title, description and catalogue number.
// Tests add dates, price or note when they need them.
ItemTexts oakTable()
{
    ItemTexts t;
    t.title = "Oak Table";
    t.description = "A solid oak table";
    t.catalogueNumber = "1234";
    return t;
}

class SheetLayout : public ::testing::Test {
protected:
    // Prints on a started first page, as the application does.
    void print(FakeSheet& sheet, const ItemTexts& texts, const PictureBlocks* picture = nullptr)
    {
        // WriteItemSheet() expects an open page. It does not start the first one but does end the
        // last page and the document, so the "page" entry at the head of the recorded calls comes
        // from here.
        sheet.StartPage();
        WriteItemSheet(sheet, texts, picture);
    }

    Printed out;
    // Declared before the object that refers to it: members are built in this order and destroyed
    // in reverse, so the prompter exists for as long as it is in use.
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter usePrompter{prompter};
};

TEST(SheetPicture, FitsTheBox)
{
    struct Row {
        const char* what;
        int w, h;
        PicturePlace want;
    };
    // The box is 900 by 500. At full width the 400 by 100 picture is 225 high and fits. The 100 by
    // 200 one would be 1800 high, so the height decides: 500 high, 250 wide, and (900 - 250) / 2 =
    // 325 from the left. A picture of size 0 gives an empty place and no division by zero.
    const Row rows[] = {
        {"panorama: the text width at the left margin", 400, 100, {0, 900, 225}},
        {"tall: half the page high, centred", 100, 200, {325, 250, 500}},
        {"the box's own proportion", 90, 50, {0, 900, 500}},
        {"no picture size", 0, 0, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const PicturePlace got = FitSheetPicture(900, 500, r.w, r.h);
        EXPECT_EQ(got.offset, r.want.offset);
        EXPECT_EQ(got.width, r.want.width);
        EXPECT_EQ(got.height, r.want.height);
    }
}

TEST(SheetGeometry, MarginIsSixEmsOfASize12Font)
{
    // A font twice the size measures twice as wide: the margin stays.
    EXPECT_EQ(SheetGeometryFor(1000, 801, 60, 12).margin, 60);
    // The measured width is scaled by 12 over the font's size: 120 * 12 / 24 = 60.
    EXPECT_EQ(SheetGeometryFor(1000, 801, 120, 24).margin, 60);
    // Without a readable size the width itself.
    EXPECT_EQ(SheetGeometryFor(1000, 801, 75, 0).margin, 75);
    // A negative size is treated like 0, and the measured width is used unscaled.
    EXPECT_EQ(SheetGeometryFor(1000, 801, 75, -16).margin, 75);
    // The right margin is two thirds of the left one, 33 for 50. The picture gets half the page
    // height rounded down, 400 of 801.
    const SheetGeometry g = SheetGeometryFor(1000, 801, 50, 12);
    EXPECT_EQ(g.textWidth, 1000 - 50 - 33);
    EXPECT_EQ(g.pictureHeight, 400);
}

TEST_F(SheetLayout, PictureTitleAndTexts)
{
    FakeSheet sheet(out);
    ItemTexts texts = oakTable();
    texts.dates = "1990-1995";
    texts.price = "£12.50 each";
    texts.note = "Waxed.";
    // At the full 900 this picture would be 675 high, more than the 500 allowed, so the height
    // decides and the width is 500 * 400 / 300 = 666, rounded down. Centring leaves (900 - 666) /
    // 2 = 117, and with the margin of 60 it starts at 177.
    const PictureBlocks picture = blocks(400, 300);
    print(sheet, texts, &picture);

    // Margin 60, text width 900, box 900 x 500: the picture is 500 high,
    // 666 wide, centred in the text width.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"page", "picture 400x300 at 177,0 666x500", "end page", "end doc"}));
    // The title is 90 wide and centred on the page, not in the text width: (1000 - 90) / 2 = 455.
    // It stands right below the picture. An empty line of 20 follows the title, the description
    // and the price, while the catalogue number, date and price follow each other directly.
    const std::vector<Printed::Text> want = {
        {1, 455, 500, "Oak Table"},
        {1, 60, 540, "A solid oak table"},
        {1, 60, 580, "Catalogue Number : 1234"},
        {1, 60, 600, "Date : 1990-1995"},
        {1, 60, 620, "Price : £12.50 each"},
        {1, 60, 660, "Waxed."},
    };
    EXPECT_EQ(out.texts, want);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{});
}

TEST_F(SheetLayout, WithoutPictureTheTitleIsAtTheTop)
{
    FakeSheet sheet(out);
    print(sheet, oakTable());
    // A missing picture is reported once and printing goes on, with the same distances between the
    // lines as below a picture.
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"No Image Found"});
    ASSERT_EQ(out.texts.size(), 3u);
    EXPECT_EQ(out.texts[0], (Printed::Text{1, 455, 0, "Oak Table"}));
    EXPECT_EQ(out.texts[1], (Printed::Text{1, 60, 40, "A solid oak table"}));
    EXPECT_EQ(out.texts[2], (Printed::Text{1, 60, 80, "Catalogue Number : 1234"}));
}

TEST_F(SheetLayout, PictureThatCannotBeDrawnStillTakesItsPlace)
{
    FakeSheet sheet(out);
    sheet.drawOk = false;
    // As wide as the text, so it keeps its size of 900 by 100. The title has to start at 100 even
    // though the drawing fails.
    const PictureBlocks picture = blocks(900, 100);
    print(sheet, oakTable(), &picture);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Failed to copy image to Printer"});
    ASSERT_FALSE(out.texts.empty());
    EXPECT_EQ(out.texts[0].y, 100) << "the panorama is 900 x 100";
}

// Page 200 wide: margin 60, text width 100, ten characters a line.
TEST_F(SheetLayout, Wrapping)
{
    struct Row {
        const char* what;
        std::string description;
        std::string note;
        // The lines after the title, from the description's.
        std::vector<std::pair<int, std::string>> lines;
    };
    const std::string e = "\xC3\xA9";   // é, two bytes
    // The title is at 0 and an empty line follows it, so the description starts at 40. In the
    // second row "aaa bbb ccc" would need 11 characters, one too many, so the line ends after
    // "bbb". An empty line takes space in a note but is dropped in a description.
    const Row rows[] = {
        {"a description that just fits is one line", "abcdefghij", "",
         {{40, "abcdefghij"}, {80, "Catalogue Number : 1234"}}},
        {"breaks at blanks", "aaa bbb ccc ddd", "",
         {{40, "aaa bbb"}, {60, "ccc ddd"}, {100, "Catalogue Number : 1234"}}},
        {"a description's empty line is no gap", "abcd\r\n\r\nefgh ijkl", "",
         {{40, "abcd"}, {60, "efgh ijkl"}, {100, "Catalogue Number : 1234"}}},
        {"a note's line break starts a line", "d", "ab\r\ncd",
         {{40, "d"}, {80, "Catalogue Number : 1234"}, {120, "ab"}, {140, "cd"}}},
        {"a note's empty line is a line of space", "d", "ab\r\n\r\ncd",
         {{40, "d"}, {80, "Catalogue Number : 1234"}, {120, "ab"}, {160, "cd"}}},
        {"a word wider than the line is broken, nothing lost", "abcdefghijklmnopqrstuvwxy", "",
         {{40, "abcdefghij"}, {60, "klmnopqrst"}, {80, "uvwxy"}, {120, "Catalogue Number : 1234"}}},
        {"a wide word after a short one", "ab cdefghijklmno", "",
         {{40, "ab"}, {60, "cdefghijkl"}, {80, "mno"}, {120, "Catalogue Number : 1234"}}},
        {"characters stay whole", std::string(), [&] {
             // Twelve characters in 24 bytes: ten fit on the first line and two go to the next.
             // Counting bytes would break the line after five. The description is empty in this
             // row and still takes its line at 40.
             std::string s;
             for (int i = 0; i < 12; ++i)
                 s += e;
             return s;
         }(),
         {{40, ""}, {80, "Catalogue Number : 1234"}, {120, e + e + e + e + e + e + e + e + e + e}, {140, e + e}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A record for this row alone, since the fixture's own would collect the lines of all
        // rows. The page is made high enough that no page break gets between the lines.
        Printed printed;
        FakeSheet sheet(printed, 200, 10000);
        ItemTexts texts = oakTable();
        texts.description = r.description;
        if (!r.note.empty())
            texts.note = r.note;
        sheet.StartPage();
        WriteItemSheet(sheet, texts, nullptr);
        std::vector<std::pair<int, std::string>> got;
        // Starts at 1 to leave out the title, which is the same in all rows.
        for (std::size_t i = 1; i < printed.texts.size(); ++i)
            got.emplace_back(printed.texts[i].y, printed.texts[i].text);
        EXPECT_EQ(got, r.lines);
    }
}

TEST_F(SheetLayout, LineWithoutRoomGoesToTheNextPage)
{
    // 99 high: the catalogue number at 80 would end below the page.
    FakeSheet sheet(out, 1000, 99);
    // Makes both EndPage() calls fail, which gives the two printer errors expected below. On the
    // new page the catalogue number starts at 0: the empty line before it is not carried over.
    sheet.pageOk = false;
    ItemTexts texts = oakTable();
    texts.dates = "1990";
    print(sheet, texts);
    const std::vector<Printed::Text> want = {
        {1, 455, 0, "Oak Table"},
        {1, 60, 40, "A solid oak table"},
        {2, 60, 0, "Catalogue Number : 1234"},
        {2, 60, 20, "Date : 1990"},
    };
    EXPECT_EQ(out.texts, want);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"page", "end page", "page", "end page", "end doc"}));
    // A refused page is reported and printing goes on.
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{"No Image Found", "Printer Error", "Printer Error"}));
}

// ---- The application's operation ------------------------------------------------------

class FakePrinter : public SheetPrinter {
public:
    explicit FakePrinter(Printed& out) : out_(out) {}
    PrinterOutcome outcome = PrinterOutcome::Chosen;
    bool startOk = true;
    int asked = 0;
    PrinterChoice ChoosePrinter() override
    {
        ++asked;
        PrinterChoice choice;
        choice.outcome = outcome;
        // A device is handed over for this outcome alone; with the others it stays unset and the
        // application has to go by the outcome.
        if (outcome == PrinterOutcome::Chosen) {
            // A new sheet for each request, because the application takes ownership of it. All of
            // them write into the same record, and startOk has to be copied before the sheet is
            // given away.
            auto sheet = std::make_unique<FakeSheet>(out_);
            sheet->startOk = startOk;
            choice.device = std::move(sheet);
        }
        return choice;
    }

private:
    Printed& out_;
};

class PrintSheet : public SelectedItem {
protected:
    // Declared before the printer, which keeps a reference to it.
    Printed out;
    FakePrinter printer{out};
};

TEST_F(PrintSheet, DialogOutcomes)
{
    select({table()});
    struct Row {
        const char* what;
        PrinterOutcome outcome;
        bool startOk;
        std::vector<std::string> messages;
        std::vector<std::string> calls;
    };
    // A refused job has recorded its document call but must not go on to a page or any text. A
    // cancelled dialog is the one outcome that shows no message.
    const Row rows[] = {
        {"cancelled: nothing at all", PrinterOutcome::Cancelled, true, {}, {}},
        {"no dialog", PrinterOutcome::NoDialog, true, {"Failed to create printdialog"}, {}},
        {"no printer", PrinterOutcome::NoDevice, true, {"NO Print hdc"}, {}},
        {"not attached", PrinterOutcome::NotAttached, true, {"Failed to attach handle"}, {}},
        {"job refused", PrinterOutcome::Chosen, false, {"Failed to start print job"}, {"doc Oak Table"}},
    };
    app->SetSheetPrinter(&printer);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Assigning to the record empties it in place, so the printer's reference to it stays
        // good.
        out = Printed{};
        printer.outcome = r.outcome;
        printer.startOk = r.startOk;
        app->PrintItemSheet();
        EXPECT_EQ(messages(), r.messages);
        EXPECT_EQ(out.calls, r.calls);
        EXPECT_TRUE(out.texts.empty());
    }

    // With no printer set the user gets the same message as when the dialog cannot be made.
    app->SetSheetPrinter(nullptr);
    app->PrintItemSheet();
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to create printdialog"});
}

TEST_F(PrintSheet, TheSelectedItemsTextsAndNote)
{
    ItemLine line = table();
    line.dates = "1990-1995";
    line.price = "12.50";
    line.units = "each";
    line.memo = "notes.txt";
    // The memo is a part of the file: the 6 bytes of "other " come before it, and "Waxed\r\noak."
    // takes the next 11. If the range were ignored, "other" would turn up in the printed note.
    line.memoStart = 6;
    line.memoEnd = 6 + 11;
    cat.file("Searches/MemoFiles/notes.txt", "other Waxed\r\noak.");
    jpeg("tables/large/00_T1.jpg", 40, 30);
    select({line});
    app->SetSheetPrinter(&printer);
    app->PrintItemSheet();

    EXPECT_EQ(messages(), std::vector<std::string>{});
    // Stops the test here if there are fewer calls, since the lines below index the first three.
    ASSERT_GE(out.calls.size(), 3u);
    EXPECT_EQ(out.calls[0], "doc Oak Table");
    EXPECT_EQ(out.calls[1], "page");
    // Compares the start of the line alone: the source size tells that the right file was used,
    // and the placement is tested elsewhere.
    EXPECT_EQ(out.calls[2].rfind("picture 40x30 ", 0), 0u) << out.calls[2];
    std::vector<std::string> lines;
    for (const Printed::Text& t : out.texts)
        lines.push_back(t.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Oak Table", "A solid oak table", "Catalogue Number : 1234",
                                               "Date : 1990-1995", "Price : £12.50 each", "Waxed", "oak."}));
}

TEST_F(PrintSheet, ThePictureItPrints)
{
    // Each file has its own width, which tells which one was printed.
    std::vector<ItemLine> items;
    for (const char* name : {"00_T1", "00_T2", "00_T3", "00_T4"}) {
        ItemLine l = table();
        l.dbName = name;
        items.push_back(l);
    }
    // With this kind and special the third item has to print the file from the small folder, 40
    // wide, although a large one, 50 wide, exists as well.
    items[2].kind = 100;
    items[2].special = "M";
    // The first item has two files, so the extra large one has to win over the large one. The
    // fourth has none.
    jpeg("tables/large/00_T1.jpg", 10, 8);
    jpeg("tables/ExtraLge/00_T1.jpg", 20, 8);
    jpeg("tables/large/00_T2.jpg", 30, 8);
    jpeg("tables/small/00_T3.jpg", 40, 8);
    jpeg("tables/large/00_T3.jpg", 50, 8);
    select(items);
    app->SetSheetPrinter(&printer);

    struct Row {
        const char* what;
        int tile;
        std::string want;   // the picture call's start; empty: none
    };
    const Row rows[] = {
        {"extra large when there is one", 0, "picture 20x8 "},
        {"else large", 1, "picture 30x8 "},
        {"a sample's own picture", 2, "picture 40x8 "},
        {"none", 3, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        app->SelectTile(r.tile);
        out = Printed{};
        app->PrintItemSheet();
        // Stays empty when no picture call was recorded, which is what the last row expects along
        // with the message.
        std::string picture;
        for (const std::string& c : out.calls)
            if (c.rfind("picture ", 0) == 0)
                picture = c;
        if (r.want.empty()) {
            EXPECT_EQ(picture, "");
            EXPECT_EQ(messages(), std::vector<std::string>{"No Image Found"});
        } else {
            EXPECT_EQ(picture.rfind(r.want, 0), 0u) << picture;
            EXPECT_EQ(messages(), std::vector<std::string>{});
        }
    }
}

}  // namespace
