#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::categories::testing {
namespace {

class CopyrightWindow : public CatalogueTest {
protected:
    // The search state starts at 2 so that a stored text shows as the change to 3. Desk is added
    // under Lamps because inheriting needs a parent that can have a text.
    CopyrightWindow()
    {
        core::appState().CurrentCatalogue.CatDb = db;
        schema::Params(db).write(schema::params::SeekmillState, 2);
        top = add("Lamps");
        sub = add("Desk", &top);
    }
    // The window holds theDb and would outlive the test; this body runs before the base class's db
    // and prompter are destroyed.
    ~CopyrightWindow() override { core::UnloadForm<FrmCopyRight>(); }

    FrmCopyRight& openFor(std::int32_t rangeId)
    {
        // The fields have to be set before show, which fills the box for RangeID.
        FrmCopyRight& w = core::Form<FrmCopyRight>();
        w.RangeID = rangeId;
        w.ForRange = true;
        w.theDb = db;
        w.show();
        return w;
    }
    std::int32_t colour(const QLineEdit* box) { return ui::bgrFromColor(box->palette().color(QPalette::Base)); }

    Added top, sub;
};

TEST_F(CopyrightWindow, ReadableEmptyAndWithAText)
{
    FrmCopyRight& w = openFor(top.id);
    orv::testing::expectReadable(w, "empty");
    w.txtCopyRight->setText("(c) 2024 Acme Lighting Ltd, all rights reserved");
    orv::testing::expectReadable(w, "with a text");
}

TEST_F(CopyrightWindow, OwnTextIsStoredAndInheritedTextIsShownInParentheses)
{
    FrmCopyRight& w = openFor(top.id);
    EXPECT_EQ(w.txtCopyRight->text(), "");
    EXPECT_FALSE(w.cmdDel->isEnabled());
    // Update tidies the text before storing it: the outer spaces go, the double space becomes one
    // and the quotation marks are dropped.
    w.txtCopyRight->setText("  (c) 2024  Lamps \"Ltd\" ");
    w.cmdUpdate_Click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(text("SELECT * FROM tblRangeCopyright WHERE RangeID = ?", {dao::Value(top.id)}, "CopyRight"),
              "(c) 2024 Lamps Ltd");
    EXPECT_EQ(schema::Params(db).read(schema::params::SeekmillState), 3);

    // The sub-category sees it inherited; Update with the text as shown
    // stores nothing for it, a text typed in its place is its own.
    openFor(sub.id);
    EXPECT_EQ(w.txtCopyRight->text(), "((c) 2024 Lamps Ltd)");
    EXPECT_EQ(colour(w.txtCopyRight), 0xFFFFC0);
    EXPECT_FALSE(w.cmdDel->isEnabled());
    w.cmdUpdate_Click();
    EXPECT_EQ(count("SELECT * FROM tblRangeCopyright"), 1);
    openFor(sub.id);
    w.txtCopyRight->setText("(c) Desk Co");
    w.cmdUpdate_Click();
    EXPECT_EQ(text("SELECT * FROM tblRangeCopyright WHERE RangeID = ?", {dao::Value(sub.id)}, "CopyRight"),
              "(c) Desk Co");

    // Both categories have a row of their own by now, so Delete must leave exactly one. An own
    // text has the window's normal Base colour, not the one that marks an inherited text.
    openFor(top.id);
    EXPECT_TRUE(w.cmdDel->isEnabled());
    EXPECT_EQ(colour(w.txtCopyRight), ui::bgrFromColor(w.palette().color(QPalette::Base)));
    w.cmdDel_Click();
    EXPECT_EQ(count("SELECT * FROM tblRangeCopyright"), 1);
}

TEST_F(CopyrightWindow, ATextOverAHundredCharactersKeepsTheWindowOpen)
{
    FrmCopyRight& w = openFor(top.id);
    w.txtCopyRight->setText(QString(101, QChar('x')));
    w.cmdUpdate_Click();
    EXPECT_EQ(prompter.lastMessage().text, "Entry Too Long at 101 ; Max Length = 100 chars");
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(count("SELECT * FROM tblRangeCopyright"), 0);
}

// A text typed and not stored is asked about at the close box and at Escape
// ("Save Changes", as the item editor asks): Cancel keeps the window with
// it, No drops it, Yes stores it as Update does; a text as shown asks
// nothing.
TEST_F(CopyrightWindow, ClosingAsksAboutATextNotStored)
{
    struct Row {
        bool escape;
        ui::Answer answer;
        int stored;
        bool stays;
    };
    // The order matters: Cancel leaves the window open for the Escape pass, and Yes comes last
    // because the check after the loop needs the row it stores.
    const Row rows_[] = {{false, ui::Answer::Cancel, 0, true},
                         {true, ui::Answer::No, 0, false},
                         {false, ui::Answer::Yes, 1, false}};
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(r.escape ? "Escape, " : "close box, ") + std::string(ui::answerName(r.answer)));
        FrmCopyRight& w = core::Form<FrmCopyRight>();
        if (w.isHidden())
            openFor(top.id);
        w.txtCopyRight->setText("(c) Lamps Ltd");
        prompter.clear();
        prompter.answerMessage(r.answer);
        if (r.escape) {
            // sendEvent delivers the key at once, so the prompt has been answered by the time the
            // checks run.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w.txtCopyRight, &escape);
        } else {
            w.close();
        }
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
        EXPECT_EQ(prompter.lastMessage().title, "Copyright Details");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
        EXPECT_EQ(count("SELECT * FROM tblRangeCopyright"), r.stored);
        EXPECT_EQ(w.isHidden(), !r.stays);
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
    FrmCopyRight& w = openFor(top.id);
    ASSERT_EQ(w.txtCopyRight->text(), "(c) Lamps Ltd");
    prompter.clear();
    w.close();
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_TRUE(w.isHidden());
}

}  // namespace
}  // namespace orv::categories::testing
