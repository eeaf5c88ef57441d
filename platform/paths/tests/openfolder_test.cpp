/*
 * Exercises OpenFolder on a real directory tree, with links and folder swaps made behind its back.
 * A Build folder is written through T:, and the results are read back by native path so that the
 * check does not depend on the code under test. Outside holds one known file that the planted
 * links lead to; its state shows whether a write went through a link. Writes come first, then
 * checkInPlace tells whether the folders are still where they were opened.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/tests/fixture.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

using Kind = paths::PathError::Kind;

// A file that cannot be opened reads as empty text, so a comparison with the expected content
// fails rather than throws.
std::string contentOf(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OpenFolderTest : public DriveT {
protected:
    void SetUp() override
    {
        DriveT::SetUp();
        fs::create_directories(native("Build/Products"));
        fs::create_directories(native("Outside"));
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test reads it.
        std::ofstream(native("Outside/victim.htm")) << "outside";
    }
    void link(const std::string& to, const std::string& at) { ASSERT_EQ(::symlink(native(to).c_str(), native(at).c_str()), 0); }
    // What lies where the links lead: untouched.
    void expectOutsideUntouched()
    {
        // The count catches a file newly made in Outside, the content check below one that was
        // overwritten.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(native("Outside")))
            ++entries;
        EXPECT_EQ(entries, 1u);
        EXPECT_EQ(contentOf(native("Outside/victim.htm")), "outside");
    }
};

// Files below the folder, in it and in its sub-folders by either
// separator: made, replaced in place, given a time and permissions; the
// status returned is the file's.
TEST_F(OpenFolderTest, WritesFilesBelowTheFolder)
{
    paths::OpenFolder folder(t("Build"));
    struct ::stat st = folder.writeFile("top.htm", "top");
    EXPECT_EQ(st.st_size, 3);
    folder.writeFile("Products\\P1.htm", "first");
    st = folder.writeFile("Products/P1.htm", "second, longer");
    EXPECT_EQ(contentOf(native("Build/top.htm")), "top");
    EXPECT_EQ(contentOf(native("Build/Products/P1.htm")), "second, longer");
    struct ::stat onDisk;
    ASSERT_EQ(::stat(native("Build/Products/P1.htm").c_str(), &onDisk), 0);
    // The same inode shows that the returned status belongs to the file now at that name, after
    // the second write.
    EXPECT_EQ(st.st_ino, onDisk.st_ino);
    EXPECT_EQ(st.st_size, onDisk.st_size);

    // The 5 nanoseconds are there to catch rounding: a time cut to microseconds would come back
    // with 0.
    const struct ::timespec when{1000000000, 5};
    st = folder.writeFile("notes.txt", "notes", &when, 0600);
    EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, when.tv_nsec);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // A copy keeps its source's time and permissions.
    st = folder.copyIn(t("Build\\notes.txt"), "Products\\notes.txt");
    EXPECT_EQ(contentOf(native("Build/Products/notes.txt")), "notes");
    EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, when.tv_nsec);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NO_THROW(folder.checkInPlace());

    // The doubled separator is refused here as an empty component, whereas containedPath collapses
    // it.
    for (const char* bad : {"", "..\\x.htm", "Products\\..\\..\\x.htm", "Products\\\\P.htm", "C:x.htm"})
        EXPECT_EQ(thrownKind([&] { folder.writeFile(bad, "x"); }), Kind::UnsafeName) << bad;
    // A missing sub-folder is reported, not created.
    EXPECT_EQ(thrownKind([&] { folder.writeFile("Missing\\P.htm", "x"); }), Kind::NotFound);
}

// A link at any name below the folder, or at the folder's own, is refused
// and never followed; a folder replaced after it was opened is still
// written where it was, and checkInPlace names it.
TEST_F(OpenFolderTest, FollowsNoLink)
{
    link("Outside", "Linked");
    EXPECT_EQ(thrownKind([&] { paths::OpenFolder(t("Linked")); }), Kind::AccessDenied);

    const struct {
        const char* what;
        std::function<void()> plant;
        const char* written;  // the file then written
        bool refused;         // by the write itself; else by checkInPlace
    } cases[] = {
        {"a link at a file's name", [&] { link("Outside/victim.htm", "Build/Products/P2.htm"); },
         "Products\\P2.htm", true},
        {"a link at a sub-folder's name before it is opened",
         [&] { link("Outside", "Build/Other"); }, "Other\\P1.htm", true},
        {"a sub-folder opened, then replaced by a link",
         [&] {
             fs::rename(native("Build/Products"), native("Build/Aside"));
             link("Outside", "Build/Products");
         },
         "Products\\P2.htm", false},
        {"a sub-folder opened, then replaced by another folder",
         [&] {
             fs::rename(native("Build/Products"), native("Build/Aside"));
             fs::create_directory(native("Build/Products"));
         },
         "Products\\P2.htm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a fresh Build. remove_all deletes a link itself and not its
        // target, so links left by the case before do not endanger Outside.
        fs::remove_all(native("Build"));
        fs::create_directories(native("Build/Products"));
        paths::OpenFolder folder(t("Build"));
        // This write makes the folder open Products before the plant step runs, which the two
        // replacement cases depend on. Other is not touched here, so its link is met on first
        // opening.
        folder.writeFile("Products\\P1.htm", "one");
        c.plant();
        if (c.refused) {
            EXPECT_EQ(thrownKind([&] { folder.writeFile(c.written, "two"); }), Kind::AccessDenied);
        } else {
            folder.writeFile(c.written, "two");
            // The rename moved the opened directory to Aside, and the write follows that directory
            // rather than the name Products.
            EXPECT_EQ(contentOf(native("Build/Aside/P2.htm")), "two") << "written where the folder went";
            try {
                folder.checkInPlace();
                ADD_FAILURE() << "the replaced folder is not named";
            } catch (const paths::PathError& e) {
                EXPECT_NE(std::string(e.what()).find("Products"), std::string::npos) << e.what();
            }
        }
        expectOutsideUntouched();
    }
}

}  // namespace
