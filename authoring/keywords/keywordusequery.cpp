/*
 * Asks the user whether a word already in the dictionary should get a further definition, and
 * connects that question to the keyword checks. The entry points build a KeywordUseDialog and hand
 * it to the overloads that work on the catalogue; its addExtraDefinition calls
 * KeyWordUseQuery::ask. That fills the window, runs it modally and returns Result, which the
 * button handlers set before hiding the window. Closing the window or rejecting it counts as
 * Cancel.
 */
#include "authoring/keywords/keywordusequery.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/forms.h"
#include "authoring/core/windowkit.h"
#include "platform/ui/units.h"

namespace orv::keywords {

namespace {

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

QPlainTextEdit* definitions(QWidget* parent, const char* name)
{
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(name);
    t->setReadOnly(true);
    t->setFixedHeight(ui::windowPixels(1200));
    return t;
}

}  // namespace

KeyWordUseQuery::KeyWordUseQuery(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("KeyWordUseQuery");
    setWindowTitle(QStringLiteral("Keyword already in dictionary"));
    setModal(true);

    lblTheWord_ = label(this, "lblTheWord", "");
    QFont bold = lblTheWord_->font();
    bold.setBold(true);
    lblTheWord_->setFont(bold);
    lblTheWord_->setFrameShape(QFrame::Box);
    lblTheWord_->setAlignment(Qt::AlignCenter);
    Label2_ = label(this, "Label2", "word is already defined as being");
    txtExistingDefs_ = definitions(this, "txtExistingDefs");
    Label3_ = label(this, "Label3", "it is being added as");
    txtNewType_ = definitions(this, "txtNewType");
    Label1_ = label(this, "Label1", "Add Extra Definition of Word To Dictionary?");
    Label1_->setFont(bold);
    cmdOK_ = new QPushButton(QStringLiteral("Add Definition"), this);
    cmdOK_->setObjectName("cmdOK");
    // Without auto-default, pressing Enter does not trigger the button; adding a definition takes
    // a deliberate click or key press on it.
    cmdOK_->setAutoDefault(false);
    cmdCancel_ = new QToolButton(this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cmdCancel_->setToolTip(QStringLiteral("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTheWord_);
    layout->addWidget(Label2_);
    layout->addWidget(txtExistingDefs_);
    layout->addWidget(Label3_);
    layout->addWidget(txtNewType_);
    layout->addWidget(Label1_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    layout->addLayout(buttons);
    // The layout holds the window at its size hint, so the minimum width set on the next line is
    // what widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    txtExistingDefs_->setMinimumWidth(ui::windowPixels(4800));

    connect(cmdOK_, &QPushButton::clicked, this, &KeyWordUseQuery::cmdOK_Click);
    connect(cmdCancel_, &QToolButton::clicked, this, &KeyWordUseQuery::cmdCancel_Click);
}

bool KeyWordUseQuery::ask(QWidget* owner, const NewDefinitionQuestion& question)
{
    // The window is hidden, not destroyed, after an answer, so texts, owner and Result are all set
    // again before exec; otherwise an earlier answer could be returned.
    auto& dialog = core::Form<KeyWordUseQuery>();
    dialog.lblTheWord_->setText(core::qs(question.word));
    dialog.txtExistingDefs_->setPlainText(core::qs(question.existingDefinitions));
    dialog.txtNewType_->setPlainText(core::qs(question.newType));
    dialog.owner_ = owner;
    dialog.Result = false;
    dialog.exec();
    return dialog.Result;
}

void KeyWordUseQuery::cmdOK_Click()
{
    Result = true;
    // Hiding a dialog ends its exec loop, which lets ask go on and read Result; the dialog's own
    // result code is not used.
    hide();
}

void KeyWordUseQuery::cmdCancel_Click()
{
    Result = false;
    hide();
}

void KeyWordUseQuery::closeEvent(QCloseEvent* event)
{
    // The event is ignored so that Qt does not close the window itself; the cancel handler hides
    // it and records the answer.
    event->ignore();
    cmdCancel_Click();
}

// Qt calls this for the Escape key, so that way out also leaves Result false.
void KeyWordUseQuery::reject()
{
    cmdCancel_Click();
}

void KeyWordUseQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; skipping them leaves the window where the user moved it. owner_ has been set by ask
    // before this runs.
    if (!event->spontaneous())
        core::centreOnWindow(*this, owner_);
}

bool KeywordUseDialog::addExtraDefinition(const NewDefinitionQuestion& question)
{
    // The hook is optional and runs before the window appears, while the caller's window is not
    // yet blocked by the modal question.
    if (beforeShowing_)
        beforeShowing_();
    return KeyWordUseQuery::ask(owner_, question);
}

bool CheckNewKeyword(const std::string& Word, std::int16_t Flags, QWidget* owner)
{
    KeywordUseDialog dialog(owner);
    return CheckNewKeyword(core::catDb(), Word, Flags, dialog);
}

KeywordEntry EnterKeyword(QLineEdit& box, std::int16_t Flags, KeywordUseQuestion& ask, const KeywordLinkWrite& link)
{
    std::string text = box.text().toStdString();
    const KeywordEntry entry = EnterKeyword(core::catDb(), text, Flags, ask, link);
    // A refused entry stays in the box as the user typed it; with other outcomes the box shows
    // text as it stands after the call.
    if (entry.outcome != EntryOutcome::Refused)
        box.setText(core::qs(text));
    return entry;
}

KeywordEntry EnterKeyword(QLineEdit& box, std::int16_t Flags)
{
    // The question is placed over the window that holds the box, and the asking object lives just
    // for this one call.
    KeywordUseDialog dialog(box.window());
    return EnterKeyword(box, Flags, dialog);
}

}  // namespace orv::keywords
