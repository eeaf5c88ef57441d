/*
 * Turns a write refused for a missing owner into the message the author sees, then passes a
 * missing category's id to the one registered listener. RefuseUnderGoneOwner runs both steps in
 * order: ShownOwner settles the name for the box, and TellCategoryGone follows once the box has
 * returned.
 */
#include "authoring/categories/goneowner.h"

#include <string>
#include <utility>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

namespace {

std::function<void(std::int32_t)>& listener()
{
    static std::function<void(std::int32_t)> told;
    return told;
}

}  // namespace

core::OwnerGone ShownOwner(const core::OwnerGone& gone)
{
    // A name that came with the refusal wins, and an id of 0 or less is never matched against the
    // current owners.
    if (!gone.name().empty() || gone.id() <= 0)
        return gone;
    switch (gone.kind()) {
    case core::OwnerGone::Kind::Category:
        if (gone.id() == CurrentRange().CurrentRangeID)
            return gone.named(CurrentRange().CurrentRangeName);
        break;
    case core::OwnerGone::Kind::Item:
        if (const core::ItemState& item = core::appState().CurrentItem; gone.id() == item.ItemProductID)
            return gone.named(item.ItemCode);
        break;
    case core::OwnerGone::Kind::Company: break;
    }
    return gone;
}

void RefuseUnderGoneOwner(const core::OwnerGone& gone, std::string_view what, std::string_view keptIn, int style,
                          std::string_view title)
{
    const core::OwnerGone shown = ShownOwner(gone);
    ui::msgBox(keptIn.empty() ? shown.refusal(what) : shown.refusal(what, keptIn), style, title);
    TellCategoryGone(gone);
}

void SetCategoryGoneListener(std::function<void(std::int32_t RangeID)> told)
{
    listener() = std::move(told);
}

void TellCategoryGone(const core::OwnerGone& gone)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset listener is tested
    // for first.
    if (gone.kind() == core::OwnerGone::Kind::Category && gone.id() > 0 && listener())
        listener()(gone.id());
}

}  // namespace orv::categories
