// The item editor's picture and movie buttons, offscreen, with the scripted
// Prompter answering the file dialogs and the size questions.

#include "authoring/items/frmproductaddedit.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>

#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmfilerename.h"
#include "authoring/items/mediatransport.h"
#include "authoring/items/movieplayer.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/image/jpeg.h"
#include "platform/image/photrimview.h"
#include "platform/image/tests/cmykjpeg.h"
#include "platform/image/tests/testimages.h"
#include "authoring/items/tests/moviefixture.h"
#include "authoring/items/tests/whenmodal.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"

namespace orv::items {
namespace {

using testing::whenModal;

using image::testing::quartersJpeg;

class ImageButtons : public orv::testing::CatalogueDbTest {
protected:
    ImageButtons()
    {
        auto& catalogue = core::appState().CurrentCatalogue;
        catalogue.CatDrive = "C";
        catalogue.CatDir = "Cat";
        core::imageSettings() = core::ImageSettings{};
        lamps = category("Lamps", "0A");
        paths::createDirectory("C:\\Cat\\Lamps");
        auto location = db.openRecordset("tblRangeLocation");
        location.addNew();
        const std::int32_t locationId = location.field("LocationID").toInt();
        location.setField("Path", "C:\\Cat\\Lamps");
        location.update();
        auto range = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)});
        range.edit();
        range.setField("LocationID", locationId);
        range.update();
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
    }
    ~ImageButtons() override
    {
        core::UnloadForm<FrmFileRename>();
        core::UnloadForm<frmExtraLargeAndDocs>();
        core::UnloadForm<frmProductAddEdit>();
    }

    // The editor showing a new item of a kind (TypeSel) named 00_7.
    frmProductAddEdit& editor(int kind)
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        w.TypeSel = kind;
        w.lblDbName->setText(QStringLiteral("00_7"));
        w.cmbKindSelect->setEnabled(true);
        w.show();
        return w;
    }
    std::string jpeg(const std::string& path, int width, int height)
    {
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, quartersJpeg(width, height));
        return path;
    }
    std::string bmp(const std::string& path, int width, int height)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image::testing::quarters(width, height).save(&buffer, "BMP");
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, bytes.toStdString());
        return path;
    }
    static QSize shown(const QLabel* l) { return l->pixmap().size(); }
    std::int32_t lamps = 0;
};

// A photograph that fits its class is taken as it is, unless its EXIF tag
// turns it: then its upright copy, at its own size, is the picture taken.
// A CMYK photograph is reduced like any other.
TEST_F(ImageButtons, PhotographsAreTakenUpright)
{
    frmProductAddEdit& w = editor(6);
    paths::createDirectories("C:\\Photos");
    paths::writeFileAtomically("C:\\Photos\\tag6.jpg", image::testing::withExifOrientation(quartersJpeg(400, 300), 6));
    paths::writeFileAtomically("C:\\Photos\\tag8.jpg",
                               image::testing::withExifOrientation(quartersJpeg(160, 120), 8, false));
    const std::string plain = jpeg("C:\\Photos\\plain.jpg", 400, 300);
    prompter.answerFile("C:\\Photos\\tag6.jpg");
    w.cmdBrowseLarge->click();
    EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Cat\\_Tlarge_\\00_7.jpg");
    QImage taken = image::decodeJpeg(paths::readFile(w.LargeImageFromBrowse));
    EXPECT_EQ(taken.size(), QSize(300, 400));
    EXPECT_EQ(image::testing::cornerColours(taken), "BRYG");

    prompter.answerFile("C:\\Photos\\tag8.jpg");
    w.cmdBrowseSmall->click();
    EXPECT_EQ(w.SmallImageNameFromBrowse, "C:\\Cat\\_Tsmall_\\00_7.jpg");
    taken = image::decodeJpeg(paths::readFile(w.SmallImageNameFromBrowse));
    EXPECT_EQ(taken.size(), QSize(120, 160));
    EXPECT_EQ(image::testing::cornerColours(taken), "GYRB");
    EXPECT_EQ(shown(w.imgProduct).width() < shown(w.imgProduct).height(), true) << "shown upright";

    prompter.answerFile(plain);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(w.LargeImageFromBrowse, plain) << "a photograph without a tag is taken as it is";

    // A CMYK photograph from print work, too large: its reduced copy, in
    // colour.
    paths::writeFileAtomically("C:\\Photos\\print.jpg",
                               image::testing::quartersInkJpeg(1100, 800, image::testing::InkFile::Ycck));
    prompter.answerFile("C:\\Photos\\print.jpg");
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Cat\\_Tlarge_\\00_7.jpg");
    taken = image::decodeJpeg(paths::readFile(w.LargeImageFromBrowse));
    EXPECT_EQ(taken.size(), QSize(480, 349));
    EXPECT_EQ(image::testing::cornerColours(taken), "RGBY");
    EXPECT_EQ(w.grpLargePicture->title(), "Size = 480 * 349");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A thumbnail up to 180 by 180 is taken without a question; a larger one
// asks, and No keeps the picture and the choice made before. A thumbnail
// alone leaves the kind list as it was.
TEST_F(ImageButtons, ThumbnailSizeQuestion)
{
    frmProductAddEdit& w = editor(6);
    const std::string fits = jpeg("C:\\Photos\\fits.jpg", 180, 180);
    prompter.answerFile(fits);
    w.cmdBrowseSmall->click();
    EXPECT_EQ(prompter.lastFileDialog().filter, "Bitmap files (*.jpg)|*.jpg");
    EXPECT_EQ(w.SmallImageNameFromBrowse, fits);
    EXPECT_TRUE(w.SaveSmall);
    const QSize first = shown(w.imgProduct);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(w.cmbKindSelect->isEnabled());
    orv::testing::expectReadable(w, "thumbnail chosen");

    prompter.answerFile(jpeg("C:\\Photos\\wide.jpg", 181, 100));
    prompter.answerMessage(ui::Answer::No);
    w.cmdBrowseSmall->click();
    const ui::MessageRequest& asked = prompter.lastMessage();
    EXPECT_EQ(asked.text, "Image too large at 181 by 100\r\nPreferred image size  = 90 by 90\r\n"
                          "Maximum image size = 180 by 180\r\n\r\nResize image?");
    EXPECT_EQ(asked.title, "Add small image");
    EXPECT_EQ(asked.icon, ui::Icon::Critical);
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(w.SmallImageNameFromBrowse, fits);
    EXPECT_EQ(shown(w.imgProduct), first);
    EXPECT_EQ(w.ImageSizeCheck, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Yes on an oversized large JPEG records the reduced copy made in _Tlarge_;
// Yes on a thumbnail that is no JPEG tells so and records nothing.
TEST_F(ImageButtons, YesMakesAReducedCopy)
{
    frmProductAddEdit& w = editor(6);
    prompter.answerFile(jpeg("C:\\Photos\\big.jpg", 1100, 800));
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(prompter.fileDialogs().at(0).filter, "Bitmap files ( *.jpg)|*.jpg");
    EXPECT_EQ(prompter.messages().at(0).title, "Add large image");
    EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Cat\\_Tlarge_\\00_7.jpg");
    EXPECT_TRUE(w.SaveLarge);
    EXPECT_EQ(image::decodeJpeg(paths::readFile(w.LargeImageFromBrowse)).size(), QSize(480, 349));
    EXPECT_EQ(w.grpLargePicture->title(), "Size = 480 * 349");
    EXPECT_FALSE(w.cmbKindSelect->isEnabled());
    EXPECT_TRUE(w.cmdFromLarge->isEnabled());

    const std::string picture = bmp("C:\\Photos\\thumb.bmp", 200, 200);
    prompter.answerFile(picture);
    prompter.answerMessages({ui::Answer::Yes, ui::Answer::OK});
    w.cmdBrowseSmall->click();
    EXPECT_EQ(prompter.lastMessage().text, "Failed to load\r\n" + picture);
    EXPECT_FALSE(w.SaveSmall);
    EXPECT_TRUE(w.SmallImageNameFromBrowse.empty());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A BMP file's header declaring a picture of the size, without its pixels.
std::string bmpHeader(int width, int height)
{
    const auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    };
    const auto u16 = [](unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t data = row * static_cast<std::uint32_t>(height);
    return "BM" + u32(54 + data) + u32(0) + u32(54)                                     // file header
           + u32(40) + u32(static_cast<std::uint32_t>(width)) + u32(static_cast<std::uint32_t>(height)) + u16(1) +
           u16(24) + u32(0) + u32(data) + u32(2835) + u32(2835) + u32(0) + u32(0)  // info header
           + std::string(64, '\0');
}

// A file the picture loading cannot read is reported with its cause and
// the file, and records nothing: no picture, a JPEG of 12-bit samples, a
// JPEG cut short, a picture of a format decoded whole that is too large.
TEST_F(ImageButtons, UnreadablePicturesSayWhy)
{
    frmProductAddEdit& w = editor(6);
    const std::string whole = quartersJpeg(640, 480);
    struct Row { const char* what; std::string file; std::string bytes; std::string told; };
    const Row rows[] = {
        {"12-bit JPEG", "C:\\Photos\\scan.jpg", image::testing::twelveBitJpeg(64, 48),
         "12-bit JPEG pictures are not supported 5\r\nC:\\Photos\\scan.jpg"},
        {"no picture", "C:\\Photos\\notes.jpg", "plain text", "not a picture 5\r\nC:\\Photos\\notes.jpg"},
        {"an empty file", "C:\\Photos\\empty.jpg", "", "not a picture 5\r\nC:\\Photos\\empty.jpg"},
        {"a JPEG cut short", "C:\\Photos\\cut.jpg", whole.substr(0, whole.size() / 2),
         "a damaged JPEG picture ("},
        {"a BMP of 81 megapixels", "C:\\Photos\\huge.bmp", bmpHeader(9000, 9000),
         "larger than 50 megapixels (9000 by 9000 pixels) 5\r\nC:\\Photos\\huge.bmp"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string& file = r.file;
        paths::createDirectories("C:\\Photos");
        paths::writeFileAtomically(file, r.bytes);
        prompter.answerFile(file);
        prompter.answerMessage(ui::Answer::OK);
        w.cmdBrowseSmall->click();
        EXPECT_EQ(prompter.lastMessage().text.substr(0, r.told.size()), r.told);
        EXPECT_FALSE(w.SaveSmall);
        EXPECT_TRUE(w.SmallImageNameFromBrowse.empty());
        EXPECT_EQ(w.ImageSizeCheck, 0);
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The large limits are 1024 by 1024; the map's question asks nothing at its
// end. A loader called outside a browse takes any size, and during a batch
// the large loaders record the file without reading it.
TEST_F(ImageButtons, LargeLimitsAndTheBatchShortcut)
{
    frmProductAddEdit& w = editor(6);
    const std::string square = jpeg("C:\\Photos\\square.jpg", 1024, 1024);
    prompter.answerFile(square);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(w.LargeImageFromBrowse, square);

    prompter.answerFile(jpeg("C:\\Photos\\strip.jpg", 1025, 10));
    prompter.answerMessage(ui::Answer::No);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(prompter.lastMessage().title, "Add large image");
    EXPECT_EQ(w.LargeImageFromBrowse, square);
    EXPECT_EQ(w.grpLargePicture->title(), "Size = 1024 * 1024") << "No puts the picture before back, with its size";

    w.TypeSel = 2;
    prompter.answerFile(bmp("C:\\maps\\Long.bmp", 1100, 50));
    prompter.answerMessage(ui::Answer::No);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(prompter.lastMessage().text, "Image too large at 1100 by 50\r\nPreferred image size  = 480 by 480\r\n"
                                           "Maximum image size = 1024 by 1024");
    EXPECT_EQ(prompter.lastMessage().title, "Add large material image");
    EXPECT_FALSE(w.SaveMatImage);

    w.TypeSel = 6;
    const std::string big = jpeg("C:\\Photos\\big.jpg", 3000, 2000);
    w.LoadSmallItemImage(big);
    EXPECT_EQ(w.SmallImageNameFromBrowse, big);

    w.InBatcImport = true;
    w.LoadLargeItemImage("C:\\Batch\\not read.jpg");
    EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Batch\\not read.jpg");
    w.TypeSel = 2;
    w.LoadLargeMaterialImage("C:\\Batch\\map.jpg");
    EXPECT_EQ(w.ImgSourceName, "map.jpg");
    EXPECT_TRUE(w.SaveMatImage);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A material item's map: its folder in capitals, its name as typed, its
// type from the extension; an extension other than BMP, GIF and JPG is
// shown and leaves no map to save.
TEST_F(ImageButtons, MaterialMap)
{
    frmProductAddEdit& w = editor(2);
    bmp("C:\\maps\\Oak.Bmp", 64, 64);
    prompter.answerFile(ui::FileResult{"c:\\maps\\Oak.Bmp", "Oak.Bmp", 1});
    w.cmdBrowseLarge->click();
    EXPECT_EQ(prompter.lastFileDialog().filter, "Bitmap files (*.jpg)|*.jpg");
    EXPECT_EQ(w.imgSourceDir, "C:\\MAPS\\");
    EXPECT_EQ(w.ImgSourceName, "Oak.Bmp");
    EXPECT_EQ(w.ItemMaterial.MatKind, 1);
    EXPECT_EQ(w.BaseMapName, "00_7M");
    EXPECT_TRUE(w.SaveMatImage);
    EXPECT_FALSE(w.cmbKindSelect->isEnabled());

    const std::string wall = jpeg("C:\\maps\\wall.jpeg", 64, 64);
    prompter.answerFile(wall);
    prompter.answerMessage(ui::Answer::OK);
    w.cmdBrowseLarge->click();
    EXPECT_EQ(prompter.messageTexts(), (std::vector<std::string>{"Unsupported image type JPEG"}));
    EXPECT_EQ(w.ImgSourceName, "wall.jpeg");
    EXPECT_FALSE(w.SaveMatImage);
    EXPECT_EQ(w.ItemMaterial.MatKind, 1);

    prompter.answerFile(jpeg("C:\\Photos\\mat.jpg", 60, 60));
    w.cmdBrowseSmall->click();
    EXPECT_EQ(prompter.lastFileDialog().filter, "Bitmap files ( *.jpg)|*.jpg");
    EXPECT_TRUE(w.SaveSmallMat);
    EXPECT_FALSE(w.ProductChanged && w.SmallImageNameFromBrowse.size());  // no thumbnail of an item
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The derive buttons report a missing source with its path; from the
// extra-large picture chosen in the preview the large image is made.
TEST_F(ImageButtons, ExtraLargeAndDeriveButtons)
{
    frmProductAddEdit& w = editor(6);
    w.cmdFromLarge->setEnabled(true);
    w.cmdFromLarge->click();
    EXPECT_EQ(prompter.lastMessage().text, "Lost image C:\\Cat\\Lamps\\Large\\00_7.jpg");

    const std::string xl = jpeg("C:\\Photos\\xl.jpg", 2000, 1500);
    prompter.answerFile(xl);
    whenModal<frmExtraLargeAndDocs>([](frmExtraLargeAndDocs& d) { d.cmdUse->click(); });
    w.cmdBrowseExtraLarge->click();
    EXPECT_EQ(w.entry, 3);
    EXPECT_TRUE(w.SaveExtraLarge);
    EXPECT_TRUE(w.HasExtraLarge);
    EXPECT_EQ(w.ExtraLargeImageFromBrowse, xl);
    EXPECT_FALSE(w.cmbKindSelect->isEnabled());
    EXPECT_TRUE(w.cmdFromExtraLarge->isEnabled());

    w.cmdFromExtraLarge->click();
    EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Cat\\_Tlarge_\\00_7.jpg");
    EXPECT_EQ(w.grpLargePicture->title(), "Size = 480 * 360");
    orv::testing::expectReadable(w, "large image made from the extra-large one");

    w.cmdDelExtraLarge->click();
    EXPECT_TRUE(w.DeleteExtraLarge);
    EXPECT_FALSE(w.SaveExtraLarge);
    EXPECT_FALSE(w.cmdViewExtraLarge->isEnabled());
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
}

// A movie name of 50 safe characters is taken; 51 characters or a blank
// need the rename dialog, and leaving it unconfirmed chooses no movie.
TEST_F(ImageButtons, MovieNameRule)
{
    frmProductAddEdit& w = editor(7);
    const std::string fifty = std::string(46, 'm') + ".avi";
    struct Row { const char* what; std::string name; bool renameAsked; };
    const Row rows[] = {
        {"51 characters", std::string(47, 'm') + ".avi", true},
        {"a blank", "my movie.avi", true},
        {"50 safe characters", fifty, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bool asked = false;
        if (r.renameAsked)
            whenModal<FrmFileRename>([&asked](FrmFileRename& d) {
                asked = true;
                d.cmdCancel->click();
            });
        paths::createDirectories("C:\\Movies");
        paths::writeFileAtomically("C:\\Movies\\" + r.name, testing::mjpegAvi(16, 16, 1));
        prompter.answerFile("C:\\Movies\\" + r.name);
        w.cmdBrowseMovie->click();
        EXPECT_EQ(asked, r.renameAsked);
        EXPECT_EQ(w.SaveMovie, !r.renameAsked);
        EXPECT_EQ(w.cmbKindSelect->isEnabled(), r.renameAsked);
        EXPECT_EQ(w.entry, 99);
    }
    EXPECT_EQ(prompter.lastFileDialog().filter,
              "Movies Files (*.mpg;*.mpeg;*.avi;*.wmv) | *.mpg;*.mpeg;*.avi;*.wmv");
    EXPECT_EQ(w.MovieImageFromBrowse, "C:\\Movies\\" + fifty);
    EXPECT_FALSE(w.ActiveMovie1->AutoStart);

    w.ActiveMovie1_Error(0, QString());
    EXPECT_TRUE(prompter.calls().size() == 3u) << prompter.transcript();
    w.ActiveMovie1_Error(12, QStringLiteral("Cannot play"));
    EXPECT_EQ(prompter.lastMessage().text, "Movie Control error\r\nCannot play\r\n12");
}

// Photrim1 sits in the batch panel's preview frame and shows its picture as
// it will be saved, turned.
TEST_F(ImageButtons, Photrim1ShowsTheTurnedPicture)
{
    frmProductAddEdit& w = editor(6);
    ASSERT_EQ(w.Photrim1->parentWidget(), w.grpJpgImage);
    ASSERT_EQ(w.Photrim1->LoadFromJpg(jpeg("C:\\Photos\\q.jpg", 40, 20)), 0);
    w.Photrim1->SetRotation(8);
    const QImage& shownImage = w.Photrim1->shownImage();
    EXPECT_EQ(shownImage.size(), QSize(20, 40));
    EXPECT_EQ(image::testing::cornerColours(shownImage), "BRYG");
}

// A movie of a few frames opens in the real player; its picture size becomes
// the movie frame's caption.

TEST_F(ImageButtons, OpenedMovieShowsItsSize)
{
    frmProductAddEdit& w = editor(7);
    const std::string movie = "C:\\Movies\\clip.avi";
    paths::createDirectories("C:\\Movies");
    paths::writeFileAtomically(movie, testing::mjpegAvi(64, 48, 5));
    bool opened = false;
    bool failed = false;
    QObject::connect(w.ActiveMovie1, &MoviePlayer::OpenStateChange,
                     [&opened](int state) { opened = opened || state == MoviePlayer::StateOpen; });
    QObject::connect(w.ActiveMovie1, &MoviePlayer::Error, [&failed](int, const QString&) { failed = true; });
    prompter.answerFile(movie);
    w.cmdBrowseMovie->click();
    ASSERT_TRUE(w.SaveMovie);
    // The player opens the file in the background: wait for its open state
    // or an error (the two minutes only keep a broken back end from hanging
    // the run).
    QElapsedTimer patience;
    patience.start();
    while (!opened && !failed && patience.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(opened) << prompter.transcript();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(w.grpMovies->title(), "64 * 48");
    orv::testing::expectReadable(w, "movie open");
    w.ActiveMovie1->Open(QString());
}

// A movie the player cannot decode: "Movie Control error" with the
// player's own words, once, also when Play is tried again.
TEST_F(ImageButtons, AMovieThatDoesNotDecodeGivesThePlayersErrorOnce)
{
    frmProductAddEdit& w = editor(7);
    paths::createDirectories("C:\\Movies");
    // A good movie first, so that the player is there to be listened to.
    paths::writeFileAtomically("C:\\Movies\\good.avi", testing::mjpegAvi(16, 16, 1));
    w.ActiveMovie1->Open(QStringLiteral("C:\\Movies\\good.avi"));
    ASSERT_NE(w.ActiveMovie1->player(), nullptr);
    QMediaPlayer& media = *w.ActiveMovie1->player();
    std::vector<std::string> reported;
    QObject::connect(&media, &QMediaPlayer::errorOccurred, [&](QMediaPlayer::Error error, const QString& text) {
        reported.push_back("Movie Control error\r\n" + text.toStdString() + "\r\n" +
                           std::to_string(static_cast<int>(error)));
    });

    const std::string movie = "C:\\Movies\\text.avi";
    paths::writeFileAtomically(movie, "This is plain text, not a movie.\r\n");
    prompter.answerFile(movie);
    w.cmdBrowseMovie->click();
    ASSERT_TRUE(orv::testing::waitFor([&] { return !prompter.messages().empty(); }));
    w.ActiveMovie1->findChild<QPushButton*>("cmdPlay")->click();
    w.ActiveMovie1->transport()->play();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(prompter.lastMessage().text, reported.front()) << "the player's own words";
    EXPECT_FALSE(w.ActiveMovie1->findChild<QPushButton*>("cmdPlay")->isEnabled());
    w.ActiveMovie1->Open(QString());
}

}  // namespace
}  // namespace orv::items
