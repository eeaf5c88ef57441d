// The document and download checks of the Publish panel: a scan of
// tblDocument or tblDownloadFiles in table order that stops at the first
// registered file missing from the catalogue's Documents or Download
// directory, where the author repairs (attachments/missingfiles.h) or
// cancels; a repair goes on from there.
//
// Invariants:
//  (1) While a scan runs or stands at a missing file, the rest of the
//      Publish panel is locked and grpDocChecks is coloured; every end
//      (complete, cancelled, failed) unlocks it and gives grpDocChecks its
//      usual colour.
//  (2) The cancel closes the recordset at once; the scan, which sees the
//      flag right after its yield, never touches the recordset again.

#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include "authoring/attachments/attachments.h"
#include "authoring/attachments/missingfiles.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/paths/paths.h"

namespace orv::mainwindow {

namespace {

constexpr std::int16_t EscapeDocumentChecks = 17;

// The window as the two repairs see it.
class DocCheckRepairs final : public attachments::MissingFileWalk {
public:
    explicit DocCheckRepairs(Frm_Select_a_Range& w) : w_(w) {}
    void setRepairButtonsEnabled(bool on) override
    {
        w_.cmdFindFile->setEnabled(on);
        w_.cmdDeleteReferences->setEnabled(on);
    }
    void showBusy() override { w_.setCursor(Qt::WaitCursor); }
    void DoChecksOfDocs() override { w_.DoChecksOfDocs(); }

private:
    Frm_Select_a_Range& w_;
};

// True when the registered file is a file in the directory. A stored name
// that would leave the directory counts as missing, so the author sees it.
bool registeredFileThere(const std::string& directory, const dao::Recordset& row)
{
    const std::string name = row.isNull("FileName") ? std::string() : row.field("FileName").toText();
    try {
        return paths::isFile(attachments::storedFilePath(directory, name));
    } catch (const paths::PathError&) {
        return false;
    }
}

}  // namespace

void Frm_Select_a_Range::buildDocCheckPanel()
{
    grpDocChecks = core::panel(grpSearchTables, "grpDocChecks");
    auto* grid = new QGridLayout(grpDocChecks);
    grid->addWidget(cmdCheckDocuments, 0, 0);
    grid->addWidget(cmdCheckDownloads, 0, 1);
    grid->addWidget(cmdFindFile, 1, 0);
    grid->addWidget(cmdDeleteReferences, 1, 1);
    grid->addWidget(cmdCanDocsAndDownloads, 2, 0, 1, 2);
    grid->addWidget(lblDocAndDownloadError, 3, 0, 1, 2);
}

void Frm_Select_a_Range::cmdCheckDocuments_Click()
{
    startDocCheck(true);
}

void Frm_Select_a_Range::cmdCheckDownloads_Click()
{
    startDocCheck(false);
}

void Frm_Select_a_Range::startDocCheck(bool documents)
{
    if (walkStepRunning_)
        return;
    Text1->clear();
    CancelChecks = false;
    lblDocAndDownloadError->clear();
    try {
        DocCheckRs = core::catDb().openRecordset(documents ? "SELECT * FROM tblDocument"
                                                           : "SELECT * FROM tblDownloadFiles",
                                                 dao::RecordsetType::Dynaset);
        if (DocCheckRs.eof()) {
            lblDocAndDownloadError->setPlainText(documents ? QStringLiteral("Document Checks Complete")
                                                           : QStringLiteral("Download Checks Complete"));
            return;
        }
    } catch (const std::exception& e) {
        Text1->setText(core::qs(core::errorInfoOf(e).numberFirst()));
        return;
    }
    DisablePublishPanel();
    cmdCanDocsAndDownloads->setEnabled(true);
    setSystemPanelColour(*grpProgress);
    setPanelColour(*grpDocChecks, BusyPanelColour);
    std::string dir = core::catalogueDirectory();
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    DocCheckDir = dir + (documents ? "Documents\\" : "Download\\");
    DocCheckIsDocument = documents;
    EscapeAction = EscapeDocumentChecks;
    KeyPreview = true;
    {
        // The scan yields once per row; no walk step starts meanwhile.
        const QScopedValueRollback running(walkStepRunning_, true);
        DoChecksOfDocs();
    }
    KeyPreview = false;
}

bool Frm_Select_a_Range::FindNextMissingFile()
{
    while (!DocCheckRs.eof()) {
        if (!registeredFileThere(DocCheckDir, DocCheckRs))
            return false;
        DocCheckRs.moveNext();
        QCoreApplication::processEvents();
        if (CancelChecks)
            return true;
    }
    return true;
}

void Frm_Select_a_Range::DoChecksOfDocs()
{
    try {
        if (!FindNextMissingFile()) {
            const std::string name =
                DocCheckRs.isNull("FileName") ? std::string() : DocCheckRs.field("FileName").toText();
            lblDocAndDownloadError->setPlainText(
                core::qs(name + "\r\n" +
                         (DocCheckIsDocument ? " Missing from Documents Directory" : " Missing from Downloads Directory")));
            lblDocAndDownloadError->setFocus(Qt::OtherFocusReason);
            cmdFindFile->setEnabled(true);
            cmdDeleteReferences->setEnabled(true);
            setCursor(Qt::ArrowCursor);
            KeyPreview = false;
            return;
        }
        // Back at the catalogue level, whose lists are read again.
        SelectCatalogueLevel(core::catDb(), *this);
    } catch (const std::exception& e) {
        docCheckFailed(e);
        return;
    }
    if (!CancelChecks) {
        lblDocAndDownloadError->setPlainText(DocCheckIsDocument ? QStringLiteral("Document Checks Complete")
                                                                : QStringLiteral("Download Checks Complete"));
        DocCheckRs.close();
    }
    EnablePublishPanel();
    setSystemPanelColour(*grpDocChecks);
}

void Frm_Select_a_Range::cmdFindFile_Click()
{
    if (!DocCheckRs.isOpen())
        return;
    DocCheckRepairs repairs(*this);
    attachments::FindMissingFile(DocCheckDir, DocCheckRs, repairs);
}

void Frm_Select_a_Range::cmdDeleteReferences_Click()
{
    if (!DocCheckRs.isOpen())
        return;
    DocCheckRepairs repairs(*this);
    try {
        attachments::DeleteMissingFileUse(core::catDb(), DocCheckRs, repairs, DocCheckIsDocument);
    } catch (const std::exception& e) {
        docCheckFailed(e);
    }
}

void Frm_Select_a_Range::cmdCanDocsAndDownloads_Click()
{
    lblDocAndDownloadError->setPlainText(QStringLiteral("Checks Cancelled"));
    CancelChecks = true;
    ResumeParked = false;
    DocCheckRs.close();
    EnablePublishPanel();
    setSystemPanelColour(*grpDocChecks);
}

void Frm_Select_a_Range::docCheckFailed(const std::exception& e)
{
    const std::string text = core::errorInfoOf(e).numberFirst();
    CancelChecks = true;
    DocCheckRs.close();
    KeyPreview = false;
    EnablePublishPanel();
    setSystemPanelColour(*grpDocChecks);
    Text1->setText(core::qs(text));
}

}  // namespace orv::mainwindow
