/*
 * Finds and starts programs through QProcess, and passes documents and web addresses to the
 * desktop through QDesktopServices. Program requests go through one lookup that yields either a
 * checked native path or the reason there is none; the caller's arguments are then handed over as
 * a list. Desktop requests are checked first, for existence or for an accepted scheme, and end in
 * one shared helper that needs a running QGuiApplication. Path errors are caught here and come
 * back as messages in the result.
 */
#include "platform/process/process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "platform/paths/paths.h"

namespace orv::process {

namespace {

Result failure(std::string message) { return Result{false, std::move(message)}; }

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

Result openWithDesktop(const QUrl& url, std::string_view shown)
{
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication, so a console process gets a message instead of reaching QDesktopServices.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return failure("No desktop session to open \"" + std::string(shown) + "\"");
    if (!QDesktopServices::openUrl(url))
        return failure("The desktop could not open \"" + std::string(shown) + "\"");
    return Result{true, {}};
}

// The native path of `program` or, when it cannot be started, why not.
struct Located {
    QString native;
    std::string problem;
};

// Tells three forms apart, the drive letter first: "C:\Cat\viewer" is translated, "/bin/sh" has a
// slash and is taken as it stands, and "sh" is searched for in PATH. The native path is filled in
// only when every check passes, so callers test it for emptiness and otherwise read the problem
// text.
Located locate(std::string_view program)
{
    QString native;
    if (paths::hasDriveLetter(program)) {
        try {
            native = qs(paths::toNative(program));
        } catch (const paths::PathError& e) {
            return {{}, e.what()};
        }
    } else if (program.find('/') != std::string_view::npos) {
        native = qs(program);
    } else {
        native = QStandardPaths::findExecutable(qs(program));
    }
    // The test for a regular file comes before the one for the execute bit because directories
    // usually carry that bit too and would pass as programs.
    if (native.isEmpty() || !QFileInfo(native).isFile())
        return {{}, "Program not found: \"" + std::string(program) + "\""};
    if (!QFileInfo(native).isExecutable())
        return {{}, "Not an executable program: \"" + std::string(program) + "\""};
    return {native, {}};
}

QStringList argumentList(const std::vector<std::string>& args)
{
    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(args.size()));
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    return arguments;
}

}  // namespace

Result startProgram(std::string_view program, const std::vector<std::string>& args)
{
    const Located found = locate(program);
    if (found.native.isEmpty())
        return failure(found.problem);
    QProcess process;
    process.setProgram(found.native);
    process.setArguments(argumentList(args));
    if (!process.startDetached())
        return failure("Cannot start \"" + std::string(program) + "\": " + process.errorString().toStdString());
    return Result{true, {}};
}

std::string findProgram(std::string_view program)
{
    return locate(program).native.toStdString();
}

// Blocks the calling thread until the program ends. The exit code keeps its initial -1 on every
// early return, so a failed start or a crash cannot look like success.
RunResult runProgram(std::string_view program, const std::vector<std::string>& args)
{
    RunResult out;
    const Located found = locate(program);
    if (found.native.isEmpty()) {
        out.message = found.problem;
        return out;
    }
    QProcess process;
    process.setProgram(found.native);
    process.setArguments(argumentList(args));
    // Output goes to the null device, so a talkative program neither fills a pipe that nobody
    // reads nor piles up text in this process.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        out.message = "Cannot start \"" + std::string(program) + "\": " + process.errorString().toStdString();
        return out;
    }
    out.started = true;
    // The result of the wait is not needed: the exit status read next tells a crash from a normal
    // end, and the exit code has a meaning only after a normal one.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) {
        out.message = "\"" + std::string(program) + "\" ended abnormally";
        return out;
    }
    out.exitCode = process.exitCode();
    return out;
}

Result openDocument(std::string_view windowsPath)
{
    std::string native;
    try {
        native = paths::toNative(windowsPath);
    } catch (const paths::PathError& e) {
        return failure(e.what());
    }
    if (!paths::exists(windowsPath))
        return failure("File not found: \"" + std::string(windowsPath) + "\"");
    // Building the URL from a local path keeps characters such as '#' and '?' as part of the file
    // name; parsed as address text they would start a fragment or a query.
    return openWithDesktop(QUrl::fromLocalFile(QString::fromStdString(native)), windowsPath);
}

Result openAddress(std::string_view address)
{
    const QUrl url(qs(address).trimmed());
    if (address.empty() || !url.isValid())
        return failure("Not a valid address: \"" + std::string(address) + "\"");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return failure("Not a valid address: \"" + std::string(address) + "\"");
    } else if (scheme == QLatin1String("file")) {
        if (!QFileInfo::exists(url.toLocalFile()))
            return failure("File not found: \"" + std::string(address) + "\"");
    } else if (scheme != QLatin1String("mailto")) {
        return failure("Addresses of this kind are not opened: \"" + std::string(address) + "\"");
    }
    return openWithDesktop(url, address);
}

}  // namespace orv::process
