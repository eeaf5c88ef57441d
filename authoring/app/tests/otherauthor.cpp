/*
 * Drives ovmaker's windows inside the test process as an author would, and starts the same program
 * again as a second author on the same catalogue. FirstAuthor::SetUp makes an installation, starts
 * on it and picks a category; otherAuthor() then passes the drive letter, its folder and the
 * catalogue path through the environment, and startOnTheFirstAuthorsCatalogue() turns them into
 * the child's own settings before its start. The steps share the open catalogue and the loaded
 * windows, so they work only after start().
 */
#include "authoring/app/tests/otherauthor.h"

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "authoring/app/installation.h"
#include "authoring/app/makerprogram.h"
#include "authoring/categories/rangeadd.h"
#include "authoring/core/appstate.h"
#include "authoring/core/databaselocation.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/listfill.h"
#include "authoring/mainwindow/levelbox.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/testenv.h"

namespace orv::app::otherauthor {

using namespace std::chrono_literals;

int count(const std::string& select, const std::vector<dao::Value>& params)
{
    dao::Recordset rs = core::catDb().openRecordset(select, params, dao::RecordsetType::Snapshot);
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        ++n;
    return n;
}

std::string field(const std::string& select, const std::vector<dao::Value>& params, const std::string& name)
{
    dao::Recordset rs = core::catDb().openRecordset(select, params, dao::RecordsetType::Snapshot);
    return rs.eof() ? "<none>" : rs.isNull(name) ? "<null>" : rs.field(name).toText();
}

void settle()
{
    // Handling one event can post another, so a single pass may stop short. The passes do not wait
    // for timers that are due later.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void start()
{
    QTimer author;
    // A modal dialog holds up core::Main until it is closed, so the answer comes from a timer: at
    // interval 0 it fires on each pass of the event loop. With another modal window, or none, the
    // cast gives null and nothing is done.
    QObject::connect(&author, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<core::FrmSetUpCatalogueData*>(QApplication::activeModalWidget())) {
            dialog->txtCurrencySymbol->setText(QStringLiteral("$"));
            dialog->cmdExit->click();
        }
    });
    author.start(0);
    core::Main(core::StartMode::Ordinary);
    author.stop();
    settle();
}

mainwindow::Frm_Select_a_Range& mainWindow()
{
    return *dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow());
}

void pickCategory(const char* name)
{
    auto& box = *mainWindow().cmbRange[0];
    const int i = box.findText(QString::fromUtf8(name));
    ASSERT_GE(i, 0) << name << " is not listed";
    // setCurrentIndex() signals only a change. If the name is already current, say at index 0 of a
    // one-line list, the click is emitted by hand so that its handlers still run.
    if (box.currentIndex() == i)
        emit box.clicked(i);
    else
        box.setCurrentIndex(i);
    settle();
}

items::frmProductAddEdit& openItems()
{
    mainWindow().cmdNewAddEditGo->click();
    settle();
    return core::Form<items::frmProductAddEdit>();
}

void showItem(items::frmProductAddEdit& editor, const char* name)
{
    const auto found = editor.lstProductID->findItems(QString::fromUtf8(name), Qt::MatchExactly);
    // A failed ASSERT leaves this helper only; the calling test goes on unless it checks
    // HasFailure().
    ASSERT_EQ(found.size(), 1) << name;
    editor.lstProductID->setCurrentItem(found[0]);
    settle();
}

void Author::SetUp()
{
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
    previousClock = core::setStartUpClock(&clock);
    core::resetAppState();
    InstallMakerWindows(ORV_VIEWER_PROGRAM, ORV_HELP_PAGES);
    // Notes at each box whether a write transaction is open; a test compares the list with one
    // false per expected box.
    prompter.onCall([this](const ui::ScriptedPrompter::Call&) { writing.push_back(dao::writeTransactionOpen()); });
}

void Author::TearDown()
{
    core::UnloadForm<items::frmProductAddEdit>();
    core::UnloadMainWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    UninstallMakerWindows();
    core::resetAppState();
    // The clock in use is a member of the fixture, so the previous one has to be back before the
    // fixture is destroyed.
    core::setStartUpClock(previousClock);
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
}

void startOnTheFirstAuthorsCatalogue()
{
    ASSERT_NE(orv::testing::testSettingsFile(), std::getenv(OtherSettingsVariable));
    // The letter is mapped before start(), because the catalogue path it opens is in Windows form.
    paths::setDriveRoot(std::getenv(DriveVariable)[0], std::getenv(DriveRootVariable));
    core::writeDatabaseLocation(core::splitDatabasePath(std::getenv(CatalogueVariable)));
    start();
    ASSERT_EQ(core::appState().CurrentCatalogue.CatDbFullPath, std::getenv(CatalogueVariable));
    pickCategory(CategoryName);
}

void FirstAuthor::SetUp()
{
    Author::SetUp();
    data = temp.path() / "orvanta";
    // Prepared can be expected because Author::SetUp has cleared the settings; start() then opens
    // the database they now name.
    ASSERT_EQ(PrepareInstallation(data.string(), {ORV_VIEWER_PROGRAM, ORV_HELP_PAGES}), PrepareResult::Prepared);
    start();
    ASSERT_TRUE(categories::CreateCategory(core::catDb(), "00", 0, paths::join(core::catalogueDirectory(), "lamps"),
                                           "", CategoryName)
                    .created);
    // CreateCategory is given the database, not the window, so the box is filled anew before
    // pickCategory() looks the name up in it.
    mainWindow().ResetTopRangeCombo();
    pickCategory(CategoryName);
}

std::unique_ptr<orv::testing::Child>
FirstAuthor::otherAuthor(const char* test, std::vector<std::pair<std::string, std::string>> environment)
{
    const std::string catalogue = core::appState().CurrentCatalogue.CatDbFullPath;
    const char letter = paths::driveLetter(catalogue);
    environment.insert(environment.end(), {{DriveVariable, std::string(1, letter)},
                                           {DriveRootVariable, *paths::driveRoot(letter)},
                                           {CatalogueVariable, catalogue},
                                           {OtherSettingsVariable, orv::testing::testSettingsFile()}});
    auto a = std::make_unique<orv::testing::Child>(orv::testing::ChildProgram{
        {orv::testing::thisProgram(), std::string("--gtest_filter=") + test, "--gtest_also_run_disabled_tests",
         "--gtest_brief=1"},
        std::move(environment)});
    // Generous: A's start on a busy machine.
    EXPECT_EQ(a->receiveWithin(5min), Ready) << "author A did not start";
    // ASSERT cannot be used in a function that returns a value, so the child is handed back even
    // when the wait failed; callers check HasFailure().
    return a;
}

void FirstAuthor::end(orv::testing::Child& a)
{
    // A waits for this word before its test ends, so it is sent before finish().
    a.send(End);
    EXPECT_TRUE(a.finish()) << "author A failed";
}

void FirstAuthor::newItem(items::frmProductAddEdit& w, const char* name, const char* price)
{
    w.chkNew->setChecked(true);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    w.txtProductID->setText(QString::fromUtf8(name));
    w.txtShort->setText(QStringLiteral("brass desk lamp"));
    w.txtPrice->setText(QString::fromUtf8(price));
    w.Lst_Units->setCurrentIndex(w.Lst_Units->findText(QStringLiteral("each")));
    w.cmdUpdate->click();
    settle();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(count("SELECT * FROM tblProduct WHERE PartNo = ?", {dao::Value(name)}), 1);
    // Both records are emptied, so the boxes a test expects afterwards are counted from none.
    prompter.clear();
    writing.clear();
}

}  // namespace orv::app::otherauthor
