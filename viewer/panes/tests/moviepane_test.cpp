/*
 * Drives the viewer window's movie pane on a small catalogue with one playable clip, one
 * unreadable movie file and one document sound. SetUp writes the pages and files before it opens
 * the window and chooses the category, so the items already stand in the grid when a test begins.
 * The tests then select and open through app, and read the outcome from the pane's player, the
 * visible panes and the messages the prompter has collected.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>

#include "platform/testsupport/silentwav.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;

// Items of "Mixed": Thing 1 a movie that is really a text file, Thing 2 a
// playable movie, Thing 3 a plain item with one sound.
class Movies : public ViewerWindow {
protected:
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Mixed", "", 30, "p30")});
        std::vector<ItemLine> l = itemLines("Thing", 3, "mixed");
        l[0].kind = 3000;
        l[0].special = "x.avi";
        l[1].kind = 3000;
        l[1].special = "tone.wav";
        l[2].documents = "d3";
        cat.items("Searches/Products/P30.htm", l);
        // The sound is reached in two steps: documents names the page D3.htm, and that page lists
        // bell.wav, whose file lies under documents/ and not in the items' folder.
        cat.page("Searches/ProdDocs/D3.htm", {"bell.wav"});
        cat.file("mixed/x.avi", "This is plain text, not a movie.\r\n");
        // Long enough that the clip is still running when a test reads the playback state straight
        // after opening it.
        cat.file("mixed/tone.wav", orv::testing::silentWav(16000));  // two seconds
        cat.file("documents/bell.wav", orv::testing::silentWav(16000));
        open();
        choose(0, 0);
    }
    CMoviePane& movie() const { return *window->rightPane()->m_movie; }
    void openItem(int tile)
    {
        app->SelectTile(tile);
        app->OpenItem();
    }
    QUrl fileUrl(const std::string& relative) const
    {
        return QUrl::fromLocalFile(QString::fromStdString(cat.root() + relative));
    }
};

TEST_F(Movies, PlaysOnAssignmentAndLetsGoOnReturn)
{
    ASSERT_TRUE(movie().HasPlayer());
    EXPECT_TRUE(app->Navigation().movieAvailable);
    openItem(1);
    EXPECT_TRUE(movie().isVisible());
    EXPECT_EQ(movie().title()->text(), "Thing 2");
    EXPECT_EQ(movie().player()->source(), fileUrl("mixed/tone.wav"));
    EXPECT_EQ(movie().player()->playbackState(), QMediaPlayer::PlayingState) << "no separate play step";
    expectReadable(*window, "movie pane");
    window->grab().save("/tmp/ovview-movie.png");

    movie().returnButton()->click();
    // The empty source, and not just the stopped state, shows that the file was let go.
    EXPECT_TRUE(movie().player()->source().isEmpty());
    EXPECT_EQ(movie().player()->playbackState(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(grid().isVisible());
    EXPECT_FALSE(movie().isVisible());

    // Opening the same movie again gives the file afresh.
    openItem(1);
    EXPECT_EQ(movie().player()->source(), fileUrl("mixed/tone.wav"));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Movies, OneSoundPlaysWhileThePaneIsHidden)
{
    app->SelectTile(2);
    app->PlayItemSounds();
    EXPECT_FALSE(movie().isVisible());
    EXPECT_TRUE(grid().isVisible());
    EXPECT_EQ(movie().player()->source(), fileUrl("documents/bell.wav"));
    EXPECT_EQ(movie().player()->playbackState(), QMediaPlayer::PlayingState);
}

TEST_F(Movies, AFileThePlayerCannotReadGivesItsErrorOnce)
{
    QString reported;
    // Connected before the item is opened, so that an error raised during opening is caught too.
    QObject::connect(movie().player(), &QMediaPlayer::errorOccurred,
                     [&](QMediaPlayer::Error, const QString& text) { reported = text; });
    openItem(0);
    ASSERT_TRUE(waitFor([&] { return !prompter.messages().empty(); }));
    // Gives a further queued message the chance to arrive, so that the count below would notice a
    // second report.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_FALSE(reported.isEmpty());
    EXPECT_EQ(prompter.lastMessage().text, reported.toStdString()) << "the player's own words";
    EXPECT_EQ(prompter.lastMessage().title, "o|v Viewer");
    EXPECT_TRUE(movie().isVisible()) << "nothing else changes";
    EXPECT_EQ(movie().title()->text(), "Thing 1");
}

TEST_F(Movies, WithoutAPlayerNothingPlays)
{
    // A second pane, built without a player: PlayFile() gets a clip that does play elsewhere, so
    // silence here comes from the missing player and not from the file.
    CMoviePane pane(window->rightPane(), *app, CMoviePane::Player::None);
    EXPECT_FALSE(pane.HasPlayer());
    pane.PlayFile(cat.root() + "mixed/tone.wav");
    EXPECT_TRUE(prompter.messages().empty());
    pane.returnButton()->click();
    EXPECT_TRUE(grid().isVisible());
}

}  // namespace
}  // namespace orv::viewer
