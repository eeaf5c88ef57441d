// The viewer as a customer meets a catalogue whose two folders (the list
// pages and the search database) come from two publishes, at a real display
// (Xvfb with openbox, platform/testsupport/xdisplay.h): the program's run
// (splash, main window, its real boxes) on copies of the sample catalogue,
// the boxes answered with the real mouse, pictures of the screen taken at
// each step where ORV_SHOTS names a folder. At the start the mix is named
// in one box before any category shows; while browsing, a mix that comes
// under the running viewer is named once, and no page or answer of either
// publish is shown after it. The good copy and an older release without
// records show no box.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include "authoring/app/sample/samplecatalogue.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/realboxes.h"
#include "platform/testsupport/realinput.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/qt_prompter.h"
#include "viewer/panes/leftpanes.h"
#include "viewer/panes/listpanes.h"
#include "viewer/panes/rightpanes.h"
#include "viewer/panes/searchpane.h"
#include "viewer/panes/viewerdlg.h"
#include "viewer/panes/viewerrun.h"
#include "viewer/sample/tests/publishes.h"

namespace orv::viewer {
namespace {

namespace fs = std::filesystem;
using orv::testing::click;
using orv::testing::shot;
using orv::testing::waitFor;
using testing::copyKeepingTimes;

constexpr int Items = 120;
const std::string MixHead = "This catalogue's folders are of two publishes:\n";
const std::string MixEnd = "\nNothing of the catalogue is shown: it must be copied again whole.";

class PublishMixDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Another catalogue of the same shape; the sample; the sample
        // published again (the copies below are of it).
        other = std::make_unique<orv::testing::TempDir>();
        app::sample::makeSampleCatalogue(other->path(), {.items = Items, .seed = 12});
        older = std::make_unique<orv::testing::TempDir>();
        app::sample::makeSampleCatalogue(older->path(), {.items = Items, .seed = 11});
        newer = std::make_unique<orv::testing::TempDir>();
        fs::copy(older->path(), newer->path(), fs::copy_options::recursive);
        // A second on, so that the two publishes' dates differ as the
        // customer reads them (to the second).
        std::this_thread::sleep_for(std::chrono::seconds(1));
        price = testing::publishAgain(newer->path());
    }
    static void TearDownTestSuite()
    {
        newer.reset();
        older.reset();
        other.reset();
    }

    // The viewer's run on `folder` as its program runs it, the real boxes
    // on the screen; `customer` acts once the main window is exposed, then
    // the window is closed. The splash's wait is left out.
    void runViewer(const fs::path& folder, const std::function<void(CViewerDlg&)>& customer)
    {
        bool shown = false;
        ViewerRunHooks hooks;
        std::int64_t now = 0;
        hooks.clock = {[&] { return now; }, [&] { now += 3; }};
        hooks.whenShown = [&](CViewerDlg& window) {
            shown = true;
            EXPECT_TRUE(waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
            // The first level list drops down by itself at the first
            // cursor event; the customer closes it.
            for (int k = 0; k < CCategoryPane::Levels; ++k)
                window.leftPane()->m_category->levelCombo(k)->hidePopup();
            customer(window);
            window.reject();
        };
        RunViewer(folder.string() + "/", {}, hooks);
        EXPECT_TRUE(shown);
    }
    // The next box of the program, once it is on the screen (the window
    // manager may leave the focus on the splash under it: the customer's
    // click on OK then also activates it): its text kept, a picture of the
    // screen taken, OK clicked with the real mouse.
    std::shared_ptr<orv::testing::SeenBox> answerBox(const std::string& shotName)
    {
        auto seen = std::make_shared<orv::testing::SeenBox>();
        auto* poll = new QTimer(&watches);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->objectName() == "msgBox" && b->isVisible())
                    box = b;
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            poll->stop();
            poll->deleteLater();
            seen->came = true;
            seen->text = box->text().toStdString();
            seen->title = box->windowTitle().toStdString();
            seen->fits = QApplication::primaryScreen()->geometry().contains(box->frameGeometry());
            orv::testing::expectReadable(*box, shotName.c_str());
            shot(shotName);
            auto* ok = box->findChild<QPushButton*>(QStringLiteral("btnOK"));
            ASSERT_TRUE(ok) << seen->text;
            // The pointer brought in from outside the box, as a hand on
            // the mouse moves it (a pointer left where the last box's OK
            // was enters no button), and OK clicked until the box has gone
            // (a first click that only activates it is not the answer).
            ASSERT_TRUE(orv::testing::runXTool("xdotool", {"mousemove", "--sync", "1", "1"}).ok);
            ASSERT_TRUE(waitFor([&] {
                if (box->isVisible())
                    click(*ok);
                return !box->isVisible();
            }));
        });
        poll->start(20);
        return seen;
    }
    // A level box's entry chosen as the customer's pick raises it.
    static void choose(CViewerDlg& window, int level, int index)
    {
        QComboBox* box = window.leftPane()->m_category->levelCombo(level);
        box->hidePopup();
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    }
    static int occupiedTiles(CViewerDlg& window)
    {
        int n = 0;
        for (int t = 0; t < CItemGridPane::Tiles; ++t)
            n += window.rightPane()->m_itemGrid->tile(t)->caption().isEmpty() ? 0 : 1;
        return n;
    }
    // The Search choice clicked, `query` typed into the box and Search
    // clicked, with the real mouse and keyboard.
    static void search(CViewerDlg& window, const std::string& query)
    {
        CSearchPane& pane = *window.leftPane()->m_search;
        click(*window.leftPane()->m_viewMode->m_searchChoice);
        ASSERT_TRUE(waitFor([&] { return pane.queryBox()->isVisible(); }));
        pane.queryBox()->clear();
        // The box's focus in the window (Qt's record of the active window
        // may lag behind the window manager's; keys go where the X focus is).
        click(*pane.queryBox());
        ASSERT_TRUE(waitFor([&] { return window.focusWidget() == pane.queryBox(); }));
        orv::testing::type(query);
        ASSERT_TRUE(waitFor([&] { return pane.queryBox()->toPlainText().toStdString() == query; }))
            << pane.queryBox()->toPlainText().toStdString();
        click(*pane.searchButton());
        QApplication::processEvents();
    }
    // The box as a customer reads it: its head, each folder by its path
    // and what is said of it, its end.
    static void expectMixBox(const orv::testing::SeenBox& box, const fs::path& copy, const std::string& lists,
                             const std::string& searchDb)
    {
        ASSERT_TRUE(box.came) << "no box";
        EXPECT_EQ(box.title, "o|v Viewer");
        EXPECT_TRUE(box.fits) << "the box lies wholly on the screen";
        const std::string listsLine = MixHead + (copy / "Searches").string() + ": " + lists;
        EXPECT_EQ(box.text.substr(0, listsLine.size()), listsLine) << box.text;
        EXPECT_NE(box.text.find("\n" + (copy / "FlatFileDb").string() + ": " + searchDb), std::string::npos)
            << box.text;
        EXPECT_TRUE(box.text.ends_with(MixEnd)) << box.text;
    }

    orv::ui::QtPrompter prompter;
    orv::ui::ScopedPrompter usePrompter{prompter};
    QObject watches;
    static inline std::unique_ptr<orv::testing::TempDir> other, older, newer;
    static inline testing::PriceChange price;
};

// At the start: the box over the splash before the main window shows, and
// then a main window without a category, a search or View All.
TEST_F(PublishMixDisplay, AtTheStartTheMixIsNamedBeforeAnythingIsShown)
{
    struct Row {
        const char* name;  // also the picture's
        std::function<void(const fs::path& copy)> make;
        std::string lists, searchDb;
    };
    const Row rows[] = {
        {"mix-start-other-search-database",
         [](const fs::path& copy) { copyKeepingTimes(other->path() / "FlatFileDb", copy / "FlatFileDb"); },
         "the list pages of the publish of " + testing::publishDateOf(newer->path() / "Searches"),
         "the search database of the publish of " + testing::publishDateOf(other->path() / "FlatFileDb") +
             ", built beside other list pages"},
        {"mix-start-other-list-pages",
         [](const fs::path& copy) { copyKeepingTimes(other->path() / "Searches", copy / "Searches"); },
         "the list pages of the publish of " + testing::publishDateOf(other->path() / "Searches"),
         "the search database of the publish of " + testing::publishDateOf(newer->path() / "FlatFileDb")},
        {"mix-start-older-list-pages",
         [](const fs::path& copy) { copyKeepingTimes(older->path() / "Searches", copy / "Searches"); },
         "the list pages of the publish of " + testing::publishDateOf(older->path() / "Searches"),
         "the search database of the publish of " + testing::publishDateOf(newer->path() / "FlatFileDb")},
        {"mix-start-older-search-database",
         [](const fs::path& copy) { copyKeepingTimes(older->path() / "FlatFileDb", copy / "FlatFileDb"); },
         "the list pages of the publish of " + testing::publishDateOf(newer->path() / "Searches"),
         "the search database of the publish of " + testing::publishDateOf(older->path() / "FlatFileDb") +
             ", built before the list pages were published again"},
        {"mix-start-record-missing-older-page",
         [](const fs::path& copy) {
             fs::remove(copy / "Searches/publish.rec");
             copyKeepingTimes(older->path() / "Searches/Products/P1.htm", copy / "Searches/Products/P1.htm");
         },
         "list pages without the record of their publish",
         "the search database of the publish of " + testing::publishDateOf(newer->path() / "FlatFileDb")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        orv::testing::TempDir copy;
        fs::copy(newer->path(), copy.path(), fs::copy_options::recursive);
        r.make(copy.path());
        const auto box = answerBox(r.name);
        bool boxBeforeWindow = false;
        runViewer(copy.path(), [&](CViewerDlg& window) {
            boxBeforeWindow = box->came;
            CLeftPane& left = *window.leftPane();
            EXPECT_FALSE(left.m_category->levelCombo(0)->isVisibleTo(&window)) << "no category listed";
            EXPECT_FALSE(left.m_viewMode->m_searchChoice->isEnabled()) << "no search";
            EXPECT_EQ(occupiedTiles(window), 0);
            orv::testing::expectReadable(window, r.name);
            shot(std::string(r.name) + "-after");
        });
        EXPECT_TRUE(boxBeforeWindow) << "the box came before the main window showed";
        expectMixBox(*box, copy.path(), r.lists, r.searchDb);
    }
}

// While browsing: the good copy shows its first collection and its first
// item's price as published now; the older publish's list pages are copied in
// under the running viewer; the next collection chosen brings the one box
// and shows nothing, the one after it nothing and no box, a search no
// answer and no box.
TEST_F(PublishMixDisplay, WhileBrowsingTheMixIsNamedOnceAndNothingIsShown)
{
    orv::testing::TempDir copy;
    fs::copy(newer->path(), copy.path(), fs::copy_options::recursive);
    std::shared_ptr<orv::testing::SeenBox> box;
    runViewer(copy.path(), [&](CViewerDlg& window) {
        CItemGridPane& grid = *window.rightPane()->m_itemGrid;
        CGotoRangePane& strip = *window.leftPane()->m_viewMode->m_gotoRange;
        choose(window, 0, 0);
        ASSERT_GT(window.leftPane()->m_category->levelCombo(1)->count(), 1);
        choose(window, 1, 0);
        ASSERT_GT(occupiedTiles(window), 0);
        click(*grid.tile(0), {40, 40});
        ASSERT_TRUE(waitFor([&] { return !strip.m_priceText->text().isEmpty(); }));
        EXPECT_NE(strip.m_priceText->text().toStdString().find(price.after), std::string::npos)
            << strip.m_priceText->text().toStdString() << " where the publish says " << price.after;
        shot("mix-browse-1-good-copy");

        // An interrupted copy of the older publish over this one: its list
        // pages in place, the search database left.
        copyKeepingTimes(older->path() / "Searches", copy.path() / "Searches");
        box = answerBox("mix-browse-2-box");
        choose(window, 1, 1);
        EXPECT_TRUE(waitFor([&] { return box->came; })) << "no box";
        QApplication::processEvents();
        EXPECT_EQ(occupiedTiles(window), 0) << "no item of either publish";
        shot("mix-browse-3-after-box");
        choose(window, 1, 0);
        EXPECT_EQ(occupiedTiles(window), 0) << "the first collection's items, read before, not shown while the folders are of two publishes";
        search(window, "all every lamp");
        EXPECT_EQ(occupiedTiles(window), 0) << "no answer";
        EXPECT_EQ(grid.countText()->text().trimmed(), QString());
        EXPECT_EQ(QApplication::activeModalWidget(), &window) << "no second box";
        orv::testing::expectReadable(window, "a search after the mix");
        shot("mix-browse-4-search");
    });
    ASSERT_TRUE(box);
    expectMixBox(*box, copy.path(), "the list pages of the publish of " + testing::publishDateOf(older->path() / "Searches"),
                 "the search database of the publish of " + testing::publishDateOf(newer->path() / "FlatFileDb") +
                     ", built beside other list pages");
}

// The good copy, and an older release published before records were
// written: no box at the start, a collection's items and a search's lamps
// shown.
TEST_F(PublishMixDisplay, TheGoodCopyAndAnOlderReleaseWithoutRecordsShowNoBox)
{
    for (const bool records : {true, false}) {
        SCOPED_TRACE(records ? "the good copy" : "an older release without records");
        orv::testing::TempDir copy;
        fs::copy(newer->path(), copy.path(), fs::copy_options::recursive);
        if (!records) {
            fs::remove(copy.path() / "Searches/publish.rec");
            fs::remove(copy.path() / "FlatFileDb/publish.rec");
        }
        const std::string name = records ? "mix-none-good-copy" : "mix-none-older-release";
        runViewer(copy.path(), [&](CViewerDlg& window) {
            choose(window, 0, 0);
            choose(window, 1, 0);
            EXPECT_GT(occupiedTiles(window), 0);
            shot(name + "-browse");
            search(window, "all every lamp");
            EXPECT_TRUE(waitFor([&] { return occupiedTiles(window) > 0; }));
            EXPECT_GT(window.rightPane()->m_itemGrid->countText()->text().toInt(), 0);
            EXPECT_EQ(QApplication::activeModalWidget(), &window) << "no box";
            shot(name + "-search");
        });
    }
}

}  // namespace
}  // namespace orv::viewer
