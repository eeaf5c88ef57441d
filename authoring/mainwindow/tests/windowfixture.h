#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <gtest/gtest.h>

#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tabstrip.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

class QPushButton;

namespace orv::mainwindow::testing {

using Names = std::vector<std::string>;

// The system database C:\Cat\manufact.mdb (drive C: in a temporary folder),
// titled "Kitchen World", as the catalogue of the main window. CatDb and
// MasterDb are handles of their own, as start-up opens them; `db` is the
// test's handle on the same file.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr const char* DatabasePath = "C:\\Cat\\manufact.mdb";

    struct Added {
        std::int32_t id = 0;
        std::string code;
        std::string path;
    };
    // A category made the way the add flow makes one, with its directory.
    Added add(const std::string& name, const Added* parent = nullptr);
    // An item of a category; its ProductID.
    std::int32_t addItem(std::int32_t rangeId);
    // A row of any table, with the fields given.
    void addRow(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields);

    // The window, loaded and shown, its first activation done.
    Frm_Select_a_Range& shown();
    Frm_Select_a_Range& window();
    // The window shown on its Publish tab (the catalogue needs an item for it).
    Frm_Select_a_Range& onPublishTab();
    // Runs the window's deferred work.
    static void settle();

    Names texts(int level);
    // Selects an entry of a level box by its text, as the author's pick.
    void pick(int level, const std::string& name);
    int rows(const std::string& select, const std::vector<dao::Value>& params = {});
    std::int32_t seekmillState();
    std::string field(const std::string& select, const std::vector<dao::Value>& params, const std::string& name);
    // Presses a key in a control, as the author would.
    static void press(QWidget& control, int key, const QString& text = {});

    dao::Database& catDb();

    orv::testing::TempDir temp;
    ui::ScriptedPrompter prompter;
    std::unique_ptr<ui::ScopedPrompter> use;
    dao::Database db;
};

// Another process with the catalogue database open (shared, or for its sole
// use), as long as the object lives; or the answer it got when the database
// could not be opened.
class OtherUser {
public:
    explicit OtherUser(const std::string& windowsPath, bool exclusive = false);
    ~OtherUser();
    // True when it has the database open; otherwise error() is the number
    // its open failed with.
    bool holds() const { return held_; }
    int error() const { return error_; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    bool held_ = false;
    int error_ = 0;
};

// The Windows form through drive Z: of a database in the test's folder.
std::string otherUserPath(const orv::testing::TempDir& temp, const std::string& relative);

}  // namespace orv::mainwindow::testing
