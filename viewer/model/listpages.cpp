/*
 * Reads a catalogue's list page into records and withholds what it cannot vouch for. A page read
 * from disk first passes the test that its two published folders belong together, then is parsed,
 * loses its cut or unsound records, and is last compared with its folder's publish record. Damage
 * is shown to the user as it is found and can also be handed back as text for the caller to keep.
 * The only state kept between calls is the mix last told for each root, which stops the same
 * message appearing at every page.
 */
#include "viewer/model/listpages.h"

#include <algorithm>
#include <functional>
#include <map>

#include "viewer/model/cataloguefiles.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace rs = orv::recordset;

namespace {

// Tab is allowed, any other byte below 0x20 and 0x7F is not. The cast matters where char is
// signed: byte 0xA3 would otherwise be -93 and count as a control.
bool holdsControl(std::string_view record)
{
    return std::any_of(record.begin(), record.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

std::string counted(std::size_t kept, std::int32_t count, std::string_view noun)
{
    return std::to_string(kept) + " of " + std::to_string(count) + " " + std::string(noun);
}

// Field `n` (1-based) of a record as a number.
std::int32_t numberField(std::string_view record, int n)
{
    rs::FieldCursor at{record};
    for (int i = 1; i < n; ++i)
        rs::ReadTextField(at);
    return rs::ReadLongField(at);
}

}  // namespace

bool SoundCategoryRecord(std::string_view record)
{
    return numberField(record, 3) > 0;
}

bool SoundItemRecord(std::string_view record)
{
    return numberField(record, 14) > 0;
}

std::string DescribePageFault(const rs::ListPage& page, std::size_t kept, std::size_t refused, std::string_view noun)
{
    switch (page.fault) {
    case rs::PageFault::None:
        break;
    case rs::PageFault::Empty: return "the file is empty";
    case rs::PageFault::NoBody: return "not a list page (no <BODY> line)";
    case rs::PageFault::CutShort:
        if (page.count <= 0)
            return "the file is cut short";
        return counted(kept, page.count, noun) + " (the file is cut short)";
    case rs::PageFault::ExtraLines:
        return "more lines than its COUNT of " + std::to_string(page.count) + " " + std::string(noun) +
               " (the file is damaged)";
    case rs::PageFault::BadBytes: break;
    }
    if (page.fault == rs::PageFault::None && refused == 0)
        return {};
    // The total is the larger of the records seen and COUNT: 7 kept and 2 refused under a COUNT of
    // 10 gives "2 of 10", under a COUNT of 8 "2 of 9".
    const std::size_t of = std::max<std::size_t>(kept + refused, page.count > 0 ? std::size_t(page.count) : 0);
    return std::to_string(refused) + " of " + std::to_string(of) + " " + std::string(noun) +
           " damaged (the file is damaged)";
}

std::string LocalFilePath(std::string_view root, std::string_view path)
{
    if (const std::optional<std::string> native = CatalogueFile(root, path))
        return *native;
    return std::string(path);
}

void ReportDamagedFile(std::string_view what)
{
    ViewerMessage("Damaged catalogue file\r\n" + std::string(what));
}

namespace {

// A mix is told once per root, and again only if its text changes. Finding the folders in order
// erases the entry, so a mix that comes back is told anew.
bool refusedAsMixed(std::string_view root, CheckedFolder* lists)
{
    // The mix told for each root while it stands (the viewer's one
    // thread reads the catalogue).
    static std::map<std::string, std::string, std::less<>> told;
    std::string mix = PublishMix(root, lists);
    const auto it = told.find(root);
    if (mix.empty()) {
        if (it != told.end())
            told.erase(it);
        return false;
    }
    if (it == told.end() || it->second != mix) {
        told[std::string(root)] = mix;
        ViewerMessage(mix);
    }
    return true;
}

}  // namespace

bool RefusedAsMixedPublish(std::string_view root)
{
    return refusedAsMixed(root, nullptr);
}

// A file outside both published folders is never refused here, and `lists` then stays as it was.
bool RefusedAsMixedPublish(std::string_view root, const std::string& native, CheckedFolder* lists)
{
    return InPublishedFolder(root, native) && refusedAsMixed(root, lists);
}

bool RefusedAsMixedPublish(std::string_view root, const std::string& native)
{
    return RefusedAsMixedPublish(root, native, nullptr);
}

// On a mix the result is an empty BadBytes page and `told` stays empty, as the mix has its own
// message.
rs::ListPage CheckListPage(std::string_view root, std::string_view path, std::string_view bytes, std::string_view noun,
                           const RecordCheck& sound, std::string* told, std::string_view native)
{
    if (told)
        told->clear();
    const std::string nativePath =
        native.empty() ? CatalogueFile(root, path).value_or(std::string()) : std::string(native);
    CheckedFolder lists;
    if (RefusedAsMixedPublish(root, nativePath, &lists)) {
        rs::ListPage none;
        none.fault = rs::PageFault::BadBytes;
        return none;
    }
    rs::ListPage page = rs::ReadListPage(bytes);
    // Dropped before the filter, so a half record is counted neither as kept nor as refused.
    if (page.fault == rs::PageFault::CutShort && page.lastRecordCut)
        page.records.pop_back();
    std::size_t refused = 0;
    std::erase_if(page.records, [&](const std::string& record) {
        const bool bad = holdsControl(record) || (sound && !sound(record));
        refused += bad ? 1 : 0;
        return bad;
    });
    // A damaged page still gives its remaining records. The publish record is consulted only when
    // no damage was found, so one page gives at most one message here.
    if (const std::string how = DescribePageFault(page, page.records.size(), refused, noun); !how.empty()) {
        const std::string what = LocalFilePath(root, path) + ": " + how;
        ReportDamagedFile(what);
        if (told)
            *told = what;
    } else if (std::string what = PublishedFileFault(root, nativePath, bytes, &lists); !what.empty()) {
        // A whole page of another publish or changed since is no page of
        // this catalogue (invariant 4): told, and nothing read from it.
        ReportDamagedFile(what);
        if (told)
            *told = std::move(what);
        rs::ListPage none;
        none.fault = rs::PageFault::BadBytes;
        return none;
    }
    return page;
}

// Nothing means the file did not open, and no message is shown; a page that opened but was refused
// comes back with its fault set.
std::optional<rs::ListPage> ReadCheckedPage(std::string_view root, std::string_view relative, std::string_view noun,
                                            const RecordCheck& sound, std::string* told)
{
    const std::string path = std::string(root) + std::string(relative);
    std::string native;
    const std::optional<std::string> bytes = ReadCatalogueFile(root, path, &native);
    if (!bytes)
        return std::nullopt;
    return CheckListPage(root, path, *bytes, noun, sound, told, native);
}

}  // namespace orv::viewer
