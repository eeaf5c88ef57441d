#pragma once

// A private scratch folder for a fuzz target's process, made on first use
// and removed at exit; ORVANTA_SETTINGS points into it, so a target never
// reads or writes the user's settings (drive table, database password).

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace orv::fuzz {

inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        ::setenv("ORVANTA_SETTINGS", (pattern + "/settings.ini").c_str(), 1);
        return pattern;
    }();
    static const bool removeAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return true;
    }();
    (void)removeAtExit;
    return folder;
}

}  // namespace orv::fuzz
