/*
 * Writes three text reports on how component options, drawing records and drawing files agree, and
 * stores the folder for CAD maps. Each report function collects its lines in a Report while it
 * walks recordsets, and the file is written only by the final close, so an exception on the way
 * leaves the previous report in place. Paths from the database are in stored form and pass through
 * localPath before they are used on disk.
 */
#include "authoring/settings/cadchecks.h"

#include <optional>
#include <vector>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/text/lines.h"

namespace orv::utilities {

namespace {

using core::intOf;
using core::textOf;

// One report: lines collected, then written in one piece (invariant 2).
class Report {
public:
    // Only builds the file name; the disk is not touched before close.
    Report(std::string_view catalogueDir, std::string_view name) : path_(paths::join(catalogueDir, name)) {}

    // Two empty lines, then the line: one entry of the Options and
    // Components reports.
    void entry(const std::string& line)
    {
        lines_.emplace_back();
        lines_.emplace_back();
        this->line(line);
    }
    void line(const std::string& line) { lines_.push_back(line); }
    // Must be called explicitly. A Report destroyed without it writes nothing, which is what keeps
    // the old file when an error is thrown.
    void close() { paths::writeFileAtomically(path_, text::encodeTextFile(lines_)); }

private:
    std::string path_;
    std::vector<std::string> lines_;
};

// Takes its argument by value because TranslateStoredPath changes the text in place.
std::string localPath(std::string path)
{
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

// Looks up the names for one entry in three steps: the product with its range, the top category,
// then the component. If the product or the component is not found, tell gets a message and the
// report gets no entry.
void reportComponentWithoutDefault(dao::Database& db, Report& report, const Tell& tell, std::int32_t productId,
                                   std::int32_t componentId)
{
    dao::Recordset item = db.openRecordset(
        "SELECT tblProduct.PartNo, tblSubRange.Structure FROM tblProduct INNER JOIN tblSubRange "
        "ON tblProduct.RangeID = tblSubRange.RangeID WHERE tblProduct.ProductID = ?",
        {productId}, dao::RecordsetType::Snapshot);
    if (item.eof()) {
        tell("DefaultsError did not get product range for " + std::to_string(productId));
        return;
    }
    const std::string partNo = textOf(item, "PartNo");
    // The first two characters of Structure name the top category: "010305" gives "01". A shorter
    // text is taken whole.
    const std::string topCode = textOf(item, "Structure").substr(0, 2);

    // Stays 0 when no top category matches; the component query below then finds only rows with
    // RangeID 0.
    std::int32_t topId = 0;
    std::string topName;
    dao::Recordset top = db.openRecordset("SELECT RangeID, Description FROM tblSubRange WHERE Structure = ?",
                                          {topCode}, dao::RecordsetType::Snapshot);
    if (!top.eof()) {
        topId = intOf(top, "RangeID");
        topName = textOf(top, "Description");
    }

    dao::Recordset component = db.openRecordset(
        "SELECT Description FROM tblComponentRange WHERE (RangeID = 0 OR RangeID = ?) AND ComponentID = ?",
        {topId, componentId}, dao::RecordsetType::Snapshot);
    if (component.eof()) {
        tell("Lost Compnet record for " + std::to_string(componentId) + "In Range " + topName);
        return;
    }
    report.entry(std::to_string(productId) + " " + partNo + " " + topName + " " + std::to_string(topId) +
                 textOf(component, "Description") + " " + std::to_string(componentId));
}

}  // namespace

void WriteOptionsReport(dao::Database& db, std::string_view catalogueDir, const Tell& tell)
{
    Report report(catalogueDir, "Options.txt");
    dao::Recordset rs = db.openRecordset("SELECT ProductID, ComponentID, DefaultFlag FROM tblOptions "
                                         "ORDER BY ProductID, ComponentID",
                                         dao::RecordsetType::Snapshot);
    // Product and component of the rows being read; empty until the first row, so the first
    // endGroup call reports nothing.
    std::optional<std::pair<std::int32_t, std::int32_t>> group;
    bool hasDefault = false;
    const auto endGroup = [&] {
        if (group && !hasDefault)
            reportComponentWithoutDefault(db, report, tell, group->first, group->second);
    };
    for (; !rs.eof(); rs.moveNext()) {
        const std::pair<std::int32_t, std::int32_t> key{intOf(rs, "ProductID"), intOf(rs, "ComponentID")};
        // The ORDER BY keeps the rows of a pair together, so a changed key means the previous pair
        // is complete. With rows (7,1) flag 0, (7,1) flag 1 and (7,2) flag 0, the change to (7,2)
        // closes (7,1) silently because a default was seen.
        if (key != group) {
            endGroup();
            group = key;
            hasDefault = false;
        }
        if (intOf(rs, "DefaultFlag") == 1)
            hasDefault = true;
    }
    // No further key change closes the last pair, so it is done here; in the example above this
    // call reports (7,2).
    endGroup();
    report.close();
}

void WriteComponentsReport(dao::Database& db, std::string_view catalogueDir, std::string_view catalogueDirStored)
{
    Report report(catalogueDir, "Components.txt");
    for (dao::Recordset part = db.openRecordset("tblAutodesk", dao::RecordsetType::Snapshot); !part.eof();
         part.moveNext()) {
        const std::string file = textOf(part, "FileName");
        // A part whose file has a drawing record is in order and skipped. For the rest, the
        // product is looked up only to word the entry.
        if (!db.openRecordset("SELECT File FROM tblCompDrawings WHERE File = ?", {file},
                              dao::RecordsetType::Snapshot)
                 .eof())
            continue;
        const std::int32_t productId = intOf(part, "ProductID");
        dao::Recordset item = db.openRecordset("SELECT PartNo, ShortDescription FROM tblProduct WHERE ProductID = ?",
                                               {productId}, dao::RecordsetType::Snapshot);
        if (item.eof())
            report.entry("Lost Product Record for " + std::to_string(productId));
        else
            report.entry("Lost Component Drawing Record for " + std::to_string(productId) + " " +
                         textOf(item, "PartNo") + " " + textOf(item, "ShortDescription") + " Comp File = " + file);
    }

    // The second pass goes the other way, from the drawing records to the files on disk.
    for (dao::Recordset drawing = db.openRecordset("tblCompDrawings", dao::RecordsetType::Snapshot); !drawing.eof();
         drawing.moveNext()) {
        const std::int32_t rangeId = intOf(drawing, "RangeID");
        dao::Recordset location = db.openRecordset(
            "SELECT tblRangeLocation.Path FROM tblSubRange INNER JOIN tblRangeLocation "
            "ON tblSubRange.LocationID = tblRangeLocation.LocationID WHERE tblSubRange.RangeID = ?",
            {rangeId}, dao::RecordsetType::Snapshot);
        if (location.eof()) {
            report.entry("No Range Location Record for Range 15" + std::to_string(rangeId));
            continue;
        }
        const std::string file = textOf(drawing, "File");
        // RangeFl 0 places the drawing below the location of its range, any other value directly
        // below the catalogue directory. Both branches give a stored path, which is why the
        // translation follows the choice.
        std::string path = intOf(drawing, "RangeFl") == 0
                               ? textOf(location, "Path") + "\\Acadr13\\Cmpnts\\" + file
                               : std::string(catalogueDirStored) + "\\Acadr13\\" + file;
        path = localPath(path);
        if (!paths::isFile(path))
            report.entry("Missing Component drawing " + path);
    }
    report.close();
}

void WriteUnreferencedReport(dao::Database& db, std::string_view catalogueDir)
{
    Report report(catalogueDir, "Unreferenced_Components.txt");
    dao::Recordset top = db.openRecordset(
        "SELECT tblSubRange.Structure, tblSubRange.Description, tblRangeLocation.Path FROM tblSubRange "
        "INNER JOIN tblRangeLocation ON tblSubRange.LocationID = tblRangeLocation.LocationID",
        dao::RecordsetType::Snapshot);
    for (; !top.eof(); top.moveNext()) {
        // Only top categories, whose Structure is exactly two characters long, have their drawing
        // folder searched.
        if (textOf(top, "Structure").size() != 2)
            continue;
        const std::string folder = localPath(textOf(top, "Path"));
        const std::string topName = textOf(top, "Description");
        const std::string drawings = folder + "\\AcadR13\\Cmpnts";
        for (const std::string& file : paths::listDirectory(drawings, "*.dwg")) {
            // The join demands an existing product as well, so a file named only by a part whose
            // product is gone still counts as unused.
            if (!db.openRecordset("SELECT tblAutodesk.ProductID FROM tblAutodesk INNER JOIN tblProduct "
                                  "ON tblAutodesk.ProductID = tblProduct.ProductID WHERE tblAutodesk.FileName = ?",
                                  {file}, dao::RecordsetType::Snapshot)
                     .eof())
                continue;
            const std::string shown = drawings + "\\" + file;
            dao::Recordset record = db.openRecordset(
                "SELECT tblCompDrawings.Variant_Description, tblComponentRange.Description FROM tblCompDrawings "
                "INNER JOIN tblComponentRange ON tblCompDrawings.RangeID = tblComponentRange.RangeID "
                "AND tblCompDrawings.ComponentID = tblComponentRange.ComponentID WHERE tblCompDrawings.File = ?",
                {file}, dao::RecordsetType::Snapshot);
            // No record here means either no drawing row for the file or one whose range and
            // component have no match in tblComponentRange.
            if (record.eof()) {
                report.line("Component Drawing Not Referenced By Database " + shown);
                continue;
            }
            report.line("Component Drawing Not Used " + shown);
            // Uses the first matching record only. The category named is the one whose folder
            // holds the file, not one read from the drawing record.
            report.line("\"" + textOf(record, "Variant_Description") + "\" Version of  \"" +
                        textOf(record, "Description") + "\" in " + topName);
        }
    }
    report.close();
}

MapPath StoreMapPath(std::string_view typed)
{
    // Has to come first, because back() below is undefined on an empty string.
    if (typed.empty())
        return {MapPathOutcome::Empty, ""};
    std::string text(typed);
    // "C:\Maps" becomes "C:\Maps\", while text that already ends in a backslash is kept, so
    // storing the same folder twice gives the same value.
    if (text.back() != '\\')
        text += '\\';
    if (!paths::isDirectory(text))
        return {MapPathOutcome::NotAFolder, text};
    // The setting and the global are updated together, so code reading CadMapDir sees the new
    // folder at once. A refused folder changes neither.
    settings::setValue(settings::DataEntryKey, "MapStorePath", text);
    core::globals().CadMapDir = text;
    return {MapPathOutcome::Stored, text};
}

}  // namespace orv::utilities
