/*
 * Exercises the file operations on a real temporary folder mapped to T: queries, creating,
 * copying, renaming, atomic writes, swapping and removal. A typical test lays out files natively
 * through dir, calls the operation with a Windows-form name in another case, and reads the folder
 * back natively to see which spelling and bytes are there. Failures are compared by
 * PathError::Kind, often followed by a check that the old contents survived. Letters mapped
 * besides T, and process limits, must be put back before a test ends.
 */
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/paths/tests/fixture.h"

using orv::paths::PathError;
namespace paths = orv::paths;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Every entry of a native folder, hidden ones included.
Names entries(const fs::path& folder)
{
    Names out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // directory_iterator promises no order. Sorting is by byte, so capitals come first: "New.htm"
    // stands before "list.htm" in the expected lists.
    std::sort(out.begin(), out.end());
    return out;
}

void setMtime(const std::string& native, time_t seconds, long nanos)
{
    // The first slot is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanos}};
    // ASSERT_EQ returns from the enclosing function, which therefore must be void. A failure here
    // is recorded but does not stop the calling test.
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
}

}  // namespace

TEST_F(DriveT, QueriesNeverThrow)
{
    dir.write("Cat/a.txt", "12345");
    EXPECT_TRUE(paths::exists(t("CAT\\A.TXT")));
    EXPECT_TRUE(paths::isFile(t("cat\\a.txt")));
    EXPECT_FALSE(paths::isDirectory(t("cat\\a.txt")));
    EXPECT_TRUE(paths::isDirectory(t("cat")));
    EXPECT_TRUE(paths::isDirectory("T:"));
    // A missing file, an unmapped drive, a relative name and an empty text all answer false.
    // fileSize and readFile have no such neutral answer and throw instead.
    for (const char* p : {"T:\\cat\\b.txt", "Q:\\x", "relative", ""}) {
        EXPECT_FALSE(paths::exists(p)) << p;
        EXPECT_FALSE(paths::isFile(p)) << p;
        EXPECT_FALSE(paths::isDirectory(p)) << p;
    }
    EXPECT_EQ(paths::fileSize(t("cat\\A.txt")), 5u);
    EXPECT_EQ(thrownKind([this] { paths::fileSize(t("cat\\b.txt")); }), PathError::Kind::NotFound);
    EXPECT_EQ(paths::readFile(t("Cat\\a.TXT")), "12345");
    // A folder exists, so reading it as a file is an IoError and not NotFound.
    EXPECT_EQ(thrownKind([this] { paths::readFile(t("cat")); }), PathError::Kind::IoError);
}

TEST_F(DriveT, SameFileByNameOrByDisk)
{
    dir.write("Cat/a.jpg", "1");
    dir.write("Cat/b.jpg", "1");
    fs::create_directories(native("Cat/sub"));
    paths::setDriveRoot('U', native("Cat"));
    struct Row { const char* what; std::string a, b; bool same; };
    // Two names that differ only in case are the same even if nothing is on disk. Otherwise the
    // entries themselves decide, which lets U: and T: meet in one file. Equal content is not
    // enough, and neither empty names nor folders ever match here.
    const Row rows[] = {
        {"spelled alike but for case", t("Cat\\a.jpg"), t("CAT\\A.JPG"), true},
        {"alike, not on disk", t("Cat\\gone.jpg"), t("cat\\GONE.jpg"), true},
        {"another drive onto the folder", t("Cat\\a.jpg"), "U:\\A.jpg", true},
        {"through a dot-dot", t("Cat\\sub\\..\\a.jpg"), t("cat\\a.jpg"), true},
        {"equal content, other files", t("Cat\\a.jpg"), t("Cat\\b.jpg"), false},
        {"one missing", t("Cat\\a.jpg"), "U:\\gone.jpg", false},
        {"empty", "", "", false},
        {"a folder", t("Cat\\sub"), "U:\\sub\\", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(paths::sameFile(r.a, r.b), r.same) << r.what;
    // EXPECT does not leave the test, so this line is reached even after a row has failed.
    paths::removeDriveRoot('U');
}

TEST_F(DriveT, FolderExistingInAnotherCaseIsReused)
{
    fs::create_directories(native("Cat/small"));
    // False means that the folder was already there. On a disk that tells case apart, a plain
    // create would have put "Small" beside "small".
    EXPECT_FALSE(paths::createDirectory(t("CAT\\Small")));
    EXPECT_EQ(entries(native("Cat")), Names{"small"});

    // Only New and Deep are made; the existing part of the path is entered under its disk
    // spelling. Asking again in another case returns false.
    EXPECT_TRUE(paths::createDirectories(t("cat\\SMALL\\New\\Deep")));
    EXPECT_EQ(entries(native("Cat")), Names{"small"});
    EXPECT_TRUE(fs::is_directory(native("Cat/small/New/Deep")));
    EXPECT_FALSE(paths::createDirectories(t("CAT\\small\\new\\deep")));

    EXPECT_TRUE(paths::createDirectory(t("cat\\Large")));
    EXPECT_EQ(entries(native("Cat")), (Names{"Large", "small"}));
}

TEST_F(DriveT, CreateDirectoryFailures)
{
    dir.write("Cat/file", "x");
    // A file in the way is AlreadyExists, both as the last component and in the middle of the
    // path. createDirectory makes one level only, so a missing parent is NotFound.
    EXPECT_EQ(thrownKind([this] { paths::createDirectory(t("cat\\FILE")); }), PathError::Kind::AlreadyExists);
    EXPECT_EQ(thrownKind([this] { paths::createDirectories(t("cat\\file\\sub")); }), PathError::Kind::AlreadyExists);
    EXPECT_EQ(thrownKind([this] { paths::createDirectory(t("missing\\sub")); }), PathError::Kind::NotFound);
    EXPECT_EQ(thrownKind([] { paths::createDirectories("Q:\\a"); }), PathError::Kind::InvalidDrive);
}

// A failure names its paths as this machine knows them: a box that shows
// the message never shows "T:\..." for a file the author finds under /tmp.
TEST_F(DriveT, FailuresNameTheLocalPath)
{
    dir.write("Cat/file", "x");
    // Returns a text in either case, so a call that fails to throw shows up as an ordinary
    // mismatch in its row.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const PathError& e) {
            return std::string(e.what());
        }
        return std::string("nothing thrown");
    };
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string want;
    };
    // The copy names one file in two spellings. The expected text shows that copying onto itself
    // is reported ahead of the existing target, although overwriting is off.
    const Row rows[] = {
        {"a missing file read", [this] { paths::readFile(t("Cat\\none.txt")); },
         "Cannot open \"" + native("Cat") + "/none.txt\": No such file or directory"},
        {"a copy onto an existing file", [this] { paths::copyFile(t("cat\\FILE"), t("Cat\\file"), false); },
         "Cannot copy \"" + native("Cat/file") + "\" onto itself"},
        {"a file in the way of a folder", [this] { paths::createDirectory(t("cat\\FILE")); },
         "A file holds the folder name of \"" + native("Cat/file") + "\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(message(r.call), r.want);
    }
    // A path that has no native form is shown as it came in, without an exception.
    EXPECT_EQ(paths::shownPath(t("cat\\file")), native("Cat/file"));
    EXPECT_EQ(paths::shownPath("Q:\\a"), "Q:\\a") << "an unmapped drive as given";
    EXPECT_EQ(paths::shownPath("/already/native"), "/already/native");
}

TEST_F(DriveT, CaseOnlyRenameReallyRenames)
{
    fs::create_directories(native("Cat/small"));
    dir.write("Cat/small/a.jpg", "x");
    // Looked up without regard to case, the target finds the source itself. That must neither
    // count as a name already taken nor turn the call into a no-op.
    paths::renamePath(t("cat\\small"), t("cat\\Small"));
    EXPECT_EQ(entries(native("Cat")), Names{"Small"});
    paths::renamePath(t("cat\\small\\a.jpg"), t("cat\\small\\A.JPG"));
    EXPECT_EQ(entries(native("Cat/Small")), Names{"A.JPG"});
}

TEST_F(DriveT, RenameMovesButNeverReplaces)
{
    dir.write("Cat/a.txt", "a");
    dir.write("Cat/b.txt", "b");
    fs::create_directories(native("Other"));
    // "B.TXT" is taken by b.txt. A plain POSIX rename would replace a file at the target without
    // notice, so both contents are checked.
    EXPECT_EQ(thrownKind([this] { paths::renamePath(t("cat\\a.txt"), t("cat\\B.TXT")); }), PathError::Kind::AlreadyExists);
    EXPECT_EQ(dir.read("Cat/a.txt"), "a");
    EXPECT_EQ(dir.read("Cat/b.txt"), "b");

    paths::renamePath(t("cat\\a.txt"), t("OTHER\\Moved.txt"));
    EXPECT_EQ(entries(native("Other")), Names{"Moved.txt"});
    EXPECT_EQ(entries(native("Cat")), Names{"b.txt"});
    EXPECT_EQ(thrownKind([this] { paths::renamePath(t("cat\\gone.txt"), t("cat\\x.txt")); }), PathError::Kind::NotFound);
    // A missing target folder is not created on the way.
    EXPECT_EQ(thrownKind([this] { paths::renamePath(t("cat\\b.txt"), t("nowhere\\x.txt")); }), PathError::Kind::NotFound);
}

TEST_F(DriveT, BackupRenameNeverOverwrites)
{
    dir.write("Cat/list.htm", "new");
    dir.write("Cat/list.bak", "old");
    // A taken backup name is an expected outcome and returns false, where renamePath throws. A
    // missing source still throws, as the last check shows once list.htm has been moved away.
    EXPECT_FALSE(paths::backupRename(t("cat\\list.htm"), t("cat\\list.bak")));
    EXPECT_FALSE(paths::backupRename(t("cat\\list.htm"), t("cat\\LIST.BAK")));
    EXPECT_EQ(dir.read("Cat/list.htm"), "new");
    EXPECT_EQ(dir.read("Cat/list.bak"), "old");

    EXPECT_TRUE(paths::backupRename(t("cat\\list.htm"), t("cat\\list.001")));
    EXPECT_EQ(entries(native("Cat")), (Names{"list.001", "list.bak"}));
    EXPECT_EQ(thrownKind([this] { paths::backupRename(t("cat\\list.htm"), t("cat\\list.002")); }),
              PathError::Kind::NotFound);
}

TEST_F(DriveT, CopyKeepsModificationTime)
{
    dir.write("Cat/a.jpg", "picture");
    // A date in the past, so a copy stamped with the current time cannot pass.
    setMtime(native("Cat/a.jpg"), 946684800, 0);  // 2000-01-01
    paths::copyFile(t("cat\\A.jpg"), t("cat\\b.jpg"), false);
    EXPECT_EQ(dir.read("Cat/b.jpg"), "picture");
    EXPECT_EQ(paths::modificationTime(t("cat\\b.jpg")), paths::modificationTime(t("cat\\a.jpg")));
    // Comparing the two files alone would also succeed if the copy had changed both dates, hence
    // the fixed value.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(paths::modificationTime(t("cat\\b.jpg"))), 946684800);
    EXPECT_EQ(entries(native("Cat")), (Names{"a.jpg", "b.jpg"}));
}

TEST_F(DriveT, CopyOverAnExistingFile)
{
    dir.write("Cat/a.jpg", "new");
    dir.write("Cat/b.jpg", "old");
    EXPECT_EQ(thrownKind([this] { paths::copyFile(t("cat\\a.jpg"), t("cat\\B.JPG"), false); }),
              PathError::Kind::AlreadyExists);
    EXPECT_EQ(dir.read("Cat/b.jpg"), "old");

    // Overwriting writes into the existing entry, whatever case was given.
    paths::copyFile(t("cat\\a.jpg"), t("cat\\B.JPG"), true);
    EXPECT_EQ(dir.read("Cat/b.jpg"), "new");
    EXPECT_EQ(entries(native("Cat")), (Names{"a.jpg", "b.jpg"}));

    // Refused even with overwriting on: a copy that emptied its target first would destroy the
    // only source. The content is checked right after.
    EXPECT_EQ(thrownKind([this] { paths::copyFile(t("cat\\a.jpg"), t("CAT\\A.JPG"), true); }), PathError::Kind::IoError);
    EXPECT_EQ(dir.read("Cat/a.jpg"), "new");
    EXPECT_EQ(thrownKind([this] { paths::copyFile(t("cat\\none.jpg"), t("cat\\c.jpg"), true); }),
              PathError::Kind::NotFound);
}

// The synced and the unsynced replacement alike: the same file in place,
// the same permissions, and a failure that leaves the old file and no
// temporary behind.
namespace {
struct DurabilityRow {
    const char* what;
    paths::Durability durability;
    const char* folder;
    const char* otherCase;  // the folder's Windows-form name in another case
};
// Each row has a folder of its own, so the directory listings never show what the other row wrote.
constexpr DurabilityRow DurabilityRows[] = {
    {"synced", paths::Durability::Synced, "Cat", "cat\\"},
    {"unsynced", paths::Durability::Unsynced, "Scratch", "SCRATCH\\"},
};
}  // namespace

TEST_F(DriveT, AtomicWriteReplacesAndKeepsPermissions)
{
    for (const DurabilityRow& r : DurabilityRows) {
        SCOPED_TRACE(r.what);
        const std::string folder = r.folder;
        // The names given in another case: the existing entries are reused.
        const std::string windows = r.otherCase;
        dir.write(folder + "/list.htm", "old");
        // Replacing a file by renaming a new one over it would bring the new file's mode along;
        // 0640 has to be carried over on purpose.
        fs::permissions(native(folder + "/list.htm"), fs::perms(0640));
        paths::writeFileAtomically(t(windows + "LIST.HTM"), "new", r.durability);
        EXPECT_EQ(dir.read(folder + "/list.htm"), "new");
        EXPECT_EQ(fs::status(native(folder + "/list.htm")).permissions(), fs::perms(0640));
        // Empty content is valid and still creates the file, under the spelling given because no
        // entry matches.
        paths::writeFileAtomically(t(windows + "New.htm"), "", r.durability);
        EXPECT_EQ(entries(native(folder)), (Names{"New.htm", "list.htm"}));
        EXPECT_EQ(thrownKind([&] { paths::writeFileAtomically(t("nowhere\\x.htm"), "x", r.durability); }),
                  PathError::Kind::NotFound);
    }
}

// A file written again with the bytes it holds keeps its date; one of other
// bytes (the same size included) is replaced.
TEST_F(DriveT, UnchangedFileKeepsItsDate)
{
    dir.write("Pub/list.htm", "same");
    setMtime(native("Pub/list.htm"), 1000000000, 250);
    // The result tells whether anything was written, so false goes with an untouched date.
    EXPECT_FALSE(paths::writeFileIfChanged(t("PUB\\LIST.HTM"), "same"));
    struct stat st;
    ASSERT_EQ(::stat(native("Pub/list.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    // "SAME" has the same four bytes in length as "same", so comparing sizes would not do. Each
    // text also differs from the one the previous pass left in the file.
    for (const char* bytes : {"SAME", "same!", ""}) {
        SCOPED_TRACE(bytes);
        // Put back in every pass, because the write of the pass before has moved the date to the
        // present.
        setMtime(native("Pub/list.htm"), 1000000000, 250);
        EXPECT_TRUE(paths::writeFileIfChanged(t("Pub\\list.htm"), bytes));
        EXPECT_EQ(dir.read("Pub/list.htm"), bytes);
        ASSERT_EQ(::stat(native("Pub/list.htm").c_str(), &st), 0);
        EXPECT_NE(st.st_mtim.tv_sec, 1000000000);
    }
    EXPECT_TRUE(paths::writeFileIfChanged(t("Pub\\new.htm"), "new"));
    EXPECT_EQ(dir.read("Pub/new.htm"), "new");
}

// A folder built afresh beside the one it replaces: its files of the same
// bytes at the same place take the old dates; others, and links on either
// side, keep theirs.
TEST_F(DriveT, FreshFolderKeepsTheDatesOfUnchangedFiles)
{
    struct Row {
        const char* what;
        const char* name;
        const char* before;  // nullptr: no file there before
        std::string after;
        bool dated;
    };
    const std::string big(200000, 'x');  // more than one read's worth
    const Row rows[] = {
        {"same bytes", "a.htm", "page a", "page a", true},
        {"same bytes, below, large", "Sub/b.tbl", "", big, true},
        {"other bytes, same size", "c.htm", "page c", "page C", false},
        {"other size", "d.htm", "page d", "page dd", false},
        {"new file", "e.htm", nullptr, "page e", false},
    };
    for (const Row& r : rows) {
        // An empty `before` stands for the large text, which gives Sub/b.tbl the same 200000 bytes
        // on both sides.
        if (r.before)
            dir.write(std::string("Old/") + r.name, *r.before ? std::string(r.before) : big);
        dir.write(std::string("New/") + r.name, r.after);
        // Only the old file gets the marked date; the new one keeps the time of its creation. The
        // 123 nanoseconds show that the fraction is carried over too.
        if (r.before)
            setMtime(native(std::string("Old/") + r.name), 1000000000, 123);
    }
    // A link in the old folder is not read through, nor one in the new.
    dir.write("elsewhere.htm", "linked");
    // The bytes match on both sides of f.htm and g.htm, so nothing but the link keeps them from
    // being counted. Setting a date through New/g.htm would change elsewhere.htm, which is checked
    // below.
    fs::create_symlink(native("elsewhere.htm"), native("Old/f.htm"));
    dir.write("New/f.htm", "linked");
    fs::create_symlink(native("elsewhere.htm"), native("New/g.htm"));
    dir.write("Old/g.htm", "linked");
    setMtime(native("Old/g.htm"), 1000000000, 123);

    // The two are a.htm and Sub/b.tbl. Reading through the link at f.htm would make it three.
    EXPECT_EQ(paths::keepDatesOfUnchangedFiles(t("New"), t("Old")), 2u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        struct stat st;
        ASSERT_EQ(::stat(native(std::string("New/") + r.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec == 1000000000 && st.st_mtim.tv_nsec == 123, r.dated);
    }
    struct stat st;
    ASSERT_EQ(::stat(native("New/f.htm").c_str(), &st), 0);
    EXPECT_NE(st.st_mtim.tv_sec, 1000000000);
    ASSERT_EQ(::stat(native("elsewhere.htm").c_str(), &st), 0);
    EXPECT_NE(st.st_mtim.tv_sec, 1000000000);
    // Without an old folder there is nothing to compare, and the answer is zero rather than an
    // error.
    EXPECT_EQ(paths::keepDatesOfUnchangedFiles(t("New"), t("Missing")), 0u);
}

TEST_F(DriveT, WriterFailingMidwayLeavesOldFile)
{
    for (const DurabilityRow& r : DurabilityRows) {
        SCOPED_TRACE(r.what);
        const std::string folder = r.folder;
        dir.write(folder + "/list.htm", "old");
        try {
            // The exception leaves this block before the file is completed, so its destructor runs
            // ahead of the handler and has to drop the partial data.
            paths::AtomicFile file(t(folder + "\\list.htm"), r.durability);
            file.write("partial ");
            throw std::runtime_error("writer failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(dir.read(folder + "/list.htm"), "old");
        EXPECT_EQ(entries(native(folder)), Names{"list.htm"});
    }
}

TEST_F(DriveT, FailedWriteLeavesOldFile)
{
    for (const DurabilityRow& r : DurabilityRows) {
        SCOPED_TRACE(r.what);
        const std::string folder = r.folder;
        dir.write(folder + "/list.htm", "old");
        // A file size limit makes the write itself fail, for any user.
        struct rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
        // returns an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered; the hard one stays, so the old value can be restored
        // without privileges.
        small.rlim_cur = 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The kind is stored and checked later, because the limit holds for the whole process and
        // would also hit the test's own output. The 100000 bytes are far above the 1024 allowed.
        const PathError::Kind kind = thrownKind([&] {
            paths::writeFileAtomically(t(folder + "\\list.htm"), std::string(100000, 'x'), r.durability);
        });
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(kind, PathError::Kind::DiskFull);
        EXPECT_EQ(dir.read(folder + "/list.htm"), "old");
        EXPECT_EQ(entries(native(folder)), Names{"list.htm"});
    }
}

TEST_F(DriveT, DeleteAndRemove)
{
    dir.write("Cat/a.txt", "x");
    // deleteFile refuses a folder and removeDirectory refuses one that still holds a file. Once
    // a.txt is gone the second call succeeds.
    EXPECT_EQ(thrownKind([this] { paths::deleteFile(t("cat")); }), PathError::Kind::IoError);
    EXPECT_EQ(thrownKind([this] { paths::removeDirectory(t("cat")); }), PathError::Kind::IoError);
    paths::deleteFile(t("CAT\\A.TXT"));
    EXPECT_EQ(thrownKind([this] { paths::deleteFile(t("cat\\a.txt")); }), PathError::Kind::NotFound);
    paths::removeDirectory(t("CAT"));
    EXPECT_FALSE(fs::exists(native("Cat")));
}

TEST_F(DriveT, FreeBytes)
{
    // A bare letter, a letter with a colon and a full path are all accepted. A path whose last
    // parts do not exist still gets an answer.
    EXPECT_GT(paths::freeBytes("T"), 0u);
    EXPECT_GT(paths::freeBytes("t:"), 0u);
    EXPECT_GT(paths::freeBytes(t("missing\\deeper")), 0u);
    EXPECT_EQ(thrownKind([] { paths::freeBytes("Q"); }), PathError::Kind::InvalidDrive);
}

TEST_F(DriveT, ExchangeSwapsTwoFoldersWhole)
{
    dir.write("Cat/Searches/Ranges/TopRanges.htm", "old");
    dir.write("Cat/Searches.new/Ranges/TopRanges.htm", "new");
    dir.write("Cat/Searches.new/extra.htm", "x");
    // The names are found without regard to case, as every path here is.
    paths::exchangePaths(t("cat\\searches.NEW"), t("Cat\\SEARCHES"));
    EXPECT_EQ(dir.read("Cat/Searches/Ranges/TopRanges.htm"), "new");
    EXPECT_EQ(dir.read("Cat/Searches/extra.htm"), "x");
    EXPECT_EQ(dir.read("Cat/Searches.new/Ranges/TopRanges.htm"), "old");
    // extra.htm is gone from here, which shows that the folders changed places whole and were not
    // merged.
    EXPECT_FALSE(fs::exists(native("Cat/Searches.new/extra.htm")));

    // Both names must exist; if one is missing, the other stays where it was.
    EXPECT_EQ(thrownKind([&] { paths::exchangePaths(t("Cat\\Searches"), t("Cat\\Missing")); }),
              PathError::Kind::NotFound);
    EXPECT_EQ(dir.read("Cat/Searches/Ranges/TopRanges.htm"), "new");
}

TEST_F(DriveT, RemoveTreeTakesEverythingBelowAndNeverFollowsLinks)
{
    dir.write("Cat/Old/Ranges/R1.htm", "r");
    dir.write("Cat/Old/MemoFiles/M1", "m");
    dir.write("Keep/k.txt", "k");
    // The link is an entry of the tree and goes with it, while the folder it points to must keep
    // its file.
    fs::create_directory_symlink(native("Keep"), native("Cat/Old/link"));
    paths::removeTree(t("Cat\\old"));
    EXPECT_FALSE(fs::exists(native("Cat/Old")));
    EXPECT_EQ(dir.read("Keep/k.txt"), "k");
    // Differs from deleteFile, which throws NotFound for a name that is gone.
    paths::removeTree(t("Cat\\Old"));  // gone already: nothing happens
}
