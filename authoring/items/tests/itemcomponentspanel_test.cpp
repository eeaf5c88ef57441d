// The item editor's components and component style panels, offscreen with
// the scripted Prompter.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/core/listfill.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/keywords/keywordusequery.h"
#include "authoring/items/tests/itemeditorfixture.h"
#include "authoring/items/tests/whenmodal.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"

namespace orv::items {
namespace {

using testing::ItemEditor;
using testing::whenModal;

class ItemComponents : public ItemEditor {
protected:
    ItemComponents()
    {
        addRow("tblComponentRange", {{"RangeID", lamps}, {"ComponentID", 1}, {"Description", "Door"}});
        addRow("tblComponentRange", {{"RangeID", 0}, {"ComponentID", 2}, {"Description", "Handle"}});
        addRow("tblComponentRange", {{"RangeID", lamps}, {"ComponentID", 3}, {"Description", "Shade"}});
        // Three choices for the door, one for the handle, none for the shade.
        offer(lamps, 11, 1, 1);
        offer(0, 12, 1, 0);
        offer(lamps, 13, 1, 0);
        offer(0, 21, 2, 1);
        lamp = stored("desk lamp", "KW0001", 1);
        addRow("tblProdImage",
               {{"ProductID", lamp}, {"Smallimg", 1}, {"Largeimg", 1}, {"Mapped", 1}, {"Incomplete", 0}});
    }
    void offer(std::int32_t range, std::int32_t choice, int component, int isDefault)
    {
        addRow("tblMaterialForRange",
               {{"RangeID", range}, {"ChoiceID", choice}, {"ComponentID", component}, {"DefaultFlag", isDefault}});
    }
    // The editor on the lamp, shown.
    frmProductAddEdit& onLamp()
    {
        frmProductAddEdit& w = editor();
        w.Show();
        settle();
        return w;
    }
    static void tick(QListWidget& list, const QString& text, bool on = true)
    {
        const auto found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found.front()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    std::string options(const std::string& component)
    {
        std::string out;
        auto rs = db.openRecordset("SELECT * FROM tblOptions WHERE ProductID = ? AND ComponentID = ? ORDER BY ChoiceID",
                                   {dao::Value(lamp), dao::Value(std::stoi(component))}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out += rs.field("ChoiceID").toText() + "/" + rs.field("RangeID").toText() + "/" +
                   rs.field("DefaultFlag").toText() + " ";
        return out;
    }

    std::int32_t lamp = 0;
};

TEST_F(ItemComponents, AddingAndRemovingComponentsOfAStoredItem)
{
    const std::string top = std::to_string(lamps);
    addRow("TblProdCompStyle", {{"ProductID", lamp}, {"ComponentID", 1}, {"WordID", 5001}});
    frmProductAddEdit& w = onLamp();
    ASSERT_EQ(w.TypeSel, 1);
    EXPECT_EQ(listed(*w.lstRangeComps), (std::vector<std::string>{"Door", "Handle **", "Shade"}));
    EXPECT_EQ(w.cmdNewComponents->text(), "Define Components");
    orv::testing::expectReadable(w, "components panel");

    // The shade has no choices: told, nothing written; the door gets its
    // three choices and the item's renders count as incomplete.
    tick(*w.lstRangeComps, "Shade");
    tick(*w.lstRangeComps, "Door");
    prompter.answerMessage(ui::Answer::OK);
    w.CmdAddComponents->setEnabled(true);
    w.cmdDelComp->setEnabled(true);
    w.CmdAddComponents->click();
    EXPECT_EQ(prompter.lastMessage().text,
              "No Materials defined for component Shade\r\nDefine Materials before adding to product");
    EXPECT_EQ(options("1"), "11/" + top + "/1 12/0/0 13/" + top + "/0 ");
    EXPECT_EQ(options("3"), "");
    EXPECT_EQ(field("SELECT * FROM tblProdImage WHERE ProductID = ?", {dao::Value(lamp)}, "Incomplete"), "1");
    EXPECT_EQ(field("SELECT * FROM tblProdImage WHERE ProductID = ?", {dao::Value(lamp)}, "Smallimg"), "0");
    EXPECT_EQ(listed(*w.lstComponents), (std::vector<std::string>{"Door"}));
    EXPECT_FALSE(w.cmbKindSelect->isEnabled());

    // Ticks stay; the door is listed already and adds nothing; the
    // catalogue-wide handle is recognised by its text with " **".
    tick(*w.lstRangeComps, "Shade", false);
    tick(*w.lstRangeComps, "Handle **");
    w.CmdAddComponents->click();
    EXPECT_EQ(options("1"), "11/" + top + "/1 12/0/0 13/" + top + "/0 ");
    EXPECT_EQ(options("2"), "21/0/1 ");
    EXPECT_EQ(listed(*w.lstComponents), (std::vector<std::string>{"Door", "Handle **"}));
    w.CmdAddComponents->click();
    EXPECT_EQ(options("2"), "21/0/1 ");

    // Removing the ticked door takes its options and its style words.
    tick(*w.lstComponents, "Door");
    w.cmdDelComp->click();
    EXPECT_EQ(options("1"), "");
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE ProductID = ?", {dao::Value(lamp)}), 0);
    EXPECT_EQ(options("2"), "21/0/1 ");
    EXPECT_EQ(listed(*w.lstComponents), (std::vector<std::string>{"Handle **"}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemComponents, DefineComponentsHandsOverToTheComponentsWindow)
{
    frmProductAddEdit& w = onLamp();
    w.cmdNewComponents->click();
    auto& components = core::Form<components::frmComponentsAndMaterials>();
    EXPECT_EQ(w.entry, 1);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(components.CallingForm.data(), &w);
    EXPECT_FALSE(components.isHidden());
    components.hide();
    core::UnloadForm<components::frmComponentsAndMaterials>();
}

// A new item keeps its picked components in the list only, until its save.
TEST_F(ItemComponents, NewItemListsComponentsWithoutWriting)
{
    frmProductAddEdit& w = onLamp();
    w.chkNew->click();
    ASSERT_TRUE(w.NewRec);
    tick(*w.lstRangeComps, "Shade");
    w.CmdAddComponents->click();
    EXPECT_EQ(listed(*w.lstComponents), (std::vector<std::string>{"Shade"}));
    EXPECT_EQ(rows("SELECT * FROM tblOptions"), 0);
    orv::testing::expectReadable(w, "new item with a component");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Another author's process deletes the item the editor shows. A typed style
// word for one of its components is refused with its link: a new word and
// its link are one write, so the dictionary stays as it was; a word the
// dictionary has gets no link. The typed word stays in its box, and the box
// comes after the write.
TEST_F(ItemComponents, AStyleWordForAnItemAnotherAuthorDeletedIsRefusedWithItsLink)
{
    word(5001, "brass", 8);
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 1}, {"ChoiceID", 11}, {"RangeID", lamps}});
    frmProductAddEdit& w = onLamp();
    w.lstComponents->setCurrentRow(0);
    const std::int32_t gone = lamp;
    orv::testing::Child other([gone](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        own.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(gone)}).deleteRecord();
        c.report(1);
    });
    ASSERT_EQ(other.receive(), 1);
    ASSERT_TRUE(other.finish());
    const auto dictionary = [this] {
        std::vector<std::string> words;
        auto rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID", {}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            words.push_back(rs.field("WordID").toText() + " " + rs.field("KeyWord").toText() + " " +
                            rs.field("Flags").toText() + " " + rs.field("WordNum").toText());
        return words;
    };
    const std::vector<std::string> before = dictionary();
    const std::string refusal = "The item \"" + w.txtProductID->text().toStdString() +
                                "\" has been deleted by another author or program; the style word is not "
                                "stored.\r\nWhat you typed stays in the editor for you to copy.";
    for (const char* typed : {"velvety", "brass"}) {
        SCOPED_TRACE(typed);
        prompter.clear();
        w.txtNewStyle->setText(typed);
        w.findChild<QPushButton*>("cmdAddCompStyle")->click();
        EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{refusal});
        EXPECT_EQ(dictionary(), before);
        EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle"), 0);
        EXPECT_EQ(w.txtNewStyle->text().toStdString(), typed);
        EXPECT_TRUE(w.lstStyleForComp->findItems("velvety", Qt::MatchExactly).isEmpty());
    }
    orv::testing::expectReadable(w, "a style word refused");
}

TEST_F(ItemComponents, StyleWordsOfAComponent)
{
    const char* styles[] = {"amber", "antique", "brass", "bronze", "copper", "glass", "matt",  "oak",
                            "wooden", "wool",   "worn",  "woven",  "wrought", "yellow", "zebra", "zinc"};
    int id = 5001;
    for (const char* s : styles)
        word(id++, s, 8);
    word(5100, "lamp", 2);
    const std::int32_t antique = 5002, zinc = 5016;
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 1}, {"ChoiceID", 11}, {"RangeID", lamps}});
    addRow("TblRangeCompStyle", {{"RangeID", lamps}, {"ComponentID", 1}, {"WordID", antique}});
    addRow("tblComponentKeywords", {{"EntityID", lamps}, {"ComponentID", 1}, {"WordID", zinc}});
    addRow("tblParams", {{"Parameter", "SeekmillState"}, {"IntVal", 2}});
    core::globals().CurSeekmillState = 2;

    frmProductAddEdit& w = onLamp();
    w.lstComponents->setCurrentRow(0);
    EXPECT_EQ(listed(*w.lstCompStyle), (std::vector<std::string>{"(antique)", "<zinc>"}));
    EXPECT_TRUE(w.txtNewStyle->isEnabled());
    orv::testing::expectReadable(w, "component style words");

    // "wo" brings "wooden" to the top without selecting it.
    w.txtNewStyle->setText("wo");
    settle();
    EXPECT_EQ(w.lstStyleForComp->currentRow(), -1);
    EXPECT_TRUE(w.lstStyleForComp->selectedItems().isEmpty());
    EXPECT_EQ(w.lstStyleForComp->itemAt(5, 5)->text(), "wooden");
    EXPECT_TRUE(w.findChild<QPushButton*>("cmdAddCompStyle")->isEnabled());

    // A word the dictionary does not know becomes a Style word, unasked.
    w.txtNewStyle->setText("  velvety ");
    w.findChild<QPushButton*>("cmdAddCompStyle")->click();
    EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value("velvety")}, "Flags"), "8");
    EXPECT_EQ(listed(*w.lstCompStyle), (std::vector<std::string>{"velvety", "(antique)", "<zinc>"}));
    EXPECT_TRUE(w.txtNewStyle->text().isEmpty());
    EXPECT_FALSE(listed(*w.lstStyleForComp).empty());
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 1);

    // Known only as a noun: asked through the keyword-use dialog.
    whenModal<keywords::KeyWordUseQuery>([](keywords::KeyWordUseQuery& d) { d.cmdOK_Click(); });
    w.txtNewStyle->setText("lamp");
    w.findChild<QPushButton*>("cmdAddCompStyle")->click();
    EXPECT_EQ(rows("SELECT * FROM tblKeyword WHERE KeyWord = ? AND Flags = 8", {dao::Value("lamp")}), 1);
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE ProductID = ?", {dao::Value(lamp)}), 2);

    // A word shown already (here inherited) is not attached again.
    w.lstStyleForComp->setCurrentRow(1);
    ASSERT_EQ(w.lstStyleForComp->currentItem()->text(), "antique");
    w.findChild<QPushButton*>("cmdAddCompStyle")->click();
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE WordID = ?", {dao::Value(antique)}), 0);

    // Entries in parentheses or angle brackets can never be removed.
    auto* remove = w.findChild<QPushButton*>("cmdSubCompStyle");
    for (const char* shown : {"(antique)", "<zinc>"}) {
        SCOPED_TRACE(shown);
        w.lstCompStyle->setCurrentItem(w.lstCompStyle->findItems(shown, Qt::MatchExactly).front());
        EXPECT_FALSE(remove->isEnabled());
        w.cmdSubCompStyle_Click();
        EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle"), 1);
        EXPECT_EQ(w.lstCompStyle->count(), 4);
    }
    w.lstCompStyle->setCurrentItem(w.lstCompStyle->findItems("velvety", Qt::MatchExactly).front());
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(listed(*w.lstCompStyle), (std::vector<std::string>{"lamp", "(antique)", "<zinc>"}));
    EXPECT_FALSE(remove->isEnabled());

    // A word with a character the search cannot take is refused.
    prompter.answerMessage(ui::Answer::OK);
    w.txtNewStyle->setText("big & small");
    w.findChild<QPushButton*>("cmdAddCompStyle")->click();
    EXPECT_EQ(prompter.lastMessage().title, "Keywords");
    EXPECT_EQ(rows("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value("big & small")}), 0);

    // Leaving the box with 51 characters is refused.
    prompter.answerMessage(ui::Answer::OK);
    w.txtNewStyle->setText(QString(51, QLatin1Char('a')));
    w.txtNewStyle_LostFocus();
    EXPECT_EQ(prompter.lastMessage().text, "Entry Too Long at 51 ; Max Length = 50 chars");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}


// A picture of a window offscreen, saved as <name>.png where ORV_SHOTS names
// a folder: for a person to look at.
void shotOf(QWidget& w, const char* name)
{
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save(qEnvironmentVariable("ORV_SHOTS") + QLatin1Char('/') + QLatin1String(name) +
                      QStringLiteral(".png"));
}

// The lamp shown with its own words (floor, linen), a note, a component and
// that component's style word; then New, with each kind picked after New, or
// kept from the lamp. Each panel of the new item shows only what it has
// itself: the words its category gives (none here), no components, no
// component styles, no documents or files, and the notes panel in the
// window's colour. Back on the lamp, everything of the lamp is there again.
TEST_F(ItemComponents, ANewItemShowsNothingOfTheItemShownBefore)
{
    word(5001, "floor", 1);
    word(5002, "linen", 16);
    word(5003, "brass", 8);
    link("tblKeywordDescribes", lamp, 5001);
    link("tblKeywordDescribes", lamp, 5002);
    addRow("tblXmemo", {{"ProductID", lamp}, {"MemoId", 1}});
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 1}, {"ChoiceID", 11}, {"RangeID", lamps}});
    addRow("TblProdCompStyle", {{"ProductID", lamp}, {"ComponentID", 1}, {"WordID", 5003}});
    frmProductAddEdit& w = onLamp();
    const std::int32_t windowPanel = panelColour(w.grpSizeInfo);

    struct Row {
        int kind;
        bool pickedAfterNew;  // false: New with the kind the lamp showed
    };
    const Row rows_[] = {{1, true}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}};
    for (const Row& r : rows_) {
        SCOPED_TRACE(::testing::Message() << "kind " << r.kind << (r.pickedAfterNew ? " picked after New" : " kept"));
        if (!r.pickedAfterNew)
            w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, r.kind));
        pick(w, 0);
        w.lstComponents->setCurrentRow(0);
        settle();
        ASSERT_EQ(listed(*w.lstAreaWords), (std::vector<std::string>{"floor"}));
        ASSERT_EQ(listed(*w.lstCompStyle), (std::vector<std::string>{"brass"}));
        ASSERT_NE(panelColour(w.grpNotes), windowPanel) << "the lamp's note";

        w.chkNew->click();
        ASSERT_TRUE(w.NewRec);
        if (r.pickedAfterNew)
            w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, r.kind));
        settle();
        ASSERT_EQ(w.TypeSel, r.kind);
        for (const QListWidget* list :
             {w.lstAreaWords, w.lstTypeWords, w.lstStyleWords, w.lstApperanceWords, w.lstComponents, w.lstCompStyle})
            EXPECT_EQ(listed(*list), std::vector<std::string>{}) << list->objectName().toStdString();
        EXPECT_EQ(panelColour(w.grpNotes), windowPanel);
        EXPECT_EQ(w.cmbDocuments->count(), 0);
        EXPECT_EQ(w.cmbDownLoadList->count(), 0);
        orv::testing::expectReadable(w, "a new item after the lamp");
        if (r.kind == 1 && r.pickedAfterNew)
            shotOf(w, "item-editor-new-3d-product-after-an-item-with-words");

        w.cmdCancel_Click();
        settle();
        ASSERT_FALSE(w.NewRec);
    }
    pick(w, 0);
    w.lstComponents->setCurrentRow(0);
    settle();
    EXPECT_EQ(listed(*w.lstAreaWords), (std::vector<std::string>{"floor"}));
    EXPECT_EQ(listed(*w.lstComponents), (std::vector<std::string>{"Door"}));
    EXPECT_EQ(listed(*w.lstCompStyle), (std::vector<std::string>{"brass"}));
    EXPECT_NE(panelColour(w.grpNotes), windowPanel);

    // The editor left and opened on a category without items: it starts a
    // new item there, with nothing of the lamp.
    w.hide();
    const std::int32_t shades = category("Shades", "0B", 0, 0);
    categories::CurrentRange().CurrentRangeID = shades;
    w.entry = 0;
    w.Show();
    settle();
    ASSERT_EQ(w.lstProductID->count(), 0);
    for (const QListWidget* list :
         {w.lstAreaWords, w.lstTypeWords, w.lstStyleWords, w.lstApperanceWords, w.lstComponents, w.lstCompStyle})
        EXPECT_EQ(listed(*list), std::vector<std::string>{}) << list->objectName().toStdString();
    EXPECT_EQ(panelColour(w.grpNotes), windowPanel);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
