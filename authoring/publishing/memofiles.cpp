/*
 * Writes the memo texts of a list of products into a run of memo files and notes in MemoCache
 * where each text lies. A memo shared by several products is written once, and the later products
 * get a copy of its entry. A new file is begun when the next text would pass the limit, and the
 * offsets start again at 0. Errors during the writing are handed to failBuild.
 */
#include "authoring/publishing/memofiles.h"

#include <limits>
#include <memory>
#include <unordered_map>

#include "authoring/base/fieldvalues.h"
#include "platform/text/codepage.h"

namespace orv::publishing {

namespace {

const std::string LostMemo = "Lost The Memo Record" + std::string(16, '!');

std::string noteText(InternetFileBuilder& b, std::int32_t memoId)
{
    const dao::Recordset note = b.BuildDb.openRecordset("SELECT * FROM tblMemo WHERE MemoId = ?",
                                                        {dao::Value(memoId)}, dao::RecordsetType::Snapshot);
    // A link to a memo that is gone gives this notice as the text, so the product still gets an
    // entry and the build goes on.
    if (note.eof())
        return LostMemo;
    return core::textOf(note, "MemoText");
}

}  // namespace

void WriteMemoFiles(InternetFileBuilder& b, const std::vector<std::int32_t>& productIds)
{
    b.MemoCache.clear();
    // Holds an index, not a pointer, because MemoCache may move its entries as it grows.
    std::unordered_map<std::int32_t, std::size_t> written;  // MemoID -> its first entry
    std::unique_ptr<PageFile> file;
    std::string fileName;
    std::int64_t position = 0;
    try {
        for (const std::int32_t productId : productIds) {
            const std::optional<std::int32_t> link = b.memoIdOf(productId);
            if (!link)
                continue;
            const std::int32_t memoId = *link;
            if (const auto found = written.find(memoId); found != written.end()) {
                // Copied out before the push_back, which may reallocate the vector the entry comes
                // from.
                MemoEntry copy = b.MemoCache[found->second];
                copy.ProductID = productId;
                b.MemoCache.push_back(std::move(copy));
                continue;
            }
            const std::string text = noteText(b, memoId);
            // Offsets count Windows-1252 bytes, so the length is taken after conversion and not
            // from the text as held.
            const auto length = static_cast<std::int64_t>(text::toCp1252(text).size());
            // Checked only while a file is open, so a memo longer than the limit still goes out,
            // at the start of a file of its own.
            if (file && position + length > MemoFileLimit) {
                file->close();
                file.reset();
                position = 0;
            }
            if (!file) {
                fileName = recordset::baseName('M', takeNumber(b.MemoFileNumber));
                file = std::make_unique<PageFile>(b, std::string(recordset::tree::MemoFiles) + "\\" + fileName);
            }
            // Entries hold 32-bit offsets; this check keeps the casts below within range, line end
            // included.
            if (position + length + 2 > std::numeric_limits<std::int32_t>::max())
                throw BuildError("The memo file " + fileName + " would pass 2 GB");
            file->page().line(text);
            written.emplace(memoId, b.MemoCache.size());
            // The end offset is exclusive and leaves out the two bytes of the line end: a first
            // memo of 10 bytes gets 0 to 10, and the next starts at 12.
            b.MemoCache.push_back(MemoEntry{productId, memoId, static_cast<std::int32_t>(position),
                                            static_cast<std::int32_t>(position + length), fileName});
            position += length + 2;
        }
        if (file)
            file->close();
    } catch (const std::exception& e) {
        failBuild(b, e);
    }
}

void WriteMemoFiles(InternetFileBuilder& b, dao::Recordset& items)
{
    std::vector<std::int32_t> productIds;
    // Guards moveFirst, which needs a row to go to. The second moveFirst hands the recordset back
    // at its first row instead of at its end.
    if (items.recordCount() > 0) {
        for (items.moveFirst(); !items.eof(); items.moveNext())
            productIds.push_back(core::intOf(items, "ProductID"));
        items.moveFirst();
    }
    WriteMemoFiles(b, productIds);
}

}  // namespace orv::publishing
