/*
 * Drives the Send Email dialog as a user would and checks the fields it returns, then follows a
 * tile's Email command down to the arguments that reach a recording mail program. Run blocks in a
 * modal loop, so each test first queues its user actions with whenShown and only then makes the
 * call that opens the dialog. Inside the callback, type, click and text reach the controls by
 * object name. Message boxes go to a scripted prompter, whose record shows whether OK was refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/testsupport/readable.h"
#include "shared/recordset/recordset.h"
#include "viewer/app/tests/mailprogram.h"
#include "viewer/panes/sendemaildlg.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;
namespace rs = orv::recordset;

// Tries a one-line field first and falls back to the multi-line message box, so `id` must name one
// of the two kinds.
QString text(CSendEmailDlg& d, const char* id)
{
    if (auto* line = d.findChild<QLineEdit*>(id))
        return line->text();
    return d.findChild<QPlainTextEdit*>(id)->toPlainText();
}

// setText replaces whatever the dialog kept from an earlier run, so an empty string clears that
// field.
void type(CSendEmailDlg& d, const char* to, const char* from, const char* topic)
{
    d.findChild<QLineEdit*>("id1169")->setText(QString::fromUtf8(to));
    d.findChild<QLineEdit*>("id1170")->setText(QString::fromUtf8(from));
    d.findChild<QLineEdit*>("id1172")->setText(QString::fromUtf8(topic));
}

void click(CSendEmailDlg& d, const char* id)
{
    d.findChild<QPushButton*>(id)->click();
}

// Runs `user` on the Send Email dialog once it shows modally.
void whenShown(std::function<void(CSendEmailDlg&)> user)
{
    // The zero timer fires only once an event loop runs, which is the dialog's own modal loop.
    // Queued after Run it would come too late, because Run does not return before the dialog
    // closes.
    QTimer::singleShot(0, [user = std::move(user)] {
        auto* dialog = dynamic_cast<CSendEmailDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no Send Email dialog";
        user(*dialog);
    });
}

class SendEmail : public ::testing::Test {
protected:
    // Declared before usePrompter, which refers to it: members are destroyed in reverse order, so
    // the prompter outlives its registration.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(SendEmail, OkNeedsARecipientAndATopic)
{
    struct Row {
        const char* what;
        const char* to;
        const char* from;
        const char* topic;
        bool sent;
    };
    const Row rows[] = {
        {"no recipient", "", "ann@example.com", "Order", false},
        {"no topic", "sales@example.com", "ann@example.com", "", false},
        {"no sender is fine", "sales@example.com", "", "Order", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CSendEmailDlg dialog;
        bool stayed = false;
        whenShown([&](CSendEmailDlg& d) {
            type(d, r.to, r.from, r.topic);
            click(d, "id1");
            // An accepted OK has already ended the dialog, so there is nothing left to cancel.
            if (r.sent)
                return;
            stayed = d.isVisible();
            // A refused OK leaves the modal loop running; without this Cancel, Run would never
            // return.
            click(d, "id2");
        });
        const std::optional<EmailFields> fields = dialog.Run("Oak Table\r\n");
        if (r.sent) {
            ASSERT_TRUE(fields);
            EXPECT_EQ(fields->to, r.to);
            EXPECT_EQ(fields->from, r.from);
            EXPECT_EQ(fields->topic, r.topic);
            EXPECT_EQ(prompter.messages().size(), 0u);
        } else {
            EXPECT_FALSE(fields);
            EXPECT_TRUE(stayed) << "the dialog stays open";
            ASSERT_EQ(prompter.messages().size(), 1u);
            EXPECT_EQ(prompter.lastMessage().text, "Require email addresses for sender and recipient, and email topic");
            EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
        }
        // The prompter is shared by the rows. Clearing it lets the next row count its own messages
        // from zero.
        prompter.clear();
    }
}

TEST_F(SendEmail, AddressesAndTopicStayForTheNextEmail)
{
    CSendEmailDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Send Email");
    EXPECT_EQ(dialog.size(), QSize(620, 402));
    whenShown([&](CSendEmailDlg& d) {
        EXPECT_EQ(text(d, "id1169"), "");
        EXPECT_EQ(text(d, "id1171"), "Oak Table\nA solid oak table\n") << "one line a line";
        expectReadable(d, "empty");
        d.grab().save("/tmp/ovview-sendemail-empty.png");
        type(d, "sales@example.com", "ann@example.com", "Order");
        d.findChild<QPlainTextEdit*>("id1171")->appendPlainText("Two, please");
        expectReadable(d, "filled");
        d.grab().save("/tmp/ovview-sendemail-filled.png");
        click(d, "id1");
    });
    // The CR LF pairs in this argument are the plain \n line ends that the callback sees in the
    // message box.
    const std::optional<EmailFields> first = dialog.Run("Oak Table\r\nA solid oak table\r\n");
    ASSERT_TRUE(first);
    // The message ends in a line break, so the box already holds an empty last line.
    // appendPlainText starts a new paragraph after it, which gives two line ends in a row before
    // "Two, please".
    EXPECT_EQ(first->message, "Oak Table\r\nA solid oak table\r\n\r\nTwo, please") << "CR LF line ends again";

    // A cancelled change is not kept; the message is the new item's.
    whenShown([&](CSendEmailDlg& d) {
        type(d, "other@example.com", "", "Other");
        click(d, "id2");
    });
    EXPECT_FALSE(dialog.Run("Pine Shelf\r\n"));
    whenShown([&](CSendEmailDlg& d) {
        EXPECT_EQ(text(d, "id1169"), "sales@example.com");
        EXPECT_EQ(text(d, "id1170"), "ann@example.com");
        EXPECT_EQ(text(d, "id1172"), "Order");
        EXPECT_EQ(text(d, "id1171"), "Bench\n");
        click(d, "id1");
    });
    const std::optional<EmailFields> third = dialog.Run("Bench\r\n");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->to, "sales@example.com");
    EXPECT_EQ(third->message, "Bench\r\n");
}

// The tile's Email command through the real dialog to a recording
// xdg-email.
class TileEmail : public ViewerWindow {};

TEST_F(TileEmail, EmailCommandHandsTheMessageOver)
{
    cat.page("Searches/Ranges/TopRanges.htm",
             {rs::joinFields({rs::quotedText("Tables"), "", "10", "p10", "1", "", "", rs::quotedText("£")})});
    std::vector<ItemLine> items = itemLines("T", 1, "tables");
    items[0].partNo = "1234";
    items[0].price = "12.50";
    items[0].units = "each";
    cat.items("Searches/Products/P10.htm", items);
    jpeg("tables/large/00_T1.jpg");
    MailProgramOnPath mail(MailProgramOnPath::Kind::Recording);
    open();
    app->SetEmailForms([] { return std::make_unique<CSendEmailDlg>(); });
    choose(0, 0);

    // Queued before the menu action below, since triggering Email runs the dialog to its end.
    whenShown([](CSendEmailDlg& d) {
        type(d, "sales@example.com", "ann@example.com", "Order");
        click(d, "id1");
    });
    grid().tile(0)->OnRightButtonUp({10, 10});
    QMenu* menu = grid().tile(0)->menu();
    // Action 1 is Email; action 0 is Print.
    menu->actions().at(1)->trigger();
    menu->hide();

    const auto runs = mail.runs();
    ASSERT_EQ(runs.size(), 1u);
    // The item's number, price and unit are worked into the body, with the £ taken from the
    // category record: "£" + "12.50" + " each". The sender typed above does not appear among the
    // arguments.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"--utf8", "--subject", "Order", "--body",
                                                 "T 1\r\nThe T number 1\r\n\r\nCatalogue Number : 1234\r\n\r\n"
                                                 "Price : £12.50 each\r\n\r\n",
                                                 "--attach", cat.root() + "tables/large/00_T1.jpg",
                                                 "sales@example.com"}));
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
