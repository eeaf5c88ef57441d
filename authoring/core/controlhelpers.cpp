/*
 * Carries text between Qt controls and the plain string helpers, then writes the result back into
 * the control. The number filter is the delicate part: its own setText raises the signal that
 * calls it, so a flag kept on the box stops the second round, and the caret has to be converted
 * between two ways of counting.
 */
#include "authoring/core/controlhelpers.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPlainTextEdit>
#include <QVariant>

#include "authoring/base/textchecks.h"
#include "authoring/core/categorypath.h"
#include "authoring/core/numbertext.h"
#include "platform/text/collate.h"

namespace orv::core {

namespace {

// Stores the cleaned text back into a box and checks its length; the box
// takes the focus when the text is too long.
template <class Box, class Read, class Write>
bool checkBox(Box& box, int maxLength, Read read, Write write)
{
    std::string text = read(box).toStdString();
    CleanText(text);
    // Written back before the length test, so a text that is too long is still shown cleaned.
    write(box, QString::fromStdString(text));
    if (CheckTextLength(text, maxLength))
        return true;
    box.setFocus();
    return false;
}

}  // namespace

std::string str(const QLineEdit* box)
{
    return box->text().toStdString();
}

bool CheckTextLength(QLineEdit& box, int maxLength)
{
    // The two box classes name their text accessors differently; the lambdas hide that from
    // checkBox.
    return checkBox(box, maxLength, [](QLineEdit& b) { return b.text(); },
                    [](QLineEdit& b, const QString& t) { b.setText(t); });
}

bool CheckTextLength(QPlainTextEdit& box, int maxLength)
{
    return checkBox(box, maxLength, [](QPlainTextEdit& b) { return b.toPlainText(); },
                    [](QPlainTextEdit& b, const QString& t) { b.setPlainText(t); });
}

void ShowCategoryPath(dao::Database& db, QLabel& label, std::int32_t rangeId)
{
    QString text = QString::fromStdString(CategoryPathText(db, rangeId));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    label.setText(text);
}

void CommaNumberChange(QLineEdit& box, bool wholeNumbersOnly)
{
    // Kept as a property of the box, so that rewriting one box does not silence the filter on
    // another.
    static constexpr const char* busy = "orvCommaNumberChangeBusy";
    if (box.property(busy).toBool())
        return;

    // The filter's caret counts characters; the box counts UTF-16 units.
    const QString current = box.text();
    // A character outside the basic plane takes two UTF-16 units: after a digit and one such
    // character the cursor position is 3, but the caret passed on is 2.
    const auto caret = static_cast<int>(current.left(box.cursorPosition()).toUcs4().size());

    const auto edit = CommaNumberChange(current.toStdString(), caret, wholeNumbersOnly);
    if (!edit)
        return;
    const QString replaced = QString::fromStdString(edit->text);
    // setText emits textChanged before it returns, so the flag has to be up around exactly this
    // call.
    box.setProperty(busy, true);
    box.setText(replaced);
    box.setProperty(busy, false);
    const QList<uint> chars = replaced.toUcs4();
    // Back from characters to UTF-16 units: the prefix up to the caret is rebuilt and its length
    // measured. The minimum keeps the caret within the replaced text.
    const QString prefix = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                             std::min<qsizetype>(edit->caret, chars.size()));
    box.setCursorPosition(static_cast<int>(prefix.size()));
}

void HookCommaNumberChange(QLineEdit& box, bool wholeNumbersOnly)
{
    // textChanged also fires for text set by code, so the filter sees that as well as typing.
    QLineEdit* target = &box;
    // The box is the connection's context, so the handler dies with it.
    QObject::connect(&box, &QLineEdit::textChanged, &box,
                     [target, wholeNumbersOnly] { CommaNumberChange(*target, wholeNumbersOnly); });
}

void ScrollToFirstNotBefore(QListWidget& list, const QString& typed)
{
    const std::string key = typed.toStdString();
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* entry = list.item(i);
        // Relies on the list being sorted by this same collation. With Bolt, Nut, Screw and "n"
        // typed, Bolt sorts before the key and Nut is the first that does not, so Nut goes to the
        // top.
        if (text::compareNoCase(entry->text().toStdString(), key) >= 0) {
            list.scrollToItem(entry, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

}  // namespace orv::core
