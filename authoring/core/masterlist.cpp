/*
 * Keeps the master catalogue's list of catalogues: adds and removes rows and tells how a database
 * found on disk relates to them. Directories go through storedDirectory before add writes them,
 * while check expects its caller to pass the stored form already.
 */
#include "authoring/core/masterlist.h"

#include "authoring/core/nulltoempty.h"
#include "authoring/schema/params.h"
#include "platform/text/collate.h"

namespace orv::core {

std::string MasterList::storedDirectory(std::string_view localDirectory) const
{
    std::string dir(localDirectory);
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    TranslateStoredPath(dir, false, true, roots_);
    return dir;
}

std::int32_t MasterList::add(std::string_view title, std::string_view dbName, std::string_view directory,
                             std::string_view ident)
{
    // Opened before the counter step, so a failure here uses up no id.
    dao::Recordset list = db_.openRecordset("SELECT * FROM tblCatlogueData ORDER BY CatalogueName");
    const std::int32_t id = schema::Params(db_).take(schema::params::MastCatID);
    list.addNew();
    list.setField("ManufacturerID", id);
    list.setField("Ident", dao::Value(ident));
    list.setField("DbName", dao::Value(dbName));
    list.setField("CatalogueName", dao::Value(title));
    list.setField("Directory", dao::Value(storedDirectory(directory)));
    list.update();
    return id;
}

bool MasterList::remove(std::int32_t manufacturerId)
{
    dao::Recordset rs =
        db_.openRecordset("SELECT * FROM tblCatlogueData WHERE ManufacturerID = ?", {dao::Value(manufacturerId)});
    if (rs.eof())
        return false;
    rs.deleteRecord();
    return true;
}

MasterList::ListingCheck MasterList::check(std::string_view dbName, std::string_view storedDir)
{
    // The file name is tested first: a name listed elsewhere is reported as such even when the
    // directory is taken too.
    dao::Recordset byName = db_.openRecordset("SELECT * FROM tblCatlogueData WHERE DbName = ?",
                                              {dao::Value(dbName)}, dao::RecordsetType::Snapshot);
    if (!byName.eof()) {
        // A null Directory compares as empty text.
        const std::string listedDir = NullToEmpty(byName.field("Directory")).toText();
        if (text::toUpper(listedDir) == text::toUpper(storedDir))
            return {Listing::AlreadyListed, {}};
        // Expanded from stored to local form, so the caller gets a path for this machine.
        std::string listed = listedDir + "\\" + NullToEmpty(byName.field("DbName")).toText();
        TranslateStoredPath(listed, false, false, roots_);
        return {Listing::SameNameElsewhere, listed};
    }
    // Reached when no row has the file name, so a match here belongs to a different database.
    dao::Recordset byDir = db_.openRecordset("SELECT * FROM tblCatlogueData WHERE Directory = ?",
                                             {dao::Value(storedDir)}, dao::RecordsetType::Snapshot);
    if (!byDir.eof())
        return {Listing::DirectoryTaken, {}};
    return {Listing::Free, {}};
}

}  // namespace orv::core
