/*
 * Lets the user maintain shared notes and tie one of them to the current item. Notes are rows of
 * tblMemo; the tie is the item's row in tblXmemo. CurrMemoID is the note being shown, or -1 for a
 * new one without a number, ItemMemoID is the note tied to the item, or -1, and shownNote_ keeps
 * the shown note's fields for detecting edits. Form_Activate loads this on showing, and the
 * handlers switch between browsing and editing, told apart by whether txtMemo is enabled. Leaving
 * goes through mayLeave, which looks for unsaved text.
 */
#include "authoring/items/frmmemoaddeditselect.h"

#include <string>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "authoring/categories/goneowner.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/checksaveclash.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/listfill.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/core/windowkit.h"
#include "authoring/schema/params.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

constexpr std::int32_t ItemNoteColour = 0x8080FF;  // &HBBGGRR, light red
constexpr int HelpContext = 5810;
constexpr int MaxTitleLength = 50;

dao::Database& catDb()
{
    return core::catDb();
}

std::int32_t itemProductId()
{
    return core::appState().CurrentItem.ItemProductID;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (tip)
        b->setToolTip(QString::fromUtf8(tip));
    return b;
}

void setBase(QWidget& w, const QColor& colour)
{
    // A line edit paints its background with Base, while a combo box that is not editable may use
    // Button, depending on the style. Setting both lets txtTitle and lstMemos take the same
    // colour.
    QPalette p = w.palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w.setPalette(p);
}

}  // namespace

frmMemoAddEditSelect::frmMemoAddEditSelect(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("frmMemoAddEditSelect");
    setWindowTitle(QStringLiteral("Notes for Item"));

    auto* top = new QWidget(this);
    top->setObjectName("grpTop");
    cmdExit = button(top, "cmdExit", "Back", "back");
    cmdSetMemo = button(top, "cmdSetMemo", "Set", "assign selected note to this item");
    cmdDelMemo = button(top, "cmdDelMemo", "Remove", "remove assignation of note to this item");
    cmdHelpNotes = button(top, "cmdHelpNotes", "Help", nullptr);
    auto* topRow = new QHBoxLayout(top);
    for (QWidget* b : {cmdExit, cmdSetMemo, cmdDelMemo, cmdHelpNotes})
        topRow->addWidget(b);

    auto* middle = new QWidget(this);
    middle->setObjectName("grpNotes");
    cmdNewMemo = button(middle, "cmdNewMemo", "New", "add new note");
    auto* titlePlace = new QWidget(middle);
    titlePlace->setObjectName("grpTitle");
    lstMemos = new QComboBox(titlePlace);
    lstMemos->setObjectName("lstMemos");
    lstMemos->setToolTip(QStringLiteral("select note to be used for this item from list"));
    lstMemos->setMinimumWidth(ui::windowPixels(3600));
    txtTitle = new QLineEdit(titlePlace);
    txtTitle->setObjectName("txtTitle");
    txtTitle->setToolTip(QStringLiteral("enter title for new shared note above then text below -then update"));
    auto* stack = new QStackedLayout(titlePlace);
    // Both widgets occupy the same place and StackAll lets them be visible together, so a handler
    // that shows one must hide the other.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(lstMemos);
    stack->addWidget(txtTitle);
    ui::markStacked(*lstMemos);
    ui::markStacked(*txtTitle);
    cmdDeleteNote = button(middle, "cmdDeleteNote", "Delete", "delete note from list of available shared notes.");
    cmdEditMemo = button(middle, "cmdEditMemo", "Edit", "edit note name and text");
    cmdSaveMemo = button(middle, "cmdSaveMemo", "Save", "update note name and text");
    cmdCancelEdit = button(middle, "cmdCancelEdit", "Cancel", "cancel edit");
    txtMemo = new QTextEdit(middle);
    txtMemo->setObjectName("txtMemo");
    txtMemo->setAcceptRichText(false);
    txtMemo->setToolTip(QStringLiteral("type text for note here"));
    txtMemo->setMinimumSize(ui::windowPixels(6000, 2400));
    auto* grid = new QGridLayout(middle);
    grid->addWidget(cmdNewMemo, 0, 0);
    grid->addWidget(titlePlace, 0, 1, 1, 3);
    grid->addWidget(cmdDeleteNote, 1, 0);
    grid->addWidget(cmdEditMemo, 1, 1);
    grid->addWidget(cmdSaveMemo, 1, 2);
    grid->addWidget(cmdCancelEdit, 1, 3);
    grid->addWidget(txtMemo, 2, 0, 1, 4);

    auto* bottom = new QWidget(this);
    bottom->setObjectName("grpItemNote");
    lblProdMemo = new QLabel(bottom);
    lblProdMemo->setObjectName("lblProdMemo");
    lblProdMemo->setFrameShape(QFrame::Box);
    lblProdMemo->setToolTip(QStringLiteral("Name of note selected for this item"));
    lblProdMemo->setMinimumWidth(ui::windowPixels(3600));
    cmdViewMemo = button(bottom, "cmdViewMemo", "View", "view note selected for this item");
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->addWidget(lblProdMemo, 1);
    bottomRow->addWidget(cmdViewMemo);

    auto* column = new QVBoxLayout(this);
    column->addWidget(top);
    column->addWidget(middle);
    column->addWidget(bottom);
    column->setSizeConstraint(QLayout::SetFixedSize);

    txtTitle->hide();
    txtMemo->setEnabled(false);

    // A database error ends the handler with its message; what was written
    // before it stays. The one row under an item here is the note's link.
    auto guarded = [this](void (frmMemoAddEditSelect::*handler)()) {
        // Turns a handler into a slot that catches its exceptions, because Qt does not support
        // exceptions passing from a slot into its event loop. Catch clauses are tried in order, so
        // OwnerGone stands first to get its own refusal instead of the general report.
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const core::OwnerGone& gone) {
                categories::RefuseUnderGoneOwner(gone, "note's link", {});
            } catch (const std::exception& e) {
                core::reportError(e);
            }
        };
    };
    connect(cmdExit, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdExit_Click));
    connect(cmdSetMemo, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdSetMemo_Click));
    connect(cmdDelMemo, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdDelMemo_Click));
    connect(cmdHelpNotes, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdHelpNotes_Click));
    connect(cmdNewMemo, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdNewMemo_Click));
    // activated is emitted for a user's choice, not for setCurrentIndex, so code that selects an
    // entry itself has to call lstMemos_Click afterwards.
    connect(lstMemos, &QComboBox::activated, this, guarded(&frmMemoAddEditSelect::lstMemos_Click));
    connect(cmdDeleteNote, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdDeleteNote_Click));
    connect(cmdEditMemo, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdEditMemo_Click));
    connect(cmdSaveMemo, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdSaveMemo_Click));
    connect(cmdCancelEdit, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdCancelEdit_Click));
    connect(cmdViewMemo, &QPushButton::clicked, this, guarded(&frmMemoAddEditSelect::cmdViewMemo_Click));
    connect(txtTitle, &QLineEdit::textChanged, this, [this] { titleOrTextChanged(); });
    connect(txtMemo, &QTextEdit::textChanged, this, [this] { titleOrTextChanged(); });
    connect(txtTitle, &QLineEdit::editingFinished, this, [this] { core::CheckTextLength(*txtTitle, MaxTitleLength); });
}

void frmMemoAddEditSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        core::centreOnScreen(*this);
        try {
            Form_Activate();
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
}

void frmMemoAddEditSelect::FillMemoList(dao::Database& db)
{
    lstMemos->clear();
    cmdDeleteNote->setEnabled(false);
    auto rs = db.openRecordset("SELECT MemoID, MemoTitle FROM tblMemo ORDER BY MemoTitle", {},
                               dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        const auto title = rs.field("MemoTitle");
        // The MemoID is stored as the entry's data, which is what findData searches when a note is
        // looked up by id. A null title is listed as empty text.
        lstMemos->addItem(QString::fromStdString(title.isNull() ? std::string() : title.toText()),
                          rs.field("MemoID").toInt());
    }
    // Adding the first entry to an empty combo box makes it current, so the selection is cleared
    // to leave no note chosen.
    lstMemos->setCurrentIndex(-1);
}

void frmMemoAddEditSelect::Form_Activate()
{
    dao::Database& db = catDb();
    FillMemoList(db);
    cmdEditMemo->setEnabled(false);
    bool selected = false;
    auto link = db.openRecordset("SELECT MemoId FROM tblXmemo WHERE ProductID = ?", {dao::Value(itemProductId())},
                                 dao::RecordsetType::Snapshot);
    if (!link.eof()) {
        // Must be set before lstMemos_Click runs, as showNote compares it with the shown note to
        // colour the boxes and to enable Set.
        ItemMemoID = link.field("MemoId").toInt();
        const int index = lstMemos->findData(ItemMemoID);
        if (index >= 0) {
            lstMemos->setCurrentIndex(index);
            lstMemos_Click();
            lblProdMemo->setText(lstMemos->itemText(index));
            selected = true;
        }
        cmdDelMemo->setEnabled(true);
        cmdViewMemo->setEnabled(true);
        browse();
    } else {
        ItemMemoID = -1;
        lblProdMemo->clear();
        cmdSetMemo->setEnabled(false);
        cmdDelMemo->setEnabled(false);
        cmdViewMemo->setEnabled(false);
    }
    // Reached without a selection when the item has no link or its note is not in the list. An
    // empty list leads straight to a new note; otherwise the list drops down for a choice, unless
    // the title box has taken its place.
    if (!selected) {
        txtMemo->clear();
        if (lstMemos->count() == 0)
            cmdNewMemo_Click();
        else if (lstMemos->isVisible())
            lstMemos->showPopup();
    }
}

void frmMemoAddEditSelect::lstMemos_Click()
{
    const int index = lstMemos->currentIndex();
    if (index < 0) {
        cmdSetMemo->setEnabled(false);
        cmdEditMemo->setEnabled(false);
        cmdSaveMemo->setEnabled(false);
        return;
    }
    showNote(lstMemos->itemData(index).toInt());
    cmdDeleteNote->setEnabled(true);
    cmdEditMemo->setEnabled(true);
    cmdSaveMemo->setEnabled(false);
}

void frmMemoAddEditSelect::showNote(std::int32_t memoId)
{
    auto rs = catDb().openRecordset("SELECT * FROM tblMemo WHERE MemoID = ?", {dao::Value(memoId)},
                                    dao::RecordsetType::Snapshot);
    if (rs.eof()) {
        ui::msgBox("Lost Memo Record for Memo-id " + std::to_string(memoId));
        return;
    }
    const auto text = rs.field("MemoText");
    const auto title = rs.field("MemoTitle");
    txtMemo->setPlainText(QString::fromStdString(text.isNull() ? std::string() : text.toText()));
    txtTitle->setText(QString::fromStdString(title.isNull() ? std::string() : title.toText()));
    CurrMemoID = rs.field("MemoID").toInt();
    // The snapshot is read back from the boxes after they are filled, not from the recordset. A
    // change the widgets make to the text, such as to its line ends, is then on both sides of the
    // comparison in notePending and does not count as an edit.
    shownNote_.take(typedNote());
    markItemNote(CurrMemoID == ItemMemoID);
    cmdSetMemo->setEnabled(CurrMemoID != ItemMemoID);
}

void frmMemoAddEditSelect::markItemNote(bool marked)
{
    const QColor colour = marked ? ui::colorFromBgr(ItemNoteColour) : QLineEdit().palette().color(QPalette::Base);
    setBase(*txtTitle, colour);
    setBase(*lstMemos, colour);
}

void frmMemoAddEditSelect::browse()
{
    cmdSaveMemo->setEnabled(false);
    txtTitle->hide();
    lstMemos->show();
    txtMemo->setEnabled(false);
}

void frmMemoAddEditSelect::titleOrTextChanged()
{
    // Filling the boxes by code emits the same signals as typing. txtMemo is disabled while
    // browsing, so merely showing a stored note does not offer Save.
    if (!txtMemo->isEnabled())
        return;
    if (!txtTitle->text().isEmpty() && !txtMemo->toPlainText().isEmpty())
        cmdSaveMemo->setEnabled(true);
}

void frmMemoAddEditSelect::cmdNewMemo_Click()
{
    txtMemo->clear();
    txtTitle->clear();
    setBase(*txtTitle, QLineEdit().palette().color(QPalette::Base));
    cmdSaveMemo->setEnabled(false);
    cmdSetMemo->setEnabled(false);
    // With -1, SaveMemo takes a new number, and without a snapshot notePending counts any text as
    // unsaved. The hidden list keeps its selection, so cancelling can return to the note shown
    // before.
    CurrMemoID = -1;
    shownNote_.forget();
    lstMemos->hide();
    txtTitle->show();
    txtMemo->setEnabled(true);
    cmdEditMemo->setEnabled(false);
    txtTitle->setFocus();
}

core::ShownRow::Fields frmMemoAddEditSelect::typedNote() const
{
    // The keys are the column names of tblMemo. The snapshot and the later comparison are both
    // built here, so they have the same form.
    return {{"MemoTitle", txtTitle->text().toStdString()}, {"MemoText", txtMemo->toPlainText().toStdString()}};
}

void frmMemoAddEditSelect::cmdEditMemo_Click()
{
    // CurrMemoID and shownNote_ stay as showNote left them, so saving goes to the same row. Save
    // itself is enabled by the first change to the title or text.
    lstMemos->hide();
    txtTitle->show();
    txtMemo->setEnabled(true);
    cmdEditMemo->setEnabled(false);
}

void frmMemoAddEditSelect::cmdSaveMemo_Click()
{
    SaveMemo();
}

bool frmMemoAddEditSelect::SaveMemo()
{
    if (txtMemo->toPlainText().isEmpty()) {
        ui::msgBox("Please enter some text before saving the note");
        return false;
    }
    if (txtTitle->text().isEmpty()) {
        ui::msgBox("Please give the note a title");
        return false;
    }
    dao::Database& db = catDb();
    // The number is taken once and kept: if the write then fails, CurrMemoID is no longer -1 and a
    // retry uses the same number. No row has it yet, so the save below finds eof and adds one.
    if (CurrMemoID == -1)
        CurrMemoID = schema::Params(db).take(schema::params::MemoNumber);
    const core::ClashWords words{[](std::string_view field) {
        return std::string(field == "MemoTitle" ? "Title" : field == "MemoText" ? "Note" : field);
    }, {}};
    // A clash leaves no write open: the recordset is let go with the save.
    // After No, the note as stored now; the author's values to paste.
    if (!core::SaveAskingOverOther(
            [&] {
                auto rs = db.openRecordset("SELECT * FROM tblMemo WHERE MemoID = ?", {dao::Value(CurrMemoID)});
                if (rs.eof()) {
                    rs.addNew();
                    rs.setField("MemoID", CurrMemoID);
                } else {
                    rs.edit();
                }
                shownNote_.store(rs, typedNote());
            },
            [this] { cmdCancelEdit_Click(); },
            [this] { return "the note \"" + txtTitle->text().toStdString() + "\""; }, {&shownNote_}, words))
        return false;
    if (CurrMemoID == ItemMemoID)
        lblProdMemo->setText(txtTitle->text());
    // The list is sorted by title, which may have changed, so it is read again. That clears the
    // selection; selectMemo restores it and makes showNote take the stored values as the new
    // snapshot.
    FillMemoList(db);
    selectMemo(CurrMemoID);
    browse();
    core::SetSeekmillState(false);
    return true;
}

void frmMemoAddEditSelect::selectMemo(std::int32_t memoId)
{
    // findData gives -1 for an id that is not listed, and the display then stays as it is.
    const int index = lstMemos->findData(memoId);
    if (index < 0)
        return;
    lstMemos->setCurrentIndex(index);
    lstMemos_Click();
}

void frmMemoAddEditSelect::cmdCancelEdit_Click()
{
    // browse comes first so that the reload below runs with txtMemo disabled and is not taken for
    // typing. Without a selection, as when a new note was begun with none chosen, Form_Activate
    // starts over.
    browse();
    if (lstMemos->currentIndex() < 0)
        Form_Activate();
    else
        lstMemos_Click();
}

void frmMemoAddEditSelect::cmdSetMemo_Click()
{
    if (CurrMemoID == -1)
        return;
    // An existing link row is redirected to the shown note and a row is added only when there is
    // none, so setting a second note replaces the first.
    auto rs = catDb().openRecordset("SELECT * FROM tblXmemo WHERE ProductID = ?", {dao::Value(itemProductId())});
    if (rs.eof()) {
        rs.addNew();
        rs.setField("ProductID", itemProductId());
    } else {
        rs.edit();
    }
    rs.setField("MemoId", CurrMemoID);
    rs.update();
    rs.close();
    // Follows the update, so a write that fails with an exception leaves the dialog's idea of the
    // tied note unchanged.
    ItemMemoID = CurrMemoID;
    cmdDelMemo->setEnabled(true);
    cmdViewMemo->setEnabled(true);
    lblProdMemo->setText(lstMemos->currentText());
    markItemNote(true);
    core::SetSeekmillState(false);
}

void frmMemoAddEditSelect::cmdDelMemo_Click()
{
    // Removes the item's link rows only; the note stays in tblMemo and can still be used by other
    // items.
    auto rs = catDb().openRecordset("SELECT * FROM tblXmemo WHERE ProductID = ?", {dao::Value(itemProductId())});
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
    rs.close();
    markItemNote(false);
    ItemMemoID = -1;
    lblProdMemo->clear();
    cmdDelMemo->setEnabled(false);
    cmdViewMemo->setEnabled(false);
    core::SetSeekmillState(false);
}

void frmMemoAddEditSelect::cmdViewMemo_Click()
{
    selectMemo(ItemMemoID);
}

void frmMemoAddEditSelect::cmdDeleteNote_Click()
{
    dao::Database& db = catDb();
    {
        auto links = db.openRecordset("SELECT * FROM tblXmemo WHERE MemoId = ?", {dao::Value(CurrMemoID)});
        int count = 0;
        bool otherItem = false;
        for (; !links.eof(); links.moveNext()) {
            ++count;
            // Ends up describing the last link read, which matters only when there is exactly one.
            // With item 9 current, a single link from item 7 gives count 1 and otherItem true,
            // hence the second question; links from 7 and 9 give count 2 and the first question,
            // whatever otherItem holds.
            otherItem = links.field("ProductID").toInt() != itemProductId();
        }
        if (count > 0) {
            const char* question = count > 1 ? "This note is used by more than one item record; Delete anyway"
                                   : otherItem ? "Note used by item other than the selected; Delete anyway"
                                               : "Delete note from this item";
            if (ui::msgBox(question, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2) != ui::Answer::Yes)
                return;
            // Counting left the recordset at its end. The links go before the note, so a failure
            // in between leaves a note without links instead of links to a note that is gone.
            links.moveFirst();
            for (; !links.eof(); links.moveNext())
                links.deleteRecord();
            core::SetSeekmillState(false);
        }
    }
    auto note = db.openRecordset("SELECT * FROM tblMemo WHERE MemoID = ?", {dao::Value(CurrMemoID)});
    if (!note.eof())
        note.deleteRecord();
    note.close();
    Form_Activate();
}

void frmMemoAddEditSelect::cmdHelpNotes_Click()
{
    core::ShowHelpTopic(HelpContext);
}

bool frmMemoAddEditSelect::notePending() const
{
    if (!txtMemo->isEnabled())
        return false;
    // The second test covers a new note whose first save failed after its number was taken:
    // CurrMemoID is set, but there is no snapshot to compare with, so any text counts as unsaved.
    if (CurrMemoID == -1 || !shownNote_.holds())
        return !txtTitle->text().isEmpty() || !txtMemo->toPlainText().isEmpty();
    return !shownNote_.changed(typedNote()).empty();
}

bool frmMemoAddEditSelect::mayLeave()
{
    if (core::globals().ProgramEnding || !notePending())
        return true;
    return core::CheckSave(
        "Note Edit",
        [this] {
            // reject gets here without passing through a guarded slot, so exceptions from the save
            // are caught on the spot; false then tells CheckSave that the note was not saved.
            try {
                return SaveMemo();
            } catch (const std::exception& e) {
                core::reportError(e);
                return false;
            }
        },
        [this] { browse(); });
}

void frmMemoAddEditSelect::cmdExit_Click()
{
    if (mayLeave())
        hide();
}

void frmMemoAddEditSelect::reject()
{
    // Escape arrives here, and so does the close box by way of QDialog::closeEvent, so both pass
    // the same check as Back.
    if (mayLeave())
        QDialog::reject();
}

}  // namespace orv::items
