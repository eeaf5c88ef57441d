#pragma once

// A published catalogue in a temporary folder, its pages written with the
// list-page writer the publishing step uses.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testsupport/tempdir.h"
#include "platform/text/codepage.h"
#include "shared/recordset/recordset.h"
#include "viewer/imaging/tests/testjpeg.h"

namespace orv::viewer::testing {

// One record of an item page (Part of the publishing format: 19 fields and a
// 20th for samples).
struct ItemLine {
    std::string dbName = "00_1";
    int kind = 1;
    std::string shortDescription = "Desk lamp";
    std::string longDescription;
    std::string dates;
    std::string directory = "lamps/desk";
    std::string small = "jpg", large = "jpg", extraLarge;
    std::string partNo = "L-1";
    std::string price, units;
    std::string documents;
    std::int32_t productId = 1;
    std::string memo;
    std::int32_t memoStart = 0, memoEnd = 0;
    std::string downloads;
    std::string special;      // field 19
    std::string fit;          // field 20 (samples); empty: none
    std::string record() const
    {
        namespace rs = orv::recordset;
        const auto quotedOrEmpty = [](const std::string& t) { return t.empty() ? std::string() : rs::quotedText(t); };
        std::vector<std::string> f = {dbName, rs::bareNumber(kind), rs::quotedText(shortDescription),
                                      quotedOrEmpty(longDescription), quotedOrEmpty(dates), directory, small, large,
                                      extraLarge, partNo, quotedOrEmpty(price), quotedOrEmpty(units), documents,
                                      rs::bareNumber(productId), rs::quotedText(memo), rs::bareNumber(memoStart),
                                      rs::bareNumber(memoEnd), downloads, special};
        if (!fit.empty())
            f.push_back(fit);
        return rs::joinFields(f);
    }
};

// `n` items "<name> 1" ... of one kind in `directory`, each with a long
// description, ProductIDs from 1.
inline std::vector<ItemLine> itemLines(const std::string& name, int n, const std::string& directory, int kind = 3)
{
    std::vector<ItemLine> out;
    for (int i = 1; i <= n; ++i) {
        ItemLine l;
        l.dbName = "00_" + name + std::to_string(i);
        l.shortDescription = name + " " + std::to_string(i);
        l.longDescription = "The " + name + " number " + std::to_string(i);
        l.directory = directory;
        l.productId = i;
        l.kind = kind;
        out.push_back(l);
    }
    return out;
}

// A category page record: name, child stem, RangeID, item stem, leaf flag,
// document stem, download stem (and the currency symbol on the first record
// of the top page).
inline std::string categoryRecord(const std::string& name, const std::string& child, std::int32_t rangeId,
                                  const std::string& items, const std::string& documents = {},
                                  const std::string& downloads = {})
{
    namespace rs = orv::recordset;
    return rs::joinFields({rs::quotedText(name), child, rs::bareNumber(rangeId), items, child.empty() ? "1" : "0",
                           documents, downloads});
}

class CatalogueDir {
public:
    // The root as the viewer keeps it: a native directory ending in '/'.
    std::string root() const { return dir.path().string() + "/"; }

    // A list page as a publish writes it (UTF-8 records; UTF-8, declared,
    // with CR LF).
    void page(const std::string& relative, const std::vector<std::string>& records, const std::string& title = {}) const
    {
        namespace rs = orv::recordset;
        rs::PageWriter out;
        rs::WriteRecordsetHeader(out, static_cast<std::int16_t>(records.size()), title);
        for (const std::string& r : records)
            out.line(r);
        rs::WriteRecordsetEnd(out);
        dir.write(relative, out.bytes());
    }
    // The same as a publish before pages were UTF-8 wrote it: Windows-1252,
    // no declaration.
    void olderPage(const std::string& relative, const std::vector<std::string>& records) const
    {
        std::string bytes = "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = " + std::to_string(records.size()) + "\r\n";
        for (const std::string& r : records)
            bytes += orv::text::toCp1252(r) + "\r\n";
        dir.write(relative, bytes + "</BODY>\r\n");
    }
    void items(const std::string& relative, const std::vector<ItemLine>& lines) const
    {
        std::vector<std::string> records;
        for (const ItemLine& l : lines)
            records.push_back(l.record());
        page(relative, records);
    }
    void file(const std::string& relative, const std::string& bytes) const { dir.write(relative, bytes); }
    // A colour JPEG of four quarters.
    void jpeg(const std::string& relative, int width = 8, int height = 6) const
    {
        file(relative, makeJpeg(width, height, JpegKind::Colour, quarters(width, height)));
    }

    orv::testing::TempDir dir;
};

}  // namespace orv::viewer::testing
