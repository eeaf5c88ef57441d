// Fuzz target: a list page of a published catalogue, read as the viewer reads
// every page. The bytes are the page; the reader takes the title, the count
// and the records, and every record is taken apart twice: whole
// (ReadFields) and field by field with the number and colour readers mixed
// in. Besides crashes, these are findings: more records than the stated
// count, a title longer than the cut, a field reader that stops advancing
// before the end of its record, and a record that ReadFields and the single
// text reader split differently.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shared/recordset/reader.h"

using namespace orv::recordset;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Takes fields off one record with the reader that `pattern` picks for each
// field in turn; every call must move the cursor until the record ends.
void readMixed(std::string_view record, std::uint8_t pattern)
{
    FieldCursor at{record};
    for (std::size_t calls = 0; !at.atEnd(); ++calls) {
        check(calls <= record.size());
        const std::size_t before = at.pos;
        switch ((pattern >> (calls % 4 * 2)) & 3) {
        case 0: (void)ReadTextField(at); break;
        case 1: (void)ReadLongField(at); break;
        case 2: (void)ReadIntField(at); break;
        case 3: (void)ParseColour(ReadTextField(at)); break;
        }
        check(at.pos > before || at.atEnd());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ListPage page = ReadListPage(bytes);
    check(page.title.size() <= MaxTitleLength);
    check(page.count > 0 || page.records.empty());
    check(page.records.size() <= static_cast<std::size_t>(page.count < 0 ? 0 : page.count));
    check(page.hasBody || page.records.empty());

    const std::uint8_t pattern = size > 0 ? data[0] : 0;
    for (const std::string& record : page.records) {
        const std::vector<std::string> fields = ReadFields(record);
        FieldCursor at{record};
        std::size_t taken = 0;
        while (!at.atEnd()) {
            check(taken < fields.size());
            check(ReadTextField(at) == fields[taken]);
            ++taken;
        }
        check(taken == fields.size());
        readMixed(record, pattern);
    }

    // The header readers on their own, over the same bytes.
    LineReader lines(bytes);
    std::string title;
    if (ReadTitleAndSkipToBody(lines, title))
        (void)ReadCount(lines);
    check(title.size() <= MaxTitleLength);
    return 0;
}
