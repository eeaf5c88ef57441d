// Files handed to the desktop's program for their type: the xdg-mime
// queries that say whether there is one, and xdg-open that starts it.

#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/process/process.h"

extern char** environ;

namespace orv::process {

namespace {

constexpr std::chrono::seconds QueryWait{60};

// Extensions of files that a desktop or a Windows emulation layer runs.
constexpr std::array<std::string_view, 25> ProgramExtensions = {
    ".desktop", ".exe", ".bat", ".cmd", ".com", ".msi", ".scr", ".pif", ".vbs",
    ".vbe",     ".js",  ".jse", ".wsf", ".wsh", ".hta", ".cpl", ".msc", ".jar",
    ".sh",      ".ps1", ".lnk", ".reg", ".run", ".appimage", ".py"};

// Types whose default "application" runs the file itself.
constexpr std::array<std::string_view, 12> ProgramTypes = {
    "application/x-executable",    "application/x-pie-executable", "application/x-sharedlib",
    "application/x-shellscript",   "application/x-desktop",        "application/x-ms-dos-executable",
    "application/x-msdownload",    "application/x-msi",            "application/x-ms-shortcut",
    "application/java-archive",    "application/x-java-archive",   "application/x-bat"};

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trimmed(std::string_view text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// Runs `program` (looked up in PATH) with `args`, its input and errors on
// /dev/null, and returns what it wrote; nothing when it cannot be started,
// does not answer within QueryWait or ends other than with status 0.
std::optional<std::string> answerOf(const std::string& program, const std::vector<std::string>& args)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }

    std::string answer;
    bool complete = false;
    const auto deadline = std::chrono::steady_clock::now() + QueryWait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!complete)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return trimmed(answer);
}

bool startsLikeProgram(const std::string& nativePath)
{
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[4] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0);
}

}  // namespace

bool executeBitsAreRecorded(long fileSystemType)
{
    // File systems without Unix permissions give every file the same mode,
    // executable as a rule (a CD release without Rock Ridge, a FAT stick,
    // an NTFS disk): there the bit says nothing about the file.
    constexpr unsigned long Uniform[] = {
        0x9660,      // iso9660
        0x15013346,  // UDF
        0x4d44,      // FAT (msdos, vfat)
        0x2011bab0,  // exFAT
        0x5346544e,  // NTFS (classic driver)
        0x7366746e,  // NTFS (ntfs3)
        0x65735546,  // FUSE block devices (ntfs-3g, exfat-fuse)
        0xff534d42,  // CIFS
        0xfe534d42,  // SMB2
        0x517b,      // SMB
    };
    const auto type = static_cast<unsigned long>(fileSystemType) & 0xffffffffUL;
    return std::find(std::begin(Uniform), std::end(Uniform), type) == std::end(Uniform);
}

bool isProgramFile(const std::string& nativePath)
{
    struct stat st{};
    struct statfs fs{};
    if (::stat(nativePath.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
        (::statfs(nativePath.c_str(), &fs) != 0 || executeBitsAreRecorded(static_cast<long>(fs.f_type))))
        return true;
    const std::size_t slash = nativePath.find_last_of('/');
    const std::string name = lower(slash == std::string::npos ? nativePath : nativePath.substr(slash + 1));
    for (std::string_view ext : ProgramExtensions)
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    return startsLikeProgram(nativePath);
}

DesktopOpen desktopOpenOutcome(int exitCode)
{
    switch (exitCode) {
    case 0: return DesktopOpen::Opened;
    case 3: return DesktopOpen::NoApplication;
    default: return DesktopOpen::Failed;
    }
}

namespace {

// What the queries say before anything is started: Opened when xdg-open may
// be asked; the cause in words otherwise, and what was learnt of the type.
struct BeforeOpening {
    DesktopOpen outcome = DesktopOpen::Opened;
    std::string cause;
    std::string type;     // the file's type, once known
    std::string program;  // the type's default program, once known
};

// ".txt files", or "files of no extension".
std::string filesOfExtension(const std::string& nativePath)
{
    const std::size_t slash = nativePath.find_last_of('/');
    const std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return "files without an extension";
    return name.substr(dot) + " files";
}

BeforeOpening checkBeforeOpening(const std::string& nativePath)
{
    BeforeOpening out;
    const auto refuse = [&](DesktopOpen outcome, std::string cause) {
        out.outcome = outcome;
        out.cause = std::move(cause);
        return out;
    };
    struct stat st{};
    if (nativePath.empty() || ::stat(nativePath.c_str(), &st) != 0)
        return refuse(DesktopOpen::Failed, "the file does not exist");
    if (!S_ISREG(st.st_mode))
        return refuse(DesktopOpen::Failed, "it is not a file");
    if (isProgramFile(nativePath))
        return refuse(DesktopOpen::Program, "the file is a program");

    const std::optional<std::string> type = answerOf("xdg-mime", {"query", "filetype", nativePath});
    if (!type)
        return refuse(DesktopOpen::Failed, "xdg-mime could not tell the file's type");
    if (type->empty())
        return refuse(DesktopOpen::NoApplication, "the desktop knows no type of " + filesOfExtension(nativePath));
    out.type = *type;
    const std::string kind = lower(*type);
    for (std::string_view programType : ProgramTypes)
        if (kind == programType)
            return refuse(DesktopOpen::Program, "files of its type (" + *type + ") run as programs");
    const std::optional<std::string> program = answerOf("xdg-mime", {"query", "default", *type});
    if (!program)
        return refuse(DesktopOpen::Failed, "xdg-mime could not tell the program for " + *type + " files");
    if (program->empty())
        return refuse(DesktopOpen::NoApplication,
                      "no program is set for " + filesOfExtension(nativePath) + " (" + *type + ")");
    out.program = *program;
    return out;
}

// The cause of xdg-open's end (desktopOpenOutcome of it not Opened).
std::string causeOfEnd(const BeforeOpening& before, int exitCode)
{
    const std::string program = "the program set for " + before.type + " files (" + before.program + ")";
    if (desktopOpenOutcome(exitCode) == DesktopOpen::NoApplication)
        return program + " is not installed";
    if (exitCode < 0)
        return "xdg-open ended abnormally";
    return program + " did not start (xdg-open ended with " + std::to_string(exitCode) + ")";
}

}  // namespace

void openWithDefaultProgram(const std::string& nativePath, std::function<void(DesktopOpen)> done)
{
    openWithDefaultProgram(nativePath, [done = std::move(done)](DesktopOpen outcome, const std::string&) {
        done(outcome);
    });
}

void openWithDefaultProgram(const std::string& nativePath,
                            std::function<void(DesktopOpen, const std::string& cause)> done)
{
    const BeforeOpening before = checkBeforeOpening(nativePath);
    if (before.outcome != DesktopOpen::Opened) {
        done(before.outcome, before.cause);
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        done(DesktopOpen::Failed, "xdg-open is not installed");
        return;
    }
    // No parent: a run that ends before xdg-open does leaves it running
    // (and the program it waits for) rather than killing it.
    auto* run = new QProcess;
    run->setProgram(opener);
    run->setArguments({QString::fromStdString(nativePath)});
    run->setStandardInputFile(QProcess::nullDevice());
    run->setStandardOutputFile(QProcess::nullDevice());
    run->setStandardErrorFile(QProcess::nullDevice());
    auto tell = std::make_shared<std::function<void(DesktopOpen, const std::string&)>>(std::move(done));
    QObject::connect(run, &QProcess::finished, run, [run, tell, before](int exitCode, QProcess::ExitStatus status) {
        run->deleteLater();
        const int code = status == QProcess::NormalExit ? exitCode : -1;
        const DesktopOpen outcome = desktopOpenOutcome(code);
        (*tell)(outcome, outcome == DesktopOpen::Opened ? std::string() : causeOfEnd(before, code));
    });
    QObject::connect(run, &QProcess::errorOccurred, run, [run, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        run->deleteLater();
        (*tell)(DesktopOpen::Failed, "xdg-open could not be started");
    });
    run->start();
}

}  // namespace orv::process
