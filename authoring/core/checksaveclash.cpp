/*
 * Repeats a window's save until it goes through or the author declines to overwrite another
 * program's change. A Yes hands the clashes to the row they came from before the next attempt;
 * other exceptions pass straight out.
 */
#include "authoring/core/checksaveclash.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/ui/prompter.h"

namespace orv::core {

bool SaveAskingOverOther(const std::function<void()>& save, const std::function<void()>& reshow,
                         const std::function<std::string()>& what, std::initializer_list<ShownRow*> rows,
                         const ClashWords& words)
{
    for (;;) {
        try {
            save();
            return true;
        } catch (const ChangedByOther& changed) {
            if (ui::msgBox(clashQuestion(what(), changed.clashes(), words),
                           ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2) == ui::Answer::Yes) {
                // Rows are matched by address, so `rows` must hold the very ShownRow objects that
                // `save` writes through.
                for (ShownRow* row : rows)
                    if (row == changed.row())
                        row->overwrite(changed.clashes());
                continue;
            }
            QGuiApplication::clipboard()->setText(QString::fromStdString(clashCopy(changed.clashes(), words)));
            if (reshow)
                reshow();
            return false;
        }
    }
}

}  // namespace orv::core
