/*
 * Tests how files are handed to the desktop's default program: which files count as programs, what
 * is asked of the xdg tools, and how the end of xdg-open becomes an outcome. Most cases use fake
 * tools that record their calls; the last runs the real ones against associations that the test
 * sets up itself. The tests that open a file share a helper that runs the event loop until the
 * callback has delivered its outcome.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <optional>

#include "platform/process/process.h"
#include "platform/testsupport/desktopassociations.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/fakexdg.h"
#include "platform/testsupport/tempdir.h"

namespace process = orv::process;
using process::DesktopOpen;

namespace {

// The outcome of handing a file to the desktop, once it is known (the event
// loop runs until xdg-open has ended).
DesktopOpen opened(const std::string& path)
{
    std::optional<DesktopOpen> outcome;
    // The count is kept beside the outcome because a second callback would merely overwrite the
    // value and go unnoticed.
    int calls = 0;
    process::openWithDefaultProgram(path, [&](DesktopOpen o) {
        outcome = o;
        ++calls;
    });
    EXPECT_TRUE(orv::testing::waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(calls, 1);
    // The fallback just keeps the return defined when the wait ran out; the failed expectation
    // above has already marked the test as failed by then.
    return outcome.value_or(DesktopOpen::Opened);
}

TEST(ProgramFiles, RecognisedByModeStartAndName)
{
    orv::testing::TempDir dir;
    struct Row {
        const char* name;
        std::string bytes;
        bool executable;
        bool program;
    };
    // Rows that expect a program mostly have a single cause, so a failing row points at the rule
    // that broke. The ELF literal is split after "\x7f" because the E that follows is a
    // hexadecimal digit and would join the escape; its length of 6 counts 0x7f, the three letters
    // and two more bytes. "a." and "exe" are near misses: an empty extension with a lone "#", and
    // a name without a dot.
    const Row rows[] = {
        {"manual.pdf", "%PDF-1.4", false, false},
        {"notes.txt", "plain words", false, false},
        {"run.pdf", "%PDF-1.4", true, true},
        {"script.txt", "#!/bin/sh\necho", false, true},
        {"binary.dat", std::string("\x7f" "ELF\x02\x01", 6), false, true},
        {"launcher.desktop", "[Desktop Entry]", false, true},
        {"SETUP.EXE", "MZ", false, true},
        {"install.Msi", "x", false, true},
        {"run.bat", "x", false, true},
        {"link.lnk", "x", false, true},
        {"tool.jar", "PK", false, true},
        {"job.sh", "echo", false, true},
        {"a.", "#", false, false},
        {"exe", "x", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::filesystem::path file = dir.write(r.name, r.bytes);
        // The mode is set outright for both kinds of row, so the umask has no say. The "run.pdf"
        // row rests on the bit alone and needs a temporary directory on a file system that records
        // execute bits.
        std::filesystem::permissions(file, r.executable ? std::filesystem::perms::owner_all
                                                        : std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
        EXPECT_EQ(process::isProgramFile(file.string()), r.program);
    }
}

// A release CD or a FAT stick marks every file executable; only file
// systems with their own permissions make the bit count.
TEST(ProgramFiles, ExecuteBitCountsOnlyWhereFilesHaveTheirOwnMode)
{
    struct Row {
        const char* name;
        long type;
        bool recorded;
    };
    // The cifs number does not fit a signed 32-bit long, so where long has that width a braced
    // list would reject it without the cast.
    const Row rows[] = {
        {"ext4", 0xef53, true},         {"tmpfs", 0x01021994, true},   {"btrfs", 0x9123683e, true},
        {"iso9660", 0x9660, false},     {"udf", 0x15013346, false},    {"vfat", 0x4d44, false},
        {"exfat", 0x2011bab0, false},   {"ntfs3", 0x7366746e, false},  {"fuseblk", 0x65735546, false},
        {"cifs", static_cast<long>(0xff534d42UL), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(process::executeBitsAreRecorded(r.type), r.recorded) << r.name;
}

class DefaultProgram : public ::testing::Test {
protected:
    // Sets up the different ways a lookup can end: ".pdf" has a type and a default program, ".odd"
    // a type without a default, and ".bin" a type that names a program. An extension left out
    // here, such as ".zzz", has no type. The space in the PDF's name would show up if the path
    // were ever split into two arguments.
    void SetUp() override
    {
        xdg.setType(".pdf", "application/pdf");
        xdg.setDefault("application/pdf", "reader.desktop");
        xdg.setType(".odd", "application/x-odd");
        xdg.setType(".bin", "application/x-executable");
        pdf = dir.write("Price list.pdf", "%PDF").string();
    }
    orv::testing::TempDir dir;
    orv::testing::FakeXdgTools xdg;
    std::string pdf;
};

TEST_F(DefaultProgram, OpensAFileOfAKnownType)
{
    EXPECT_EQ(opened(pdf), DesktopOpen::Opened);
    const auto calls = xdg.opened(1);
    // Stops the test when the call is absent, since the next line reads the first element.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{pdf}) << "the path as one argument";
    // Comparing the whole list fixes the order too: the file's type first, then that type's
    // default program, and no further questions.
    EXPECT_EQ(xdg.mimeQuestions(),
              (std::vector<std::string>{"query filetype " + pdf, "query default application/pdf"}));
}

TEST_F(DefaultProgram, RefusedOrFailed)
{
    struct Row {
        const char* what;
        std::string path;
        DesktopOpen outcome;
    };
    // The first two rows stop at different questions, the default program and the type, yet give
    // the same outcome. "readme.pdf.sh" shows that the last extension counts, not the one before
    // it.
    const Row rows[] = {
        {"no default program for the type", dir.write("data.odd", "x").string(), DesktopOpen::NoApplication},
        {"no type at all", dir.write("data.zzz", "x").string(), DesktopOpen::NoApplication},
        {"a type that runs itself", dir.write("tool.bin", "x").string(), DesktopOpen::Program},
        {"a script", dir.write("readme.pdf.sh", "echo").string(), DesktopOpen::Program},
        {"a missing file", (dir.path() / "missing.pdf").string(), DesktopOpen::Failed},
        {"a folder", dir.path().string(), DesktopOpen::Failed},
        {"no path", "", DesktopOpen::Failed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(opened(r.path), r.outcome);
    }
    // Comes after the loop because the rows above need working answers from xdg-mime.
    xdg.failMime();
    EXPECT_EQ(opened(pdf), DesktopOpen::Failed) << "xdg-mime fails";
    // Covers all the rows and the failing query at once: none of them may get as far as starting
    // xdg-open.
    EXPECT_TRUE(xdg.opened().empty());
}

TEST(DefaultProgramTools, MissingToolsFail)
{
    orv::testing::TempDir dir;
    const std::string pdf = dir.write("a.pdf", "%PDF").string();
    // The PDF itself is fine, so the failure can come only from the tools, which are looked up in
    // PATH. The object has to stay alive while the file is being opened.
    const orv::testing::FakePrograms none(orv::testing::FakePrograms::Path::Replace);
    EXPECT_EQ(opened(pdf), DesktopOpen::Failed);
}

// How xdg-open's end is read: 3 is its "no method to open this", which is a
// type without a program; every other failure is a program that did not
// start.
TEST(DefaultProgramTools, TheOpenersEndGivesTheOutcome)
{
    struct Row {
        int exitCode;
        DesktopOpen outcome;
    };
    // The value -1 stands for a crash, as runProgram reports it, and must not be mistaken for a
    // type without a program.
    const Row rows[] = {{0, DesktopOpen::Opened},         {3, DesktopOpen::NoApplication},
                        {4, DesktopOpen::Failed},         {1, DesktopOpen::Failed},
                        {2, DesktopOpen::Failed},         {-1, DesktopOpen::Failed}};
    for (const Row& r : rows)
        EXPECT_EQ(process::desktopOpenOutcome(r.exitCode), r.outcome) << r.exitCode;
}

// The real xdg tools on a desktop made by the test: what the desktop knows
// of ".txt" decides the outcome, including the failures that only xdg-open's
// end reveals.
TEST(DefaultProgramTools, RealToolsOnADesktopOfTheTest)
{
    // The same text file is used for every row, so the outcome depends solely on what the desktop
    // of that row knows about text/plain.
    orv::testing::TempDir dir;
    const std::string sheet = dir.write("sheet635.txt", "Sheet 635\n").string();
    const std::string mark = (dir.path() / "opened.mark").string();
    struct Row {
        const char* what;
        const char* application;  // the default of text/plain; empty: none
        std::string program;      // what it does with the file; empty: not installed
        DesktopOpen outcome;
    };
    const Row rows[] = {
        {"no program for the type", "", "", DesktopOpen::NoApplication},
        {"the type's program is not installed", "gone.desktop", "", DesktopOpen::NoApplication},
        {"the type's program fails", "broken.desktop", "exit 1\n", DesktopOpen::Failed},
        {"the type's program opens it", "viewer.desktop", "cp \"$1\" '" + mark + "'\n", DesktopOpen::Opened},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Built anew for each row, so a default or an application set by one row does not carry
        // over into the next.
        orv::testing::DesktopAssociations desktop;
        if (*r.application)
            desktop.setDefault("text/plain", r.application);
        // "gone.desktop" has been made the default above but has no script, so it is never added:
        // that is the program which is named but not installed. The "%f" in the command is
        // replaced by the file's path, which the script sees as $1.
        if (!r.program.empty())
            desktop.addApplication(r.application, desktop.program("program", r.program) + " %f");
        EXPECT_EQ(opened(sheet), r.outcome);
    }
    // Only the last row's script writes this copy. It is read without waiting, so xdg-open must
    // end after the program it started, not before it.
    EXPECT_EQ(dir.read("opened.mark"), "Sheet 635\n") << "the program got the file";
}

}  // namespace
