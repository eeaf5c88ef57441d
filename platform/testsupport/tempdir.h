#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orv::testing {

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes out of scope.
class TempDir {
public:
    TempDir();
    // Under `base` instead of the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The directory in the system's own Windows form through drive Z:
    // (Z: maps to "/"), e.g. "Z:\tmp\orv-1234".
    std::string windowsPath() const;
    // Writes a file below the directory (creating folders) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// A folder whose files live in memory when the system has one (/dev/shm),
// else the temporary folder: for tests of thousands of commits, which would
// otherwise spend minutes waiting for the disk.
std::filesystem::path memoryFolder();

// Turns a native absolute path into the Windows form through drive Z:.
std::string windowsForm(const std::filesystem::path& native);

// The moment of a date and time on the local clock (month and day from 1;
// daylight saving as it applies on that date).
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second);
// Gives a file the modification time of a local date and time.
void setLocalModificationTime(const std::filesystem::path& path, int year, int month, int day, int hour, int minute,
                              int second);

// The change counter in a database file's header, which every committed
// write moves: equal before and after means nothing was written. 0 for a
// file that is not a database.
std::uint32_t databaseChangeCounter(const std::filesystem::path& file);

}  // namespace orv::testing
