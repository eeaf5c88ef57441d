/*
 * Drives the download folder dialog and the adding of a download file through their real widgets,
 * on a C: drive mapped to a temporary directory. Both dialogs block their caller, so each test
 * queues its clicks on a timer before the call, and the clicks run inside the dialog's own event
 * loop. Message boxes and the file choice are answered from a scripted prompter, whose count of
 * unscripted calls must stay zero. The first test looks at the folder dialog alone, the second at
 * the whole path from a chosen file to the stored copy and its listed name.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/attachments/downloads.h"
#include "authoring/core/appstate.h"
#include "authoring/items/attachmentdialogs.h"
#include "authoring/items/frmfilerename.h"
#include "authoring/schema/blank.h"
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
    // The drive root has to be mapped before the first C: path is used. CatDrive and CatDir
    // together name C:\Cat, the parent of the DownLoad folder the tests expect.
    DownloadPath()
    {
        core::resetAppState();
        paths::setDriveRoot('C', temp.path().string());
        paths::createDirectory("C:\\Cat");
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
    }
    // Runs before the members are destroyed, so the form and the C: mapping are gone before the
    // temporary directory is.
    ~DownloadPath() override
    {
        core::UnloadForm<FrmDownloadPath>();
        paths::removeDriveRoot('C');
        core::resetAppState();
    }
    orv::testing::TempDir temp;
    // Declared before the scope that refers to it, and so destroyed after it.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use{prompter};
};

TEST_F(DownloadPath, PicksOrMakesAFolderBelowTheDownloadDirectory)
{
    const std::string root = "C:\\Cat\\DownLoad";
    // One OK for each of the two refused names below; the call count of 2 at the end shows that
    // nothing else asked.
    prompter.answerMessages({ui::Answer::OK, ui::Answer::OK});
    QTimer::singleShot(0, [&] {
        auto* d = core::LoadedForm<FrmDownloadPath>();
        ASSERT_NE(d, nullptr);
        orv::testing::expectReadable(*d);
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
        // Neither refused name left a folder behind.
        EXPECT_EQ(paths::listDirectory(root, "*", paths::Directories).size(), 0u);

        d->txtNewDir->setText("sub");
        d->cmdNewDocDir->click();
        EXPECT_EQ(d->SelDir, root + "\\sub");
        EXPECT_TRUE(d->txtNewDir->text().isEmpty());

        // An existing name only moves the list.
        d->lstDocDirs->setPath(root);
        // Differs from the existing "sub" only in case, so it counts as the same folder and the
        // count stays 1.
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

    // Unlike Escape, Cancel does end the dialog, and the caller gets no path.
    QTimer::singleShot(0, [] { core::LoadedForm<FrmDownloadPath>()->cmdCancel->click(); });
    EXPECT_EQ(FrmDownloadPath::ask(nullptr, "f.zip"), std::nullopt);
}

// A download host that only lists.
struct ListHost : attachments::DownloadHost {
    std::vector<std::string> names;
    void clearDownloads() override { names.clear(); }
    // Keeps the text only; the file number is dropped, and downloadFileNo answers 0 for every row.
    void addDownload(const std::string& text, std::int32_t) override { names.push_back(text); }
    int downloadCount() const override { return static_cast<int>(names.size()); }
    std::string downloadText(int i) const override { return names.at(i); }
    std::int32_t downloadFileNo(int) const override { return 0; }
    int downloadIndex() const override { return -1; }
    void selectDownload(int) override {}
    std::string downloadDescription() const override { return {}; }
    void setDownloadDescription(const std::string&) override {}
    void setDownloadDescriptionEnabled(bool) override {}
    void setDescriptionButtonsEnabled(bool) override {}
    void setDeleteDownloadEnabled(bool) override {}
};

TEST_F(DownloadPath, ALongNamedFileFromOutsideThroughTheDialogs)
{
    schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
    auto db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
    // A name of 64 characters with its extension, long enough to bring up the rename dialog.
    const std::string source = "C:\\out\\" + std::string(60, 'a') + ".zip";
    paths::createDirectories("C:\\out");
    paths::writeFileAtomically(source, "zip");
    prompter.answerFile(source);

    // Each turn of the event loop answers whichever dialog is showing.
    QTimer driver;
    // Repeats, where a single shot would serve only the first of the two dialogs.
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [] {
        // Visibility decides, since a form can be loaded without being on screen.
        if (auto* r = core::LoadedForm<FrmFileRename>(); r && r->isVisible()) {
            r->txtNewName->setText("short");
            r->cmdRename->click();
        } else if (auto* p = core::LoadedForm<FrmDownloadPath>(); p && p->isVisible()) {
            p->txtNewDir->setText("manuals");
            p->cmdNewDocDir->click();
            p->cmdUse->click();
        }
    });
    driver.start();
    ListHost host;
    AttachmentDialogs dialogs(nullptr);
    attachments::AddDownloadFile(db, host, attachments::AttachLevel::Catalogue, dialogs);
    driver.stop();

    // The listed name is relative to the download directory: C:\Cat\DownLoad\manuals\short.zip
    // gives manuals\short.zip. The typed "short" got the source's extension back.
    EXPECT_EQ(host.names, std::vector<std::string>{"manuals\\short.zip"});
    EXPECT_EQ(paths::readFile("C:\\Cat\\DownLoad\\manuals\\short.zip"), "zip");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    // The fixture unloads only the folder dialog, so this form is unloaded here.
    core::UnloadForm<FrmFileRename>();
    db.close();
}

}  // namespace
}  // namespace orv::items
