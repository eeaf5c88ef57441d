/*
 * Supplies the scripted answers and the small file and database helpers that the attachment tests
 * share. Each question method first notes what it was asked and then hands out the next queued
 * answer, so a test can check the questions as well as their effect. A question that finds its
 * queue empty gets a fallback and no error; for the optional answers that is no value, which the
 * tests also use as a cancel.
 */
#include "authoring/attachments/tests/fixture.h"

#include "authoring/categories/currentrange.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/rows.h"

namespace orv::attachments::testing {

namespace {
template <typename T>
T takeFront(std::vector<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // Copied out before erase, which would invalidate a reference to the first element.
    T front = queue.front();
    queue.erase(queue.begin());
    return front;
}
}  // namespace

std::optional<std::string> ScriptedQuestions::renameFile(const std::string& oldName)
{
    renameAsked.push_back(oldName);
    return takeFront(renames, std::optional<std::string>());
}

std::optional<std::string> ScriptedQuestions::downloadPath(const std::string& fileName, const std::string&)
{
    pathAsked.push_back(fileName);
    // Inside this class paths is the queue of answers, not the namespace used further down.
    return takeFront(paths, std::optional<std::string>());
}

FileClashChoice ScriptedQuestions::fileClash(const FileClash& clash)
{
    clashAsked.push_back(clash);
    return takeFront(clashes, FileClashChoice{});
}

std::optional<std::string> ScriptedQuestions::previewForAdd(const std::string& path, bool offerDirectories)
{
    previewAsked.emplace_back(path, offerDirectories);
    return takeFront(previews, std::optional<std::string>());
}

std::filesystem::path AttachmentTest::native(const std::string& path) const
{
    return paths::toNative(path);
}

std::string AttachmentTest::write(const std::string& path, const std::string& bytes)
{
    // Missing folders are made first, so a test can name a deep path straight away.
    paths::createDirectories(paths::parentPath(path));
    paths::writeFileAtomically(path, bytes);
    return path;
}

std::optional<std::int32_t> AttachmentTest::paramInt(const std::string& name)
{
    auto rs = db.openRecordset("SELECT IntVal FROM tblParams WHERE Parameter = ?", {dao::Value(name)},
                               dao::RecordsetType::Snapshot);
    // No value tells a missing parameter from one that holds 0.
    if (rs.eof())
        return std::nullopt;
    return rs.field("IntVal").toInt();
}

std::int32_t AttachmentTest::currentCategory(std::int32_t id)
{
    // The numbered rows come first, so that the current category refers to an existing one.
    orv::testing::addNumberedRowsUpTo(db, "tblSubRange", "RangeID", id);
    categories::CurrentRange().CurrentRangeID = id;
    return id;
}

}  // namespace orv::attachments::testing
