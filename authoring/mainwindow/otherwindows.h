#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/dao/database.h"

namespace orv::mainwindow {

// The entry points through which the main window opens the item editor, the
// components and materials window and the organiser. The item editor lives in
// a library above nothing of the main window's: the program installs it
// behind these entry points at start (frmProductAddEdit::Install; the
// organiser, which lives above the main window, likewise). Until a
// window is installed, or for the windows the program does not have yet,
// Show() brings up no window and hands control back at once, as the author
// leaving the window would (the window that opened it is shown again and
// activated), so the program stays usable. The values the main window hands
// over are kept for the windows to read.

namespace frmProductAddEdit {
// The item editor's kinds, pricing units and currency label.
void SetUpKinds();
// The ProductID of the item the editor selects when it next lists the
// current category's items; 0 selects the first item.
std::int32_t& SelItem();
// Shows the item editor, not modal, on the current category.
void Show();

// The real item editor behind the entry points. Show receives SelItem,
// which is then 0 again (it is used once per opening).
struct Window {
    std::function<void()> SetUpKinds;
    std::function<void(std::int32_t SelItem)> Show;
};
// Installs the window; an empty Window goes back to the stand-in.
void Install(Window window);
}  // namespace frmProductAddEdit

namespace frmComponentsAndMaterials {
// The window the components and materials window shows again when it is
// left.
QPointer<QWidget>& CallingForm();
// Makes the components and materials window visible.
void Show();
// Installs the real window: Show hands it CallingForm and shows it. An
// empty function goes back to the stand-in.
void Install(std::function<void(QWidget* CallingForm)> show);
}  // namespace frmComponentsAndMaterials

namespace FrmMoveItems {
// The database the organiser works on.
dao::Database& Db();
// Shows the organiser, not modal; the main window is shown again when the
// author leaves it.
void Show();
// Installs the real window: Show calls it, and it reads Db. An empty
// function goes back to the stand-in.
void Install(std::function<void()> show);
}  // namespace FrmMoveItems

namespace frmFileTransfer {
// What the Publish tab hands the upload window before showing it: the
// window to show again when it closes, the catalogue database, the
// publishing set (0 for the whole catalogue), its name and, for a set, its
// CD release directory ending in a backslash (empty for the whole
// catalogue).
QPointer<QWidget>& Caller();
dao::Database& theDb();
std::int32_t& PubSetId();
std::string& SelectionSetName();
std::string& CatDataSourceDir();
// Shows the upload window, not modal, with the values above.
void Show();
// Installs the real window: Show calls it, and it reads the values above.
// An empty function goes back to the stand-in.
void Install(std::function<void()> show);
}  // namespace frmFileTransfer

}  // namespace orv::mainwindow
