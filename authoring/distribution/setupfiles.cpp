/*
 * Builds the text pieces that go into a set-up list and the installer's message files. Date, size
 * and version are read through the path and version helpers, and markers are filled in one pass
 * over the text.
 */
#include "authoring/distribution/setupfiles.h"

#include <cstdio>
#include <ctime>

#include "authoring/core/fileversion.h"
#include "platform/paths/paths.h"

namespace orv::distribution {

std::string SetUpFileDate(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string GetSetUpFileInfo(std::string_view path)
{
    // An empty version still leaves its comma, so the fields after it keep their places.
    return SetUpFileDate(paths::modificationTime(path)) + "," + std::to_string(paths::fileSize(path)) + "," +
           core::GetFileVersionText(path);
}

std::string ApplyDbAndProgName(std::string_view text, std::string_view dbName, std::string_view progTitle)
{
    const std::string p(dbName.substr(0, 3));
    std::string out;
    // With "ABCD" as database name, "&1 &2" gives "ABC ABC_PL", while "&&1" gives the program
    // title and then "ABC".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (next) {
        case '1': out += p; break;
        case '2': out += p + "_PL"; break;
        case '3': out += p + "_RENDER"; break;
        default: out += progTitle; break;
        }
        // The character after the marker is dropped; an "&" starts the next.
        if (next != '&')
            ++i;
    }
    return out;
}

}  // namespace orv::distribution
