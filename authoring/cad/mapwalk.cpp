/*
 * Answers drawing lookups from memory during a walk over many drawings and writes their map flags
 * back in batches. The first FindWalkDrawing reads the whole table and sets the database handle
 * that the path and mark calls then use, so it has to come before them. MarkWalkDrawing changes
 * the memory copy at once and the table later. EndMapWalk writes what is left and drops
 * everything, so the next lookup reads the table afresh.
 */
#include "authoring/cad/mapwalk.h"

#include <map>
#include <utility>
#include <vector>

#include "authoring/cad/cadlookups.h"
#include "authoring/core/appstate.h"
#include "platform/dao/database.h"
#include "platform/text/collate.h"

namespace orv::cad {

namespace {

struct WalkState {
    bool loaded = false;
    dao::Database db;
    // Names that differ only in case share one entry.
    std::map<std::string, WalkDrawing, text::LessNoCase> drawings;
    std::map<std::int32_t, std::optional<std::string>> categoryDirectories;
    std::vector<std::string> pending;
};

WalkState& walk()
{
    // Never destroyed: it may hold a database handle, which must not outlive
    // the layer at exit. Marks still pending then are lost (invariant (3)).
    static WalkState* state = new WalkState;
    return *state;
}

WalkDrawing drawingOf(const dao::Recordset& rs)
{
    WalkDrawing d;
    // A Null flag counts as 0, as a new drawing's.
    if (rs.isNull("RangeFl") || rs.field("RangeFl").toInt() == 0)
        d.RangeID = rs.field("RangeID").toInt();
    d.mapped = !rs.isNull("MapFlg") && rs.field("MapFlg").toInt() != 0;
    return d;
}

void load(WalkState& w)
{
    w.drawings.clear();
    w.db = core::catDb();
    dao::Recordset rs = w.db.openRecordset("SELECT File, MapFlg, RangeID, RangeFl FROM tblCompDrawings",
                                           dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        if (!rs.isNull("File"))
            w.drawings.emplace(rs.field("File").toText(), drawingOf(rs));  // the first row of a name stands
    }
    // Set last: if the read fails, the next lookup starts over with a cleared map.
    w.loaded = true;
}

void writeMarks(dao::Database& db, const std::vector<std::string>& files)
{
    // This also covers ending a walk that never loaded, whose database handle was never set.
    if (files.empty())
        return;
    dao::Transaction transaction(db);
    for (const std::string& file : files) {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblCompDrawings WHERE File = ?", {dao::Value(file)});
        if (rs.eof())
            continue;  // deleted since it was handed over
        rs.edit();
        rs.setField("MapFlg", 1);
        rs.update();
    }
    transaction.commit();
}

}  // namespace

std::optional<WalkDrawing> FindWalkDrawing(std::string_view file)
{
    WalkState& w = walk();
    if (!w.loaded)
        load(w);
    if (auto it = w.drawings.find(file); it != w.drawings.end())
        return it->second;
    // Recorded since the read.
    dao::Recordset rs = w.db.openRecordset("SELECT File, MapFlg, RangeID, RangeFl FROM tblCompDrawings WHERE File = ?",
                                           {dao::Value(file)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return w.drawings.emplace(rs.field("File").toText(), drawingOf(rs)).first->second;
}

std::string WalkDrawingPath(std::string_view file, const WalkDrawing& drawing)
{
    WalkState& w = walk();
    return CompDrawingPath(file, drawing.RangeID, [&w](std::int32_t RangeID) {
        auto it = w.categoryDirectories.find(RangeID);
        // Each category is looked up once per walk; an empty result is kept as well and not asked
        // for again.
        if (it == w.categoryDirectories.end())
            it = w.categoryDirectories.emplace(RangeID, CategoryStoredPath(w.db, RangeID)).first;
        return it->second;
    });
}

void MarkWalkDrawing(std::string_view file)
{
    WalkState& w = walk();
    if (auto it = w.drawings.find(file); it != w.drawings.end())
        it->second.mapped = true;
    w.pending.emplace_back(file);
    if (w.pending.size() >= MapMarksPerBatch) {
        // The list is emptied before the write, so a batch that fails is not sent again with the
        // next one.
        std::vector<std::string> batch = std::exchange(w.pending, {});
        writeMarks(w.db, batch);
    }
}

void EndMapWalk()
{
    // The shared state is already fresh when the write starts, so even a failing write leaves no
    // old walk behind.
    WalkState ended = std::exchange(walk(), WalkState{});
    writeMarks(ended.db, ended.pending);
}

std::size_t PendingMapMarks()
{
    return walk().pending.size();
}

}  // namespace orv::cad
