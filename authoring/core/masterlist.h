#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/core/storedpaths.h"
#include "platform/dao/database.h"

namespace orv::core {

// The master list: the rows of tblCatlogueData in the master catalogue, one
// per catalogue of the installation, keyed by ManufacturerID from the
// MastCatID counter. Directories are kept in stored form relative to the
// master database's drive ("*:\Catalogues\Lamps"). Database errors are
// thrown as dao::Error.
class MasterList {
public:
    MasterList(dao::Database masterDb, StoredPathRoots roots) : db_(std::move(masterDb)), roots_(std::move(roots)) {}

    // The stored form of a catalogue directory: one trailing separator
    // removed, the master database's drive replaced by "*", another drive
    // mapped to the master machine's letter ("M:\Catalogues\Lamps\" ->
    // "*:\Catalogues\Lamps"; a root "M:\" -> "*:").
    std::string storedDirectory(std::string_view localDirectory) const;

    // Lists a catalogue under a new id taken from the MastCatID counter (the
    // first id is 1 and the counter then holds 2) and returns the id. The
    // directory is given in local form. An error after the counter step
    // leaves a gap in the ids.
    std::int32_t add(std::string_view title, std::string_view dbName, std::string_view directory,
                     std::string_view ident);

    // Removes the row of a catalogue; false when there is none. No file is
    // touched.
    bool remove(std::int32_t manufacturerId);

    // How a database found on disk stands against the list.
    enum class Listing {
        Free,                // neither its file name nor its directory is listed
        AlreadyListed,       // the same file name in the same directory (letter case aside)
        SameNameElsewhere,   // the first row with its file name lies in another directory
        DirectoryTaken,      // another database is listed for its directory
    };
    struct ListingCheck {
        Listing listing = Listing::Free;
        // For SameNameElsewhere: the listed database's path, its directory's
        // "*" expanded to the master database's drive ("M:\Old\lamps.mdb").
        std::string listedPath;
    };
    // `dbName` is the file name ("lamps.mdb"), `storedDirectory` its
    // directory in stored form. Only the first row with that file name is
    // looked at.
    ListingCheck check(std::string_view dbName, std::string_view storedDirectory);

private:
    dao::Database db_;
    StoredPathRoots roots_;
};

}  // namespace orv::core
