#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/records.h"

namespace orv::searchdb {

// A spelling as the search files compare it: every run of blanks reduced to
// one blank and trailing blanks dropped (a leading run becomes one leading
// blank). Works on Windows-1252 bytes and on UTF-8 alike.
std::string normaliseSpelling(std::string_view text);

// The same into a buffer at least as long as the text; returns the result's
// view into the buffer.
std::string_view normaliseSpelling(std::string_view text, char* buffer);

// The image of a "tblkeyword.tbl" held in memory, read in place: record
// fields without decoding whole records. The image must outlive the view.
class KeywordTable {
public:
    KeywordTable() = default;
    explicit KeywordTable(std::string_view image, const ByteOrderMap& map = ByteOrderMap())
        : image_(image), map_(map)
    {
    }

    // Number of whole records.
    std::size_t size() const { return image_.size() / KeywordRecord::Size; }
    bool empty() const { return size() == 0; }

    std::int32_t wordNum(std::size_t i) const { return map_.int32At(at(i) + KeywordRecord::WordNumAt); }
    std::int32_t flags(std::size_t i) const { return map_.int32At(at(i) + KeywordRecord::FlagsAt); }
    // The stored 50-byte field (Windows-1252, padded with blanks).
    std::string_view keyWordField(std::size_t i) const
    {
        return {at(i) + KeywordRecord::KeyWordAt, KeywordRecord::KeyWordWidth};
    }
    // The record's spelling, normalised (Windows-1252 bytes).
    std::string spelling(std::size_t i) const;
    // The same without allocating: the view points into the image or into
    // the buffer.
    using SpellingBuffer = std::array<char, KeywordRecord::KeyWordWidth>;
    std::string_view spelling(std::size_t i, SpellingBuffer& buffer) const;
    KeywordRecord record(std::size_t i) const { return decodeAt<KeywordRecord>(image_, i, map_); }

    std::string_view image() const { return image_; }
    const ByteOrderMap& byteOrder() const { return map_; }

private:
    const char* at(std::size_t i) const { return image_.data() + i * KeywordRecord::Size; }

    std::string_view image_;
    ByteOrderMap map_;
};

}  // namespace orv::searchdb
