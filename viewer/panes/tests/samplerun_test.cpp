/*
 * Checks the viewer on a generated catalogue of 40 items with a fixed seed, in place of
 * hand-written pages. One test goes through RunViewer, which hands the shown window to a callback;
 * the other works on the fixture's window and walks the items until one with components opens.
 * Both check that the window is readable and save a picture of it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/app/viewerapp.h"
#include "viewer/panes/tests/viewerwindow.h"
#include "viewer/panes/viewerdlg.h"
#include "viewer/panes/viewerrun.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"

namespace orv::viewer {
namespace {

// The program on a generated sample catalogue, offscreen.
TEST(SampleCatalogue, TheProgramShowsItsMainWindow)
{
    orv::testing::TempDir dir;
    sample::makeSampleCatalogue(dir.path(), {.items = 40, .seed = 7});
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter(prompter);

    std::int64_t now = 0;
    ViewerRunHooks hooks;
    // The two functions share now: the first reads it and the second moves it on by one, so this
    // clock advances by calls and not by real waiting.
    hooks.clock = {[&] { return now; }, [&] { ++now; }};
    bool shown = false;
    hooks.whenShown = [&](CViewerDlg& w) {
        shown = w.isVisible();
        EXPECT_EQ(w.size(), QSize(800, 575));
        orv::testing::expectReadable(w, "the sample catalogue");
        w.grab().save("/tmp/ovview-sample.png");
        // Ends the dialog so that RunViewer can return. The shown flag, false until this callback
        // sets it, proves that the window really came up.
        w.done(0);
    };
    EXPECT_EQ(RunViewer(dir.path().string() + "/", {}, hooks), 0);
    EXPECT_TRUE(shown);
}

// The main window on the generated sample catalogue.
class SampleWindow : public testing::ViewerWindow {
protected:
    void SetUp() override { sample::makeSampleCatalogue(cat.dir.path(), {.items = 40, .seed = 7}); }
};

// An item of the sample with components, opened in the large item pane: the
// components and choices the publishing code wrote show in the panes.
TEST_F(SampleWindow, AnItemWithComponentsShowsItsChoices)
{
    CViewerDlg& w = open();
    CLargeItemPane& page = *w.rightPane()->m_largeItem;
    app->ViewAll();
    const int total = app->Navigation().viewAllTotal;
    ASSERT_GT(total, 0);
    for (int position = 0; position < total && page.components()->componentList()->count() == 0; ++position) {
        // Pages start at multiples of 16: position 37 gives the page start 32 and tile 5.
        app->ShowItemPage(position / 16 * 16);
        app->SelectTile(position % 16);
        const CItemRecord* item = app->Navigation().selectedItem;
        if (item && (item->Kind == 1 || item->Kind == 2)) {
            app->OpenItem();
            // Goes back to the grid before the next tile is tried. An item that has components
            // stays open, and its filled list ends the loop.
            if (page.components()->componentList()->count() == 0)
                app->ReturnToSelection();
        }
    }
    ASSERT_TRUE(page.isVisible()) << "no item with components in the sample";
    page.components()->componentList()->setCurrentRow(0);
    CChoiceTile& first = *page.choiceStrip()->tile(0);
    EXPECT_TRUE(first.picture().m_pBits || first.picture().m_backColour != CImagePane::NoColour)
        << "the first choice shows its picture or colour";
    app->SelectChoice(0);
    EXPECT_FALSE(page.choiceStrip()->choiceName()->text().isEmpty());
    orv::testing::expectReadable(w, "an item of the sample with components");
    w.grab().save("/tmp/ovview-sample-largeitem.png");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
