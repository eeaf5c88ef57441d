#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testsupport/fakexdg.h"
#include "viewer/app/tests/browsefixture.h"
#include "viewer/app/tests/lampdownloads.h"

namespace ui = orv::ui;
using namespace orv::viewer;
using namespace orv::viewer::testing;

namespace {

constexpr const char* NoAssociation = "There is no program association for the file extension.";
constexpr const char* LaunchFailed = "The desktop failed to launch the application for this file.";
// Shown as it is, with no file or cause lines; the two texts above are completed by `box` in the
// second test.
constexpr const char* IsProgram = "This file is a program and is not opened. Save a copy instead.";

// Lamps with one item whose download page lists a price list in a
// sub-folder and a file of a type without a program; the desktop's tools
// are the recording stand-ins.
class ItemDownloads : public Browse {
protected:
    void SetUp() override
    {
        writeLampDownloads(cat, {R"("sub/file.pdf","Price list")", R"("data.odd","Raw data")"}, xdg);
        start();
        app->OnSelectLevel(0, 0);
    }
    orv::testing::FakeXdgTools xdg;
};

TEST_F(ItemDownloads, ThePageIsReadOnce)
{
    app->SelectTile(0);
    EXPECT_TRUE(panes.isEnabled(Button::ItemDownloads));
    app->ShowItemDownloads();
    EXPECT_EQ(panes.downloadNames, (std::vector<std::string>{"sub/file.pdf", "data.odd"}));
    EXPECT_EQ(panes.downloadTexts, (std::vector<std::string>{"Price list", "Raw data"}));
    EXPECT_TRUE(panes.downloadListShown);

    // With the page gone and the pane's names cleared, the two names can come back only from what
    // the first call kept.
    std::filesystem::remove(cat.dir.path() / "Searches/ProdDocs/D1.htm");
    panes.downloadNames.clear();
    app->ShowItemDownloads();
    EXPECT_EQ(panes.downloadNames.size(), 2u) << "kept from the first reading";

    // The call for this item must leave no names, although two were shown for the item before it.
    app->SelectTile(1);
    EXPECT_FALSE(panes.isEnabled(Button::ItemDownloads)) << "the second item has no download page";
    app->ShowItemDownloads();
    EXPECT_TRUE(panes.downloadNames.empty());
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ItemDownloads, OpeningThroughTheDesktop)
{
    const std::string root = cat.root();
    // Lies beside the download folder, not in it, so a name needs ".." to reach it.
    cat.file("secret.pdf", "%PDF");
    cat.file("DownLoad/setup.EXE", "MZ");
    // A document by its extension, but its contents start as a shell script does.
    cat.file("DownLoad/report.pdf", "#!/bin/sh\necho");
    const std::filesystem::path script = cat.dir.write("DownLoad/run.pdf", "%PDF");
    // The reverse case: the contents begin like a PDF, and the owner's execute permission alone
    // makes it a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    struct Row {
        const char* what;
        std::string name;
        std::string message;  // empty: opened, no message
    };
    // Each box names the file as it lies here and the cause.
    const auto box = [&](const char* text, const std::string& file, const std::string& cause) {
        return std::string(text) + "\r\n" + root + file + "\r\nCause: " + cause;
    };
    const std::string outside = "the name leads out of the download folder";
    // A name is joined to the download folder before it is judged. The absolute name therefore
    // becomes a path below DownLoad that does not exist, while the ".." and drive forms are
    // refused as leading out.
    const Row rows[] = {
        {"a document in a sub-folder", "sub/file.pdf", ""},
        {"a type without a program", "data.odd",
         box(NoAssociation, "DownLoad/data.odd", "no program is set for .odd files (application/x-odd)")},
        {"a missing file", "missing.pdf", box(LaunchFailed, "DownLoad/missing.pdf", "the file does not exist")},
        {"up and out of the catalogue", "../../x", box(LaunchFailed, "DownLoad/../../x", outside)},
        {"up to a file of the catalogue", "../secret.pdf", box(LaunchFailed, "DownLoad/../secret.pdf", outside)},
        // A leading separator after the folder's name is no root of its own.
        {"an absolute name", root + "secret.pdf",
         box(LaunchFailed, "DownLoad" + root + "secret.pdf", "the file does not exist")},
        {"a drive form", "Z:" + root + "secret.pdf", box(LaunchFailed, "DownLoad/Z:" + root + "secret.pdf", outside)},
        {"a Windows program", "setup.EXE", IsProgram},
        {"a script behind a document name", "report.pdf", IsProgram},
        {"an executable file", "run.pdf", IsProgram},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        app->OpenDownload(r.name);
        if (r.message.empty()) {
            EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
        } else {
            // Stops the test here if no box came, since the next lines read the last one.
            ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
            EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
            EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
        }
        // messages() also empties the prompter, so it comes after the checks above and leaves the
        // next row a fresh start.
        EXPECT_EQ(messages(), r.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.message});
    }
    // Ten names were tried and nine gave a box; a launch for one of those would show up as a
    // second call.
    const auto calls = xdg.opened(1);
    ASSERT_EQ(calls.size(), 1u) << "only the document was handed to xdg-open";
    // The name asked for was "sub/file.pdf"; the path handed over has the letter case
    // "Sub/File.pdf" and is the sole argument.
    EXPECT_EQ(calls[0], std::vector<std::string>{root + "DownLoad/Sub/File.pdf"});
}

}  // namespace
