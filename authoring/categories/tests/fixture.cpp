/*
 * Implements the fixtures that the category tests share: a new catalogue database on a drive C
 * that is mapped to a temporary directory, helpers that add categories and read rows, and a window
 * kept in memory. The fake window records what it is told and passes events on through two
 * callbacks. LevelsTest connects these to the level logic, so a pick sets the box index, fires the
 * click and runs SelectCategoryAtLevel, which works on the same fake window. Tests then read the
 * boxes directly.
 */
#include "authoring/categories/tests/fixture.h"

#include <algorithm>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "platform/paths/paths.h"

namespace orv::categories::testing {

// The order matters: the shared state is cleared of an earlier test's values, then the drive is
// mapped so that C:\Cat lands in the temporary directory, then the database file is built, and
// last it is opened.
CatalogueTest::CatalogueTest()
{
    core::resetAppState();
    CurrentRange() = CurrentRangeState{};
    paths::setDriveRoot('C', temp.path().string());
    paths::createDirectory(Root);
    auto& catalogue = core::appState().CurrentCatalogue;
    catalogue.CatDrive = "C";
    catalogue.CatDir = "Cat";
    schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
    db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
}

// Closes the database while its drive is still mapped, then clears the shared state for the next
// test.
CatalogueTest::~CatalogueTest()
{
    db.close();
    paths::removeDriveRoot('C');
    core::resetAppState();
}

// Goes through the same steps as a real category: code, location, row. The first category below
// one with code 01 gets 01.01. Without a parent the code comes from the top level and the parent
// id is 0.
CatalogueTest::Added CatalogueTest::add(const std::string& name, const Added* parent)
{
    Added a;
    a.code = AllocateRangeCode(db, parent ? parent->code : std::string(TopLevelCode));
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_FALSE(a.code.empty()) << prompter.transcript();
    a.path = (parent ? parent->path : std::string(Root)) + "\\" + name;
    const std::int32_t location = CreateRangeLocation(db, a.path, "");
    // Fills in a.id, which the tests then use to find the category's rows.
    WriteSubRangeRecord(db, a.id, location, parent ? parent->id : 0, a.code, 1, name);
    return a;
}

// A missing row and a null field both give an empty text; use count where the difference matters.
std::string CatalogueTest::text(const std::string& select, const std::vector<dao::Value>& params,
                                const std::string& field)
{
    auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
    if (rs.eof() || rs.field(field).isNull())
        return {};
    return rs.field(field).toText();
}

int CatalogueTest::count(const std::string& select, const std::vector<dao::Value>& params)
{
    auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        ++n;
    return n;
}

std::string CatalogueTest::param(const std::string& name)
{
    auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value(name)},
                               dao::RecordsetType::Snapshot);
    if (rs.eof())
        return "<none>";
    return rs.field("StrVal").isNull() ? std::string() : rs.field("StrVal").toText();
}

void CatalogueTest::setParam(const std::string& name, const std::string& value)
{
    auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value(name)});
    // Adds the parameter or changes the one that exists. IntVal is set for a new row and left as
    // it is in an old one.
    if (rs.eof()) {
        rs.addNew();
        rs.setField("Parameter", name);
        rs.setField("IntVal", 0);
    } else {
        rs.edit();
    }
    rs.setField("StrVal", value);
    rs.update();
}

bool CatalogueTest::dirExists(const std::string& windowsPath) const
{
    return paths::isDirectory(windowsPath);
}

// ---- FakeWindow

std::vector<std::string> FakeWindow::texts(int level) const
{
    std::vector<std::string> out;
    for (const auto& e : boxes[level].entries)
        out.push_back(e.first);
    return out;
}

// Selects through setBoxListIndex, so the click handler runs as it would for a user. When the text
// isn't listed, the assertion leaves this function but not the test that called it.
void FakeWindow::pick(int level, const std::string& text)
{
    const auto& entries = boxes[level].entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == text; });
    ASSERT_NE(it, entries.end()) << text << " is not in box " << level;
    setBoxListIndex(level, static_cast<int>(it - entries.begin()));
}

// Empties the box without a click, so the level logic doesn't learn of it; this is how a test
// makes a listing stale.
void FakeWindow::clearBox(int level)
{
    boxes[level].entries.clear();
    boxes[level].index = -1;
}

void FakeWindow::addBoxEntry(int level, const std::string& text, std::int32_t itemData)
{
    boxes[level].entries.emplace_back(text, itemData);
}

void FakeWindow::removeBoxEntry(int level, int index)
{
    Box& box = boxes[level];
    box.entries.erase(box.entries.begin() + index);
    // Keeps the selection on the same entry: with index 3 selected, removing entry 1 gives 2,
    // removing entry 3 gives -1, and removing entry 5 changes nothing. No click is fired.
    box.index = box.index == index ? -1 : box.index > index ? box.index - 1 : box.index;
}

int FakeWindow::boxCount(int level) const
{
    return static_cast<int>(boxes[level].entries.size());
}

int FakeWindow::boxListIndex(int level) const
{
    return boxes[level].index;
}

// The index is stored before the handler runs, so the handler sees the new selection. The click
// fires for -1 and for an unchanged index too.
void FakeWindow::setBoxListIndex(int level, int index)
{
    boxes[level].index = index;
    clicks.emplace_back(level, index);
    if (onClick)
        onClick(level);
}

std::string FakeWindow::boxText(int level) const
{
    const Box& b = boxes[level];
    return b.index < 0 ? std::string() : b.entries[static_cast<std::size_t>(b.index)].first;
}

std::int32_t FakeWindow::boxItemData(int level, int index) const
{
    return boxes[level].entries[static_cast<std::size_t>(index)].second;
}

void FakeWindow::setBoxShown(int level, bool shown)
{
    boxes[level].shown = shown;
}

void FakeWindow::setBoxEnabled(int level, bool enabled)
{
    boxes[level].enabled = enabled;
}

void FakeWindow::focusBoxIfShowing(int level)
{
    // One box has the focus at a time, so the others lose it first. Whether the box is shown plays
    // no part in the fake.
    for (auto& b : boxes)
        b.focused = false;
    boxes[level].focused = true;
}

void FakeWindow::setAddShown(int level, bool shown)
{
    boxes[level].addShown = shown;
}

void FakeWindow::setDeleteShown(int level, bool shown)
{
    boxes[level].deleteShown = shown;
}

void FakeWindow::showRangeDirectory(const std::string& parent, const std::string& dirName, bool found)
{
    path = parent;
    name = dirName;
    directoryFound = found;
}

void FakeWindow::enableRangeAttachmentButtons()
{
    attachmentButtons = true;
}

void FakeWindow::SetUpForManufacturer()
{
    ++setUpCalls;
    if (onSetUp)
        onSetUp();
}

LevelsTest::LevelsTest()
{
    // Clearing a selection also arrives as a click, with index -1, and is ignored. For a real
    // selection the delete button is shown and the level logic takes over.
    window.onClick = [this](int level) {
        if (window.boxes[level].index < 0)
            return;
        window.setDeleteShown(level, true);
        levels.SelectCategoryAtLevel(db, level);
    };
    // Stands in for the window's own set-up: fills the top box again and hides the lower boxes
    // with their add buttons. The loop over delete buttons starts at 0 and covers the top level
    // too, whose box and add button aren't touched here.
    window.onSetUp = [this] {
        levels.ResetTopRangeCombo(db);
        for (int k = 1; k < LevelCount; ++k) {
            window.setBoxShown(k, false);
            window.setAddShown(k, false);
        }
        for (int k = 0; k < LevelCount; ++k)
            window.setDeleteShown(k, false);
    };
}

}  // namespace orv::categories::testing
