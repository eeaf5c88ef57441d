#include "authoring/categories/frmcopyright.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/categories/rangedefaults.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/windowkit.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::categories {

namespace {

constexpr int MaxCopyright = 100;
constexpr std::string_view copyrightQuery = "SELECT * FROM tblRangeCopyright WHERE RangeID = ?";

QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(picture));
    b->setToolTip(tip);
    return b;
}

void paintBox(QLineEdit& box, std::int32_t bgr)
{
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, ui::colorFromBgr(bgr));
    box.setPalette(palette);
}

}  // namespace

FrmCopyRight::FrmCopyRight(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmCopyRight");
    setWindowTitle(QStringLiteral("Copyright Details"));
    setModal(true);

    txtCopyRight = new QLineEdit(this);
    txtCopyRight->setObjectName("txtCopyRight");
    txtCopyRight->setMinimumWidth(ui::windowPixels(5000));
    txtCopyRight->installEventFilter(this);
    cmdUpdate = pictureButton(this, "cmdUpdate", QStyle::SP_DialogApplyButton, QStringLiteral("update copyright"));
    cmdDel = pictureButton(this, "cmdDel", QStyle::SP_TrashIcon, QStringLiteral("delete copyright"));
    cmdCancel = pictureButton(this, "cmdCancel", QStyle::SP_DialogCancelButton, QStringLiteral("cancel changes"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QToolButton* b : {cmdUpdate, cmdDel, cmdCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(txtCopyRight);
    column->addLayout(buttons);

    connect(txtCopyRight, &QLineEdit::returnPressed, this, &FrmCopyRight::cmdUpdate_Click);
    connect(cmdUpdate, &QToolButton::clicked, this, &FrmCopyRight::cmdUpdate_Click);
    connect(cmdDel, &QToolButton::clicked, this, &FrmCopyRight::cmdDel_Click);
    connect(cmdCancel, &QToolButton::clicked, this, &FrmCopyRight::cmdCancel_Click);
}

void FrmCopyRight::ShowModal(QWidget* owner)
{
    adjustSize();
    core::centreOnWindow(*this, owner);
    exec();
}

void FrmCopyRight::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FrmCopyRight::Form_Activate()
{
    txtCopyRight->clear();
    inheritedShown_.reset();
    paintBox(*txtCopyRight, WindowBackColour);
    cmdDel->setEnabled(false);
    if (!ForRange)
        return;
    try {
        const CopyrightDefault shown = RangeCopyrightDefault(theDb, RangeID);
        txtCopyRight->setText(QString::fromStdString(shown.text));
        if (shown.source == DefaultSource::Inherited)
            inheritedShown_ = shown.text;
        paintBox(*txtCopyRight, DefaultBackColour(shown.source));
        cmdDel->setEnabled(shown.source == DefaultSource::Own);
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Copyright Details");
    }
}

bool FrmCopyRight::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCopyRight && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtCopyRight_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCopyRight::txtCopyRight_LostFocus()
{
    core::CheckTextLength(*txtCopyRight, MaxCopyright);
}

void FrmCopyRight::cmdUpdate_Click()
{
    if (!core::CheckTextLength(*txtCopyRight, MaxCopyright))
        return;
    if (ForRange) {
        const std::string text = txtCopyRight->text().toStdString();
        try {
            // The inherited text as shown is not the category's own; a text
            // typed in its place is, even when it begins with "(" ("(c) ...").
            if (!text.empty() && text != inheritedShown_) {
                dao::Recordset rs = theDb.openRecordset(copyrightQuery, {dao::Value(RangeID)});
                if (rs.eof()) {
                    rs.addNew();
                    rs.setField("RangeID", RangeID);
                } else {
                    rs.edit();
                }
                rs.setField("CopyRight", text);
                rs.update();
            }
            core::SetSeekmillState(false);
        } catch (const dao::Error& e) {
            core::reportError(e, ui::mb::Critical, "Copyright Details");
            return;
        }
    }
    done(QDialog::Accepted);
}

void FrmCopyRight::cmdDel_Click()
{
    if (ForRange) {
        try {
            dao::Recordset rs = theDb.openRecordset(copyrightQuery, {dao::Value(RangeID)});
            if (!rs.eof()) {
                rs.deleteRecord();
                rs.close();
                core::SetSeekmillState(false);
            }
        } catch (const dao::Error& e) {
            core::reportError(e, ui::mb::Critical, "Copyright Details");
            return;
        }
    }
    done(QDialog::Accepted);
}

void FrmCopyRight::cmdCancel_Click()
{
    done(QDialog::Accepted);
}

}  // namespace orv::categories
