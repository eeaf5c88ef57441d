/*
 * Drives the drawing window and its Insert Components dialog through their own widgets and checks
 * three results: what the controls then show, which rows the database holds, and what a caller on
 * the bus is answered. The fixtures build on each other: SnapsTab opens the window and scripts the
 * message boxes, UsageLists adds items and a recording stepper, InsertComponent adds drawings on
 * disk. Forms are shared instances fetched through core::Form, so a test sees the state its
 * earlier steps left, and the fixture unloads them at the end. An answer to a question must be
 * queued before the click that raises it. A bus request must already be waiting before the click
 * that answers it.
 */
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include "authoring/cad/cadservice.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/cad/snapnames.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "authoring/cad/tests/controls.h"
#include "authoring/core/forms.h"
#include "platform/bus/ddelink.h"
#include "platform/bus/ddepeer.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::cad {
namespace {

using testing::Call;
using testing::answered;
using testing::in;
using testing::spinUntil;

// Base fixture for the window tests. Its helpers find widgets by object name and act on them as a
// user would, while the table helpers write rows directly, so a test can prepare data before it
// opens the window.
class SnapsTab : public testing::CadClientTest {
protected:
    SnapsTab() { core::globals().CatalogueOpen = true; }
    ~SnapsTab() override
    {
        // The forms outlive a single test body, so they are unloaded here. This runs in the
        // destructor body, before the prompter, its scope object and the base fixture's members
        // are destroyed, so a form that still needs them while closing finds them alive.
        core::UnloadForm<Frm_InsertComponent>();
        core::UnloadForm<Frm_Apply_Records_to_Drawing>();
        core::UnloadForm<frmBatchRender>();
    }

    // The window opened on the Snaps tab.
    Frm_Apply_Records_to_Drawing& opened()
    {
        // Activate is called by hand, so the test does not depend on the window system giving the
        // window focus. The tab number counts from 1: three tabs exist at this point, so 3 is the
        // last one, and 4 is the lists tab that SetDelSnaps adds. QTabBar's own currentIndex
        // counts from 0.
        auto& w = core::Form<Frm_Apply_Records_to_Drawing>();
        w.show();
        w.Activate();
        w.TabAcadClick(3);
        return w;
    }
    // Works for push, tool, radio and check buttons alike through their common base.
    // QAbstractButton::click does nothing on a disabled button, so a click on a locked control
    // shows up as a missing effect and not as an error.
    void click(QWidget& w, const char* name) { in<QAbstractButton>(w, name).click(); }
    // Chooses by exact, case-sensitive text. Picking the entry that is already current emits no
    // index change, so handlers tied to that signal do not run; tests that need a reload move to
    // another entry first. The assertion leaves only this helper, and the calling test goes on
    // after a failed pick.
    void pick(QWidget& w, const char* list, const char* text)
    {
        auto& l = in<QComboBox>(w, list);
        const int at = l.findText(QString::fromLatin1(text));
        ASSERT_GE(at, 0) << list << " " << text;
        l.setCurrentIndex(at);
    }
    // Sets the text without leaving the box: setText does not emit editingFinished, so checks tied
    // to leaving stay out. Used where the test wants the button's own check to meet the value.
    void type(QWidget& w, const char* box, const std::string& text)
    {
        in<QLineEdit>(w, box).setText(QString::fromStdString(text));
    }
    // Types and then leaves the box. The signal is emitted by hand because setText does not raise
    // it and no real focus change happens here.
    void leave(QWidget& w, const char* box, const std::string& text)
    {
        type(w, box, text);
        emit in<QLineEdit>(w, box).editingFinished();
    }
    // Qt's isEnabled is the effective state: a control inside a disabled parent counts as disabled
    // too.
    bool enabled(QWidget& w, const char* name) { return in(w, name).isEnabled(); }
    // Asks whether the control would be on screen if the window were. It depends on the control
    // and its parents below the window, so a hidden window does not by itself make the answer
    // false.
    bool shown(QWidget& w, const char* name) { return in(w, name).isVisibleTo(&w); }
    int rows(const std::string& table)
    {
        return db.openRecordset("SELECT * FROM " + table, dao::RecordsetType::Snapshot).recordCount();
    }
    // Derives the description from the abbreviation: "A" is stored with "A point", the text that
    // later checks expect in the name lists.
    void point(const std::string& abbrev)
    {
        addRow("tblPointNames", {{"PointAbbrev", abbrev}, {"PointDescription", abbrev + " point"}});
    }
    // Stores a line with a description such as "LA line". Type 1 is shown as optAnyPoint, and type
    // 2 is what saving with optInterval produces. The interval of 2.0 is stored for either type.
    void line(const std::string& abbrev, int type)
    {
        addRow("tblLineNames", {{"LineAbbrev", abbrev}, {"LineDescription", abbrev + " line"}, {"LineType", type},
                                {"FirsOffset", 0.0}, {"Interval", 2.0}});
    }
    // Sends GetInsert and returns once the service holds it, so the click that follows has a
    // request to answer. The wait also ends if the call is already done, so an early reply does
    // not use up the waiting time. The caller owns the call and must keep it until the answer is
    // read.
    std::unique_ptr<Call> waitingGetInsert()
    {
        auto call = std::make_unique<Call>(bus->address(), QStringLiteral("GetInsert"));
        EXPECT_TRUE(spinUntil([&] { return service->waiting() || call->done(); }));
        return call;
    }
    // Gives an empty string before the first message, since back() on an empty list is undefined.
    // It returns the newest message however old that is; to show that nothing new was said,
    // compare the message count.
    std::string lastText() { return prompter.messageTexts().empty() ? "" : prompter.messageTexts().back(); }

    // Must stay declared before usePrompter: members are built in order and destroyed in reverse,
    // so the scope object lets go of the prompter while it still exists.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

// Walks one name through entry, refusal, storing, duplicate and cancel, then repeats the storing
// for a line. The steps share one window, so each depends on the state the one before it left.
TEST_F(SnapsTab, NameEntryChecksTheAbbreviation)
{
    auto& w = opened();
    orv::testing::expectReadable(w, "snaps tab, point kind");
    // The result of save is not checked, so the picture is there for a person to look at and
    // cannot fail the test.
    w.grab().save("/tmp/snaps_browse.png");
    EXPECT_FALSE(enabled(w, "cmdEdit"));
    EXPECT_FALSE(shown(w, "grpLineOptions"));

    click(w, "cmdAddName");
    EXPECT_TRUE(shown(w, "txtAbriev"));
    EXPECT_FALSE(shown(w, "lstAbbrievs"));
    EXPECT_FALSE(shown(w, "grpSnapToPoints"));
    // While a name is being entered, Exit and the tab bar are locked, so the entry ends through
    // its own add or cancel button. Only the window's close box remains, which
    // LeavingAsksAboutANameNotStored covers.
    EXPECT_FALSE(enabled(w, "btnExit"));
    EXPECT_FALSE(enabled(w, "TabAcad"));
    orv::testing::expectReadable(w, "new-name entry");
    w.grab().save("/tmp/snaps_entry.png");

    // Tests both sides of the limit: 10 characters pass without a word, 11 are refused when the
    // box is left.
    leave(w, "txtAbriev", std::string(10, 'A'));
    EXPECT_TRUE(prompter.messages().empty());
    leave(w, "txtAbriev", std::string(11, 'A'));
    EXPECT_EQ(lastText(), "Entry Too Long at 11 ; Max Length = 10 chars");
    type(w, "txtNewPointName", "A point");
    // The 11 characters are still in the box after the refusal. The add button must check the
    // length itself, with its own message, and store nothing.
    click(w, "cmdDoAdd");
    EXPECT_EQ(lastText(), "Maximum 10 characters for the Abbrievation");
    // The reserved word is recognised in lower case too and named in capitals in the message.
    // Unlike the text that was too long, this one is cleared from the box.
    leave(w, "txtAbriev", "error");
    EXPECT_EQ(lastText(), "'ERROR' is Reserved for Special Purposes\r\nUse a different Abbrievation");
    EXPECT_EQ(in<QLineEdit>(w, "txtAbriev").text(), "");
    EXPECT_EQ(rows("tblPointNames"), 0);

    leave(w, "txtAbriev", "AB");
    click(w, "cmdDoAdd");
    EXPECT_EQ(rows("tblPointNames"), 1);
    // The new name is chosen, the entry closed.
    EXPECT_EQ(in<QComboBox>(w, "lstAbbrievs").currentText(), "AB");
    EXPECT_EQ(in<QComboBox>(w, "lstPointNames").currentText(), "A point");
    EXPECT_TRUE(enabled(w, "cmdEdit"));
    EXPECT_TRUE(enabled(w, "cmdDelSnapLorP"));
    EXPECT_TRUE(shown(w, "grpSnapToPoints"));
    EXPECT_TRUE(enabled(w, "btnExit"));

    click(w, "cmdAddName");
    // "ab" counts as a duplicate of "AB", so abbreviations are compared without regard to case.
    // The entry stays open for a correction, and cmdDoCan is what closes it.
    leave(w, "txtAbriev", "ab");
    type(w, "txtNewPointName", "again");
    click(w, "cmdDoAdd");
    EXPECT_EQ(lastText(), "Duplicate Abbreviation in Points");
    EXPECT_TRUE(shown(w, "txtAbriev"));
    click(w, "cmdDoCan");

    in<QRadioButton>(w, "optLineEntry").setChecked(true);
    EXPECT_EQ(in<QPushButton>(w, "cmdDelSnapLorP").text(), "Delete Line");
    EXPECT_TRUE(shown(w, "grpLineOptions"));
    click(w, "cmdAddName");
    in<QRadioButton>(w, "optAnyPoint").setChecked(true);
    // "AB" already names a point, yet it is accepted for a line: points and lines are kept in
    // separate tables, and a duplicate is one within the same kind.
    leave(w, "txtAbriev", "AB");
    type(w, "txtNewPointName", "A line");
    // lastText would still return the duplicate message from above, so silence is shown by the
    // count staying the same.
    const std::size_t before = prompter.messages().size();
    click(w, "cmdDoAdd");
    EXPECT_EQ(prompter.messages().size(), before);
    EXPECT_EQ(rows("tblLineNames"), 1);
    EXPECT_EQ(in<QComboBox>(w, "lstLineAbbrevs").currentText(), "AB");
    orv::testing::expectReadable(w, "snaps tab, line kind");
    w.grab().save("/tmp/snaps_line.png");
}

// Checks the numbers of a line twice: in the entry of a new line, and in the options of a stored
// one, where a value that is numeric but zero is refused as well.
TEST_F(SnapsTab, LineIntervalMustBeANumber)
{
    line("L1", 1);
    auto& w = opened();
    in<QRadioButton>(w, "optLineEntry").setChecked(true);
    click(w, "cmdAddName");
    in<QRadioButton>(w, "optInterval").setChecked(true);
    EXPECT_TRUE(enabled(w, "txtInterval"));
    leave(w, "txtInterval", "abc");
    EXPECT_EQ(prompter.lastMessage().text, "Must Be A Numeric Value");
    EXPECT_EQ(prompter.lastMessage().title, "Line Interval Value");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    EXPECT_EQ(in<QLineEdit>(w, "txtInterval").text(), "");
    leave(w, "txtAbriev", "L2");
    type(w, "txtNewPointName", "second");
    // The refused "abc" was cleared, so the add meets an empty interval. An empty box is no number
    // either, and nothing is stored: the table still holds L1 alone.
    click(w, "cmdDoAdd");
    EXPECT_EQ(prompter.lastMessage().title, "Line Interval Value");
    leave(w, "txtOffset", "x");
    EXPECT_EQ(prompter.lastMessage().title, "Line start offset Value");
    EXPECT_EQ(rows("tblLineNames"), 1);
    click(w, "cmdDoCan");

    // The options of an existing line: an interval of 0 is refused too.
    pick(w, "lstLineAbbrevs", "L1");
    EXPECT_TRUE(in<QRadioButton>(w, "optAnyPoint").isChecked());
    EXPECT_FALSE(enabled(w, "optInterval"));
    click(w, "cmdPedit");
    EXPECT_FALSE(enabled(w, "TabAcad"));
    in<QRadioButton>(w, "optInterval").setChecked(true);
    // Zero passes as a number but not as an interval. The check comes at cmdPupdate, and the edit
    // stays open, so 2.5 can be entered straight away.
    type(w, "txtInterval", "0");
    click(w, "cmdPupdate");
    EXPECT_EQ(lastText(), "Interval Value must be non ZERO");
    EXPECT_TRUE(shown(w, "cmdPupdate"));
    type(w, "txtInterval", "2.5");
    click(w, "cmdPupdate");
    EXPECT_FALSE(shown(w, "cmdPupdate"));
    // Read back from the table, not from the screen: the line went from type 1 to type 2 by saving
    // with optInterval. The controls are locked again afterwards.
    EXPECT_EQ(lineOptions(db, "L1")->type, 2);
    EXPECT_EQ(in<QLineEdit>(w, "txtInterval").text(), "2.5");
    EXPECT_FALSE(enabled(w, "txtInterval"));
}

// Runs a full hand-over for each case: a GetInsert call waits, a name is chosen, the button
// answers the call with a code, and the caller then fetches the name and the orientation with two
// further calls.
TEST_F(SnapsTab, SelectHandsTheNameAndItsCodeToTheClient)
{
    point("AB");
    point("CD");
    line("LA", 2);
    line("LB", 2);
    addRow("tblOrientNames", {{"PointAbbrev", "UP"}, {"PointDescription", "up"}});
    addRow("tblOrientNames", {{"PointAbbrev", "FW"}, {"PointDescription", "forward"}});
    // RefType tells the two kinds apart, since a point and a line may share an abbreviation: AB is
    // linked as a point, LA as a line. CD and LB stay without a link on purpose.
    addRow("tblPorLToOrient", {{"PointRefTo", "AB"}, {"RefType", "P"}, {"PointOrient", "UP"}});
    addRow("tblPorLToOrient", {{"PointRefTo", "LA"}, {"RefType", "L"}, {"PointOrient", "FW"}});
    auto& w = opened();

    EXPECT_FALSE(enabled(w, "cmdSelSnapCircle"));

    struct Row { const char* what; bool point; const char* name; bool numbered; int want; const char* snap; const char* orient; };
    // The expected code is 31 for a point and 32 for a line, plus 2 when an orientation is linked:
    // AB gives 33, LB gives 32. The order of the rows matters, because a name without a link
    // leaves the last orientation standing: CD still reports UP from AB, and LB reports FW from
    // LA.
    const Row rows[] = {
        {"point with orientation, numbered", true, "AB", true, 33, "AB.3", "UP"},
        {"point without", true, "CD", false, 31, "CD", "UP"},
        {"line with orientation", false, "LA", false, 34, "LA", "FW"},
        {"line without", false, "LB", true, 32, "LB.3", "FW"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Must come before the button is pressed, because that press is what answers the waiting
        // call. Each row needs a new call, since the previous one has been answered.
        std::unique_ptr<Call> getInsert = waitingGetInsert();
        in<QRadioButton>(w, r.point ? "optPointEntry" : "optLineEntry").setChecked(true);
        pick(w, r.point ? "lstAbbrievs" : "lstLineAbbrevs", r.name);
        in<QCheckBox>(w, "chkExtension").setChecked(r.numbered);
        // Clicks up to 3 from wherever the label stands, and not at all if it already reads 3. The
        // number is raised even when the box is unchecked: CD is handed over without ".3", so the
        // check box decides on the suffix and not the number.
        while (in<QLabel>(w, "lblExtension").text() != "3")
            click(w, "ExtensionUp");
        click(w, r.point ? "cmdSelSnapCircle" : "cmdLineStart");
        EXPECT_EQ(answered(*getInsert), r.want);
        EXPECT_EQ(call("GetSnapName"), QVariantList{QString::fromLatin1(r.snap)});
        EXPECT_EQ(call("GetOrientFor"), QVariantList{QString::fromLatin1(r.orient)});
    }
    // The number never goes below 0; each activation resets it.
    for (int i = 0; i < 5; ++i)
        click(w, "ExtensionDown");
    // Five steps down from 3 would give -2; the label stops at 0.
    EXPECT_EQ(in<QLabel>(w, "lblExtension").text(), "0");
    // Raised to 1 first, so that the 0 after Activate shows a reset and not just the value left
    // before. The check box was set by the last row and is cleared too.
    click(w, "ExtensionUp");
    w.Activate();
    EXPECT_EQ(in<QLabel>(w, "lblExtension").text(), "0");
    EXPECT_FALSE(in<QCheckBox>(w, "chkExtension").isChecked());
}

// A source has either one fixed rule, stored by cmdSnapTo, or a list of alternatives, stored by
// cmdSnapOption. The test takes A through the first state and C through the second, and checks
// which controls each state locks.
TEST_F(SnapsTab, SnapRulesFollowTheirStates)
{
    point("A");
    point("B");
    point("C");
    line("ANY", 1);
    line("ANY2", 1);
    auto& w = opened();

    pick(w, "lstAbbrievs", "A");
    EXPECT_FALSE(enabled(w, "cmdSnapTo"));
    pick(w, "lstDestAbbrev", "A");
    EXPECT_EQ(in<QComboBox>(w, "lstDestNames").currentText(), "A point");
    click(w, "cmdSnapTo");
    EXPECT_EQ(lastText(), "Can't Snap A Point To Itself");
    EXPECT_EQ(rows("tblPointToPoint"), 0);

    pick(w, "lstDestAbbrev", "B");
    click(w, "cmdSnapTo");
    EXPECT_EQ(rows("tblPointToPoint"), 1);
    // Choosing the source again shows the fixed state.
    pick(w, "lstAbbrievs", "C");
    pick(w, "lstAbbrievs", "A");
    EXPECT_EQ(in<QComboBox>(w, "lstDestAbbrev").currentText(), "B");
    // A fixed rule leaves no room for another destination, so the choice of one is locked along
    // with both storing buttons. Deleting the rule is the way back, and it unlocks them.
    for (const char* locked : {"lstDestAbbrev", "lstDestNames", "optDestPoint", "optDestLine", "cmdSnapTo",
                               "cmdSnapOption"})
        EXPECT_FALSE(enabled(w, locked)) << locked;
    EXPECT_TRUE(enabled(w, "cmdDelSnap"));
    orv::testing::expectReadable(w, "fixed rule");
    w.grab().save("/tmp/snaps_fixed.png");
    click(w, "cmdDelSnap");
    EXPECT_EQ(rows("tblPointToPoint"), 0);
    EXPECT_TRUE(enabled(w, "lstDestAbbrev"));
    EXPECT_TRUE(enabled(w, "optDestLine"));
    EXPECT_FALSE(enabled(w, "cmdDelSnap"));

    // Alternatives: "Snaps Always" is never offered for the source again.
    pick(w, "lstAbbrievs", "C");
    pick(w, "lstDestAbbrev", "A");
    click(w, "cmdSnapOption");
    EXPECT_EQ(in<QComboBox>(w, "lstAltAbbrevs").currentText(), "A");
    EXPECT_EQ(in<QComboBox>(w, "lstAlternatives").currentText(), "A point");
    pick(w, "lstDestAbbrev", "B");
    // With one alternative stored, a fixed rule can no longer be added, while further alternatives
    // can: C now gets B beside A, which makes two rows.
    EXPECT_FALSE(enabled(w, "cmdSnapTo"));
    EXPECT_TRUE(enabled(w, "cmdSnapOption"));
    click(w, "cmdSnapOption");
    EXPECT_EQ(rows("tblPointToPoint"), 2);
    orv::testing::expectReadable(w, "alternatives");
    w.grab().save("/tmp/snaps_alternatives.png");

    // A destination whose name is gone keeps the two lists in step.
    db.openRecordset("SELECT * FROM tblPointNames WHERE PointAbbrev = 'A'").deleteRecord();
    w.setupPointLists();
    pick(w, "lstAbbrievs", "C");
    // Both lists must still have two entries. If the nameless destination were skipped in one of
    // them, the same index would stand for different rules, and cmdDelSnap could remove the wrong
    // one.
    EXPECT_EQ(in<QComboBox>(w, "lstAltAbbrevs").count(), 2);
    EXPECT_EQ(in<QComboBox>(w, "lstAlternatives").count(), 2);
    in<QComboBox>(w, "lstAlternatives").setCurrentIndex(1);
    EXPECT_EQ(in<QComboBox>(w, "lstAltAbbrevs").currentIndex(), 1);
    click(w, "cmdDelSnap");
    EXPECT_EQ(in<QComboBox>(w, "lstAltAbbrevs").count(), 1);
    EXPECT_EQ(snapRules(db, {"C", SnapKind::Point}).size(), 1u);

    // Two lines of type 1.
    in<QRadioButton>(w, "optLineEntry").setChecked(true);
    // Both lines have type 1, which may not snap to each other. The single row left is C's
    // remaining alternative, so nothing was added.
    pick(w, "lstLineAbbrevs", "ANY");
    in<QRadioButton>(w, "optDestLine").setChecked(true);
    pick(w, "lstLineDestAbbrev", "ANY2");
    click(w, "cmdSnapOption");
    EXPECT_EQ(lastText(), "Can't Snap Two Line Of the same type together");
    EXPECT_EQ(rows("tblPointToPoint"), 1);
}

// A pair is stored as two rows, one for each direction, so the partner can be looked up from
// either side. Setting and deleting must treat both rows together.
TEST_F(SnapsTab, MirrorPairsAreSetTogether)
{
    for (const char* p : {"A", "B", "C"})
        point(p);
    auto& w = opened();
    pick(w, "lstAbbrievs", "A");
    EXPECT_FALSE(enabled(w, "cmdMirrorSet"));
    pick(w, "lstMirrorRHAbrvs", "B");
    EXPECT_EQ(in<QComboBox>(w, "lstRHNames").currentText(), "B point");
    click(w, "cmdMirrorSet");
    EXPECT_EQ(rows("tblPointMirror"), 2);
    EXPECT_EQ(mirrorPartner(db, SnapKind::Point, "A"), "B");
    EXPECT_EQ(mirrorPartner(db, SnapKind::Point, "B"), "A");
    EXPECT_TRUE(enabled(w, "cmdMirrorDel"));
    EXPECT_FALSE(enabled(w, "lstMirrorRHAbrvs"));

    // Choosing B shows its partner.
    pick(w, "lstAbbrievs", "B");
    EXPECT_EQ(in<QComboBox>(w, "lstMirrorRHAbrvs").currentText(), "A");
    EXPECT_TRUE(enabled(w, "cmdMirrorDel"));

    // B is paired already; C with itself: nothing stored, nothing said.
    for (const char* partner : {"B", "C"}) {
        SCOPED_TRACE(partner);
        pick(w, "lstAbbrievs", "C");
        pick(w, "lstMirrorRHAbrvs", partner);
        click(w, "cmdMirrorSet");
        EXPECT_EQ(rows("tblPointMirror"), 2);
    }
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();

    pick(w, "lstAbbrievs", "A");
    // Deleting from A's side also removes B's row, and the partner list is unlocked with nothing
    // chosen.
    click(w, "cmdMirrorDel");
    EXPECT_EQ(rows("tblPointMirror"), 0);
    EXPECT_TRUE(enabled(w, "lstMirrorRHAbrvs"));
    EXPECT_EQ(in<QComboBox>(w, "lstMirrorRHAbrvs").currentIndex(), -1);
}

// Takes orientation names through their life: shown as a link, refused when taken, refused for
// deletion when a model carries them, deleted with their links, added, linked and renamed.
TEST_F(SnapsTab, OrientationPoints)
{
    point("AB");
    point("CD");
    addRow("tblOrientNames", {{"PointAbbrev", "UP"}, {"PointDescription", "up"}});
    addRow("tblOrientNames", {{"PointAbbrev", "FW"}, {"PointDescription", "forward"}});
    addRow("tblPorLToOrient", {{"PointRefTo", "AB"}, {"RefType", "P"}, {"PointOrient", "FW"}});
    // Makes UP a name that a model uses, which is what blocks its deletion below. FW is merely
    // linked to the point AB.
    addRow("tblModelOrient", {{"ProductID", itemId}, {"PointAbbrev", "UP"}});
    auto& w = opened();
    EXPECT_EQ(in<QTabBar>(w, "TabAcad").count(), 3);

    // A linked name shows its orientation, locked.
    pick(w, "lstAbbrievs", "AB");
    EXPECT_EQ(in<QComboBox>(w, "lstOrientAbbriev").currentText(), "FW");
    EXPECT_FALSE(enabled(w, "lstOrientAbbriev"));
    EXPECT_TRUE(enabled(w, "cmdOrientDel"));

    // "Set" of an orientation another name uses.
    pick(w, "lstAbbrievs", "CD");
    // An orientation serves one name at a time: FW belongs to AB, so CD cannot have it, and the
    // single link stays.
    pick(w, "lstOrientAbbriev", "FW");
    EXPECT_TRUE(enabled(w, "cmdOrientSet"));
    click(w, "cmdOrientSet");
    EXPECT_EQ(lastText(), "Can't use the same reference point twice");
    EXPECT_EQ(rows("tblPorLToOrient"), 1);

    // A name a model carries stays, and its users are listed.
    pick(w, "lstOrientAbbriev", "UP");
    click(w, "cmdOrientKill");
    EXPECT_EQ(prompter.lastMessage().text, "Orientation Point Used In Drawings\r\nCan't Delete");
    EXPECT_EQ(prompter.lastMessage().title, "Delete Of Orientation Point");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(rows("tblOrientNames"), 2);
    // The refusal also fills the usage lists, and their tab appears: three tabs before, four now.
    EXPECT_EQ(in<QTabBar>(w, "TabAcad").count(), 4);

    // One only linked to names goes with its links.
    pick(w, "lstOrientAbbriev", "FW");
    // Links from names do not block the deletion, unlike use in a model. FW goes, and AB's link
    // goes with it, so no link points to a name that is gone.
    click(w, "cmdOrientKill");
    EXPECT_EQ(rows("tblOrientNames"), 1);
    EXPECT_EQ(rows("tblPorLToOrient"), 0);

    // A new name, then "Set" links it.
    click(w, "cmdNewOrient");
    orv::testing::expectReadable(w, "orientation entry");
    leave(w, "txtOrientAbbriev", "ERROR");
    EXPECT_EQ(in<QLineEdit>(w, "txtOrientAbbriev").text(), "");
    leave(w, "txtOrientAbbriev", "TOP");
    type(w, "txtOrientName", "top");
    // Adding stores and selects the name but links nothing; cmdOrientSet does that, for the point
    // CD that is still chosen above.
    click(w, "cmdOrientAdd");
    EXPECT_EQ(in<QComboBox>(w, "lstOrientAbbriev").currentText(), "TOP");
    click(w, "cmdOrientSet");
    EXPECT_EQ(snapOrientation(db, {"CD", SnapKind::Point}), "TOP");
    EXPECT_FALSE(enabled(w, "cmdOrientSet"));

    // A rename, answered Yes, moves the link.
    click(w, "cmdOrientEdit");
    type(w, "txtOrientAbbriev", "TOP2");
    // Queued before the click, because the question is raised and answered inside it.
    prompter.answerMessage(ui::Answer::Yes);
    click(w, "cmdOrientUpdate");
    EXPECT_EQ(prompter.lastMessage().title, "Changes to point or line abbrievations");
    // The second of Yes and No, so pressing Enter by habit does not carry out the rename.
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    EXPECT_EQ(snapOrientation(db, {"CD", SnapKind::Point}), "TOP2");
    EXPECT_FALSE(shown(w, "txtOrientAbbriev"));
}

// Changes a description without touching the abbreviation, then makes the database fail under a
// handler to see that the window survives it.
TEST_F(SnapsTab, UpdateOfTheDescriptionAndAFailingHandler)
{
    point("AB");
    auto& w = opened();
    pick(w, "lstAbbrievs", "AB");
    click(w, "cmdEdit");
    type(w, "txtNewPointName", "");
    click(w, "cmdUpdate");
    EXPECT_EQ(lastText(), "Description Required");
    type(w, "txtNewPointName", "renamed");
    click(w, "cmdUpdate");
    // The one message is "Description Required" from before. The question asked on a rename does
    // not come up when the abbreviation is unchanged.
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(in<QComboBox>(w, "lstPointNames").currentText(), "renamed");
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblPointNames").field("PointDescription").toText(), "renamed");

    // A database failure is shown with its number; the window stays usable.
    db.execute("DROP TABLE tblPointToPoint");
    pick(w, "lstAbbrievs", "AB");
    // Going to -1 and back to 0 guarantees a change of index, and with it a run of the handler,
    // even if AB was current already.
    in<QComboBox>(w, "lstAbbrievs").setCurrentIndex(-1);
    in<QComboBox>(w, "lstAbbrievs").setCurrentIndex(0);
    // rfind with position 0 tests for a prefix: the message must start with the error number and a
    // space, and the wording after it is left open.
    EXPECT_EQ(lastText().rfind("3078 ", 0), 0u) << lastText();
    click(w, "cmdAddName");
    EXPECT_TRUE(shown(w, "txtAbriev"));
}

// A snap name or an orientation typed and not stored is asked about when the
// window is left by its close box (its Exit is locked meanwhile): "Save
// Changes", as the item editor asks. Cancel stays with the entry open, No
// drops it, Yes stores it as its Add button does.
TEST_F(SnapsTab, LeavingAsksAboutANameNotStored)
{
    // Holds one way of leaving: which entry is open, the answer given, how many rows it adds, and
    // whether the window stays.
    struct Row {
        bool orientation;
        ui::Answer answer;
        int stored;
        bool stays;
    };
    // The order within each kind matters. Cancel leaves the entry open, and the No row goes on
    // with that same entry; after No the window is closed, and the Yes row starts from a new one.
    const Row rows_[] = {
        {false, ui::Answer::Cancel, 0, true}, {false, ui::Answer::No, 0, false}, {false, ui::Answer::Yes, 1, false},
        {true, ui::Answer::Cancel, 0, true},  {true, ui::Answer::No, 0, false},  {true, ui::Answer::Yes, 1, false},
    };
    Frm_Apply_Records_to_Drawing* w = nullptr;
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(r.orientation ? "orientation, " : "snap point, ") +
                     std::string(ui::answerName(r.answer)));
        // Opens the window at the start and after a row that closed it. After Cancel it is kept,
        // because opening it again would activate it and disturb the entry under test.
        if (!w || w->isHidden())
            w = &opened();
        const char* table = r.orientation ? "tblOrientNames" : "tblPointNames";
        const int before = rows(table);
        if (r.orientation && !shown(*w, "txtOrientAbbriev")) {
            click(*w, "cmdNewOrient");
            // The row count keeps names distinct as the table grows: an empty table gives "TOP0",
            // one row gives "TOP1".
            leave(*w, "txtOrientAbbriev", "TOP" + std::to_string(before));
            type(*w, "txtOrientName", "top");
        } else if (!r.orientation && !shown(*w, "txtAbriev")) {
            click(*w, "cmdAddName");
            leave(*w, "txtAbriev", "AB" + std::to_string(before));
            type(*w, "txtNewPointName", "A point");
        }
        // Drops the messages of earlier rows, so the count of one below belongs to this attempt to
        // leave.
        prompter.clear();
        prompter.answerMessage(r.answer);
        // The close box, as the window manager delivers it.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(w->windowHandle());
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
        EXPECT_EQ(prompter.lastMessage().title, r.orientation ? "Orientation Edit" : "Snap Name Edit");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
        // The third button is Cancel, so the default keeps the window and the typed name.
        EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
        EXPECT_EQ(rows(table), before + r.stored);
        EXPECT_EQ(w->isHidden(), !r.stays);
        if (r.stays) {
            EXPECT_TRUE(shown(*w, r.orientation ? "txtOrientAbbriev" : "txtAbriev"));
        }
        // Shows that the one scripted answer was enough and no further question came up.
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

// The usage lists: three items listed, the step loading them through the
// program's stepper (here a recorder).
class UsageLists : public SnapsTab {
protected:
    // The items must stay in ascending order of ID: itemsOf sorts by ProductID, and the tests take
    // row n of a list to be items[n]. That is why the base fixture's item goes to the front.
    UsageLists()
    {
        for (const char* name : {"00_2B", "00_3C"}) {
            const std::int32_t id = item(lamps, name);
            setDbName(id, name);
            items.push_back(id);
        }
        items.insert(items.begin(), itemId);
        // Stands in for loading an item: it notes the ID and whether lblWait is visible at that
        // very moment, which could not be seen after the click has returned. It captures this, so
        // it must be withdrawn before the fixture goes.
        setItemStepper([this](std::int32_t id) {
            stepped.push_back(id);
            waitShown.push_back(in(core::Form<Frm_Apply_Records_to_Drawing>(), "lblWait").isVisibleTo(
                &core::Form<Frm_Apply_Records_to_Drawing>()));
        });
    }
    // Runs before the recording vectors are destroyed and before SnapsTab unloads the forms, so a
    // late step cannot reach a dead fixture.
    ~UsageLists() override { setItemStepper(nullptr); }
    // Builds the recordset that SetDelSnaps takes. The leading 0 keeps the IN list valid for no
    // IDs and spares a special case for the comma: IDs 5 and 7 give "0,5,7".
    dao::Recordset itemsOf(std::vector<std::int32_t> ids)
    {
        std::string in = "0";
        for (std::int32_t id : ids)
            in += "," + std::to_string(id);
        return db.openRecordset("SELECT DbName, ProductID FROM tblProduct WHERE ProductID IN (" + in +
                                    ") ORDER BY ProductID",
                                dao::RecordsetType::Snapshot);
    }
    std::vector<std::int32_t> items, stepped;
    std::vector<bool> waitShown;
};

// SetDelSnaps fills one of three lists, counted from 1, while the radio buttons are counted from
// 0: list 1 belongs to optSnapList(0), list 3 to optSnapList(2). The chosen row decides which item
// the step button loads.
TEST_F(UsageLists, StepLoadsTheListedItemsInTurn)
{
    auto& w = opened();
    auto& tabs = in<QTabBar>(w, "TabAcad");
    EXPECT_EQ(tabs.count(), 3);
    auto rows = itemsOf(items);
    w.SetDelSnaps(rows, 1);
    EXPECT_EQ(tabs.count(), 4);
    auto& step = in<QPushButton>(w, "cmdListStep");
    EXPECT_EQ(step.text(), "Next Product With Snap");
    EXPECT_TRUE(shown(w, "cmdListStep"));
    w.TabAcadClick(4);
    EXPECT_TRUE(in<QRadioButton>(w, "optSnapList(0)").isChecked());
    // List 2 has not been filled, so its button is not offered.
    EXPECT_FALSE(shown(w, "optSnapList(1)"));
    orv::testing::expectReadable(w, "lists tab");
    w.grab().save("/tmp/lists_tab.png");

    // Row 2 is the third and last item, so one click must load items[2] directly, without passing
    // through the rows before it. Afterwards the window is back on its first tab.
    in<QComboBox>(w, "cmdbSnapSelection").setCurrentIndex(2);
    click(w, "cmdListStep");
    EXPECT_EQ(stepped, (std::vector<std::int32_t>{items[2]}));
    EXPECT_EQ(waitShown, (std::vector<bool>{true}));
    EXPECT_FALSE(shown(w, "lblWait"));
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_FALSE(shown(w, "cmdListStep"));
    EXPECT_EQ(core::globals().StepListMode, 0);

    // List 3: its "Current" button restarts stepping there, and choosing a
    // row in it moves the step.
    auto orientRows = itemsOf({items[0], items[1]});
    w.SetDelSnaps(orientRows, 3);
    // List 1 is chosen first so that choosing list 3 is a real change; checking a radio button
    // that is already checked emits nothing.
    in<QRadioButton>(w, "optSnapList(0)").setChecked(true);
    in<QRadioButton>(w, "optSnapList(2)").setChecked(true);
    EXPECT_EQ(step.text(), "Next Product With Orient");
    EXPECT_EQ(core::globals().StepListIndex, 0);
    in<QComboBox>(w, "cmdOrientIn").setCurrentIndex(1);
    click(w, "cmdListStep");
    EXPECT_EQ(stepped.back(), items[1]);
    EXPECT_FALSE(shown(w, "cmdListStep"));

    // Stepping on: each activation offers the step button again.
    in<QRadioButton>(w, "optSnapList(0)").setChecked(true);
    w.Activate();
    EXPECT_TRUE(shown(w, "cmdListStep"));
    click(w, "cmdListStep");
    EXPECT_EQ(stepped.back(), items[0]);

    // A catalogue switch clears the flags: the next activation removes the
    // tab, and the lists come back empty.
    core::Globals& g = core::globals();
    // Sets the flags by hand to the values a switch of catalogue leaves. The window acts on them
    // at its next activation and not before.
    g.StepListsSet = g.StepUsedInSet = g.StepSnapSet = g.StepOrientSet = 0;
    w.Activate();
    EXPECT_EQ(tabs.count(), 3);
    EXPECT_FALSE(shown(w, "cmdListStep"));
    auto one = itemsOf({items[0]});
    w.SetDelSnaps(one, 2);
    w.TabAcadClick(4);
    EXPECT_EQ(in<QComboBox>(w, "cmdbSnapSelection").count(), 0);
    EXPECT_FALSE(shown(w, "optSnapList(0)"));
    EXPECT_EQ(in<QComboBox>(w, "cmdUsedIn").count(), 1);
}

// Follows an abbreviation into the tables that refer to it. A rename must carry those references
// along, and a delete must either be refused or take them with it.
TEST_F(UsageLists, RenameAndDeleteOfASnapName)
{
    point("AB");
    point("X");
    // A line with the same abbreviation as the point. It must come through the rename untouched.
    line("AB", 1);
    addRow("tblPointToPoint", {{"PointConTo", "X"}, {"SourceType", "P"}, {"PointDest", "AB"}, {"DestType", "P"}, {"SnapFlags", 2}});
    addRow("tblPorLToOrient", {{"PointRefTo", "AB"}, {"RefType", "P"}, {"PointOrient", "UP"}});
    addRow("tblPointMirror", {{"RHName", "AB"}, {"LHName", "X"}});
    addRow("tblPointMirror", {{"RHName", "X"}, {"LHName", "AB"}});
    // One model point carries the plain name and one a numbered form of it, since the two are
    // treated differently below.
    addRow("tblModelPoints", {{"ProductID", items[1]}, {"PointAbbrev", "AB"}});
    addRow("tblModelPoints", {{"ProductID", items[2]}, {"PointAbbrev", "AB.3"}});
    auto& w = opened();
    // Repeats the edit from choosing the name to pressing update, and leaves it to the caller to
    // check how it ended. It expects AB to exist with its first description, so it cannot be used
    // after a rename that succeeded.
    auto rename = [&](const char* to, ui::Answer answer) {
        pick(w, "lstAbbrievs", "AB");
        click(w, "cmdEdit");
        EXPECT_EQ(in<QLineEdit>(w, "txtAbriev").text(), "AB");
        EXPECT_EQ(in<QLineEdit>(w, "txtNewPointName").text(), "AB point");
        orv::testing::expectReadable(w, "edit entry");
        type(w, "txtAbriev", to);
        prompter.answerMessage(answer);
        click(w, "cmdUpdate");
    };
    rename("CD", ui::Answer::No);
    EXPECT_EQ(prompter.lastMessage().text,
              "This May Affect Any Open Drawing\n\rIt Should Be Saved First and then reopened\r\n"
              "So that Changes to Abbrievations are reflected in the Drawing\r\n\r\n\r\nMake The Changes");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNo);
    EXPECT_FALSE(shown(w, "txtAbriev"));
    // Answering No closes the entry and changes nothing. Both uses are still found under AB, so
    // the search for uses takes in the numbered AB.3 as well.
    EXPECT_EQ(snapUses(db, {"AB", SnapKind::Point}).recordCount(), 2);

    // Even the point's own name in other letters is a duplicate, because the comparison ignores
    // case. The entry stays open and is cancelled by hand.
    rename("ab", ui::Answer::Yes);
    EXPECT_EQ(lastText(), "Duplicate Abbreviation in Points");
    EXPECT_TRUE(shown(w, "txtAbriev"));
    click(w, "cmdDoCan");

    rename("CD", ui::Answer::Yes);
    EXPECT_EQ(in<QComboBox>(w, "lstAbbrievs").currentText(), "CD");
    EXPECT_EQ(mirrorPartner(db, SnapKind::Point, "X"), "CD");
    EXPECT_EQ(snapOrientation(db, {"CD", SnapKind::Point}), "UP");
    EXPECT_EQ(snapRules(db, {"X", SnapKind::Point}).at(0).dest.abbrev, "CD");
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblModelPoints WHERE PointAbbrev = 'CD'").recordCount(), 1);
    // The rename changes model points that carry exactly the name; the numbered AB.3 keeps its
    // text.
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblModelPoints WHERE PointAbbrev = 'AB.3'").recordCount(), 1);
    EXPECT_TRUE(lineOptions(db, "AB"));

    // In use by a numbered model point: refused, the users listed.
    addRow("tblPointNames", {{"PointAbbrev", "A"}, {"PointDescription", "a"}});
    addRow("tblPointNames", {{"PointAbbrev", "A_"}, {"PointDescription", "a underscore"}});
    addRow("tblModelPoints", {{"ProductID", items[0]}, {"PointAbbrev", "A.2"}});
    // The two names were written past the window, so its lists must be filled again before A can
    // be picked.
    w.setupPointLists();
    pick(w, "lstAbbrievs", "A");
    click(w, "cmdDelSnapLorP");
    EXPECT_EQ(prompter.lastMessage().text, "Point In Use In Products\r\nCan't delete it");
    EXPECT_EQ(prompter.lastMessage().title, "Delete Of Point");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(in<QComboBox>(w, "cmdbSnapSelection").count(), 2);  // A.2 and AB.3
    EXPECT_EQ(rows("tblPointNames"), 4);

    // "A_" is no pattern; an unused name goes at once with its rules and
    // mirror rows.
    const std::size_t before = prompter.messages().size();
    // In an SQL pattern the underscore fits one character of whatever kind, so "A_" read as a
    // pattern would fit the AB of AB.3 and seem to be in use. It is deleted without a message, so
    // it was taken literally.
    pick(w, "lstAbbrievs", "A_");
    click(w, "cmdDelSnapLorP");
    pick(w, "lstAbbrievs", "X");
    click(w, "cmdDelSnapLorP");
    EXPECT_EQ(prompter.messages().size(), before);
    // Of the four names CD and A remain. X took its rule to CD and both rows of the mirror pair
    // with it.
    EXPECT_EQ(rows("tblPointNames"), 2);
    EXPECT_EQ(rows("tblPointToPoint"), 0);
    EXPECT_EQ(rows("tblPointMirror"), 0);
    EXPECT_EQ(in<QComboBox>(w, "lstAbbrievs").currentIndex(), -1);
}

// The Insert Components dialog on component 6 with two drawings of the
// whole catalogue, one of them used by an item's inserts.
class InsertComponent : public UsageLists {
protected:
    // Sets the catalogue's drive and directory so that paths come out as C:\Cat\AcadR13, and
    // creates that directory before the files are written into it.
    InsertComponent()
    {
        core::CatalogueState& cat = core::appState().CurrentCatalogue;
        cat.CatDrive = "C";
        cat.CatDir = "Cat";
        categories::CurrentRange().TopRangeID = lamps;
        paths::createDirectory("C:\\Cat\\AcadR13");
        for (const char* file : {"LN1P.dwg", "LN2P.dwg"}) {
            paths::writeFileAtomically(std::string("C:\\Cat\\AcadR13\\") + file, "drawing");
            // The third character of the file name supplies the number: LN1P.dwg gives version 1
            // and "variant 1".
            addRow("tblCompDrawings", {{"RangeID", 0}, {"ComponentID", 6}, {"Version", file[2] - '0'},
                                       {"Variant_Description", std::string("variant ") + file[2]}, {"File", file},
                                       {"MapFlg", 1}, {"RangeFl", 1}});
        }
        // Belongs to a range the dialog must not offer, so it lists two drawings while the table
        // holds three rows. No file is written for it.
        addRow("tblCompDrawings", {{"RangeID", 99}, {"ComponentID", 6}, {"Version", 3},
                                   {"Variant_Description", "elsewhere"}, {"File", "LN3P.dwg"}, {"RangeFl", 0}});
        // Makes LN2P.dwg a drawing in use, which is what blocks its deletion. LN1P.dwg stays free.
        addRow("tblAutodesk", {{"ProductID", items[1]}, {"PartID", 1}, {"FileName", "LN2P.dwg"}});
    }
    // Opens the drawing window first and hides it, since the dialog takes its place and brings it
    // back on leaving. The component number is entered before the dialog is shown and activated.
    Frm_InsertComponent& dialog()
    {
        opened();
        auto& d = core::Form<Frm_InsertComponent>();
        in<QLineEdit>(d, "txtCompID").setText(QStringLiteral("6"));
        core::Form<Frm_Apply_Records_to_Drawing>().hide();
        d.show();
        d.Activate();
        return d;
    }
    void choose(Frm_InsertComponent& d, int row) { in<QComboBox>(d, "CmbComponents").setCurrentIndex(row); }
};

// CmbComponents holds the descriptions and cmbFnames the file names, row for row. An insert
// without a choice must leave the caller waiting, and the same call is then answered by the second
// attempt.
TEST_F(InsertComponent, InsertHandsTheChosenDrawingOver)
{
    auto& d = dialog();
    EXPECT_EQ(in<QComboBox>(d, "cmbFnames").count(), 2);
    EXPECT_EQ(in<QComboBox>(d, "CmbComponents").itemText(1), "variant 2");
    orv::testing::expectReadable(d, "insert components");
    d.grab().save("/tmp/insertcomponent.png");

    std::unique_ptr<Call> getInsert = waitingGetInsert();
    click(d, "CmdInsert");
    EXPECT_EQ(lastText(), "Lost the file for Component ");
    spinUntil([] { return true; });
    // The refused insert has not used up the request: this same call receives the 9 below.
    EXPECT_FALSE(getInsert->done());
    EXPECT_TRUE(d.isVisible());

    choose(d, 0);
    EXPECT_EQ(in<QComboBox>(d, "cmbFnames").currentText(), "LN1P.dwg");
    click(d, "CmdInsert");
    EXPECT_EQ(answered(*getInsert), 9);
    // The code tells the caller that a drawing is ready. It then fetches the bare file name and
    // the full path with two separate calls.
    EXPECT_EQ(call("GetBlockFileName"), QVariantList{QStringLiteral("LN1P.dwg")});
    EXPECT_EQ(call("GetBlockName"), QVariantList{QStringLiteral("C:\\Cat\\AcadR13\\LN1P.dwg")});
    auto& w = core::Form<Frm_Apply_Records_to_Drawing>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(d.isVisible());
}

// Editing a component takes two steps on the caller's side: the waiting GetInsert is answered when
// the drawing is sent over the DDE link, and the next one finds a second code already queued.
TEST_F(InsertComponent, EditOpensTheDrawingThenQueuesItsEditing)
{
    setDdeLink(std::make_unique<orv::bus::BusDdeLink>(connection, std::chrono::minutes(2)));
    bus::testing::DdePeer acad(bus->address(), "AutoCAD.R13.DDE");
    {
        // The value is wrapped as a short on purpose, because a plain 13 would travel as an int.
        // The call must have returned before the edit starts.
        Call version(bus->address(), QStringLiteral("GetAcadVersion"), {QVariant::fromValue(short(13))});
        ASSERT_TRUE(spinUntil([&] { return version.done(); }));
    }
    host.realFileLoad = true;
    auto& d = dialog();
    std::unique_ptr<Call> getInsert = waitingGetInsert();
    choose(d, 1);
    click(d, "CmdEditComp");
    EXPECT_EQ(answered(*getInsert), 17);
    ASSERT_FALSE(acad.received().empty());
    EXPECT_NE(acad.received().back().find("LN2P.dwg"), std::string::npos) << acad.received().back();
    // No further click comes before this call, so its 48 was queued by the edit itself.
    Call next(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(next), 48);
    auto& w = core::Form<Frm_Apply_Records_to_Drawing>();
    EXPECT_EQ(in<QPushButton>(w, "CmdSave").text(), "Save Component");
    EXPECT_EQ(in<QTabBar>(w, "TabAcad").currentIndex(), 1);
    EXPECT_EQ(db.openRecordset("SELECT MapFlg FROM tblCompDrawings WHERE File = 'LN2P.dwg'").field("MapFlg").toInt(), 0);

    ProgramCadHost program;
    // Two new drawings are needed to leave component editing. After the first the state is 1 and
    // the button still saves a component; after the second it is 0 and the button writes out a
    // model again.
    NewDrawing(program);
    EXPECT_EQ(core::appState().CurrentItem.CadModelState, 1);
    EXPECT_EQ(in<QPushButton>(w, "CmdSave").text(), "Save Component");
    NewDrawing(program);
    EXPECT_EQ(core::appState().CurrentItem.CadModelState, 0);
    EXPECT_EQ(in<QPushButton>(w, "CmdSave").text(), "Write Out Model");
}

// Renames a drawing, then tries deletion three ways: refused because it is in use, declined by the
// user, and carried out.
TEST_F(InsertComponent, RenameAndDeleteOfADrawing)
{
    auto& d = dialog();
    click(d, "cmdEditName");
    EXPECT_FALSE(shown(d, "txtCompName"));  // nothing chosen
    choose(d, 0);
    click(d, "cmdEditName");
    EXPECT_TRUE(shown(d, "txtCompName"));
    orv::testing::expectReadable(d, "rename mode");
    type(d, "txtCompName", "");
    click(d, "cmdUpName");
    EXPECT_EQ(lastText(), "Descriptive Name Required");
    type(d, "txtCompName", "plain");
    click(d, "cmdUpName");
    EXPECT_EQ(in<QComboBox>(d, "CmbComponents").itemText(0), "plain");
    EXPECT_FALSE(shown(d, "txtCompName"));

    // In use: refused, its users listed.
    choose(d, 1);
    click(d, "cmdDelComp");
    EXPECT_EQ(prompter.lastMessage().text, "Component In Use\r\nCan't Delete");
    EXPECT_EQ(prompter.lastMessage().title, "Delete Of Component");
    // The users are put into the drawing window's list although that window is hidden at this
    // moment.
    EXPECT_EQ(in<QComboBox>(core::Form<Frm_Apply_Records_to_Drawing>(), "cmdUsedIn").count(), 1);
    EXPECT_TRUE(paths::isFile("C:\\Cat\\AcadR13\\LN2P.dwg"));
    EXPECT_EQ(rows("tblCompDrawings"), 3);

    choose(d, 0);
    prompter.answerMessage(ui::Answer::No);
    click(d, "cmdDelComp");
    EXPECT_EQ(prompter.lastMessage().text, "Delete This Component Drawing");
    // The second button is No, so the default keeps the drawing.
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    EXPECT_EQ(rows("tblCompDrawings"), 3);
    prompter.answerMessage(ui::Answer::Yes);
    click(d, "cmdDelComp");
    // The row and the file on disk go together, and the dialog's list shrinks to the one drawing
    // left.
    EXPECT_EQ(rows("tblCompDrawings"), 2);
    EXPECT_FALSE(paths::isFile("C:\\Cat\\AcadR13\\LN1P.dwg"));
    EXPECT_EQ(in<QComboBox>(d, "cmbFnames").count(), 1);

    click(d, "CmdCancel");
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(core::Form<Frm_Apply_Records_to_Drawing>().isVisible());
}

// A drawing's name typed and not updated is asked about at the close box
// and at "Cancel Insert" ("Save Changes", as the item editor asks).
TEST_F(InsertComponent, LeavingAsksAboutANameNotUpdated)
{
    // Here the last two fields are the description the table must hold afterwards and whether the
    // dialog stays.
    struct Row {
        bool closeBox;
        ui::Answer answer;
        const char* stored;
        bool stays;
    };
    // Cancel comes first and leaves the rename open, and the next row goes on with that same edit.
    // After No the dialog is closed, so the Yes row opens it and types the name anew.
    const Row rows_[] = {{true, ui::Answer::Cancel, "variant 1", true},
                         {false, ui::Answer::No, "variant 1", false},
                         {true, ui::Answer::Yes, "plain", false}};
    Frm_InsertComponent* d = nullptr;
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(r.closeBox ? "close box, " : "Cancel Insert, ") +
                     std::string(ui::answerName(r.answer)));
        if (!d || d->isHidden())
            d = &dialog();
        if (!shown(*d, "txtCompName")) {
            choose(*d, 0);
            click(*d, "cmdEditName");
            type(*d, "txtCompName", "plain");
        }
        prompter.clear();
        prompter.answerMessage(r.answer);
        // Both ways out must ask the same question. The close event is delivered synchronously,
        // like a click, so in either case the answer has been acted on when the checks begin.
        if (r.closeBox)
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(d->windowHandle());
        else
            click(*d, "CmdCancel");
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
        EXPECT_EQ(prompter.lastMessage().title, "Component Edit");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
        // Reads the stored description, because the dialog may already be closed and its lists
        // would not prove what was saved.
        EXPECT_EQ(db.openRecordset("SELECT * FROM tblCompDrawings WHERE File = 'LN1P.dwg'")
                      .field("Variant_Description")
                      .toText(),
                  r.stored);
        EXPECT_EQ(d->isVisible(), r.stays);
        if (r.stays) {
            EXPECT_TRUE(shown(*d, "txtCompName"));
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

}  // namespace
}  // namespace orv::cad
