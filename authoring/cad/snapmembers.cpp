#include "authoring/cad/snapmembers.h"

#include <map>
#include <optional>
#include <utility>

#include "authoring/cad/membertraps.h"
#include "authoring/cad/snapnames.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

dao::Database& db()
{
    return core::catDb();
}

std::string prefix(const char* member)
{
    return std::string(member) + " ";
}

std::int32_t currentItem()
{
    return core::appState().CurrentItem.ItemProductID;
}

// The current item's model: the catalogue file and the item.
using ModelKey = std::pair<std::string, std::int32_t>;

ModelKey currentModel()
{
    return {db().name(), currentItem()};
}

// The models whose last ClearPoints failed, with the number of that failure:
// their old rows (all or some) are still stored.
std::map<ModelKey, int>& unclearedModels()
{
    static std::map<ModelKey, int> models;
    return models;
}

// Adds one row of a model table: the current item, then the fields in the
// order given; the engine's new key once the row is committed. Its own
// transaction, so that the commit is this row's and nobody else's: a batch
// that gives way (dao::BatchedTransaction::giveWay) is committed before it,
// never with the row inside it. Refused, before anything is written, while
// the item's old model could not be cleared: the row would join it.
std::int32_t addModelRow(const char* table, const char* keyField,
                         std::initializer_list<std::pair<const char*, dao::Value>> fields)
{
    if (const auto old = unclearedModels().find(currentModel()); old != unclearedModels().end())
        throw LinkError(old->second, OldModelStoredText);
    dao::Transaction t(db());
    // A dynaset of no rows: adding needs none of the table's keys read.
    dao::Recordset rs = db().openRecordset(std::string("SELECT * FROM ") + table + " WHERE " + keyField + " IS NULL");
    rs.addNew();
    const std::int32_t key = rs.field(keyField).toInt();
    rs.setField("ProductID", currentItem());
    for (const auto& [name, value] : fields)
        rs.setField(name, value);
    rs.update();
    rs.close();
    t.commit();
    return key;
}

std::int16_t openModelRows(const char* member, dao::Recordset& cursor, const char* table)
{
    // The old cursor goes first: after a failed open no member answers its rows.
    cursor.close();
    return guarded<std::int16_t>(prefix(member), ErrorForm::Spaced, 0, [&]() -> std::int16_t {
        cursor = db().openRecordset(std::string("SELECT * FROM ") + table + " WHERE ProductID = ?",
                                    {dao::Value(core::cadLink().CadModelProductID)});
        return cursor.eof() ? 0 : 1;
    });
}

std::int16_t moveOn(const char* member, dao::Recordset& cursor)
{
    return guarded<std::int16_t>(prefix(member), ErrorForm::Spaced, 0, [&]() -> std::int16_t {
        cursor.moveNext();
        return cursor.eof() ? 0 : 1;
    });
}

// Copies the fields into the values one by one, so those copied before a
// failure stay.
void copyFields(const dao::Recordset& rs, std::initializer_list<std::pair<const char*, double*>> fields)
{
    for (const auto& [name, target] : fields)
        *target = rs.field(name).toDouble();
}

void copyPoint(const dao::Recordset& rs, SnapPoint& p)
{
    copyFields(rs, {{"PX", &p.Px}, {"PY", &p.Py}, {"PZ", &p.Pz}, {"VX", &p.Vx}, {"VY", &p.Vy}, {"VZ", &p.Vz},
                    {"Radius", &p.R}});
}

}  // namespace

void ClearPoints()
{
    std::optional<ModelKey> model;
    try {
        model = currentModel();
        // One commit per table: a table whose rows cannot all be deleted
        // keeps them all, the tables before it stay cleared.
        for (const char* table : {"tblModelPoints", "tblModelLines", "tblModelOrient"}) {
            dao::Transaction t(db());
            dao::Recordset rs = db().openRecordset(std::string("SELECT * FROM ") + table + " WHERE ProductID = ?",
                                                   {dao::Value(model->second)});
            for (; !rs.eof(); rs.moveNext())
                rs.deleteRecord();
            rs.close();
            t.commit();
        }
        unclearedModels().erase(*model);
    } catch (const std::exception& e) {
        // The client is told nothing (the member has no result): the saves
        // that follow for this item say it, each with its 0 and its box.
        if (model)
            unclearedModels()[*model] = core::errorInfoOf(e).number;
        ui::msgBox(prefix("ClearPoints") + errorText(e, ErrorForm::Spaced));
    }
}

std::int32_t SaveOrient(const std::string& PntAbbrev, const SnapPoint& p)
{
    return guarded<std::int32_t>(prefix("SaveOrient"), ErrorForm::Spaced, 0, [&] {
        return addModelRow("tblModelOrient", "PointID",
                           {{"PointAbbrev", PntAbbrev}, {"PX", p.Px}, {"PY", p.Py}, {"PZ", p.Pz}, {"VX", p.Vx},
                            {"VY", p.Vy}, {"VZ", p.Vz}, {"Radius", p.R}});
    });
}

std::int32_t SavePoint(const std::string& PntAbbrev, const SnapPoint& p, std::int32_t OrientID)
{
    return guarded<std::int32_t>(prefix("SavePoint"), ErrorForm::Spaced, 0, [&] {
        return addModelRow("tblModelPoints", "PointID",
                           {{"PointAbbrev", PntAbbrev}, {"PX", p.Px}, {"PY", p.Py}, {"PZ", p.Pz}, {"VX", p.Vx},
                            {"VY", p.Vy}, {"VZ", p.Vz}, {"Radius", p.R}, {"OrientID", OrientID}});
    });
}

std::int32_t SaveLine(const std::string& LineAbbrev, const SnapLine& l, std::int32_t OrientID)
{
    return guarded<std::int32_t>(prefix("SaveLine"), ErrorForm::Spaced, 0, [&] {
        return addModelRow("tblModelLines", "LineID",
                           {{"LineAbbrev", LineAbbrev}, {"SX", l.Sx}, {"SY", l.Sy}, {"SZ", l.Sz}, {"EX", l.Ex},
                            {"EY", l.Ey}, {"EZ", l.Ez}, {"OrientID", OrientID}});
    });
}

std::int16_t SetUpPoints()
{
    return openModelRows("SetUpPoints", core::cadLink().CadPointsRs, "tblModelPoints");
}

std::int16_t SetUpLines()
{
    return openModelRows("SetUpLines", core::cadLink().CadLinesRs, "tblModelLines");
}

std::int16_t MoveNextPoint()
{
    return moveOn("MoveNextPoint", core::cadLink().CadPointsRs);
}

std::int16_t MoveNextLine()
{
    return moveOn("MoveNextLine", core::cadLink().CadLinesRs);
}

std::string GetPoint(SnapPoint& p, std::int32_t& Orient)
{
    return guarded<std::string>(prefix("GetPoint"), ErrorForm::Spaced, "ERROR", [&] {
        const dao::Recordset& rs = core::cadLink().CadPointsRs;
        copyPoint(rs, p);
        Orient = rs.field("OrientID").toInt();
        return rs.field("PointAbbrev").toText();
    });
}

std::string GetLine(SnapLine& l, std::int32_t& Orient)
{
    return guarded<std::string>(prefix("GetLine"), ErrorForm::Spaced, "ERROR", [&] {
        const dao::Recordset& rs = core::cadLink().CadLinesRs;
        copyFields(rs, {{"SX", &l.Sx}, {"SY", &l.Sy}, {"SZ", &l.Sz}, {"EX", &l.Ex}, {"EY", &l.Ey}, {"EZ", &l.Ez}});
        Orient = rs.field("OrientID").toInt();
        return rs.field("LineAbbrev").toText();
    });
}

std::string GetOrientPoint(SnapPoint& p, std::int32_t Orient)
{
    return guarded<std::string>(prefix("GetOrientPoint"), ErrorForm::Spaced, "ERROR", [&]() -> std::string {
        dao::Recordset rs = db().openRecordset("SELECT * FROM tblModelOrient WHERE PointID = ?", {dao::Value(Orient)},
                                               dao::RecordsetType::Snapshot);
        if (rs.eof())
            return "ERROR";
        copyPoint(rs, p);
        return rs.field("PointAbbrev").toText();
    });
}

std::string GetMirroredName(const std::string& Name, const std::string& PorL)
{
    return guarded<std::string>(prefix("GetMirroredName"), ErrorForm::Spaced, {}, [&]() -> std::string {
        return mirrorPartner(db(), PorL == "P" ? SnapKind::Point : SnapKind::Line, Name).value_or("");
    });
}

void GetDestPoints(const std::string& FromPoint, const std::string& PorL)
{
    core::cadLink().CadDestRs.close();
    guardedRun(prefix("GetDestPoints"), ErrorForm::Spaced, [&] {
        core::cadLink().CadDestRs = db().openRecordset(
            "SELECT * FROM tblPointToPoint WHERE PointConTo = ? AND SourceType = ?",
            {dao::Value(FromPoint), dao::Value(PorL)});
    });
}

std::string GetNextDest(std::int16_t& SnapType, std::int16_t& Pflag)
{
    return guarded<std::string>(prefix("GetNextDest"), ErrorForm::Spaced, {}, [&]() -> std::string {
        dao::Recordset& rs = core::cadLink().CadDestRs;
        if (rs.eof())
            return {};
        SnapType = static_cast<std::int16_t>(rs.field("SnapFlags").toInt());
        Pflag = rs.field("DestType").toText() == "P" ? 1 : 0;
        const std::string dest = rs.field("PointDest").toText();
        rs.moveNext();
        return dest;
    });
}

void GetLineData(const std::string& Name, double& Offset, double& Interval)
{
    try {
        dao::Recordset rs = db().openRecordset("SELECT * FROM tblLineNames WHERE LineAbbrev = ?", {dao::Value(Name)},
                                               dao::RecordsetType::Snapshot);
        if (rs.eof()) {
            ui::msgBox("Lost Line Data for " + Name, ui::mb::OKOnly, "Get Line Data For Snaps");
            Offset = -1;
            Interval = -1;
        } else if (rs.field("LineType").toInt() == 2) {
            Offset = rs.field("FirsOffset").toDouble();
            Interval = rs.field("Interval").toDouble();
        } else {
            Offset = -1;
            Interval = -1;
        }
    } catch (const std::exception& e) {
        ui::msgBox(prefix("GetLineData") + errorText(e, ErrorForm::Spaced));
        Offset = -1;
        Interval = -1;
    }
}

double GetLinePointFromUser(CadLinkHost& host, const std::string& Prompt, double Offset, double Interval,
                            double length)
{
    return host.LinePointFromUser(Prompt, Offset, Interval, length);
}

}  // namespace orv::cad
