#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "platform/dao/database.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace orv::core {

// The text procedures of authoring/base/textchecks.h, categorypath.h and
// numbertext.h applied to a window's controls. The rules themselves live in
// those plain helpers; these only move text between them and the controls.

// Text between the logic (UTF-8 std::string) and the controls (QString).
inline QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}
std::string str(const QLineEdit* box);

// CheckTextLength on a text box: the box receives the cleaned text in every
// case and the focus when the text is too long.
bool CheckTextLength(QLineEdit& box, int maxLength);
bool CheckTextLength(QPlainTextEdit& box, int maxLength);

// Puts CategoryPathText into a label (its lines separated by "\n").
void ShowCategoryPath(dao::Database& db, QLabel& label, std::int32_t rangeId);

// The number filter applied to a box: call it from the box's text-change
// handler. It rewrites the box's text and caret when the edit is refused, and
// ignores the change notification its own rewrite raises.
void CommaNumberChange(QLineEdit& box, bool wholeNumbersOnly);

// Connects the filter to the box's text changes, for boxes whose window has
// nothing else to do on a change.
void HookCommaNumberChange(QLineEdit& box, bool wholeNumbersOnly);

// Scrolls a list so that its first entry not before `typed` (letter case
// aside, by the one collation) is the top entry; selects nothing. A text
// after every entry leaves the list where it is.
void ScrollToFirstNotBefore(QListWidget& list, const QString& typed);

}  // namespace orv::core
