// The item editor window, offscreen, with the scripted Prompter.
// TODO(expectReadable): call expectReadable(window) in each panel state once
// the ui test support provides it.

#include "authoring/items/frmproductaddedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

class ItemEditor : public orv::testing::CatalogueDbTest {
protected:
    ItemEditor()
    {
        core::appState().CurrentCatalogue.CatName = "Kitchen World";
        lamps = category("Lamps", "0A", 0, 7);
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
    }
    ~ItemEditor() override { core::UnloadForm<frmProductAddEdit>(); }

    frmProductAddEdit& editor()
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        return w;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::vector<std::string> listed(const QListWidget& l)
    {
        std::vector<std::string> out;
        for (int i = 0; i < l.count(); ++i)
            out.push_back(l.item(i)->text().toStdString());
        return out;
    }

    std::int32_t lamps = 0;
};

TEST_F(ItemEditor, LoadedSizesInTwips)
{
    frmProductAddEdit& w = editor();
    EXPECT_EQ(ui::pixelsToTwips(w.height()), 10290);
    EXPECT_EQ(ui::pixelsToTwips(w.width()), 12255);
    EXPECT_TRUE(w.grpImageChecks->isHidden());
    w.CheckWidth();
    EXPECT_EQ(ui::pixelsToTwips(w.width()), 12840);
    w.NormalWidth();
    EXPECT_EQ(ui::pixelsToTwips(w.width()), 12255);
}

TEST_F(ItemEditor, FullSetUpListsItemsAndCorrectsTheCount)
{
    for (const char* name : {"desk lamp", "Arc lamp", "bulb", "Candle", "ceiling light"})
        item(lamps, name);
    const std::int32_t other = category("Chairs", "0B");
    const std::int32_t chair = item(other, "Chair");
    frmProductAddEdit& w = editor();
    w.SelItem = chair;
    w.Form_Activate();
    EXPECT_EQ(listed(*w.lstProductID),
              (std::vector<std::string>{"Arc lamp", "bulb", "Candle", "ceiling light", "desk lamp"}));
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)}, "ProductCount"),
              "5");
    EXPECT_EQ(w.lstProductID->currentRow(), -1);
    EXPECT_EQ(w.SelItem, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, HelpContextFollowsTheKind)
{
    frmProductAddEdit& w = editor();
    w.cmdHelp1->click();
    ASSERT_EQ(prompter.helpRequests().size(), 1u);
    EXPECT_EQ(prompter.lastHelp().context, 3520);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    w.cmdHelp1->click();
    EXPECT_EQ(prompter.lastHelp().context, 5200);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 4));
    w.cmdHelp1->click();
    EXPECT_EQ(prompter.helpRequests().size(), 2u);
}

TEST_F(ItemEditor, KindsSetTheirPages)
{
    frmProductAddEdit& w = editor();
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    EXPECT_EQ(w.TypeSel, 1);
    EXPECT_FALSE(w.grp3dproduct->isHidden());
    EXPECT_TRUE(w.grpMovies->isHidden());
    EXPECT_TRUE(w.cmdBatch->isEnabled());
    w.SwitchItemKind(db, 7);
    EXPECT_EQ(w.TypeSel, 7);
    EXPECT_TRUE(w.grp3dproduct->isHidden());
    EXPECT_FALSE(w.grpMovies->isHidden());
    EXPECT_FALSE(w.cmdBatch->isEnabled());
    EXPECT_EQ(w.KeywordCaption, "Kitchen World");

    // A kind the kinds table lacks changes no page.
    w.SwitchItemKind(db, 42);
    EXPECT_FALSE(w.grpMovies->isHidden());
    EXPECT_EQ(w.TypeSel, 7);

    // The batch page: picking kind 7 there is refused and the list drops
    // down again; the page stays.
    int popups = 0;
    w.cmbKindSelect->onShowPopup = [&] { ++popups; };
    w.SwitchItemKind(db, 99);
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_EQ(popups, 0);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    EXPECT_TRUE(prompter.messages().empty());
    prompter.answerMessage(ui::Answer::OK);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 7));
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_TRUE(w.grp3dproduct->isHidden());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Batch input not available for movie type");
    EXPECT_EQ(prompter.lastMessage().title, "Batch input");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(popups, 1);
    w.cmbKindSelect->hidePopup();
}

TEST_F(ItemEditor, ExitAsksAboutChangesAndHidesNeverDestroys)
{
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    w.ProductChanged = true;
    w.entry = 3;
    prompter.answerMessage(ui::Answer::Cancel);
    w.CmdExit->click();
    EXPECT_TRUE(w.isVisible());
    const ui::MessageRequest& asked = prompter.lastMessage();
    EXPECT_EQ(asked.text, "Save Changes");
    EXPECT_EQ(asked.title, "Product Edit");
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(asked.defaultButton, 3);

    prompter.answerMessage(ui::Answer::No);
    w.close();  // the close box is Exit
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.entry, 0);
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_NE(core::LoadedForm<frmProductAddEdit>(), nullptr);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, EscapeAsksToCancelTheMode)
{
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    const auto escape = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.txtShort, &key);
    };
    w.KeyPreview = true;
    w.EscapeAction = 2;
    prompter.answerMessage(ui::Answer::No);
    escape();
    EXPECT_EQ(prompter.lastMessage().text, "Cancel item edit");
    EXPECT_EQ(prompter.lastMessage().title, "Item edit");

    w.EscapeAction = 1;
    w.InBatcImport = true;
    prompter.answerMessage(ui::Answer::Yes);
    escape();
    EXPECT_EQ(prompter.lastMessage().text, "Cancel batch");
    EXPECT_EQ(prompter.lastMessage().title, "Batch import");
    EXPECT_TRUE(w.JpgBatchCancel);
    EXPECT_FALSE(w.KeyPreview);

    const auto asked = prompter.messages().size();
    escape();
    EXPECT_EQ(prompter.messages().size(), asked);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
