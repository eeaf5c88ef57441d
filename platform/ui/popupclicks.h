#pragma once

namespace orv::ui {

// A click outside an open popup (drop-down list, menu, completer) onto
// another control of the program closes the popup and also reaches that
// control, as the programs' windows expect: a list the program drops down by
// itself (the viewer's first category list when the pointer first enters its
// window, the next level's list after a pick, the item editor's kind list)
// must not swallow the author's next click. A click on the control that owns
// the popup (the drop-down's own box) only closes it. Installed once for the
// process; a second call changes nothing.
void passClicksThroughPopups();

}  // namespace orv::ui
