// Two authors on one catalogue, each an ovmaker of its own: this test
// program is author B, and runs itself again as author A, a second process
// that starts from main() with its own settings (which name the same
// catalogue through the same drive letter, as System Settings names one),
// builds ovmaker's windows as its main() builds them, starts as ovmaker
// starts, and deletes as an author does: the item in the item editor, or
// the category on the Categories tab, its confirmation answered Yes by its
// own scripted prompter. A tells B when its delete is committed. What B
// then saves in the windows it had open is neither stored back unasked nor
// stored under the row that is gone, and every box of B comes up with no
// write transaction open. Beside them, another program (the sqlite3 tool)
// leaves an item, or a category, under a category that is gone while
// ovmaker has the catalogue open; "Build Keyword Tables" names it, and so
// does "Build Publishing Recordset" for the category.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/app/tests/otherauthor.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/listfill.h"
#include "authoring/items/frmmemoaddeditselect.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace otherauthor;

// B's command and A's answer beside Ready, Failed and End.
enum DeleteSignal : int {
    DeleteNow = 1,  // B: delete it
    Deleted = 2,    // A: the delete is committed
};

// The environment value that tells A what to delete.
constexpr const char* DeletesVariable = "ORV_OTHER_AUTHOR_DELETES";  // "item" or "category"

// An author's fixture whose windows include the keyword window.
template <class Fixture>
class WithKeywordWindow : public Fixture {
protected:
    void TearDown() override
    {
        core::UnloadForm<items::frmMemoAddEditSelect>();
        core::UnloadForm<categories::FrmCopyRight>();
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<keywords::Frm_Keywords_Assign>();
        Fixture::TearDown();
    }
};

// ---------------------------------------------------------------- author A

// Author A, run by OtherAuthorDeletes as a program of its own (skipped
// otherwise): opens what it is to delete, says Ready, deletes when told,
// and says Deleted once its own connection no longer finds the row.
class OtherAuthor : public WithKeywordWindow<Author> {};

TEST_F(OtherAuthor, DISABLED_DeletesThroughItsWindows)
{
    orv::testing::Parent test;
    if (!test.present())
        GTEST_SKIP() << "author A of OtherAuthorDeletes";
    const std::string deletes = std::getenv(DeletesVariable);
    FailedUnlessDone tell(test);

    startOnTheFirstAuthorsCatalogue();
    ASSERT_FALSE(HasFailure());
    const std::int32_t category = mainWindow().cmbRange[0]->currentData().toInt();
    items::frmProductAddEdit* editor = nullptr;
    std::int32_t item = 0;
    if (deletes == "item") {
        editor = &openItems();
        showItem(*editor, ItemName);
        ASSERT_FALSE(HasFailure());
        item = editor->CurrProdID;
        ASSERT_EQ(count("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(item)}), 1);
    }
    test.report(Ready);
    ASSERT_EQ(test.receiveWithin(5min), DeleteNow);

    prompter.answerMessage(ui::Answer::Yes);
    if (editor != nullptr) {
        editor->chkEdit->click();
        editor->cmdDelProduct->click();
        EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Delete this record"}) << prompter.transcript();
        ASSERT_EQ(count("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(item)}), 0);
    } else {
        mainWindow().cmd_Delete_Range0[0]->click();
        EXPECT_EQ(prompter.messageTexts(),
                  std::vector<std::string>{"Delete Category :- \r\n" + std::string(CategoryName) + " " +
                                           std::to_string(category)})
            << prompter.transcript();
        ASSERT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(category)}), 0);
    }
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    ASSERT_FALSE(HasFailure());
    tell.done = true;
    test.report(Deleted);
    EXPECT_EQ(test.receiveWithin(5min), End);
}

// ---------------------------------------------------------------- author B

// The files of a folder, or of a whole tree, by name with their bytes.
std::map<std::string, std::string> folderFiles(const fs::path& folder);
std::map<std::string, std::string> treeFiles(const fs::path& folder);

class OtherAuthorDeletes : public WithKeywordWindow<FirstAuthor> {
protected:
    // Author A on the same catalogue, started; it has said Ready once this
    // returns.
    std::unique_ptr<orv::testing::Child> otherAuthor(const char* deletes)
    {
        return FirstAuthor::otherAuthor("OtherAuthor.DISABLED_DeletesThroughItsWindows", {{DeletesVariable, deletes}});
    }
    static void deleteNow(orv::testing::Child& a)
    {
        a.send(DeleteNow);
        ASSERT_EQ(a.receiveWithin(5min), Deleted) << "author A did not delete";
    }

    // Both builds of one item with its words, run once before another
    // program leaves an orphan beside it: what they wrote, to compare with.
    struct Built {
        std::map<std::string, std::string> published, searches;
    };
    // The search-index builder control of this build registered (as the run
    // command's preparation registers it), an item stored with its words,
    // and both builds run.
    void buildBothOnce(Built& built)
    {
        QLibrary seekmill(QString::fromUtf8(ORV_SEEKMILL_LIBRARY));
        const auto registration = reinterpret_cast<std::uint32_t (*)()>(seekmill.resolve("DllRegisterServer"));
        ASSERT_NE(registration, nullptr) << seekmill.errorString().toStdString();
        ASSERT_EQ(registration(), 0u);
        items::frmProductAddEdit& editor = openItems();
        newItem(editor, ItemName, "9.50");
        const std::int32_t lamp = editor.CurrProdID;
        const std::int32_t category = mainWindow().cmbRange[0]->currentData().toInt();
        dao::Database& db = core::catDb();
        orv::testing::addRow(db, "tblKeyword",
                             {{"WordID", 9001}, {"KeyWord", "lamp"}, {"Flags", 2}, {"WordNum", 9001}});
        orv::testing::addRow(db, "tblKeyword",
                             {{"WordID", 9002}, {"KeyWord", "hall"}, {"Flags", 1}, {"WordNum", 9002}});
        orv::testing::addRow(db, "tblKeywordRange", {{"EntityID", category}, {"WordID", 9001}});
        orv::testing::addRow(db, "tblKeywordDescribes", {{"EntityID", lamp}, {"WordID", 9002}});
        editor.CmdExit->click();
        settle();

        mainwindow::Frm_Select_a_Range& w = mainWindow();
        w.TabStrip2->setCurrentIndex(mainwindow::PublishTab - 1);
        settle();
        ASSERT_EQ(w.TabStrip2->selectedTab(), mainwindow::PublishTab);
        w.cmdIbuild->click();
        ASSERT_EQ(w.Text1->text().toStdString(), "Finished Building Internet Database") << prompter.transcript();
        w.cmdBuild->click();
        ASSERT_EQ(w.Text1->text().toStdString(), "Build Keyword searches complete") << prompter.transcript();
        const fs::path catalogue = data / "Catalogues";
        built.published = treeFiles(catalogue / "Searches");
        built.searches = folderFiles(catalogue / "FlatFileDb");
        ASSERT_FALSE(built.published.empty());
        ASSERT_FALSE(built.searches.empty());
    }
    // Both builds once, then `sql` run by another program (the sqlite3
    // tool) on the open catalogue.
    void buildThenWriteOutside(const char* sql)
    {
        Built built;
        ASSERT_NO_FATAL_FAILURE(buildBothOnce(built));
        ASSERT_TRUE(orv::testing::sqliteTool(data / "Catalogues" / "manufact.mdb", sql, ORVTEXT_EXTENSION))
            << "the sqlite3 tool";
    }
    // Each build finishes beside the rows another program left under an
    // owner that is gone: its end words followed by `skipped` (the rows
    // named, how many), on no red; nothing asked.
    void expectBothBuildsSkip(const std::string& skipped, const char* shotName)
    {
        mainwindow::Frm_Select_a_Range& w = mainWindow();
        struct Row {
            const char* what;
            QPushButton* button;
            std::string_view end;
        };
        for (const Row& r : {Row{"Build Publishing Recordset", w.cmdIbuild, "Finished Building Internet Database"},
                             Row{"Build Keyword Tables", w.cmdBuild, publishing::BuildCompleteText}}) {
            SCOPED_TRACE(r.what);
            r.button->click();
            settle();
            EXPECT_EQ(w.Text1->text().toStdString(), std::string(r.end) + skipped) << prompter.transcript();
            EXPECT_EQ(w.Text1->toolTip().toStdString(), std::string(r.end) + skipped);
            EXPECT_EQ(w.Text1->cursorPosition(), 0) << "its first words in view";
            EXPECT_NE(mainwindow::backColour(*w.Text1), publishing::ErrorStateColour);
            // The half-line beside the counts (the search build's own count
            // of what it skipped): read from its first word, whole in its tip.
            if (w.Text2->fontMetrics().horizontalAdvance(w.Text2->text()) > w.Text2->contentsRect().width()) {
                EXPECT_EQ(w.Text2->cursorPosition(), 0) << w.Text2->text().toStdString();
                EXPECT_EQ(w.Text2->toolTip().toStdString(), w.Text2->text().toStdString());
            }
            EXPECT_TRUE(r.button->isEnabled());
            EXPECT_TRUE(core::catDb().isOpen());
            orv::testing::expectReadable(w, r.what);
        }
        if (const char* shots = std::getenv("ORV_SHOTS"))
            w.grab().save(QString::fromUtf8(shots) + "/" + QString::fromUtf8(shotName) + ".png");
        EXPECT_EQ(writing, std::vector<bool>{});
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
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
        ui::ScopedPrompter shown(real);
        QTimer::singleShot(0, [&] {
            QWidget* up = QApplication::activeModalWidget();
            ASSERT_NE(up, nullptr);
            up->grab().save(QString::fromUtf8(shots) + "/" + name + ".png");
            for (const char* button : {"btnNo", "btnOK"})
                if (auto* b = up->findChild<QPushButton*>(button)) {
                    b->click();
                    return;
                }
        });
        ui::msgBox(box);
    }
};

// B ticks Edit on the lamp and types a price; A deletes the lamp in its item
// editor; B's Update says so and stores nothing unless B asks to keep it as
// a new item, which then gets a new id (its file name kept) and is what the
// editor shows.
TEST_F(OtherAuthorDeletes, AnUpdateOfAnItemTheOtherDeletedStoresNothingUnasked)
{
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const std::int32_t lamp = w.CurrProdID;
    const std::string dbName = field("SELECT DbName FROM tblProduct WHERE ProductID = ?", {dao::Value(lamp)}, "DbName");
    const std::string counter = productNumber();
    const auto a = otherAuthor("item");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    ASSERT_EQ(w.CurrProdID, lamp);
    w.chkEdit->setChecked(true);
    w.txtPrice->setText(QStringLiteral("12.50"));
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblProduct"), 0);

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
    EXPECT_EQ(count("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(count("SELECT * FROM tblPoductPrice"), 0);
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
    ASSERT_EQ(count("SELECT * FROM tblProduct"), 1);
    const std::int32_t again = std::stoi(field("SELECT ProductID FROM tblProduct", {}, "ProductID"));
    EXPECT_NE(again, lamp);
    EXPECT_EQ(field("SELECT PartNo FROM tblProduct", {}, "PartNo"), "desk lamp");
    EXPECT_EQ(field("SELECT DbName FROM tblProduct", {}, "DbName"), dbName);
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
    end(*a);
}

// B has the items of Lamps open; A deletes the (empty) category on its
// Categories tab; B's new item is refused with a word, nothing stored, the
// editor keeps what was typed, and Lamps leaves B's boxes.
TEST_F(OtherAuthorDeletes, ANewItemIntoACategoryTheOtherDeletedIsRefused)
{
    items::frmProductAddEdit& w = openItems();
    ASSERT_EQ(w.lstProductID->count(), 0);
    const std::string counter = productNumber();
    const auto a = otherAuthor("category");
    ASSERT_FALSE(HasFailure());
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblSubRange"), 0);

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
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table), 0) << table;
    EXPECT_EQ(productNumber(), counter);
    EXPECT_TRUE(w.NewRec);
    EXPECT_EQ(w.CurrProdID, -1);
    EXPECT_TRUE(w.chkNew->isChecked());
    EXPECT_EQ(w.txtProductID->text(), "desk lamp");
    EXPECT_EQ(w.txtLong->text(), "polished brass");
    EXPECT_EQ(mainWindow().cmbRange[0]->findText(QString::fromUtf8(CategoryName)), -1)
        << "the category the refusal found gone is still offered";
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromUtf8(shots) + "/editor-after-category-deleted.png");
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// B's keyword window is open on the lamp; A deletes the lamp in its item
// editor; B's Area word, typed or ticked, is refused with a word and stays
// as it was; no link row.
TEST_F(OtherAuthorDeletes, AKeywordOnAnItemTheOtherDeletedIsRefused)
{
    orv::testing::addRow(core::catDb(), "tblKeyword",
                         {{"WordID", 10001}, {"KeyWord", "hall"}, {"Flags", 1}, {"WordNum", 301}});
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const std::int32_t lamp = w.CurrProdID;
    const auto a = otherAuthor("item");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    ASSERT_EQ(w.CurrProdID, lamp);
    w.cmdEditKwd->click();
    settle();
    auto& assign = core::Form<keywords::Frm_Keywords_Assign>();
    ASSERT_TRUE(assign.isVisible());
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblProduct"), 0);

    QLineEdit* typed = assign.findChild<QLineEdit*>("txtNewWord(0)");
    QListWidget* available = assign.findChild<QListWidget*>("lstAvailableKwd(0)");
    QToolButton* add = assign.findChild<QToolButton*>("cmdAddKws(0)");
    ASSERT_TRUE(typed && available && add);
    // The window names the item by its caption.
    const std::string refused = "The item \"brass desk lamp\" has been deleted by another author or program since "
                                "this window was opened; the keyword is not stored.";
    // Typed: a new word and its link are one write, refused together; the
    // dictionary and its meaning counter stay as they were.
    const int words = count("SELECT * FROM tblKeyword");
    const std::string wordNumber =
        field("SELECT IntVal FROM tblParams WHERE Parameter = ?", {dao::Value("WordNumber")}, "IntVal");
    typed->setText(QStringLiteral("antique"));
    prompter.answerMessage(ui::Answer::OK);
    add->click();
    EXPECT_EQ(count("SELECT * FROM tblKeywordDescribes"), 0) << "a link to the gone item";
    EXPECT_EQ(count("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value("antique")}), 0)
        << "the refused word entered the dictionary";
    EXPECT_EQ(count("SELECT * FROM tblKeyword"), words);
    EXPECT_EQ(field("SELECT IntVal FROM tblParams WHERE Parameter = ?", {dao::Value("WordNumber")}, "IntVal"),
              wordNumber);
    EXPECT_TRUE(available->findItems(QStringLiteral("antique"), Qt::MatchExactly).isEmpty());
    ASSERT_EQ(prompter.messageTexts(), std::vector<std::string>{refused}) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().title, "Add keyword");
    shotOfLastBox("keyword-item-deleted-by-another-author");
    EXPECT_EQ(typed->text(), "antique");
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

    EXPECT_EQ(count("SELECT * FROM tblKeywordDescribes"), 0);
    EXPECT_EQ(assign.findChild<QListWidget*>("lstAssociatedKwd(0)")->count(), 0);
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// Typed at the end of a box as the author types, a key at a time.
void typeInto(QLineEdit& box, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        box.end(false);
        box.insert(QString(QChar::fromLatin1(*c)));
    }
}

// A deletes Lamps on its Categories tab while B's window still shows it; B,
// on the "£ | Size | Date | ©" tab, enters a default price (unit "each", 45)
// and a default size (10, 20, 30), each with Update. The catalogue's rule
// refuses each inside its own write: the words the other windows use, after
// the write, what was typed kept, nothing in tblRangePrice or tblRangeSize.
TEST_F(OtherAuthorDeletes, ADefaultPriceAndSizeOfACategoryTheOtherDeletedAreRefused)
{
    const auto a = otherAuthor("category");
    ASSERT_FALSE(HasFailure());
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    const std::int32_t category = w.cmbRange[0]->currentData().toInt();
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblSubRange"), 0);
    ASSERT_EQ(w.cmbRange[0]->currentText(), "Lamps") << "B's window still shows it";
    w.TabStrip1->selectTab(2);
    settle();
    mainwindow::DefaultsPanel& panel = *w.Defaults;
    const auto each = w.Lst_Units->findItems(QStringLiteral("each"), Qt::MatchExactly);
    ASSERT_EQ(each.size(), 1);

    typeInto(*panel.txtPrice, "45");
    w.Lst_Units->setCurrentItem(each[0]);
    ASSERT_TRUE(panel.cmdUpdateRangePrice->isEnabled());
    prompter.answerMessage(ui::Answer::OK);
    panel.cmdUpdateRangePrice->click();
    settle();
    typeInto(*w.txtX, "10");
    typeInto(*w.txtY, "20");
    typeInto(*w.txtZ, "30");
    ASSERT_TRUE(panel.cmdUpdateRangeSize->isEnabled());
    prompter.answerMessage(ui::Answer::OK);
    panel.cmdUpdateRangeSize->click();
    settle();

    const std::string gone = "The category \"Lamps\" has been deleted by another author or program; the ";
    const std::string kept = " is not stored.\r\nWhat you typed stays in the window for you to copy.";
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{gone + "default price" + kept, gone + "default size" + kept}))
        << prompter.transcript();
    shotOfLastBox("default-size-category-deleted-by-another-author");
    for (const char* table : {"tblRangePrice", "tblRangeSize"})
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table + " WHERE RangeID = ?", {dao::Value(category)}), 0)
            << table;
    EXPECT_EQ(panel.txtPrice->text(), "45");
    EXPECT_EQ(w.txtX->text(), "10");
    EXPECT_EQ(w.txtY->text(), "20");
    EXPECT_EQ(w.txtZ->text(), "30");
    orv::testing::expectReadable(w, "default price and size refused");
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// A modal window of B's opened by `open`: `act` runs in it once it is up
// (its boxes answered by the prompter), and a shot of it is taken when
// asked for (ORV_SHOTS=folder), as the author sees it after the act; then
// `close` ends it.
template <class Window>
void inModal(const std::function<void()>& open, const std::function<void(Window&)>& act,
             const std::function<void(Window&)>& close, const char* shot)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        Window* w = core::LoadedForm<Window>();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        act(*w);
        if (const char* shots = std::getenv("ORV_SHOTS"))
            w->grab().save(QString::fromUtf8(shots) + "/" + shot + ".png");
        acted = true;
        close(*w);
    });
    open();
    EXPECT_TRUE(acted) << shot;
}

// A deletes Lamps on its Categories tab while B's window still shows it; B
// gives Lamps a date range and a copyright in their windows. Each refusal
// names Lamps as B's window showed it, in the words of every other refusal,
// and keeps what was typed; after the first one Lamps has left B's boxes,
// without B choosing the top category again.
TEST_F(OtherAuthorDeletes, TheDatesAndCopyrightOfACategoryTheOtherDeletedAreRefusedByItsName)
{
    const auto a = otherAuthor("category");
    ASSERT_FALSE(HasFailure());
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblSubRange"), 0);
    ASSERT_NE(w.cmbRange[0]->findText(QString::fromUtf8(CategoryName)), -1) << "B's window still shows it";
    w.TabStrip1->selectTab(2);
    settle();
    mainwindow::DefaultsPanel& panel = *w.Defaults;

    prompter.answerMessage(ui::Answer::OK);
    inModal<categories::FrmDates>(
        [&] { panel.cmdEditDate->click(); },
        [](categories::FrmDates& d) {
            d.txtYear->setText(QStringLiteral("1990"));
            d.cmdUpdate->click();
            EXPECT_TRUE(d.isVisible()) << "the window stays with what was typed";
            EXPECT_EQ(d.txtYear->text(), "1990");
        },
        [](categories::FrmDates& d) { d.cmdCancel->click(); }, "dates-category-deleted-by-another-author");
    shotOfLastBox("dates-refused-category-deleted-by-another-author");
    // Gone from the boxes at once.
    EXPECT_EQ(w.cmbRange[0]->findText(QString::fromUtf8(CategoryName)), -1);
    EXPECT_EQ(w.cmbRange[0]->currentIndex(), -1);
    EXPECT_TRUE(w.Levels().RangeLevels(0).empty());

    prompter.answerMessage(ui::Answer::OK);
    inModal<categories::FrmCopyRight>(
        [&] { panel.cmdCopyRight->click(); },
        [](categories::FrmCopyRight& c) {
            c.txtCopyRight->setText(QStringLiteral("Lamps Ltd"));
            c.cmdUpdate->click();
            EXPECT_TRUE(c.isVisible());
            EXPECT_EQ(c.txtCopyRight->text(), "Lamps Ltd");
        },
        [](categories::FrmCopyRight& c) { c.cmdCancel->click(); },
        "copyright-category-deleted-by-another-author");

    const std::string gone = "The category \"Lamps\" has been deleted by another author or program; the ";
    const std::string kept = " is not stored.\r\nWhat you typed stays in the window for you to copy.";
    const std::vector<std::string> texts = prompter.messageTexts();
    ASSERT_GE(texts.size(), 2u) << prompter.transcript();
    EXPECT_EQ(texts[0], gone + "date range" + kept);
    EXPECT_EQ(texts[1], gone + "copyright" + kept);
    for (const char* table : {"tblRangeDates", "tblRangeCopyright", "tblSubRange"})
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table), 0) << table;
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromUtf8(shots) + "/main-window-after-category-refusal.png");
    orv::testing::expectReadable(w, "after the refusals under a gone category");
    for (const bool open : writing)
        EXPECT_FALSE(open);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// B ticks Edit on the lamp; A deletes it in its item editor; B gives it a
// date range, a copyright and a note, then cancels the edit. Each refusal
// names the lamp by the name B's editor showed, and so does "Lost Entry
// Record" when the editor shows it again.
TEST_F(OtherAuthorDeletes, TheDatesNoteAndEditOfAnItemTheOtherDeletedNameIt)
{
    orv::testing::addRow(core::catDb(), "tblMemo", {{"MemoID", 1}, {"MemoTitle", "care"}, {"MemoText", "dust it"}});
    items::frmProductAddEdit& w = openItems();
    newItem(w, ItemName, "9.50");
    const auto a = otherAuthor("item");
    ASSERT_FALSE(HasFailure());
    showItem(w, ItemName);
    w.chkEdit->setChecked(true);
    settle();
    ASSERT_TRUE(w.cmdEditDate->isEnabled());
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblProduct"), 0);

    prompter.answerMessage(ui::Answer::OK);
    inModal<categories::FrmDates>(
        [&] { w.cmdEditDate->click(); },
        [](categories::FrmDates& d) {
            d.txtYear->setText(QStringLiteral("1990"));
            d.cmdUpdate->click();
            EXPECT_TRUE(d.isVisible());
        },
        [](categories::FrmDates& d) { d.cmdCancel->click(); }, "dates-item-deleted-by-another-author");
    prompter.answerMessage(ui::Answer::OK);
    inModal<categories::FrmCopyRight>(
        [&] { w.cmdEditCopyright->click(); },
        [](categories::FrmCopyRight& c) {
            c.txtCopyRight->setText(QStringLiteral("Lamps Ltd"));
            c.cmdUpdate->click();
            EXPECT_TRUE(c.isVisible());
        },
        [](categories::FrmCopyRight& c) { c.cmdCancel->click(); }, "copyright-item-deleted-by-another-author");
    prompter.answerMessage(ui::Answer::OK);
    inModal<items::frmMemoAddEditSelect>(
        [&] { w.cmdNotes->click(); },
        [](items::frmMemoAddEditSelect& n) {
            n.lstMemos->setCurrentIndex(n.lstMemos->findText(QStringLiteral("care")));
            n.lstMemos->activated(n.lstMemos->currentIndex());
            ASSERT_TRUE(n.cmdSetMemo->isEnabled());
            n.cmdSetMemo->click();
        },
        [](items::frmMemoAddEditSelect& n) { n.cmdExit->click(); }, "note-item-deleted-by-another-author");
    shotOfLastBox("note-link-refused-item-deleted-by-another-author");
    // The edit ends; the item shown again is gone.
    prompter.answerMessage(ui::Answer::OK);
    w.cmdCancel->click();
    settle();
    shotOfLastBox("lost-entry-item-deleted-by-another-author");

    const std::string gone = "The item \"desk lamp\" has been deleted by another author or program";
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{
                  gone + "; the date range is not stored.\r\nWhat you typed stays in the window for you to copy.",
                  gone + "; the copyright is not stored.\r\nWhat you typed stays in the window for you to copy.",
                  gone + "; the note's link is not stored.",
                  "Lost Entry Record\r\n" + gone + "; its line leaves the list."}))
        << prompter.transcript();
    for (const char* table : {"tblProductDates", "tblProductCopyright", "tblXmemo", "tblProduct"})
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table), 0) << table;
    EXPECT_EQ(w.lstProductID->count(), 0);
    for (const bool open : writing)
        EXPECT_FALSE(open);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// Enter in a text box of the main window, as the author presses it.
void pressEnter(QLineEdit& box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    settle();
}

// What a sub-category under Lamps would leave behind, and the refusal B is
// to see.
class SubCategoryUnderAGoneCategory : public OtherAuthorDeletes {
protected:
    const std::string refused = "The category \"Lamps\" has been deleted by another author or program; the "
                                "category is not stored.\r\nWhat you typed stays in the window for you to copy.";
    // B's "+" for a level below Lamps and the name typed with Enter.
    void typeName(const char* name)
    {
        mainwindow::Frm_Select_a_Range& w = mainWindow();
        ASSERT_TRUE(w.CmdAddRange[1]->isVisibleTo(&w));
        w.CmdAddRange[1]->click();
        settle();
        ASSERT_TRUE(w.txtNewName[1]->isVisibleTo(&w));
        w.txtNewName[1]->setText(QString::fromUtf8(name));
        pressEnter(*w.txtNewName[1]);
    }
    // Nothing of Shed anywhere: no row, no directory row, no folder.
    void expectNoShed()
    {
        EXPECT_EQ(count("SELECT * FROM tblSubRange"), 0);
        EXPECT_EQ(count("SELECT * FROM tblRangeLocation"), 0);
        EXPECT_FALSE(fs::exists(data / "Catalogues" / "lamps" / "shed"));
        EXPECT_FALSE(fs::exists(data / "Catalogues" / "shed"));
    }
};

// A deletes Lamps on its Categories tab while B's window still shows it; B
// adds Shed below it: refused at the name, before the directory step, with
// the words the item editor uses; the name stays as typed.
TEST_F(SubCategoryUnderAGoneCategory, RefusedAtItsName)
{
    const auto a = otherAuthor("category");
    ASSERT_FALSE(HasFailure());
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblSubRange"), 0);
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    ASSERT_EQ(w.cmbRange[0]->currentText(), "Lamps") << "B's window still shows it";
    const int params = count("SELECT * FROM tblParams");

    prompter.answerMessage(ui::Answer::OK);
    typeName("Shed");
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{refused}) << prompter.transcript();
    shotOfLastBox("subcategory-parent-deleted-by-another-author");
    expectNoShed();
    EXPECT_EQ(count("SELECT * FROM tblParams"), params) << "a code counter stepped";
    EXPECT_TRUE(w.txtNewName[1]->isVisibleTo(&w));
    EXPECT_FALSE(w.txtNewName[1]->isReadOnly());
    EXPECT_EQ(w.txtNewName[1]->text(), "Shed");
    EXPECT_FALSE(w.cmdCreateSRdir->isVisibleTo(&w)) << "the directory step opened";
    orv::testing::expectReadable(w, "sub-category refused at its name");
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// B has named Shed and is at its directory step when A deletes Lamps; B's
// directory with Enter: the store looks for Lamps in its own transaction and
// refuses; no row, no directory row, no folder, no counter step; both boxes
// keep what was typed.
TEST_F(SubCategoryUnderAGoneCategory, RefusedAtItsDirectory)
{
    const auto a = otherAuthor("category");
    ASSERT_FALSE(HasFailure());
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    typeName("Shed");
    ASSERT_TRUE(prompter.messages().empty()) << prompter.transcript();
    ASSERT_TRUE(w.cmdCreateSRdir->isVisibleTo(&w)) << "the directory step";
    deleteNow(*a);
    ASSERT_EQ(count("SELECT * FROM tblSubRange"), 0);
    const int params = count("SELECT * FROM tblParams");

    w.TxtRangeName->setText(QStringLiteral("shed"));
    prompter.answerMessage(ui::Answer::OK);
    pressEnter(*w.TxtRangeName);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{refused}) << prompter.transcript();
    expectNoShed();
    EXPECT_EQ(count("SELECT * FROM tblParams"), params) << "a code counter stepped";
    EXPECT_EQ(w.txtNewName[1]->text(), "Shed");
    EXPECT_EQ(w.TxtRangeName->text(), "shed");
    EXPECT_TRUE(w.cmdCreateSRdir->isVisibleTo(&w));
    orv::testing::expectReadable(w, "sub-category refused at its directory");
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

// The files of a folder and what they hold.
std::map<std::string, std::string> folderFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Every file below a folder (by its path inside it) and what it holds.
std::map<std::string, std::string> treeFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// While ovmaker has the catalogue open, another program (the sqlite3 tool)
// leaves rows under a category that is gone: an item, a category under a
// parent, a category's price and size. "Build Publishing Recordset" and
// "Build Keyword Tables" each name them as skipped, with how many, and
// finish.
TEST_F(OtherAuthorDeletes, BothBuildsBesideAnOrphanItemOfAnotherProgramNameAndSkipIt)
{
    ASSERT_NO_FATAL_FAILURE(buildThenWriteOutside(
        "INSERT INTO tblProduct (ProductID, RangeID, PartNo, DbName, Kind) "
        "SELECT MAX(ProductID) + 1, 4711, 'ghost lamp', 'K9', MAX(Kind) FROM tblProduct"));
    const std::string ghost = field("SELECT ProductID FROM tblProduct WHERE PartNo = 'ghost lamp'", {}, "ProductID");
    expectBothBuildsSkip("; 1 row under a category, item or company that is gone skipped: tblProduct \"ghost lamp\" "
                         "(ProductID " + ghost + "): category 4711 is gone",
                         "builds-orphan-item");
}

TEST_F(OtherAuthorDeletes, BothBuildsBesideAnOrphanCategoryOfAnotherProgramNameAndSkipIt)
{
    ASSERT_NO_FATAL_FAILURE(buildThenWriteOutside(
        "INSERT INTO tblSubRange (RangeID, LocationID, ParentID, Structure, SaleKey, Description, SubRangeCount, "
        "ProductCount) SELECT MAX(RangeID) + 1, MAX(LocationID), 4711, '0Z.01', 1, 'Shed', 0, 0 FROM tblSubRange"));
    const std::string shed = field("SELECT RangeID FROM tblSubRange WHERE Description = 'Shed'", {}, "RangeID");
    expectBothBuildsSkip("; 1 row under a category, item or company that is gone skipped: tblSubRange \"Shed\" "
                         "(RangeID " + shed + "): category 4711 is gone",
                         "builds-orphan-category");
}

TEST_F(OtherAuthorDeletes, BothBuildsBesideAnOrphanPriceAndSizeOfAnotherProgramNameAndSkipThem)
{
    ASSERT_NO_FATAL_FAILURE(buildThenWriteOutside("INSERT INTO tblRangePrice (RangeID, UnitsID, Price) VALUES (4711, 1, 45);"
                                                  "INSERT INTO tblRangeSize (RangeID, X, Y, Z) VALUES (4711, 10, 20, 30);"));
    expectBothBuildsSkip("; 2 rows under a category, item or company that is gone skipped: tblRangePrice "
                         "(RangeID 4711): category 4711 is gone, tblRangeSize (RangeID 4711): category 4711 is gone",
                         "builds-orphan-price-size");
    // The search build's count, longer than its box, starts with the number.
    const QLineEdit& count = *mainWindow().Text2;
    EXPECT_EQ(count.text().toStdString(), "2 rows under a category that is gone skipped");
    EXPECT_GT(count.fontMetrics().horizontalAdvance(count.text()), count.contentsRect().width());
}

// The rows the builds named as skipped, removed with System Settings'
// Remove Orphan Rows while the Publish tab is up: the tab's status line and
// counts no longer name them.
TEST_F(OtherAuthorDeletes, AfterRemoveOrphanRowsThePublishTabNamesNoSkippedRows)
{
    ASSERT_NO_FATAL_FAILURE(buildThenWriteOutside("INSERT INTO tblRangePrice (RangeID, UnitsID, Price) VALUES (4711, 1, 45);"
                                                  "INSERT INTO tblRangeSize (RangeID, X, Y, Z) VALUES (4711, 10, 20, 30);"));
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    w.cmdBuild->click();
    settle();
    ASSERT_EQ(w.Text2->text().toStdString(), "2 rows under a category that is gone skipped");

    w.cmdSystemUtils->click();
    settle();
    core::FrmSystemUtils* settings = core::LoadedForm<core::FrmSystemUtils>();
    ASSERT_NE(settings, nullptr);
    prompter.answerMessage(ui::Answer::Yes);
    prompter.answerMessage(ui::Answer::OK);
    settings->cmdRemoveOrphanRows->click();
    settle();
    ASSERT_EQ(prompter.messageTexts().back(), "2 rows removed.") << prompter.transcript();
    EXPECT_EQ(count("SELECT * FROM tblRangePrice WHERE RangeID = 4711"), 0);
    for (const QLineEdit* line : {w.Text1, w.Text2, w.Text3}) {
        EXPECT_EQ(line->text().toStdString().find("skipped"), std::string::npos) << line->text().toStdString();
        EXPECT_EQ(line->toolTip().toStdString().find("skipped"), std::string::npos);
    }
    settings->hide();
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromUtf8(shots) + "/publish-tab-after-remove-orphan-rows.png");
    EXPECT_EQ(writing, (std::vector<bool>{false, false}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::app
