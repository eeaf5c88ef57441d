/*
 * Operates the keyword assignment window through its own controls, found by object name, and
 * checks the lists on screen together with the link tables behind them. A test plants categories,
 * items and words, shows the window for one of them, types or ticks, and presses add or remove.
 * Message boxes are answered by scripted replies queued beforehand, while the real dialogs are
 * answered by a zero timer that fires inside their modal loop. The window and dialogs are single
 * instances kept between showings, so state carried from one showing to the next is tested too.
 */
#include "authoring/keywords/frm_keywords_assign.h"

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/categories/deleterange.h"
#include "authoring/core/forms.h"
#include "authoring/keywords/frmkwdreplace.h"
#include "authoring/keywords/keywordusequery.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::keywords {
namespace {

using Window = Frm_Keywords_Assign;

// Adds the window's helpers to the catalogue fixture. Column numbers follow the type names: 0
// Area, 1 Product, 2 Component, 3 Style, 4 Appearance.
class KeywordAssign : public orv::testing::CatalogueDbTest {
protected:
    KeywordAssign()
    {
        const char* names[] = {"Area", "Product", "Component", "Style", "Appearance",
                               "Part Phrase", "Connective", "Ignorable", "OOPS"};
        for (int i = 0; i < core::WordTypeCount; ++i)
            core::globals().WordTypeNames[static_cast<std::size_t>(i)] = names[i];
        caller.setObjectName("caller");
        // Starts at 2 so that a change to the keywords can be seen: the window sets the value to 1
        // when links are added or removed.
        addRow("tblParams", {{"Parameter", "SeekmillState"}, {"IntVal", 2}});
    }
    ~KeywordAssign() override
    {
        // The forms outlive a test unless unloaded. They go here, before the base class closes the
        // database and before the caller widget they may point to is destroyed.
        core::UnloadForm<Window>();
        core::UnloadForm<KeyWordUseQuery>();
        core::UnloadForm<frmKwdReplace>();
    }

    static void settle()
    {
        // Handling one event can queue another, so a single round might leave the layout half
        // done.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    Window& window() { return core::Form<Window>(); }
    // Throws with the control's name when the lookup fails, which reads better in a test report
    // than a crash on a null pointer.
    template <class W>
    W& child(const QString& name)
    {
        W* w = window().findChild<W*>(name);
        if (w == nullptr)
            throw std::logic_error("no control " + name.toStdString());
        return *w;
    }
    // The controls are named like array elements, "lstAssociatedKwd(3)" for example; i is the
    // column number, whether or not that column is shown.
    QListWidget& assigned(int i) { return child<QListWidget>(QStringLiteral("lstAssociatedKwd(%1)").arg(i)); }
    QListWidget& available(int i) { return child<QListWidget>(QStringLiteral("lstAvailableKwd(%1)").arg(i)); }
    QLineEdit& newWord(int i) { return child<QLineEdit>(QStringLiteral("txtNewWord(%1)").arg(i)); }
    void add(int i) { child<QToolButton>(QStringLiteral("cmdAddKws(%1)").arg(i)).click(); }
    void remove(int i) { child<QToolButton>(QStringLiteral("cmdRemoveKwd(%1)").arg(i)).click(); }

    static std::vector<std::string> texts(const QListWidget& list)
    {
        std::vector<std::string> out;
        for (int r = 0; r < list.count(); ++r)
            out.push_back(list.item(r)->text().toStdString());
        return out;
    }
    // Needs exactly one entry with that text. A failed ASSERT leaves only this helper, so the test
    // itself runs on.
    static void tick(QListWidget& list, const QString& text, bool on = true)
    {
        const auto found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // Changing the check state makes the list emit itemChanged, so the window reacts as it
        // does to a click.
        found[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    int seekmillState()
    {
        return std::stoi(field("SELECT IntVal FROM tblParams WHERE Parameter = 'SeekmillState'", {}, "IntVal"));
    }
    // Puts the marker back to a value other than 1, so that the next change to the keywords can be
    // proved separately.
    void setSeekmillState(int state)
    {
        auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'SeekmillState'");
        rs.edit();
        rs.setField("IntVal", state);
        rs.update();
    }
    // The category's keywords, as the main window opens them.
    void showCategory(std::int32_t rangeId, std::int32_t parent)
    {
        // The current range is set before the window is shown, as it is part of what the window
        // works from. The 11 below is the sum of the column types 1, 2 and 8.
        categories::CurrentRange().CurrentRangeID = rangeId;
        window().CalledFor = 1;
        window().ShowKeywordAssign(KeywordLink::tblKeywordRange, 11, "Cat", parent, "", rangeId, &caller, 0, 1,
                                   false);
        settle();
    }
    void showItem(std::int32_t rangeId, std::int32_t productId, bool multi)
    {
        categories::CurrentRange().CurrentRangeID = rangeId;
        window().CalledFor = 2;
        // A multi-product item is shown with 11, without the Appearance column; 27 adds its flag,
        // 16.
        window().ShowKeywordAssign(KeywordLink::tblKeywordDescribes, multi ? 11 : 27, "Item keywords", rangeId,
                                   "an item", productId, &caller, 0, 2, multi);
        settle();
    }

    // Stands for the window that opened this one; it must come back when the assignment window is
    // left.
    QWidget caller;
};

TEST_F(KeywordAssign, EachCallerSeesItsColumnsLeftToRight)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t seats = category("Seating", "0A.01", top);
    const std::int32_t chair = item(seats, "C1");
    categories::CurrentRange().TopRangeID = top;
    categories::CurrentRange().CurrentRangeID = seats;
    word(10001, "home", 1);
    // Linked to the parent category only, so the subcategory shows it as inherited.
    link("tblKeywordRange", top, 10001);

    struct Row {
        const char* what;
        KeywordLink table;
        int types;
        std::string caption;
        std::int32_t owner;
        std::string label;
        std::int32_t id;
        std::int16_t component;
        std::int16_t ps;
        bool multi;
        std::vector<int> columns;
    };
    // The columns follow from the bits of types: 27 = 1 + 2 + 8 + 16 gives columns 0, 1, 3 and 4,
    // and 12 = 4 + 8 gives 2 and 3.
    const Row rows[] = {
        {"category", KeywordLink::tblKeywordRange, 11, "Lamps", top, "", seats, 0, 1, false, {0, 1, 3}},
        {"item of type 1", KeywordLink::tblKeywordDescribes, 27, "Chair keywords", seats, "A chair", chair, 0, 2,
         false, {0, 1, 3, 4}},
        {"multi-product item", KeywordLink::tblKeywordDescribes, 11, "Drawing", seats, "A drawing", chair, 0, 2, true,
         {0, 1, 3}},
        {"component", KeywordLink::tblComponentKeywords, 12, "Lamps", top, "Leg", top, 7, 0, false, {2, 3}},
        {"component just added", KeywordLink::tblComponentKeywords, 12, "Keyword That Identidies Component", seats,
         "Arm", top, 8, 0, false, {2, 3}},
        {"material", KeywordLink::tblMaterialKwds, 16, "Lamps", 0, "Red leather", 44, 0, 0, false, {4}},
    };
    // The same window serves every row, so each showing has to hide and move the columns of the
    // one before.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        window().ShowKeywordAssign(r.table, r.types, r.caption, r.owner, r.label, r.id, &caller, r.component, r.ps,
                                   r.multi);
        settle();
        EXPECT_EQ(window().windowTitle().toStdString(), r.caption);
        EXPECT_EQ(child<QLabel>("lblProduct").text().toStdString(), r.label);
        EXPECT_EQ(child<QLabel>("lblRangeData").text(), QStringLiteral("Furniture\nSeating"));
        int n = 0;
        for (int i = 0; i < Window::ColumnCount; ++i) {
            QWidget& panel = child<QWidget>(QStringLiteral("grpKwdEdit(%1)").arg(i));
            const bool shown = std::find(r.columns.begin(), r.columns.end(), i) != r.columns.end();
            EXPECT_EQ(panel.isHidden(), !shown) << i;
            if (!shown)
                continue;
            // Visible columns close up: with 0, 1 and 3 shown, column 3 stands third, at n = 2.
            // Both edges are converted from twips separately, so rounding leaves no gap between
            // neighbours.
            EXPECT_EQ(panel.x(), ui::windowPixels(n * Window::ColumnWidthTwips)) << i;
            EXPECT_EQ(panel.x() + panel.width(), ui::windowPixels((n + 1) * Window::ColumnWidthTwips)) << i;
            ++n;
        }
        // The window stays two columns wide even for the material, which has a single column.
        const int columns = std::max<int>(static_cast<int>(r.columns.size()), 2);
        EXPECT_EQ(window().width(), ui::windowPixels(columns * Window::ColumnWidthTwips));
        orv::testing::expectReadable(window(), r.what);
    }
    // The component's keywords show no inherited words; the category's do.
    EXPECT_TRUE(assigned(2).count() == 0);
    showCategory(seats, top);
    // The brackets mark a word inherited from a parent category.
    EXPECT_EQ(texts(assigned(0)), std::vector<std::string>{"(home)"});
    window().grab().save("/tmp/kwd/assign_category.png");
    // Proves that no message box came up for which the test had queued no answer.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, TypedWordsAreCleanedCheckedAndLinked)
{
    const std::int32_t top = category("Furniture", "0A");
    showCategory(top, 0);

    newWord(0).setText("  three   blank   words ");
    add(0);
    EXPECT_EQ(texts(assigned(0)), std::vector<std::string>{"three blank words"});
    EXPECT_EQ(newWord(0).text(), "");
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE EntityID = ?", {dao::Value(top)}), 1);
    // Was 2 at the start; storing the link set it to 1.
    EXPECT_EQ(seekmillState(), 1);

    // Forbidden characters: IsValidKeyword's message, the text kept, nothing written.
    const int words = rows("SELECT * FROM tblKeyword");
    // The answer is queued before the click, since the message box is shown during add.
    prompter.answerMessage(ui::Answer::OK);
    newWord(0).setText("(oak)");
    add(0);
    EXPECT_EQ(prompter.lastMessage().title, "Keywords");
    EXPECT_EQ(newWord(0).text(), "(oak)");
    // The word count is compared besides the box, because a refused word must leave no dictionary
    // row either.
    EXPECT_EQ(rows("SELECT * FROM tblKeyword"), words);

    // A connective is refused; the text stays and the next showing fills as usual.
    prompter.answerMessage(ui::Answer::OK);
    newWord(1).setText("and");
    add(1);
    EXPECT_EQ(prompter.lastMessage().text, "and is a reserved word\r\nand cannot be used as a keyword");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(newWord(1).text(), "and");
    EXPECT_EQ(rows("SELECT * FROM tblKeyword"), words);
    // Hides and shows the same instance again, to check that the refusal did not leave the window
    // unable to fill its lists.
    window().hide();
    showCategory(top, 0);
    EXPECT_EQ(texts(assigned(0)), std::vector<std::string>{"three blank words"});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The category's keyword window is open; another author deletes the
// category (ovmaker's own delete, in a process of its own): a word typed
// then is refused with a word and stays in its box; no link row.
TEST_F(KeywordAssign, AWordOnACategoryAnotherAuthorDeletedIsRefused)
{
    const std::int32_t top = category("Furniture", "0A");
    categories::CurrentRange().CurrentRangeName = "Furniture";
    showCategory(top, 0);
    // The second author works in a separate process with a connection of its own; top is captured
    // by value for it.
    orv::testing::Child other([top](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        categories::DeleteCategoryRecords(own, top);
        own.close();
        c.report(2);
    });
    // Waits for the report, so the category is certainly gone before the word is typed.
    ASSERT_EQ(other.receive(), 2);
    ASSERT_TRUE(other.finish());
    // Starts true, so the check below also fails if no message was shown at all.
    bool writing = true;
    // Runs while the message is up. A write transaction still open then would keep other authors
    // waiting for as long as the box stands.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { writing = dao::writeTransactionOpen(); });
    prompter.answerMessage(ui::Answer::OK);
    newWord(0).setText("kitchen");
    add(0);
    EXPECT_EQ(prompter.messageTexts(),
              std::vector<std::string>{"The category \"Furniture\" has been deleted by another author or program "
                                       "since this window was opened; the keyword is not stored."})
        << prompter.transcript();
    EXPECT_FALSE(writing);
    EXPECT_EQ(newWord(0).text(), "kitchen");
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange"), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, LongWordsAndThePicture)
{
    const std::int32_t top = category("Furniture", "0A");
    // Twice as wide as high: the picture is shown at 100 by 50, scaled down with its proportions
    // kept.
    QPixmap wide(300, 150);
    wide.fill(Qt::darkGreen);
    window().ShowPicture(wide);
    showCategory(top, 0);
    QLabel& picture = child<QLabel>("imgProduct");
    EXPECT_EQ(picture.size(), QSize(100, 50));
    QWidget& frame = child<QWidget>("grpImageFrame(0)");
    // Left margin, width and an equal right margin fill the frame exactly, so the picture is
    // centred; the next line says the same for the height.
    EXPECT_EQ(picture.x() * 2 + picture.width(), frame.width());
    EXPECT_EQ(picture.y() * 2 + picture.height(), frame.height());
    orv::testing::expectReadable(window(), "with a picture");

    // A colour takes the picture's place, so one of the two is hidden.
    window().ShowColour(0x0000FF);
    EXPECT_TRUE(picture.isHidden());
    EXPECT_FALSE(child<QWidget>("ssColour").isHidden());

    prompter.answerMessage(ui::Answer::OK);
    // One character over the limit of 50.
    newWord(0).setText(QString(51, QLatin1Char('w')));
    // The handler is called directly, so the test does not depend on which widget has the keyboard
    // focus.
    window().txtNewWord_LostFocus(0);
    EXPECT_EQ(prompter.lastMessage().text, "Entry Too Long at 51 ; Max Length = 50 chars");
    newWord(0).setText(QStringLiteral("  short  word "));
    window().txtNewWord_LostFocus(0);
    EXPECT_EQ(newWord(0).text(), "short word");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, AnotherDefinitionIsAskedFor)
{
    const std::int32_t top = category("Furniture", "0A");
    word(10001, "Oak", 1, 300);
    showCategory(top, 0);

    bool shown = false;
    // add(1) does not return while the dialog is open, so the dialog has to be operated from
    // inside its own event loop. The timer is set first and fires there.
    QTimer::singleShot(0, [&] {
        auto* d = core::LoadedForm<KeyWordUseQuery>();
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(d->findChild<QLabel*>("lblTheWord")->text(), "oak");
        EXPECT_TRUE(d->findChild<QPlainTextEdit*>("txtExistingDefs")->toPlainText().startsWith("Area"));
        EXPECT_TRUE(d->findChild<QPlainTextEdit*>("txtNewType")->toPlainText().startsWith("Product"));
        orv::testing::expectReadable(*d, "asking");
        d->grab().save("/tmp/kwd/keyworduse.png");
        d->findChild<QPushButton*>("cmdOK")->click();
    });
    newWord(1).setText("oak");
    add(1);
    // Without this the test could pass with the dialog never opened, since its checks sit in the
    // timer.
    EXPECT_TRUE(shown);
    EXPECT_EQ(field("SELECT Flags FROM tblKeyword WHERE KeyWord = 'oak' AND Flags = 2", {}, "Flags"), "2");
    // Area 1 and Product 2, from two separate rows.
    EXPECT_EQ(GetWordTypeFlags(db, "oak"), 3);
    EXPECT_EQ(texts(assigned(1)), std::vector<std::string>{"oak"});

    // Cancelled through the close box: nothing added, the text stays.
    QTimer::singleShot(0, [&] { core::LoadedForm<KeyWordUseQuery>()->close(); });
    newWord(3).setText("Oak");
    // Returns once the timer has closed the dialog; closing counts as cancelling.
    add(3);
    EXPECT_EQ(newWord(3).text(), "Oak");
    EXPECT_EQ(GetWordTypeFlags(db, "oak"), 3);
    EXPECT_TRUE(core::LoadedForm<KeyWordUseQuery>() != nullptr);  // hidden, not unloaded
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, Limits)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t seats = category("Seating", "0A.01", top);
    // Ten words on the parent and six on the category itself make 16: the limit counts inherited
    // words too. Adding 10 keeps every name at two digits, so they sort in number order.
    for (int i = 0; i < 16; ++i) {
        word(20000 + i, "context" + std::to_string(10 + i), 1, 500 + i);
        link("tblKeywordRange", i < 10 ? top : seats, 20000 + i);
    }
    word(20100, "extra", 1, 700);
    showCategory(seats, top);
    ASSERT_EQ(assigned(0).count(), 16);
    // Counted after the setup; neither refused attempt may change it.
    const int links = rows("SELECT * FROM tblKeywordRange");

    struct Row { const char* what; std::function<void()> act; int column; std::string text; std::string title; };
    // The second case empties the box first, as the text refused in the first case is still in it
    // and would be taken instead of the tick.
    const Row cases[] = {
        {"a typed context word", [&] { newWord(0).setText("brand new"); }, 0,
         "Adding these word(s) would exceed maximum number of  context words permitted (16)", "Add keyword"},
        {"a ticked context word", [&] { newWord(0).clear(); tick(available(0), "extra"); }, 0,
         "Adding these word(s) would exceed maximum number of  context words permitted (16)", "Add keyword"},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        prompter.answerMessage(ui::Answer::OK);
        r.act();
        add(r.column);
        EXPECT_EQ(prompter.lastMessage().text, r.text);
        EXPECT_EQ(prompter.lastMessage().title, r.title);
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
        EXPECT_EQ(rows("SELECT * FROM tblKeywordRange"), links);
    }

    // An item of type 1: adjectives and finish words together at most 16.
    const std::int32_t chair = item(seats, "C1");
    // Ten adjectives (flag 8, column 3) and six finish words (flag 16, column 4) reach the shared
    // limit of 16, though neither column does so alone.
    for (int i = 0; i < 16; ++i) {
        word(30000 + i, "look" + std::to_string(10 + i), i < 10 ? 8 : 16, 900 + i);
        link("tblKeywordDescribes", chair, 30000 + i);
    }
    word(30100, "plain", 8, 990);
    showItem(seats, chair, false);
    ASSERT_EQ(assigned(3).count() + assigned(4).count(), 16);
    prompter.answerMessage(ui::Answer::OK);
    tick(available(3), "plain");
    add(3);
    EXPECT_EQ(prompter.lastMessage().text, "Adding these word(s) would exceed maximum number of  descriptive words "
                                           "permitted (16); Adjectives + material finish");
    EXPECT_EQ(prompter.lastMessage().title, "Add keyword");
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE EntityID = ?", {dao::Value(chair)}), 16);

    // One component name: typing one is accepted whatever is ticked; a second is refused.
    word(20200, "leg", 4, 800);
    // Two words of the Component type, to go beyond the limit of one.
    word(20201, "arm", 4, 801);
    // Opened with no caller, which the window has to accept.
    window().ShowKeywordAssign(KeywordLink::tblComponentKeywords, 12, "Cat", top, "Leg", top, nullptr, 7, 0, false);
    settle();
    // Both are ticked, so a single click would add two names at once.
    tick(available(2), "leg");
    tick(available(2), "arm");
    prompter.answerMessage(ui::Answer::OK);
    add(2);
    EXPECT_EQ(prompter.lastMessage().text, "Only one component name keyword allowed");
    EXPECT_EQ(prompter.lastMessage().title, "Add component keyword");
    newWord(2).setText("leg");
    // The ticks on "leg" and "arm" are still set, but a typed word takes precedence over them, so
    // just one name is added.
    add(2);
    EXPECT_EQ(texts(assigned(2)), std::vector<std::string>{"leg"});
    // Component links are found by category and component number together, here top and 7.
    EXPECT_EQ(rows("SELECT * FROM tblComponentKeywords WHERE EntityID = ? AND ComponentID = 7", {dao::Value(top)}),
              1);
    prompter.answerMessage(ui::Answer::OK);
    // A second typed name is refused because "leg" is already assigned.
    newWord(2).setText("arm");
    add(2);
    EXPECT_EQ(prompter.lastMessage().text, "Only one component name keyword allowed");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, TickedWordsSkipWhatIsThereAndInheritedOnesStay)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t seats = category("Seating", "0A.01", top);
    word(10001, "home", 1, 300);
    // Shares meaning number 300 with home; this, not the spelling, makes the two the same word for
    // the window.
    word(10002, "residence", 1, 300);  // a synonym of home
    word(10003, "office", 1, 301);
    word(10004, "garden", 1, 302);
    link("tblKeywordRange", top, 10001);
    showCategory(seats, top);

    tick(available(0), "residence");
    tick(available(0), "office");
    // Residence is skipped without a message because its meaning is already inherited, and office
    // is added in the same click.
    add(0);
    EXPECT_EQ(texts(assigned(0)), (std::vector<std::string>{"(home)", "office"}));
    // The ticks are cleared after adding, so a second click would not repeat the request.
    EXPECT_EQ(available(0).item(0)->checkState(), Qt::Unchecked);

    // Typing an inherited word adds nothing and empties the box.
    newWord(0).setText("HOME");
    add(0);
    EXPECT_EQ(newWord(0).text(), "");
    // The single row is office; "HOME" matched the inherited word despite its case.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE EntityID = ?", {dao::Value(seats)}), 1);

    // Remove: the inherited entry is only unticked; the own one goes.
    tick(assigned(0), "(home)");
    tick(assigned(0), "office");
    // Adding office has already set the marker to 1; back at 2, it can show that the removal sets
    // it too.
    setSeekmillState(2);
    remove(0);
    EXPECT_EQ(texts(assigned(0)), std::vector<std::string>{"(home)"});
    EXPECT_EQ(assigned(0).item(0)->checkState(), Qt::Unchecked);
    // The category's own link is gone, while the parent's link, checked next, is not touched from
    // down here.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE EntityID = ?", {dao::Value(seats)}), 0);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE EntityID = ?", {dao::Value(top)}), 1);
    EXPECT_EQ(seekmillState(), 1);

    // Ticking a dictionary entry empties the typed word; typing scrolls the list.
    newWord(0).setText("gar");
    tick(available(0), "garden");
    // The box and the ticks are alternatives: ticking "garden" drops the half-typed "gar".
    EXPECT_EQ(newWord(0).text(), "");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, AWordCarriedBelowMovesUpWhenTheAuthorAgrees)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t seats = category("Seating", "0A.01", top);
    const std::int32_t tables = category("Tables", "0A.02", top);
    const std::int32_t other = category("Garden", "0B");
    const std::int32_t chair = item(seats, "C1");
    const std::int32_t bench = item(other, "B1");
    word(10001, "rustic", 8, 300);
    word(10002, "seat", 2, 301);
    // Rustic sits on two subcategories and on an item below top, so adding it to top would repeat
    // it at several levels.
    link("tblKeywordRange", seats, 10001);
    link("tblKeywordRange", tables, 10001);
    link("tblKeywordDescribes", chair, 10001);
    link("tblKeywordDescribes", bench, 10001);  // another branch: never asked about
    // Ties the adjective rustic to the noun seat on the chair, to show what becomes of the tie
    // when the word moves up.
    addRow("tblProductStyleLink", {{"ProductID", chair}, {"ProdKwd", 10002}, {"StyleKwd", 10001}});
    showCategory(top, 0);

    // No: nothing changes, the text stays.
    std::string shownText;
    // The dialog is modal, so the timer reads its text and presses No from inside its loop.
    QTimer::singleShot(0, [&] {
        auto* d = core::LoadedForm<frmKwdReplace>();
        ASSERT_NE(d, nullptr);
        shownText = d->findChild<QLabel*>("lblMessages")->text().toStdString();
        EXPECT_EQ(d->windowTitle(), "Add keywords to category");
        orv::testing::expectReadable(*d, "asking");
        d->grab().save("/tmp/kwd/kwdreplace.png");
        d->findChild<QPushButton*>("cmdNo")->click();
    });
    newWord(3).setText("rustic");
    add(3);
    // The text names both item records and subcategories, since rustic was found on each kind
    // below this category.
    EXPECT_EQ(shownText, "rustic is set against one or more item records and sub-categories belonging to this "
                         "category\n\nMove keyword to this higher category?");
    EXPECT_EQ(newWord(3).text(), "rustic");
    // Still the links of seats and tables; the answer No has added none for top.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE WordID = 10001"), 2);

    // Yes: the word is on the category only (and on the item of the other branch).
    QTimer::singleShot(0, [] { core::LoadedForm<frmKwdReplace>()->findChild<QPushButton*>("cmdYes")->click(); });
    // No retyping is needed: the box kept "rustic" after the refusal.
    add(3);
    // Two links below were removed and one on top was added.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE WordID = 10001"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE WordID = 10001 AND EntityID = ?", {dao::Value(top)}), 1);
    // The link on chair is gone; the one left is bench's, in the branch that top does not contain.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE WordID = 10001"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 0);  // an adjective takes its noun ties along
    EXPECT_EQ(texts(assigned(3)), std::vector<std::string>{"rustic"});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST(KwdReplaceDialog, CaptionsAndTexts)
{
    struct Row { std::int16_t msg; const char* title; const char* text; };
    // msg selects the title and the sentence together; the question about moving the keyword is
    // appended to each of them.
    const Row rows[] = {
        {1, "Add keywords to category", "oak is set against one or more sub-categories belonging to this category."},
        {2, "Add keywords to category",
         "oak is set against one or more item records belonging to this category or its subcategories."},
        {4, "Add component keyword to category",
         "oak is set against one or more item components in sub-categories in this category."},
        {5, "Add component keyword to category",
         "oak is set against one or more item components belonging to this category or its subcategories."},
        {6, "Add component keyword to category",
         "oak is set against one or more item components and against sub-categories belonging to this category"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.msg);
        // Set before ask, which blocks until a button is pressed.
        QTimer::singleShot(0, [&] {
            auto* d = core::LoadedForm<frmKwdReplace>();
            EXPECT_EQ(d->windowTitle().toStdString(), r.title);
            EXPECT_EQ(d->findChild<QLabel*>("lblMessages")->text().toStdString(),
                      std::string(r.text) + "\n\nMove keyword to this higher category?");
            EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
            // The close request has to be turned down, so that the question can end only with an
            // answer; the click on cmdYes is what lets ask return.
            d->close();  // no close box: the question stays
            EXPECT_TRUE(d->isVisible());
            d->findChild<QPushButton*>("cmdYes")->click();
        });
        EXPECT_TRUE(frmKwdReplace::ask(nullptr, "oak", r.msg));
    }
    // This test has no fixture to unload the form, so it does so itself.
    core::UnloadForm<frmKwdReplace>();
}

TEST_F(KeywordAssign, MultiProductItemTiesAdjectivesToNouns)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t drawing = item(top, "D1");
    // Two nouns (flag 2) and three adjectives (flag 8). Oak will be tied to both nouns and pine to
    // the table only, while carved stays free for adding later.
    word(10001, "chair", 2, 300);
    word(10002, "table", 2, 301);
    word(10003, "oak", 8, 302);
    word(10004, "pine", 8, 303);
    word(10005, "carved", 8, 304);
    link("tblKeywordDescribes", drawing, 10001);
    link("tblKeywordDescribes", drawing, 10002);
    link("tblKeywordDescribes", drawing, 10003);
    link("tblKeywordDescribes", drawing, 10004);
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 10001}, {"StyleKwd", 10003}});
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 10002}, {"StyleKwd", 10003}});
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 10002}, {"StyleKwd", 10004}});
    showItem(top, drawing, true);

    // Nothing ticked: the Style column is disabled and asks for nouns first.
    EXPECT_FALSE(assigned(3).isEnabled());
    EXPECT_FALSE(child<QLabel>("LblMultiPrmpt").isHidden());
    EXPECT_TRUE(assigned(3).count() == 0);
    orv::testing::expectReadable(window(), "multi-product, no noun ticked");

    tick(assigned(1), "table");
    EXPECT_TRUE(assigned(3).isEnabled());
    // Both adjectives are tied to table.
    EXPECT_EQ(texts(assigned(3)), (std::vector<std::string>{"oak", "pine"}));
    tick(assigned(1), "chair");
    // With two nouns ticked, only adjectives common to both remain; pine is tied to table alone
    // and drops out.
    EXPECT_EQ(texts(assigned(3)), std::vector<std::string>{"oak"});
    orv::testing::expectReadable(window(), "multi-product, two nouns ticked");
    window().grab().save("/tmp/kwd/assign_multi.png");

    // An adjective added with both nouns ticked: two ties.
    setSeekmillState(2);
    tick(available(3), "carved");
    add(3);
    // One tie for each ticked noun, but a single link to the item in the next check.
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink WHERE StyleKwd = 10005"), 2);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE WordID = 10005"), 1);
    // In alphabetical order; pine is still left out, as chair has no tie to it.
    EXPECT_EQ(texts(assigned(3)), (std::vector<std::string>{"carved", "oak"}));
    EXPECT_EQ(seekmillState(), 1);

    // Removed with only chair ticked: it stays on the item, tied to table.
    tick(assigned(1), "table", false);
    tick(assigned(3), "carved");
    setSeekmillState(2);
    remove(3);
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink WHERE StyleKwd = 10005"), 1);
    // The item's link has to stay while any noun is still tied to the adjective; deleting it here
    // would leave the tie to table without its word.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE WordID = 10005"), 1);
    EXPECT_EQ(seekmillState(), 1);

    // Removing both nouns removes every adjective tie of each, and the
    // adjectives no noun uses any more.
    tick(assigned(1), "table");
    // Chair is still ticked from before, so both nouns go in one click.
    remove(1);
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 0);
    // Nouns and adjectives alike: once the last tie of an adjective is gone, its link to the item
    // goes too.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE EntityID = ?", {dao::Value(drawing)}), 0);
    EXPECT_FALSE(assigned(3).isEnabled());

    // Unticking every noun disables the column again; Back re-enables it and shows the caller.
    child<QToolButton>("cmdExit").click();
    EXPECT_TRUE(window().isHidden());
    EXPECT_FALSE(caller.isHidden());
    // The column was disabled for want of a noun. Leaving the window must undo that, because the
    // same instance is shown next for other callers.
    EXPECT_TRUE(assigned(3).isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordAssign, RemovingANounFromACategoryUntiesItsAdjectivesBelow)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t seats = category("Seating", "0A.01", top);
    const std::int32_t drawing = item(seats, "D1");
    word(10001, "chair", 2, 300);
    word(10002, "table", 2, 301);
    word(10003, "oak", 8, 302);
    word(10004, "pine", 8, 303);
    // The drawing has no link of its own to chair; it gets the noun from the category above.
    link("tblKeywordRange", top, 10001);
    link("tblKeywordDescribes", drawing, 10002);
    link("tblKeywordDescribes", drawing, 10003);
    link("tblKeywordDescribes", drawing, 10004);
    // Oak is tied to chair alone, pine to chair and table, so losing chair affects them
    // differently.
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 10001}, {"StyleKwd", 10003}});
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 10001}, {"StyleKwd", 10004}});
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 10002}, {"StyleKwd", 10004}});
    showCategory(top, 0);

    tick(assigned(1), "chair");
    // Works on the category, yet has to reach the ties of the items beneath it.
    remove(1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE EntityID = ?", {dao::Value(top)}), 0);
    // Both ties to chair are deleted, leaving one of three.
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 1);  // table's tie to pine stays
    // Oak lost its last noun and leaves the item; pine is still used by table and keeps its link.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE WordID = 10003"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE WordID = 10004"), 1);
}

TEST_F(KeywordAssign, HelpTopicsAndTheCloseBox)
{
    struct Row { std::int16_t calledFor; std::int16_t typeSel; std::int32_t context; };
    // The topic depends on calledFor and, for some callers, on typeSel as well; a context of 0 in
    // this table means that no help is requested.
    const Row rows[] = {
        {1, 0, 1100010050}, {2, 1, 1100010350}, {2, 2, 1100010250}, {2, 3, 1100010450}, {2, 6, 1100010150},
        {2, 7, 1100010150}, {2, 5, 0},          {3, 9, 1100010360}, {4, 0, 1100010380}, {0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.calledFor) + "/" + std::to_string(r.typeSel));
        // Forgets the help request of the previous row, so that the count of 1 belongs to this
        // click.
        prompter.clear();
        window().CalledFor = r.calledFor;
        window().TypeSel = r.typeSel;
        child<QToolButton>("cmdHelpKeywd").click();
        if (r.context == 0) {
            EXPECT_TRUE(prompter.helpRequests().empty());
        } else {
            ASSERT_EQ(prompter.helpRequests().size(), 1u);
            EXPECT_EQ(prompter.lastHelp().context, r.context);
        }
    }
    const std::int32_t top = category("Furniture", "0A");
    // Hidden beforehand, so that finding it visible at the end proves the close box showed it.
    caller.hide();
    showCategory(top, 0);
    EXPECT_TRUE(caller.isHidden());
    window().close();
    EXPECT_TRUE(window().isHidden());
    EXPECT_FALSE(caller.isHidden());
    // Closing hides the window but keeps the instance loaded for the next showing.
    EXPECT_TRUE(core::LoadedForm<Window>() != nullptr);
}

}  // namespace
}  // namespace orv::keywords
