/*
 * Asks for a category name and a directory name and has AddRange make the category under ParentID
 * in Db. Showing the dialog resets it in Form_Activate; Enter moves between the two boxes until
 * both are filled and then adds. CmdAddRange_Click turns each AddRangeResult into a message or a
 * move of the cursor, and hides the dialog on success alone, so the author can correct a refused
 * entry. After the modal loop the caller tests NewRangeId first: NewStruct and NewName belong to
 * this showing when it is not 0.
 */
#include "authoring/organiser/frmaddrange.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/base/textchecks.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/windowkit.h"
#include "authoring/organiser/pictures.h"
#include "authoring/organiser/rangenames.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::organiser {

FrmAddRange::FrmAddRange(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("FrmAddRange");
    setWindowTitle(QStringLiteral("Add new category"));
    setModal(true);

    auto* top = new QFrame(this);
    top->setObjectName("grpButtons");
    top->setFrameShape(QFrame::StyledPanel);
    CmdAddRange = pictureButton(top, "CmdAddRange", QStyle::SP_DialogApplyButton, "update description");
    CmdCancel = pictureButton(top, "CmdCancel", QStyle::SP_DialogCancelButton, "cancel description changes");
    auto* buttons = new QHBoxLayout(top);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(CmdAddRange);
    buttons->addWidget(CmdCancel);
    buttons->addStretch(1);

    lblName_ = new QLabel(QStringLiteral("Category Name"), this);
    lblName_->setObjectName("lblRangeName");
    lblDir_ = new QLabel(QStringLiteral("Directory Name"), this);
    lblDir_->setObjectName("lblRangeDir");
    TxtRangeName = new QLineEdit(this);
    TxtRangeName->setObjectName("TxtRangeName");
    TxtRangeDir = new QLineEdit(this);
    TxtRangeDir->setObjectName("TxtRangeDir");
    for (QLineEdit* box : {TxtRangeName, TxtRangeDir})
        box->setMinimumWidth(ui::windowPixels(2220));

    auto* fields = new QGridLayout;
    fields->addWidget(lblName_, 0, 0);
    fields->addWidget(lblDir_, 0, 1);
    fields->addWidget(TxtRangeName, 1, 0);
    fields->addWidget(TxtRangeDir, 1, 1);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(top);
    column->addLayout(fields);

    connect(CmdAddRange, &QToolButton::clicked, this, &FrmAddRange::CmdAddRange_Click);
    connect(CmdCancel, &QToolButton::clicked, this, &FrmAddRange::CmdCancel_Click);
    // With "Doors" typed here and the directory still empty, Enter goes to the directory box.
    // Enter there then finds the name filled and adds.
    connect(TxtRangeName, &QLineEdit::returnPressed, this, [this] { enterIn(*TxtRangeDir); });
    connect(TxtRangeDir, &QLineEdit::returnPressed, this, [this] { enterIn(*TxtRangeName); });
}

void FrmAddRange::ShowModal(QWidget* owner)
{
    // The size has to be final before centring, which depends on it.
    adjustSize();
    core::centreOnWindow(*this, owner);
    exec();
}

void FrmAddRange::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events sent by the window system, such as a restore, must not wipe what has been typed.
    if (!event->spontaneous())
        Form_Activate();
}

void FrmAddRange::Form_Activate()
{
    // The dialog object is kept between uses, so the result and both texts of the last showing are
    // still there. NewStruct and NewName are not reset and mean nothing while this is 0.
    NewRangeId = 0;
    TxtRangeName->clear();
    TxtRangeDir->clear();
    focus(*TxtRangeName);
}

void FrmAddRange::focus(QLineEdit& box)
{
    box.setFocus(Qt::OtherFocusReason);
}

// Enter in one box adds when the other box holds something, else moves there.
void FrmAddRange::enterIn(QLineEdit& other)
{
    if (!other.text().isEmpty())
        CmdAddRange_Click();
    else
        focus(other);
}

void FrmAddRange::CmdAddRange_Click()
{
    std::string name = TxtRangeName->text().toStdString();
    core::CleanText(name);
    // The cleaned name goes back into the box, so the author sees the text that is handed to
    // AddRange.
    TxtRangeName->setText(QString::fromStdString(name));
    AddedRange added;
    try {
        added = AddRange(Db, ParentID, name, TxtRangeDir->text().toStdString());
    } catch (const std::exception& e) {
        core::reportError(e);
        // The dialog stays open with both texts in place; NewRangeId is still 0 from
        // Form_Activate.
        return;
    }
    switch (added.result) {
    case AddRangeResult::Added:
        // The results are stored before hide(), because hiding ends the modal loop and the caller
        // reads them next.
        NewRangeId = added.NewRangeId;
        NewStruct = added.NewStruct;
        NewName = added.NewName;
        hide();
        return;
    case AddRangeResult::NameEmpty:
        ui::msgBox("Category Name required", ui::mb::Critical, "Add new category");
        focus(*TxtRangeName);
        return;
    case AddRangeResult::DirectoryEmpty:
        ui::msgBox("Directory Name required", ui::mb::Critical, "Add new category");
        focus(*TxtRangeDir);
        return;
    case AddRangeResult::DirectoryInUse:
        ui::msgBox("Directory name already in use by another category");
        focus(*TxtRangeDir);
        return;
    case AddRangeResult::LostParent:
        ui::msgBox("Lost location record for Parent category", ui::mb::Critical, "Create category");
        return;
    case AddRangeResult::NoCode:
        ui::msgBox("Create New Structure failed");
        return;
    // These three outcomes get one answer: the dialog stays open and the cursor goes to the
    // directory box.
    case AddRangeResult::NameTaken:
    case AddRangeResult::NotOneDirectory:
    case AddRangeResult::InvalidCharacters:
        focus(*TxtRangeDir);
        return;
    }
}

void FrmAddRange::CmdCancel_Click()
{
    // The caller takes 0 as nothing made and leaves its tree as it is.
    NewRangeId = 0;
    hide();
}

// Escape and the close box.
void FrmAddRange::reject()
{
    CmdCancel_Click();
}

}  // namespace orv::organiser
