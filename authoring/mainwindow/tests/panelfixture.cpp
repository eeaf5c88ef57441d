#include "authoring/mainwindow/tests/panelfixture.h"

#include <QApplication>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"

namespace orv::mainwindow::testing {

void PanelTest::SetUp()
{
    core::resetAppState();
    categories::CurrentRange() = {};
    use = std::make_unique<ui::ScopedPrompter>(prompter);
    paths::setDriveRoot('C', temp.path().string());
    paths::createDirectory("C:\\Cat");
    schema::buildStandardDatabase("C:\\Cat\\manufact.mdb");
    db = dao::Database::open("C:\\Cat\\manufact.mdb", false, false, dao::defaultConnect());
    schema::Params params(db);
    params.write(schema::params::CatalogueTitle, "Kitchen World");
    params.write(schema::params::SeekmillState, 2);
    core::AppState& s = core::appState();
    s.RegPaths = {"C", "Cat", "manufact", ""};
    s.CurrentCatalogue.CatDb = db;
    s.MasterDb = db;
    core::SetUpSingleManu();
    core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
}

void PanelTest::TearDown()
{
    core::UnloadMainWindow();
    core::setMainWindowFactory({});
    db.close();
    core::resetAppState();
    paths::removeDriveRoot('C');
    use.reset();
}

PanelTest::Added PanelTest::add(const std::string& name, const Added* parent)
{
    Added a;
    a.code = categories::AllocateRangeCode(db, parent ? parent->code : "00");
    a.path = (parent ? parent->path : std::string("C:\\Cat")) + "\\" + name;
    const std::int32_t location = categories::CreateRangeLocation(db, a.path, "");
    categories::WriteSubRangeRecord(db, a.id, location, parent ? parent->id : 0, a.code, 1, name);
    return a;
}

Frm_Select_a_Range& PanelTest::window()
{
    return static_cast<Frm_Select_a_Range&>(core::MainWindow());
}

void PanelTest::pick(int level, const std::string& name)
{
    LevelBox* box = window().cmbRange[static_cast<std::size_t>(level)];
    const int i = box->findText(QString::fromStdString(name));
    ASSERT_GE(i, 0) << name << " is not in box " << level;
    // Picking the entry already selected is a click all the same.
    if (box->currentIndex() == i)
        emit box->clicked(i);
    else
        box->setCurrentIndex(i);
}

int PanelTest::rows(const std::string& select, const std::vector<dao::Value>& params)
{
    auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        ++n;
    return n;
}

std::int32_t PanelTest::seekmillState()
{
    return schema::Params(db).read(schema::params::SeekmillState);
}

void PanelTest::settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace orv::mainwindow::testing
