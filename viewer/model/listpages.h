#pragma once

// List pages as the viewer's readers take them, their structure checked. A
// page copied or downloaded short, emptied or overwritten is never read as
// a shorter list: it is told in one plain box that names its file as it
// lies on this machine and what is wrong with it ("/media/cd/Searches/
// Products/P1.htm: 10 of 20 items (the file is cut short)"), and only what
// can be read of it is kept.
//
// Invariants:
//  (1) A whole page (recordset::PageFault::None, every record passing its
//      reader's check) shows no box and keeps every record read.
//  (2) A damaged page keeps its whole records and drops a record the cut
//      went through, one holding control characters and one its reader's
//      check refuses; the box counts what was kept against the COUNT.
//  (3) Each reading of a damaged page shows one box (the readers keep what
//      they read, so most pages are read once).
//  (4) A whole page that its folder's publish record does not list as it
//      is (a page of another publish, one changed since;
//      PublishedFileFault) is told in the same box with that cause and
//      keeps no record. A page whose own structure shows damage is told as
//      (2), which names it more plainly.
//  (5) A page of the list pages or the search database's folder read while
//      the two are of two publishes (RefusedAsMixedPublish) keeps no
//      record; the mix is told before anything else of the page.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/recordset/reader.h"
#include "viewer/model/cataloguefiles.h"

namespace orv::viewer {

// A reader's check of one record (a line of the page); false when the
// record cannot be one the writer wrote (an item without its id).
using RecordCheck = std::function<bool(std::string_view record)>;

// Every category record names its category by a RangeID above 0 (field
// 3), every item record its item by a ProductID above 0 (field 14).
bool SoundCategoryRecord(std::string_view record);
bool SoundItemRecord(std::string_view record);

// What the page's structure says is wrong with it, in words after its file
// name: "10 of 20 items (the file is cut short)", "the file is empty";
// empty for a whole page. `kept` is the number of records kept, `refused`
// the number the reader's check dropped; `noun` names the records
// ("items").
std::string DescribePageFault(const recordset::ListPage& page, std::size_t kept, std::size_t refused,
                              std::string_view noun);

// The file that `path` (root + relative) names as it lies on this machine:
// the letter case on disk where it exists, else the path as given.
std::string LocalFilePath(std::string_view root, std::string_view path);

// The one box for a damaged file of the catalogue (a list page, a table of
// the search database): "Damaged catalogue file", then `what`, the local
// path and what is wrong with the file ("<path>: <how>").
void ReportDamagedFile(std::string_view what);

// The two folders of the catalogue checked against each other before
// anything of theirs is shown (PublishMix): while they are of two publishes
// true is returned, and nothing may be taken from either. The mix is told
// in one box once while it stands, the first time it is met; once it has
// gone, another is told again. The form with `native` checks only for a
// file of the two folders (false for any other).
bool RefusedAsMixedPublish(std::string_view root);
bool RefusedAsMixedPublish(std::string_view root, const std::string& native);
// The same, `lists` receiving the list pages' folder and record as the
// check read them (PublishMix), for the file's own check after it.
bool RefusedAsMixedPublish(std::string_view root, const std::string& native, CheckedFolder* lists);

// The page's bytes read as a list page, its damage told (invariants 2, 3);
// `path` is root + relative. `told` (when given) receives what the box
// said after its title, empty for a whole page, so that a reader that
// keeps the page can tell it again at each showing of what it read.
// `native` is the file's native path where the reader has it (else it is
// looked up again).
recordset::ListPage CheckListPage(std::string_view root, std::string_view path, std::string_view bytes,
                                  std::string_view noun, const RecordCheck& sound = {}, std::string* told = nullptr,
                                  std::string_view native = {});

// The page under the root (root + relative) read and checked; nothing when
// it does not open.
std::optional<recordset::ListPage> ReadCheckedPage(std::string_view root, std::string_view relative,
                                                   std::string_view noun, const RecordCheck& sound = {},
                                                   std::string* told = nullptr);

}  // namespace orv::viewer
