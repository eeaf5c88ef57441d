/*
 * Puts a yes/no question about moving a word up to a higher category and hands the answer back as
 * a bool. The static ask fills one shared dialog object and blocks in exec; the show event then
 * builds the title and text from Word and Msg before the dialog is centred. Either button stores
 * the answer in DoIt and hides the dialog, which ends exec and lets ask read it.
 */
#include "authoring/keywords/frmkwdreplace.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "authoring/core/controlhelpers.h"
#include "authoring/core/forms.h"
#include "authoring/core/windowkit.h"
#include "platform/ui/units.h"

namespace orv::keywords {

namespace {

// Indexed by Msg - 1. Each text starts with a space because the word is joined straight in front
// of it.
const char* const MessageTexts[] = {
    " is set against one or more sub-categories belonging to this category.",
    " is set against one or more item records belonging to this category or its subcategories.",
    " is set against one or more item records and sub-categories belonging to this category",
    " is set against one or more item components in sub-categories in this category.",
    " is set against one or more item components belonging to this category or its subcategories.",
    " is set against one or more item components and against sub-categories belonging to this category",
};

}  // namespace

frmKwdReplace::frmKwdReplace(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmKwdReplace");
    setWindowTitle(QStringLiteral("Add keywords to category"));
    setModal(true);

    lblMessages_ = new QLabel(this);
    lblMessages_->setObjectName("lblMessages");
    lblMessages_->setWordWrap(true);
    lblMessages_->setMinimumWidth(ui::windowPixels(4500));
    cmdYes_ = new QPushButton(QStringLiteral("Yes"), this);
    cmdYes_->setObjectName("cmdYes");
    cmdYes_->setAutoDefault(false);
    cmdNo_ = new QPushButton(QStringLiteral("No"), this);
    cmdNo_->setObjectName("cmdNo");
    cmdNo_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessages_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes_);
    buttons->addWidget(cmdNo_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdYes_, &QPushButton::clicked, this, &frmKwdReplace::cmdYes_Click);
    connect(cmdNo_, &QPushButton::clicked, this, &frmKwdReplace::cmdNo_Click);
}

bool frmKwdReplace::ask(QWidget* owner, const std::string& Word, std::int16_t Msg)
{
    auto& dialog = core::Form<frmKwdReplace>();
    dialog.Word = Word;
    dialog.Msg = Msg;
    dialog.ShowModal(owner);
    return dialog.DoIt;
}

void frmKwdReplace::ShowModal(QWidget* owner)
{
    owner_ = owner;
    exec();
}

void frmKwdReplace::Form_Activate()
{
    setWindowTitle(Msg > 3 ? QStringLiteral("Add component keyword to category")
                           : QStringLiteral("Add keywords to category"));
    // Msg 5, for example, gets the component title above, since 5 > 3, and MessageTexts[4]. A Msg
    // outside 1 to 6 would index past the array, so the label then keeps its earlier text.
    if (Msg >= 1 && Msg <= 6)
        lblMessages_->setText(core::qs(Word + MessageTexts[Msg - 1] + "\n\n" + "Move keyword to this higher category?"));
    adjustSize();
}

void frmKwdReplace::cmdYes_Click()
{
    DoIt = true;
    hide();
}

void frmKwdReplace::cmdNo_Click()
{
    DoIt = false;
    hide();
}

void frmKwdReplace::closeEvent(QCloseEvent* event)
{
    // No close box: the author answers with Yes or No.
    event->ignore();
}

// QDialog calls this on Escape; the empty body keeps the dialog open until a button is pressed.
void frmKwdReplace::reject()
{
}

void frmKwdReplace::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance after a restore, and must
    // not move the dialog. The text is set before centring because it decides the size.
    if (!event->spontaneous()) {
        Form_Activate();
        core::centreOnWindow(*this, owner_);
    }
}

}  // namespace orv::keywords
