#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

namespace orv::core {

// The question every window asks before it closes, or the program ends,
// while an edit of it is pending (its Update lit): "Save Changes", with the
// window's title, Yes, No and Cancel, Cancel the default, as the item editor
// has always asked it.
//
//   Yes     `store`: the window's own Update path. True once stored; false
//           when it refused or failed (its box said why): the window stays
//           with what was typed.
//   No      `drop`: the window shows what is stored again (nothing when
//           empty). The window may close.
//   Cancel  nothing; the window stays.
//
// Returns true when the window may close. The question comes before any
// write: `store` begins and ends its own transactions after the answer.
// The callers are the author's close paths (a window's Back or Exit, its
// close box, the program's end); no member of the automation link reaches
// it.
bool CheckSave(std::string_view title, const std::function<bool()>& store, const std::function<void()>& drop = {});

// A window's pending edits in the order they are asked about: each with its
// title, whether it is pending now, and its store and drop as above.
struct PendingEdit {
    std::string_view title;
    std::function<bool()> pending;
    std::function<bool()> store;
    std::function<void()> drop;
};

// Asks CheckSave for each pending edit in turn; false at the first that
// keeps the window (Cancel, or a store that did not store). The edits
// answered before stay answered.
bool CheckSaveAll(std::initializer_list<PendingEdit> edits);

}  // namespace orv::core
