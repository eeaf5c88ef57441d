/*
 * Gives tests a scratch folder that lives as long as its TempDir object, with helpers for
 * Windows-style paths, local file times and the SQLite file header. write and read take names
 * below that folder, and windowsForm turns native paths into the form with a drive letter.
 */
#include "platform/testsupport/tempdir.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace orv::testing {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base)
{
    std::string pattern = (base / "orv-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path memoryFolder()
{
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path();
}

std::string TempDir::windowsPath() const { return windowsForm(path_); }

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::string TempDir::read(const std::string& relative) const
{
    // A file that is missing gives an empty string, not an error.
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string windowsForm(const std::filesystem::path& native)
{
    // "/tmp/a/../b/" becomes "/tmp/b/", then "\tmp\b" and finally "Z:\tmp\b". The root alone keeps
    // its backslash.
    std::string s = std::filesystem::absolute(native).lexically_normal().string();
    for (char& c : s)
        if (c == '/')
            c = '\\';
    if (s.size() > 1 && s.back() == '\\')
        s.pop_back();
    return "Z:" + s;
}

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime decide whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

void setLocalModificationTime(const std::filesystem::path& path, int year, int month, int day, int hour, int minute,
                              int second)
{
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(
                                               localTime(year, month, day, hour, minute, second)));
}

std::uint32_t databaseChangeCounter(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char header[28] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // The length 16 is given because the signature ends in a zero byte, where a plain literal
    // would stop. A file shorter than 28 bytes also gives 0.
    if (!in || std::string(reinterpret_cast<const char*>(header), 16) != std::string("SQLite format 3\0", 16))
        return 0;
    // The counter is stored with its highest byte first: bytes 0, 0, 1, 2 give 258.
    return std::uint32_t(header[24]) << 24 | std::uint32_t(header[25]) << 16 | std::uint32_t(header[26]) << 8 |
           header[27];
}

}  // namespace orv::testing
