// The item editor's pictures where they cannot be written: the category's
// picture folders without write permission (also for a root process, as CI
// runs) and a full disk (a small tmpfs in this program's own mount
// namespace). The box names the file or folder and the cause, and the item
// is not passed off as saved: the editor stays in its edit with the
// pictures chosen, and the next Update, once they can be written, stores
// them. Offscreen, with the scripted Prompter.

#include "authoring/items/frmproductaddedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "platform/image/tests/testimages.h"
#include "platform/testsupport/filefailures.h"
#include "platform/testsupport/readable.h"

namespace orv::items {
namespace {

// Before main, while the process has one thread.
const bool privateMounts = orv::testing::enterPrivateMountNamespace();

class PictureFailures : public orv::testing::ItemCatalogueTest {
protected:
    PictureFailures() : ItemCatalogueTest(1)
    {
        makeLampsCurrent();
        for (const char* sub : {"C:\\Cat\\Lamps\\large", "C:\\Cat\\Lamps\\small", "C:\\Photos"})
            paths::createDirectory(sub);
        lamp = stored("desk lamp", "00_0005", 2000);
        // A photograph of a camera's size.
        paths::writeFileAtomically(Photo, image::testing::quartersJpeg(2560, 1600));
    }
    ~PictureFailures() override
    {
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<frmProductAddEdit>();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The stored lamp in the editor's edit: Large (the photograph, reduced
    // when asked), then "< Lg" for its thumbnail.
    frmProductAddEdit& editWithPictures()
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        w.SelItem = lamp;
        w.Show();
        settle();
        w.chkEdit->setChecked(true);
        prompter.answerFile(Photo);
        prompter.answerMessage(ui::Answer::Yes);  // "Image too large ... Resize image?"
        w.cmdBrowseLarge->click();
        EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Cat\\_Tlarge_\\00_0005.jpg") << prompter.transcript();
        w.cmdFromLarge->click();
        EXPECT_EQ(w.SmallImageNameFromBrowse, "C:\\Cat\\_Tsmall_\\00_0005.jpg") << prompter.transcript();
        EXPECT_TRUE(w.SaveLarge && w.SaveSmall);
        return w;
    }
    std::string native(const char* path) { return paths::toNative(path); }
    // The editor after an Update the pictures did not survive: still in its
    // edit, the pictures chosen, nothing shown as saved.
    void expectStillEditing(frmProductAddEdit& w, const char* state)
    {
        EXPECT_TRUE(w.chkEdit->isChecked()) << state;
        EXPECT_TRUE(w.cmdUpdate->isEnabled()) << state;
        EXPECT_TRUE(w.ProductChanged) << state;
        EXPECT_FALSE(w.lstProductID->isEnabled()) << state;
        orv::testing::expectReadable(w, state);
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            w.grab().save(qEnvironmentVariable("ORV_SHOTS") + "/" + QString::fromUtf8(state) + ".png");
    }
    // The editor after an Update that stored everything: locked again.
    void expectSaved(frmProductAddEdit& w)
    {
        EXPECT_FALSE(w.chkEdit->isChecked());
        EXPECT_FALSE(w.SaveLarge);
        EXPECT_FALSE(w.SaveSmall);
        EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\large\\00_0005.jpg"));
        EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\small\\00_0005.jpg"));
    }

    static constexpr const char* Photo = "C:\\Photos\\desk lamp.jpg";
    std::int32_t lamp = 0;
};

// The catalogue folder writable, the category's large and small folders
// not: each picture's box names its file and "Permission denied"; the item
// stays in its edit; once the folders can be written, Update stores both
// pictures and ends the edit.
TEST_F(PictureFailures, UnwritablePictureFoldersAreToldAndTheItemStaysInItsEdit)
{
    frmProductAddEdit& w = editWithPictures();
    prompter.clear();
    {
        orv::testing::UnwritableFolder large(native("C:\\Cat\\Lamps\\large"));
        orv::testing::UnwritableFolder small(native("C:\\Cat\\Lamps\\small"));
        prompter.answerMessages({ui::Answer::OK, ui::Answer::OK});
        w.cmdUpdate->click();
        const std::vector<std::string> told = prompter.messageTexts();
        ASSERT_EQ(told.size(), 2u) << prompter.transcript();
        EXPECT_EQ(told[0],
                  "Path/File access error 75\r\n"
                  "Cannot create a file beside \"" + native("C:\\Cat\\Lamps\\small") + "/00_0005.jpg\": Permission denied\r\n"
                  "The thumbnail is not stored.");
        EXPECT_EQ(told[1],
                  "Path/File access error 75\r\n"
                  "Cannot create a file beside \"" + native("C:\\Cat\\Lamps\\large") + "/00_0005.jpg\": Permission denied\r\n"
                  "The large picture is not stored.");
        EXPECT_TRUE(w.SaveLarge);
        EXPECT_TRUE(w.SaveSmall);
        EXPECT_FALSE(paths::exists("C:\\Cat\\Lamps\\large\\00_0005.jpg"));
        EXPECT_FALSE(paths::exists("C:\\Cat\\Lamps\\small\\00_0005.jpg"));
        expectStillEditing(w, "item-editor-pictures-not-stored");
    }
    prompter.clear();
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
    expectSaved(w);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A disk that is full where the large picture goes: its box names the
// file and "No space left on device"; the thumbnail, which had room, is
// stored; the large picture waits for the next Update.
TEST_F(PictureFailures, AFullDiskIsToldAndTheLargePictureWaits)
{
    if (!privateMounts)
        GTEST_SKIP() << "no mount namespace of its own here (CAP_SYS_ADMIN) for a full disk";
    frmProductAddEdit& w = editWithPictures();
    prompter.clear();
    {
        orv::testing::FullDisk full(native("C:\\Cat\\Lamps\\large"), 16 * 1024);
        prompter.answerMessage(ui::Answer::OK);
        w.cmdUpdate->click();
        const std::vector<std::string> told = prompter.messageTexts();
        ASSERT_EQ(told.size(), 1u) << prompter.transcript();
        EXPECT_EQ(told[0].substr(0, 14), "Disk full 61\r\n") << told[0];
        EXPECT_NE(told[0].find("\"" + native("C:\\Cat\\Lamps\\large") +
                               "/00_0005.jpg\": No space left on device\r\n"
                               "The large picture is not stored."),
                  std::string::npos)
            << told[0];
        EXPECT_TRUE(w.SaveLarge);
        EXPECT_FALSE(w.SaveSmall);
        EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\small\\00_0005.jpg"));
        EXPECT_FALSE(paths::exists("C:\\Cat\\Lamps\\large\\00_0005.jpg"));
        expectStillEditing(w, "item-editor-disk-full");
    }
    prompter.clear();
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
    expectSaved(w);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
