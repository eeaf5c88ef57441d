// The notes window at a real X server (Xvfb with openbox, started by the test
// program, platform/testsupport/xdisplay.h) with the program's real message
// boxes: a note typed on the keyboard and not saved, and the window
// manager's close button clicked with the mouse, asks "Save Changes"; Yes
// saves the note and the window goes, No drops it, Cancel keeps the window
// with what was typed.

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmmemoaddeditselect.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/realboxes.h"
#include "platform/testsupport/realinput.h"
#include "platform/ui/qt_prompter.h"

namespace orv::items {
namespace {

using orv::testing::click;
using orv::testing::waitFor;

class NotesAtADisplay : public orv::testing::CatalogueDbTest {
protected:
    NotesAtADisplay()
    {
        const std::int32_t range = category("Lamps", "0A");
        const std::int32_t lamp = item(range, "desk lamp");
        core::appState().CurrentItem.ItemProductID = lamp;
        // The item's own note: the window opens on it.
        addRow("tblMemo", {{"MemoID", 3}, {"MemoTitle", "Care"}, {"MemoText", "Wipe dry."}});
        addRow("tblXmemo", {{"ProductID", lamp}, {"MemoId", 3}});
    }
    ~NotesAtADisplay() override
    {
        core::Form<frmMemoAddEditSelect>().hide();
        QApplication::processEvents();
        core::UnloadForm<frmMemoAddEditSelect>();
    }

    ui::QtPrompter real;
    ui::ScopedPrompter useReal{real};
    QObject watches;
};

TEST_F(NotesAtADisplay, ANoteTypedIsAskedAboutAtTheCloseButton)
{
    struct Row {
        const char* button;
        bool stored;
        bool stays;
    };
    const Row rows_[] = {{"btnYes", true, false}, {"btnNo", false, false}, {"btnCancel", false, true}};
    auto& w = core::Form<frmMemoAddEditSelect>();
    w.setModal(true);  // as the item editor shows it
    int n = 0;
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.button);
        const std::string title = "Fitting " + std::to_string(++n);
        if (w.isHidden())
            w.show();
        ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
        click(*w.cmdNewMemo);
        ASSERT_TRUE(waitFor([&] { return w.txtTitle->isVisible() && w.txtTitle->hasFocus(); }));
        orv::testing::type(title);
        click(*w.txtMemo);
        ASSERT_TRUE(waitFor([&] { return w.txtMemo->hasFocus(); }));
        orv::testing::type("Use two screws.");
        ASSERT_TRUE(waitFor([&] { return w.txtMemo->toPlainText() == "Use two screws."; }));
        ASSERT_EQ(w.txtTitle->text().toStdString(), title);

        auto seen = orv::testing::answerNextBox(watches, r.button, std::string("notes-close-button-") + r.button);
        orv::testing::clickAt(orv::testing::closeButtonOf(w));
        ASSERT_TRUE(waitFor([&] {
            return seen->came && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr;
        }))
            << "no box came";
        EXPECT_EQ(seen->text, "Save Changes");
        EXPECT_EQ(seen->title, "Note Edit");
        std::sort(seen->buttons.begin(), seen->buttons.end());
        EXPECT_EQ(seen->buttons, (std::vector<std::string>{"btnCancel", "btnNo", "btnYes"}));
        EXPECT_EQ(seen->defaultButton, "btnCancel");
        EXPECT_TRUE(seen->fits);
        if (r.stays) {
            ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
            EXPECT_EQ(w.txtTitle->text().toStdString(), title);
            EXPECT_EQ(w.txtMemo->toPlainText(), "Use two screws.");
            EXPECT_TRUE(w.cmdSaveMemo->isEnabled());
            orv::testing::expectReadable(w, "the note still typed");
            orv::testing::shot("notes-close-button-cancel-stays");
        } else {
            ASSERT_TRUE(waitFor([&] { return w.isHidden(); }));
        }
        EXPECT_EQ(rows("SELECT * FROM tblMemo WHERE MemoTitle = ?", {dao::Value(title)}), r.stored ? 1 : 0);
    }
}

}  // namespace
}  // namespace orv::items
