// Two authors on one catalogue: a second process deletes, with ovmaker's own
// delete routines on its own connection, the item or the category this
// process's item editor or keyword window shows; what the author here then
// saves is neither stored back unasked nor stored under the row that is gone.
// Every box comes up with no write transaction open.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/categories/deleterange.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemdelete.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"
#include "platform/ui/qt_prompter.h"

namespace orv::items {
namespace {

class OtherAuthorDeletes : public orv::testing::ItemCatalogueTest {
protected:
    OtherAuthorDeletes() : ItemCatalogueTest(0)
    {
        makeLampsCurrent();
        categories::CurrentRange().CurrentRangeName = "Lamps";
        addRow("tblParams", {{"Parameter", "SeekmillState"}, {"IntVal", 2}});
        addRow("tblUnitsForPriceing", {{"UnitsID", 3}, {"UnitsDescription", "each"}});
        core::globals().CurSeekmillState = 2;
        // Whether a write transaction was open as each box came up.
        prompter.onCall([this](const ui::ScriptedPrompter::Call&) { writing.push_back(dao::writeTransactionOpen()); });
    }
    ~OtherAuthorDeletes() override
    {
        core::UnloadForm<keywords::Frm_Keywords_Assign>();
        core::UnloadForm<frmProductAddEdit>();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    frmProductAddEdit& editor(std::int32_t SelItem = 0)
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        w.SelItem = SelItem;
        w.Show();
        settle();
        return w;
    }
    // The other author: a process of its own on the catalogue, which runs
    // `remove` when told and reports 2 once it has committed.
    static orv::testing::Child otherAuthor(std::function<void(dao::Database&)> remove)
    {
        return orv::testing::Child([remove](orv::testing::Child& c) {
            dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
            c.report(1);
            c.receive();
            remove(own);
            own.close();
            c.report(2);
        });
    }
    static void deleteNow(orv::testing::Child& other)
    {
        other.send(1);
        ASSERT_EQ(other.receive(), 2);
        ASSERT_TRUE(other.finish());
    }
    std::string productNumber()
    {
        return field("SELECT StrVal FROM tblParams WHERE Parameter = ?", {dao::Value("ProductNumber")}, "StrVal");
    }
    // The last box as the author sees it, when asked for (ORV_SHOTS=folder).
    void shotOfLastBox(const char* name)
    {
        const char* shots = std::getenv("ORV_SHOTS");
        if (shots == nullptr || prompter.messages().empty())
            return;
        const ui::MessageRequest box = prompter.lastMessage();
        ui::QtPrompter real;
        ui::ScopedPrompter scoped(real);
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            shown->grab().save(QString::fromUtf8(shots) + "/" + name + ".png");
            for (const char* button : {"btnNo", "btnOK"})
                if (auto* b = shown->findChild<QPushButton*>(button)) {
                    b->click();
                    return;
                }
        });
        ui::msgBox(box);
    }

    std::vector<bool> writing;
};

// B ticks Edit on the lamp and types a price; A deletes the lamp; B's Update
// says so and stores nothing unless B asks to keep it as a new item, which
// then gets a new id (its file name kept) and is what the editor shows.
TEST_F(OtherAuthorDeletes, AnUpdateOfAnItemTheOtherDeletedStoresNothingUnasked)
{
    const std::int32_t lamp = stored("desk lamp", "00_0005", 1);
    addRow("tblPoductPrice", {{"ProductID", lamp}, {"Price", 9.5}, {"UnitsID", 3}});
    const std::string counter = productNumber();
    orv::testing::Child other = otherAuthor([lamp](dao::Database& own) { DeleteItem(own, lamp); });
    ASSERT_EQ(other.receive(), 1);
    frmProductAddEdit& w = editor(lamp);
    ASSERT_EQ(w.CurrProdID, lamp);
    w.chkEdit->setChecked(true);
    w.txtPrice->setText(QStringLiteral("12.50"));
    deleteNow(other);

    prompter.answerMessage(ui::Answer::No);
    w.cmdUpdate->click();
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest asked = prompter.lastMessage();
    EXPECT_TRUE(asked.text.starts_with("The item \"desk lamp\" has been deleted by another author or program since "
                                       "it was shown; nothing of your changes is stored."))
        << asked.text;
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(asked.defaultButton, 2);
    shotOfLastBox("item-deleted-by-another-author");
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), 0);
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange", {}, "ProductCount"), "0");
    EXPECT_EQ(productNumber(), counter);
    // The edit stays, unsaved, for the author to copy or store.
    EXPECT_TRUE(w.chkEdit->isChecked());
    EXPECT_EQ(w.txtPrice->text(), "12.50");
    EXPECT_EQ(w.txtProductID->text(), "desk lamp");
    EXPECT_TRUE(w.ProductChanged);

    // Asked again, the author keeps it: a new row with every value shown.
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    ASSERT_EQ(rows("SELECT * FROM tblProduct"), 1);
    const std::int32_t again = std::stoi(field("SELECT ProductID FROM tblProduct", {}, "ProductID"));
    EXPECT_NE(again, lamp);
    EXPECT_EQ(field("SELECT PartNo FROM tblProduct", {}, "PartNo"), "desk lamp");
    EXPECT_EQ(field("SELECT DbName FROM tblProduct", {}, "DbName"), "00_0005");
    EXPECT_EQ(field("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(again)}, "Price"), "12.5");
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange", {}, "ProductCount"), "1");
    EXPECT_EQ(productNumber(), counter) << "the file name kept takes no new code";
    EXPECT_EQ(w.CurrProdID, again);
    ASSERT_EQ(w.lstProductID->count(), 1);
    EXPECT_EQ(core::itemData(*w.lstProductID, w.lstProductID->currentRow()), again);
    EXPECT_FALSE(w.chkEdit->isChecked());
    EXPECT_EQ(w.txtPrice->text(), "12.50");
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// B has the items of Lamps open; A deletes the (empty) category; B's new item
// is refused with a word, nothing stored, the editor keeps what was typed.
TEST_F(OtherAuthorDeletes, ANewItemIntoACategoryTheOtherDeletedIsRefused)
{
    const std::string counter = productNumber();
    orv::testing::Child other = otherAuthor([this](dao::Database& own) {
        categories::DeleteCategoryRecords(own, lamps);
    });
    ASSERT_EQ(other.receive(), 1);
    frmProductAddEdit& w = editor();
    deleteNow(other);
    ASSERT_EQ(rows("SELECT * FROM tblSubRange"), 0);

    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    w.chkNew->setChecked(true);
    w.txtProductID->setText(QStringLiteral("desk lamp"));
    w.txtShort->setText(QStringLiteral("lamp"));
    w.txtLong->setText(QStringLiteral("polished brass"));
    prompter.answerMessage(ui::Answer::OK);
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.messageTexts(),
              std::vector<std::string>{"The category \"Lamps\" has been deleted by another author or program; the "
                                       "item is not stored.\r\nWhat you typed stays in the editor for you to copy."})
        << prompter.transcript();
    shotOfLastBox("category-deleted-by-another-author");
    for (const char* table : {"tblProduct", "tblLongDescription", "tblSubRange"})
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + table), 0) << table;
    EXPECT_EQ(productNumber(), counter);
    EXPECT_TRUE(w.NewRec);
    EXPECT_EQ(w.CurrProdID, -1);
    EXPECT_TRUE(w.chkNew->isChecked());
    EXPECT_EQ(w.txtProductID->text(), "desk lamp");
    EXPECT_EQ(w.txtLong->text(), "polished brass");
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromUtf8(shots) + "/editor-after-category-deleted.png");
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// B's keyword window is open on the lamp; A deletes the lamp; B's Area word,
// typed or ticked, is refused with a word and stays as it was; no link row.
TEST_F(OtherAuthorDeletes, AKeywordOnAnItemTheOtherDeletedIsRefused)
{
    addRow("tblKeyword", {{"WordID", 10001}, {"KeyWord", "hall"}, {"Flags", 1}, {"WordNum", 301}});
    const std::int32_t lamp = stored("desk lamp", "00_0005", 1);
    orv::testing::Child other = otherAuthor([lamp](dao::Database& own) { DeleteItem(own, lamp); });
    ASSERT_EQ(other.receive(), 1);
    frmProductAddEdit& w = editor(lamp);
    ASSERT_EQ(w.CurrProdID, lamp);
    w.cmdEditKwd->click();
    settle();
    auto& assign = core::Form<keywords::Frm_Keywords_Assign>();
    ASSERT_TRUE(assign.isVisible());
    deleteNow(other);

    QLineEdit* typed = assign.findChild<QLineEdit*>("txtNewWord(0)");
    QListWidget* available = assign.findChild<QListWidget*>("lstAvailableKwd(0)");
    QToolButton* add = assign.findChild<QToolButton*>("cmdAddKws(0)");
    ASSERT_TRUE(typed && available && add);
    const std::string refused = "The item \"desk lamp\" has been deleted by another author or program since this window "
                                "was opened; the keyword is not stored.";
    // Typed: the word may enter the dictionary, the link does not.
    typed->setText(QStringLiteral("kitchen"));
    prompter.answerMessage(ui::Answer::OK);
    add->click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{refused}) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().title, "Add keyword");
    shotOfLastBox("keyword-item-deleted-by-another-author");
    EXPECT_EQ(typed->text(), "kitchen");
    // Ticked: the tick stays.
    typed->clear();
    const auto hall = available->findItems(QStringLiteral("hall"), Qt::MatchExactly);
    ASSERT_EQ(hall.size(), 1);
    hall[0]->setCheckState(Qt::Checked);
    prompter.answerMessage(ui::Answer::OK);
    add->click();
    EXPECT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, refused);
    EXPECT_EQ(hall[0]->checkState(), Qt::Checked);

    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes"), 0);
    EXPECT_EQ(assign.findChild<QListWidget*>("lstAssociatedKwd(0)")->count(), 0);
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
