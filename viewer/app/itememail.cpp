// The order and information e-mail of the selected item.

#include "viewer/app/itememail.h"

#include "platform/process/process.h"
#include "platform/ui/prompter.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

constexpr const char* MailProgram = "xdg-email";
constexpr int MailNotLoaded = 188;
constexpr int MailNotSent = 189;

}  // namespace

// Builds the start of the message the user edits. Every item gets the same lines, as an absent
// text still leaves its line end: without dates and price, the catalogue number is followed by
// three empty lines.
std::string ItemEmailText(const ItemTexts& texts)
{
    const std::string end = "\r\n";
    std::string out = texts.title + end + texts.description + end + end;
    out += "Catalogue Number : " + texts.catalogueNumber + end;
    out += (texts.dates ? "Date : " + *texts.dates : std::string()) + end;
    out += (texts.price ? "Price : " + *texts.price : std::string()) + end;
    out += end;
    if (texts.note)
        out += *texts.note + end;
    return out;
}

bool XdgEmail::Load()
{
    return !process::findProgram(MailProgram).empty();
}

std::vector<std::string> XdgEmail::Arguments(const MailMessage& message)
{
    std::vector<std::string> args = {"--utf8", "--subject", message.topic, "--body", message.text};
    if (message.attachment) {
        args.push_back("--attach");
        args.push_back(*message.attachment);
    }
    // The recipient is the one plain argument and follows the options with their values.
    args.push_back(message.to);
    return args;
}

bool XdgEmail::Send(const MailMessage& message)
{
    return process::runProgram(MailProgram, Arguments(message)).succeeded();
}

bool CViewerApp::LoadMapi()
{
    // SendItemEmail picks the hand-off by the same rule, so the one loaded here must be the one
    // that sends.
    return (mail_ ? *mail_ : xdgEmail_).Load();
}

void CViewerApp::SendItemEmail()
{
    CItemRecord* item = nav_.selectedItem;
    if (!item)
        return;
    if (!mailTried_) {
        // The answer is kept: while mailTried_ is set, later calls use mailLoaded_ and do not
        // search for the program again.
        mailTried_ = true;
        mailLoaded_ = LoadMapi();
    }
    if (!mailLoaded_) {
        ViewerMessage(LoadViewerString(MailNotLoaded), ui::mb::Critical);
        return;
    }
    if (!emailForm_ && makeEmailForm_)
        emailForm_ = makeEmailForm_();
    if (!emailForm_)
        return;

    // itemTexts may read the item's note from its page first, so this comes before the dialog
    // opens.
    const std::optional<EmailFields> fields = emailForm_->Run(ItemEmailText(itemTexts(*item)));
    if (!fields)
        return;

    MailMessage message;
    message.to = fields->to;
    message.from = fields->from;
    message.topic = fields->topic;
    message.text = fields->message;
    const std::string root = GetCatalogueRoot();
    const std::string picture = itemPicturePath(*item);
    // A picture that does not open is left out without a message, and the e-mail still goes.
    if (CatalogueFileOpens(root, picture))
        message.attachment = CatalogueFile(root, picture);

    if (!(mail_ ? *mail_ : xdgEmail_).Send(message))
        ViewerMessage(LoadViewerString(MailNotSent), ui::mb::Critical);
}

}  // namespace orv::viewer
