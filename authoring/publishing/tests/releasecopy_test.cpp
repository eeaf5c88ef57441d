/*
 * Copies a small catalogue into a release folder and checks which files arrive, under which names,
 * and which are left out. The fixture sets up the least a release needs, each test adds files and
 * rows, runs the copy and lists the target folder. A release goes only into a folder without
 * files, so a second run in the same test needs a new target. Further tests call the helpers for
 * directory trees, setup texts and the empty master database directly.
 */
#include "authoring/publishing/releasecopy.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/core/viewerplace.h"
#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/tables.h"
#include "platform/process/process.h"
#include "shared/publishrecord/publishrecord.h"

namespace orv::publishing {
namespace {

// The catalogue C:\Cat with its web page for the CD, one category "Lamps"
// (C:\Cat\Lamps) and the release folder C:\Rel.
class ReleaseCopy : public orv::testing::PublishingTest {
protected:
    // Without the web page a release is refused, so it is made here for all tests; the refusal
    // test takes it away again. The registry paths place the master folder at C:\Master and give
    // the database its name, "manufact", which the last test relies on.
    ReleaseCopy()
    {
        file("_Release_\\CD\\lamps.htm");
        lamps = placedCategory("Lamps", "01", "#\\Lamps");
        paths::createDirectory("C:\\Cat\\Lamps");
        paths::createDirectory("C:\\Rel");
        core::appState().RegPaths = {"C", "Master", "manufact", ""};
    }

    // A file below the catalogue folder, with its folders.
    void file(const std::string& relative, const std::string& bytes = "x")
    {
        // A relative name may climb out of the catalogue: "..\Other\large\E1.jpg" lands in
        // C:\Other, which one test uses on purpose.
        const std::string path = "C:\\Cat\\" + relative;
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, bytes);
    }
    // The name serves as part number and as file stem, so the images of "N1" are files such as
    // large\N1.jpg. The kind decides which files belong to the item; 3000 is a movie.
    std::int32_t product(std::int32_t rangeId, const std::string& dbName, std::int32_t kind)
    {
        const std::int32_t id = item(rangeId, dbName);
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)});
        rs.edit();
        rs.setField("DbName", dbName);
        rs.setField("Kind", kind);
        rs.update();
        return id;
    }
    ReleaseOutcome release(std::int32_t pubSetId = 0, const std::string& to = "C:\\Rel\\")
    {
        return CopyCatalogueForRelease(db, to, pubSetId, status);
    }
    // The names in a release folder, as on disk.
    std::vector<std::string> listed(const std::string& folder, unsigned kinds = paths::Files)
    {
        // The folder is appended as it stands, so it is empty for the root or begins with a
        // backslash.
        return paths::listDirectory("C:\\Rel" + folder, "*", kinds);
    }
    using Names = std::vector<std::string>;

    std::int32_t lamps = 0;
};

// The refusals are tried one after another, each needing the cause of the one before removed. A
// refused release must leave the target as it was, not even creating it.
TEST_F(ReleaseCopy, RefusalsBeforeAnythingIsCopied)
{
    product(lamps, "L1", 1);
    paths::removeTree("C:\\Cat\\_Release_\\CD");
    EXPECT_EQ(release(0, "C:\\Rel\\New"), ReleaseOutcome::NoWebPage);
    EXPECT_FALSE(paths::exists("C:\\Rel\\New"));
    EXPECT_EQ(ReleaseRefusalText(ReleaseOutcome::NoWebPage),
              "Before copying an HTML web page should first be created using the \"Set Params for o|v Java viewer "
              "on CD\" function This allows users on non-Windows machines to view your catalogue\r\n"
              "Create the web page it before copying for CD release");
    // Puts the web page back, so the next refusal can only come from the target folder.
    file("_Release_\\CD\\lamps.htm");

    paths::writeFileAtomically("C:\\Rel\\old.txt", "x");
    EXPECT_EQ(release(), ReleaseOutcome::NotClean);
    EXPECT_EQ(ReleaseRefusalText(ReleaseOutcome::NotClean), "Copy To Clean Directory Only ");
    EXPECT_EQ(listed(""), Names{"old.txt"});

    // A folder holding only sub-folders is clean; a new one is created lower-cased.
    paths::deleteFile("C:\\Rel\\old.txt");
    paths::createDirectory("C:\\Rel\\Older");
    // Only files make a target unclean; the sub-folder "Older" doesn't count.
    EXPECT_EQ(release(), ReleaseOutcome::Finished);
    EXPECT_EQ(status.text, "Finished Copying for CD");
    paths::createDirectory("C:\\Fresh");
    EXPECT_EQ(release(0, "C:\\Fresh\\Disc1"), ReleaseOutcome::Finished);
    EXPECT_EQ(paths::listDirectory("C:\\Fresh", "*", paths::Directories), Names{"disc1"});

    // The category and the web page are still there, so it is the lack of items alone that gives
    // this outcome.
    deleteRows("SELECT * FROM tblProduct");
    paths::createDirectory("C:\\Empty");
    EXPECT_EQ(release(0, "C:\\Empty"), ReleaseOutcome::NoItems);
}

// Spreads one item's files over folders and names in mixed case and checks that the release holds
// them in lower case. Drawings of components and files outside the item's folder must stay behind.
TEST_F(ReleaseCopy, ItemFilesByKindInLowerCase)
{
    product(lamps, "N1", 1);
    file("Lamps\\large\\N1.jpg", "jpeg");
    // A second large image beside the jpg; only the jpg is expected in the release.
    file("Lamps\\large\\N1.BMP", "bmp");
    file("Lamps\\small\\N1.GIF", "gif");
    file("Lamps\\AcadR13\\N1z.dwg", "dwg");
    file("Lamps\\acadr13\\cmpnts\\part.dwg", "component");
    file("Lamps\\ExtraLge\\N1.jpg", "xl");
    file("Lamps\\Clip.AVI", "movie");
    file("Secret.avi", "not for the release");
    addRow("tblMovieFile", {{"ProductID", product(lamps, "M1", 3000)}, {"FileName", "Clip.AVI"}});
    // From C:\Cat\Lamps this name leads to the Secret.avi made above. The file exists, so its
    // absence from the release means the name was refused, not that nothing was found.
    addRow("tblMovieFile", {{"ProductID", product(lamps, "M2", 3000)}, {"FileName", "..\\Secret.avi"}});

    ASSERT_EQ(release(), ReleaseOutcome::Finished) << status.text;
    EXPECT_EQ(listed("\\lamps\\large"), Names{"n1.jpg"});
    EXPECT_EQ(paths::readFile("C:\\Rel\\lamps\\large\\n1.jpg"), "jpeg");
    EXPECT_EQ(listed("\\lamps\\small"), Names{"n1.gif"});
    EXPECT_EQ(listed("\\lamps\\acadr13"), Names{"n1z.dwg"});
    EXPECT_TRUE(listed("\\lamps\\acadr13", paths::Directories).empty());  // no component drawings
    EXPECT_EQ(listed("\\lamps\\extralge"), Names{"n1.jpg"});
    EXPECT_EQ(listed("\\lamps"), Names{"clip.avi"});
    EXPECT_FALSE(paths::exists("C:\\Rel\\secret.avi"));
    // The fixed folders are created even when empty: no document or download is linked in this
    // catalogue.
    EXPECT_EQ(listed("", paths::Directories), (Names{"_ovview_", "documents", "download", "flatfiledb", "help",
                                                      "lamps", "searches"}));
}

// A release of set 3 has to take FlatFileDb3 and Searches3, yet store them under the plain names
// without the number. Both search databases exist here with different text, so a mix-up shows in
// the content.
TEST_F(ReleaseCopy, SetReleaseTakesItsOwnSearchesAndDownloads)
{
    addRow("tblPublishingSets", {{"PubSetId", 3}, {"SetName", "Trade"}, {"SeekmillState", 2}});
    product(lamps, "N1", 1);
    file("FlatFileDb3\\tblkeyword.tbl", "set words");
    file("FlatFileDb\\tblkeyword.tbl", "all words");
    file("Searches3\\Ranges\\TopRanges.htm", "set pages");
    // The set's publish records, the search database's naming its list
    // pages.
    namespace pr = publishrecord;
    // The pages must be in place before their record is written, and this record must come first,
    // since its id goes into the search database's record.
    const pr::Record pages = pr::WriteFolderRecord(paths::toNative("C:\\Cat\\Searches3"), {});
    pr::WriteFolderRecord(paths::toNative("C:\\Cat\\FlatFileDb3"), {}, pages.id);
    file("Download\\Manuals\\Kit.pdf", "kit");
    // In the download folder but linked to no category, so it must not be copied.
    file("Download\\other.pdf", "not linked");
    addRow("tblDownloadFiles", {{"FileNo", 1}, {"FileName", "Manuals/Kit.pdf"}});
    // Seen from the download folder this leads to C:\x, in the source as in the target. The
    // release passes over such a name and still finishes, unlike the missing Gone.pdf further
    // down, which ends it.
    addRow("tblDownloadFiles", {{"FileNo", 2}, {"FileName", "..\\..\\x"}});
    addRow("tblRangeDownloads", {{"RangeID", lamps}, {"FileNo", 1}});
    addRow("tblRangeDownloads", {{"RangeID", lamps}, {"FileNo", 2}});

    ASSERT_EQ(release(3), ReleaseOutcome::Finished) << status.text;
    EXPECT_EQ(paths::readFile("C:\\Rel\\flatfiledb\\tblkeyword.tbl"), "set words");
    // The download folder shows a capital here, where files were copied into it; the folders and
    // files below it are in lower case.
    EXPECT_EQ(listed("", paths::Directories), (Names{"_ovview_", "documents", "Download", "flatfiledb", "help",
                                                      "lamps", "searches"}));
    EXPECT_EQ(listed("\\searches\\ranges"), Names{"topranges.htm"});
    EXPECT_EQ(listed("\\Download", paths::Files | paths::Directories), Names{"manuals"});
    EXPECT_EQ(listed("\\Download\\manuals"), Names{"kit.pdf"});
    EXPECT_FALSE(paths::exists("C:\\x"));
    // The records travel with their folders and still describe them, the
    // names in lower case.
    const pr::FolderRecord lists = pr::ReadFolderRecord(paths::toNative("C:\\Rel\\searches"));
    const pr::FolderRecord search = pr::ReadFolderRecord(paths::toNative("C:\\Rel\\flatfiledb"));
    ASSERT_EQ(lists.state, pr::FolderRecord::State::Whole);
    ASSERT_EQ(search.state, pr::FolderRecord::State::Whole);
    // An empty text means the two records belong together: the search database's record still
    // names the id of the list pages' record after the copy.
    EXPECT_EQ(pr::CompanionFault(search, lists, "flatfiledb", "searches"), "");
    // The entry was made as Ranges/TopRanges.htm; the released record has to use the lower-case
    // name while the digest of the content stays the same.
    const std::optional<pr::Entry> top = lists.record.find("ranges/topranges.htm");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->digest, pr::DigestOf("set pages"));

    // A listed file that is missing ends the release with its failure.
    addRow("tblDownloadFiles", {{"FileNo", 3}, {"FileName", "Gone.pdf"}});
    addRow("tblRangeDownloads", {{"RangeID", lamps}, {"FileNo", 3}});
    // C:\Rel holds the first release and would be refused as not clean, so this one gets a folder
    // of its own.
    paths::createDirectory("C:\\Rel2");
    EXPECT_THROW(release(3, "C:\\Rel2"), paths::PathError);
    EXPECT_NE(status.text, "Finished Copying for CD");
}

// A category folder or a material's map that lies outside the catalogue is skipped, and the
// release still finishes with everything else.
TEST_F(ReleaseCopy, NamesThatLeaveTheirRootsAreNotCopied)
{
    product(lamps, "N1", 1);
    // A category stored outside the catalogue folder.
    const std::int32_t outside = placedCategory("Elsewhere", "02", "C:\\Other");
    product(outside, "E1", 1);
    // The image really exists at C:\Other\large, so only the place of the folder can keep it out.
    file("..\\Other\\large\\E1.jpg");
    file("maps\\oak.jpg", "oak");
    // File type 3 stands for jpg, so the name "oak" leads to maps\oak.jpg.
    addRow("tblMaterialPart", {{"MaterialID", 1}, {"MapType", 1}, {"FileName", "oak"}, {"FileType", 3}});
    addRow("tblMaterialPart", {{"MaterialID", 2}, {"MapType", 1}, {"FileName", "..\\..\\..\\etc"}, {"FileType", 3}});

    ASSERT_EQ(release(), ReleaseOutcome::Finished) << status.text;
    EXPECT_FALSE(paths::exists("C:\\Rel\\Other"));
    EXPECT_EQ(listed("", paths::Directories), (Names{"_ovview_", "documents", "download", "flatfiledb", "help",
                                                      "lamps", "maps", "searches"}));
    EXPECT_EQ(listed("\\maps"), Names{"oak.jpg"});
}

// Files from the release folder, its CD folder and the catalogue's root all land in the root of
// the release. The help pages go to "help", while the "web" folder and the .bak file are left
// behind.
TEST_F(ReleaseCopy, ReleasePagesHelpAndTheViewerProgram)
{
    product(lamps, "N1", 1);
    file("_Release_\\ovview", "#!/bin/sh\n");
    ::chmod(paths::toNative("C:\\Cat\\_Release_\\ovview").c_str(), 0755);
    file("_Release_\\Readme.TXT");
    file("_Release_\\old.bak");
    file("_Release_\\web\\page.htm");
    file("_Release_\\javahelp\\Help.htm");
    file("Contacts.htm");
    file("Cover.JPG");
    file("emailcontrol.txt");

    ASSERT_EQ(release(), ReleaseOutcome::Finished) << status.text;
    // The complete list, so it also proves that old.bak wasn't copied.
    EXPECT_EQ(listed(""), (Names{"contacts.htm", "cover.jpg", "emailcontrol.txt", "lamps.htm", "ovview",
                                 "readme.txt"}));
    struct stat st {};
    ASSERT_EQ(::stat(paths::toNative("C:\\Rel\\ovview").c_str(), &st), 0);
    // The program was made executable above, and the copy has to keep that permission or it
    // couldn't be started from the release.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(listed("\\help"), Names{"help.htm"});
    EXPECT_FALSE(paths::exists("C:\\Rel\\web"));
}

// The catalogue folder's viewer is a link to the installed program; the
// release gets a real, runnable copy, so it opens anywhere with its own
// viewer. Without a viewer in the catalogue folder the installed one goes.
TEST_F(ReleaseCopy, TheReleaseCarriesARunnableViewer)
{
    namespace fs = std::filesystem;
    product(lamps, "N1", 1);
    ASSERT_EQ(core::PlaceViewer("C:\\Cat", ORV_VIEWER_PROGRAM), core::ViewerPlaced::Linked);
    ASSERT_TRUE(fs::is_symlink(paths::toNative("C:\\Cat\\ovview")));

    ASSERT_EQ(release(), ReleaseOutcome::Finished) << status.text;
    const fs::path released = paths::toNative("C:\\Rel\\ovview");
    // Both checks are needed: is_regular_file follows a link and would be true for a link to the
    // program as well.
    EXPECT_FALSE(fs::is_symlink(released));
    EXPECT_TRUE(fs::is_regular_file(released));
    EXPECT_EQ(fs::file_size(released), fs::file_size(ORV_VIEWER_PROGRAM));
    EXPECT_TRUE(paths::isFile("C:\\Rel\\_ovview_\\index.htm"));
    // "-Automation" ends the viewer at once: it runs.
    EXPECT_TRUE(process::runProgram(released.string(), {"-Automation"}).succeeded());

    // With the link gone the release has to fall back on the installed viewer, which is set just
    // before the second copy and unset after it so that no later test finds it.
    fs::remove(paths::toNative("C:\\Cat\\ovview"));
    paths::createDirectory("C:\\Rel2");
    core::setInstalledViewer(ORV_VIEWER_PROGRAM);
    ASSERT_EQ(release(0, "C:\\Rel2\\"), ReleaseOutcome::Finished) << status.text;
    core::setInstalledViewer({});
    EXPECT_FALSE(fs::is_symlink(paths::toNative("C:\\Rel2\\ovview")));
    EXPECT_TRUE(paths::isFile("C:\\Rel2\\ovview"));
}

TEST_F(ReleaseCopy, CopyDirectoryTreeKeepsTheShapeInLowerCase)
{
    file("Tree\\A.txt");
    file("Tree\\a.BAK");
    file("Tree\\Sub\\Deeper\\B.Doc");
    CopyDirectoryTree("C:\\Cat\\Tree", "C:\\Rel\\Copy", status);
    EXPECT_EQ(listed("", paths::Directories), Names{"copy"});
    EXPECT_EQ(listed("\\copy"), Names{"a.txt"});
    EXPECT_EQ(listed("\\copy\\sub\\deeper"), Names{"b.doc"});
    // A missing source still leaves its (empty) target.
    CopyDirectoryTree("C:\\Cat\\Nothing", "C:\\Rel\\Empty", status);
    EXPECT_TRUE(paths::isDirectory("C:\\Rel\\empty"));
}

// Both helpers read from the master folder given in the fixture's registry paths, C:\Master.
TEST_F(ReleaseCopy, NewMasterDatabaseAndSetupTexts)
{
    paths::createDirectories("C:\\Master\\setuptxt");
    paths::writeFileAtomically("C:\\Master\\setuptxt\\Licence.TXT", "terms");
    CopySetupTextFiles("C:\\Rel", status);
    EXPECT_EQ(listed(""), Names{"licence.txt"});
    EXPECT_EQ(status.text, "Finished Copying");

    EXPECT_FALSE(CreateNewMasterDatabase("C:\\Rel", status));  // no template
    EXPECT_FALSE(paths::exists("C:\\Rel\\manufact.mdb"));
    // The template is "Blank" followed by the master database's name. The copy drops that prefix,
    // so Blankmanufact.mdb becomes manufact.mdb.
    paths::writeFileAtomically("C:\\Master\\Blankmanufact.mdb", "blank");
    EXPECT_TRUE(CreateNewMasterDatabase("C:\\Rel\\", status));
    EXPECT_EQ(paths::readFile("C:\\Rel\\manufact.mdb"), "blank");
    EXPECT_EQ(status.text, "Blankmanufact.mdb");

    // A folder that holds a database already gets nothing.
    paths::createDirectory("C:\\Multi");
    // A database under another name, with its extension in capitals, is enough to stop the copy.
    // The template exists by now, so a missing one can't be the reason, and the call still returns
    // true.
    paths::writeFileAtomically("C:\\Multi\\Other.MDB", "other");
    EXPECT_TRUE(CreateNewMasterDatabase("C:\\Multi", status));
    EXPECT_EQ(paths::listDirectory("C:\\Multi"), Names{"Other.MDB"});
}

}  // namespace
}  // namespace orv::publishing
