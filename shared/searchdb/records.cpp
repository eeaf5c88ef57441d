/*
 * Converts each record type between its fields in memory and its fixed-size stored bytes. An
 * encode fills a FieldWriter at the record's offsets and returns its array; the matching decode
 * reads the same offsets through a FieldReader, which applies the file's byte order map. Text
 * passes through the textfield functions, which convert the code page, cut and pad on writing, and
 * strip the padding on reading. An encode and its decode must therefore change together, along
 * with the offsets and Size.
 */
#include "shared/searchdb/records.h"

#include <algorithm>
#include <cstring>

#include "platform/text/codepage.h"

namespace orv::searchdb {

namespace textfield {

namespace {

// Copies at most `width` bytes and returns how many, so the callers know where padding starts. The
// cut comes after the conversion, when a character is one byte.
std::size_t putText(char* out, std::size_t width, std::string_view utf8)
{
    const std::string bytes = text::toCp1252(utf8);
    const std::size_t n = std::min(bytes.size(), width);
    std::memcpy(out, bytes.data(), n);
    return n;
}

std::string_view storedBytes(const char* in, std::size_t width)
{
    std::string_view field(in, width);
    // The NUL is looked for before blanks are trimmed, because blanks may follow it as padding. A
    // field without a NUL is taken at full width.
    field = field.substr(0, field.find('\0'));
    const std::size_t last = field.find_last_not_of(' ');
    // A field of blanks only, or one that starts with a NUL, gives an empty text.
    return last == std::string_view::npos ? std::string_view() : field.substr(0, last + 1);
}

}  // namespace

void putBlankPadded(char* out, std::size_t width, std::string_view utf8)
{
    const std::size_t n = putText(out, width, utf8);
    // n is at most the width, so the subtraction cannot wrap; a full field gets no padding.
    std::memset(out + n, ' ', width - n);
}

// In a field of 6, "oak" is stored as the three letters, a NUL and two blanks, while "walnut"
// fills the field and has neither NUL nor blanks.
void putNulBlankPadded(char* out, std::size_t width, std::string_view utf8)
{
    std::size_t n = putText(out, width, utf8);
    if (n < width)
        out[n++] = '\0';
    std::memset(out + n, ' ', width - n);
}

// Reads both kinds of padding. Blanks at the end of the original text cannot be told from padding
// and are lost; leading blanks stay.
std::string get(const char* in, std::size_t width)
{
    return text::fromCp1252(storedBytes(in, width));
}

}  // namespace textfield

namespace {

// Reads the fields of one stored record.
class FieldReader {
public:
    // Keeps a pointer and a reference, not copies, so a reader must not outlive the decode call
    // that made it. Offsets are not checked; they have to lie within the record.
    FieldReader(const char* data, const ByteOrderMap& map) : data_(data), map_(map) {}
    std::int32_t int32(std::size_t at) const { return map_.int32At(data_ + at); }
    float single(std::size_t at) const { return map_.floatAt(data_ + at); }
    // The cast keeps values from 0x80 up positive where char is signed, so flag bit 7 survives.
    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }
    std::string text(std::size_t at, std::size_t width) const { return textfield::get(data_ + at, width); }

private:
    const char* data_;
    const ByteOrderMap& map_;
};

// Writes the fields of one record into its stored form.
template <std::size_t N>
class FieldWriter {
public:
    // N is the record's Size. Each offset plus its field's width must stay within N, as nothing
    // here checks it.
    explicit FieldWriter(ByteOrder order) : order_(order) {}
    void int32(std::size_t at, std::int32_t v) { putInt32(out_.data() + at, v, order_); }
    void single(std::size_t at, float v) { putFloat(out_.data() + at, v, order_); }
    void byte(std::size_t at, std::uint8_t v) { out_[at] = static_cast<char>(v); }
    void blankPadded(std::size_t at, std::size_t width, std::string_view utf8)
    {
        textfield::putBlankPadded(out_.data() + at, width, utf8);
    }
    void nulBlankPadded(std::size_t at, std::size_t width, std::string_view utf8)
    {
        textfield::putNulBlankPadded(out_.data() + at, width, utf8);
    }
    std::array<char, N> bytes() const { return out_; }

private:
    ByteOrder order_;
    // Starts as zeros, so a byte that no field covers is written as 0 and not as stray memory.
    std::array<char, N> out_{};
};

}  // namespace

// ---- KeywordRecord ---------------------------------------------------------

std::array<char, KeywordRecord::Size> KeywordRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(WordNumAt, WordNum);
    w.int32(FlagsAt, Flags);
    // A spelling over 50 bytes is cut here, so decoding may not give back an equal record.
    w.blankPadded(KeyWordAt, KeyWordWidth, KeyWord);
    return w.bytes();
}

KeywordRecord KeywordRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    KeywordRecord rec;
    rec.WordNum = r.int32(WordNumAt);
    rec.Flags = r.int32(FlagsAt);
    rec.KeyWord = r.text(KeyWordAt, KeyWordWidth);
    return rec;
}

// ---- WordNumIndexRecord ----------------------------------------------------

std::array<char, WordNumIndexRecord::Size> WordNumIndexRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(WordNumAt, WordNum);
    // The number counts records, not bytes: 3 stands for the keyword record at byte 3 * 58 = 174.
    w.int32(RecordNumberAt, recordNumber);
    return w.bytes();
}

WordNumIndexRecord WordNumIndexRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    // The values fill the members in the order of their declaration. Reordering the struct's
    // members without changing this line would swap them with no compile error.
    return {r.int32(WordNumAt), r.int32(RecordNumberAt)};
}

// ---- SearchTableEntry ------------------------------------------------------

SearchTableEntry::State SearchTableEntry::state() const
{
    // Tested first because both bits can be set: 0xC1 is ToDelete, 0x41 is CrossRefsPending and
    // 0x01 is Ready. FlagSet itself is not looked at, so 0x00 is Ready too.
    if (flagByte & FlagToDelete)
        return State::ToDelete;
    if (flagByte & FlagCrossRefsPending)
        return State::CrossRefsPending;
    return State::Ready;
}

std::array<char, SearchTableEntry::Size> SearchTableEntry::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(TableKeyAt, tableKey);
    w.int32(NounWordNumAt, nounWordNum);
    // Unlike the keyword field, this one has a NUL after a name shorter than 50 bytes. The field
    // ends at byte 58, where the flag byte follows.
    w.nulBlankPadded(FileNameAt, FileNameWidth, fileName);
    w.byte(FlagByteAt, flagByte);
    return w.bytes();
}

SearchTableEntry SearchTableEntry::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    SearchTableEntry e;
    e.tableKey = r.int32(TableKeyAt);
    e.nounWordNum = r.int32(NounWordNumAt);
    e.fileName = r.text(FileNameAt, FileNameWidth);
    // Taken over whole, with bits that state() does not test, so encoding the entry again keeps
    // them.
    e.flagByte = r.byte(FlagByteAt);
    return e;
}

// ---- SearchTableRecord -----------------------------------------------------

std::array<char, SearchTableRecord::Size> SearchTableRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(HeadWordAt, headWord);
    w.int32(CatalogueIdAt, catalogueId);
    w.int32(RangeIdAt, RangeID);
    w.int32(ProductIdAt, ProductID);
    w.int32(WordAt, word);
    return w.bytes();
}

SearchTableRecord SearchTableRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    // Five integers in a row by position: the order here must match the struct, since the compiler
    // cannot notice two that are exchanged.
    return {r.int32(HeadWordAt), r.int32(CatalogueIdAt), r.int32(RangeIdAt), r.int32(ProductIdAt),
            r.int32(WordAt)};
}

// ---- WordToTableRecord -----------------------------------------------------

std::array<char, WordToTableRecord::Size> WordToTableRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(WordAt, word);
    w.int32(TableKeyAt, tableKey);
    // The single byte makes the record 9 bytes long, so the second record of an image starts at
    // byte 9 and its integers are not aligned. Going through offsets avoids any need for
    // alignment.
    w.byte(FlagAt, flag);
    return w.bytes();
}

WordToTableRecord WordToTableRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    return {r.int32(WordAt), r.int32(TableKeyAt), r.byte(FlagAt)};
}

// ---- WordPairRecord --------------------------------------------------------

std::array<char, WordPairRecord::Size> WordPairRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    // The pair is stored as given. Whether a file is sorted by the first or the second field does
    // not change the layout.
    w.int32(FirstAt, first);
    w.int32(SecondAt, second);
    return w.bytes();
}

WordPairRecord WordPairRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    return {r.int32(FirstAt), r.int32(SecondAt)};
}

// ---- PriceRecord -----------------------------------------------------------

std::array<char, PriceRecord::Size> PriceRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(CatalogueIdAt, catalogueId);
    w.int32(RangeIdAt, RangeID);
    w.int32(ProductIdAt, ProductID);
    // Written as a float, not converted to an integer, so a price of 12.5 keeps its fraction.
    w.single(PriceAt, Price);
    w.int32(UnitsIdAt, UnitsID);
    return w.bytes();
}

PriceRecord PriceRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    return {r.int32(CatalogueIdAt), r.int32(RangeIdAt), r.int32(ProductIdAt), r.single(PriceAt),
            r.int32(UnitsIdAt)};
}

// ---- SizeRecord ------------------------------------------------------------

std::array<char, SizeRecord::Size> SizeRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    // The item key takes the first 12 bytes, at the same offsets as in the price and date records.
    w.int32(CatalogueIdAt, catalogueId);
    w.int32(RangeIdAt, RangeID);
    w.int32(ProductIdAt, ProductID);
    w.int32(XAt, X);
    w.int32(YAt, Y);
    w.int32(ZAt, Z);
    return w.bytes();
}

SizeRecord SizeRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    return {r.int32(CatalogueIdAt), r.int32(RangeIdAt), r.int32(ProductIdAt),
            r.int32(XAt),          r.int32(YAt),       r.int32(ZAt)};
}

// ---- DateRecord ------------------------------------------------------------

std::array<char, DateRecord::Size> DateRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(CatalogueIdAt, catalogueId);
    w.int32(RangeIdAt, RangeID);
    w.int32(ProductIdAt, ProductID);
    w.int32(SYearAt, S_Year);
    w.byte(SMonthAt, S_Month);
    w.byte(SDayAt, S_Day);
    // This year starts at byte 18, straight after the two single bytes at 16 and 17. The struct in
    // memory may hold padding there, so it cannot be copied to the file as one block.
    w.int32(EYearAt, E_Year);
    w.byte(EMonthAt, E_Month);
    w.byte(EDayAt, E_Day);
    w.byte(ResolutionAt, Resolution);
    return w.bytes();
}

DateRecord DateRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    DateRecord d;
    d.catalogueId = r.int32(CatalogueIdAt);
    d.RangeID = r.int32(RangeIdAt);
    d.ProductID = r.int32(ProductIdAt);
    // Read as a signed integer, so a negative year keeps its sign.
    d.S_Year = r.int32(SYearAt);
    d.S_Month = r.byte(SMonthAt);
    d.S_Day = r.byte(SDayAt);
    d.E_Year = r.int32(EYearAt);
    d.E_Month = r.byte(EMonthAt);
    d.E_Day = r.byte(EDayAt);
    d.Resolution = r.byte(ResolutionAt);
    return d;
}

// ---- RangeTableRecord ------------------------------------------------------

std::array<char, RangeTableRecord::Size> RangeTableRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(RangeIdAt, RangeID);
    // 4 bytes of id and 50 of name make the 54. The file's marker is not part of a record and is
    // written separately.
    w.blankPadded(PageNameAt, PageNameWidth, pageName);
    return w.bytes();
}

RangeTableRecord RangeTableRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    return {r.int32(RangeIdAt), r.text(PageNameAt, PageNameWidth)};
}

// ---- RangeDirRecord --------------------------------------------------------

std::array<char, RangeDirRecord::Size> RangeDirRecord::encode(ByteOrder order) const
{
    FieldWriter<Size> w(order);
    w.int32(RangeIdAt, RangeID);
    w.int32(ParentIdAt, ParentID);
    w.int32(SubRangeCountAt, SubRangeCount);
    w.int32(ProductCountAt, ProductCount);
    // The four integers fill bytes 0 to 15 and the directory the other 200. A longer path is cut
    // without any sign to the caller.
    w.blankPadded(DirectoryAt, DirectoryWidth, directory);
    return w.bytes();
}

RangeDirRecord RangeDirRecord::decode(std::span<const char, Size> in, const ByteOrderMap& map)
{
    const FieldReader r(in.data(), map);
    RangeDirRecord d;
    d.RangeID = r.int32(RangeIdAt);
    d.ParentID = r.int32(ParentIdAt);
    d.SubRangeCount = r.int32(SubRangeCountAt);
    d.ProductCount = r.int32(ProductCountAt);
    // The padding is removed here, so the path can be used as it is read; "lamps\desk" comes back
    // without its 190 blanks.
    d.directory = r.text(DirectoryAt, DirectoryWidth);
    return d;
}

}  // namespace orv::searchdb
