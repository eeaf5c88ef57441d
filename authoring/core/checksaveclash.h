#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "authoring/base/shownrow.h"

namespace orv::core {

// The save of a window that writes its rows back through ShownRow, and the
// question of a field another program changed too, as every window asks it
// (CheckSave's companion for the Update path):
//
//   `save` runs. Where it meets such fields (ChangedByOther: nothing of the
//   row written, its transaction ended), the author is asked clashQuestion()
//   about the row `what()` names, Yes and No, No the default:
//   Yes  the stored values count as shown in whichever of `rows` the clashes
//        are of, and `save` runs again (which asks again when the row changed
//        once more meanwhile).
//   No   the author's values go on the clipboard (clashCopy()) and `reshow`
//        shows the row as stored.
//
// True once `save` ran through; false after No. Any other error of `save`
// reaches the caller as thrown. The question comes after the write
// transaction has ended: `save` begins and ends its own.
bool SaveAskingOverOther(const std::function<void()>& save, const std::function<void()>& reshow,
                         const std::function<std::string()>& what, std::initializer_list<ShownRow*> rows,
                         const ClashWords& words = {});

}  // namespace orv::core
