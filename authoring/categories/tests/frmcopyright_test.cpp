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
    CopyrightWindow()
    {
        core::appState().CurrentCatalogue.CatDb = db;
        schema::Params(db).write(schema::params::SeekmillState, 2);
        top = add("Lamps");
        sub = add("Desk", &top);
    }
    ~CopyrightWindow() override { core::UnloadForm<FrmCopyRight>(); }

    FrmCopyRight& openFor(std::int32_t rangeId)
    {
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

}  // namespace
}  // namespace orv::categories::testing
