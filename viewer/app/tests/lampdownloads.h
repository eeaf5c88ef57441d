#pragma once

// Lamps (RangeID 10) with two items, the first with the download page
// "d1" that lists `itemDownloads` (records of a download page); the files
// DownLoad/Sub/File.pdf and DownLoad/data.odd; and desktop tools that know
// PDF files and their reader, and ".odd" files as a type without a program.

#include <string>
#include <vector>

#include "platform/testsupport/fakexdg.h"
#include "viewer/model/tests/cataloguefixture.h"

namespace orv::viewer::testing {

inline void writeLampDownloads(const CatalogueDir& cat, const std::vector<std::string>& itemDownloads,
                               orv::testing::FakeXdgTools& xdg)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
    ItemLine first;
    first.dbName = "00_Lamp1";
    first.shortDescription = "Lamp 1";
    first.directory = "lamps";
    first.kind = 3;
    first.downloads = "d1";
    ItemLine second = first;
    second.dbName = "00_Lamp2";
    second.shortDescription = "Lamp 2";
    second.productId = 2;
    second.downloads.clear();
    cat.items("Searches/Products/P10.htm", {first, second});
    cat.page("Searches/ProdDocs/D1.htm", itemDownloads);
    cat.file("DownLoad/Sub/File.pdf", "%PDF");
    cat.file("DownLoad/data.odd", "x");
    xdg.setType(".pdf", "application/pdf");
    xdg.setType(".odd", "application/x-odd");
    xdg.setDefault("application/pdf", "reader.desktop");
}

}  // namespace orv::viewer::testing
