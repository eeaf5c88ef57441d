#include "authoring/core/seekmillstate.h"

#include <string_view>

#include "authoring/core/appstate.h"

namespace orv::core {

namespace {

constexpr std::string_view stateQuery = "SELECT * FROM tblParams WHERE Parameter = ?";
constexpr std::string_view stateParameter = "SeekmillState";

std::int32_t storedState(const dao::Recordset& rs)
{
    if (rs.eof())
        return 0;
    const dao::Value v = rs.field("IntVal");
    return v.isNull() ? 0 : v.toInt();
}

// Moves the whole catalogue's row from its stored value with `next` (which
// gives the new value for a stored one); a missing row reads as 0. When the
// Publish tab works on the whole catalogue, CurSeekmillState follows.
template <class Next>
void lowerCatalogueState(Next next)
{
    dao::Database& db = appState().CurrentCatalogue.CatDb;
    dao::Recordset rs = db.openRecordset(stateQuery, {dao::Value(stateParameter)});
    const std::int32_t stored = storedState(rs);
    const std::int32_t lowered = next(stored);
    if (lowered != stored) {
        rs.edit();
        rs.setField("IntVal", lowered);
        rs.update();
    }
    Globals& g = globals();
    if (g.CurSeekmillPubSetId == 0)
        g.CurSeekmillState = static_cast<std::int16_t>(lowered);
}

// Moves every publishing set with `next`, in SetName order. Errors end the
// walk quietly; sets visited keep their new state.
template <class Next>
void lowerSetStates(Next next)
{
    try {
        dao::Database& db = appState().CurrentCatalogue.CatDb;
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblPublishingSets ORDER BY SetName");
        Globals& g = globals();
        while (!rs.eof()) {
            rs.edit();
            const dao::Value old = rs.field("SeekmillState");
            const std::int32_t lowered = next(old.isNull() ? -1 : old.toInt());
            rs.setField("SeekmillState", lowered);
            rs.update();
            if (g.CurSeekmillPubSetId != 0 && rs.field("PubSetId").toInt() == g.CurSeekmillPubSetId)
                g.CurSeekmillState = static_cast<std::int16_t>(lowered);
            rs.moveNext();
        }
    } catch (const dao::Error&) {
        // A database without publishing sets, or a set that cannot be
        // changed now: the remaining sets keep their state.
    }
}

}  // namespace

void SetSeekmillState(bool Reset)
{
    lowerCatalogueState([Reset](std::int32_t stored) -> std::int32_t {
        if (stored == 0)
            return 0;
        if (Reset)
            return 0;
        return stored == 2 ? 3 : stored;
    });
    lowerSetStates([Reset](std::int32_t stored) -> std::int32_t {
        if (Reset)
            return 0;
        return stored == 2 ? 3 : 0;
    });
}

void StepSeekmillState()
{
    lowerCatalogueState([](std::int32_t stored) -> std::int32_t {
        if (stored <= 1)
            return stored;
        return stored == 2 ? 1 : 0;
    });
    lowerSetStates([](std::int32_t stored) -> std::int32_t { return stored == 2 ? 1 : 0; });
}

std::int16_t ReadCatalogueSeekmillState(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(stateQuery, {dao::Value(stateParameter)}, dao::RecordsetType::Snapshot);
    return static_cast<std::int16_t>(storedState(rs));
}

void LoadCurSeekmillState(dao::Database& db)
{
    Globals& g = globals();
    g.CurSeekmillState = ReadCatalogueSeekmillState(db);
    g.CurSeekmillPubSetId = 0;
}

}  // namespace orv::core
