/*
 * Adds, lists, views and unlinks the documents of the catalogue, a category or an item. Adding
 * runs in two phases: first the questions to the author, which settle the stored name and what
 * must be done with the file, then a short phase that places the file and writes the record and
 * link in one transaction. After a link is added or removed the host's list is filled again from
 * the database, so the list always follows the tables. The level chooses the link table, the owner
 * and the buttons throughout.
 */
#include "authoring/attachments/documents.h"

#include <vector>

#include "authoring/attachments/detail.h"
#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/core/errorinfo.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::attachments {

namespace {

using detail::MaxStoredName;
using detail::refuseName;
using detail::tell;

// Selecting the first entry raises the list's click, so it is done only after every entry is in.
// With no entries nothing is selected and the level's buttons are disabled.
void fillDocuments(dao::Database& db, DocumentHost& host, AttachLevel level, std::int32_t owner)
{
    host.clearDocuments();
    bool any = false;
    for (const auto& [name, docId] : detail::linkedRecords(db, detail::DocumentLinks, level, owner)) {
        host.addDocument(name, docId);
        any = true;
    }
    if (any)
        host.selectDocument(0);
    host.setDocumentButtonsEnabled(level, any);
}

void refill(dao::Database& db, DocumentHost& host, AttachLevel level)
{
    switch (level) {
    case AttachLevel::Catalogue: FillCatalogueDocuments(db, host); break;
    case AttachLevel::Category: FillRangeDocuments(db, host); break;
    case AttachLevel::Item: FillProductDocuments(db, host); break;
    }
}

const char* const CopyingQuestion =
    "This HTML document may contain links to images and other files.\r\n"
    "If you proceed the document will be copied into the\r\n"
    "\\documents sub-directory of your catalog, but images and \r\n"
    "linked files will not be, and jumps to will not work.\r\n"
    "\r\n"
    "It is recommended that you move this document and all\r\n"
    "linked files into the \\documents directory of your catalog \r\n"
    "and save the document to your catalog from there \r\n"
    "\r\n"
    "See also Tips regarding creating and adding HTML files in Help. \r\n"
    "\r\n"
    "Continue adding the document?";

// The stored name of a file copied into `selDir` (a folder at or below
// docDir, "." for docDir itself) under `name`: the folder's path below
// docDir, "/" and the name.
std::string copiedName(const std::string& docDir, const std::string& selDir, const std::string& name)
{
    if (selDir == ".")
        return name;
    // For manuals\2004 below Documents and range.htm the relative path is manuals\2004\range.htm,
    // and only the last separator is changed, giving manuals\2004/range.htm. Later lookups compare
    // this exact text with FileName, so the mixed form has to be kept.
    const auto placed = relativeInside(docDir, selDir + "\\" + name);
    if (!placed)
        refuseName();
    const auto cut = placed->find_last_of('\\');
    if (cut == std::string::npos)
        return *placed;
    return placed->substr(0, cut) + "/" + placed->substr(cut + 1);
}

void addDocumentFile(dao::Database& db, DocumentHost& host, AttachLevel level, DocumentQuestions& ask)
{
    if (level == AttachLevel::Category && host.topCategoryText().empty()) {
        tell("Select A Category Before adding Document files");
        return;
    }

    ui::FileRequest request;
    request.filter = level == AttachLevel::Item
                         ? "HTML FILES (*.HTM,*.HTML) IMAGES (*.JPG)| *.HTM;*.HTML;*.JPG;|SOUNDS(*.WAV)|*.WAV"
                         : "HTML FILES (*.HTM,*.HTML) IMAGES ( *.JPG)| *.HTM;*.HTML;*.JPG";
    const auto chosen = ui::prompter().file(request);
    if (!chosen || chosen->fullPath.empty())
        return;
    const std::string source = chosen->fullPath;
    const std::string title = paths::fileName(source);

    const std::string docDir = documentsDirectory();
    // Empty when the file lies outside Documents. This one result decides whether the file is
    // copied, whether a folder may be chosen and how the stored name is formed.
    const auto inside = relativeInside(docDir, source);
    if (!inside) {
        // Lower case makes RANGE.HTM count as HTML too. Only pages can lose their images and links
        // by being copied, so JPG and WAV files skip the question.
        const std::string extension = text::toLower(core::GetExtension(title));
        if (extension == "htm" || extension == "html") {
            ui::MessageRequest q;
            q.text = CopyingQuestion;
            q.title = "Copying Document Files";
            q.buttons = ui::Buttons::YesNo;
            q.icon = ui::Icon::Question;
            // The second button is No, so a hasty Enter does not start the copy.
            q.defaultButton = 2;
            if (ui::prompter().message(q) != ui::Answer::Yes)
                return;
        }
    }

    std::string working = title;
    std::string renamedInside;  // the stored name of an inside file given a new name
    if (detail::nameNeedsRename(working)) {
        auto renamed = ask.renameFile(working);
        if (!renamed)
            return;
        working = *renamed;
        // The dialog's answer is checked again here, because the name is about to become part of a
        // path.
        if (!paths::isSafeComponent(working))
            refuseName();
        if (inside) {
            const auto cut = inside->find_last_of("\\/");
            renamedInside = (cut == std::string::npos ? std::string() : inside->substr(0, cut + 1)) + working;
        }
    }

    const auto selDir = ask.previewForAdd(source, !inside);
    if (!selDir)
        return;

    std::int32_t docId = 0;
    std::string stored;
    // What the write below does with the file: nothing (a recorded one
    // kept), copy it in, or rename it inside Documents.
    enum class FileStep { None, Copy, Rename } step = FileStep::None;
    bool newRecord = false;
    // Runs again only when an outside file meets a recorded name and the author types a new one;
    // that name lands in working and goes through the length check and lookup afresh. An inside
    // file leaves on the first pass.
    for (;;) {
        if (!inside)
            stored = copiedName(docDir, *selDir, working);
        else
            stored = renamedInside.empty() ? *inside : renamedInside;

        // Measured on the whole stored name, folder included, so a short title in a deep folder
        // can still be refused.
        if (stored.size() > MaxStoredName) {
            tell("The document path and filename :-\r\n" + stored + "\r\nis too long for database", ui::Icon::Critical,
                 "Add Document");
            return;
        }
        const std::string target = storedFilePath(docDir, stored);

        auto rows = db.openRecordset("SELECT * FROM tblDocument WHERE FileName = ?", {dao::Value(stored)},
                                     dao::RecordsetType::Snapshot);
        if (rows.eof()) {
            newRecord = true;
            // An outside file is copied in; an inside one already lies where its record will
            // point, so it is touched only when it was renamed.
            step = !inside ? FileStep::Copy : renamedInside.empty() ? FileStep::None : FileStep::Rename;
            break;
        }

        // The name is already recorded, so the existing record is linked and no second row is made
        // for it.
        docId = rows.field("DocID").toInt();
        if (inside) {
            if (!renamedInside.empty())
                step = FileStep::Rename;
            break;
        }
        const auto outcome = detail::settleRecordedFile(source, target, stored, ask, working);
        if (outcome == detail::RecordedFile::Stop)
            return;
        if (outcome == detail::RecordedFile::Keep)
            break;
        if (!paths::isSafeComponent(working))
            refuseName();
    }

    // The owner's row, the record and the link in one transaction: an owner
    // another author deleted gets nothing (OwnerGone, rolled back), and the
    // file put in place for it is taken away again, as it is when the write
    // fails.
    {
        const std::int32_t owner = detail::linkOwner(host, level);
        // Declared before the transaction so that it is destroyed after it: on a failure the write
        // is rolled back first and the file is taken away next.
        detail::PlacedFile placed(step == FileStep::Copy     ? detail::PlacedFile::Step::Copy
                                  : step == FileStep::Rename ? detail::PlacedFile::Step::Rename
                                                             : detail::PlacedFile::Step::None,
                                  source, storedFilePath(docDir, stored));
        dao::Transaction write(db);
        detail::requireOwner(db, level, owner);
        if (newRecord) {
            // Opened again because the earlier lookup was a read-only snapshot; this recordset can
            // take the new row.
            auto rows = db.openRecordset("SELECT * FROM tblDocument WHERE FileName = ?", {dao::Value(stored)});
            // The number is taken inside the transaction, together with the row that uses it, and
            // only when a new record is really needed.
            docId = schema::Params(db).take(schema::params::DocNumber);
            rows.addNew();
            rows.setField("DocID", docId);
            rows.setField("FileName", stored);
            rows.update();
        }
        const auto kind = docKindOf(stored);
        detail::addLink(db, detail::DocumentLinks, level, owner, docId,
                        [kind](dao::Recordset& link) { link.setField("DocType", static_cast<int>(kind)); });
        // kept() must follow the commit. Were it called earlier, a failing commit would leave a
        // file in place that no record names.
        write.commit();
        placed.kept();
    }

    refill(db, host, level);
    // The database gives the list no fixed order, so the new entry is found by its stored name. If
    // no text matches, the first entry stays selected.
    for (int i = 0; i < host.documentCount(); ++i) {
        if (host.documentText(i) == stored) {
            host.selectDocument(i);
            break;
        }
    }
}

}  // namespace

void AddDocumentFile(dao::Database& db, DocumentHost& host, AttachLevel level, DocumentQuestions& ask)
{
    try {
        addDocumentFile(db, host, level, ask);
    } catch (const core::OwnerGone& gone) {
        // By now the stack has unwound, so the transaction and the placed file are already undone
        // before any box waits for the author.
        tell(gone.refusal("document", "window"));
        categories::TellCategoryGone(gone);
    } catch (const std::exception& e) {
        tell(core::errorInfoOf(e).descriptionFirst());
    }
}

void DeleteDocumentLink(dao::Database& db, DocumentHost& host, AttachLevel level)
{
    const int index = host.documentIndex();
    if (index < 0)
        return;
    // Finds the link by document and owner together, so the same document stays linked to other
    // categories or items. No row means the link has already gone, and the list is left as it is.
    auto link = detail::openLink(db, detail::DocumentLinks, level, detail::linkOwner(host, level), host.documentId(index));
    if (link.eof())
        return;
    link.deleteRecord();
    link.close();
    refill(db, host, level);
}

void ViewDocument(dao::Database& db, DocumentHost& host, AttachLevel level, DocumentQuestions& ask)
{
    const int index = host.documentIndex();
    if (index < 0)
        return;
    // The path is built from the name in the table rather than from the list's text, so a record
    // deleted meanwhile shows nothing.
    auto rs = db.openRecordset("SELECT FileName FROM tblDocument WHERE DocID = ?", {dao::Value(host.documentId(index))},
                               dao::RecordsetType::Snapshot);
    if (rs.eof())
        return;
    const std::string stored = rs.field("FileName").isNull() ? std::string() : rs.field("FileName").toText();
    std::string path;
    try {
        path = storedFilePath(documentsDirectory(), stored);
    } catch (const std::exception& e) {
        // A stored name that leaves Documents is never opened.
        tell(core::errorInfoOf(e).descriptionFirst());
        return;
    }
    if (paths::isFile(path))
        ask.showDocument(path);
    else
        tell("Document " + stored + " Missing from database\r\nUse checkdocuments in build tab to repair the database");
}

void FillCatalogueDocuments(dao::Database& db, DocumentHost& host)
{
    // The catalogue's link table has no owner column, so this 0 is never used in the query.
    fillDocuments(db, host, AttachLevel::Catalogue, 0);
}

void FillRangeDocuments(dao::Database& db, DocumentHost& host)
{
    fillDocuments(db, host, AttachLevel::Category, categories::CurrentRange().CurrentRangeID);
}

void FillProductDocuments(dao::Database& db, DocumentHost& host)
{
    // A link just added appears here when currentProductId names the same item as
    // selectedProductId, which linkOwner uses for writing.
    fillDocuments(db, host, AttachLevel::Item, host.currentProductId());
}

}  // namespace orv::attachments
