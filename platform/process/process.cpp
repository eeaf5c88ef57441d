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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return failure("No desktop session to open \"" + std::string(shown) + "\"");
    if (!QDesktopServices::openUrl(url))
        return failure("The desktop could not open \"" + std::string(shown) + "\"");
    return Result{true, {}};
}

}  // namespace

Result startProgram(std::string_view program, const std::vector<std::string>& args)
{
    QString native;
    if (paths::hasDriveLetter(program)) {
        try {
            native = qs(paths::toNative(program));
        } catch (const paths::PathError& e) {
            return failure(e.what());
        }
    } else if (program.find('/') != std::string_view::npos) {
        native = qs(program);
    } else {
        native = QStandardPaths::findExecutable(qs(program));
    }
    if (native.isEmpty() || !QFileInfo(native).isFile())
        return failure("Program not found: \"" + std::string(program) + "\"");
    if (!QFileInfo(native).isExecutable())
        return failure("Not an executable program: \"" + std::string(program) + "\"");

    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(args.size()));
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);

    QProcess process;
    process.setProgram(native);
    process.setArguments(arguments);
    if (!process.startDetached())
        return failure("Cannot start \"" + std::string(program) + "\": " + process.errorString().toStdString());
    return Result{true, {}};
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
