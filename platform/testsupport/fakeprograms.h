#pragma once

// Programs of a test's own, found on PATH while the object lives: small shell
// scripts in a temporary folder that comes first on PATH (Prepend) or is all
// of PATH (Replace, so that a real program of the same name is not found).
// The folder also holds what the scripts record. PATH is restored at the end.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/testsupport/tempdir.h"

namespace orv::testing {

class FakePrograms {
public:
    enum class Path { Prepend, Replace };

    explicit FakePrograms(Path mode = Path::Prepend)
    {
        if (const char* path = std::getenv("PATH"))
            savedPath_ = path;
        const std::string own = dir_.path().string();
        ::setenv("PATH", (mode == Path::Replace || !savedPath_ ? own : own + ":" + *savedPath_).c_str(), 1);
    }
    ~FakePrograms()
    {
        if (savedPath_)
            ::setenv("PATH", savedPath_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // Writes the program `name` (a script, `text` with its #! line).
    void script(const std::string& name, const std::string& text) const
    {
        std::filesystem::permissions(dir_.write(name, text), std::filesystem::perms::owner_all);
    }

    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::optional<std::string> savedPath_;
};

}  // namespace orv::testing
