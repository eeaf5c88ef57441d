#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process/process.h"
#include "platform/testsupport/fakexdg.h"
#include "platform/testsupport/tempdir.h"

namespace process = orv::process;
using process::DesktopOpen;

namespace {

TEST(ProgramFiles, RecognisedByModeStartAndName)
{
    orv::testing::TempDir dir;
    struct Row {
        const char* name;
        std::string bytes;
        bool executable;
        bool program;
    };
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
    EXPECT_EQ(process::openWithDefaultProgram(pdf), DesktopOpen::Opened);
    const auto calls = xdg.opened(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{pdf}) << "the path as one argument";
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
        EXPECT_EQ(process::openWithDefaultProgram(r.path), r.outcome);
    }
    xdg.failMime();
    EXPECT_EQ(process::openWithDefaultProgram(pdf), DesktopOpen::Failed) << "xdg-mime fails";
    EXPECT_TRUE(xdg.opened().empty());
}

TEST(DefaultProgramTools, MissingToolsFail)
{
    orv::testing::TempDir dir;
    const std::string pdf = dir.write("a.pdf", "%PDF").string();
    const orv::testing::FakePrograms none(orv::testing::FakePrograms::Path::Replace);
    EXPECT_EQ(process::openWithDefaultProgram(pdf), DesktopOpen::Failed);
}

}  // namespace
