// Saving items through the editor's Update button, offscreen, with the
// scripted Prompter: the checks, the one transaction of the rows, the
// material rows and the savers of the item's files.

#include "authoring/items/frmproductaddedit.h"

#include <chrono>
#include <functional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "authoring/categories/frmcopyright.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/core/appstate.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/listfill.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "authoring/items/tests/moviefixture.h"
#include "authoring/schema/params.h"
#include "platform/dao/error.h"
#include "platform/dao/writelock.h"
#include "platform/image/photrimview.h"
#include "platform/image/jpeg.h"
#include "platform/image/tests/camerajpeg.h"
#include "platform/image/tests/testimages.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/secondauthor.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

// Drives the one shared editor window on a catalogue whose current category is lamps. Forms are
// fetched through core::Form, so a helper called twice hands back the same window unless it was
// unloaded in between, and state set on it by one step is seen by the next.
class ItemSave : public orv::testing::ItemCatalogueTest {
protected:
    ItemSave() : ItemCatalogueTest(0)
    {
        makeLampsCurrent();
        // The state is set to 2 both in the catalogue and in the global, so that a save's effect
        // shows: saving a new item brings the catalogue's to 0, updating a stored one to 3.
        addRow("tblParams", {{"Parameter", "SeekmillState"}, {"IntVal", 2}});
        core::globals().CurSeekmillState = 2;
    }
    // The forms outlive a test's body, so typed texts or the dates window's DelFl would reach the
    // next test if they stayed loaded. This runs before the base class is destroyed, so the
    // windows go while the database is still there.
    ~ItemSave() override
    {
        core::UnloadForm<categories::FrmCopyRight>();
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<frmProductAddEdit>();
    }

    static void settle()
    {
        // Handling one event can post others, so a single pass may leave work behind. The fixed
        // number of passes keeps a window that goes on posting events from hanging the test.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    frmProductAddEdit& editor()
    {
        // The kinds are set up before the window shows, and the queue is drained afterwards, so
        // callers get a window that has already handled its show events.
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        w.Show();
        settle();
        return w;
    }
    // A new item of the kind, named and described.
    frmProductAddEdit& newItem(int kind, const char* name = "desk lamp", const char* shortText = "lamp")
    {
        frmProductAddEdit& w = editor();
        // The kind is looked up by the entry's item data, not by its position, so the order of the
        // entries in the box does not matter.
        w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, kind));
        w.chkNew->setChecked(true);
        // From here on lblDbName holds the name the item will be stored under; tests read it now
        // and compare it with the DbName column and the file names after the save.
        w.txtProductID->setText(QString::fromUtf8(name));
        w.txtShort->setText(QString::fromUtf8(shortText));
        return w;
    }
    // Finds by Qt object name and type, and gives null when nothing matches. The callers use the
    // result directly, so the name must be exact, letter case included: "Opt_Colour" but
    // "opt_Bitmap".
    QRadioButton* option(frmProductAddEdit& w, const char* name) { return w.findChild<QRadioButton*>(name); }
    // The editor showing a stored item, as the main window opens it.
    frmProductAddEdit& showStored(std::int32_t ProductID)
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        // The item must be set before Show, because opening the window is what selects it. Callers
        // assert CurrProdID afterwards, so that a failed selection does not go on to edit another
        // item.
        w.SelItem = ProductID;
        w.Show();
        settle();
        return w;
    }
    // A new colour material item "red" of its own colour 200, 10, 30.
    frmProductAddEdit& newColourItem()
    {
        frmProductAddEdit& w = newItem(2, "red", "red paint");
        // A colour has no map, so the map name is emptied before the type is switched.
        w.BaseMapName.clear();
        option(w, "Opt_Colour")->setChecked(true);
        box(w, "txtR")->setText(QStringLiteral("200"));
        box(w, "txtG")->setText(QStringLiteral("10"));
        box(w, "txtB")->setText(QStringLiteral("30"));
        return w;
    }
    QLineEdit* box(frmProductAddEdit& w, const char* name) { return w.findChild<QLineEdit*>(name); }
    // Tests take this before and after a save: a refused or rolled back save must not use up an
    // item number, and a stored new item must.
    std::string productNumber()
    {
        return field("SELECT StrVal FROM tblParams WHERE Parameter = ?", {dao::Value("ProductNumber")}, "StrVal");
    }
    // Takes the column before the parameters, the other way round from field(), so that a select
    // without parameters stays short.
    std::string one(const std::string& select, const std::string& name, const std::vector<dao::Value>& params = {})
    {
        return field(select, params, name);
    }
    // The bytes are JPEG whatever the extension says; some tests use this to put a JPEG under a
    // .gif or .png name. Missing parent folders are made first.
    void jpeg(const std::string& path, int width, int height)
    {
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, image::testing::quartersJpeg(width, height));
    }
    static QSize sizeOf(const std::string& path)
    {
        // A file that is missing or cannot be read gives a null image of size 0 by 0, so the
        // comparison with a wanted size fails instead of crashing.
        return QImage(QString::fromStdString(paths::toNative(path))).size();
    }
    // A picture of the window as <name>.png in the folder ORV_SHOTS names,
    // for a person to look at; nothing without it.
    static void shot(QWidget& w, const std::string& name)
    {
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            w.grab().save(qEnvironmentVariable("ORV_SHOTS") + "/" + QString::fromStdString(name) + ".png");
    }
};

// Each failed check shows its message and writes nothing.
TEST_F(ItemSave, ChecksRefuseInOrder)
{
    frmProductAddEdit& w = editor();
    int popups = 0;
    w.cmbKindSelect->onShowPopup = [&] { ++popups; };
    w.cmbKindSelect->setCurrentIndex(-1);
    w.chkNew->setChecked(true);
    w.cmbKindSelect->hidePopup();
    // Taken once New is ticked and before the first refusal, so the comparison at the end covers
    // the whole chain of refused Updates.
    const std::string counter = productNumber();

    // Each call expects one complaint and then nothing stored. The steps build on each other: the
    // author puts right what was just refused, and the next call must reach the following check,
    // which fixes the order of the checks.
    const auto update = [&](const char* message, QWidget* focus = nullptr) {
        SCOPED_TRACE(message);
        prompter.answerMessage(ui::Answer::OK);
        w.cmdUpdate->click();
        EXPECT_EQ(prompter.lastMessage().text, message);
        EXPECT_EQ(prompter.lastMessage().title, "");
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
        // Focus is compared only where the complaint belongs to one box; the earlier messages name
        // none.
        if (focus) {
            EXPECT_EQ(w.focusWidget(), focus);
        }
        EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
        EXPECT_TRUE(w.NewRec);
    };
    // The blanks at the ends belong to the messages, so they are compared exactly.
    update("Select An Item Type before saving the Item record ");
    // Kind 2 is a material, which is why a map and its lengths are asked for further down.
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 2));
    update(" Before Update Please Enter Name for New Item and Short Description (18 characters) ");
    w.txtProductID->setText(QStringLiteral("oak"));
    update(" Please Enter Short Description ");
    w.txtShort->setText(QStringLiteral("oak veneer"));
    update("Select and add a Bitmap To Maps First");
    // The item's own name with "M" counts as a chosen map, so the map check passes without a
    // picture being loaded.
    w.BaseMapName = w.lblDbName->text().toStdString() + "M";
    w.txtX->setText(QString());
    update("Xlength Required", w.txtX);
    // Commas that mark thousands are accepted here, so the next complaint is about Y and no longer
    // about X.
    w.txtX->setText(QStringLiteral("1,200"));
    w.txtY->setText(QString());
    update("Ylength Required", w.txtY);
    w.txtY->setText(QStringLiteral("600"));
    // A map length the part cannot hold is refused in its own box.
    box(w, "txtBmx")->setText(QStringLiteral("40,000"));
    // 40,000 is over 32,767, the most a 16-bit length holds. The message has the same text as for
    // the empty txtX, so the focus is what tells which box was refused.
    update("Xlength Required", box(w, "txtBmx"));
    // An empty map length is no error, so clearing the box lets the check go on to the Y length.
    box(w, "txtBmx")->clear();
    box(w, "txtBmy")->setText(QStringLiteral("33,000"));
    update("Ylength Required", box(w, "txtBmy"));
    EXPECT_EQ(productNumber(), counter);
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 0);
    orv::testing::expectReadable(w, "refused material item");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A new 3D product takes the offers of each listed component as its options,
// and its component list shows what was stored.
TEST_F(ItemSave, NewProductTakesItsComponentsOptions)
{
    for (const auto& [component, name] : {std::pair{2, "Door"}, std::pair{3, "Handle"}})
        addRow("tblComponentRange", {{"RangeID", lamps}, {"ComponentID", component}, {"Description", name}});
    // The door has two offers and the handle one, so the new item must end up with 2 + 1 = 3
    // options.
    const std::pair<int, int> offers[] = {{2, 50}, {2, 51}, {3, 60}};
    for (const auto& [component, choice] : offers)
        addRow("tblMaterialForRange",
               {{"RangeID", lamps}, {"ComponentID", component}, {"ChoiceID", choice}, {"DefaultFlag", 0}});
    frmProductAddEdit& w = newItem(1, "cupboard", "a cupboard");
    // The components are put straight into the list as name and id; the save works from the ids.
    core::addEntries(*w.lstComponents, {{"Door", 2}, {"Handle", 3}});
    w.cmdUpdate->click();
    const std::string id = one("SELECT ProductID FROM tblProduct", "ProductID");
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = " + id), 3);
    // The total alone could come from three offers of one component, so the handle's single offer
    // is looked up by itself.
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = " + id + " AND ComponentID = 3 AND ChoiceID = 60"), 1);
    EXPECT_EQ(w.lstComponents->count(), 2);
    // The saved item becomes the selected row of the item list.
    EXPECT_EQ(w.lstProductID->currentRow(), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Update on an existing item: a cleared price and a deleted date go with it,
// and a new name shows in the item list at once.
TEST_F(ItemSave, ClearedPriceAndDateGoWithTheUpdate)
{
    // The price row below refers to unit 3, so the unit is there as well.
    addRow("tblUnitsForPriceing", {{"UnitsID", 3}, {"UnitsDescription", "each"}});
    const std::int32_t lamp = stored("lamp", "00_0005", 1);
    addRow("tblPoductPrice", {{"ProductID", lamp}, {"Price", 9.5}, {"UnitsID", 3}});
    addRow("tblProductDates", {{"ProductID", lamp}, {"S_Year", 1990}, {"E_Year", 1995}, {"Resolution", 3}});
    frmProductAddEdit& w = showStored(lamp);
    // An assertion, because with another item shown the rest would edit and check the wrong rows.
    ASSERT_EQ(w.CurrProdID, lamp);
    w.chkEdit->setChecked(true);
    w.cmdDelPrice->click();
    w.txtProductID->setText(QStringLiteral("brass lamp"));
    // As the item's dates window leaves it after Delete.
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    // The window is not shown; its flags are set directly. The editor reads them from the same
    // shared form when Update is clicked.
    dates.ForItem = true;
    dates.DelFl = true;
    w.cmdUpdate->click();
    EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblProductDates"), 0);
    // The fixture started at 2. A change to an item already stored makes it 3, where a new item
    // would have made it 0.
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 3);
    EXPECT_FALSE(w.chkEdit->isChecked());
    // The list entry is checked beside the database, since it has to be renamed without the list
    // being opened again.
    EXPECT_EQ(w.lstProductID->item(0)->text(), "brass lamp");
    EXPECT_EQ(one("SELECT PartNo FROM tblProduct", "PartNo"), "brass lamp");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A price without units: the author is asked for the units before anything
// is stored (no item, no counter step, the editor still on the new item);
// the Update after the unit is picked stores the item once, with its price.
TEST_F(ItemSave, PriceWithoutUnitsIsAskedBeforeTheItemIsStored)
{
    addRow("tblUnitsForPriceing", {{"UnitsID", 3}, {"UnitsDescription", "each"}});
    frmProductAddEdit& w = newItem(6, "print", "a print");
    const std::string dbName = w.lblDbName->text().toStdString();
    const std::string counter = productNumber();
    w.txtPrice->setText(QStringLiteral("12.5"));
    // A unit exists in the table but none is picked. With no unit in the table at all a second
    // message would follow the refusal.
    w.Lst_Units->setCurrentIndex(-1);
    std::vector<int> itemsAtTheBox;
    // The rows are counted while the box is up. A count taken after the click could not tell an
    // item that was never stored from one that was stored and rolled back.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { itemsAtTheBox.push_back(rows("SELECT * FROM tblProduct")); });
    prompter.answerMessage(ui::Answer::OK);
    w.cmdUpdate->click();
    // Units exist: the refusal alone, no hint.
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Please Select Pricing units"});
    EXPECT_EQ(itemsAtTheBox, std::vector<int>{0}) << "the item was stored before the question";
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), 0);
    // The number must still be free, since the editor goes on showing the name made from it and
    // the next Update stores the item under that name.
    EXPECT_EQ(productNumber(), counter);
    EXPECT_TRUE(w.ProductChanged);
    EXPECT_TRUE(w.NewRec);
    EXPECT_EQ(w.txtPrice->text(), "12.5");
    EXPECT_EQ(w.lblDbName->text().toStdString(), dbName);
    shot(w, "item-editor-price-without-units");
    // The callback refers to a local vector and the prompter belongs to the fixture, so it is
    // taken out before it could be called after the vector is gone.
    prompter.onCall({});

    w.Lst_Units->setCurrentIndex(0);
    w.cmdUpdate->click();
    // The count is still the one from the first attempt, so the second Update asked nothing.
    EXPECT_EQ(prompter.messageTexts().size(), 1u) << prompter.transcript();
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 1);
    EXPECT_NE(productNumber(), counter);
    EXPECT_EQ(one("SELECT Price FROM tblPoductPrice", "Price"), "12.5");
    EXPECT_EQ(one("SELECT DbName FROM tblProduct", "DbName"), dbName);
    // The number stored for kind 6, not the selection itself.
    EXPECT_EQ(one("SELECT Kind FROM tblProduct", "Kind"), "2000");
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_TRUE(w.lstProductID->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Number boxes take commas only as thousands marks: a price or size typed
// with a decimal comma is refused at Update with the one message and the
// focus in its box, nothing stored (the counter not stepped); thousands
// marks and a decimal point are stored as ever.
TEST_F(ItemSave, NumbersWhoseCommasAreNoThousandsMarksAreRefused)
{
    addRow("tblUnitsForPriceing", {{"UnitsID", 3}, {"UnitsDescription", "each"}});
    struct Row {
        const char* what;
        const char* box;
        const char* typed;
        bool refused;
        const char* stored;  // the value stored, as its field's text
        const char* shown;   // the box after the save
    };
    // The trailing underscore keeps the table from hiding the fixture's rows() query, which the
    // loop calls. A comma passes when three digits follow it and the number does not begin with a
    // zero: "1,250" is stored as 1250, while "12,50" and "0,750" are refused.
    const Row rows_[] = {
        {"price with a decimal comma", "txtPrice", "12,50", true, "", ""},
        {"price with two digits after a comma", "txtPrice", "1,25", true, "", ""},
        {"price in thousands", "txtPrice", "1,250", false, "1250", "1,250"},
        {"price in thousands with decimals", "txtPrice", "1,250.50", false, "1250.5", "1,250.50"},
        {"price with a decimal point", "txtPrice", "12.50", false, "12.5", "12.50"},
        {"width with a misplaced comma", "txtX", "1,20", true, "", ""},
        {"depth with a misplaced comma", "txtZ", "12,0", true, "", ""},
        {"width in thousands", "txtX", "1,200", false, "1200", "1,200"},
        {"price with a comma after a zero", "txtPrice", "0,750", true, "", ""},
        {"price with a comma after two zeros", "txtPrice", "00,500", true, "", ""},
        {"price pasted with a sign and a comma after a zero", "txtPrice", "-0,250", true, "", ""},
        {"height with a comma after a zero", "txtZ", "0,750", true, "", ""},
        {"width with a comma after two zeros", "txtX", "00,500", true, "", ""},
        {"depth pasted with a sign and a comma after a zero", "txtY", "-0,250", true, "", ""},
        {"width with zeros before two groups", "txtX", "0,000,001", true, "", ""},
    };
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        // The accepted cases leave their items behind, so a refused case compares with the counts
        // before it and not with zero.
        const int items = rows("SELECT * FROM tblProduct");
        const int prices = rows("SELECT * FROM tblPoductPrice");
        const std::string counter = productNumber();
        frmProductAddEdit& w = newItem(6, "print", "a print");
        QLineEdit* b = box(w, r.box);
        ASSERT_NE(b, nullptr);
        // Typed a key at a time, through the box's filter; a sign, which
        // the filter takes from no keystroke, comes in with a paste.
        b->clear();
        if (r.typed[0] == '-')
            b->insert(QString::fromUtf8(r.typed));
        // For a text with a sign this loop runs over an empty string, because the paste above has
        // already entered the whole of it.
        for (const QChar c : QString::fromUtf8(r.typed[0] == '-' ? "" : r.typed)) {
            // Moves the cursor to the end without selecting, so that each character is added after
            // the last one instead of replacing text.
            b->end(false);
            b->insert(QString(c));
        }
        // If the box's filter had dropped a character, the case would go on to test another number
        // than the one it names.
        ASSERT_EQ(b->text().toStdString(), r.typed);
        // A unit is picked in each round, so a typed price cannot raise the question about missing
        // units in place of the message under test.
        w.Lst_Units->setCurrentIndex(0);
        // An answer is queued only where a box is due; a box in an accepted case would show up in
        // the unscripted count.
        if (r.refused)
            prompter.answerMessage(ui::Answer::OK);
        w.cmdUpdate->click();
        if (r.refused) {
            EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{core::MisplacedCommaMessage(r.typed)});
            for (const ui::MessageRequest& m : prompter.messages())
                EXPECT_EQ(m.title, "");
            EXPECT_EQ(w.focusWidget(), b);
            EXPECT_EQ(rows("SELECT * FROM tblProduct"), items);
            EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), prices);
            EXPECT_EQ(productNumber(), counter);
            EXPECT_TRUE(w.NewRec);
            EXPECT_EQ(b->text().toStdString(), r.typed);
            orv::testing::expectReadable(w, r.what);
            shot(w, std::string("item-editor-refused-") + r.box);
        } else {
            EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
            // Earlier rounds may have stored items too, so the newest id is taken. The alias is
            // needed because the value is read by column name.
            const std::string id = one("SELECT MAX(ProductID) AS id FROM tblProduct", "id");
            // The accepted cases are typed either into the price box or into txtX, so whatever is
            // not a price is read from column X.
            const std::string stored = std::string(r.box) == "txtPrice"
                                           ? one("SELECT Price FROM tblPoductPrice WHERE ProductID = " + id, "Price")
                                           : one("SELECT X FROM tblProduct WHERE ProductID = " + id, "X");
            EXPECT_EQ(stored, r.stored);
            // The box keeps its grouping and decimals although the field holds the plain number:
            // "1,250.50" is stored as 1250.5.
            EXPECT_EQ(b->text().toStdString(), r.shown);
            EXPECT_FALSE(w.NewRec);
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
        // The next round starts with a newly made editor. The references w and b must not be used
        // after this line.
        core::UnloadForm<frmProductAddEdit>();
    }
}

// Each text within the limit its box states on leaving: Update refuses a
// longer one with the box's own message and the focus back in it, and
// stores nothing; texts at their limits are stored.
TEST_F(ItemSave, TextsOverTheirBoxesLimitsAreRefusedAtUpdate)
{
    struct Row {
        const char* what;
        const char* box;
        std::string typed;
        const char* message;
    };
    // The limits are 15, 20 and 250 characters. The caption and the description are just one over
    // theirs, which pins the limit itself and not only the fact that there is one.
    const Row rows_[] = {
        {"a 40-character name", "txtProductID", std::string(40, 'n'), "Entry Too Long at 40 ; Max Length = 15 chars"},
        {"a 21-character caption", "txtShort", std::string(21, 's'), "Entry Too Long at 21 ; Max Length = 20 chars"},
        {"a 251-character description", "txtLong", std::string(251, 'l'),
         "Entry Too Long at 251 ; Max Length = 250 chars"},
    };
    // One editor serves the three rounds. Nothing is stored in them, so the item stays new and the
    // counts stay at zero throughout.
    frmProductAddEdit& w = newItem(6, "print", "a print");
    const std::string counter = productNumber();
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        QLineEdit* b = box(w, r.box);
        ASSERT_NE(b, nullptr);
        // The acceptable text is kept so that it can be put back at the end of the round.
        const QString before = b->text();
        b->setText(QString::fromStdString(r.typed));
        prompter.answerMessage(ui::Answer::OK);
        w.cmdUpdate->click();
        EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{r.message});
        EXPECT_EQ(w.focusWidget(), b);
        // The text is left as typed, not cut to the limit, so the author can shorten it.
        EXPECT_EQ(b->text().toStdString(), r.typed);
        EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
        EXPECT_EQ(rows("SELECT * FROM tblLongDescription"), 0);
        EXPECT_EQ(productNumber(), counter);
        EXPECT_TRUE(w.NewRec);
        orv::testing::expectReadable(w, r.what);
        shot(w, std::string("item-editor-too-long-") + r.box);
        // Without this the overlong text would stay, and the next round could be refused for this
        // box instead of its own.
        b->setText(before);
    }
    prompter.clear();
    // The three boxes now hold exactly 15, 20 and 250 characters. The save must go through without
    // a message and store them in full.
    w.txtProductID->setText(QString::fromStdString(std::string(15, 'n')));
    w.txtShort->setText(QString::fromStdString(std::string(20, 's')));
    w.txtLong->setText(QString::fromStdString(std::string(250, 'l')));
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{}) << prompter.transcript();
    EXPECT_EQ(one("SELECT PartNo FROM tblProduct", "PartNo"), std::string(15, 'n'));
    EXPECT_EQ(one("SELECT ShortDescription FROM tblProduct", "ShortDescription"), std::string(20, 's'));
    EXPECT_EQ(one("SELECT LongDescription FROM tblLongDescription", "LongDescription"), std::string(250, 'l'));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A price while the catalogue has no pricing unit at all: the refusal is
// followed by the way out.
TEST_F(ItemSave, PriceWithoutAnyUnitsNamesWhereToAddThem)
{
    frmProductAddEdit& w = newItem(6, "print", "a print");
    w.txtPrice->setText(QStringLiteral("12.5"));
    // No answer is scripted for the two boxes that follow, which is why the unscripted count at
    // the end is 2 and not 0.
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messageTexts(), (std::vector<std::string>{PriceUnitsMessage, NoPriceUnitsHint}));
    // The hint has to contain the menu path the author should take, with the arrow as a Unicode
    // character.
    EXPECT_NE(std::string(NoPriceUnitsHint).find("Utilities \u2192 Currency | Units"), std::string::npos);
    EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 2u) << prompter.transcript();
}

// A new own bitmap material: its choice is its material, its map part takes
// the item's sizes; a new item resets the publishing state.
TEST_F(ItemSave, NewOwnBitmapMaterial)
{
    frmProductAddEdit& w = newItem(2, "oak", "oak veneer");
    const std::string dbName = w.lblDbName->text().toStdString();
    // As the map loader leaves it.
    jpeg("C:\\Chosen\\oak.jpg", 64, 64);
    // The directory is given in another letter case than the folder just made, and the save still
    // has to find the picture there.
    w.imgSourceDir = "C:\\CHOSEN\\";
    w.ImgSourceName = "oak.jpg";
    w.SaveMatImage = true;
    jpeg("C:\\Chosen\\oak small.gif", 16, 16);
    // The small picture keeps its own extension when it is stored, so a .gif is expected in the
    // Small folder beside the .jpg map.
    w.SmallMatImageNameAndPath = "C:\\Chosen\\oak small.gif";
    w.SaveSmallMat = true;
    // The material is the item's own because its name is the item's database name followed by "M";
    // a borrowed one carries the lender's name.
    w.BaseMapName = dbName + "M";
    w.ItemMaterial.MatKind = 3;
    // The map length boxes are left empty, so the item's 1,200 by 600 is what must arrive in ImgX
    // and ImgY.
    w.txtX->setText(QStringLiteral("1,200"));
    w.txtY->setText(QStringLiteral("600"));
    w.cmdUpdate->click();
    // An assertion, because the id of this one row is what the following queries look for.
    ASSERT_EQ(rows("SELECT * FROM tblChoices"), 1);
    EXPECT_EQ(one("SELECT ChoiceFlag FROM tblChoices", "ChoiceFlag"), "1");
    const std::string id = one("SELECT ChoiceID FROM tblChoices", "ChoiceID");
    // The material takes the number of its choice, so one id links the choice, the material, its
    // part and the option.
    EXPECT_EQ(one("SELECT MaterialID FROM tblMaterial", "MaterialID"), id);
    EXPECT_EQ(one("SELECT MaterialName FROM tblMaterial", "MaterialName"), dbName + "M");
    EXPECT_EQ(one("SELECT ShortDescription FROM tblMaterial", "ShortDescription"), "oak veneer");
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ComponentID = 1 AND DefaultFlag = 1 AND ChoiceID = ?",
                   {dao::Value(std::stoi(id))}),
              1);
    // The query before it counts only the matching option; this one shows that no other option was
    // written beside it.
    EXPECT_EQ(rows("SELECT * FROM tblOptions"), 1);
    const std::string part = "SELECT * FROM tblMaterialPart WHERE MaterialID = " + id;
    EXPECT_EQ(one(part, "MapType"), "1");
    EXPECT_EQ(one(part, "FileType"), "3");
    EXPECT_EQ(one(part, "Mix"), "1");
    EXPECT_EQ(one(part, "ImgX"), "1200");
    EXPECT_EQ(one(part, "ImgY"), "600");
    EXPECT_EQ(one(part, "FileName"), dbName + "M");
    EXPECT_EQ(one(part, "LocationID"), std::to_string(locationId));
    EXPECT_EQ(one("SELECT mattype FROM tblMatKind", "mattype"), "2");
    EXPECT_EQ(one("SELECT MatOptions FROM tblMatKind", "MatOptions"), "1");
    EXPECT_EQ(one("SELECT Kind FROM tblProduct", "Kind"), "100");
    // The fixture left this at 2, and storing a new item takes it to 0.
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 0);
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\" + dbName + "M.jpg"));
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\Small\\" + dbName + "M.gif"));
    EXPECT_FALSE(w.NewRec);
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_EQ(w.lstProductID->count(), 1);
    orv::testing::expectReadable(w, "saved material item");

    // Edited again: the same rows are rewritten, and a built search becomes
    // stale.
    core::SetSeekmillState(false);
    // The first save has changed the state, so it is set to 2 again; otherwise the change to 3
    // below would start from another state than a built search.
    schema::Params(db).setInt("SeekmillState", 2);
    w.chkEdit->setChecked(true);
    // With this option the stored MatOptions goes from 1 to 8, which shows that the existing row
    // is rewritten and not just left.
    option(w, "optSingleFeature")->setChecked(true);
    w.txtShort->setText(QStringLiteral("oak"));
    w.cmdUpdate->click();
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblOptions"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart"), 1);
    EXPECT_EQ(one("SELECT MatOptions FROM tblMatKind", "MatOptions"), "8");
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 3);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemSave, ColourAndBorrowingMaterials)
{
    frmProductAddEdit& w = newColourItem();
    // A colour has no map, so empty lengths are accepted here, while a bitmap material would be
    // refused for them.
    w.txtX->clear();
    w.txtY->clear();
    w.cmdUpdate->click();
    const std::string id = one("SELECT ChoiceID FROM tblChoices", "ChoiceID");
    const std::string colour = "SELECT * FROM tblColour WHERE MaterialID = " + id;
    // The three parts typed as 200, 10 and 30 go to their own columns; the different values would
    // show any mix-up.
    EXPECT_EQ(one(colour, "AmbDifSpec"), "1");
    EXPECT_EQ(one(colour, "Red"), "200");
    EXPECT_EQ(one(colour, "Green"), "10");
    EXPECT_EQ(one(colour, "Blue"), "30");
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart"), 0);
    // A colour is stored as 4 and a bitmap as 2; the borrower further down shows the other value.
    EXPECT_EQ(one("SELECT mattype FROM tblMatKind", "mattype"), "4");
    EXPECT_EQ(one("SELECT MatOptions FROM tblMatKind", "MatOptions"), "1");

    // A second item borrowing that material writes only its option and kind.
    frmProductAddEdit& b = newItem(2, "red too", "borrowed");
    // This is the same window as w, now on a new item. What makes it a borrower is the pair set
    // here: the map name and the id of a material that already exists, in place of its own name
    // with "M".
    b.BaseMapName = one("SELECT MaterialName FROM tblMaterial", "MaterialName");
    b.ItemMaterial.MatID = std::stoi(id);
    option(b, "opt_Bitmap")->setChecked(true);
    b.txtX->setText(QStringLiteral("10"));
    b.txtY->setText(QStringLiteral("10"));
    b.cmdUpdate->click();
    // Two items are stored by now, so the borrower is found by its part name.
    const std::string borrower = one("SELECT ProductID FROM tblProduct WHERE PartNo = 'red too'", "ProductID");
    // The four tables of the material must be as they were: a borrower that wrote to them would
    // change the lender's material too.
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblMaterial"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblColour"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart"), 0);
    EXPECT_EQ(one("SELECT ChoiceID FROM tblOptions WHERE ProductID = " + borrower, "ChoiceID"), id);
    // The type belongs to the item and not to the material: the borrower's own row says bitmap,
    // although the lent material is a colour.
    EXPECT_EQ(one("SELECT mattype FROM tblMatKind WHERE ProductID = " + borrower, "mattype"), "2");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The choice counter names an id in use: the item is stored, no material row
// carries -1, and the edit stays open with its changes.
TEST_F(ItemSave, RefusedChoiceNumberSkipsTheMaterial)
{
    // The next number and a row already in use are set up to collide, which makes the save refuse
    // to number the material.
    addRow("tblChoices", {{"ChoiceID", 5}, {"ChoiceFlag", 1}});
    schema::Params(db).setInt("ChoiceNumber", 5);
    frmProductAddEdit& w = newItem(2, "oak", "oak veneer");
    w.BaseMapName = w.lblDbName->text().toStdString() + "M";
    // The first attempt stores the item without its material. The second must find that item and
    // update it; if it were still taken as new, there would be two products.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        prompter.answerMessage(ui::Answer::OK);
        w.cmdUpdate->click();
        EXPECT_EQ(prompter.lastMessage().text, "DataBase Error; Next Choice from Params Already In use");
        // -1 stands for no material. The checks below make sure that it does not reach a table as
        // if it were an id.
        EXPECT_EQ(w.ItemMaterial.MatID, -1);
        EXPECT_TRUE(w.ProductChanged);
        EXPECT_EQ(rows("SELECT * FROM tblProduct"), 1);
        EXPECT_EQ(rows("SELECT * FROM tblMaterial"), 0);
        EXPECT_EQ(rows("SELECT * FROM tblOptions"), 0);
        EXPECT_EQ(rows("SELECT * FROM tblMatKind"), 0);
        // The refused number is not stepped over either, so the same message comes again at the
        // second attempt.
        EXPECT_EQ(schema::Params(db).intValue("ChoiceNumber"), 5);
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The box a save raises is up while a second author's process commits to
// the same catalogue: the save's transaction has ended before it shows.
TEST_F(ItemSave, AnotherProcessCommitsWhileTheBoxIsUp)
{
    // The collision of choice numbers serves here as a dependable way to make a save raise a box.
    addRow("tblChoices", {{"ChoiceID", 5}, {"ChoiceFlag", 1}});
    schema::Params(db).setInt("ChoiceNumber", 5);
    frmProductAddEdit& w = newItem(2, "oak", "oak veneer");
    w.BaseMapName = w.lblDbName->text().toStdString() + "M";
    orv::testing::SecondAuthor other("C:\\Cat\\cat.mdb");
    ASSERT_TRUE(other.opened());
    // The other process does its write while the box is up. If the save still held its write
    // transaction, that write could not be committed.
    other.commitWhenABoxComesUp(prompter);
    prompter.answerMessage(ui::Answer::OK);
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.lastMessage().text, "DataBase Error; Next Choice from Params Already In use");
    EXPECT_EQ(other.committed(), 2);
    EXPECT_TRUE(other.finish());
    // The other author's row is read through this program's own database, so it was committed and
    // not undone by the end of the save.
    EXPECT_EQ(rows("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("SecondAuthor")}), 1);
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 1);
    // No box may come up while a write is being held, since the author can leave a box open for as
    // long as he likes.
    EXPECT_EQ(ui::questionsInsideHold(), 0u);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A database error mid-save rolls every row back, counter step included.
TEST_F(ItemSave, FailureMidSaveLeavesNothing)
{
    frmProductAddEdit& w = newItem(1, "lamp", "a lamp");
    w.txtLong->setText(QStringLiteral("a long text"));
    const std::string counter = productNumber();
    // With its table gone, storing the long text fails in the middle of the save. The text typed
    // above is what makes the save go to that table.
    db.execute("DROP TABLE tblLongDescription");
    prompter.answerMessage(ui::Answer::OK);
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(productNumber(), counter);
    // The editor's flags and the id have to be as before the click, or a later Update would try to
    // change an item that was rolled back.
    EXPECT_TRUE(w.NewRec);
    EXPECT_TRUE(w.ProductChanged);
    EXPECT_EQ(w.CurrProdID, -1);

    // A batch import is handed the error to record.
    w.InBatcImport = true;
    // SaveItem is called directly, because an exception must not be thrown through Qt's signal
    // handling, which a click would involve.
    EXPECT_THROW(w.SaveItem(db), dao::Error);
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(productNumber(), counter);
    // Still the one message of the click: in a batch the error goes to the caller and no box is
    // shown.
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Another program changes a shown item before the author ticks Edit: the
// Update writes only what the author changed, so the other change stands
// (the same field changed on both sides takes the author's value), and the
// editor then shows the stored row.
TEST_F(ItemSave, UpdateKeepsWhatTheSqliteToolChanged)
{
    addRow("tblUnitsForPriceing", {{"UnitsID", 3}, {"UnitsDescription", "each"}});
    const struct {
        const char* what;
        const char* outside;  // run by the sqlite3 tool; ? is the item's id
        // A pointer to a member, so a row can name its box before the round's editor exists.
        QLineEdit* frmProductAddEdit::*box;
        const char* typed;
        // From here on the row the database must hold after Update. It starts as "desk lamp",
        // "brass lamp", "a lamp", 30 and 9.5, and a case changes just the fields written outside
        // or typed here.
        const char* partNo;
        const char* shortText;
        // Where the long text was deleted outside, an Update that does not touch it must not bring
        // the row back.
        const char* longText;  // "<no row>" when the row is gone
        const char* x;
        const char* price;
    } cases[] = {
        {"renamed outside, long text typed", "UPDATE tblProduct SET PartNo = 'reading lamp' WHERE ProductID = ?",
         &frmProductAddEdit::txtLong, "polished brass", "reading lamp", "brass lamp", "polished brass", "30", "9.5"},
        {"described outside, renamed here", "UPDATE tblProduct SET ShortDescription = 'steel lamp' WHERE ProductID = ?",
         &frmProductAddEdit::txtProductID, "desk lamp 2", "desk lamp 2", "steel lamp", "a lamp", "30", "9.5"},
        {"sized and priced outside, described here",
         "UPDATE tblProduct SET X = 45 WHERE ProductID = ?; UPDATE tblPoductPrice SET Price = 12.5 WHERE ProductID = ?",
         &frmProductAddEdit::txtShort, "bronze lamp", "desk lamp", "bronze lamp", "a lamp", "45", "12.5"},
        {"long text deleted outside, described here", "DELETE FROM tblLongDescription WHERE ProductID = ?",
         &frmProductAddEdit::txtShort, "bronze lamp", "desk lamp", "bronze lamp", "<no row>", "30", "9.5"},
        {"the same field on both sides", "UPDATE tblProduct SET ShortDescription = 'steel lamp' WHERE ProductID = ?",
         &frmProductAddEdit::txtShort, "bronze lamp", "desk lamp", "bronze lamp", "a lamp", "30", "9.5"},
    };
    // The tool runs outside this program and does not know its path mapping, so it is given the
    // file's native path.
    const std::string file = paths::toNative("C:\\Cat\\cat.mdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t lamp = stored("desk lamp", "00_0005", 1);
        {
            // The recordset lives in its own block, so it is gone before the item is shown and the
            // outside tool writes.
            auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(lamp)});
            rs.edit();
            rs.setField("ShortDescription", "brass lamp");
            rs.setField("X", 30.0);
            rs.update();
        }
        addRow("tblLongDescription", {{"ProductID", lamp}, {"LongDescription", "a lamp"}});
        addRow("tblPoductPrice", {{"ProductID", lamp}, {"Price", 9.5}, {"UnitsID", 3}});
        // The order matters: the editor reads the item here, the tool changes it next, and Edit is
        // ticked only after that. The boxes therefore show old values when Update is clicked.
        frmProductAddEdit& w = showStored(lamp);
        ASSERT_EQ(w.CurrProdID, lamp);
        std::string sql = c.outside;
        // Puts the id in place of each question mark, since the tool takes no parameters; one case
        // holds two statements. Searching from the start again is fine, because the digits put in
        // contain no question mark.
        for (std::size_t at; (at = sql.find('?')) != std::string::npos;)
            sql.replace(at, 1, std::to_string(lamp));
        // An assertion, because if the tool had failed the case would pass or fail without any
        // outside change.
        ASSERT_TRUE(orv::testing::sqliteTool(file, sql, ORVTEXT_EXTENSION).has_value());

        w.chkEdit->setChecked(true);
        (w.*c.box)->setText(QString::fromUtf8(c.typed));
        w.cmdUpdate->click();
        const std::vector<dao::Value> id{dao::Value(lamp)};
        EXPECT_EQ(one("SELECT PartNo FROM tblProduct WHERE ProductID = ?", "PartNo", id), c.partNo);
        EXPECT_EQ(one("SELECT ShortDescription FROM tblProduct WHERE ProductID = ?", "ShortDescription", id),
                  c.shortText);
        EXPECT_EQ(one("SELECT LongDescription FROM tblLongDescription WHERE ProductID = ?", "LongDescription", id),
                  c.longText);
        EXPECT_EQ(one("SELECT X FROM tblProduct WHERE ProductID = ?", "X", id), c.x);
        EXPECT_EQ(one("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", "Price", id), c.price);
        EXPECT_EQ(one("SELECT Kind FROM tblProduct WHERE ProductID = ?", "Kind", id), "1");
        // The editor is locked again on the row as stored.
        EXPECT_FALSE(w.chkEdit->isChecked());
        // The boxes and the list entry must show the merged row, so values changed outside appear
        // although the author never typed them.
        EXPECT_EQ(w.txtProductID->text().toStdString(), c.partNo);
        EXPECT_EQ(w.lstProductID->currentItem()->text().toStdString(), c.partNo);
        EXPECT_EQ(w.txtShort->text().toStdString(), c.shortText);
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();

        // The window goes first, so that it is not left showing an item whose rows are deleted
        // below.
        core::UnloadForm<frmProductAddEdit>();
        // The next round stores its item under the same name again, so the tables it uses are
        // emptied.
        for (const char* table : {"tblProduct", "tblLongDescription", "tblPoductPrice"}) {
            auto rs = db.openRecordset(table);
            // After a delete the recordset still stands on the deleted row, and moveNext is what
            // leads to the next one.
            for (; !rs.eof(); rs.moveNext())
                rs.deleteRecord();
        }
    }
}

// A material item's own material rows: what the sqlite3 tool changed in
// them while the item was shown stays when the author edits the item.
TEST_F(ItemSave, UpdateKeepsMaterialRowsTheSqliteToolChanged)
{
    frmProductAddEdit& w = newColourItem();
    w.cmdUpdate->click();
    const std::string id = one("SELECT ChoiceID FROM tblChoices", "ChoiceID");
    // These two checks show that the editor holds the values as stored before the tool changes
    // them; without that there would be nothing outdated to test.
    ASSERT_EQ(box(w, "txtR")->text(), "200");
    ASSERT_EQ(box(w, "txtBitMapDesc")->text(), "red paint");
    // The tool changes blue in the same colour row in which the author then changes green, so a
    // save that wrote the whole row would be found out.
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                         "UPDATE tblMaterial SET ShortDescription = 'signal red' WHERE MaterialID = " +
                                             id + "; UPDATE tblColour SET Blue = 40 WHERE MaterialID = " + id + ";",
                                         ORVTEXT_EXTENSION));
    w.chkEdit->setChecked(true);
    box(w, "txtG")->setText(QStringLiteral("20"));
    w.txtLong->setText(QStringLiteral("gloss"));
    w.cmdUpdate->click();
    EXPECT_EQ(one("SELECT ShortDescription FROM tblMaterial WHERE MaterialID = " + id, "ShortDescription"),
              "signal red");
    const std::string colour = "SELECT * FROM tblColour WHERE MaterialID = " + id;
    // Three origins in one row: red as first stored, green from the author, blue from the tool.
    EXPECT_EQ(one(colour, "Red"), "200");
    EXPECT_EQ(one(colour, "Green"), "20");
    EXPECT_EQ(one(colour, "Blue"), "40");
    EXPECT_EQ(one("SELECT LongDescription FROM tblLongDescription", "LongDescription"), "gloss");
    // The box showed 30 while the item was edited. 40 means that the editor read the row again
    // after saving.
    EXPECT_EQ(box(w, "txtB")->text(), "40");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A second program of the layer saves the item after the author ticked
// Edit; the author's Update leaves that save standing.
TEST_F(ItemSave, UpdateKeepsASecondProgramsSave)
{
    const std::int32_t lamp = stored("desk lamp", "00_0005", 1);
    addRow("tblLongDescription", {{"ProductID", lamp}, {"LongDescription", "a lamp"}});
    // Numbers passed between the two processes fix the order: the child opens the catalogue and
    // reports 1, waits to be told, then saves and reports 2. It opens a database of its own and
    // takes only the id from here.
    orv::testing::Child other([lamp](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        c.report(1);
        c.receive();
        dao::Recordset rs = own.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(lamp)});
        rs.edit();
        rs.setField("PartNo", "reading lamp");
        rs.setField("ShortDescription", "steel lamp");
        rs.update();
        rs.close();
        own.close();
        c.report(2);
    });
    ASSERT_EQ(other.receive(), 1);
    frmProductAddEdit& w = showStored(lamp);
    ASSERT_EQ(w.CurrProdID, lamp);
    // Edit is ticked before the other program is told to save, so the values the editor started
    // from are outdated by the time of Update.
    w.chkEdit->setChecked(true);
    other.send(1);
    ASSERT_EQ(other.receive(), 2);
    // The other program has closed the catalogue and ended before Update, so this is about
    // outdated values and not about a lock.
    ASSERT_TRUE(other.finish());
    w.txtLong->setText(QStringLiteral("polished brass"));
    w.cmdUpdate->click();
    EXPECT_EQ(one("SELECT PartNo FROM tblProduct", "PartNo"), "reading lamp");
    EXPECT_EQ(one("SELECT ShortDescription FROM tblProduct", "ShortDescription"), "steel lamp");
    EXPECT_EQ(one("SELECT LongDescription FROM tblLongDescription", "LongDescription"), "polished brass");
    // The editor must now show the other program's name and caption beside the author's own long
    // text.
    EXPECT_EQ(w.txtProductID->text(), "reading lamp");
    EXPECT_EQ(w.txtShort->text(), "steel lamp");
    EXPECT_EQ(w.txtLong->text(), "polished brass");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Another program of the layer (a second ovmaker, ovtables, a publish)
// holds a write transaction while the author clicks Update on a shown item
// in edit: the save waits for it the layer's wait, then tells that the
// catalogue is locked (3218) in a box that comes up after the save's
// transaction has ended, while the other program still holds. The item
// stays in edit with what the author typed, nothing of it stored; the other
// program's commit stands, and the next Update stores the item.
TEST_F(ItemSave, AnUpdateBesideAnotherProgramsLongWriteSaysItIsLockedAndStaysInEdit)
{
    const std::int32_t lamp = stored("desk lamp", "00_0005", 1);
    orv::testing::Child other([](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        c.report(1);
        c.receive();
        // The transaction begins and writes a row before 2 is reported, so the parent does not
        // click Update until the catalogue is really held.
        dao::Transaction t(own);
        orv::testing::addRow(own, "tblParams", {{"Parameter", "SecondAuthor"}, {"IntVal", 1}});
        c.report(2);
        // Holds the write until the parent sends something, but for 8 seconds at most, so a failed
        // test does not leave the catalogue locked. That is longer than the wait the parent
        // expects to see.
        c.receiveWithin(std::chrono::seconds(8));
        t.commit();
        c.report(3);
    });
    ASSERT_EQ(other.receive(), 1);
    frmProductAddEdit& w = showStored(lamp);
    ASSERT_EQ(w.CurrProdID, lamp);
    w.chkEdit->setChecked(true);
    w.txtShort->setText(QStringLiteral("bronze lamp"));
    other.send(1);
    ASSERT_EQ(other.receive(), 2);

    // Both are noted while the box is up, because by the time click returns, either could have
    // changed.
    std::vector<bool> writing, otherCommitted;
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
        writing.push_back(dao::writeTransactionOpen());
        // A wait of zero only looks whether a report is there. One would be the 3 sent after the
        // commit, and looking takes it out, so the end of the test must not wait for it again.
        otherCommitted.push_back(other.receiveWithin(std::chrono::milliseconds(0)).has_value());
    });
    prompter.answerMessage(ui::Answer::OK);
    // A steady clock, so a change of the system time cannot disturb the measured wait.
    const auto began = std::chrono::steady_clock::now();
    w.cmdUpdate->click();
    const auto waited = std::chrono::steady_clock::now() - began;
    // The one box is the locked message; the answer for it was queued before the click.
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "3218 Could not update; currently locked.");
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(otherCommitted, std::vector<bool>{false}) << "the other program had committed";
    EXPECT_GT(waited, std::chrono::seconds(4));  // the layer's wait, loosely
    // The three checks together mean that the author can simply click again: still in edit, the
    // button enabled, the typed text in its box.
    EXPECT_TRUE(w.chkEdit->isChecked());
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_EQ(w.txtShort->text(), "bronze lamp");
    const std::vector<dao::Value> id{dao::Value(lamp)};
    EXPECT_NE(one("SELECT ShortDescription FROM tblProduct WHERE ProductID = ?", "ShortDescription", id),
              "bronze lamp");

    // The release and the wait for 3 make sense only if the other program was still holding at the
    // box. If it had committed, its report has already been taken in the callback.
    if (otherCommitted == std::vector<bool>{false}) {
        other.send(0);
        EXPECT_EQ(other.receive(), 3);
    }
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(rows("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("SecondAuthor")}), 1);
    // Nothing is typed again: the second click must store the change that was kept in the box.
    w.cmdUpdate->click();
    EXPECT_EQ(one("SELECT ShortDescription FROM tblProduct WHERE ProductID = ?", "ShortDescription", id),
              "bronze lamp");
    EXPECT_FALSE(w.chkEdit->isChecked());
    // Still the message of the first attempt, so the second Update met no lock.
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemSave, TextLimits)
{
    frmProductAddEdit& w = newItem(1);
    struct Row { const char* what; QLineEdit* box; int limit; };
    // This local table hides the fixture's rows() query, which this test does not use.
    const Row rows[] = {{"name", w.txtProductID, 15}, {"short", w.txtShort, 20}, {"long", w.txtLong, 250}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A text of exactly the limit comes first. Setting text from code does not emit
        // editingFinished, so the signal is sent by hand.
        r.box->setText(QString(r.limit, QLatin1Char('a')));
        emit r.box->editingFinished();
        r.box->setText(QString(r.limit + 1, QLatin1Char('a')));
        // The answer is queued only after the text at the limit was left, so a message there would
        // be counted as unscripted.
        prompter.answerMessage(ui::Answer::OK);
        emit r.box->editingFinished();
        EXPECT_EQ(prompter.lastMessage().text, "Entry Too Long at " + std::to_string(r.limit + 1) +
                                                   " ; Max Length = " + std::to_string(r.limit) + " chars");
        // The overlong text stays in the box in full; the message only tells about it.
        EXPECT_EQ(r.box->text().size(), r.limit + 1);
    }
    // One message for each of the three boxes, all for the text one character over.
    EXPECT_EQ(prompter.messages().size(), 3u);
    // Left empty, the name and short caption are marked as required.
    w.txtShort->clear();
    emit w.txtShort->editingFinished();
    // The colours are compared as one number in blue, green, red order, the form in which the
    // constant is held.
    EXPECT_EQ(ui::bgrFromColor(w.txtShort->palette().color(QPalette::Base)), RequiredBackColour);
    w.txtShort->setText(QStringLiteral("lamp"));
    emit w.txtShort->editingFinished();
    EXPECT_NE(ui::bgrFromColor(w.txtShort->palette().color(QPalette::Base)), RequiredBackColour);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The extra-large picture: reduced into the bounds, copied when it fits
// (re-encoded at its size in a batch), copied when it cannot be measured.
TEST_F(ItemSave, ExtraLargeSizes)
{
    core::imageSettings().ExtraLargeJpgX = core::imageSettings().ExtraLargeJpgY = 1024;
    frmProductAddEdit& w = editor();
    // No item is saved here: the saver needs just the name in this label and the selected type.
    // Type 6 is no material, so the file name gets no "m".
    w.lblDbName->setText(QStringLiteral("00_7"));
    w.TypeSel = 6;
    struct Row { const char* what; int width, height; bool batch; QSize want; bool sameBytes; };
    // The longer side is brought to 1024 and the other follows: 2000 by 1000 becomes 1024 by 512.
    // The two cases that fit give the same size and differ only in whether the bytes are the
    // source's.
    const Row rows[] = {
        {"wide", 2000, 1000, false, QSize(1024, 512), false},
        {"tall", 1000, 2000, false, QSize(512, 1024), false},
        {"fits", 800, 600, false, QSize(800, 600), true},
        {"fits in a batch", 800, 600, true, QSize(800, 600), false},
    };
    const std::string target = "C:\\Cat\\Lamps\\ExtraLge\\00_7.jpg";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string source = "C:\\Chosen\\" + std::string(r.what) + ".jpg";
        jpeg(source, r.width, r.height);
        w.InBatcImport = r.batch;
        // In a batch the picture is already loaded in Photrim1 when the saver runs, so the test
        // loads it first; 0 means that it loaded.
        if (r.batch) {
            ASSERT_EQ(w.Photrim1->LoadFromJpg(source), 0);
        }
        w.ExtraLargeImageFromBrowse = source;
        w.SaveItemExtraLargeImage();
        EXPECT_EQ(sizeOf(target), r.want);
        // For a picture that fits, the size is the same either way. Only the bytes tell a plain
        // copy from a file that was encoded again.
        EXPECT_EQ(paths::readFile(target) == paths::readFile(source), r.sameBytes);
    }
    w.InBatcImport = false;

    // A GIF cannot be measured: it is copied as it is, and replaces the JPEG.
    const std::string gif = "C:\\Chosen\\pic.gif";
    static const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff,
                                          0xff, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    paths::writeFileAtomically(gif, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
    w.ExtraLargeImageFromBrowse = gif;
    prompter.answerMessage(ui::Answer::OK);
    w.SaveItemExtraLargeImage();
    // The author is told that the size could not be checked, but the picture is still taken, as
    // the folder listing below shows.
    EXPECT_EQ(prompter.lastMessage().text,
              "Failed to load Extra Large To check its size\r\n" + gif + ": not a JPEG picture");
    EXPECT_EQ(paths::listDirectory("C:\\Cat\\Lamps\\ExtraLge"), (std::vector<std::string>{"00_7.gif"}));
    EXPECT_EQ(paths::readFile("C:\\Cat\\Lamps\\ExtraLge\\00_7.gif"), paths::readFile(gif));

    // A material item's picture carries an "m"; deleting it leaves the
    // item's own name alone.
    w.TypeSel = 2;
    w.ExtraLargeImageFromBrowse = "C:\\Chosen\\wide.jpg";
    w.SaveItemExtraLargeImage();
    // The material's picture lies beside 00_7.gif without replacing it, since "00_7m" is another
    // stem.
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\ExtraLge\\00_7m.jpg"));
    w.DeleteItemExtraLargeImage();
    EXPECT_EQ(paths::listDirectory("C:\\Cat\\Lamps\\ExtraLge"), (std::vector<std::string>{"00_7.gif"}));
    // The flag is down at the end although the GIF could not be measured; a picture that cannot be
    // written raises it.
    EXPECT_FALSE(w.JpgBatchCancel);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A re-encoding that cannot be written leaves the older picture in place.
TEST_F(ItemSave, FailedReencodeKeepsTheOlderPicture)
{
    core::imageSettings().ExtraLargeJpgX = core::imageSettings().ExtraLargeJpgY = 1024;
    frmProductAddEdit& w = editor();
    w.lblDbName->setText(QStringLiteral("00_7"));
    w.TypeSel = 6;
    jpeg("C:\\Cat\\Lamps\\ExtraLge\\00_7.jpg", 300, 200);
    // The bytes are kept to compare at the end, as a file of the same name alone would not prove
    // that it is the same picture.
    const std::string older = paths::readFile("C:\\Cat\\Lamps\\ExtraLge\\00_7.jpg");
    // At 2000 by 1000 it is over the bound of 1024, so it has to be encoded again and cannot just
    // be copied. Its extension gives it another target name than the stored .jpg.
    jpeg("C:\\Chosen\\big.png", 2000, 1000);
    // The target name is taken by a folder, so the re-encoded file cannot
    // be renamed into place.
    paths::createDirectory("C:\\Cat\\Lamps\\ExtraLge\\00_7.png");
    w.ExtraLargeImageFromBrowse = "C:\\Chosen\\big.png";
    prompter.answerMessage(ui::Answer::OK);
    w.SaveItemExtraLargeImage();
    // The file as it lies on this machine.
    EXPECT_EQ(prompter.lastMessage().text, "Failed to compress and save extralarge image\r\nA folder holds the name \"" +
                                               paths::toNative("C:\\Cat\\Lamps\\ExtraLge\\00_7.png") + "\"");
    // The older picture has another extension and would have to go after a success. It must not go
    // before the new file is in place.
    EXPECT_EQ(paths::readFile("C:\\Cat\\Lamps\\ExtraLge\\00_7.jpg"), older);
    // A failed write raises this flag, unlike a picture that merely could not be measured.
    EXPECT_TRUE(w.JpgBatchCancel);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The savers run after the rows: a thumbnail of another type replaces the
// stored one, and the movie row names the new file.
TEST_F(ItemSave, FilesOfANewItem)
{
    frmProductAddEdit& w = newItem(7, "film", "a film");
    const std::string dbName = w.lblDbName->text().toStdString();
    // A picture already lies under the name the new item will get, with the extension .jpg.
    jpeg("C:\\Cat\\Lamps\\small\\" + dbName + ".jpg", 20, 20);
    paths::createDirectories("C:\\Chosen");
    const std::string movie = testing::mjpegAvi(16, 16, 1);
    paths::writeFileAtomically("C:\\Chosen\\clip.avi", movie);
    jpeg("C:\\Chosen\\thumb.jpeg", 30, 30);
    // The browse buttons are left out: the chosen path and the flag that tells the save to take it
    // are set directly, for the thumbnail and for the movie.
    w.SmallImageNameFromBrowse = "C:\\Chosen\\thumb.jpeg";
    w.SaveSmall = true;
    w.MovieImageFromBrowse = "C:\\Chosen\\clip.avi";
    w.SaveMovie = true;
    w.cmdUpdate->click();
    // .jpg and .jpeg are different names, so the new file would not overwrite the old one by
    // itself; the old one has to be removed.
    EXPECT_EQ(paths::listDirectory("C:\\Cat\\Lamps\\small"), (std::vector<std::string>{dbName + ".jpeg"}));
    EXPECT_EQ(one("SELECT FileName FROM tblMovieFile", "FileName"), dbName + ".avi");
    EXPECT_EQ(paths::readFile("C:\\Cat\\Lamps\\" + dbName + ".avi"), movie);
    // The flags go down after the save, so that a later Update does not store the same files
    // again.
    EXPECT_FALSE(w.SaveSmall);
    EXPECT_FALSE(w.SaveMovie);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A photograph of today's cameras (24 to 61 megapixels) as the large
// picture: the resize question names its size, the chosen picture shows with
// its own size above it while the question is up, Yes takes the reduced copy
// and the Update stores it as a smaller picture's would be.
TEST_F(ItemSave, CameraPhotographsAreTakenAsLargePictures)
{
    // Back to the default settings, because the sizes of 480 and 1024 in the expected question
    // depend on them.
    core::imageSettings() = core::ImageSettings{};
    struct Row {
        int width;
        int height;
        QSize stored;
    };
    // The stored sizes follow from the preferred 480 for the longer side: 7000 by 5000 gives 480
    // by 5000 * 480 / 7000 = 342.9, rounded to 343. The other two have sides of 3 to 2 and give
    // 320.
    const Row rows_[] = {{6000, 4000, QSize(480, 320)}, {7000, 5000, QSize(480, 343)}, {9504, 6336, QSize(480, 320)}};
    int n = 0;
    for (const Row& r : rows_) {
        const std::string size = std::to_string(r.width) + " by " + std::to_string(r.height);
        SCOPED_TRACE(size);
        prompter.clear();
        const std::string photo = "C:\\Photos\\camera" + std::to_string(r.width) + ".jpg";
        paths::createDirectories("C:\\Photos");
        paths::writeFileAtomically(photo, image::testing::cameraJpeg(r.width, r.height));
        const std::string name = "camera " + std::to_string(++n);
        frmProductAddEdit& w = newItem(6, name.c_str(), "a photograph");
        const std::string dbName = w.lblDbName->text().toStdString();
        // The item shows an 800 by 600 picture before.
        jpeg("C:\\Photos\\before.jpg", 800, 600);
        w.LoadLargeItemImage("C:\\Photos\\before.jpg");
        // The earlier picture's caption must be up first, so that a caption left over from it
        // could be told from the new one during the question.
        ASSERT_EQ(w.grpLargePicture->title(), "Size = 800 * 600");

        // The file dialog and the question after it are answered in advance, since the click below
        // does not return until both are done.
        prompter.answerFile(photo);
        std::string captionAsked;
        prompter.answerMessage(ui::Answer::Yes);
        prompter.onCall([&](const ui::ScriptedPrompter::Call& c) {
            // The callback also runs for the file dialog, when the new picture is not loaded yet,
            // so only the message box is looked at.
            if (c.kind != ui::ScriptedPrompter::Kind::Message)
                return;
            captionAsked = w.grpLargePicture->title().toStdString();
            shot(w, "camera-photograph-question-" + std::to_string(r.width));
        });
        w.cmdBrowseLarge->click();
        // The callback refers to the loop's local caption, so it is removed before the round ends.
        prompter.onCall({});
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.messages()[0].text, "Image too large at " + size +
                                                   "\r\nPreferred image size  = 480 by 480\r\n"
                                                   "Maximum image size = 1024 by 1024\r\n\r\nResize image?");
        EXPECT_EQ(captionAsked, "Size = " + std::to_string(r.width) + " * " + std::to_string(r.height));
        // What will be saved is the reduced copy in the working folder, named after the item, and
        // no longer the photograph itself.
        EXPECT_EQ(w.LargeImageFromBrowse, "C:\\Cat\\_Tlarge_\\" + dbName + ".jpg");
        EXPECT_EQ(w.grpLargePicture->title().toStdString(), "Size = " + std::to_string(r.stored.width()) + " * " +
                                                                std::to_string(r.stored.height()));
        shot(w, "camera-photograph-taken-" + std::to_string(r.width));
        w.cmdUpdate->click();
        // The reduced copy fits, so Update asks nothing more; the one message is still the resize
        // question.
        EXPECT_EQ(prompter.messageTexts().size(), 1u) << prompter.transcript();
        EXPECT_FALSE(w.NewRec);
        const std::string storedPath = "C:\\Cat\\Lamps\\large\\" + dbName + ".jpg";
        ASSERT_TRUE(paths::isFile(storedPath));
        const QImage stored = image::decodeJpeg(paths::readFile(storedPath));
        EXPECT_EQ(stored.size(), r.stored);
        // The four corners differ in colour, so a picture that was cropped, turned or mirrored
        // would not give this order.
        EXPECT_EQ(image::testing::cornerColours(stored), "RGBY");
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
        core::UnloadForm<frmProductAddEdit>();
    }
}

// ---------------------------------------------------------------------------
// The material page: type switch, colour entry, CAD buttons and borrowing.

class MaterialPage : public ItemSave {
protected:
    // A stored material item of the lamps category using its own material
    // "<dbName>M": a map in the category's directory, or the colour 200, 10, 30.
    std::int32_t materialItem(const std::string& partNo, const std::string& dbName, std::int32_t materialId,
                              bool bitmap)
    {
        // 100 is the stored kind of a material item. The option that links the item with its
        // material is added last, from the two ids.
        const std::int32_t id = stored(partNo, dbName, 100);
        ownMaterial(dbName, materialId, bitmap, locationId);
        uses(id, materialId);
        return id;
    }
    // The location is a parameter so that a map can be placed in another category's directory; a
    // colour ignores it. The choice and the material share one number, as they do after a save.
    void ownMaterial(const std::string& dbName, std::int32_t materialId, bool bitmap, std::int32_t location)
    {
        addRow("tblChoices", {{"ChoiceID", materialId}, {"ChoiceFlag", 1}});
        addRow("tblMaterial", {{"MaterialID", materialId}, {"MaterialName", dbName + "M"},
                               {"ShortDescription", dbName + " map"}});
        if (bitmap)
            addRow("tblMaterialPart", {{"MaterialID", materialId}, {"MapType", 1}, {"FileType", 3}, {"ImgX", 600},
                                       {"ImgY", 300}, {"LocationID", location}});
        else
            addRow("tblColour",
                   {{"MaterialID", materialId}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 10}, {"Blue", 30}});
    }
    // Points the item at a material by its number. It is a borrowed one when that material is
    // named after another item.
    void uses(std::int32_t item, std::int32_t materialId)
    {
        addRow("tblOptions", {{"ProductID", item}, {"ComponentID", 1}, {"ChoiceID", materialId}, {"DefaultFlag", 1}});
    }
    std::string optionOf(std::int32_t item)
    {
        return one("SELECT ChoiceID FROM tblOptions WHERE ProductID = ?", "ChoiceID", {dao::Value(item)});
    }
    // The editor showing the stored item of the row, in edit mode.
    frmProductAddEdit& editing(int row)
    {
        // The row is selected before Edit is ticked, so the editor has loaded the item when it
        // goes into edit mode.
        frmProductAddEdit& w = editor();
        w.lstProductID->setCurrentRow(row);
        w.chkEdit->setChecked(true);
        return w;
    }
    // The result has blue in the high byte and red in the low one: red 200, green 20 and blue 50
    // give 0x3214C8.
    static std::int32_t panelColour(const QWidget* w) { return ui::bgrFromColor(w->palette().color(QPalette::Window)); }
    QWidget* child(frmProductAddEdit& w, const char* name) { return w.findChild<QWidget*>(name); }
};

// A stored item asks before its material type changes, and No puts the
// option back without a second question; a new item switches at once.
TEST_F(MaterialPage, TypeSwitchAsksOnlyForStoredItems)
{
    materialItem("slate", "00_0001", 21, true);
    // The map's file has to be there, since showing the item loads it and an unreadable one raises
    // a box.
    jpeg("C:\\Cat\\Lamps\\00_0001M.jpg", 32, 16);
    frmProductAddEdit& w = editing(0);
    ASSERT_TRUE(option(w, "opt_Bitmap")->isChecked());
    prompter.answerMessage(ui::Answer::No);
    option(w, "Opt_Colour")->click();
    // One message although two toggles happen: the author's click and the option being put back,
    // which must not ask again.
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest& asked = prompter.lastMessage();
    EXPECT_EQ(asked.text, "Change Material Type");
    EXPECT_EQ(asked.title, "Materials as product");
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    // The second button, No, is the default, so pressing Enter keeps the stored type.
    EXPECT_EQ(asked.defaultButton, 2);
    EXPECT_TRUE(option(w, "opt_Bitmap")->isChecked());
    EXPECT_FALSE(option(w, "Opt_Colour")->isChecked());
    // isHidden tells whether the panel itself was hidden, whatever the state of the windows around
    // it, so it also works for a page that is not on view.
    EXPECT_FALSE(w.grpMaterial->isHidden());
    EXPECT_TRUE(w.grpColor->isHidden());
    EXPECT_TRUE(w.optswitch);
    EXPECT_FALSE(w.ProductChanged);

    prompter.answerMessage(ui::Answer::Yes);
    option(w, "Opt_Colour")->click();
    EXPECT_EQ(prompter.messages().size(), 2u);
    EXPECT_TRUE(option(w, "Opt_Colour")->isChecked());
    EXPECT_TRUE(w.grpMaterial->isHidden());
    EXPECT_FALSE(w.grpColor->isHidden());
    EXPECT_FALSE(w.ssColour->isHidden());
    EXPECT_FALSE(w.ssLargeColour->isHidden());
    EXPECT_TRUE(w.imgRenderBitMap->isHidden());  // the colour covers the map
    orv::testing::expectReadable(w, "stored item switched to colour");

    // The switch to colour is dropped without saving, and the same window then goes on with a new
    // item.
    w.cmdCancel_Click();
    prompter.clear();
    frmProductAddEdit& n = newItem(2, "oak", "oak veneer");
    // Three switches in both directions, and none of them may ask, because there is no stored type
    // to lose yet.
    option(n, "Opt_Colour")->click();
    option(n, "opt_Bitmap")->click();
    option(n, "Opt_Colour")->click();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_FALSE(n.grpColor->isHidden());
    orv::testing::expectReadable(n, "new colour material");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Leaving a colour box checks its range; the swatch fills all three boxes.
TEST_F(MaterialPage, ColourEntryAndSwatch)
{
    frmProductAddEdit& w = newItem(2, "red", "red paint");
    option(w, "Opt_Colour")->click();
    box(w, "txtG")->setText(QStringLiteral("10"));
    box(w, "txtB")->setText(QStringLiteral("30"));
    // Typing the texts has marked the item changed, so the flag is taken back before the check
    // that is to set it.
    w.ProductChanged = false;

    // 256 is the first value over the range. It is not cut to 255: after the message the box holds
    // 0.
    w.txtR->setText(QStringLiteral("256"));
    prompter.answerMessage(ui::Answer::OK);
    // The handler is called directly with its box, as setting the text from code does not move the
    // focus.
    w.txtColour_LostFocus(*w.txtR);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Value Range is 0 to 255");
    EXPECT_EQ(prompter.lastMessage().title, "Colour Settings");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    EXPECT_EQ(w.txtR->text(), "0");
    EXPECT_TRUE(w.ProductChanged);

    w.txtR->setText(QStringLiteral("255"));
    w.txtColour_LostFocus(*w.txtR);
    EXPECT_EQ(prompter.messages().size(), 1u);
    // Blue 30 is 0x1E, green 10 is 0x0A and red 255 is 0xFF, which makes 0x1E0AFF with red in the
    // low byte.
    EXPECT_EQ(panelColour(w.ssColour), 0x1E0AFF);
    EXPECT_EQ(panelColour(w.ssLargeColour), 0x1E0AFF);

    // The picked colour is given in the same byte order: 0x32 is blue 50, 0x14 is green 20 and
    // 0xC8 is red 200.
    prompter.answerColour(0x3214C8);
    child(w, "cmdBrowseColour")->setFocus();
    // child() gives a plain QWidget. The cast is valid only because this name belongs to a push
    // button.
    static_cast<QPushButton*>(child(w, "cmdBrowseColour"))->click();
    EXPECT_EQ(w.txtR->text(), "200");
    EXPECT_EQ(w.txtG->text(), "20");
    EXPECT_EQ(w.txtB->text(), "50");
    EXPECT_EQ(panelColour(w.ssColour), 0x3214C8);
    EXPECT_EQ(panelColour(w.ssLargeColour), 0x3214C8);
    // A cancelled dialog must leave the boxes and both swatches as the last pick set them.
    prompter.cancelColour();
    static_cast<QPushButton*>(child(w, "cmdBrowseColour"))->click();
    EXPECT_EQ(w.txtR->text(), "200");
    EXPECT_EQ(panelColour(w.ssColour), 0x3214C8);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The CAD buttons hand over the item's own material, found by name whatever
// its letter case; an unsaved item hands over nothing.
TEST_F(MaterialPage, CadButtons)
{
    frmProductAddEdit& n = newItem(2, "red", "red paint");
    ASSERT_EQ(n.CurrProdID, -1);
    // Values that no button sets, so finding them again shows that the link was not touched at
    // all.
    core::cadLink().CadCommand = 99;
    core::cadLink().CadWaiting = 1;
    n.cmdApply_Click();
    n.cmdReload_Click();
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{"Create Material Before Applying it", "Create Material Before Modifying It"}));
    EXPECT_EQ(core::cadLink().CadCommand, 99);
    EXPECT_EQ(core::cadLink().CadWaiting, 1);
    n.cmdCancel_Click();
    // The two boxes above had no scripted answers. Clearing takes them out of the unscripted count
    // that is checked at the end.
    prompter.clear();

    materialItem("red", "00_0001", 21, false);
    // The editor is left and opened again, which lists the material.
    n.CmdExit->click();
    frmProductAddEdit& w = editor();
    w.lstProductID->setCurrentRow(0);
    // Emptied so that the values checked below can only come from the Apply button.
    components::CadMaterial() = {};
    w.cmdApply_Click();
    // The name handed over ends in a small "m", while the material row was stored with a capital
    // one; the lookup must find it all the same.
    EXPECT_EQ(components::CadMaterial().CadMatName, "00_0001m");
    EXPECT_EQ(components::CadMaterial().CadMatKind, 2);
    EXPECT_EQ(components::CadMaterial().CadMatRed, 200);
    // Apply gives command 40, reload 41 and the plain CAD button 0.
    EXPECT_EQ(core::cadLink().CadCommand, 40);
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
    // Set to 1 again before each button, so that the 0 found afterwards is that button's doing and
    // not left from the one before.
    core::cadLink().CadWaiting = 1;
    w.cmdReload_Click();
    EXPECT_EQ(core::cadLink().CadCommand, 41);
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
    core::cadLink().CadWaiting = 1;
    w.cmdAcad_Click();
    EXPECT_EQ(core::cadLink().CadCommand, 0);
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The map boxes and the Roll/Tile/Applied options mark the item changed;
// the options show the panel of their kind.
TEST_F(MaterialPage, MapBoxesAndAcadOptions)
{
    frmProductAddEdit& w = newItem(2, "oak", "oak veneer");
    const auto group = [&](const char* name) { return w.findChild<QGroupBox*>(name); };
    const auto tick = [&](const char* name) { return w.findChild<QCheckBox*>(name); };
    struct Row { const char* what; std::function<void()> act; };
    // The steps run in this order on one window and their state adds up: the corner tile can be
    // taken back only because the step before ticked it.
    const Row rows[] = {
        {"map X", [&] { box(w, "txtBmx")->setText(QStringLiteral("600")); }},
        {"map Y", [&] { box(w, "txtBmy")->setText(QStringLiteral("300")); }},
        {"roll", [&] { option(w, "optRoll")->setChecked(true); }},
        {"border roll", [&] { option(w, "OptBorder")->setChecked(true); }},
        {"corner tile", [&] { tick("chkCorner")->setChecked(true); }},
        {"corner tile taken back", [&] { tick("chkCorner")->setChecked(false); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The flag is cleared before each step; otherwise the first one would hide a later one
        // that does not set it.
        w.ProductChanged = false;
        r.act();
        EXPECT_TRUE(w.ProductChanged);
    }
    // The border roll chosen in the steps above is a roll type, so the roll panel is the one on
    // view.
    EXPECT_FALSE(group("grpRollType")->isHidden());
    EXPECT_TRUE(group("grpTileType")->isHidden());
    option(w, "OptTile")->setChecked(true);
    EXPECT_TRUE(group("grpRollType")->isHidden());
    EXPECT_FALSE(group("grpTileType")->isHidden());
    // The tile's general and feature options decide which of the tick boxes can be used.
    option(w, "optGenTile")->setChecked(true);
    EXPECT_FALSE(tick("chkSpecial")->isEnabled());
    option(w, "optFeature")->setChecked(true);
    EXPECT_TRUE(tick("chkBorder")->isEnabled());
    option(w, "OptApplied")->setChecked(true);
    EXPECT_TRUE(group("grpRollType")->isHidden());
    EXPECT_TRUE(group("grpTileType")->isHidden());

    // The description keeps 25 characters at most.
    box(w, "txtBitMapDesc")->setText(QString(26, QLatin1Char('a')));
    prompter.answerMessage(ui::Answer::OK);
    // The handler for leaving the box is called directly; 26 characters are one too many, and one
    // message is due.
    w.txtBitMapDesc_LostFocus();
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Only items whose map lies in the category's own directory can lend it.
TEST_F(MaterialPage, LendersOfACategory)
{
    // Five items, of which two can lend: the one with its own map here, and the one that borrows
    // that map. The colour has no map, the fourth item's map lies in the chairs directory, and the
    // fifth has no material.
    materialItem("a colour", "00_0001", 21, false);
    const std::int32_t map = materialItem("b map", "00_0002", 22, true);
    const std::int32_t near = stored("c borrows here", "00_0003", 100);
    uses(near, 22);
    addRow("tblRangeLocation", {{"Path", "#\\Chairs"}});
    // The database gives the location its number, so it is read back by the path.
    const std::int32_t chairs =
        std::stoi(one("SELECT LocationID FROM tblRangeLocation WHERE Path = ?", "LocationID", {dao::Value("#\\Chairs")}));
    ownMaterial("00_0009", 31, true, chairs);
    uses(stored("d borrows elsewhere", "00_0004", 100), 31);
    stored("e no material", "00_0005", 100);
    // An item that itself borrows is listed too: what counts is where the map lies, not whose it
    // is.
    EXPECT_EQ(MaterialItemsForRange(db, lamps), (core::ListEntries{{"b map", map}, {"c borrows here", near}}));

    frmProductAddEdit& w = editor();
    // The same rule through the editor's list, where the item's id travels as the entry's data.
    w.GetMatsForRange(db, *w.lstProducts, lamps);
    ASSERT_EQ(w.lstProducts->count(), 2);
    EXPECT_EQ(core::itemData(*w.lstProducts, 1), near);
}

// Borrowing through the panel: the commit reaches the database with the
// save, which points the borrower's option at the lender's material and
// leaves the lender's rows and files alone.
TEST_F(MaterialPage, CommittedBorrowIsSaved)
{
    // The lender has a map and the borrower a colour of its own, so borrowing also changes the
    // borrower's type.
    const std::int32_t lender = materialItem("a slate", "00_0001", 21, true);
    const std::int32_t borrower = materialItem("b oak", "00_0002", 22, false);
    jpeg("C:\\Cat\\Lamps\\00_0001M.jpg", 32, 16);
    frmProductAddEdit& w = editing(1);
    // An assertion that the second row is the borrower, since the rest would otherwise change the
    // lender.
    ASSERT_EQ(w.lblDbName->text(), "00_0002");

    w.tabMatSource->setCurrentIndex(1);
    EXPECT_FALSE(w.grpShareImages->isHidden());
    EXPECT_TRUE(child(w, "grpMatDefine")->isHidden());
    ASSERT_EQ(w.cmdRangeSel[0]->count(), 1);
    // No category is chosen at first, not even when there is just one, so selecting entry 0 below
    // is a real change.
    EXPECT_EQ(w.cmdRangeSel[0]->currentIndex(), -1);
    EXPECT_TRUE(w.cmdRangeSel[1]->isHidden());
    EXPECT_TRUE(w.lstProducts->isHidden());
    // A borrower has no small picture of its own to choose while the panel is up.
    EXPECT_FALSE(w.cmdBrowseSmall->isEnabled());
    orv::testing::expectReadable(w, "borrow panel");

    w.cmdRangeSel[0]->setCurrentIndex(0);
    EXPECT_TRUE(w.cmdRangeSel[1]->isHidden());  // no sub-categories
    ASSERT_FALSE(w.lstProducts->isHidden());
    // Only the lender is listed: the borrower's own material is a colour and cannot be lent.
    ASSERT_EQ(w.lstProducts->count(), 1);
    w.lstProducts->setCurrentRow(0);
    // Picking an entry only fills the candidate in BorrowedMaterial. ItemMaterial follows with the
    // commit further down.
    EXPECT_EQ(w.BorrowedMaterial.MatID, 21);
    EXPECT_EQ(w.txtSmatName->text(), "00_0001 map");
    EXPECT_EQ(box(w, "txtBmx")->text(), "600");
    EXPECT_FALSE(box(w, "txtBmx")->isEnabled());
    // The type follows the lender's map although the item was a stored colour, and no question
    // about the change is raised.
    EXPECT_TRUE(option(w, "opt_Bitmap")->isChecked());
    EXPECT_TRUE(w.optswitch);
    orv::testing::expectReadable(w, "borrow candidate");

    w.cmdSharedCommit->click();
    EXPECT_EQ(w.ItemMaterial.MatID, 21);
    EXPECT_EQ(w.BaseMapName, "00_0001M");
    // The commit also takes over the map's length of 600 as the item's own size.
    EXPECT_EQ(w.txtX->text(), "600");
    EXPECT_TRUE(w.grpShareImages->isHidden());
    EXPECT_EQ(optionOf(borrower), "22");  // nothing stored before the save

    w.cmdUpdate->click();
    EXPECT_EQ(optionOf(borrower), "21");
    // The lender's option is checked as well, because its rows are the ones a wrong save would
    // rewrite.
    EXPECT_EQ(optionOf(lender), "21");
    EXPECT_EQ(rows("SELECT * FROM tblMaterial"), 2);
    EXPECT_EQ(one("SELECT MaterialName FROM tblMaterial WHERE MaterialID = 21", "MaterialName"), "00_0001M");
    EXPECT_EQ(one("SELECT ShortDescription FROM tblMaterial WHERE MaterialID = 21", "ShortDescription"),
              "00_0001 map");
    EXPECT_EQ(one("SELECT MaterialName FROM tblMaterial WHERE MaterialID = 22", "MaterialName"), "00_0002M");
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart"), 1);
    EXPECT_EQ(one("SELECT ImgX FROM tblMaterialPart", "ImgX"), "600");
    // The borrower's own material 22 stays stored with its colour although nothing points at it
    // now, so the author can go back to it.
    EXPECT_EQ(rows("SELECT * FROM tblColour WHERE MaterialID = 22"), 1);
    // The size of 32 by 16 shows that the lender's map file was not replaced.
    EXPECT_EQ(sizeOf("C:\\Cat\\Lamps\\00_0001M.jpg"), QSize(32, 16));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The category boxes walk down one level each; deeper boxes hide when a
// higher one changes, and the list shows only a category with lenders.
TEST_F(MaterialPage, CategoryBoxesWalkDown)
{
    materialItem("a slate", "00_0001", 21, true);
    jpeg("C:\\Cat\\Lamps\\00_0001M.jpg", 32, 16);
    // The tree is Lamps with Desk and Floor below it, Brass below Desk, and Chairs beside Lamps.
    // Only Lamps has an item that can lend its map.
    const std::int32_t desk = category("Desk", "0A.01", lamps);
    category("Floor", "0A.02", lamps);
    category("Brass", "0A.01.01", desk);
    category("Chairs", "0B");
    frmProductAddEdit& w = editing(0);
    w.tabMatSource->setCurrentIndex(1);
    // Gives the positions of the boxes that are not hidden, so one comparison covers both the
    // boxes that must show and those that must not.
    const auto shown = [&] {
        std::vector<int> out;
        for (std::size_t i = 0; i < w.cmdRangeSel.size(); ++i)
            if (!w.cmdRangeSel[i]->isHidden())
                out.push_back(static_cast<int>(i));
        return out;
    };
    ASSERT_EQ(w.cmdRangeSel[0]->count(), 2);
    EXPECT_EQ(shown(), (std::vector<int>{0}));

    // The entry is found by the category's id, so its place in the box does not matter.
    w.cmdRangeSel[0]->setCurrentIndex(core::findItemData(*w.cmdRangeSel[0], lamps));
    EXPECT_EQ(shown(), (std::vector<int>{0, 1}));
    // Desk and Floor are offered, with neither of them chosen yet.
    EXPECT_EQ(w.cmdRangeSel[1]->count(), 2);
    EXPECT_EQ(w.cmdRangeSel[1]->currentIndex(), -1);
    EXPECT_FALSE(w.lstProducts->isHidden());

    w.cmdRangeSel[1]->setCurrentIndex(core::findItemData(*w.cmdRangeSel[1], desk));
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
    // Desk has a sub-category but no lender, so a third box comes up while the list goes away.
    EXPECT_TRUE(w.lstProducts->isHidden());
    orv::testing::expectReadable(w, "three category boxes");
    w.cmdRangeSel[2]->setCurrentIndex(0);
    // Brass has nothing below it, so no fourth box appears.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));

    w.cmdRangeSel[0]->setCurrentIndex(1);  // Chairs: no sub-categories
    // Changing the top box hides both deeper ones at once, since their entries belonged to Lamps.
    EXPECT_EQ(shown(), (std::vector<int>{0}));
    EXPECT_TRUE(w.lstProducts->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Back to the own definition: an own material is read while the option
// points at it, and the option row is left as it was; without one the
// fields empty and the next save makes a new material.
TEST_F(MaterialPage, OwnDefinitionAgain)
{
    // Three situations: the first item uses its own material 21, the second has its own 22 but
    // points at 21, and the third points at 21 and never had its own.
    materialItem("a slate", "00_0001", 21, true);
    const std::int32_t withOwn = stored("b oak", "00_0002", 100);
    ownMaterial("00_0002", 22, false, locationId);
    uses(withOwn, 21);
    const std::int32_t never = stored("c plain", "00_0003", 100);
    uses(never, 21);
    jpeg("C:\\Cat\\Lamps\\00_0001M.jpg", 32, 16);

    frmProductAddEdit& w = editing(1);
    // An option pointing at another item's material is enough for the editor to open on the
    // borrowing tab.
    ASSERT_TRUE(w.MatShared);
    ASSERT_EQ(w.tabMatSource->currentIndex(), 1);
    w.tabMatSource->setCurrentIndex(0);
    EXPECT_EQ(w.ItemMaterial.MatID, 22);
    EXPECT_EQ(w.BaseMapName, "00_0002M");
    EXPECT_TRUE(option(w, "Opt_Colour")->isChecked());
    EXPECT_EQ(w.txtR->text(), "200");
    // Going back to the own definition changes the editor only; the stored option still points at
    // 21 until a save.
    EXPECT_EQ(optionOf(withOwn), "21");
    EXPECT_TRUE(w.txtR->isEnabled());
    EXPECT_TRUE(w.optswitch);
    // The second item is left without saving, which its option is checked for once more at the
    // end.
    w.cmdCancel_Click();

    w.lstProductID->setCurrentRow(2);
    w.chkEdit->setChecked(true);
    ASSERT_TRUE(w.MatShared);
    w.tabMatSource->setCurrentIndex(0);
    // No material of its own is found, so there is no id, and the save below has to number a new
    // one.
    EXPECT_EQ(w.ItemMaterial.MatID, -1);
    for (const char* name : {"txtX", "txtY", "txtZ", "txtBmx", "txtBmy", "txtBitMapDesc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(box(w, name)->text(), "");
    }
    // The colour boxes go back to 0, while the lengths and the description become empty.
    EXPECT_EQ(w.txtR->text(), "0");
    EXPECT_TRUE(w.BaseMapName.empty());
    EXPECT_FALSE(w.HasLarge);
    EXPECT_EQ(optionOf(never), "21");
    orv::testing::expectReadable(w, "own definition, none yet");

    // The item is stored, so choosing another type asks first, and the answer is queued before the
    // click.
    prompter.answerMessage(ui::Answer::Yes);
    option(w, "Opt_Colour")->click();
    w.txtR->setText(QStringLiteral("40"));
    w.cmdUpdate->click();
    // The choices are 21, 22 and the one this save has added.
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 3);
    const std::string created = one("SELECT MaterialID FROM tblMaterial WHERE MaterialName = ?", "MaterialID",
                                    {dao::Value("00_0003M")});
    // Only now, with the save, does the third item's option leave 21 for its new material.
    EXPECT_EQ(optionOf(never), created);
    EXPECT_EQ(rows("SELECT * FROM tblChoices WHERE ChoiceID = ?", {dao::Value(std::stoi(created))}), 1);
    EXPECT_EQ(one("SELECT Red FROM tblColour WHERE MaterialID = " + created, "Red"), "40");
    EXPECT_EQ(optionOf(withOwn), "21");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// An own material whose map cannot be read is told once the read has ended:
// the item's option row is not locked while the author reads the box.
TEST_F(MaterialPage, UnreadableOwnMapIsToldAfterTheRead)
{
    materialItem("a slate", "00_0001", 21, true);
    const std::int32_t withOwn = stored("b oak", "00_0002", 100);
    ownMaterial("00_0002", 22, true, locationId);
    uses(withOwn, 21);
    jpeg("C:\\Cat\\Lamps\\00_0001M.jpg", 32, 16);
    // The file exists but holds no picture, so it is the loading that fails and not the search for
    // the file.
    paths::writeFileAtomically("C:\\Cat\\Lamps\\00_0002M.jpg", "not a picture");

    frmProductAddEdit& w = editing(1);
    ASSERT_TRUE(w.MatShared);
    std::vector<bool> locked;
    // Noted while the box is up, since a transaction that ended right after it would not be seen
    // later.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { locked.push_back(dao::writeTransactionOpen()); });
    prompter.answerMessage(ui::Answer::OK);
    w.tabMatSource->setCurrentIndex(0);
    EXPECT_EQ(prompter.lastMessage().title, "Loading Images");
    // One entry, and it is false: just one box came up, and no write transaction was open behind
    // it.
    EXPECT_EQ(locked, std::vector<bool>{false});
    // Neither the read nor the failed picture may change where the stored option points.
    EXPECT_EQ(optionOf(withOwn), "21");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
