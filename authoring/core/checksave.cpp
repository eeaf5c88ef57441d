/*
 * Turns the answer to the save question into whether a window may close, for one edit or several
 * in turn.
 */
#include "authoring/core/checksave.h"

#include "platform/ui/prompter.h"

namespace orv::core {

bool CheckSave(std::string_view title, const std::function<bool()>& store, const std::function<void()>& drop)
{
    switch (ui::msgBox("Save Changes", ui::mb::YesNoCancel | ui::mb::DefaultButton3, title)) {
    case ui::Answer::Yes:
        return store();
    case ui::Answer::No:
        if (drop)
            drop();
        return true;
    default:
        return false;
    }
}

bool CheckSaveAll(std::initializer_list<PendingEdit> edits)
{
    for (const PendingEdit& edit : edits) {
        // pending() is called when the edit's turn comes, so it sees what earlier stores and drops
        // changed.
        if (edit.pending() && !CheckSave(edit.title, edit.store, edit.drop))
            return false;
    }
    return true;
}

}  // namespace orv::core
