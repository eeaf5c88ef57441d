// Fuzz target: the fixed-size records of the search database, decoded from
// bytes as the readers do. The first input byte picks the record kind (and
// whether the bytes after it start with a byte-order marker); the rest is
// the file image. Besides crashes, a record that does not survive being
// written back and read again (decode, encode, decode) is a finding; the
// same for the character order of "tblCharSortTable.tbl".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/charorder.h"
#include "shared/searchdb/records.h"

using namespace orv::searchdb;

namespace {

template <class R>
void decodeImage(std::string_view image, bool marked)
{
    ByteOrderMap map;
    ByteOrder order = NativeByteOrder;
    if (marked) {
        if (image.size() < ByteOrderMarker::Size)
            return;
        const auto found = ByteOrderMarker::decode(std::span<const char, 4>(image.data(), 4));
        if (!found)
            return;
        map = *found;
        order = *found == ByteOrderMap(ByteOrder::Big) ? ByteOrder::Big : ByteOrder::Little;
        image.remove_prefix(ByteOrderMarker::Size);
    }
    for (const R& r : decodeAll<R>(image, map)) {
        const auto bytes = r.encode(order);
        const R again = R::decode(std::span<const char, R::Size>(bytes.data(), R::Size), ByteOrderMap(order));
        const auto bytesAgain = again.encode(order);
        if (bytesAgain != bytes)
            std::abort();
    }
}

void charOrder(std::string_view stored)
{
    const CharOrder order(stored);
    const CharOrder again(order.bytes());
    if (again.bytes() != order.bytes())
        std::abort();
    // A comparison is a consistent order on the texts it is given.
    const std::string_view a = stored.substr(0, stored.size() / 2);
    const std::string_view b = stored.substr(stored.size() / 2);
    const int ab = order.compare(a, b);
    const int ba = order.compare(b, a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0) || order.compare(a, a) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view image(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool marked = (data[0] & 0x80) != 0;
    switch (data[0] % 11) {
    case 0: decodeImage<KeywordRecord>(image, marked); break;
    case 1: decodeImage<WordNumIndexRecord>(image, marked); break;
    case 2: decodeImage<SearchTableEntry>(image, marked); break;
    case 3: decodeImage<SearchTableRecord>(image, marked); break;
    case 4: decodeImage<WordToTableRecord>(image, marked); break;
    case 5: decodeImage<WordPairRecord>(image, marked); break;
    case 6: decodeImage<PriceRecord>(image, marked); break;
    case 7: decodeImage<SizeRecord>(image, marked); break;
    case 8: decodeImage<DateRecord>(image, marked); break;
    case 9: decodeImage<RangeDirRecord>(image, marked); break;
    case 10:
        decodeImage<RangeTableRecord>(image, marked);
        charOrder(image);
        break;
    }
    return 0;
}
