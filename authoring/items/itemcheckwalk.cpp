// The item editor's part in the main window's pre-publication check walk:
// the image and keyword tests over the items of the current category, the
// presentation of a failing item with the check panel at the editor's right
// edge, and the keyword check the author starts in the editor.

#include <optional>

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemchecks.h"
#include "authoring/settings/frmutilities.h"
#include "platform/ui/prompter.h"

namespace orv::items {

void frmProductAddEdit::connectChecks()
{
    const std::pair<QPushButton*, const char*> tips[] = {
        {cmdNextMissingImage, "find next missing image"},
        {cmdImageCheckCancel, "cancel image checks"},
        {cmdCheckProductKwds, "check keywords in this category"},
        {cmdNextProdCheck, "show next missing or use of keyword"},
        {cmdCancelKwdChecks, "cancel keyword checks"},
        {cmdNextWdUse, "next use of keyword"},
    };
    for (const auto& [button, tip] : tips)
        button->setToolTip(QString::fromUtf8(tip));
    grpKwdChecks->setToolTip(QStringLiteral("check keywords panel"));
    connect(cmdNextMissingImage, &QPushButton::clicked, this, &frmProductAddEdit::cmdNextMissingImage_Click);
    connect(cmdImageCheckCancel, &QPushButton::clicked, this, &frmProductAddEdit::cmdImageCheckCancel_Click);
    connect(cmdCheckProductKwds, &QPushButton::clicked, this, &frmProductAddEdit::cmdCheckProductKwds_Click);
    connect(cmdNextProdCheck, &QPushButton::clicked, this, &frmProductAddEdit::cmdNextProdCheck_Click);
    connect(cmdCancelKwdChecks, &QPushButton::clicked, this, &frmProductAddEdit::cmdCancelKwdChecks_Click);
    connect(cmdNextWdUse, &QPushButton::clicked, this, &frmProductAddEdit::cmdNextWdUse_Click);
}

// Lists the current category's items for a walk; a database error is shown
// and the walk goes over what could be listed.
void frmProductAddEdit::listCategoryForCheck(dao::Database& db)
{
    // The flag covers the fill alone. The catch lies between setting and clearing it, so a listing
    // that fails still gets it cleared.
    SelSkip = true;
    try {
        FillCategoryItemList(db, *lstProductID, categories::CurrentRange().CurrentRangeID);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    SelSkip = false;
}

// ---------------------------------------------------------------------------
// Images

bool frmProductAddEdit::UtilCheckImages(int ChkVal)
{
    dao::Database& db = core::catDb();
    // The list is filled before the index is reset, because the walk works on row numbers of
    // lstProductID.
    listCategoryForCheck(db);
    return StartImageCheck(db, ChkVal);
}

// Puts the walk before the first row and keeps the thumbnail option for the presses that follow.
// True means the walk ran to the end, false that it stopped at a failing item, the opposite sense
// of nextKeywordFailure.
bool frmProductAddEdit::StartImageCheck(dao::Database&, int ChkVal)
{
    ImgCheckIndex = -1;
    ImgCheckMatThumbs = ChkVal == 1;
    return FindNextMissingImage();
}

bool frmProductAddEdit::imagesPresentAt(int index, CategoryImageCheck& check)
{
    try {
        return check.present(core::itemData(*lstProductID, index));
    } catch (const std::exception&) {
        // An item the test cannot read is shown to the author.
        return false;
    }
}

// Tests the item at ImgCheckIndex on its own, with a check made for this one call, so files
// changed since the walk stopped there are seen. Failing to build the check counts as missing
// images, like a failed read in imagesPresentAt.
bool frmProductAddEdit::ItemImagesPresent()
{
    const categories::CurrentRangeState& range = categories::CurrentRange();
    try {
        CategoryImageCheck check(core::catDb(), range.CurrentRangeID, range.CurrentRangePath, ImgCheckMatThumbs);
        return imagesPresentAt(ImgCheckIndex, check);
    } catch (const std::exception&) {
        return false;
    }
}

bool frmProductAddEdit::FindNextMissingImage()
{
    // The category's rows and folder listings are read once for this run;
    // the author may change files before the next press.
    const categories::CurrentRangeState& range = categories::CurrentRange();
    std::optional<CategoryImageCheck> check;
    try {
        check.emplace(core::catDb(), range.CurrentRangeID, range.CurrentRangePath, ImgCheckMatThumbs);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // The index moves before the test, so a press resumes behind the item last shown: from -1 with
    // a failure in row 2, the loop tests 0, 1 and 2 and stops, and the next press begins at 3.
    // Without a check object the next row counts as failing, so the walk does not run past
    // untested items.
    for (++ImgCheckIndex; ImgCheckIndex < lstProductID->count(); ++ImgCheckIndex) {
        if (!check || !imagesPresentAt(ImgCheckIndex, *check)) {
            lstProductID->setCurrentRow(ImgCheckIndex);
            return false;
        }
    }
    // Reached when no row is left, which is at once for an empty list. The keyword button that
    // UtilShowImageProb disabled is enabled again, and the main window takes the editor's place.
    cmdNextMissingImage->hide();
    cmdImageCheckCancel->hide();
    cmdCheckProductKwds->setEnabled(true);
    NormalWidth();
    hide();
    core::ShowLoadedMainWindow();
    return true;
}

void frmProductAddEdit::ShowImageCheckButtons()
{
    cmdNextMissingImage->show();
    cmdImageCheckCancel->show();
    lstProductID->setCurrentRow(ImgCheckIndex);
}

void frmProductAddEdit::UtilShowImageProb()
{
    Show();
    core::HideLoadedMainWindow();
    CheckWidth();
    grpImageChecks->show();
    CmdExit->setEnabled(false);
    // The keyword walk moves the selection in the same list, so its button stays disabled until
    // the image walk ends or is cancelled.
    cmdCheckProductKwds->setEnabled(false);
    QCoreApplication::processEvents();
    ShowImageCheckButtons();
}

void frmProductAddEdit::cmdNextMissingImage_Click()
{
    // Moving on changes the selected row, so an edited item goes through CheckSave first. When
    // that returns false the walk stays at this item and ImgCheckIndex is unchanged.
    if (ProductChanged && !CheckSave())
        return;
    FindNextMissingImage();
}

void frmProductAddEdit::cmdImageCheckCancel_Click()
{
    // isHidden reads the button's own state and so tells whether a walk is under way. It has to be
    // asked before the hide below, or the main window would not be told of the cancel.
    if (!cmdNextMissingImage->isHidden())
        core::CancelMainWindowChecks();
    cmdNextMissingImage->hide();
    cmdImageCheckCancel->hide();
    cmdCheckProductKwds->setEnabled(true);
    NormalWidth();
}

// ---------------------------------------------------------------------------
// Keywords

int frmProductAddEdit::CountInheritedWords(std::int32_t RangeID, std::int16_t WdType)
{
    return items::CountInheritedWords(core::catDb(), RangeID, WdType);
}

bool frmProductAddEdit::CheckProductKeywording(std::int32_t ProductID)
{
    return items::CheckProductKeywording(core::catDb(), ProductID, categories::CurrentRange().CurrentRangeID);
}

bool frmProductAddEdit::CheckProductKeywordCount(std::int32_t ProductID)
{
    return items::CheckProductKeywordCount(core::catDb(), ProductID, categories::CurrentRange().CurrentRangeID);
}

bool frmProductAddEdit::nextKeywordFailure()
{
    for (++KeywordCheckIndex; KeywordCheckIndex < lstProductID->count(); ++KeywordCheckIndex) {
        const std::int32_t product = core::itemData(*lstProductID, KeywordCheckIndex);
        // True is what remains when the test below throws. KeywordCheckCounts picks the test: word
        // counts when set, missing Product or Area words otherwise.
        bool fails = true;
        try {
            fails = KeywordCheckCounts ? CheckProductKeywordCount(product) : CheckProductKeywording(product);
        } catch (const std::exception&) {
            // An item the test cannot read is shown to the author.
        }
        if (fails) {
            lstProductID->setCurrentRow(KeywordCheckIndex);
            return true;
        }
    }
    return false;
}

bool frmProductAddEdit::UtilCheckKeywords()
{
    listCategoryForCheck(core::catDb());
    KeywordCheckCounts = false;
    KeywordCheckIndex = -1;
    return nextKeywordFailure();
}

bool frmProductAddEdit::UtilCheckKeywordCounts()
{
    listCategoryForCheck(core::catDb());
    KeywordCheckCounts = true;
    KeywordCheckIndex = -1;
    return nextKeywordFailure();
}

void frmProductAddEdit::UtilShowKeyWordProblem()
{
    Show();
    core::HideLoadedMainWindow();
    CheckWidth();
    grpKwdChecks->show();
    QCoreApplication::processEvents();
    lstProductID->setCurrentRow(KeywordCheckIndex);
    cmdCheckProductKwds->hide();
    cmdNextProdCheck->show();
    cmdCancelKwdChecks->show();
    // These flags decide where the walk leads: its end returns to the main window, and a cancel
    // also cancels the main window's checks.
    KeywordCheckFromEditor = false;
    KeywordCheckFromMain = true;
}

void frmProductAddEdit::cmdCheckProductKwds_Click()
{
    cmdCheckProductKwds->hide();
    cmdNextProdCheck->show();
    cmdCancelKwdChecks->show();
    KeywordCheckIndex = -1;
    // Set before the call below, since a list without a failing item finishes there at once, and
    // the flag then selects the message instead of the return to the main window.
    KeywordCheckFromEditor = true;
    cmdNextProdCheck_Click();
}

void frmProductAddEdit::cmdNextProdCheck_Click()
{
    if (nextKeywordFailure())
        return;
    cmdNextProdCheck->hide();
    cmdCancelKwdChecks->hide();
    cmdCheckProductKwds->show();
    if (KeywordCheckFromEditor) {
        ui::msgBox("Product KeyWord Checks Complete");
        return;
    }
    hide();
    core::ShowLoadedMainWindow();
    KeywordCheckFromMain = false;
}

void frmProductAddEdit::cmdCancelKwdChecks_Click()
{
    // The panel serves two walks, and the buttons tell which one is cancelled: the next use of a
    // word belongs to the utilities form, the next failing item to the main window unless the
    // editor started it. Both questions come before the buttons are hidden.
    if (!cmdNextWdUse->isHidden())
        core::Form<utilities::FrmUtilities>().DoCancelChecks();
    if (!KeywordCheckFromEditor && !cmdNextProdCheck->isHidden())
        core::CancelMainWindowChecks();
    cmdNextWdUse->hide();
    cmdNextProdCheck->hide();
    cmdCancelKwdChecks->hide();
    cmdCheckProductKwds->show();
    NormalWidth();
}

void frmProductAddEdit::cmdNextWdUse_Click()
{
    NormalWidth();
    grpKwdChecks->hide();
    cmdNextWdUse->hide();
    cmdCancelKwdChecks->hide();
    cmdCheckProductKwds->show();
    core::Form<utilities::FrmUtilities>().NextWordUse();
}

}  // namespace orv::items
