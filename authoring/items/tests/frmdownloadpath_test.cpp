#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/frmdownloadpath.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::items {
namespace {

class DownloadPath : public ::testing::Test {
protected:
    DownloadPath()
    {
        core::resetAppState();
        paths::setDriveRoot('C', temp.path().string());
        paths::createDirectory("C:\\Cat");
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
    }
    ~DownloadPath() override
    {
        core::UnloadForm<FrmDownloadPath>();
        paths::removeDriveRoot('C');
        core::resetAppState();
    }
    orv::testing::TempDir temp;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use{prompter};
};

TEST_F(DownloadPath, PicksOrMakesAFolderBelowTheDownloadDirectory)
{
    const std::string root = "C:\\Cat\\DownLoad";
    prompter.answerMessages({ui::Answer::OK, ui::Answer::OK});
    QTimer::singleShot(0, [&] {
        auto* d = core::LoadedForm<FrmDownloadPath>();
        ASSERT_NE(d, nullptr);
        testing::expectReadable(*d);
        EXPECT_EQ(d->lblFname->text(), "f.zip");
        EXPECT_EQ(d->lstDocDirs->Path(), root);
        EXPECT_TRUE(paths::isDirectory(root));

        d->reject();  // Escape: the dialog stays
        EXPECT_TRUE(d->isVisible());

        d->lstDocDirs->setPath("C:\\Cat");  // above the root: back to it
        EXPECT_EQ(d->lstDocDirs->Path(), root);
        EXPECT_EQ(d->SelDir, root);

        for (const char* refused : {"my dir", ".."}) {
            SCOPED_TRACE(refused);
            d->txtNewDir->setText(refused);
            d->cmdNewDocDir->click();
            EXPECT_EQ(d->lstDocDirs->Path(), root);
        }
        EXPECT_EQ(paths::listDirectory(root, "*", paths::Directories).size(), 0u);

        d->txtNewDir->setText("sub");
        d->cmdNewDocDir->click();
        EXPECT_EQ(d->SelDir, root + "\\sub");
        EXPECT_TRUE(d->txtNewDir->text().isEmpty());

        // An existing name only moves the list.
        d->lstDocDirs->setPath(root);
        d->txtNewDir->setText("SUB");
        d->cmdNewDocDir->click();
        EXPECT_TRUE(paths::isDirectory(root + "\\sub"));
        EXPECT_EQ(paths::listDirectory(root, "*", paths::Directories).size(), 1u);
        d->cmdUse->click();
    });
    const auto chosen = FrmDownloadPath::ask(nullptr, "f.zip");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(paths::isDirectory(*chosen));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    EXPECT_EQ(prompter.calls().size(), 2u);

    QTimer::singleShot(0, [] { core::LoadedForm<FrmDownloadPath>()->cmdCancel->click(); });
    EXPECT_EQ(FrmDownloadPath::ask(nullptr, "f.zip"), std::nullopt);
}

}  // namespace
}  // namespace orv::items
