#include "authoring/categories/frmcopyright.h"

#include <algorithm>

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/categories/goneowner.h"
#include "authoring/categories/inherited.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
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

// A copyright typed for a category or an item another author or program
// deleted meanwhile: nothing was written, the text stays in the window.
void refuseUnderGoneOwner(const core::OwnerGone& gone)
{
    RefuseUnderGoneOwner(gone, "copyright", "window", ui::mb::OKOnly | ui::mb::Exclamation, "Copyright Details");
}

constexpr int MaxCopyright = 100;
constexpr std::string_view copyrightQuery = "SELECT * FROM tblRangeCopyright WHERE RangeID = ?";
constexpr std::string_view itemQuery = "SELECT * FROM tblProductCopyright WHERE ProductID = ?";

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
    // Without the filter, eventFilter would not see the box lose its focus and the length check on
    // leaving it would not run.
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
    // This signal also comes when code sets the text, which is why filling_ guards the filling.
    connect(txtCopyRight, &QLineEdit::textChanged, this, &FrmCopyRight::txtCopyRight_Change);
    connect(cmdUpdate, &QToolButton::clicked, this, &FrmCopyRight::cmdUpdate_Click);
    connect(cmdDel, &QToolButton::clicked, this, &FrmCopyRight::cmdDel_Click);
    connect(cmdCancel, &QToolButton::clicked, this, &FrmCopyRight::cmdCancel_Click);
}

void FrmCopyRight::ShowModal(QWidget* owner)
{
    // The size has to be final before the window is centred by it.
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
    ChangeFl = false;
    // While this is 2 a change gets no first-change treatment; 1, set once the box is filled, arms
    // it for the next change.
    CopyRightCheckBr = 2;
    filling_ = true;
    if (!ForRange) {
        itemActivate();
        filling_ = false;
        CopyRightCheckBr = 1;
        return;
    }
    txtCopyRight->clear();
    inheritedShown_.reset();
    paintBox(*txtCopyRight, WindowBackColour);
    cmdDel->setEnabled(false);
    if (!ForRange)
        return;
    try {
        const CopyrightDefault shown = RangeCopyrightDefault(theDb, RangeID);
        txtCopyRight->setText(QString::fromStdString(shown.text));
        // Remembered so that cmdUpdate_Click can tell the inherited text from one typed for this
        // category.
        if (shown.source == DefaultSource::Inherited)
            inheritedShown_ = shown.text;
        paintBox(*txtCopyRight, DefaultBackColour(shown.source));
        // An inherited text belongs to another category's row, so there is nothing here to delete.
        cmdDel->setEnabled(shown.source == DefaultSource::Own);
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Copyright Details");
    }
    // The baseline for textPending. It is taken after a failed read as well, so an untouched box
    // does not count as pending.
    shownText_ = txtCopyRight->text();
    filling_ = false;
    CopyRightCheckBr = 1;
}

void FrmCopyRight::itemActivate()
{
    // Stays off until the first change; textPending uses this state to tell whether an item has
    // unsaved text.
    cmdUpdate->setEnabled(false);
    txtCopyRight->clear();
    paintBox(*txtCopyRight, WindowBackColour);
    cmdDel->setEnabled(false);
    SavedCopyRight.clear();
    inheritedShown_.reset();
    try {
        dao::Recordset own = theDb.openRecordset(itemQuery, {dao::Value(ProductID)});
        if (!own.eof()) {
            // A null becomes empty text, so SavedCopyRight is empty both for a missing row and for
            // a blank one.
            SavedCopyRight = own.isNull("CopyRight") ? std::string() : own.field("CopyRight").toText();
            txtCopyRight->setText(QString::fromStdString(SavedCopyRight));
            cmdDel->setEnabled(true);
            // The item's own row wins, even a blank one, and the inherited text is then not looked
            // up.
            return;
        }
        dao::Recordset inherited = GetInheritedRangeCopyright(theDb, RangeID);
        if (!inherited.eof()) {
            // The brackets mark the text as inherited: "Studio" is shown as "(Studio)". itemUpdate
            // relies on the opening one.
            txtCopyRight->setText(QString::fromStdString("(" + inherited.field("CopyRight").toText() + ")"));
            paintBox(*txtCopyRight, InheritedBackColour);
        }
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Copyright Details");
    }
}

void FrmCopyRight::txtCopyRight_Change()
{
    // Categories take no part in this: textPending compares their text with shownText_ instead.
    if (filling_ || ForRange)
        return;
    ChangeFl = true;
    if (CopyRightCheckBr != 1)
        return;
    // The first change after the showing: an inherited text becomes the
    // item's own.
    CopyRightCheckBr = 2;
    cmdUpdate->setEnabled(true);
    QString text = txtCopyRight->text();
    if (text.startsWith('(') || text.endsWith(')')) {
        // The caret is kept because setText moves it to the end. Typing "s" into "(Studio)" gives
        // "(Studios)" with the caret at 8; the text becomes "Studios" and the caret 7.
        int caret = txtCopyRight->cursorPosition();
        if (text.startsWith('(')) {
            text.remove(0, 1);
            caret = std::max(0, caret - 1);
        }
        if (text.endsWith(')'))
            text.chop(1);
        txtCopyRight->setText(text);
        // The limit matters when the caret stood behind the closing bracket that was removed.
        txtCopyRight->setCursorPosition(std::min<int>(caret, static_cast<int>(text.size())));
    }
    paintBox(*txtCopyRight, WindowBackColour);
}

// An empty box writes nothing and still closes the window; removing a stored text is left to
// itemDelete.
void FrmCopyRight::itemUpdate()
{
    const std::string text = txtCopyRight->text().toStdString();
    try {
        if (!text.empty()) {
            // A leading bracket is taken as the mark of an inherited text, which is not stored as
            // the item's own.
            if (!text.starts_with('(')) {
                dao::Recordset rs = theDb.openRecordset(itemQuery, {dao::Value(ProductID)});
                if (rs.eof()) {
                    rs.addNew();
                    // The key is set on a new row only; an existing one was found by it.
                    rs.setField("ProductID", ProductID);
                } else {
                    rs.edit();
                }
                rs.setField("CopyRight", text);
                rs.update();
            }
            ChangeFl = true;
        }
        core::SetSeekmillState(false);
    } catch (const core::OwnerGone& gone) {
        refuseUnderGoneOwner(gone);
        // Returns without done, so the window stays visible and the question in reject sees that
        // nothing was stored.
        return;
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Copyright Details");
        return;
    }
    done(QDialog::Accepted);
}

void FrmCopyRight::itemDelete()
{
    try {
        dao::Recordset rs = theDb.openRecordset(itemQuery, {dao::Value(ProductID)});
        if (!rs.eof()) {
            txtCopyRight->setText(QString::fromStdString(rs.isNull("CopyRight") ? "" : rs.field("CopyRight").toText()));
            rs.deleteRecord();
        }
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Copyright Details");
        return;
    }
    // Marks the deletion as a change, so RestoreCopyRight can write the text back from
    // SavedCopyRight.
    ChangeFl = true;
    done(QDialog::Accepted);
}

// Puts the item's row back as it was at the showing: with a saved text the row is edited or added
// again, without one a row that exists now is deleted. It acts only for the current item and only
// while ChangeFl is set. The flag is cleared after the write succeeds, so a database error leaves
// the undo open for another call.
void FrmCopyRight::RestoreCopyRight()
{
    if (ForRange || ProductID != core::appState().CurrentItem.ItemProductID || !ChangeFl)
        return;
    try {
        dao::Recordset rs = theDb.openRecordset(itemQuery, {dao::Value(ProductID)});
        if (!rs.eof()) {
            if (SavedCopyRight.empty()) {
                rs.deleteRecord();
                ChangeFl = false;
                return;
            }
            rs.edit();
        } else {
            if (SavedCopyRight.empty()) {
                ChangeFl = false;
                return;
            }
            rs.addNew();
            rs.setField("ProductID", ProductID);
        }
        rs.setField("CopyRight", SavedCopyRight);
        rs.update();
        ChangeFl = false;
    } catch (const dao::Error& e) {
        core::reportError(e, ui::mb::Critical, "Copyright Details");
    }
}

// Accepts the change: with the flag cleared, a later RestoreCopyRight returns at once.
void FrmCopyRight::ForgetItemChange()
{
    ChangeFl = false;
    SavedCopyRight.clear();
}

bool FrmCopyRight::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCopyRight && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a menu is not leaving the box, so the length
        // check waits.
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
    // Runs first for both kinds of owner, so a text that fails it reaches no row and the window
    // stays open.
    if (!core::CheckTextLength(*txtCopyRight, MaxCopyright))
        return;
    if (!ForRange) {
        itemUpdate();
        return;
    }
    {
        const std::string text = txtCopyRight->text().toStdString();
        try {
            // The inherited text as shown is not the category's own; a text
            // typed in its place is, even when it begins with "(" ("(c) ...").
            if (!text.empty() && text != inheritedShown_ && StoresCategoryDefaults(RangeID)) {
                // With no inherited text shown, inheritedShown_ is unset and differs from any
                // typed text, so the typed text gets here.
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
        } catch (const core::OwnerGone& gone) {
            refuseUnderGoneOwner(gone);
            return;
        } catch (const dao::Error& e) {
            core::reportError(e, ui::mb::Critical, "Copyright Details");
            return;
        }
    }
    done(QDialog::Accepted);
}

void FrmCopyRight::cmdDel_Click()
{
    if (!ForRange) {
        itemDelete();
        return;
    }
    {
        try {
            dao::Recordset rs = theDb.openRecordset(copyrightQuery, {dao::Value(RangeID)});
            // Without a row there is nothing to delete, and the window just closes.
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

bool FrmCopyRight::textPending() const
{
    // For an item, typing the old text back still counts as pending, since the button stays
    // enabled after the first change; for a category it does not.
    return ForRange ? txtCopyRight->text() != shownText_ : cmdUpdate->isEnabled();
}

void FrmCopyRight::reject()
{
    // Escape and the title bar's close button arrive here. No question is asked while the program
    // is ending.
    if (isVisible() && !core::globals().ProgramEnding && textPending()) {
        // A stored text closes the window with it; a refusal keeps it.
        if (!core::CheckSave("Copyright Details", [this] {
                cmdUpdate_Click();
                return isHidden();
            }))
            return;
        // The update has already closed the window through done; going on would replace its
        // Accepted result with Rejected.
        if (isHidden())
            return;
    }
    QDialog::reject();
}

void FrmCopyRight::cmdCancel_Click()
{
    // With the flag cleared RestoreCopyRight has nothing to undo, and calling done directly passes
    // by the question in reject.
    ChangeFl = false;
    done(QDialog::Accepted);
}

}  // namespace orv::categories
