/*
 * Lists, reads, checks, saves and deletes the materials of a catalogue, together with their map
 * and thumbnail files. SaveMaterialRows does not repeat the checks of CheckMaterialEntry, so a
 * caller runs those first; it then obtains an id if needed and writes through the shared record
 * writers. Reads turn nulls into empty text or 0. File paths formed from a library name go through
 * mapFileOf, whose empty result means that no file may be touched.
 */
#include "authoring/components/materialeditor.h"

#include <array>
#include <cassert>

#include "authoring/base/textchecks.h"
#include "authoring/components/materialscode.h"
#include "authoring/core/numbertext.h"
#include "platform/paths/paths.h"
#include "platform/text/numbers.h"

namespace orv::components {

namespace {


// The recordset is opened without the Snapshot type because its rows are deleted. The select must
// have exactly one parameter, which takes the key.
void deleteRows(dao::Database& db, const std::string& select, std::int32_t key)
{
    dao::Recordset rs = db.openRecordset(select, {dao::Value(key)});
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

int characters(std::string_view text)
{
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. The letter é is C3 A9:
    // C3 masks to C0 and counts, A9 masks to 80 and does not, which gives 1.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string textOf(const dao::Recordset& rs, std::string_view name)
{
    return rs.isNull(name) ? std::string() : rs.field(name).toText();
}

int intOf(const dao::Recordset& rs, std::string_view name)
{
    return rs.isNull(name) ? 0 : rs.field(name).toInt();
}

// maps\<name><ext> when the name is one plain file name whose path stays in
// the maps folder; empty otherwise.
std::string mapFileOf(const std::string& MapsPath, const std::string& LibraryName, std::string_view ext)
{
    const std::string file = LibraryName + std::string(ext);
    if (LibraryName.empty() || !paths::isSafeComponent(file))
        return {};
    const std::string path = paths::join(MapsPath, file);
    return paths::liesInside(MapsPath, path) ? path : std::string();
}

}  // namespace

std::vector<MaterialListEntry> MaterialListEntries(dao::Database& db)
{
    std::vector<MaterialListEntry> out;
    auto rs = db.openRecordset("SELECT * FROM tblMaterial ORDER BY MaterialName", dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        const std::string name = textOf(rs, "MaterialName");
        // Counted in characters, not bytes, so a name with an accented letter still passes at 7.
        if (characters(name) != 7)
            continue;
        out.push_back({name, textOf(rs, "ShortDescription"), intOf(rs, "MaterialID")});
    }
    return out;
}

// The three reads do not depend on each other: map and colour are filled even when the tblMaterial
// row is missing, which MaterialImagesComplete relies on. Of several colour rows the first one
// returned is taken.
StoredMaterial ReadMaterial(dao::Database& db, std::int32_t MaterialID)
{
    StoredMaterial m;
    auto row = db.openRecordset("SELECT * FROM tblMaterial WHERE MaterialID = ?", {dao::Value(MaterialID)},
                                dao::RecordsetType::Snapshot);
    if (!row.eof()) {
        m.found = true;
        m.MaterialName = textOf(row, "MaterialName");
        m.ManuFacturersIdentifier = textOf(row, "ManuFacturersIdentifier");
        m.ShortDescription = textOf(row, "ShortDescription");
    }
    auto part = db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND MapType = 1",
                                 {dao::Value(MaterialID)}, dao::RecordsetType::Snapshot);
    if (!part.eof())
        m.map = MaterialMap{static_cast<std::int16_t>(intOf(part, "FileType")), intOf(part, "ImgX"),
                            intOf(part, "ImgY")};
    auto colour = db.openRecordset("SELECT * FROM tblColour WHERE MaterialID = ?", {dao::Value(MaterialID)},
                                   dao::RecordsetType::Snapshot);
    if (!colour.eof())
        m.colour = MaterialColour{intOf(colour, "Red"), intOf(colour, "Green"), intOf(colour, "Blue")};
    return m;
}

std::string MapExtension(int FileType)
{
    switch (FileType) {
    case 1: return ".BMP";
    case 2: return ".GIF";
    case 3: return ".JPG";
    default: return {};
    }
}

std::string FindMaterialThumbnail(const std::string& MapsPath, const std::string& LibraryName)
{
    const std::string small = paths::join(MapsPath, "Small");
    for (std::string_view ext : {".JPG", ".BMP", ".GIF"}) {
        const std::string path = mapFileOf(small, LibraryName, ext);
        // mapFileOf gives an empty path for a refused name, so that is tested before the disk is
        // asked.
        if (!path.empty() && paths::isFile(path))
            return path;
    }
    return {};
}

std::optional<MaterialProblem> CheckMaterialEntry(const MaterialEntry& e)
{
    // A bitmap material that already has a library name passes without a newly chosen image.
    if (e.LibraryName.empty() && e.byBitmap && !e.MatSaveFl)
        return MaterialProblem{"Select a bitmap image before saving material", MaterialBox::Browse};
    if (e.ManuRef.empty())
        return MaterialProblem{"name required", MaterialBox::ShortDesc};
    if (characters(e.ManuRef) > MaxMaterialNameLength)
        return MaterialProblem{"Max Length for catalog name = 50", MaterialBox::ShortDesc};
    if (e.ShortDesc.empty())
        return MaterialProblem{"Description Required", MaterialBox::ShortDesc};
    if (characters(e.ShortDesc) > MaxMaterialDescriptionLength)
        return MaterialProblem{"Max Length for short description = 25", MaterialBox::ShortDesc};
    if (e.byBitmap && e.Xdim.empty())
        return MaterialProblem{"Xlength Required", MaterialBox::Xdim};
    if (e.byBitmap && e.Ydim.empty())
        return MaterialProblem{"Ylength Required", MaterialBox::Ydim};
    // For a bitmap both sizes are known to be non-empty by now, so a missing size is reported
    // before a misplaced comma.
    if (e.byBitmap && text::misplacedThousandsMark(e.Xdim))
        return MaterialProblem{core::MisplacedCommaMessage(e.Xdim), MaterialBox::Xdim};
    if (e.byBitmap && text::misplacedThousandsMark(e.Ydim))
        return MaterialProblem{core::MisplacedCommaMessage(e.Ydim), MaterialBox::Ydim};
    return std::nullopt;
}

// The id comes back as the result and is not written into m, whereas a new library name is.
// AddChoiceRecord commits by itself and no transaction is opened here around the later writes, so
// an error in them leaves the choice row in place.
std::int32_t SaveMaterialRows(dao::Database& db, MaterialRows& m, const std::optional<ShownMaterialRows>& shown)
{
    static const core::ShownRow nothingShown;
    // Exactly one of map and colour must be set. Where asserts are compiled out, a map wins over a
    // colour, and with neither only the tblMaterial row is written.
    assert(m.map.has_value() != m.colour.has_value());
    std::int32_t id = m.MaterialID;
    if (id == 0) {
        id = AddChoiceRecord(db, ChoiceMaterial, 0, 0, 0);
        if (id == -1)
            return -1;
        // Asked for only after the choice was accepted, so a refused choice uses up no map number.
        if (m.LibraryName.empty())
            m.LibraryName = NewMapName(db);
    }
    SaveMaterialRecord(db, id, m.LibraryName, m.ManuRef, m.ShortDesc, shown ? shown->material : nothingShown);
    if (m.map) {
        // MapType 1 is the part that ReadMaterial looks for. The sizes are cut to 16 bits, so they
        // must lie between -32768 and 32767.
        SaveMaterialPart(db, id, 1, m.LibraryName, m.map->FileType, 1.0, static_cast<std::int16_t>(m.map->ImgX),
                         static_cast<std::int16_t>(m.map->ImgY), 0, shown ? shown->part : nothingShown);
    } else if (m.colour) {
        // The casts keep the low 8 bits: 255 stays 255, but 256 would be stored as 0.
        SaveMaterialColour(db, id, 1, static_cast<std::uint8_t>(m.colour->Red),
                           static_cast<std::uint8_t>(m.colour->Green), static_cast<std::uint8_t>(m.colour->Blue),
                           shown ? shown->colour : nothingShown);
    }
    return id;
}

void ClearMaterialPartRows(dao::Database& db, std::int32_t MaterialID)
{
    // One transaction for both tables, so a failure cannot leave the parts gone and the colours
    // still there.
    dao::Transaction transaction(db);
    deleteRows(db, "SELECT * FROM tblMaterialPart WHERE MaterialID = ?", MaterialID);
    deleteRows(db, "SELECT * FROM tblColour WHERE MaterialID = ?", MaterialID);
    transaction.commit();
}

void StoreMaterialThumbnail(const std::string& MapsPath, const std::string& LibraryName,
                            const std::string& SmallMatName)
{
    const std::string small = paths::join(MapsPath, "small");
    const std::string ext = core::GetExtension(SmallMatName);
    const std::string target = mapFileOf(small, LibraryName, "." + ext);
    // Tested before a folder is made or a file deleted, so a refused name changes nothing on disk.
    if (target.empty())
        throw paths::PathError(paths::PathError::Kind::UnsafeName,
                               "Not a plain thumbnail name: " + LibraryName + "." + ext);
    paths::createDirectory(MapsPath);
    paths::createDirectory(small);
    for (std::string_view old : {".bmp", ".jpg", ".gif"}) {
        const std::string path = mapFileOf(small, LibraryName, old);
        if (paths::isFile(path)) {
            paths::deleteFile(path);
            break;
        }
    }
    paths::copyFile(SmallMatName, target, true);
}

void DeleteMaterialRecords(dao::Database& db, std::int32_t MaterialID, const std::string& LibraryName,
                           const std::string& MapsPath)
{
    dao::Transaction transaction(db);
    deleteRows(db, "SELECT * FROM tblMaterialKwds WHERE EntityID = ?", MaterialID);
    deleteRows(db, "SELECT * FROM tblOptions WHERE ChoiceID = ?", MaterialID);
    deleteRows(db, "SELECT * FROM tblMaterialForRange WHERE ChoiceID = ?", MaterialID);
    std::vector<std::string> mapFiles;
    {
        // Not left to deleteRows, because each part's FileType is needed for its file name before
        // the row goes. Paths are only collected here; no file is touched inside the transaction.
        dao::Recordset parts =
            db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = ?", {dao::Value(MaterialID)});
        for (; !parts.eof(); parts.moveNext()) {
            const std::string path = mapFileOf(MapsPath, LibraryName, MapExtension(intOf(parts, "FileType")));
            // An unknown FileType has an empty extension, and mapFileOf could then return a path
            // without one, so the extension is tested on its own.
            if (!MapExtension(intOf(parts, "FileType")).empty() && !path.empty())
                mapFiles.push_back(path);
            parts.deleteRecord();
        }
    }
    deleteRows(db, "SELECT * FROM tblFinish WHERE MaterialID = ?", MaterialID);
    deleteRows(db, "SELECT * FROM tblColour WHERE MaterialID = ?", MaterialID);
    deleteRows(db, "SELECT * FROM tblMaterial WHERE MaterialID = ?", MaterialID);
    // The choice shares its id with the material, since SaveMaterialRows uses the id from
    // AddChoiceRecord as the MaterialID.
    deleteRows(db, "SELECT * FROM tblChoices WHERE ChoiceID = ?", MaterialID);
    transaction.commit();
    // The files go once the rows are gone, so a failed delete leaves no
    // row that names a missing map.
    for (const std::string& path : mapFiles)
        if (paths::isFile(path))
            paths::deleteFile(path);
}

bool MaterialImagesComplete(dao::Database& db, std::int32_t MaterialID, const std::string& ListName,
                            const std::string& MapsPath, bool& lost)
{
    const StoredMaterial m = ReadMaterial(db, MaterialID);
    lost = !m.found;
    // The map part decides the kind, so a material with both a map and a colour row is judged as a
    // bitmap.
    if (!m.map)
        return m.colour.has_value();
    const std::string mapFile = mapFileOf(MapsPath, ListName, MapExtension(m.map->FileType));
    if (mapFile.empty() || MapExtension(m.map->FileType).empty() || !paths::isFile(mapFile))
        return false;
    // With the row lost its name is empty, so the list's name is used in its place.
    return !FindMaterialThumbnail(MapsPath, m.found ? m.MaterialName : ListName).empty();
}

}  // namespace orv::components
