/*
 * Loads whole files into memory and writes binary files through a 64 KB buffer. A writer is used
 * in the order create, writes, close: small pieces gather in waiting_, flushWaiting passes them
 * on, and failed_ carries a write error through to the result of close. The character sort table
 * is written with that writer, and read by loading the file and splitting the marker from the
 * bytes after it.
 */
#include "shared/searchdb/fileio.h"

#include <new>

namespace orv::searchdb {

ReadStatus readWholeFile(const std::filesystem::path& path, std::string& bytes)
{
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return ReadStatus::CannotOpen;
    ReadStatus status = ReadStatus::Ok;
    try {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        if (std::ferror(f))
            status = ReadStatus::ReadFailed;
    } catch (const std::bad_alloc&) {
        // Caught here so that the file is still closed below.
        status = ReadStatus::NoMemory;
    }
    std::fclose(f);
    // After a failure the caller gets an empty string; the swap also releases the memory of the
    // partial content, which clear() need not do.
    if (status != ReadStatus::Ok)
        std::string().swap(bytes);
    return status;
}

RecordFileWriter::~RecordFileWriter()
{
    // The result of this last flush is lost, so a caller that must know of a failure calls close()
    // first.
    if (file_) {
        flushWaiting();
        std::fclose(file_);
    }
}

bool RecordFileWriter::create(const std::filesystem::path& path)
{
    if (file_)
        close();
    // An error from an earlier file must not count against this one.
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    // The writer buffers: each flush is one write of the system, not a
    // copy into the C library's buffer and two writes.
    if (file_)
        std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_ != nullptr;
}

bool RecordFileWriter::flushWaiting()
{
    if (waiting_.empty())
        return true;
    const bool written = std::fwrite(waiting_.data(), 1, waiting_.size(), file_) == waiting_.size();
    // Dropped even after a failed write, so the same bytes are not tried again.
    waiting_.clear();
    if (!written)
        failed_ = true;
    return written;
}

// Flushing first keeps the bytes in order. With 65530 bytes waiting, a 20-byte record would make
// 65550, over the 65536 limit: the 65530 go out and the 20 wait.
bool RecordFileWriter::writeThrough(std::string_view bytes)
{
    if (!flushWaiting())
        return false;
    if (bytes.size() < BufferBytes) {
        waiting_.append(bytes);
        return true;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        return false;
    }
    return true;
}

bool RecordFileWriter::writeMarker()
{
    const auto marker = ByteOrderMarker::encode(order_);
    return writeBytes({marker.data(), marker.size()});
}

bool RecordFileWriter::close()
{
    if (!file_)
        return false;
    flushWaiting();  // a failure is kept in failed_
    const bool flushed = std::fflush(file_) == 0;
    // Kept apart from the fflush result so that the file is closed even when the flush failed.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed && !failed_;
}

bool writeCharSortTable(const std::filesystem::path& path, std::string_view order, ByteOrder byteOrder)
{
    RecordFileWriter out(byteOrder);
    if (!out.create(path))
        return false;
    const bool ok = out.writeMarker() && out.writeBytes(order);
    // close() stands first so that it runs even when a write failed.
    return out.close() && ok;
}

std::optional<CharSortTable> parseCharSortTable(std::string_view bytes)
{
    // The fixed-size span below needs these bytes to exist. A marker with nothing after it is
    // accepted and gives an empty order.
    if (bytes.size() < ByteOrderMarker::Size)
        return std::nullopt;
    const auto map =
        ByteOrderMarker::decode(std::span<const char, ByteOrderMarker::Size>(bytes.data(), ByteOrderMarker::Size));
    if (!map)
        return std::nullopt;
    return CharSortTable{*map, std::string(bytes.substr(ByteOrderMarker::Size))};
}

std::optional<CharSortTable> readCharSortTable(const std::filesystem::path& path)
{
    std::string bytes;
    if (readWholeFile(path, bytes) != ReadStatus::Ok)
        return std::nullopt;
    return parseCharSortTable(bytes);
}

}  // namespace orv::searchdb
