/*
 * Runs real programs, mostly the system shell, and checks that arguments, exit codes and refusals
 * come through as promised. Detached programs are observed through files they write, while
 * runProgram can be checked as soon as it returns. For documents and addresses a fake desktop is
 * registered as Qt's URL handler and records what it receives. The cases that expect success there
 * need a QGuiApplication in the test process.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/testsupport/tempdir.h"

namespace process = orv::process;

// Stands in for the desktop: records every address handed to it.
class FakeDesktop : public QObject {
    Q_OBJECT
public:
    FakeDesktop()
    {
        // Schemes that openAddress refuses are registered too, so an "ftp" address let through by
        // mistake would be recorded here and fail the test instead of reaching the real desktop.
        // The handler is named by a string, which is why it has to be a slot of a class with
        // Q_OBJECT.
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~FakeDesktop() override
    {
        // Qt would otherwise keep a handler that points to a destroyed object, and tests create
        // several of these one after another.
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }

private:
    static constexpr const char* Schemes[] = {"file", "http", "https", "mailto", "ftp", "javascript"};
};

namespace {

// Waits for a file that a started program writes; the program renames it
// into place, so it is complete once it is there.
std::string awaitFile(const std::filesystem::path& file)
{
    // Polls every 10 ms for up to 30 seconds on a clock that changes of the system time do not
    // move. If the file never appears, the stream does not open and the result is an empty string.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(StartProgram, EachArgumentArrivesWhole)
{
    orv::testing::TempDir dir;
    // Text that a shell would split, expand or run if it ever took part in the start, and an empty
    // argument, which must not be dropped.
    const std::string args[] = {
        "two words; rm -rf x",
        "\"quoted\" 'single' $(echo no) `echo no` $HOME",
        "",
    };
    int n = 0;
    for (const std::string& arg : args) {
        // A separate file for each argument, out0 to out2, so the wait cannot be satisfied by the
        // result of an earlier round. In the call below, "sh" fills the script's $0, which makes
        // the argument $1 and this path $2.
        const std::string out = (dir.path() / ("out" + std::to_string(n++))).string();
        // The shell here is the program under test, given its script as an
        // argument; the crafted text is its $1.
        const process::Result r = process::startProgram(
            "/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh", arg, out});
        // Ends the test at once on a failed start, rather than waiting out the full deadline for a
        // file that nobody will write.
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(awaitFile(out), arg);
    }
}

TEST(StartProgram, WindowsFormAndBareName)
{
    orv::testing::TempDir dir;
    const std::string out = (dir.path() / "out").string();
    // The Z: drive is expected to lead to the root, which makes this /bin/sh. The output path
    // directly follows the script here, so it is $0 rather than $1.
    ASSERT_TRUE(process::startProgram("Z:\\bin\\sh", {"-c", "echo a > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out}));
    EXPECT_EQ(awaitFile(out), "a\n");
    ASSERT_TRUE(process::startProgram("sh", {"-c", "echo b > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out + "2"}));
    EXPECT_EQ(awaitFile(out + "2"), "b\n");
}

TEST(StartProgram, RefusedPrograms)
{
    orv::testing::TempDir dir;
    dir.write("plain.txt", "not a program");
    // Each entry fails in its own way: no such file, a file that is not executable, a drive that
    // leads nowhere, a name not found in PATH, and no name at all.
    for (const std::string& program : {(dir.path() / "missing").string(), (dir.path() / "plain.txt").string(),
                                       std::string("Q:\\viewer"), std::string("no-such-program-here"),
                                       std::string("")}) {
        const process::Result r = process::startProgram(program, {});
        EXPECT_FALSE(r) << program;
        EXPECT_FALSE(r.message.empty()) << program;
    }
}

TEST(RunProgram, WaitsForTheEndAndGivesTheExitCode)
{
    orv::testing::TempDir dir;
    const std::string out = (dir.path() / "out").string();
    // Writes straight to the final name, without the rename used for detached programs, because
    // the file is complete once runProgram has returned. The exit code of 3 tells "started" apart
    // from "succeeded".
    const process::RunResult done =
        process::runProgram("sh", {"-c", "printf '%s' \"$1\" > \"$2\"; exit 3", "sh", "a b; c", out});
    EXPECT_TRUE(done.started) << done.message;
    EXPECT_EQ(done.exitCode, 3);
    EXPECT_FALSE(done.succeeded());
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a b; c");

    EXPECT_TRUE(process::runProgram("true", {}).succeeded());

    const process::RunResult missing = process::runProgram("no-such-program-here", {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.message.empty());
    EXPECT_EQ(process::findProgram("no-such-program-here"), "");
    // The directory depends on the system's PATH, so just the last letter of the path is compared.
    EXPECT_EQ(process::findProgram("sh").back(), 'h');
}

TEST(OpenDocument, ChecksTheFileFirst)
{
    orv::testing::TempDir dir;
    dir.write("Docs/Manual.pdf", "%PDF");
    FakeDesktop desktop;

    // A missing file, an unknown drive and a path without a drive: all three must be refused
    // before the desktop hears of them.
    EXPECT_FALSE(process::openDocument(dir.windowsPath() + "\\docs\\missing.pdf"));
    EXPECT_FALSE(process::openDocument("Q:\\docs\\a.pdf"));
    EXPECT_FALSE(process::openDocument("docs\\a.pdf"));
    EXPECT_TRUE(desktop.opened.empty());

    // The letter case differs from the file on disk on purpose. The desktop must receive the real
    // spelling, "Docs/Manual.pdf", since a native program would not find the other one.
    const process::Result r = process::openDocument(dir.windowsPath() + "\\DOCS\\manual.PDF");
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString((dir.path() / "Docs/Manual.pdf").string())));
}

TEST(OpenAddress, OnlyWebMailAndExistingFiles)
{
    orv::testing::TempDir dir;
    dir.write("a.htm", "x");
    const std::string existing = "file://" + (dir.path() / "a.htm").string();
    const std::pair<std::string, bool> cases[] = {
        {"http://www.example.com/cat", true},
        {"HTTPS://www.example.com/a?b=c", true},
        {"mailto:sales@example.com?subject=Order", true},
        {existing, true},
        {"file://" + (dir.path() / "missing.htm").string(), false},
        {"ftp://example.com/x", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"www.example.com", false},
        {"", false},
    };
    for (const auto& [address, accepted] : cases) {
        // A new recorder for every case, so the count below is for this address alone: exactly one
        // when accepted, none when refused.
        FakeDesktop desktop;
        const process::Result r = process::openAddress(address);
        EXPECT_EQ(bool(r), accepted) << address << ": " << r.message;
        EXPECT_EQ(desktop.opened.size(), accepted ? 1u : 0u) << address;
    }
}

#include "process_test.moc"
