// The preview window, offscreen, with the scripted Prompter.

#include "authoring/items/frmextralargeanddocs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/documentview.h"
#include "authoring/items/mediatransport.h"
#include "authoring/items/tests/mediachecks.h"
#include "authoring/items/soundplayer.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/silentwav.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

class Preview : public orv::testing::CatalogueDbTest {
protected:
    Preview()
    {
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
        paths::createDirectories(Docs);
    }
    ~Preview() override { core::UnloadForm<frmExtraLargeAndDocs>(); }

    // The window loaded for a 12000 x 9000 twip screen, showing a file.
    frmExtraLargeAndDocs& showing(const std::string& file, bool viewOnly, bool document = false)
    {
        auto& w = core::Form<frmExtraLargeAndDocs>();
        if (!loaded_) {
            w.Form_Load(12000, 9000);
            loaded_ = true;
        }
        w.hide();
        w.Fname = file;
        w.ViewOnly = viewOnly;
        w.Document = document;
        w.show();
        return w;
    }
    std::string page(const std::string& name, const std::string& html)
    {
        std::string path = Docs;
        path += '\\';
        path += name;
        paths::writeFileAtomically(path, html);
        return path;
    }

    static constexpr const char* Docs = "C:\\Cat\\Documents";
    bool loaded_ = false;
};

TEST_F(Preview, LoadsItsSizeFromTheScreen)
{
    auto& w = core::Form<frmExtraLargeAndDocs>();
    w.Form_Load(12000, 9000);
    EXPECT_EQ(w.widthTwips(), 12000);
    EXPECT_EQ(w.heightTwips(), 8850);
    w.Form_Load(20000, 15000);
    EXPECT_EQ(w.widthTwips(), 12480);
    EXPECT_EQ(w.heightTwips(), 11640);
}

// A sound viewed is a small window with Exit only; a sound being added from
// outside is 7500 high with the folder panel; a page afterwards gets the
// size from before the first sound back.
TEST_F(Preview, SoundsShrinkTheWindowAndAPageGetsTheSizeBack)
{
    auto& w = showing("C:\\Cat\\my.docs\\bell.wav", true);
    EXPECT_EQ(w.widthTwips(), 5865);
    EXPECT_EQ(w.heightTwips(), 2000);
    EXPECT_TRUE(w.grpExit->isVisible());
    EXPECT_FALSE(w.grpAddDoc->isVisible());
    EXPECT_FALSE(w.grpDirectory->isVisible());
    EXPECT_FALSE(w.grpPageing->isVisible());
    EXPECT_FALSE(w.WebBrowser1->isVisible());
    EXPECT_EQ(w.lblSoundFile->text(), "bell.wav");
    EXPECT_EQ(w.MediaPlayer1->FileName(), "C:\\Cat\\my.docs\\bell.wav");

    showing("C:\\Outside\\ring.WAV", false, true);
    EXPECT_EQ(w.widthTwips(), 5865);
    EXPECT_EQ(w.heightTwips(), 7500);
    EXPECT_TRUE(w.grpDirectory->isVisible());
    EXPECT_TRUE(w.grpAddDoc->isVisible());
    EXPECT_EQ(w.SelDir, ".");

    showing(page("range.htm", "<p>Range</p>"), true);
    EXPECT_EQ(w.widthTwips(), 12000);
    EXPECT_EQ(w.heightTwips(), 8850);
    EXPECT_TRUE(w.WebBrowser1->isVisible());
    EXPECT_TRUE(w.grpPageing->isVisible());

    // The author makes the page's window too small: it grows to 6160 x 6000.
    w.resize(ui::windowPixels(4000, 4000));
    EXPECT_EQ(w.widthTwips(), 6160);
    EXPECT_EQ(w.heightTwips(), 6000);
}

// Each way the window shows a file is readable: a sound viewed, a sound
// being added with its folder panel, a page viewed, a page being added.
TEST_F(Preview, ReadableInEachShowing)
{
    showing("C:\\Cat\\my.docs\\bell.wav", true);
    orv::testing::expectReadable(core::Form<frmExtraLargeAndDocs>(), "sound viewed");
    showing("C:\\Outside\\ring.WAV", false, true);
    orv::testing::expectReadable(core::Form<frmExtraLargeAndDocs>(), "sound being added");
    showing(page("range.htm", "<p>Range</p>"), true);
    orv::testing::expectReadable(core::Form<frmExtraLargeAndDocs>(), "page viewed");
    showing(page("added.htm", "<p>Added</p>"), false, true);
    orv::testing::expectReadable(core::Form<frmExtraLargeAndDocs>(), "page being added");
}

// Back and forward follow the page view's history and start disabled at
// every showing; a JPEG takes a place in the history like a page.
TEST_F(Preview, BackAndForwardFollowTheHistory)
{
    const std::string second = page("second.jpg", "not really a jpeg");
    const std::string first = page("first.htm", "<a href=\"second.jpg\">next</a>");
    auto& w = showing(first, true);
    EXPECT_FALSE(w.cmdNback->isEnabled());
    EXPECT_FALSE(w.cmdNfwd->isEnabled());
    w.WebBrowser1->Navigate(second);
    EXPECT_TRUE(w.cmdNback->isEnabled());
    w.cmdNback->click();
    EXPECT_FALSE(w.cmdNback->isEnabled());
    EXPECT_TRUE(w.cmdNfwd->isEnabled());

    showing(first, true);
    EXPECT_FALSE(w.cmdNback->isEnabled());
    EXPECT_FALSE(w.cmdNfwd->isEnabled());
}

// The folder panel stays inside Documents; "Add Directory" with an existing
// name only moves the list there.
TEST_F(Preview, DirectoryPanelStaysInsideDocuments)
{
    paths::createDirectories(std::string(Docs) + "\\manuals");
    auto& w = showing(page("range.htm", "<p>Range</p>"), false, true);
    EXPECT_EQ(w.lstDocDirs->Path(), Docs);
    EXPECT_EQ(w.SelDir, ".");

    w.txtNewDir->setText("manuals");
    w.cmdNewDocDir->click();
    EXPECT_EQ(w.lstDocDirs->Path(), std::string(Docs) + "\\manuals");
    EXPECT_EQ(w.SelDir, std::string(Docs) + "\\manuals");
    EXPECT_TRUE(w.txtNewDir->text().isEmpty());

    w.lstDocDirs->setPath("C:\\Cat");
    EXPECT_EQ(w.lstDocDirs->Path(), Docs);
    EXPECT_EQ(w.SelDir, Docs);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Use answers True; the close box counts as Cancel.
TEST_F(Preview, UseConfirmsAndTheCloseBoxCancels)
{
    auto& w = core::Form<frmExtraLargeAndDocs>();
    w.Form_Load(12000, 9000);
    w.Fname = page("range.htm", "<p>Range</p>");
    w.ViewOnly = false;
    w.Document = false;
    QTimer::singleShot(0, [&w] { w.cmdUse->click(); });
    w.ShowModal(nullptr);
    EXPECT_TRUE(w.Result);
    QTimer::singleShot(0, [&w] { w.close(); });
    w.ShowModal(nullptr);
    EXPECT_FALSE(w.Result);
}

// A sound shown in the window waits for Play (nothing starts by itself),
// plays, and stops at Stop and when the window goes; a silent WAV needs no
// sound device.
TEST_F(Preview, ASoundPlaysAtPlayAndStopsAtStop)
{
    const std::string path = std::string(Docs) + "\\tone.wav";
    paths::writeFileAtomically(path, orv::testing::silentWav(8000 * 60));  // a minute
    auto& w = showing(path, true);
    ASSERT_NE(w.MediaPlayer1->player(), nullptr);
    QMediaPlayer& media = *w.MediaPlayer1->player();
    EXPECT_EQ(media.source().toLocalFile().toStdString(), paths::toNative(path));
    ASSERT_TRUE(testing::opened(media));
    orv::testing::expectReadable(w, "sound ready to play");
    w.grab().save("/tmp/items-sound.png");
    ASSERT_EQ(w.MediaPlayer1->findChild<QPushButton*>("cmdPlay"), w.MediaPlayer1->transport()->playButton());
    testing::expectPlayAndStop(*w.MediaPlayer1->transport(), media);
    w.cmdExit->click();
    EXPECT_EQ(media.playbackState(), QMediaPlayer::StoppedState) << "a closed window plays nothing";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A file the player cannot decode: the player's own words in one message
// box, however often the back end repeats them and also when Play is tried
// again; another showing of the file reports it afresh.
TEST_F(Preview, ASoundThatDoesNotDecodeGivesThePlayersErrorOnce)
{
    // A good sound first, so that the player is there to be listened to.
    const std::string good = std::string(Docs) + "\\tone.wav";
    paths::writeFileAtomically(good, orv::testing::silentWav(800));
    auto& w = showing(good, true);
    QMediaPlayer& media = *w.MediaPlayer1->player();
    std::vector<std::string> reported;
    QObject::connect(&media, &QMediaPlayer::errorOccurred,
                     [&](QMediaPlayer::Error, const QString& text) { reported.push_back(text.toStdString()); });

    const std::string path = std::string(Docs) + "\\broken.wav";
    paths::writeFileAtomically(path, "This is plain text, not a sound.\r\n");
    showing(path, true);
    ASSERT_TRUE(orv::testing::waitFor([&] { return !prompter.messages().empty(); }));
    w.MediaPlayer1->findChild<QPushButton*>("cmdPlay")->click();
    w.MediaPlayer1->transport()->play();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(prompter.lastMessage().text, reported.front()) << "the player's own words";
    EXPECT_FALSE(w.MediaPlayer1->findChild<QPushButton*>("cmdPlay")->isEnabled());
    EXPECT_FALSE(w.MediaPlayer1->findChild<QPushButton*>("cmdStop")->isEnabled());

    showing(path, true);
    ASSERT_TRUE(orv::testing::waitFor([&] { return prompter.messages().size() == 2; }));
}

}  // namespace
}  // namespace orv::items
