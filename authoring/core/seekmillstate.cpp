#include "authoring/core/seekmillstate.h"

#include <string_view>

#include "authoring/core/appstate.h"
#include "authoring/schema/params.h"

namespace orv::core {

namespace {

// Moves the whole catalogue's row from its stored value with `next` (which
// gives the new value for a stored one); a missing row reads as 0. When the
// Publish tab works on the whole catalogue, CurSeekmillState follows.
template <class Next>
void lowerCatalogueState(Next next)
{
    dao::Database& db = appState().CurrentCatalogue.CatDb;
    schema::Params params(db);
    const std::int32_t stored = params.read(schema::params::SeekmillState);
    const std::int32_t lowered = next(stored);
    if (lowered != stored)
        params.write(schema::params::SeekmillState, lowered);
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
    return static_cast<std::int16_t>(schema::Params(db).read(schema::params::SeekmillState));
}

void LoadCurSeekmillState(dao::Database& db)
{
    Globals& g = globals();
    g.CurSeekmillState = ReadCatalogueSeekmillState(db);
    g.CurSeekmillPubSetId = 0;
}

}  // namespace orv::core
