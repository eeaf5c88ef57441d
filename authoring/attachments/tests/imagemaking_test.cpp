// The image making routines against a test editor and a test material
// window that record what they are handed; pictures are made by the tests.

#include "authoring/attachments/imagemaking.h"

#include <string>
#include <vector>

#include "authoring/attachments/tests/fixture.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/imageparams.h"
#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/image/tests/testimages.h"
#include "platform/paths/paths.h"

namespace orv::attachments::testing {
namespace {

using image::testing::quartersJpeg;

// The item editor's variables, lstErrors and loaders as plain state.
class TestEditor : public ItemImageHost {
public:
    int typeSel = 1;
    bool saveExtraLarge = false, saveLarge = false, saveMatImage = false, inBatch = false, batchCancel = false;
    std::string extraLarge, large, sourceDir, sourceName, imageFileCaption = "x";
    bool turnButtons = true;
    std::vector<std::string> errorLines;
    // "<loader> <path>" of each loader call.
    std::vector<std::string> loaded;
    image::Photrim photrim;

    int TypeSel() const override { return typeSel; }
    bool SaveExtraLarge() const override { return saveExtraLarge; }
    std::string ExtraLargeImageFromBrowse() const override { return extraLarge; }
    bool SaveLarge() const override { return saveLarge; }
    std::string LargeImageFromBrowse() const override { return large; }
    bool SaveMatImage() const override { return saveMatImage; }
    std::string imgSourceDir() const override { return sourceDir; }
    std::string ImgSourceName() const override { return sourceName; }
    bool InBatcImport() const override { return inBatch; }
    void setJpgBatchCancel(bool cancel) override { batchCancel = cancel; }
    void addErrorLine(const std::string& line) override { errorLines.push_back(line); }
    image::Photrim& Photrim1() override { return photrim; }
    void LoadSmallItemImage(const std::string& f) override { loaded.push_back("SmallItem " + f); }
    void LoadLargeItemImage(const std::string& f) override { loaded.push_back("LargeItem " + f); }
    void LoadSmallMaterialImage(const std::string& f) override { loaded.push_back("SmallMaterial " + f); }
    void LoadLargeMaterialImage(const std::string& f) override { loaded.push_back("LargeMaterial " + f); }
    void setTurnButtonsEnabled(bool enabled) override { turnButtons = enabled; }
    void setImageFileCaption(const std::string& caption) override { imageFileCaption = caption; }
};

class TestMaterialWindow : public MaterialImageHost {
public:
    bool matSaveFl = false;
    std::string fullMatName, shown, smallMatName;
    bool smallMatSave = false, hasSmallMat = false, updateEnabled = false;

    bool MatSaveFl() const override { return matSaveFl; }
    std::string FullMatName() const override { return fullMatName; }
    void showSmallMaterial(const std::string& path) override { shown = path; }
    void setSmallMatName(const std::string& name) override { smallMatName = name; }
    void setSmallMatSave(bool save) override { smallMatSave = save; }
    void setHasSmallMat(bool has) override { hasSmallMat = has; }
    void enableUpdateMaterial() override { updateEnabled = true; }
};

class ImageMaking : public AttachmentTest {
protected:
    ImageMaking()
    {
        core::imageSettings() = core::ImageSettings{};
        lamps = add("Lamps");
        paths::createDirectory(lamps.path);
    }
    ~ImageMaking() override
    {
        BatchFileName().clear();
        core::imageSettings() = core::ImageSettings{};
    }
    QImage picture(const std::string& path) { return image::decodeJpeg(paths::readFile(path)); }

    Added lamps;
    TestEditor editor;
};

// The large image and the thumbnail of an extra-large picture have the
// class sizes, for a landscape and a portrait picture alike, and are handed
// to the item's loaders; a material item's files end in "m.jpg" and go to
// the material loaders.
TEST_F(ImageMaking, FromExtraLargeMakesLargeAndThumbnail)
{
    struct Row { const char* what; int typeSel; int width, height; QSize large, small; const char* file; const char* loaders[2]; };
    const Row rows[] = {
        {"landscape item", 1, 2000, 1500, {480, 360}, {90, 68}, "00_1.jpg", {"LargeItem", "SmallItem"}},
        {"portrait item", 1, 1500, 2000, {360, 480}, {68, 90}, "00_1.jpg", {"LargeItem", "SmallItem"}},
        {"material item", 2, 2000, 1500, {480, 360}, {90, 68}, "00_1m.jpg", {"LargeMaterial", "SmallMaterial"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        editor.typeSel = r.typeSel;
        editor.loaded.clear();
        write(lamps.path + "\\ExtraLge\\" + r.file, quartersJpeg(r.width, r.height));
        MakeImagesFromExtraLarge(editor, db, lamps.id, "00_1", true, true);
        const std::string large = std::string("C:\\Cat\\_Tlarge_\\") + r.file;
        const std::string small = std::string("C:\\Cat\\_Tsmall_\\") + r.file;
        EXPECT_EQ(editor.loaded, (std::vector<std::string>{std::string(r.loaders[0]) + " " + large,
                                                           std::string(r.loaders[1]) + " " + small}));
        EXPECT_EQ(picture(large).size(), r.large);
        EXPECT_EQ(picture(small).size(), r.small);
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The chosen (not yet saved) picture is the source when one was chosen; a
// batch works on the picture Photrim1 holds, turned, without loading.
TEST_F(ImageMaking, ChosenPictureAndBatchPicture)
{
    editor.saveExtraLarge = true;
    editor.extraLarge = write("C:\\Photos\\big.jpg", quartersJpeg(1200, 600));
    MakeImagesFromExtraLarge(editor, db, lamps.id, "00_2", true, false);
    EXPECT_EQ(picture("C:\\Cat\\_Tlarge_\\00_2.jpg").size(), QSize(480, 240));

    editor.inBatch = true;
    ASSERT_EQ(editor.photrim.LoadFromJpg(editor.extraLarge), 0);
    editor.photrim.SetRotation(8);
    paths::deleteFile(editor.extraLarge);  // not read again: only its presence counts
    write(editor.extraLarge, "no picture");
    MakeImagesFromExtraLarge(editor, db, lamps.id, "ImgTemp", true, true);
    EXPECT_EQ(picture("C:\\Cat\\_Tlarge_\\ImgTemp.jpg").size(), QSize(240, 480));
    EXPECT_EQ(image::testing::cornerColours(picture("C:\\Cat\\_Tsmall_\\ImgTemp.jpg")), "BRYG");
    EXPECT_TRUE(editor.errorLines.empty());
}

// The sources of the thumbnail: the chosen large image, the stored one
// (whose absence is reported with its path), a material's chosen map.
TEST_F(ImageMaking, FromLargeSources)
{
    MakeImagesFromLarge(editor, db, lamps.id, "00_3");
    EXPECT_EQ(prompter.messageTexts(), (std::vector<std::string>{"Lost image " + lamps.path + "\\Large\\00_3.jpg"}));
    EXPECT_TRUE(editor.loaded.empty());

    write(lamps.path + "\\Large\\00_3.jpg", quartersJpeg(480, 360));
    MakeImagesFromLarge(editor, db, lamps.id, "00_3");
    EXPECT_EQ(editor.loaded, (std::vector<std::string>{"SmallItem C:\\Cat\\_Tsmall_\\00_3.jpg"}));

    editor.loaded.clear();
    editor.typeSel = 2;
    editor.saveMatImage = true;
    editor.sourceDir = "C:\\MAPS\\";
    editor.sourceName = "Oak.jpg";
    write("C:\\maps\\Oak.jpg", quartersJpeg(300, 300));
    MakeImagesFromLarge(editor, db, lamps.id, "00_4");
    EXPECT_EQ(editor.loaded, (std::vector<std::string>{"SmallMaterial C:\\Cat\\_Tsmall_\\00_4m.jpg"}));
    EXPECT_EQ(picture("C:\\Cat\\_Tsmall_\\00_4m.jpg").size(), QSize(90, 90));

    editor.saveMatImage = false;
    write(lamps.path + "\\00_5m.jpg", "not a picture");
    MakeImagesFromLarge(editor, db, lamps.id, "00_5");
    EXPECT_EQ(prompter.lastMessage().text, "Failed to load jpg\r\n" + lamps.path + "\\00_5m.jpg: not a JPEG picture");
    EXPECT_EQ(editor.loaded.size(), 1u);
}

// In a batch each failure is a line; only the missing category stops the
// batch. Outside a batch the same failures are boxes.
TEST_F(ImageMaking, BatchLinesAndBoxes)
{
    editor.inBatch = true;
    BatchFileName() = "pic1.jpg";
    MakeImagesFromExtraLarge(editor, db, 999, "ImgTemp", true, false);
    EXPECT_EQ(editor.errorLines, (std::vector<std::string>{"pic1.jpg Lost category Information"}));
    EXPECT_TRUE(editor.batchCancel);

    editor.batchCancel = false;
    editor.errorLines.clear();
    MakeImagesFromExtraLarge(editor, db, lamps.id, "ImgTemp", true, false);
    MakeImagesFromLarge(editor, db, 999, "ImgSmall");
    EXPECT_EQ(editor.errorLines, (std::vector<std::string>{"pic1.jpg Lost Image", "pic1.jpg Lost Range Information"}));
    EXPECT_TRUE(editor.batchCancel);
    EXPECT_TRUE(prompter.calls().empty());

    editor.inBatch = false;
    MakeImagesFromExtraLarge(editor, db, 999, "00_1", true, false);
    MakeImagesFromLarge(editor, db, 999, "00_1");
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{"lost category information", "lost category information"}));
    EXPECT_TRUE(editor.loaded.empty());
}

// A material picture within the class bounds is copied byte for byte; one
// pixel wider and it is reduced. Without LoadFirst the file the caller
// loaded is the copy's source.
TEST_F(ImageMaking, MaterialThumbnailCopiesOrReduces)
{
    TestMaterialWindow window;
    const std::string maps = "C:\\Cat\\maps";
    const std::string fits = write(maps + "\\CAT1.jpg", quartersJpeg(50, 40));
    MakeMaterialThumbnail(window, editor, maps, "CAT1", true);
    const std::string target = maps + "\\_TempSmall_\\CAT1.jpg";
    EXPECT_EQ(paths::readFile(target), paths::readFile(fits));
    EXPECT_EQ(window.shown, target);
    EXPECT_EQ(window.smallMatName, target);
    EXPECT_TRUE(window.smallMatSave && window.hasSmallMat && window.updateEnabled);

    window.matSaveFl = true;
    window.fullMatName = write("C:\\Photos\\wide.jpg", quartersJpeg(61, 40));
    MakeMaterialThumbnail(window, editor, maps, "CAT2", true);
    EXPECT_EQ(picture(maps + "\\_TempSmall_\\CAT2.jpg").size(), QSize(60, 39));

    const std::string chosen = write("C:\\Photos\\small.jpg", quartersJpeg(30, 30));
    ASSERT_EQ(editor.photrim.LoadFromJpg(chosen), 0);
    MakeMaterialThumbnail(window, editor, maps, "CAT3", false, chosen);
    EXPECT_EQ(paths::readFile(maps + "\\_TempSmall_\\CAT3.jpg"), paths::readFile(chosen));

    // A photograph that fits but lies on its side by its EXIF tag is
    // written upright, not copied.
    window.fullMatName = write("C:\\Photos\\side.jpg", image::testing::withExifOrientation(quartersJpeg(50, 40), 6));
    MakeMaterialThumbnail(window, editor, maps, "CAT5", true);
    EXPECT_EQ(picture(maps + "\\_TempSmall_\\CAT5.jpg").size(), QSize(40, 50));
    EXPECT_EQ(image::testing::cornerColours(picture(maps + "\\_TempSmall_\\CAT5.jpg")), "BRYG");

    window.fullMatName = "C:\\Photos\\gone.jpg";
    MakeMaterialThumbnail(window, editor, maps, "CAT4", true);
    EXPECT_EQ(prompter.messageTexts(), (std::vector<std::string>{"Failed to load C:\\Photos\\gone.jpg"}));
    EXPECT_FALSE(paths::exists(maps + "\\_TempSmall_\\CAT4.jpg"));

    RemoveTempSmallDir(maps);
    EXPECT_FALSE(paths::exists(maps + "\\_TempSmall_"));
    EXPECT_TRUE(paths::exists(fits));
    RemoveTempSmallDir(maps);  // nothing there: nothing happens
    EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(ImageMaking, ClearBatchImageEmptiesThePanel)
{
    ASSERT_EQ(editor.photrim.LoadFromJpg(write("C:\\Photos\\a.jpg", quartersJpeg(40, 20))), 0);
    ClearBatchImage(editor);
    EXPECT_FALSE(editor.photrim.holdsImage());
    EXPECT_FALSE(editor.turnButtons);
    EXPECT_EQ(editor.imageFileCaption, "");
}

}  // namespace
}  // namespace orv::attachments::testing
