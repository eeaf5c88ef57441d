#pragma once

// CSendEmailDlg: the Send Email dialog of the order and information e-mail.
// The application makes one on the first e-mail and keeps it for the run:
// its To, From and Topic keep what the user last confirmed with OK, and its
// message is replaced for every e-mail. OK closes it only with a recipient
// and a topic.

#include <QDialog>

#include "viewer/app/itememail.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv::viewer {

class CSendEmailDlg : public QDialog, public EmailForm {
public:
    explicit CSendEmailDlg(QWidget* parent = nullptr);

    std::optional<EmailFields> Run(const std::string& message) override;
    // The OK button: takes the four fields; closes with a recipient and a
    // topic, else says what is missing and stays open.
    void OnOK();

    // The dialog's texts (line ends CR LF in the message).
    EmailFields m_fields;

private:
    void putFields();
    void takeFields();

    QLineEdit* m_to = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_topic = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace orv::viewer
