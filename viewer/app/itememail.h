#pragma once

// The order and information e-mail: a text about the selected item that the
// user completes and addresses in the Send Email dialog, handed with the
// item's picture to the desktop's mail client. Nothing of it is stored.
//
// Invariants:
//  (1) The hand-off starts the mail program with an argument vector, never
//      through a shell; every text reaches it as one argument.
//  (2) The attachment is a native path resolved below the catalogue root,
//      handed over only when the file opens for reading.
//  (3) The mail client sets the sender itself: From is asked for (as the
//      dialog always has) but cannot be handed over.

#include <optional>
#include <string>
#include <vector>

#include "viewer/app/itemsheet.h"

namespace orv::viewer {

// The four texts of the Send Email dialog.
struct EmailFields {
    std::string to;
    std::string from;
    std::string topic;
    std::string message;
};

// The Send Email dialog. One is made on the first e-mail and kept for the
// run, so To, From and Topic keep what the user typed; the message is
// replaced for every e-mail.
class EmailForm {
public:
    virtual ~EmailForm() = default;
    // Puts the message in and runs the dialog modally; the fields as the
    // user left them after OK, nothing after Cancel.
    virtual std::optional<EmailFields> Run(const std::string& message) = 0;
};

// What goes to the mail client.
struct MailMessage {
    std::string to;
    std::string from;
    std::string topic;
    std::string text;
    std::optional<std::string> attachment;   // native path
};

// The mail client behind the e-mail.
class MailHandOff {
public:
    virtual ~MailHandOff() = default;
    // The hand-off can be used.
    virtual bool Load() = 0;
    // True when the mail client took the message.
    virtual bool Send(const MailMessage& message) = 0;
};

// The desktop's mail client through xdg-email, found on PATH; a message is
// sent when xdg-email ends with code 0 (it returns once the client has taken
// the message).
class XdgEmail : public MailHandOff {
public:
    bool Load() override;
    bool Send(const MailMessage& message) override;
    // xdg-email's arguments for a message.
    static std::vector<std::string> Arguments(const MailMessage& message);
};

// The message text of an item, each line ended by CR LF: title,
// description, an empty line, the catalogue number, the dates line, the
// price line (each empty without its text), an empty line, and the note
// when there is one.
std::string ItemEmailText(const ItemTexts& texts);

}  // namespace orv::viewer
