// The viewer's main window on the sample catalogue, as tools/view.sh shows
// it: the opening screen, and a new user's first search.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "authoring/app/sample/samplecatalogue.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;

class SampleWindow : public ViewerWindow {
protected:
    void SetUp() override { app::sample::makeSampleCatalogue(cat.dir.path(), {.items = 120, .seed = 11}); }

    CSearchPane& search() const { return *window->leftPane()->m_search; }
    void run(const QString& query) const
    {
        search().queryBox()->setPlainText(query);
        search().searchButton()->click();
    }
};

// "lamp" asks for a refinement; "all every lamp" fills the grid with lamps
// (the film of the sample is a lamp too).
TEST_F(SampleWindow, FirstSearchForALampShowsLamps)
{
    open();
    expectReadable(*window, "the sample opened");
    shot("realsample-opened");
    ASSERT_TRUE(viewMode().m_searchChoice->isEnabled());
    viewMode().m_searchChoice->click();

    run(QStringLiteral("lamp"));
    EXPECT_EQ(occupiedTiles(), 0);
    expectReadable(*window, "refine list for lamp");

    run(QStringLiteral("all every lamp"));
    const int hits = grid().countText()->text().toInt();
    ASSERT_GT(hits, 0);
    EXPECT_EQ(occupiedTiles(), std::min(hits, 16));
    for (int n = 0; n < occupiedTiles(); ++n)
        EXPECT_TRUE(grid().tile(n)->caption().endsWith(QStringLiteral(" lamp"))) << grid().tile(n)->caption().toStdString();
    expectReadable(*window, "lamps found");
    shot("realsample-lamps");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
