/*
 * Runs the adding and renaming of categories, and the renaming of their directories, in the
 * category window. A name edit shows a text box in place of the list, locks the main buttons and
 * sets the code for Escape. Accepting a rename stores it at once, while a new category goes on to
 * a directory step that stores name, path and web address together. The steps hand over to one
 * another through window fields such as NewRange, ParentStruct, SubRangeParentLevel and SrLevel,
 * so they have to run in that order. Button and key handlers are tied to the steps at the end.
 */
#include "authoring/mainwindow/categoryedit.h"

#include <functional>
#include <string>
#include <utility>

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/categories/levels.h"
#include "authoring/categories/rangeadd.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/categories/rangedirectory.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksaveclash.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/storedpaths.h"
#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tabs.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

using core::reportError;

namespace {

using categories::LastLevel;
using categories::LevelCount;

// The longest category name and web address.
constexpr int MaxNameLength = 50;

// The codes each step leaves for the Escape key.
constexpr std::int16_t EscNewTopName = 6;
constexpr std::int16_t EscNewTopApplied = 7;
constexpr std::int16_t EscRenameTop = 8;
constexpr std::int16_t EscNewSubName = 9;
constexpr std::int16_t EscNewSubApplied = 10;
constexpr std::int16_t EscRenameSub = 11;
constexpr std::int16_t EscDirectory = 12;
constexpr std::int16_t EscRenameApplied = 99;

using core::catDb;

using core::qs;

std::string text(const QLineEdit& box)
{
    return box.text().toStdString();
}

bool shown(const QWidget& w)
{
    // Asks for the widget's own hidden flag instead of isVisible(), which is also false while a
    // parent is not on screen. A box on a page that is not showing still counts as shown here, so
    // the remembered states and the choice of step do not depend on the window being visible.
    return !w.isHidden();
}

bool validLevel(int level)
{
    // Guards the arrays of controls, which are indexed by level from 0 to LevelCount - 1.
    return level >= 0 && level < LevelCount;
}

// The category selected at a level, nullptr when none is.
const categories::RangeLevelEntry* selected(Frm_Select_a_Range& w, int level)
{
    return w.Levels().selectedEntry(level);
}

// Gives 0 when nothing is selected; the callers pass the same 0 as the parent of a top-level
// category.
std::int32_t selectedId(Frm_Select_a_Range& w, int level)
{
    const categories::RangeLevelEntry* e = selected(w, level);
    return e ? e->RangeID : 0;
}

// Selects the first entry of a level box that reads `name` letter for
// letter (raising the box's Click); nothing when there is none.
void selectByName(Frm_Select_a_Range& w, int level, const std::string& name)
{
    const int index = w.cmbRange[level]->findText(qs(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        w.cmbRange[level]->setCurrentIndex(index);
}

// KeyPreview doubles as the sign that an edit is open: BeginEditRangeDirectory reads it to decide
// whether there is a name edit to come back to. Code and flag are therefore set together.
void openEditMode(Frm_Select_a_Range& w, std::int16_t code)
{
    w.EscapeAction = code;
    w.KeyPreview = true;
}

// Opens the name box of a level with its accept and cancel buttons. Read-only is lifted first
// because an earlier directory step may have left the box locked with its accepted name.
void showNameBox(Frm_Select_a_Range& w, int level, const std::string& name)
{
    w.txtNewName[level]->setReadOnly(false);
    w.txtNewName[level]->setText(qs(name));
    w.txtNewName[level]->show();
    w.cmdRangeCreate[level]->show();
    w.cmdCanRange[level]->show();
}

// Hides the box but keeps its text. ApplyRangeName and EndAddSubRange read the name from the box
// after it has been hidden, to select the category by it, so clearing it here would lose the
// selection.
void hideNameBox(Frm_Select_a_Range& w, int level)
{
    w.txtNewName[level]->hide();
    w.txtNewName[level]->setReadOnly(false);
    w.cmdRangeCreate[level]->hide();
    w.cmdCanRange[level]->hide();
}

void focus(QWidget& control)
{
    control.setFocus(Qt::OtherFocusReason);
}

// The directory step is open: TxtRangeName takes the new directory's name.
void openDirectoryName(Frm_Select_a_Range& w)
{
    w.TxtRangeName->clear();
    setBackColour(*w.TxtRangeName, NewNameColour);
    w.TxtRangeName->setEnabled(true);
}

// The checks of a typed directory name, in the order of the step; true when
// the name may be used. The empty name and the characters come first for a
// top-level category, the sub-directories first for a sub-category.
bool directoryNameAccepted(Frm_Select_a_Range& w, const std::string& name, bool topLevel)
{
    if (name.empty()) {
        ui::msgBox("Need A Directory name", ui::mb::Exclamation);
        focus(*w.TxtRangeName);
        return false;
    }
    if (topLevel) {
        if (!core::IsValidFileName(name, true)) {
            focus(*w.TxtRangeName);
            return false;
        }
        return categories::CheckSingleDirectoryName(name);
    }
    if (!categories::CheckSingleDirectoryName(name))
        return false;
    if (!core::IsValidFileName(name, true)) {
        focus(*w.TxtRangeName);
        return false;
    }
    return true;
}

// The refusal of a sub-category whose parent is gone, as the item editor
// refuses an item.
void refuseUnderGoneParent(const core::OwnerGone& gone)
{
    categories::RefuseUnderGoneOwner(gone, "category", "window");
}

// Renames the category `rangeId` (listed at `level`) to the name in `box`.
// A name another author or program changed too since the rename opened is
// asked about once no write is open: Yes stores the typed name over it; No
// keeps the stored name, puts the typed one on the clipboard and leaves the
// stored name in `box`, for the step's end to select the category by.
void renameCategory(dao::Database& db, Frm_Select_a_Range& w, int level, std::int32_t rangeId, QLineEdit& box)
{
    // Both names are read before the save: the box may be overwritten by the stored name when the
    // user answers No, and the list still shows the old name for the question's wording.
    const std::string typed = text(box);
    const std::string shown = w.cmbRange[level]->currentText().toStdString();
    // The message shows the database field Description to the user as "Name"; other fields keep
    // their own names.
    const core::ClashWords words{[](std::string_view field) {
                                     return std::string(field == "Description" ? "Name" : field);
                                 },
                                 {}};
    // The first function saves, comparing against the name taken when the rename opened
    // (ShownRangeName). The second runs to take over the stored name and the third words the
    // category for the question.
    core::SaveAskingOverOther([&] { categories::UpdateRangeDescription(db, rangeId, typed, w.ShownRangeName); },
                              [&] {
                                  auto row = db.openRecordset("SELECT Description FROM tblSubRange WHERE RangeID = ?",
                                                              {dao::Value(rangeId)}, dao::RecordsetType::Snapshot);
                                  // If the row is gone or its name is null, the box keeps the
                                  // typed text.
                                  if (!row.eof() && !row.isNull("Description"))
                                      box.setText(qs(row.field("Description").toText()));
                              },
                              [&] { return "the category \"" + shown + "\""; }, {&w.ShownRangeName}, words);
    // The remembered name belongs to this one rename; BeginRenameRange takes a new one for the
    // next.
    w.ShownRangeName.forget();
}

// Calls `check` once the current event is over, unless the box has the focus
// again by then (a check of its own has put it back) or is no longer shown.
void checkAfterFocusLeft(QLineEdit& box, QWidget& window, std::function<void()> check)
{
    // A delay of 0 lets Qt finish moving the focus first, so hasFocus() gives the final state. The
    // box is the timer's context object, so the call is dropped if the box is destroyed before
    // then. A step that hides or disables the box within the same event also escapes the check.
    QTimer::singleShot(0, &box, [&box, &window, check] {
        if (!box.hasFocus() && box.isVisibleTo(&window) && box.isEnabled())
            check();
    });
}

// Key and focus events of a text box, handed to the window's handlers.
class BoxEvents : public QObject {
public:
    BoxEvents(QLineEdit& box, std::function<void()> enter, std::function<void()> focusLeft)
        : QObject(&box), enter_(std::move(enter)), focusLeft_(std::move(focusLeft))
    {
        // The box is the filter's parent, so the filter lives as long as the box and needs no
        // owner of its own, which is why the callers create it with new and keep no pointer.
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // With no enter function given, the key passes on to the box as usual.
        if (event->type() == QEvent::KeyPress && enter_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enter_();
                // The key is consumed here, so neither the box nor a default button of the window
                // acts on it a second time.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && focusLeft_) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving the box, not the window losing the focus to another
            // program or to one of our own boxes.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                focusLeft_();
        }
        // The focus event is only observed; it goes on to the box, which needs it to end its own
        // focus state.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> enter_;
    std::function<void()> focusLeft_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Name boxes

void BeginAddTopRange(Frm_Select_a_Range& w)
{
    // Makes ApplyRangeName take the directory step instead of renaming the selected category.
    w.NewRange = true;
    showNameBox(w, 0, {});
    w.cmbRange[0]->hide();
    w.cmbRange[1]->hide();
    w.cmdEditDir->hide();
    openEditMode(w, EscNewTopName);
    DisableMainButtons(w);
    focus(*w.txtNewName[0]);
}

// Closes the name box of a new top-level category and brings back the lists that have entries. The
// main buttons stay locked here; cmdCanRange_Click, which calls this, unlocks them afterwards.
void CancelAddTopRange(Frm_Select_a_Range& w)
{
    hideNameBox(w, 0);
    if (w.cmbRange[0]->count() > 0) {
        w.cmbRange[0]->show();
        // Button 1 adds a category below the selected top-level one, so it needs a selection to
        // work under.
        if (w.cmbRange[0]->currentIndex() >= 0)
            w.CmdAddRange[1]->show();
    }
    if (w.cmbRange[1]->count() > 0)
        w.cmbRange[1]->show();
    w.cmdEditDir->show();
}

// Level is the parent's level and the new name goes into box n = Level + 1. With Level 0 the name
// box and the hidden list are those of level 1, and the list of level 2, if there is one, is
// hidden too. A parent on the last level can have no sub-category, so the call does nothing.
void BeginAddSubRange(int Level, Frm_Select_a_Range& w)
{
    const int n = Level + 1;
    if (!validLevel(Level) || n > LastLevel)
        return;
    w.NewRange = true;
    // The visibility of both lists is remembered before they are hidden, for CancelAddSubRange to
    // restore. Reading it after the hide() calls would give false.
    w.cmbVis = shown(*w.cmbRange[n]);
    w.cmbRange[n]->hide();
    if (n < LastLevel) {
        w.cmbNxt = shown(*w.cmbRange[n + 1]);
        w.cmbRange[n + 1]->hide();
    } else {
        w.cmbNxt = false;
    }
    showNameBox(w, n, {});
    w.cmdEditDir->hide();
    openEditMode(w, EscNewSubName);
    DisableMainButtons(w);
    focus(*w.txtNewName[n]);
}

// Puts the controls back after a sub-category edit, whether it was cancelled or completed:
// EndAddSubRange calls it as well. It relies on cmbVis and cmbNxt as set by the step that opened
// or last changed the edit, and Level is again the parent's level.
void CancelAddSubRange(int Level, Frm_Select_a_Range& w)
{
    const int n = Level + 1;
    if (!validLevel(Level) || n > LastLevel)
        return;
    if (w.cmbNxt && n < LastLevel)
        w.cmbRange[n + 1]->show();
    if (w.cmbVis)
        w.cmbRange[n]->show();
    w.CmdAddRange[Level]->show();
    if (n < LastLevel && w.cmbRange[n]->currentIndex() >= 0)
        w.CmdAddRange[n]->show();
    hideNameBox(w, n);
    w.cmdEditDir->show();
}

// Opens the name box over the selected category with its present name in it. Nothing happens
// without a selection or with an empty name. The name is also taken into ShownRangeName, against
// which renameCategory later detects a change made by someone else in the meantime.
void BeginRenameRange(Frm_Select_a_Range& w)
{
    const int level = w.SelLevel;
    if (!validLevel(level) || w.cmbRange[level]->currentIndex() < 0 || w.cmbRange[level]->currentText().isEmpty())
        return;
    DisableMainButtons(w);
    w.NewRange = false;
    const std::string name = w.cmbRange[level]->currentText().toStdString();
    w.ShownRangeName.take(categories::RangeNameFields(name));
    if (level == 0) {
        w.cmbRange[0]->hide();
        w.CmdAddRange[0]->hide();
        w.CmdAddRange[1]->hide();
        w.cmbRange[1]->hide();
        showNameBox(w, 0, name);
        focus(*w.txtNewName[0]);
        openEditMode(w, EscRenameTop);
        return;
    }
    // The renamed category is selected in this list, so the list has to return when the edit
    // closes. The list below returns only if it was showing.
    w.cmbVis = true;
    w.cmbNxt = level < LastLevel && shown(*w.cmbRange[level + 1]);
    w.cmbRange[level]->hide();
    if (level < LastLevel)
        w.cmbRange[level + 1]->hide();
    showNameBox(w, level, name);
    focus(*w.txtNewName[level]);
    w.CmdAddRange[level]->hide();
    if (level < LastLevel)
        w.CmdAddRange[level + 1]->hide();
    openEditMode(w, EscRenameSub);
}

// Accepts the name typed at a level. Level is here the category's own level, unlike in
// ApplySubRangeName, which takes the parent's: level 2 is passed on as 1 and comes back there as n
// = 2. At the top level a refused name leaves the box open with its text, a rename is stored at
// once, and a new name is locked in the box until the directory step has finished.
void ApplyRangeName(dao::Database& db, int Level, Frm_Select_a_Range& w)
{
    if (!validLevel(Level))
        return;
    w.EscapeAction = w.NewRange ? EscNewTopApplied : EscRenameApplied;
    if (Level >= 1) {
        ApplySubRangeName(db, Level - 1, w);
        // A new sub-category replaces the top-level Escape code set above with its own.
        if (w.NewRange)
            openEditMode(w, EscNewSubApplied);
        return;
    }

    QLineEdit& box = *w.txtNewName[0];
    if (!core::CheckTextLength(box, MaxNameLength))
        return;
    const std::string name = text(box);
    if (name.empty()) {
        ui::msgBox("Need A Category Name");
        return;
    }
    // A new category has no row yet, so it passes 0 as its own id; a rename passes the id of the
    // category being renamed.
    const std::int32_t own = w.NewRange ? 0 : selectedId(w, 0);
    if (!categories::CheckSiblingCategoryName(db, name, 0, own))
        return;
    w.cmdRangeCreate[0]->hide();
    w.cmdCanRange[0]->hide();

    if (w.NewRange) {
        // The directory step of a new top-level category.
        box.setReadOnly(true);
        w.cmdCreateRange->show();
        w.grpCompKeywords->hide();
        // The path box must end in a backslash because CreateTopRange appends the directory name
        // directly: "C:\Cat" becomes "C:\Cat\", and "Maps" then gives "C:\Cat\Maps".
        std::string root = core::catalogueDirectory();
        if (!root.ends_with('\\'))
            root += '\\';
        w.txtPath->setText(qs(root));
        w.txtURL->setEnabled(true);
        w.cmdCancelCreate->show();
        w.GrpRangeAddCancel->show();
        openDirectoryName(w);
        w.KeyPreview = true;
        focus(*w.TxtRangeName);
        return;
    }

    // Refilling the list and selecting in it raise selection events. The flag marks them as part
    // of this step, and OnSelect(0) then runs once, after the list, the buttons and the selection
    // are in their final state.
    w.OnselSkip = true;
    renameCategory(db, w, 0, own, box);
    w.ResetTopRangeCombo();
    hideNameBox(w, 0);
    w.cmbRange[0]->show();
    w.CmdAddRange[0]->show();
    w.CmdAddRange[1]->show();
    w.cmbRange[1]->show();
    // Reads the box again instead of using `name`: if the user kept another author's name,
    // renameCategory has put that one into the box, and the typed name would not be in the list.
    selectByName(w, 0, text(box));
    w.OnselSkip = false;
    EnableMainButtons(w);
    w.OnSelect(0);
}

// Accepts the name of a sub-category in box n = Level + 1, where Level is the parent's level. A
// rename is stored and the list refilled straight away. A new name is checked against its siblings
// and its parent, then locked while the directory step asks for the rest; nothing is stored before
// CreateSubRange.
void ApplySubRangeName(dao::Database& db, int Level, Frm_Select_a_Range& w)
{
    const int n = Level + 1;
    if (!validLevel(Level) || n > LastLevel)
        return;
    const categories::RangeLevelEntry* parent = selected(w, Level);
    // Kept in the window because later steps need it: CreateSubRange creates the category under
    // this code, and EndAddSubRange refills the list from it.
    w.ParentStruct = parent ? parent->Structure : std::string();
    const std::int32_t own = w.NewRange ? 0 : selectedId(w, n);

    QLineEdit& box = *w.txtNewName[n];
    if (!core::CheckTextLength(box, MaxNameLength))
        return;
    const std::string name = text(box);
    if (name.empty()) {
        ui::msgBox("Must have a name");
        focus(box);
        return;
    }
    if (!categories::CheckSiblingCategoryName(db, name, selectedId(w, Level), own))
        return;

    if (!w.NewRange) {
        // EndAddSubRange skips its own OnSelect while this flag is set, so the selection is
        // handled once, by the call below.
        w.OnselSkip = true;
        renameCategory(db, w, n, own, box);
        EndAddSubRange(db, Level, w);
        w.OnselSkip = false;
        w.OnSelect(n);
        return;
    }

    // A parent another author or program has deleted since the window
    // showed it takes no sub-category: told now, before the directory step;
    // the name stays as typed. (The store looks for it again.)
    if (parent != nullptr &&
        db.openRecordset("SELECT RangeID FROM tblSubRange WHERE RangeID = ?", {dao::Value(parent->RangeID)},
                         dao::RecordsetType::Snapshot)
            .eof()) {
        refuseUnderGoneParent(core::OwnerGone(core::OwnerGone::Kind::Category, parent->RangeID,
                                              w.cmbRange[Level]->currentText().toStdString()));
        focus(box);
        return;
    }

    // The directory step of a new sub-category.
    w.SubRangeParentLevel = static_cast<std::int16_t>(Level);
    box.setReadOnly(true);
    w.cmdRangeCreate[n]->hide();
    w.cmdCanRange[n]->hide();
    w.txtURL->setEnabled(true);
    // When the step ends, CancelAddSubRange must show the list of level n even if it was hidden
    // before the new category existed. The list below it stays hidden.
    w.cmbVis = true;
    w.cmbNxt = false;
    w.TxtRangeName->clear();
    w.TxtRangeName->setEnabled(true);
    // The entry's data holds the LocationID of the parent, whose directory is to contain the new
    // one. Without a selection 0 is looked up instead.
    const int parentEntry = w.cmbRange[Level]->currentIndex();
    ShowParentRangePath(db, w, parentEntry >= 0 ? w.cmbRange[Level]->itemData(parentEntry).toInt() : 0);
    openDirectoryName(w);
    w.cmdSrDirCan->show();
    w.cmdCreateSRdir->show();
    focus(*w.TxtRangeName);
}

// Fills the path box with the directory of the given location, translated from its stored form, as
// the place for a new sub-directory. It also shows the create button, which is what makes Enter in
// the directory box call CreateSubRange.
void ShowParentRangePath(dao::Database& db, Frm_Select_a_Range& w, std::int32_t LocationID)
{
    w.cmdCreateSRdir->show();
    auto row = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {dao::Value(LocationID)},
                                dao::RecordsetType::Snapshot);
    if (row.eof()) {
        ui::msgBox("Failed to get path of previous category");
        return;
    }
    const dao::Value stored = row.field("Path");
    std::string path = stored.isNull() ? std::string() : stored.toText();
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    // Ends in a backslash for the same reason as the top-level path: CreateSubRange appends the
    // directory name directly.
    w.txtPath->setText(qs(path + "\\"));
}

// ---------------------------------------------------------------------------
// Directory steps

void CreateTopRange(dao::Database& db, Frm_Select_a_Range& w)
{
    const std::string dir = text(*w.TxtRangeName);
    if (!directoryNameAccepted(w, dir, true))
        return;
    const std::string path = text(*w.txtPath) + dir;
    if (categories::RangeDirectoryInUse(db, path)) {
        ui::msgBox("Directory name already in use by another category");
        return;
    }
    const std::string name = text(*w.txtNewName[0]);
    if (!categories::CreateCategory(db, categories::TopLevelCode, 0, path, text(*w.txtURL), name).created)
        return;

    hideNameBox(w, 0);
    w.cmbRange[0]->show();
    w.CmdAddRange[0]->show();
    w.cmdCreateRange->hide();
    w.cmdCancelCreate->hide();
    setWindowBackColour(*w.TxtRangeName);
    EnableMainButtons(w);
    w.ResetTopRangeCombo();
    selectByName(w, 0, name);
    w.OnSelect(0);
    w.cmdEditDir->show();
}

// Finishes a new sub-category in the way CreateTopRange does for the top level, but under the
// parent noted by ApplySubRangeName. The parent may have been deleted since that step looked for
// it, so the store's refusal is caught here as well.
void CreateSubRange(dao::Database& db, Frm_Select_a_Range& w)
{
    const std::string dir = text(*w.TxtRangeName);
    if (!directoryNameAccepted(w, dir, false))
        return;
    const std::string path = text(*w.txtPath) + dir;
    if (categories::RangeDirectoryInUse(db, path)) {
        ui::msgBox("Directory name already in use by another sub-category");
        return;
    }
    const int parentLevel = w.SubRangeParentLevel;
    // The name box read below is at parentLevel + 1, so the last level cannot be a parent.
    if (!validLevel(parentLevel) || parentLevel >= LastLevel)
        return;
    const std::string name = text(*w.txtNewName[parentLevel + 1]);
    categories::NewCategory made;
    try {
        made = categories::CreateCategory(db, w.ParentStruct, selectedId(w, parentLevel), path, text(*w.txtURL),
                                          name, w.cmbRange[parentLevel]->currentText().toStdString());
    } catch (const core::OwnerGone& gone) {
        // Nothing was stored and no directory made; the transaction has
        // ended. The name and directory typed stay in their boxes.
        refuseUnderGoneParent(gone);
        return;
    }
    if (!made.created)
        return;
    w.cmdCreateSRdir->hide();
    w.cmdSrDirCan->hide();
    w.SrRangeID = made.rangeId;
    // Refills and reselects from the parent level set when the add button was clicked; the name
    // box still holds the new name for this.
    EndAddSubRange(db, w.SrLevel, w);
}

// Leaves the directory step of a new top-level category without storing anything. OnSelect(0)
// brings the window back to whatever the top-level list has selected.
void CancelCreateTopRange(Frm_Select_a_Range& w)
{
    hideNameBox(w, 0);
    w.cmbRange[0]->show();
    w.CmdAddRange[0]->show();
    w.cmdCreateRange->hide();
    w.cmdCancelCreate->hide();
    setWindowBackColour(*w.TxtRangeName);
    EnableMainButtons(w);
    w.OnSelect(0);
    w.cmdEditDir->show();
}

// Lists the direct sub-categories of the code Structure in the box of Level, which is here the
// list's own level. Entries and box lines are added in the same order, so that the index of a line
// also finds its entry.
void FillSubRangeLevel(dao::Database& db, int Level, const std::string& Structure, Frm_Select_a_Range& w)
{
    if (!validLevel(Level))
        return;
    w.clearBox(Level);
    // In the pattern each ? stands for exactly one character, so a code is matched with a dot and
    // two more characters after it. For "A" that finds "A.01" but not "A.01.02", which belongs one
    // level further down.
    auto rows = db.openRecordset("SELECT * FROM tblSubRange WHERE Structure LIKE ? ORDER BY Description",
                                 {dao::Value(Structure + ".??")}, dao::RecordsetType::Snapshot);
    if (rows.eof())
        return;
    auto& entries = w.Levels().RangeLevels(Level);
    entries.clear();
    for (; !rows.eof(); rows.moveNext()) {
        const dao::Value id = rows.field("RangeID");
        const dao::Value code = rows.field("Structure");
        const dao::Value name = rows.field("Description");
        const dao::Value location = rows.field("LocationID");
        // Null fields become 0 or an empty text, so an incomplete row still gets its line and the
        // two lists stay in step.
        entries.push_back({id.isNull() ? 0 : id.toInt(), code.isNull() ? std::string() : code.toText()});
        w.addBoxEntry(Level, name.isNull() ? std::string() : name.toText(), location.isNull() ? 0 : location.toInt());
    }
}

// Ends a sub-category step, whether it was a creation, a rename or a cancelled directory step. The
// list is refilled first, because CancelAddSubRange looks at its selection and the name can be
// found only among the new entries. After a cancelled creation the name is normally not in the
// list, and selectByName then leaves the selection as it is.
void EndAddSubRange(dao::Database& db, int Level, Frm_Select_a_Range& w)
{
    const int n = Level + 1;
    if (!validLevel(Level) || n > LastLevel)
        return;
    FillSubRangeLevel(db, n, w.ParentStruct, w);
    setWindowBackColour(*w.TxtRangeName);
    CancelAddSubRange(Level, w);
    selectByName(w, n, text(*w.txtNewName[n]));
    EnableMainButtons(w);
    if (!w.OnselSkip)
        w.OnSelect(n);
}

// ---------------------------------------------------------------------------
// The directory of the current category

void BeginEditRangeDirectory(Frm_Select_a_Range& w)
{
    // A name edit still open stays open under this one.
    w.EscapeBehind = w.KeyPreview ? w.EscapeAction : 0;
    DisableMainButtons(w);
    w.cmdDirNameUpdate->show();
    w.cmdDirNameCancel->show();
    w.cmdEditDir->hide();
    w.TxtRangeName->setEnabled(true);
    focus(*w.TxtRangeName);
    openEditMode(w, EscDirectory);
}

// Closes the directory edit, after a rename as well as on cancel, and shows the directory name
// from CurrentRangePath again. If a name edit lies behind it, the main buttons stay locked and the
// focus returns to that edit's box.
void CancelEditRangeDirectory(Frm_Select_a_Range& w)
{
    // Read and cleared in one go, so a later directory edit does not return to a name edit that
    // has closed by then.
    const std::int16_t behind = std::exchange(w.EscapeBehind, 0);
    if (behind == 0)
        EnableMainButtons(w);
    w.cmdDirNameUpdate->hide();
    w.cmdDirNameCancel->hide();
    w.cmdEditDir->show();
    w.TxtRangeName->setEnabled(false);
    w.TxtRangeName->setText(qs(categories::SplitRangePath(categories::CurrentRange().CurrentRangePath).second));
    if (behind != 0) {
        // Back to the name edit: the window stays locked, the next Escape
        // closes it.
        openEditMode(w, behind);
        for (int level = 0; level < LevelCount; ++level) {
            if (shown(*w.txtNewName[level]))
                focus(*w.txtNewName[level]);
        }
    }
}

void RenameRangeDirectory(dao::Database& db, Frm_Select_a_Range& w)
{
    const std::string name = text(*w.TxtRangeName);
    // A refused name leaves the edit open with the focus back in the box. An accepted one closes
    // it below, whatever the outcome of the rename.
    if (!core::IsValidFileName(name, true) || !categories::CheckSingleDirectoryName(name)) {
        focus(*w.TxtRangeName);
        return;
    }
    setWindowBackColour(*w.TxtRangeName);
    // A reference to the shared current path: the assignment after a successful rename changes it
    // for the other users of CurrentRange too.
    std::string& current = categories::CurrentRange().CurrentRangePath;
    if (!current.empty()) {
        const auto [parent, oldName] = categories::SplitRangePath(current);
        switch (categories::RenameCategoryDirectory(db, current, name)) {
        case categories::DirectoryRename::Renamed:
            // The parent part has to keep its closing backslash for this to work: "C:\Cat\Maps"
            // renamed to "Charts" is "C:\Cat\" plus "Charts". It must be set before
            // CancelEditRangeDirectory, which refills the box from this path and would otherwise
            // show the old name.
            current = parent + name;
            break;
        case categories::DirectoryRename::NameTaken:
            w.TxtRangeName->setText(qs(oldName));
            break;
        case categories::DirectoryRename::Unchanged:
        case categories::DirectoryRename::Failed:
            break;
        }
    }
    CancelEditRangeDirectory(w);
}

// ---------------------------------------------------------------------------
// The window's handlers

void Frm_Select_a_Range::cmdCanRange_Click(int Index)
{
    if (!validLevel(Index))
        return;
    // A directory edit opened over this name edit closes with it.
    if (EscapeBehind != 0) {
        // Cleared before the call so that the directory edit closes as if nothing lay behind it.
        // Otherwise it would reopen the name edit that is being cancelled and move the focus into
        // it.
        EscapeBehind = 0;
        CancelEditRangeDirectory(*this);
    }
    try {
        if (Index == 0) {
            CancelAddTopRange(*this);
            CmdAddRange[0]->show();
        } else {
            CancelAddSubRange(Index - 1, *this);
        }
        if (cmbRange[0]->currentIndex() < 0) {
            SelectCatalogueLevel(catDb(), *this);
        } else {
            FillRangeDocuments(catDb(), *this);
            FillRangeDownloads(catDb(), *this);
        }
    } catch (const std::exception& e) {
        reportError(e);
    }
    // Outside the try block, so the main buttons are unlocked even when filling the lists has
    // failed.
    EnableMainButtons(*this);
}

// Cancels the directory step of a new sub-category. The create button is hidden first, since Enter
// in the directory box takes its visibility as the sign that the step is open.
void Frm_Select_a_Range::cmdSRDirCan_Click()
{
    cmdCreateSRdir->hide();
    cmdSrDirCan->hide();
    try {
        EndAddSubRange(catDb(), SrLevel, *this);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// Connects the buttons and text boxes to the steps above. Exceptions must not travel through Qt's
// event handling, so handlers that can throw are wrapped, or catch and report errors themselves.
void Frm_Select_a_Range::connectCategoryEditing()
{
    // A handler's database error is shown and the handler ends.
    auto guarded = [this](std::function<void()> work) {
        return [this, work] {
            try {
                work();
            } catch (const std::exception& e) {
                reportError(e);
            }
        };
    };

    for (int level = 0; level < LevelCount; ++level) {
        // The button of a level adds a category at that level. Button 2, for example, sets SrLevel
        // to 1 and opens name box 2 under the category selected at level 1; the top level has no
        // parent and sets -1.
        connect(CmdAddRange[level], &QPushButton::clicked, this, guarded([this, level] {
                    ClearRangeAttachmentControls(*this);
                    if (level == 0) {
                        SrLevel = -1;
                        BeginAddTopRange(*this);
                    } else {
                        SrLevel = static_cast<std::int16_t>(level - 1);
                        BeginAddSubRange(level - 1, *this);
                    }
                }));
        connect(cmdRangeCreate[level], &QPushButton::clicked, this,
                guarded([this, level] { ApplyRangeName(catDb(), level, *this); }));
        connect(cmdCanRange[level], &QPushButton::clicked, this, [this, level] { cmdCanRange_Click(level); });
        QLineEdit& box = *txtNewName[level];
        // Enter accepts the name as the accept button does, after a length check; leaving the box
        // checks the length and accepts nothing. Both skip a read-only box, whose name has already
        // been accepted.
        new BoxEvents(
            box,
            guarded([this, level, &box] {
                // A name already accepted waits for its directory.
                if (box.isReadOnly())
                    return;
                if (core::CheckTextLength(box, MaxNameLength))
                    ApplyRangeName(catDb(), level, *this);
            }),
            [this, &box] {
                if (!box.isReadOnly())
                    checkAfterFocusLeft(box, *this, [&box] { core::CheckTextLength(box, MaxNameLength); });
            });
    }
    new BoxEvents(
        *TxtRangeName,
        guarded([this] {
            // The directory box serves three steps, and the create button on show tells which one
            // is open; with neither showing, Enter renames the current category's directory. The
            // steps must therefore hide their button when they end.
            if (shown(*cmdCreateRange))
                CreateTopRange(catDb(), *this);
            else if (shown(*cmdCreateSRdir))
                CreateSubRange(catDb(), *this);
            else
                RenameRangeDirectory(catDb(), *this);
        }),
        {});
    // No enter function is given, so Enter in the web address box is handled by Qt as usual;
    // leaving the box checks its length.
    new BoxEvents(*txtURL, {}, [this] {
        checkAfterFocusLeft(*txtURL, *this, [this] { core::CheckTextLength(*txtURL, MaxNameLength); });
    });

    connect(cmdEditRangeName, &QPushButton::clicked, this, guarded([this] { BeginRenameRange(*this); }));
    connect(cmdCreateRange, &QPushButton::clicked, this, guarded([this] { CreateTopRange(catDb(), *this); }));
    connect(cmdCancelCreate, &QPushButton::clicked, this, guarded([this] { CancelCreateTopRange(*this); }));
    connect(cmdCreateSRdir, &QPushButton::clicked, this, guarded([this] { CreateSubRange(catDb(), *this); }));
    connect(cmdSrDirCan, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdSRDirCan_Click);
    connect(cmdEditDir, &QPushButton::clicked, this, guarded([this] { BeginEditRangeDirectory(*this); }));
    connect(cmdDirNameUpdate, &QPushButton::clicked, this, guarded([this] { RenameRangeDirectory(catDb(), *this); }));
    connect(cmdDirNameCancel, &QPushButton::clicked, this, guarded([this] { CancelEditRangeDirectory(*this); }));
}

}  // namespace orv::mainwindow
