#pragma once

// A desktop of the test's own for the real xdg tools while the object
// lives: empty XDG data and config folders (so no desktop entry or MIME
// association of the machine is seen), no desktop environment or session
// bus to ask, and a DISPLAY for the tools to see (none is opened: they only
// look whether it is set). The test adds the associations it needs. The
// environment is restored at the end.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/tempdir.h"

namespace orv::testing {

class DesktopAssociations {
public:
    DesktopAssociations()
    {
        set("XDG_DATA_HOME", (dir_.path() / "data").string());
        set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        set("XDG_DATA_DIRS", (dir_.path() / "system-data").string());
        set("XDG_CONFIG_DIRS", (dir_.path() / "system-config").string());
        set("DISPLAY", ":the-test-desktop");
        set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_.path() / "no-bus").string());
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"})
            set(name, std::nullopt);
        std::filesystem::create_directories(dir_.path() / "data/applications");
        std::filesystem::create_directories(dir_.path() / "config");
        dir_.write("config/mimeapps.list", "[Default Applications]\n");
    }
    ~DesktopAssociations()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    DesktopAssociations(const DesktopAssociations&) = delete;
    DesktopAssociations& operator=(const DesktopAssociations&) = delete;

    // A desktop entry `name` (".desktop" included) that runs `exec`, a
    // command line with "%f" for the file.
    void addApplication(const std::string& name, const std::string& exec) const
    {
        dir_.write("data/applications/" + name,
                   "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n");
    }
    // `application` (a desktop entry's name, installed or not) becomes the
    // default program of `type`.
    void setDefault(const std::string& type, const std::string& application) const
    {
        dir_.write("config/mimeapps.list", dir_.read("config/mimeapps.list") + type + "=" + application + "\n");
    }
    // A program of the test (a shell script, `text` without its #! line).
    std::string program(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = dir_.write("bin/" + name, "#!/bin/sh\n" + text);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file.string();
    }

    const TempDir& dir() const { return dir_; }

private:
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace orv::testing
