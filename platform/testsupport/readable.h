#pragma once

#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace orv::testing {

// Whether a shown window is readable as it stands: every visible widget in
// it is
//  (1) at least its minimum size hint in each direction where it has one
//      (a layout squashing a control fails here);
//  (2) showing its whole caption by its font metrics: buttons, labels,
//      check boxes, radio buttons and group-box titles through their
//      minimum size hint (which is the caption's size),
//      labels with word wrap by the height their text needs at their width,
//      tab bars with every tab at its full width (an elided caption or a
//      scroll arrow counts as cut);
//  (3) clear of its visible siblings, unless one of the two is marked as
//      stacked on purpose (ui::markStacked).
// Qt's own inner widgets (named "qt_...") are measured but never counted as
// overlapping. A failure names each widget by its objectName path from the
// window ("Frm_Select_a_Range/grpRangeInfo/txtPath"; the class name stands
// in for an empty objectName) and says why.
::testing::AssertionResult readable(QWidget& window);

// EXPECT_TRUE(readable(window)); `state` names the window's state in the
// report.
void expectReadable(QWidget& window, const char* state = "");

// Whether a shown window can be used on the screen it is on: its frame lies
// within the screen's available area, and every visible control (a button,
// a box, a list, a tab bar: any widget that takes the focus or is clicked)
// can be brought into view by the scroll areas around it and then lies
// within the window and the screen, where a click at its centre reaches
// it (unless it is stacked on purpose, ui::markStacked). The scroll areas
// are scrolled back to where they were.
::testing::AssertionResult reachable(QWidget& window);

// EXPECT_TRUE(reachable(window)); `state` names the window's state.
void expectReachable(QWidget& window, const char* state = "");

// The objectName path of a widget from its window.
QString widgetPath(const QWidget& widget);

}  // namespace orv::testing
