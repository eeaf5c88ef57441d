/*
 * Lays out a fixed-size e-mail form in pixels and moves its four texts between the widgets and
 * m_fields. Run fills the widgets from the fields and runs the dialog. OnOK reads them back and
 * accepts only with To and Topic filled in, so an accepted Run returns what the last OnOK took.
 */
#include "viewer/panes/sendemaildlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/units.h"
#include "viewer/model/strings.h"
#include "viewer/panes/panekit.h"

namespace orv::viewer {

namespace {

// 413 x 247 dialog units of the 8-point face.
constexpr int DialogWidth = 620;
constexpr int DialogHeight = 402;

// The label ends at x = 60, 6 pixels before the edits at 66, and shares their height of 20 so that
// both texts line up.
QLabel* rightLabel(QWidget* parent, const char* name, int y, const QString& text)
{
    auto* label = placed<QLabel>(parent, name, 8, y, 52, 20);
    label->setText(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

CSendEmailDlg::CSendEmailDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSendEmailDlg"));
    setWindowTitle(QStringLiteral("Send Email"));
    setFont(paneFont(12));
    ui::keepFixedPixelSize(*this, {DialogWidth, DialogHeight});
    rightLabel(this, "lblTo", 12, QStringLiteral("To:"));
    m_to = placed<QLineEdit>(this, "id1169", 66, 12, 546, 20);
    rightLabel(this, "lblFrom", 40, QStringLiteral("From:"));
    m_from = placed<QLineEdit>(this, "id1170", 66, 40, 546, 20);
    rightLabel(this, "lblTopic", 68, QStringLiteral("Topic:"));
    m_topic = placed<QLineEdit>(this, "id1172", 66, 68, 546, 20);
    // The edits, this box and Cancel share the right edge 612 (66 + 546, 8 + 604, 537 + 75), which
    // leaves 8 of the 620 pixels.
    m_message = placed<QPlainTextEdit>(this, "id1171", 8, 100, 604, 256);
    m_ok = placed<QPushButton>(this, "id1", 454, 368, 75, 23);
    m_ok->setText(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = placed<QPushButton>(this, "id2", 537, 368, 75, 23);
    m_cancel->setText(QStringLiteral("Cancel"));
    // Push buttons in a QDialog are auto-default: with the focus on Cancel, Enter would press it
    // instead of OK.
    m_cancel->setAutoDefault(false);
    // OnOK decides about closing; a direct accept would leave the widgets unread.
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSendEmailDlg::putFields()
{
    m_to->setText(QString::fromStdString(m_fields.to));
    m_from->setText(QString::fromStdString(m_fields.from));
    m_topic->setText(QString::fromStdString(m_fields.topic));
    m_message->setPlainText(paneText(m_fields.message));
}

void CSendEmailDlg::takeFields()
{
    m_fields.to = m_to->text().toStdString();
    m_fields.from = m_from->text().toStdString();
    m_fields.topic = m_topic->text().toStdString();
    // The widget returns bare line feeds, so each becomes CR LF here: "a\nb" is stored as
    // "a\r\nb".
    m_fields.message = m_message->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

std::optional<EmailFields> CSendEmailDlg::Run(const std::string& message)
{
    // What was typed and then cancelled is not kept.
    m_fields.message = message;
    putFields();
    m_to->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_fields;
}

void CSendEmailDlg::OnOK()
{
    takeFields();
    if (!m_fields.to.empty() && !m_fields.topic.empty()) {
        accept();
        return;
    }
    ViewerMessage("Require email addresses for sender and recipient, and email topic");
}

}  // namespace orv::viewer
