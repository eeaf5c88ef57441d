/*
 * Strips blanks from text, asks how much room a drive has and puts a window into the corner of its
 * screen. The free-space query first turns the path into a drive root, and each failure on the way
 * ends as 0.
 */
#include "authoring/core/utility.h"

#include "platform/paths/paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <limits>

namespace orv::core {

namespace {

// The root of the drive the process works on ("Z:\" for /home/ann when Z:
// maps to "/"); empty when no drive covers the working directory.
std::string currentDriveRoot()
{
    try {
        const std::string here = paths::fromNative(std::filesystem::current_path().string());
        const char letter = paths::driveLetter(here);
        if (letter != 0)
            return std::string(1, letter) + ":\\";
    } catch (const std::exception&) {
    }
    // Reached when no drive covers the working directory and also when the lookup throws;
    // GetDiskFreeBytes then answers 0.
    return {};
}

}  // namespace

std::string StripSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

std::int64_t GetDiskFreeBytes(std::string_view path)
{
    std::string root;
    if (!path.empty()) {
        const char c = path[0];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            root = std::string(1, c) + ":\\";
    }
    if (root.empty())
        root = currentDriveRoot();
    if (root.empty())
        return 0;
    try {
        const std::uint64_t bytes = paths::freeBytes(root);
        // A count above the signed maximum would turn negative in the cast, so it is capped first.
        constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(bytes > most ? most : bytes);
    } catch (const std::exception&) {
        return 0;
    }
}

QPoint CornerPosition(const QRect& screen, const QSize& windowSize)
{
    // A 400 x 300 window on a 1920 x 1080 screen starting at (1920, 0) goes to (3440, 780).
    return {screen.x() + screen.width() - windowSize.width(), screen.y() + screen.height() - windowSize.height()};
}

void MoveFormToCorner(QWidget& window)
{
    QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    window.move(CornerPosition(screen->geometry(), window.frameGeometry().size()));
}

}  // namespace orv::core
