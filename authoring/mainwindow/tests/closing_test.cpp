// The end of the program with an edit of the main window not stored: Exit,
// the close box and the system's close ask "Save Changes" as the item editor
// does; Yes stores through the edit's Update, No drops it, Cancel stays.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include "authoring/core/appstate.h"
#include "authoring/mainwindow/contactspanel.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "platform/testsupport/readable.h"

namespace orv::mainwindow::testing {
namespace {

using ui::Answer;

enum class Close { Exit, CloseBox, System };
const char* nameOf(Close how)
{
    switch (how) {
    case Close::Exit: return "Exit";
    case Close::CloseBox: return "the close box";
    case Close::System: return "the system's close";
    }
    return "";
}

// Lamps with its own price of 12.50 each, and Chairs with none.
class ClosingWithAnEdit : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        lamps = add("Lamps");
        chairs = add("Chairs");
        for (const auto& [id, text] : {std::pair{76, "each"}, std::pair{77, "per metre"}})
            addRow("tblUnitsForPriceing", {{"UnitsID", id}, {"UnitsDescription", text}});
        addRow("tblRangePrice", {{"RangeID", lamps.id}, {"UnitsID", 76}, {"Price", 12.5}});
        Frm_Select_a_Range& w = shown();
        w.SetUpPricingUnits();
        w.ResetTopRangeCombo();
        panel = w.Defaults;
    }

    // The window as the author left it: Lamps chosen, its price shown afresh
    // and `typed` in the price box; the program not ending.
    void typePrice(const QString& typed)
    {
        core::globals().ProgramEnding = false;
        Frm_Select_a_Range& w = window();
        w.show();
        pick(0, "Chairs");
        pick(0, "Lamps");
        ASSERT_EQ(panel->txtPrice->text(), "12.50");
        panel->txtPrice->setText(typed);
        ASSERT_TRUE(panel->cmdUpdateRangePrice->isEnabled());
        prompter.clear();
    }
    void close(Close how)
    {
        Frm_Select_a_Range& w = window();
        switch (how) {
        case Close::Exit:
            w.cmdExit->click();
            break;
        case Close::CloseBox:
            // As the window manager delivers it.
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(w.windowHandle());
            break;
        case Close::System:
            w.close();
            break;
        }
    }
    double storedPrice()
    {
        auto rs = db.openRecordset("SELECT Price FROM tblRangePrice WHERE RangeID = ?", {dao::Value(lamps.id)});
        return rs.eof() ? -1 : rs.field("Price").toDouble();
    }
    void expectAsked(const char* title)
    {
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest asked = prompter.messages()[0];
        EXPECT_EQ(asked.text, "Save Changes");
        EXPECT_EQ(asked.title, title);
        EXPECT_EQ(asked.buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(asked.defaultButton, 3) << "Cancel";
    }

    Added lamps, chairs;
    DefaultsPanel* panel = nullptr;
};

TEST_F(ClosingWithAnEdit, ThePriceTypedIsAskedAboutAtEachWayOut)
{
    struct Row {
        Close how;
        Answer answer;
        double stored;
        bool ends;
    };
    const Row rows[] = {
        {Close::Exit, Answer::Yes, 99.99, true},     {Close::Exit, Answer::No, 12.5, true},
        {Close::Exit, Answer::Cancel, 12.5, false},  {Close::CloseBox, Answer::Yes, 99.99, true},
        {Close::CloseBox, Answer::No, 12.5, true},   {Close::CloseBox, Answer::Cancel, 12.5, false},
        {Close::System, Answer::Yes, 99.99, true},   {Close::System, Answer::No, 12.5, true},
        {Close::System, Answer::Cancel, 12.5, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(nameOf(r.how)) + ", " + std::string(ui::answerName(r.answer)));
        {
            auto rs = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(lamps.id)});
            rs.edit();
            rs.setField("Price", 12.5);
            rs.update();
        }
        typePrice("99.99");
        prompter.answerMessage(r.answer);
        close(r.how);
        expectAsked("Default price setup");
        EXPECT_FLOAT_EQ(storedPrice(), r.stored);
        EXPECT_EQ(prompter.endRequested(), r.ends);
        EXPECT_EQ(window().isHidden(), r.ends);
        if (!r.ends) {
            // The window stays as the author left it.
            EXPECT_EQ(panel->txtPrice->text(), "99.99");
            EXPECT_TRUE(panel->cmdUpdateRangePrice->isEnabled());
            orv::testing::expectReadable(window());
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

// A Yes whose store is refused ends nothing: the refusal is said and the
// typed text stays, and the next close asks again.
TEST_F(ClosingWithAnEdit, AYesThatCannotStoreKeepsTheWindowAndItsText)
{
    typePrice("1,5");
    panel->txtPrice->backspace();
    panel->txtPrice->home(false);
    panel->txtPrice->del();
    ASSERT_EQ(panel->txtPrice->text(), ",");
    prompter.answerMessages({Answer::Yes, Answer::OK});
    close(Close::Exit);
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_EQ(prompter.messages()[0].text, "Save Changes");
    EXPECT_EQ(prompter.messages()[1].text.substr(0, 5), "3421 ") << "the Update's own refusal";
    EXPECT_FALSE(prompter.endRequested());
    EXPECT_FALSE(window().isHidden());
    EXPECT_EQ(panel->txtPrice->text(), ",");
    EXPECT_FLOAT_EQ(storedPrice(), 12.5);

    prompter.clear();
    prompter.answerMessage(Answer::No);
    close(Close::Exit);
    expectAsked("Default price setup");
    EXPECT_TRUE(prompter.endRequested());
    EXPECT_FLOAT_EQ(storedPrice(), 12.5);
}

// The size and a contact are asked about in turn, each under its own title;
// a Cancel at the second keeps the window, with the first stored as
// answered.
TEST_F(ClosingWithAnEdit, EachPendingEditIsAskedInTurn)
{
    Frm_Select_a_Range& w = window();
    pick(0, "Chairs");
    w.txtX->setText("120");
    w.txtY->setText("80");
    ASSERT_TRUE(panel->cmdUpdateRangeSize->isEnabled());
    w.Contacts->ShowContactsPanel(db);
    w.Contacts->cmdAddContact->click();
    w.Contacts->txtNewConact->setText("Lumen Ltd");
    w.Contacts->txtTown->setText("Leeds");
    ASSERT_TRUE(w.ContactsEdit);
    prompter.clear();

    prompter.answerMessages({Answer::Yes, Answer::Cancel});
    close(Close::Exit);
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_EQ(prompter.messages()[0].title, "Default Size Setup");
    EXPECT_EQ(prompter.messages()[1].title, "Contact Edit");
    EXPECT_EQ(rows("SELECT * FROM tblRangeSize WHERE RangeID = ? AND X = 120 AND Y = 80", {dao::Value(chairs.id)}),
              1);
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer WHERE Name = 'Lumen Ltd'"), 0);
    EXPECT_FALSE(prompter.endRequested());
    EXPECT_TRUE(w.ContactsEdit);
    EXPECT_EQ(w.Contacts->txtNewConact->text(), "Lumen Ltd");

    prompter.clear();
    prompter.answerMessage(Answer::Yes);
    close(Close::Exit);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.messages()[0].title, "Contact Edit");
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer WHERE Name = 'Lumen Ltd' AND Town = 'Leeds'"), 1);
    EXPECT_TRUE(prompter.endRequested());
}

// A category's name typed at the close box (Exit is locked while a name is
// edited): a rename answered Yes is stored and the program ends; a new
// category answered Yes goes on to its directory step, as Enter does, and
// the window stays there; the directory typed and answered Yes stores the
// category and the program ends; No ends it with nothing stored.
TEST_F(ClosingWithAnEdit, ACategoryNameTypedIsAskedAboutAtTheCloseBox)
{
    Frm_Select_a_Range& w = window();
    const std::string description = "SELECT * FROM tblSubRange WHERE Description = ?";
    pick(0, "Lamps");
    w.SelLevel = 0;
    w.cmdEditRangeName->click();
    w.txtNewName[0]->setText("Lights");
    ASSERT_FALSE(w.cmdExit->isEnabled());
    prompter.clear();
    prompter.answerMessage(Answer::Yes);
    close(Close::CloseBox);
    expectAsked("Category Edit");
    EXPECT_EQ(rows(description, {dao::Value("Lights")}), 1);
    EXPECT_TRUE(prompter.endRequested());

    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(std::string("new category, ") + std::string(ui::answerName(answer)));
        core::globals().ProgramEnding = false;
        w.show();
        w.CmdAddRange[0]->click();
        w.txtNewName[0]->setText("Garden");
        prompter.clear();
        prompter.answerMessage(answer);
        close(Close::CloseBox);
        expectAsked("Category Edit");
        EXPECT_EQ(rows(description, {dao::Value("Garden")}), 0);
        if (answer == Answer::No) {
            EXPECT_TRUE(prompter.endRequested());
            continue;
        }
        EXPECT_FALSE(prompter.endRequested()) << "the directory step is open";
        EXPECT_FALSE(w.cmdCreateRange->isHidden());
        EXPECT_FALSE(window().isHidden());
        w.TxtRangeName->setText("garden");
        prompter.clear();
        prompter.answerMessage(Answer::Yes);
        close(Close::CloseBox);
        expectAsked("Category Edit");
        EXPECT_EQ(rows(description, {dao::Value("Garden")}), 1);
        EXPECT_TRUE(prompter.endRequested());
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Nothing pending: the program ends at once, no box. While the CAD client
// waits or is served, Exit ends nothing and asks nothing.
TEST_F(ClosingWithAnEdit, NoEditOrTheCadLinkAsksNothing)
{
    typePrice("99.99");
    core::CadLinkState& cad = core::cadLink();
    cad.CadWaiting = 1;
    close(Close::Exit);
    EXPECT_EQ(cad.CadWaiting, 0) << "the client released";
    cad.AutomationMode = 1;
    close(Close::Exit);
    cad.AutomationMode = 0;
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_FALSE(window().isHidden());
    EXPECT_EQ(panel->txtPrice->text(), "99.99");

    panel->cmdRangePriceCancel->click();
    prompter.clear();
    close(Close::Exit);
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_TRUE(prompter.endRequested());
    EXPECT_FLOAT_EQ(storedPrice(), 12.5);
}

}  // namespace
}  // namespace orv::mainwindow::testing
