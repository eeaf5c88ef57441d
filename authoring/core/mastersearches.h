#pragma once

#include <cstdint>
#include <string>

namespace orv::core {

// What ovmaker asks the search index builder about the master searches,
// the searches that merge the published catalogues of an installation.
class MasterSearchesControl {
public:
    virtual ~MasterSearchesControl() = default;
    // The folder of the master searches (Windows form); kept for the calls
    // that follow.
    virtual void SetMasterDir(const std::string& Dir) = 0;
    // True when the catalogue with that id has been merged into the master
    // searches of the folder set last.
    virtual bool DoTestManuInSearches(std::int32_t ManuID) = 0;
};

// Answers from the master searches' files: a catalogue is merged when
// "tblmanuintables.tbl" (found in any letter case) holds a record (8 bytes:
// catalogue id, table key) with its id. The records are in the byte order
// of the folder's "tblCharSortTable.tbl", the machine's own when that file
// is missing or unreadable. A folder without the file, or one that cannot be
// read, holds no catalogue. Nothing is shown.
class MasterSearchesFiles final : public MasterSearchesControl {
public:
    void SetMasterDir(const std::string& Dir) override { dir_ = Dir; }
    bool DoTestManuInSearches(std::int32_t ManuID) override;

private:
    std::string dir_;
};

// The control ovmaker asks (a MasterSearchesFiles until another is
// installed).
MasterSearchesControl& masterSearchesControl();
// Installs a control (not owned; nullptr: the files again) and returns the
// previous one (nullptr for the files).
MasterSearchesControl* setMasterSearchesControl(MasterSearchesControl* control);

// The system database's folder, RegDbDrive:\RegDbPath ("M:\Cat"; "M:" for a
// database in a root).
std::string masterCatalogueDirectory();

// The folder of the master searches: "_all_\FlatFileDb" in the system
// database's folder ("M:\Cat\_all_\FlatFileDb", "M:\_all_\FlatFileDb" for a
// database in a root).
std::string masterSearchesDirectory();

// True when the catalogue is in the master searches: sets the control's
// master folder and asks it.
bool TestManuInSearches(std::int32_t CatalogueID);

}  // namespace orv::core
