#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "authoring/base/ownergone.h"

namespace orv::categories {

// The words and the aftermath of a write refused because its owner is gone
// (core::OwnerGone: another author or program deleted the category, item or
// company the window showed). The catalogue's rule refuses such a write
// knowing only the owner's kind and value; the windows know the name they
// showed it by.

// The refusal with its owner named as the windows show it, when it has no
// name of its own: the current category (CurrentRange) by CurrentRangeName,
// the current item (core::appState().CurrentItem) by its name. Any other
// owner is left as it is (its number, or its value as the write gave it).
core::OwnerGone ShownOwner(const core::OwnerGone& gone);

// The box every window refuses such a write with, the owner named as shown:
// "The category "Garden" has been deleted by another author or program; the
// <what> is not stored." followed, when `keptIn` is not empty, by the line
// that the typed text stays in the <keptIn>. A gone category then leaves the
// lists that offer it (TellCategoryGone). Call it once the write's
// transaction has ended.
void RefuseUnderGoneOwner(const core::OwnerGone& gone, std::string_view what, std::string_view keptIn,
                          int style = 0, std::string_view title = {});

// The lists that offer categories (the main window's boxes) listen: a
// category that a refusal found gone leaves them at once rather than when
// the top category is chosen again. One listener; none: nothing is told.
void SetCategoryGoneListener(std::function<void(std::int32_t RangeID)> listener);
// Tells the listener, when the refusal is of a category.
void TellCategoryGone(const core::OwnerGone& gone);

}  // namespace orv::categories
