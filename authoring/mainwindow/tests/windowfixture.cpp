/*
 * Gives each window test a fresh catalogue database in a temporary folder and a real main window
 * working on it, with prompts answered by a script. SetUp fills the program-wide state that the
 * window reads, and TearDown takes it apart again. Tests add categories and items through their
 * own database handle, then drive the window with shown(), pick() and press(), and settle() lets
 * queued events run before results are checked. OtherUser starts a second process that holds the
 * same database, for tests of sharing.
 */
#include "authoring/mainwindow/tests/windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/rows.h"

namespace orv::mainwindow::testing {

void WindowTest::SetUp()
{
    core::resetAppState();
    // These values are reached through static accessors and outlive a test, so they are reset here
    // or the previous test's selection would carry over.
    categories::CurrentRange() = {};
    ContactTabGuard() = false;
    frmProductAddEdit::SelItem() = 0;
    frmComponentsAndMaterials::CallingForm() = nullptr;
    use = std::make_unique<ui::ScopedPrompter>(prompter);
    paths::setDriveRoot('C', temp.path().string());
    paths::createDirectory("C:\\Cat");
    schema::buildStandardDatabase(DatabasePath);
    db = dao::Database::open(DatabasePath, false, false, dao::defaultConnect());
    schema::Params(db).write(schema::params::CatalogueTitle, "Kitchen World");
    core::AppState& s = core::appState();
    s.RegPaths = {"C", "Cat", "manufact", ""};
    s.CurrentCatalogue.CatDb = dao::Database::open(DatabasePath, false, false, dao::defaultConnect());
    s.MasterDb = dao::Database::open(DatabasePath, false, false, dao::defaultConnect());
    core::SetUpSingleManu();
    // Only the factory is registered here. Tests can therefore still add categories before they
    // first ask for the window.
    core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
}

// Undoes SetUp from the window outwards: the window goes while its databases, drive mapping and
// prompter still exist, and the prompter is released last.
void WindowTest::TearDown()
{
    core::UnloadMainWindow();
    core::setMainWindowFactory({});
    FrmMoveItems::Db().close();
    db.close();
    core::resetAppState();
    paths::removeDriveRoot('C');
    use.reset();
}

// A top category starts from code "00", parent id 0 and the folder C:\Cat; a child builds on its
// parent's values. Lamps under Kitchens gets the path C:\Cat\Kitchens\Lamps. The id is filled in
// by WriteSubRangeRecord.
WindowTest::Added WindowTest::add(const std::string& name, const Added* parent)
{
    Added a;
    a.code = categories::AllocateRangeCode(db, parent ? parent->code : "00");
    a.path = (parent ? parent->path : std::string("C:\\Cat")) + "\\" + name;
    const std::int32_t location = categories::CreateRangeLocation(db, a.path, "");
    categories::WriteSubRangeRecord(db, a.id, location, parent ? parent->id : 0, a.code, 1, name);
    return a;
}

std::int32_t WindowTest::addItem(std::int32_t rangeId)
{
    auto rs = db.openRecordset("tblProduct");
    rs.addNew();
    // The id is read between addNew and update, while the new row is still the one being edited.
    const std::int32_t id = rs.field("ProductID").toInt();
    rs.setField("RangeID", rangeId);
    rs.update();
    return id;
}

void WindowTest::addRow(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
{
    ::orv::testing::addRow(db, table, fields);
}

Frm_Select_a_Range& WindowTest::window()
{
    // The cast is unchecked and relies on the factory set in SetUp, which makes a
    // Frm_Select_a_Range.
    return static_cast<Frm_Select_a_Range&>(core::MainWindow());
}

Frm_Select_a_Range& WindowTest::shown()
{
    Frm_Select_a_Range& w = window();
    w.ShowWindow();
    settle();
    return w;
}

Frm_Select_a_Range& WindowTest::onPublishTab()
{
    Frm_Select_a_Range& w = shown();
    // setCurrentIndex counts tabs from 0 and selectedTab from 1, so index 2 is tab 3. If the
    // window turns the change down, the check prints the prompts that were raised.
    w.TabStrip2->setCurrentIndex(2);
    settle();
    EXPECT_EQ(w.TabStrip2->selectedTab(), 3) << prompter.transcript();
    return w;
}

void WindowTest::settle()
{
    // Several passes are made because work done in one pass can queue more for the next. The loop
    // does not wait, so a timer that is not yet due stays pending.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

Names WindowTest::texts(int level)
{
    Names out;
    QComboBox* box = window().cmbRange[level];
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i).toStdString());
    return out;
}

void WindowTest::pick(int level, const std::string& name)
{
    LevelBox* box = window().cmbRange[static_cast<std::size_t>(level)];
    const int i = box->findText(QString::fromStdString(name));
    // A failed ASSERT leaves only pick(), not the test that called it. Without the return, index
    // -1 would clear the selection.
    ASSERT_GE(i, 0) << name << " is not in box " << level;
    // Picking the entry already selected is a click all the same.
    if (box->currentIndex() == i)
        emit box->clicked(i);
    else
        box->setCurrentIndex(i);
}

int WindowTest::rows(const std::string& select, const std::vector<dao::Value>& params)
{
    auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        ++n;
    return n;
}

std::int32_t WindowTest::seekmillState()
{
    return schema::Params(db).read(schema::params::SeekmillState);
}

std::string WindowTest::field(const std::string& select, const std::vector<dao::Value>& params,
                              const std::string& name)
{
    // A missing row gives "<no row>", while a Null field and an empty text both give an empty
    // string.
    auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return "<no row>";
    return rs.field(name).isNull() ? std::string() : rs.field(name).toText();
}

void WindowTest::press(QWidget& control, int key, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers the key directly and returns once it is handled, so the control needs no
    // focus. No key release follows.
    QApplication::sendEvent(&control, &event);
}

dao::Database& WindowTest::catDb()
{
    return core::appState().CurrentCatalogue.CatDb;
}

OtherUser::OtherUser(const std::string& windowsPath, bool exclusive)
{
    QStringList arguments{QString::fromStdString(windowsPath)};
    if (exclusive)
        arguments << QStringLiteral("exclusive");
    process_.start(QStringLiteral(ORV_HOLD_DATABASE), arguments);
    // Without an answer in 30 seconds the test is marked failed, and the object stays with holds()
    // false and error() 0.
    if (!process_.waitForReadyRead(30000)) {
        ADD_FAILURE() << "the other process did not answer: " << process_.readAllStandardError().toStdString();
        return;
    }
    const QString answer = QString::fromUtf8(process_.readAllStandardOutput()).trimmed();
    held_ = answer == QStringLiteral("held");
    if (!held_)
        error_ = answer.toInt();
}

OtherUser::~OtherUser()
{
    // Closing the helper's input is the only signal it gets to finish; it is killed if it is still
    // running 30 seconds later.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000))
        process_.kill();
}

std::string otherUserPath(const orv::testing::TempDir& temp, const std::string& relative)
{
    return temp.windowsPath() + "\\" + relative;
}

}  // namespace orv::mainwindow::testing
