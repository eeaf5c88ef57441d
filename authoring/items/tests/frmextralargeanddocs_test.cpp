// The preview window, offscreen, with the scripted Prompter.

#include "authoring/items/frmextralargeanddocs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/documentview.h"
#include "authoring/items/soundplayer.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/paths/paths.h"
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
        const std::string path = std::string(Docs) + "\\" + name;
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

// The real player opens a generated WAV file (no sound device needed).
TEST_F(Preview, TheRealPlayerOpensAWav)
{
    const std::string wav = orv::testing::silentWav(800, 16);
    const std::string path = std::string(Docs) + "\\tone.wav";
    paths::writeFileAtomically(path, wav);

    SoundPlayer player;
    player.setFileName(QString::fromStdString(path));
    ASSERT_NE(player.player(), nullptr);
    QMediaPlayer& media = *player.player();
    auto settled = [&media] {
        return media.mediaStatus() == QMediaPlayer::LoadedMedia || media.mediaStatus() == QMediaPlayer::InvalidMedia ||
               media.error() != QMediaPlayer::NoError;
    };
    if (!settled()) {
        // Waits for the player's own signals; the timer only ends a hung
        // player as a failure.
        QEventLoop loop;
        QObject::connect(&media, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
            if (settled())
                loop.quit();
        });
        QObject::connect(&media, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(media.error(), QMediaPlayer::NoError) << media.errorString().toStdString();
    EXPECT_EQ(media.mediaStatus(), QMediaPlayer::LoadedMedia);
    EXPECT_EQ(media.source().toLocalFile().toStdString(), paths::toNative(path));
}

}  // namespace
}  // namespace orv::items
