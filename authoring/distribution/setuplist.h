#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace orv::distribution {

// The set-up list builder: turns the template "Setup.lst" of a distribution
// directory into the list the outside set-up program reads, filling its keys
// from the set-up data and rebuilding its file sections.

// The set-up data fields of the distribution set-up window.
struct SetUpData {
    std::string ProgTitle;
    std::string DbName;
    std::string HelpFile;
    bool AutoCad = false;  // "Autocad install required"
    std::string CdTitle;
    std::string Line2;
    std::string RegKey;
    std::string ProgGroup;
    std::string InstallDir;
    std::string ExeName;
    std::string R13Arx;
    std::string R14Arx;
    std::string SectMark;
    std::string BackDir;
    // Picked bitmaps of toolbar buttons 1 to 5 (full paths; empty: none).
    std::array<std::string, 5> File16;
    std::array<std::string, 5> File32;
};

// Where a run reads and writes (Windows-form paths).
struct SetUpPlaces {
    std::string DistDir;        // the distribution directory
    std::string SetUpFilesDir;  // the system database directory's "SetUpfiles"
    // The installed uninstaller whose date, size and version the list
    // carries for its compressed copy (the window takes it from the
    // "SetUpUninstaller" setting, with this default).
    std::string UninstallerSource = "c:\\winnt\\st5unst.exe";
};

// The "SetUpfiles" folder below the system database directory.
std::string SystemSetUpFilesDir();

// A file of the distribution directory: paths::join of directory and name
// (one backslash between them, a root's own kept); "\name" for an empty
// directory. Throws paths::PathError (UnsafeName) for a name that is not a
// plain file name.
std::string DistFile(std::string_view dir, std::string_view name);

// "Set Up File Names From Db Name": eight fields derived from the first
// three characters of the database name.
void cmdFileSet(SetUpData& data);

// The menu line of toolbar button 1 to 5 in the directory's "MnuAcad.mns";
// empty when there is none or the file cannot be read.
std::string GetMenuButtonLine(std::string_view distDir, int button);
// The small (size 1) or large (any other size) icon name of toolbar button
// 1 to 5, trimmed; empty when there is none. A missing menu file is said
// ("Couldn't find MnuAcad.mns").
std::string GetMenuIconName(std::string_view distDir, int button, int size);

// Makes sure a required file lies at target, asking the user for it through
// the open-file dialog: -1 when present (or just copied there under the
// required name), 0 when the user gives it up.
int EnsureRequiredFile(const std::string& target, const std::string& name);
// As EnsureRequiredFile, but a picked source is copied over the target
// without asking.
int EnsureIconFile(const std::string& target, const std::string& name, const std::string& source);

// The "Update SetUp.lst" run. Shows its progress through `prompt` (the
// window's prompt label) and ends it "Finished" or "Abandoned". The old
// "Setup.lst" is replaced only by a finished run, in one step; no
// "Setup.New" is left either way. True when the run finished.
bool cmdSetUpListUp(const SetUpPlaces& places, const SetUpData& data,
                    const std::function<void(const std::string&)>& prompt);

}  // namespace orv::distribution
