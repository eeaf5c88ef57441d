#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

#include "platform/testsupport/desktopassociations.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/fakexdg.h"
#include "platform/testsupport/tempdir.h"
#include "shared/recordset/recordset.h"
#include "viewer/app/tests/lampdownloads.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;

// Lamps with one item, the catalogue's downloads (a price list in a
// sub-folder, a name ending in a separator, a file of a type without a
// program) and the item's own download; the desktop's tools are the
// recording stand-ins.
class DownloadList : public ViewerWindow {
protected:
    void SetUp() override
    {
        writeLampDownloads(cat, {R"("lamp.pdf","Assembly")"}, xdg);
        cat.page("Searches/DownManu.htm",
                 {R"("sub/file.pdf","Price list")", R"("old\","A folder")", R"("data.odd","Raw data")"});
        open();
    }

    CDocumentListPane& list() const { return *viewMode().m_documentList; }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list().m_fileList->count(); ++i)
            out.push_back(list().m_fileList->item(i)->text().toStdString());
        return out;
    }
    // Nothing chosen: no selection, no description, both buttons disabled.
    void expectNothingChosen() const
    {
        EXPECT_TRUE(list().m_fileList->selectedItems().isEmpty());
        EXPECT_EQ(list().m_descriptionText->toPlainText(), "");
        EXPECT_FALSE(list().m_openButton->isEnabled());
        EXPECT_FALSE(list().m_saveButton->isEnabled());
    }

    orv::testing::FakeXdgTools xdg;
};

TEST_F(DownloadList, RowsSelectionAndLayout)
{
    EXPECT_EQ(list().m_descriptionText->geometry(), QRect(2, 2, 280, 33));
    EXPECT_EQ(list().m_fileList->geometry(), QRect(24, 36, 258, 64));
    EXPECT_EQ(list().m_openButton->geometry(), QRect(2, 38, 20, 20));
    EXPECT_EQ(list().m_saveButton->geometry(), QRect(2, 78, 20, 20));
    EXPECT_FALSE(list().isVisible());

    category().catalogueDownloadsButton()->click();
    EXPECT_TRUE(list().isVisible());
    EXPECT_FALSE(viewMode().m_soundList->isVisible());
    EXPECT_EQ(rows(), (std::vector<std::string>{"file.pdf", "", "data.odd"}));
    expectNothingChosen();
    expectReadable(*window, "download list, nothing chosen");

    list().m_fileList->setCurrentRow(0);
    EXPECT_EQ(list().m_descriptionText->toPlainText(), "Price list");
    EXPECT_TRUE(list().m_openButton->isEnabled());
    EXPECT_TRUE(list().m_saveButton->isEnabled());
    expectReadable(*window, "download list, a row chosen");
    shot("downloads");

    // A new list starts with nothing chosen.
    category().catalogueDownloadsButton()->click();
    expectNothingChosen();
    window->showDownloadList({}, {});
    EXPECT_EQ(list().m_fileList->count(), 0);
    expectNothingChosen();
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(DownloadList, OpenAndSave)
{
    category().catalogueDownloadsButton()->click();
    list().m_fileList->setCurrentRow(2);
    emit list().m_fileList->itemDoubleClicked(list().m_fileList->item(2));
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(prompter.messageTexts()[0].rfind("There is no program association for the file extension.\r\n", 0), 0u);
    prompter.clear();

    list().m_fileList->setCurrentRow(0);
    list().m_openButton->click();
    const auto calls = xdg.opened(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{cat.root() + "DownLoad/Sub/File.pdf"})
        << "the stored name, below DownLoad";

    orv::testing::TempDir target;
    prompter.answerFile(target.windowsPath() + "\\copy.pdf");
    list().m_saveButton->click();
    EXPECT_EQ(prompter.lastFileDialog().fileName, "file.pdf");
    EXPECT_EQ(target.read("copy.pdf"), "%PDF");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(DownloadList, TheItemsDownloadsFromTheSummaryStrip)
{
    choose(0, 0);
    QToolButton* downloads = viewMode().m_gotoRange->m_downloadsButton;
    EXPECT_FALSE(downloads->isEnabled());
    clickTile(0);
    ASSERT_TRUE(downloads->isEnabled());
    downloads->click();
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(rows(), std::vector<std::string>{"lamp.pdf"});
    expectNothingChosen();
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// A catalogue priced in "EUR": the summary strip shows a price with a
// currency symbol of several letters and four or five digits whole, beside
// its units, inside the strip and the window on a 1366x768 screen.
class PriceInEuros : public ViewerWindow {
protected:
    void SetUp() override
    {
        namespace rs = orv::recordset;
        cat.page("Searches/Ranges/TopRanges.htm", {rs::joinFields({rs::quotedText("Lamps"), "", "10", "p10", "1", "",
                                                                   "", rs::quotedText("EUR")})});
        std::vector<ItemLine> items = itemLines("Lamp", 3, "lamps");
        const char* prices[][2] = {{"9.99", "each"}, {"1,638.99", "each"}, {"12,638.99", "per pair"}};
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].price = prices[i][0];
            items[i].units = prices[i][1];
        }
        cat.items("Searches/Products/P10.htm", items);
        open();
        choose(0, 0);
    }
};

TEST_F(PriceInEuros, TheWholePriceIsShown)
{
    CGotoRangePane& strip = *viewMode().m_gotoRange;
    struct Row {
        int tile;
        const char* price;
        const char* units;
    };
    const Row rows[] = {{0, "EUR9.99", "each"}, {1, "EUR1,638.99", "each"}, {2, "EUR12,638.99", "per pair"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.price);
        clickTile(r.tile);
        EXPECT_EQ(strip.m_priceText->text().toStdString(), r.price);
        EXPECT_EQ(strip.m_unitsText->text().toStdString(), r.units);
        expectReadable(*window, r.price);
        EXPECT_EQ(strip.m_priceText->x(), 3);
        EXPECT_EQ(strip.m_unitsText->x(), strip.m_priceText->geometry().right() + 1) << "units beside the price";
        EXPECT_LE(strip.m_unitsText->geometry().right(), strip.m_downloadsButton->x() - 1);
        EXPECT_LE(window->frameGeometry().width(), 1366);
        EXPECT_LE(window->frameGeometry().height(), 768);
    }
    shot("price-euros");
    clickTile(0);
    EXPECT_EQ(strip.m_priceText->geometry(), QRect(3, 25, 68, 20)) << "a short price in its design place";
    EXPECT_EQ(strip.m_unitsText->geometry(), QRect(71, 25, 57, 20));
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// The eye on a download that the desktop cannot open, with the real xdg
// tools on a desktop of the test's own: a type without a program, and a
// program that does not start (which only the end of xdg-open tells), each
// give their box.
class DownloadListOnADesktop : public ViewerWindow {
protected:
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
        cat.page("Searches/DownManu.htm", {R"("sheet635.txt","Sheet 635")"});
        cat.file("DownLoad/sheet635.txt", "Sheet 635\r\n");
        open();
    }
};

TEST_F(DownloadListOnADesktop, TheEyeOnAFileThatNoProgramOpens)
{
    struct Row {
        const char* what;
        const char* application;  // the default of text/plain; empty: none
        const char* program;      // what it does; empty: not installed
        std::string message;
    };
    // Each box names the file as it lies here and the cause in this
    // system's words.
    const std::string file = "\r\n" + cat.root() + "DownLoad/sheet635.txt\r\nCause: ";
    const std::string none = "There is no program association for the file extension." + file;
    const Row rows[] = {
        {"no program for the type", "", "", none + "no program is set for .txt files (text/plain)"},
        // The desktop does not name a program that is not installed.
        {"the type's program is not installed", "gone.desktop", "",
         none + "no program is set for .txt files (text/plain)"},
        {"the type's program fails", "broken.desktop", "exit 1\n",
         "The desktop failed to launch the application for this file." + file +
             "the program set for text/plain files (broken.desktop) did not start (xdg-open ended with 4)"},
    };
    CDocumentListPane& list = *viewMode().m_documentList;
    category().catalogueDownloadsButton()->click();
    list.m_fileList->setCurrentRow(0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        orv::testing::DesktopAssociations desktop;
        if (*r.application)
            desktop.setDefault("text/plain", r.application);
        if (*r.program)
            desktop.addApplication(r.application, desktop.program("program", r.program) + " %f");
        prompter.clear();
        list.m_openButton->click();
        EXPECT_TRUE(orv::testing::waitFor([&] { return !prompter.messages().empty(); }));
        EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{r.message});
        if (!prompter.messages().empty()) {
            EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
            EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
        }
    }
}

}  // namespace
}  // namespace orv::viewer
