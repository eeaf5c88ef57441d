#pragma once

// Reading and writing the binary files of a search database.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/charorder.h"
#include "shared/searchdb/records.h"

namespace orv::searchdb {

enum class ReadStatus { Ok, CannotOpen, NoMemory, ReadFailed };

// The whole content of a file into `bytes`.
ReadStatus readWholeFile(const std::filesystem::path& path, std::string& bytes);

// A binary file written record by record, through a buffer, in one byte
// order (the machine's unless told otherwise).
class RecordFileWriter {
public:
    explicit RecordFileWriter(ByteOrder order = NativeByteOrder) : order_(order) {}
    ~RecordFileWriter();
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;

    // Creates (or empties) the file. False when it cannot be created.
    bool create(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }
    ByteOrder byteOrder() const { return order_; }

    // The bytes wait in the writer's own buffer and go to the file a buffer
    // at a time (a build writes millions of small records); false when the
    // file is not open or a write of the buffer failed.
    bool writeBytes(std::string_view bytes)
    {
        if (!file_) {
            failed_ = true;
            return false;
        }
        if (waiting_.size() + bytes.size() > BufferBytes)
            return writeThrough(bytes);
        waiting_.append(bytes);
        return true;
    }
    bool writeMarker();
    template <class R>
    bool write(const R& record)
    {
        const auto bytes = record.encode(order_);
        return writeBytes({bytes.data(), bytes.size()});
    }

    // Flushes and closes. False when any write or the close failed.
    bool close();

private:
    static constexpr std::size_t BufferBytes = std::size_t(64) << 10;
    // Writes what waits; false when that write failed (failed_ is set).
    bool flushWaiting();
    // Writes what waits, then `bytes` (at once when they fill a buffer).
    bool writeThrough(std::string_view bytes);

    std::FILE* file_ = nullptr;
    ByteOrder order_;
    bool failed_ = false;
    std::string waiting_;
};

// A whole file of records, optionally headed by a marker.
template <class R>
bool writeRecordFile(const std::filesystem::path& path, const std::vector<R>& records, bool marker = false,
                     ByteOrder order = NativeByteOrder)
{
    RecordFileWriter out(order);
    if (!out.create(path))
        return false;
    bool ok = !marker || out.writeMarker();
    ok = ok && out.writeBytes(encodeAll(records, order));
    return out.close() && ok;
}

// The records of a file without a marker, in the byte order given (that of
// the directory's "tblCharSortTable.tbl"). Nothing when it cannot be read.
template <class R>
std::optional<std::vector<R>> readRecordFile(const std::filesystem::path& path, const ByteOrderMap& map)
{
    std::string bytes;
    if (readWholeFile(path, bytes) != ReadStatus::Ok)
        return std::nullopt;
    return decodeAll<R>(bytes, map);
}

// A file headed by a marker: the byte order it gives and the records after it.
template <class R>
struct MarkedRecords {
    ByteOrderMap byteOrder;
    std::vector<R> records;
};

// Nothing when the file cannot be read or does not start with a marker.
template <class R>
std::optional<MarkedRecords<R>> readMarkedRecordFile(const std::filesystem::path& path)
{
    std::string bytes;
    if (readWholeFile(path, bytes) != ReadStatus::Ok || bytes.size() < ByteOrderMarker::Size)
        return std::nullopt;
    const auto map = ByteOrderMarker::decode(std::span<const char, ByteOrderMarker::Size>(bytes.data(), 4));
    if (!map)
        return std::nullopt;
    return MarkedRecords<R>{*map, decodeAll<R>(std::string_view(bytes).substr(ByteOrderMarker::Size), *map)};
}

// "tblCharSortTable.tbl": the marker, then one byte per character in the
// database's order.
struct CharSortTable {
    ByteOrderMap byteOrder;
    std::string order;  // the bytes after the marker, as stored

    CharOrder charOrder() const { return CharOrder(order); }
};

bool writeCharSortTable(const std::filesystem::path& path, std::string_view order,
                        ByteOrder byteOrder = NativeByteOrder);
// Nothing when the file cannot be read or does not start with a marker.
std::optional<CharSortTable> readCharSortTable(const std::filesystem::path& path);
// The same from the file's bytes.
std::optional<CharSortTable> parseCharSortTable(std::string_view bytes);

}  // namespace orv::searchdb
