/*
 * Pins the byte layout of the search table records and the way their files are read back. Records
 * are encoded and compared with bytes spelled out by hand, which catches a moved or swapped field,
 * and are then decoded to show that nothing is lost. A four-byte marker ties the two directions
 * together: decoding it yields the ByteOrderMap that the record decoders need to read numbers
 * written in either byte order. The last tests take the same path through real files, including
 * short, oversized and missing ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/testsupport/tempdir.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

using namespace orv::searchdb;

namespace {

// Takes the length from the array, so zero bytes are kept and a comparison covers the whole
// record.
template <std::size_t N>
std::string str(const std::array<char, N>& bytes)
{
    return std::string(bytes.data(), N);
}

// Builds the expected bytes by shifting, lowest byte first, so they do not depend on the machine's
// own order: 101 gives 65 00 00 00.
std::string le32(std::uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

}  // namespace

TEST(KeywordRecordTest, IsExactlyTheLayout)
{
    const KeywordRecord rec{101, 2, "Oak"};
    // Two numbers of 4 bytes and a 50-byte text make 58. The length 8 is needed because the
    // literal holds zero bytes, and "Oak" plus 47 blanks fills the text field.
    const std::string expected = std::string("\x65\x00\x00\x00\x02\x00\x00\x00", 8) + "Oak" + std::string(47, ' ');
    ASSERT_EQ(KeywordRecord::Size, 58u);
    EXPECT_EQ(str(rec.encode(ByteOrder::Little)), expected);
    EXPECT_EQ(str(rec.encode()), expected);  // this machine writes little-endian
}

TEST(KeywordRecordTest, SpellingFillsTheFieldWithoutTerminator)
{
    struct Case {
        std::string spelling;  // UTF-8
        std::string field;     // the 50 stored bytes
        std::string readBack;
    };
    const std::string fifty(50, 'x');
    const std::string accented = std::string(49, 'a') + "\xC3\xA9";  // 49 letters and e-acute: 50 characters
    // Length is counted in stored code page bytes, not in UTF-8 bytes: the accented spelling has
    // 51 bytes in UTF-8 but fits, as its last character is the single byte 0xE9. Blanks inside a
    // spelling survive, while one at the end cannot be told from padding and is lost on reading.
    const Case cases[] = {
        {fifty, fifty, fifty},
        {fifty + "yz", fifty, fifty},
        {accented, std::string(49, 'a') + "\xE9", accented},
        {"Oak  Table ", "Oak  Table" + std::string(40, ' '), "Oak  Table"},
        {"\xE2\x82\xAC", "\x80" + std::string(49, ' '), "\xE2\x82\xAC"},  // the euro sign is byte 0x80
    };
    for (const Case& c : cases) {
        const auto bytes = KeywordRecord{7, 1, c.spelling}.encode();
        EXPECT_EQ(std::string(bytes.data() + KeywordRecord::KeyWordAt, 50), c.field) << c.spelling;
        EXPECT_EQ(KeywordRecord::decode(bytes).KeyWord, c.readBack) << c.spelling;
    }
}

TEST(DateRecordTest, IsPackedWithEndYearAtOffset18)
{
    // Four numbers take 16 bytes and the start month and day two more, so E_Year begins at 18
    // without being aligned to a multiple of four; its 4 bytes and three single ones bring the
    // total to 25.
    ASSERT_EQ(DateRecord::Size, 25u);
    DateRecord d;
    d.catalogueId = 0;
    d.RangeID = 12;
    d.ProductID = 34;
    // A negative year is stored in two's complement: -250 is 0xFFFFFF06, written as 06 FF FF FF.
    d.S_Year = -250;
    d.S_Month = 3;
    d.S_Day = 15;
    d.E_Year = 1999;
    d.E_Month = 12;
    d.E_Day = 31;
    d.Resolution = 2;
    const std::string bytes = str(d.encode(ByteOrder::Little));
    const std::string expected = le32(0) + le32(12) + le32(34) + le32(static_cast<std::uint32_t>(-250)) + "\x03\x0F" +
                                 le32(1999) + "\x0C\x1F\x02";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.substr(18, 4), le32(1999));
    EXPECT_EQ(DateRecord::decode(d.encode()), d);
}

// The records of whole numbers: each field at its offset, in the order the
// readers expect (a round trip alone would not notice two swapped fields).
TEST(NumberRecordsTest, FieldsLieAtTheirOffsets)
{
    struct Case {
        const char* record;
        std::string bytes;
        std::string expected;
    };
    // The values within a record differ, so two exchanged fields would change the bytes. The price
    // 1.0f is expected as its IEEE bits 0x3F800000, and the last field of WordToTableRecord is a
    // single byte.
    const Case cases[] = {
        {"WordNumIndexRecord", str(WordNumIndexRecord{101, 7}.encode(ByteOrder::Little)), le32(101) + le32(7)},
        {"SearchTableRecord", str(SearchTableRecord{101, 3, 12, 34, 205}.encode(ByteOrder::Little)),
         le32(101) + le32(3) + le32(12) + le32(34) + le32(205)},
        {"WordToTableRecord", str(WordToTableRecord{205, 4, 1}.encode(ByteOrder::Little)),
         le32(205) + le32(4) + "\x01"},
        {"WordPairRecord", str(WordPairRecord{205, 101}.encode(ByteOrder::Little)), le32(205) + le32(101)},
        {"PriceRecord", str(PriceRecord{0, 12, 34, 1.0f, 3}.encode(ByteOrder::Little)),
         le32(0) + le32(12) + le32(34) + le32(0x3F800000) + le32(3)},
        {"SizeRecord", str(SizeRecord{0, 12, 34, 120, 80, -5}.encode(ByteOrder::Little)),
         le32(0) + le32(12) + le32(34) + le32(120) + le32(80) + le32(static_cast<std::uint32_t>(-5))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.record;
}

TEST(SearchTableEntryTest, NameIsNulTerminatedThenBlankPadded)
{
    SearchTableEntry e{3, 250, "tblsearchoak.tbl", SearchTableEntry::FlagSet};
    const std::string bytes = str(e.encode());
    EXPECT_EQ(bytes.size(), 59u);
    // The name has 16 characters, so one NUL and 33 blanks complete the 50-byte field, which
    // starts after two 4-byte numbers.
    EXPECT_EQ(bytes.substr(8, 50), "tblsearchoak.tbl" + std::string(1, '\0') + std::string(33, ' '));
    EXPECT_EQ(bytes[58], '\x01');
    EXPECT_EQ(SearchTableEntry::decode(e.encode()), e);

    e.fileName = "tblsearch" + std::string(37, 'a') + ".tbl";  // 50 characters: no NUL
    EXPECT_EQ(str(e.encode()).substr(8, 50), e.fileName);
    // With no NUL in the field, decoding has to stop at its 50th byte; reading on would take the
    // flag byte into the name.
    EXPECT_EQ(SearchTableEntry::decode(e.encode()).fileName, e.fileName);
}

TEST(SearchTableEntryTest, FlagByteGivesTheState)
{
    using S = SearchTableEntry::State;
    // Bit 0x80 outranks 0x40, since 0xC1 is still ToDelete, and bit 0x01 has no influence: 0x00
    // and 0x01 are both Ready.
    const std::pair<std::uint8_t, S> cases[] = {
        {0x01, S::Ready}, {0x41, S::CrossRefsPending}, {0x81, S::ToDelete}, {0xC1, S::ToDelete}, {0x00, S::Ready},
    };
    for (const auto& [flag, state] : cases) {
        SearchTableEntry e;
        e.flagByte = flag;
        EXPECT_EQ(e.state(), state) << int(flag);
    }
}

TEST(CategoryTableRecordsTest, TextFieldsArePaddedAndCut)
{
    const std::string page = str(RangeTableRecord{5, "p12.htm"}.encode());
    EXPECT_EQ(page, le32(5) + "p12.htm" + std::string(43, ' '));

    // 210 characters are cut to the field's 200, which follow four 4-byte numbers: 216 bytes in
    // all.
    const std::string longDir(210, 'd');
    const std::string dir = str(RangeDirRecord{9, 2, 1, 4, longDir}.encode());
    ASSERT_EQ(dir.size(), 216u);
    EXPECT_EQ(dir.substr(0, 16), le32(9) + le32(2) + le32(1) + le32(4));
    EXPECT_EQ(dir.substr(16), std::string(200, 'd'));
}

TEST(ByteOrderTest, MarkerIsNativeAndReadersLearnTheOrderFromIt)
{
    // The marker is the number 0x01020304 written in the chosen order, so its first byte already
    // tells little-endian (04) from big-endian (01).
    EXPECT_EQ(str(ByteOrderMarker::encode()), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(str(ByteOrderMarker::encode(ByteOrder::Big)), std::string("\x01\x02\x03\x04", 4));

    const auto little = ByteOrderMarker::decode(ByteOrderMarker::encode(ByteOrder::Little));
    const auto big = ByteOrderMarker::decode(ByteOrderMarker::encode(ByteOrder::Big));
    ASSERT_TRUE(little && big);
    EXPECT_EQ(*little, ByteOrderMap(ByteOrder::Little));
    EXPECT_EQ(*big, ByteOrderMap(ByteOrder::Big));
    const char stored[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(big->uint32At(stored), 0x12345678u);
    EXPECT_EQ(little->uint32At(stored), 0x78563412u);

    // The rejected markers hold only zeros, the value 4 twice, and a value above 4. The span
    // states its length because the first one starts with a zero byte.
    for (const char* bad : {"\x00\x00\x00\x00", "\x04\x04\x02\x01", "\x05\x03\x02\x01"})
        EXPECT_FALSE(ByteOrderMarker::decode(std::span<const char, 4>(bad, 4))) << "marker rejected";
}

// Every record survives a write in either byte order and a read through the
// order its marker gives.
TEST(ByteOrderTest, EveryRecordReadsBackInBothOrders)
{
    // Texts here must fit their fields and not end in a blank, or the record read back would
    // differ from the one written. Negative numbers and 0x7FFFFFFF exercise the whole width of an
    // integer.
    const auto records = std::make_tuple(
        KeywordRecord{-1, 0x6060, "Caf\xC3\xA9 au lait"}, WordNumIndexRecord{0x01020304, 77},
        SearchTableEntry{2, 300, "tblsearchlamp.tbl", 0x41}, SearchTableRecord{300, 5, 17, 4242, -9},
        WordToTableRecord{300, 2, 1}, WordPairRecord{-5, 0x7FFFFFFF}, PriceRecord{1, 17, 4242, 19.99f, 3},
        SizeRecord{0, 17, 4242, 120, -3, 0}, DateRecord{0, 17, 4242, -44, 3, 15, 0, 0, 0, 3},
        RangeTableRecord{17, "p3.htm"}, RangeDirRecord{17, 4, 0, 12, "lamps\\desk"});
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const auto marker = ByteOrderMarker::encode(order);
        // The map comes from the encoded marker rather than from the loop's order, just as a
        // reader learns it from a file.
        const ByteOrderMap map = *ByteOrderMarker::decode(marker);
        const auto check = [&](const auto& rec) {
            using R = std::decay_t<decltype(rec)>;
            EXPECT_EQ(R::decode(rec.encode(order), map), rec)
                << typeid(R).name() << (order == ByteOrder::Big ? " big" : " little");
        };
        // Unpacks the tuple and calls the generic lambda once for each record, whose own type then
        // selects the decoder.
        std::apply([&](const auto&... rec) { (check(rec), ...); }, records);
    }
    // The price's float bits are reversed like an integer's.
    const auto big = PriceRecord{0, 0, 0, 1.0f, 0}.encode(ByteOrder::Big);
    EXPECT_EQ(std::string(big.data() + PriceRecord::PriceAt, 4), std::string("\x3F\x80\x00\x00", 4));
}

TEST(ByteOrderTest, FilesWrittenBigEndianReadBackEqual)
{
    orv::testing::TempDir dir;
    const std::vector<KeywordRecord> words = {{5, 1, "Ash"}, {101, 2, "Oak"}, {102, 2, "Pine"}};
    const std::vector<RangeDirRecord> ranges = {{2, 0, 1, 0, "lamps"}, {5, 2, 0, 7, "lamps\\desk"}};
    ASSERT_TRUE(writeCharSortTable(dir.path() / CharSortTableFile.name, " -ABC", ByteOrder::Big));
    // With false the keyword file gets no marker of its own, so its byte order has to come from
    // the character sort table; the range file below is written with true and starts with one.
    ASSERT_TRUE(writeRecordFile(dir.path() / KeywordFile.name, words, false, ByteOrder::Big));
    ASSERT_TRUE(writeRecordFile(dir.path() / RangeDirFile.name, ranges, true, ByteOrder::Big));
    EXPECT_EQ(dir.read("rangedirmap.tbl").size(), 4u + 2 * 216);
    EXPECT_EQ(dir.read("rangedirmap.tbl").substr(0, 4), std::string("\x01\x02\x03\x04", 4));

    const auto sortTable = readCharSortTable(dir.path() / CharSortTableFile.name);
    ASSERT_TRUE(sortTable);
    EXPECT_EQ(sortTable->byteOrder, ByteOrderMap(ByteOrder::Big));
    EXPECT_EQ(sortTable->order, " -ABC");
    // Depends on the sort table having been read first: without its byte order the numbers in this
    // file could not be interpreted.
    EXPECT_EQ(readRecordFile<KeywordRecord>(dir.path() / KeywordFile.name, sortTable->byteOrder), words);

    const auto marked = readMarkedRecordFile<RangeDirRecord>(dir.path() / RangeDirFile.name);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->records, ranges);
}

TEST(RecordFileTest, CountIsSizeDividedByRecordSizeAndMissingFilesAreReported)
{
    orv::testing::TempDir dir;
    // Two records of 8 bytes and 3 stray bytes make 19; 19 / 8 is 2, so the incomplete tail is
    // ignored and is not an error.
    std::string bytes = encodeAll(std::vector<WordPairRecord>{{1, 2}, {3, 4}}) + "\x01\x02\x03";
    dir.write("tblareaxproduct.tbl", bytes);
    dir.write("tblCharSortTable.tbl", "\x04\x03");  // shorter than a marker
    const auto pairs = readRecordFile<WordPairRecord>(dir.path() / "tblareaxproduct.tbl", ByteOrderMap());
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (std::vector<WordPairRecord>{{1, 2}, {3, 4}}));
    EXPECT_FALSE(readRecordFile<WordPairRecord>(dir.path() / "missing.tbl", ByteOrderMap()));
    EXPECT_FALSE(readCharSortTable(dir.path() / "tblCharSortTable.tbl"));

    std::string out;
    EXPECT_EQ(readWholeFile(dir.path() / "missing.tbl", out), ReadStatus::CannotOpen);
    RecordFileWriter writer;
    EXPECT_FALSE(writer.create(dir.path() / "no-such-folder" / "x.tbl"));
    // After a failed create the writer stays usable as an object, and a write reports failure
    // through its result.
    EXPECT_FALSE(writer.write(WordPairRecord{1, 2}));
}
