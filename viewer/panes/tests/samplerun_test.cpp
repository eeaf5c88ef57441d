#include <gtest/gtest.h>

#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"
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
    hooks.clock = {[&] { return now; }, [&] { ++now; }};
    bool shown = false;
    hooks.whenShown = [&](CViewerDlg& w) {
        shown = w.isVisible();
        EXPECT_EQ(w.size(), QSize(800, 575));
        orv::testing::expectReadable(w, "the sample catalogue");
        w.grab().save("/tmp/ovview-sample.png");
        w.done(0);
    };
    EXPECT_EQ(RunViewer(dir.path().string() + "/", {}, hooks), 0);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace orv::viewer
