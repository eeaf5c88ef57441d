/*
 * Asks for the name of a new publishing set, makes the set and leaves its id in NewSetId for the
 * caller to read once ShowModal returns. Each programmatic showing passes through showEvent to
 * Form_Activate, which empties the box. Enter and the tick share one handler: a refused name keeps
 * the dialog open, while success or a thrown error hides it. Cancel, Escape and the close box end
 * in cmdCancel_Click with an id of 0. Db must be set before the dialog is shown.
 */
#include "authoring/organiser/frmaddpublishingset.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

#include "authoring/core/errorinfo.h"
#include "authoring/organiser/pictures.h"
#include "authoring/organiser/publishingsets.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::organiser {

namespace {
// The line edit cuts typed and pasted text at this length, so the handlers do not test it.
constexpr int MaxSetName = 254;
constexpr const char* Title = "Add publication set";
}  // namespace

frmAddPublishingSet::frmAddPublishingSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmAddPublishingSet");
    setWindowTitle(QString::fromUtf8(Title));
    setModal(true);

    txtPubSetName = new QLineEdit(this);
    txtPubSetName->setObjectName("txtPubSetName");
    txtPubSetName->setMaxLength(MaxSetName);
    txtPubSetName->setMinimumWidth(ui::windowPixels(3600));
    cmdDoSetCreate = pictureButton(this, "cmdDoSetCreate", QStyle::SP_DialogApplyButton, "Update");
    cmdCancel = pictureButton(this, "cmdCancel", QStyle::SP_DialogCancelButton, "cancel description changes");

    auto* row = new QHBoxLayout(this);
    // Ties the dialog to the size its layout asks for.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(txtPubSetName);
    row->addWidget(cmdDoSetCreate);
    row->addWidget(cmdCancel);

    // A dialog presses a push button on Enter but not a tool button, so Enter is wired to the tick
    // by hand.
    connect(txtPubSetName, &QLineEdit::returnPressed, this, &frmAddPublishingSet::cmdDoSetCreate_Click);
    connect(cmdDoSetCreate, &QToolButton::clicked, this, &frmAddPublishingSet::cmdDoSetCreate_Click);
    connect(cmdCancel, &QToolButton::clicked, this, &frmAddPublishingSet::cmdCancel_Click);
}

void frmAddPublishingSet::ShowModal(const QPoint& at)
{
    adjustSize();
    move(at);
    // hide() in the handlers ends this modal loop, and the caller goes on from here.
    exec();
}

void frmAddPublishingSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, as on a restore; the typed name must
    // survive that.
    if (!event->spontaneous())
        Form_Activate();
}

void frmAddPublishingSet::Form_Activate()
{
    txtPubSetName->clear();
    txtPubSetName->setFocus(Qt::OtherFocusReason);
}

void frmAddPublishingSet::cmdDoSetCreate_Click()
{
    // Cleared first, so that a refused name does not leave the id of an earlier set behind.
    NewSetId = 0;
    const std::string name = txtPubSetName->text().toStdString();
    try {
        const NewSet made = CreatePublishingSet(Db, name);
        switch (made.problem) {
        case NewSetProblem::NameEmpty:
            ui::msgBox("Name of publication set required", ui::mb::Critical, Title);
            return;
        case NewSetProblem::NameInUse:
            ui::msgBox("Name of publication set allready in use", ui::mb::Critical, Title);
            return;
        case NewSetProblem::None:
            NewSetId = made.NewSetId;
            break;
        }
    } catch (const std::exception& e) {
        // An error closes the dialog too; the caller sees 0, as after Cancel.
        NewSetId = 0;
        core::reportError(e);
    }
    hide();
}

void frmAddPublishingSet::cmdCancel_Click()
{
    NewSetId = 0;
    hide();
}

void frmAddPublishingSet::reject()
{
    // QDialog sends both Escape and the close box here.
    cmdCancel_Click();
}

}  // namespace orv::organiser
