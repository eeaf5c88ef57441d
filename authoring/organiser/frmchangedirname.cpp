/*
 * Shows the two categories whose directory names clash and asks for another name for the source
 * directory. The caller fills the three locked boxes before ShowModal; showing clears the editable
 * box and presets FrmCancel to -1. The tick and Enter clean and check the name, and an accepted
 * one sets FrmCancel to 0 and stays in txtSourceDirName for the caller to read. Cancel, Escape and
 * the close box give -1.
 */
#include "authoring/organiser/frmchangedirname.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/windowkit.h"
#include "authoring/organiser/pictures.h"
#include "authoring/organiser/rangenames.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::organiser {

namespace {

// Read-only instead of disabled, so the text can still be selected and copied. The parent owns the
// box.
QLineEdit* lockedBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

}  // namespace

frmChangeDirName::frmChangeDirName(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmChangeDirName");
    setModal(true);

    auto* top = new QFrame(this);
    top->setObjectName("grpButtons");
    top->setFrameShape(QFrame::StyledPanel);
    cmdOK = pictureButton(top, "cmdOK", QStyle::SP_DialogApplyButton, "use the new directory name");
    cmdCancel = pictureButton(top, "cmdCancel", QStyle::SP_DialogCancelButton, "cancel the move");
    auto* buttons = new QHBoxLayout(top);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);

    auto* explanation = new QLabel(
        QStringLiteral("Category directory name conflict. Rename current source directory name to resolve."), this);
    explanation->setObjectName("lblExplanation");
    explanation->setWordWrap(true);

    TxtDestCatName = lockedBox(this, "TxtDestCatName");
    txtDestDirName = lockedBox(this, "txtDestDirName");
    TxtSourceCatName = lockedBox(this, "TxtSourceCatName");
    txtSourceDirName = new QLineEdit(this);
    txtSourceDirName->setObjectName("txtSourceDirName");

    auto* fields = new QGridLayout;
    // The order decides the place in the grid: the destination pair fills the upper half, the
    // source pair the lower one.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Destination Category Name", TxtDestCatName},
        {"Destination Directory Name", txtDestDirName},
        {"Current Source Category Name", TxtSourceCatName},
        {"Current Source Directory Name", txtSourceDirName},
    };
    int row = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QStringLiteral("lbl") + box->objectName());
        box->setMinimumWidth(ui::windowPixels(2600));
        fields->addWidget(label, row / 2 * 2, row % 2);
        fields->addWidget(box, row / 2 * 2 + 1, row % 2);
        ++row;
    }
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(top);
    column->addWidget(explanation);
    column->addLayout(fields);

    connect(cmdOK, &QToolButton::clicked, this, &frmChangeDirName::cmdOK_Click);
    connect(cmdCancel, &QToolButton::clicked, this, &frmChangeDirName::cmdCancel_Click);
    connect(txtSourceDirName, &QLineEdit::returnPressed, this, &frmChangeDirName::cmdOK_Click);
}

void frmChangeDirName::ShowModal(QWidget* owner)
{
    adjustSize();
    core::centreOnWindow(*this, owner);
    exec();
}

void frmChangeDirName::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore by the window system must not clear a half-typed name.
    if (!event->spontaneous())
        Form_Activate();
}

void frmChangeDirName::Form_Activate()
{
    // Starting from cancelled means that a dialog closed in any way but an accepted name counts as
    // a cancel.
    FrmCancel = -1;
    // The three locked boxes are left alone here: the caller filled them before the showing that
    // leads to this call.
    txtSourceDirName->clear();
    txtSourceDirName->setFocus(Qt::OtherFocusReason);
    // Read at each showing, because the dialog object is kept while the title may change.
    setWindowTitle(QString::fromStdString(core::globals().CatTitle));
}

void frmChangeDirName::cmdOK_Click()
{
    std::string name = txtSourceDirName->text().toStdString();
    core::CleanText(name);
    // The box must hold the cleaned name, since the caller takes the new name from the box itself.
    txtSourceDirName->setText(QString::fromStdString(name));
    switch (CheckNewDirectoryName(name)) {
    case DirNameResult::Accepted:
        FrmCancel = 0;
        // The name stays in the box after hiding, until the next showing clears it; the caller has
        // to read it before then.
        hide();
        return;
    case DirNameResult::Empty:
        ui::msgBox("Directory name required", ui::mb::Critical, "Change directory name");
        return;
    case DirNameResult::NotOneDirectory:
    case DirNameResult::InvalidCharacters:
        // No message comes from here for these two; the dialog stays open with the cursor in the
        // box.
        txtSourceDirName->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void frmChangeDirName::cmdCancel_Click()
{
    FrmCancel = -1;
    hide();
}

// The close box and Escape leave FrmCancel at -1: the move is abandoned.
void frmChangeDirName::reject()
{
    cmdCancel_Click();
}

}  // namespace orv::organiser
