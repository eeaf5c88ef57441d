#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::mainwindow::testing {

// The main window on the system database C:\Cat\manufact.mdb (drive C: in a
// temporary folder), whose published search database is current (state 2),
// with the author's answers scripted.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Added {
        std::int32_t id = 0;
        std::string code;
        std::string path;
    };
    // A category made as the add flow makes one.
    Added add(const std::string& name, const Added* parent = nullptr);

    Frm_Select_a_Range& window();
    // Selects a category by name in the box of its level, as the author does.
    void pick(int level, const std::string& name);
    int rows(const std::string& select, const std::vector<dao::Value>& params = {});
    std::int32_t seekmillState();
    // Runs the window's deferred work.
    static void settle();

    orv::testing::TempDir temp;
    ui::ScriptedPrompter prompter;
    std::unique_ptr<ui::ScopedPrompter> use;
    dao::Database db;
};

}  // namespace orv::mainwindow::testing
