#pragma once

// Publishes of the sample for the viewer's tests of a catalogue whose two
// folders come from two publishes: a folder put in place as a copy that
// keeps the files' times puts it (a CD master, cp -a), and the sample
// published again after it.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "shared/publishrecord/publishrecord.h"

namespace orv::viewer::testing {

inline std::string bytesOfFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `from` (a file or a folder) copied over `to`, its files' times kept.
inline void copyKeepingTimes(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    if (fs::is_regular_file(from)) {
        fs::last_write_time(to, fs::last_write_time(from));
        return;
    }
    for (const auto& e : fs::recursive_directory_iterator(from))
        if (e.is_regular_file())
            fs::last_write_time(to / fs::relative(e.path(), from), e.last_write_time());
}

// The sample in `folder` published again: one digit of the first price on
// the first item page changed (the first digit of its figure after any
// thousands comma, one up, 9 to 0), the list pages' record written again,
// then the search database's beside them (as a publish writes its folders,
// in their order). Returns that figure as it was and as it is now
// ("779.99" of "1,779.99", "879.99").
struct PriceChange {
    std::string before, after;
};
inline PriceChange publishAgain(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    namespace pr = orv::publishrecord;
    const fs::path page = folder / "Searches/Products/P1.htm";
    std::string bytes = bytesOfFile(page);
    const std::size_t cents = bytes.find(".99");
    EXPECT_NE(cents, std::string::npos) << page;
    if (cents == std::string::npos)
        return {};
    std::size_t from = cents;
    while (from > 0 && bytes[from - 1] >= '0' && bytes[from - 1] <= '9')
        --from;
    PriceChange change;
    change.before = bytes.substr(from, cents + 3 - from);
    bytes[from] = bytes[from] == '9' ? '0' : char(bytes[from] + 1);
    change.after = bytes.substr(from, cents + 3 - from);
    std::ofstream(page, std::ios::binary | std::ios::trunc) << bytes;
    const pr::Record lists = pr::WriteFolderRecord(folder / "Searches", folder / "Searches");
    pr::WriteFolderRecord(folder / "FlatFileDb", folder / "FlatFileDb", lists.id);
    return change;
}

// The date of a folder's publish as the customer reads it (local time).
inline std::string publishDateOf(const std::filesystem::path& folder)
{
    const orv::publishrecord::FolderRecord read = orv::publishrecord::ReadFolderRecord(folder);
    EXPECT_EQ(read.state, orv::publishrecord::FolderRecord::State::Whole) << folder;
    const std::time_t seconds = static_cast<std::time_t>(read.record.madeNs / 1000000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%d %b %Y %H:%M:%S", &local);
    return text;
}

}  // namespace orv::viewer::testing
