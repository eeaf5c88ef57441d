/*
 * Tests how the application e-mails the selected item, from the message text offered in the dialog
 * to the arguments that reach the mail program. The fixture selects items and installs a factory
 * for a scripted dialog; SendItemEmail() then runs that dialog and passes the answer on to a mail
 * program that records its arguments, fails or is missing. What happened is read from three
 * places: the script for the dialog, the mail program's runs and the prompter's message boxes. The
 * mail program has to be set up before the first send, because the outcome of that first try holds
 * for the rest of the run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/app/itememail.h"
#include "viewer/app/tests/mailprogram.h"
#include "viewer/app/tests/selecteditem.h"

namespace ui = orv::ui;
using namespace orv::viewer;
using namespace orv::viewer::testing;

namespace {

// The Send Email dialog as the user answers it: the messages it was given,
// and OK with `answer` (Cancel without one).
struct FormScript {
    // Counted by the factory that selectWithEmail() installs; the one set in the Failures test
    // leaves it alone.
    int made = 0;
    std::vector<std::string> shown;
    std::optional<EmailFields> answer;
};

// Keeps its record in a script outside itself, because the application owns the dialog object and
// the test could not look into it. The script must outlive the dialog.
class FakeEmailForm : public EmailForm {
public:
    explicit FakeEmailForm(FormScript& script) : script_(script) {}
    std::optional<EmailFields> Run(const std::string& message) override
    {
        script_.shown.push_back(message);
        return script_.answer;
    }

private:
    FormScript& script_;
};

// Splits at CR LF and drops the separators, so "a\r\n\r\nb\r\n" gives "a", "" and "b". Text after
// the last CR LF fails the expectation and is left out of the result; an empty text passes and
// gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
    return out;
}

class ItemEmail : public SelectedItem {
protected:
    // The first address is the one the mail program is expected to receive. The second does not
    // turn up among the expected arguments.
    void SetUp() override { script.answer = EmailFields{"sales@example.com", "ann@example.com", "Order", "Two, please"}; }

    CItemRecord& selectWithEmail(const std::vector<ItemLine>& items)
    {
        CItemRecord& item = select(items);
        app->SetEmailForms([this] {
            ++script.made;
            return std::make_unique<FakeEmailForm>(script);
        });
        return item;
    }
    // Takes the messages out of the prompter, so a later call sees the newer ones alone.
    std::vector<ui::MessageRequest> boxes()
    {
        std::vector<ui::MessageRequest> out = prompter.messages();
        prompter.clear();
        return out;
    }

    FormScript script;
};

TEST_F(ItemEmail, MessageLines)
{
    MailProgramOnPath mail(MailProgramOnPath::Kind::Recording);
    ItemLine full = table();
    full.dbName = "00_T2";
    full.dates = "1990-1995";
    full.price = "12.50";
    full.units = "each";
    full.memo = "notes.txt";
    // The whole file: "Waxed" is 5 bytes, CR LF 2 and "oak." 4.
    full.memoEnd = 11;
    cat.file("Searches/MemoFiles/notes.txt", "Waxed\r\noak.");
    selectWithEmail({table(), full});

    app->SendItemEmail();
    app->SelectTile(1);
    app->SendItemEmail();
    ASSERT_EQ(script.shown.size(), 2u);
    // The table has no date, price or memo. The date and price lines stay in the message as empty
    // lines, followed by the empty line that stands before a memo, which makes three at the end.
    EXPECT_EQ(linesOf(script.shown[0]), (std::vector<std::string>{"Oak Table", "A solid oak table", "",
                                                                  "Catalogue Number : 1234", "", "", ""}));
    EXPECT_EQ(linesOf(script.shown[1]),
              (std::vector<std::string>{"Oak Table", "A solid oak table", "", "Catalogue Number : 1234",
                                        "Date : 1990-1995", "Price : £12.50 each", "", "Waxed", "oak."}));
    EXPECT_EQ(script.made, 1) << "one dialog for the run";
    EXPECT_EQ(boxes().size(), 0u);
}

TEST_F(ItemEmail, HandedToXdgEmailWithThePictureWhenItOpens)
{
    MailProgramOnPath mail(MailProgramOnPath::Kind::Recording);
    ItemLine without = table();
    without.dbName = "00_T2";
    // The second item's name has no file, so its e-mail has to go out without the attach option.
    jpeg("tables/large/00_T1.jpg");
    selectWithEmail({table(), without});

    app->SendItemEmail();
    app->SelectTile(1);
    app->SendItemEmail();

    const std::vector<std::vector<std::string>> runs = mail.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"--utf8", "--subject", "Order", "--body", "Two, please", "--attach",
                                                 cat.root() + "tables/large/00_T1.jpg", "sales@example.com"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"--utf8", "--subject", "Order", "--body", "Two, please",
                                                 "sales@example.com"}))
        << "no picture, no attachment";
    EXPECT_EQ(boxes().size(), 0u);
}

TEST_F(ItemEmail, CraftedTextsArriveWhole)
{
    MailProgramOnPath mail(MailProgramOnPath::Kind::Recording);
    selectWithEmail({table()});
    // Blanks, quotes, shell syntax and a line that looks like an option: each field has to arrive
    // as a single argument, unsplit and unexpanded. The second line of the body must not turn into
    // an attachment.
    script.answer = EmailFields{"a@b.c; rm -rf x", "", "$(echo no) `no` \"q\" 'q'", "line 1\r\n--attach /etc/passwd"};
    app->SendItemEmail();
    const std::vector<std::vector<std::string>> runs = mail.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"--utf8", "--subject", "$(echo no) `no` \"q\" 'q'", "--body",
                                                 "line 1\r\n--attach /etc/passwd", "a@b.c; rm -rf x"}));
}

TEST_F(ItemEmail, Failures)
{
    struct Row {
        const char* what;
        MailProgramOnPath::Kind program;
        bool cancel;
        std::string message;   // shown with the error icon at each of two tries
        // 0 when the program is missing, as the dialog is not even opened then. A program that
        // fails does not stop the second try from asking again.
        int formsRun;
    };
    const Row rows[] = {
        {"no xdg-email", MailProgramOnPath::Kind::Missing, false, "Unable to intialise the email system", 0},
        {"xdg-email fails", MailProgramOnPath::Kind::Failing, false, "Unable to send email", 2},
        {"cancelled in the dialog", MailProgramOnPath::Kind::Recording, true, "", 2},
    };
    selectWithEmail({table()});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh run: the hand-off is tried on the first e-mail only.
        start();
        // The selection and the dialog factory are set up again because start() begins a new run.
        app->OnSelectLevel(0, 0);
        app->SelectTile(0);
        app->SetEmailForms([this] { return std::make_unique<FakeEmailForm>(script); });
        script.shown.clear();
        // The answer is not put back afterwards, so the row that cancels has to stay last.
        if (r.cancel)
            script.answer.reset();
        // In place before the first send, which is the one that looks for the program, and gone
        // again at the end of the row.
        MailProgramOnPath mail(r.program);
        app->SendItemEmail();
        app->SendItemEmail();
        const std::vector<ui::MessageRequest> shown = boxes();
        if (r.message.empty()) {
            EXPECT_EQ(shown.size(), 0u);
        } else {
            ASSERT_EQ(shown.size(), 2u);
            for (const ui::MessageRequest& m : shown) {
                EXPECT_EQ(m.text, r.message);
                EXPECT_EQ(m.icon, ui::Icon::Critical);
                EXPECT_EQ(m.buttons, ui::Buttons::OK);
                EXPECT_EQ(m.title, "o|v Viewer");
            }
        }
        EXPECT_EQ(static_cast<int>(script.shown.size()), r.formsRun);
        if (r.cancel) {
            EXPECT_EQ(mail.runs().size(), 0u) << "nothing sent";
        }
    }
}

TEST_F(ItemEmail, HandOffIsTriedOnce)
{
    selectWithEmail({table()});
    {
        // The inner block removes the missing-program setup before a working one is put in place.
        // The second send must still fail, although it could now find a program.
        MailProgramOnPath missing(MailProgramOnPath::Kind::Missing);
        app->SendItemEmail();
    }
    MailProgramOnPath mail(MailProgramOnPath::Kind::Recording);
    app->SendItemEmail();
    EXPECT_EQ(mail.runs().size(), 0u) << "the first try's answer stands for the run";
    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{"Unable to intialise the email system", "Unable to intialise the email system"}));
}

}  // namespace
