#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/categories/levels.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::categories::testing {

// A catalogue on drive C: (mapped to a temporary folder): the directory
// C:\Cat with a blank catalogue database, made the current catalogue, and
// a scripted prompter.
class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest();
    ~CatalogueTest() override;

    static constexpr const char* Root = "C:\\Cat";

    // A category made the way the add flow makes one: a code under the
    // parent, its directory (root + the names down to it) and its row.
    struct Added {
        std::int32_t id = 0;
        std::string code;
        std::string path;
    };
    Added add(const std::string& name, const Added* parent = nullptr);

    // Field of the one row a selection finds; "" for none or Null.
    std::string text(const std::string& select, const std::vector<dao::Value>& params, const std::string& field);
    int count(const std::string& select, const std::vector<dao::Value>& params = {});
    std::string param(const std::string& name);  // StrVal of a tblParams row, "<none>" without the row
    void setParam(const std::string& name, const std::string& value);
    bool dirExists(const std::string& windowsPath) const;

    orv::testing::TempDir temp;
    dao::Database db;
    ui::ScriptedPrompter prompter;

private:
    ui::ScopedPrompter usePrompter_{prompter};
};

// A window as the category procedures see it: boxes, buttons and the
// directory line as plain values.
class FakeWindow : public CategoryWindow {
public:
    struct Box {
        std::vector<std::pair<std::string, std::int32_t>> entries;
        int index = -1;
        bool shown = false;
        bool enabled = true;
        bool addShown = false;
        bool deleteShown = false;
        bool focused = false;
    };
    std::array<Box, LevelCount> boxes;
    std::string path;
    std::string name;
    bool directoryFound = false;
    bool attachmentButtons = false;
    int setUpCalls = 0;
    std::vector<std::pair<int, int>> clicks;  // (level, index) of each Click

    // What a Click and SetUpForManufacturer do; the tests wire them to the
    // selection logic.
    std::function<void(int level)> onClick;
    std::function<void()> onSetUp;

    std::vector<std::string> texts(int level) const;
    // Selects an entry by its text, with the Click.
    void pick(int level, const std::string& text);

    void clearBox(int level) override;
    void addBoxEntry(int level, const std::string& text, std::int32_t itemData) override;
    void removeBoxEntry(int level, int index) override;
    int boxCount(int level) const override;
    int boxListIndex(int level) const override;
    void setBoxListIndex(int level, int index) override;
    std::string boxText(int level) const override;
    std::int32_t boxItemData(int level, int index) const override;
    void setBoxShown(int level, bool shown) override;
    void setBoxEnabled(int level, bool enabled) override;
    void focusBoxIfShowing(int level) override;
    void setAddShown(int level, bool shown) override;
    void setDeleteShown(int level, bool shown) override;
    void showRangeDirectory(const std::string& parent, const std::string& dirName, bool found) override;
    void enableRangeAttachmentButtons() override;
    void SetUpForManufacturer() override;
};

// A catalogue with a fake window whose Click runs the selection, as the
// main window's does.
class LevelsTest : public CatalogueTest {
protected:
    LevelsTest();

    FakeWindow window;
    CategoryLevels levels{window};
};

}  // namespace orv::categories::testing
