#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orv::cad {

// The CAD menu builder: the category tree of the current catalogue as menu
// source for the CAD program, written in the catalogue's folder "AcadMnus"
// (Windows-1252, CR LF):
//   <R13 name>00.mns   the pull-down section "***POP8", one cascading
//                      submenu per category with children, pages of twelve
//                      top-level categories;
//   <R12 name>sl.mns   the image-tile menus of every category with items,
//   <R13 name>sl.mns   one file per chosen release; they differ only in the
//                      drawing folder "/acadr12/" or "/acadr13/".
// The author merges them into the CAD program's own menu by hand.
//
// Category names stand inside menu labels without "[", "]" or control
// characters, which would end or break a label; every other name is written
// as stored.

struct CadMenuChoice {
    bool R12 = false;
    bool R13 = false;
    std::string R12Name;
    std::string R13Name;  // names the pull-down file whether or not R13 is chosen
};

// Writes all files. `progress` gets each top-level category's code as it is
// written, and "Done" at the end. No top-level category: "No Records Found"
// and nothing written (the menu folder may have been made).
void BuildCadMenus(const CadMenuChoice& choice, const std::function<void(const std::string&)>& progress);

// "QRVCHAP" followed by the code with every point as "s" ("0A.1B" ->
// "QRVCHAP0As1B").
std::string GetImageMenuName(std::string_view Structure);
// An item label from its short description: label characters kept, any
// other character dropped at the start and elsewhere a blank unless the
// label already ends in one ("Oak, Chair" -> "Oak Chair").
std::string MakeMenuLabel(std::string_view text);
// True when the first character is a letter, digit, "$", "-" or "_".
bool IsMenuNameChar(std::string_view text);

// The Utilities window's "Make Menus": refuses without a release chosen
// ("Select Package('s) to make menu for") or with a chosen release's name
// empty ("Set Up Menus Names First", once per such release); else builds.
void MakeMenus(const CadMenuChoice& choice, const std::function<void(const std::string&)>& progress);

}  // namespace orv::cad
