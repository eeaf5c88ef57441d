/*
 * Drives the component workbench window through its named controls and checks what it leaves in
 * the application state, the link to the CAD client and the catalogue tables. A fixture builds a
 * small catalogue with one item and puts a fixed component source behind the window; the tests
 * then choose rows, click buttons and read the results back. The CAD client is played by the tests
 * themselves, which set the link's fields, call the command pump, or go through the automation
 * service. A command puts the window's CAD buttons away, so a test shows them again before it
 * clicks the next one.
 */
#include "authoring/cad/frm_apply_records_to_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/cadservice.h"
#include "authoring/cad/commandpump.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "authoring/cad/tests/cadhost.h"
#include "authoring/cad/tests/controls.h"
#include "authoring/core/forms.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/testsupport/readable.h"

namespace orv::cad {
namespace {

using testing::in;
using testing::rowsOf;

// The components code as the workbench sees it: a fixed list of rows and
// the default material or item of each component.
struct FixedComponents : WorkbenchComponents {
    // The text shown and the component id, in list order. Tests choose by row index, so rows are
    // appended to keep the earlier indices valid.
    std::vector<std::pair<std::string, std::int32_t>> rows;
    // Keyed by component id. An id missing from both maps stands for a component with neither a
    // material nor an item.
    std::map<std::int32_t, Material> materials;
    std::map<std::int32_t, ProductChoice> choices;
    // The size last handed over by the window, kept for the tests to read.
    double mapX = 0, mapY = 0;

    // The database and the item are ignored: the list comes from rows alone, so a test changes
    // what the window will show by editing rows before the next fill.
    void FillProductComponentList(dao::Database&, QListWidget& list, std::int32_t) override
    {
        // Without this a second fill would append to the rows of the first.
        list.clear();
        for (const auto& [text, id] : rows) {
            // Giving the list as parent both appends the row and hands its ownership to the list,
            // so nothing is deleted here.
            auto* row = new QListWidgetItem(QString::fromStdString(text), &list);
            // The id travels beside the text because the text is no key: a catalogue-wide
            // component carries a trailing " **".
            row->setData(Qt::UserRole, id);
        }
    }
    // Looks up by component id only. A missing id gives an empty optional rather than a default
    // material, which is the case the window answers with a message.
    std::optional<Material> SelectDefaultMaterial(dao::Database&, std::int32_t, std::int16_t id) override
    {
        auto it = materials.find(id);
        return it == materials.end() ? std::nullopt : std::optional<Material>(it->second);
    }
    std::optional<ProductChoice> SelectDefaultProductChoice(dao::Database&, std::int32_t, std::int16_t id) override
    {
        auto it = choices.find(id);
        return it == choices.end() ? std::nullopt : std::optional<ProductChoice>(it->second);
    }
    void SetMaterialMapSize(double x, double y) override
    {
        mapX = x;
        mapY = y;
    }
};

// The catalogue, state and windows shared by the workbench tests. The constructor describes an
// item "Desk lamp" in the sub-category Desk of the category Lamps, with components of that
// category and one for the whole catalogue. The helpers imitate the user, sending by hand those
// signals that Qt gives only for real input. Application state, the open windows and the component
// source are global, so the constructor sets what the window reads and the destructor unloads the
// windows and takes the hooks away.
class Workbench : public orv::testing::CatalogueDbTest {
protected:
    Workbench()
    {
        // Only the address is passed, so the destructor has to withdraw it before the member goes.
        setWorkbenchComponents(&components);
        core::AppState& app = core::appState();
        app.CurrentCatalogue.CatName = "Lamps of the North";
        app.CurrentCatalogue.CatIdent = "LN";
        app.CurrentCatalogue.CatDrive = "C";
        app.CurrentCatalogue.CatDir = "Cat";
        app.RegPaths.RegDbDrive = "C";
        app.RegPaths.RegDbPath = "Sys";
        top = categoryAt("Lamps", "01", 0, "C:\\Cat\\Lamps");
        sub = categoryAt("Desk", "01.01", top, "C:\\Cat\\Lamps\\Desk");
        // categoryAt writes table rows only. The folder itself must exist as well, because tests
        // save pictures into it and QImage::save creates no directories.
        paths::createDirectories("C:\\Cat\\Lamps\\Desk");
        product = item(sub, "Desk lamp");
        categories::CurrentRangeState& range = categories::CurrentRange();
        // Top and current category differ on purpose of the checks: a component drawing recorded
        // under sub instead of top would be noticed.
        range.TopRangeID = top;
        range.CurrentRangeID = sub;
        range.CurrentRangePath = "C:\\Cat\\Lamps\\Desk";
        app.CurrentItem.ItemProductID = product;
        // RangeID 0 makes Shade a component of the whole catalogue; the next two belong to the
        // category Lamps. The write-out chooses its folder by this difference.
        addRow("tblComponentRange", {{"RangeID", 0}, {"ComponentID", 5}, {"Description", "Shade"}});
        addRow("tblComponentRange", {{"RangeID", top}, {"ComponentID", 6}, {"Description", "Seat"}});
        addRow("tblComponentRange", {{"RangeID", top}, {"ComponentID", 7}, {"Description", "CompNumber"}});
        // CompNumber, component 7, is described in the table but left out of the list; tests that
        // need it add a row for it.
        components.rows = {{"Seat", 6}, {"Shade **", 5}};
        components.materials[6] = {30, "Oak"};
        components.materials[5] = {31, "Linen"};
        components.materials[7] = {32, "Brass"};
    }
    // The body runs before the members are destroyed, so the windows are gone while the components
    // and the prompter they may use still exist. The hooks are cleared last, after the windows.
    ~Workbench() override
    {
        core::UnloadForm<Frm_InsertComponent>();
        core::UnloadForm<Frm_Apply_Records_to_Drawing>();
        core::UnloadForm<frmBatchRender>();
        setWorkbenchComponents(nullptr);
        setModelMapCheck(nullptr);
    }

    // Adds a category whose folder is given by a row of its own in tblRangeLocation. The location
    // is written first, then the category, and then the category's row is edited to point to the
    // location; the category's id is returned.
    std::int32_t categoryAt(const std::string& name, const std::string& code, std::int32_t parent,
                            const std::string& path)
    {
        auto loc = db.openRecordset("tblRangeLocation");
        loc.addNew();
        // Read between addNew and update, while the new row is the current one, since its number
        // is needed for the category below.
        const std::int32_t location = loc.field("LocationID").toInt();
        loc.setField("Path", path);
        loc.update();
        const std::int32_t id = category(name, code, parent);
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(id)});
        rs.edit();
        rs.setField("LocationID", location);
        rs.update();
        return id;
    }

    // The window shown and activated as the item editor opens it.
    Frm_Apply_Records_to_Drawing& opened()
    {
        // The window is a single shared one, so a second call in a test shows the same window
        // again with what it kept.
        auto& w = core::Form<Frm_Apply_Records_to_Drawing>();
        w.SetUpProdInfo("LN0001", "DL-1", "Desk lamp", "A lamp for the desk", "10", "20", "30");
        w.show();
        w.Activate();
        return w;
    }
    // Makes the row the only selected one and then reports the click, as a user's click would do
    // in one step. The row must exist: item() gives null beyond the end of the list.
    void choose(Frm_Apply_Records_to_Drawing& w, int row)
    {
        auto& list = in<QListWidget>(w, "lstCurrently_Assigned_Components");
        list.clearSelection();
        list.item(row)->setSelected(true);
        // Selecting a row from code does not emit itemClicked, so it is sent by hand.
        emit list.itemClicked(list.item(row));
    }
    // QPushButton::click does nothing on a disabled button, so a test has to bring the buttons
    // back first or its click is lost without an error.
    void click(QWidget& w, const char* name) { in<QPushButton>(w, name).click(); }
    // Types a text and leaves the box. setText alone does not emit editingFinished, and the
    // window's check of the value would not run.
    void leave(QWidget& w, const char* name, const char* text)
    {
        auto& box = in<QLineEdit>(w, name);
        box.setText(QString::fromLatin1(text));
        emit box.editingFinished();
    }
    std::string param(const char* name, const char* column)
    {
        auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value(name)},
                                   dao::RecordsetType::Snapshot);
        return rs.eof() ? "<none>" : rs.field(column).toText();
    }

    FixedComponents components;
    ui::ScriptedPrompter prompter;
    // Declared after prompter, so it is built after it and destroyed before it, and the prompter
    // in use outlives its registration.
    ui::ScopedPrompter usePrompter{prompter};
    // Row ids given by the database when the constructor adds the two categories and the item;
    // tests compare against them rather than against fixed numbers.
    std::int32_t top = 0, sub = 0, product = 0;
};

TEST_F(Workbench, OpensOnTheItemWithItsComponents)
{
    auto& w = opened();
    EXPECT_EQ(w.windowTitle(), "Lamps of the North");
    EXPECT_EQ(in<QLabel>(w, "lblRangeData").text(), "Lamps\nDesk");
    EXPECT_EQ(in<QLabel>(w, "Lbl_Auto_ID").text(), "LN0001");
    EXPECT_EQ(w.Lbl_Auto_ID(), "LN0001");
    EXPECT_EQ(rowsOf(w, "lstCurrently_Assigned_Components"), QStringList({"Seat", "Shade **"}));
    EXPECT_EQ(rowsOf(w, "Mapped"), QStringList({".", "."}));
    EXPECT_EQ(core::cadLink().CadApplyFormActive, 1);
    EXPECT_EQ(in<QTabBar>(w, "TabAcad").count(), 3);  // "Lists" comes with a usage list
    EXPECT_TRUE(in(w, "grpComps").isVisible());
    orv::testing::expectReadable(w, "components tab");
    w.grab().save("/tmp/workbench_components.png");

    // Mapping marks: the client marks components while it writes the model.
    EXPECT_FALSE(w.IsMapped());
    // No listed component has the id 99, so the marks must stay as they are.
    w.SetMapped(99);
    EXPECT_EQ(rowsOf(w, "Mapped"), QStringList({".", "."}));
    // Marks go by component id, not by row: 5 is Shade in the second row and 6 is Seat in the
    // first. The window counts as mapped once both rows show "1".
    w.SetMapped(5);
    w.SetMapped(6);
    EXPECT_EQ(rowsOf(w, "Mapped"), QStringList({"1", "1"}));
    EXPECT_TRUE(w.IsMapped());

    // Tabs are numbered from 1 here, so 2 is the mappings panel.
    w.TabAcadClick(2);
    EXPECT_TRUE(in(w, "grpMapAndRender").isVisible());
    EXPECT_FALSE(in(w, "grpComps").isVisible());
    orv::testing::expectReadable(w, "mappings tab");
    w.grab().save("/tmp/workbench_mappings.png");

    components.rows.clear();
    w.Activate();
    EXPECT_TRUE(w.IsMapped());  // no component at all

    // The close box leaves to the calling window.
    QWidget caller;
    // The caller has not been shown yet, so its being visible after the click can only come from
    // the window's exit.
    w.CallingForm = &caller;
    click(w, "btnExit");
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(caller.isVisible());
}

// The window in each of its states, on the screen it is on (the tests run on
// a desktop screen and on a laptop's 1366 x 768): readable, every control
// reachable, and one size throughout (a panel shown never squeezes another).
TEST_F(Workbench, ReadableAndUsableInEachState)
{
    components.choices[8] = {product + 100, 44};
    components.rows.push_back({"Bulb", 8});
    auto& w = opened();
    {
        // A usage list of one drawing brings the Lists panel.
        auto item = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(product)});
        item.edit();
        item.setField("DbName", "LN0001");
        item.update();
        auto rs = db.openRecordset("SELECT * FROM tblProduct", {}, dao::RecordsetType::Snapshot);
        w.SetDelSnaps(rs, 2);
    }
    QTabBar& tabs = in<QTabBar>(w, "TabAcad");
    ASSERT_EQ(tabs.count(), 4);
    // Taken before the first state is entered; each later state is compared with this one size.
    const QSize size = w.size();
    int shot = 0;
    // Checks one state of the window: the panel is shown, the texts are readable, the controls
    // reachable and the size unchanged.
    const auto check = [&](const std::string& state, const char* panel) {
        SCOPED_TRACE(state);
        // Pending layout and show events are handled first, as the geometry would otherwise still
        // be that of the state before.
        QApplication::processEvents();
        EXPECT_TRUE(in(w, panel).isVisible());
        orv::testing::expectReadable(w, state.c_str());
        orv::testing::expectReachable(w, state.c_str());
        EXPECT_EQ(w.size(), size);
        // Pictures are saved only when ORV_SHOTS names a folder, numbered in the order of the
        // checks.
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            w.grab().save(QStringLiteral("%1/apply_%2.png").arg(qEnvironmentVariable("ORV_SHOTS")).arg(++shot));
    };

    choose(w, 0);  // Seat: a material, the component drawing panel
    ASSERT_TRUE(in(w, "grpCompsInDwg").isVisible());
    check("component drawing panel", "grpCompsInDwg");
    HideCadButtons();  // the CAD program at work
    ASSERT_FALSE(in(w, "CmdCreateComps").isVisible());
    check("command buttons hidden", "grpCompsInDwg");
    ShowCadButtons();
    choose(w, 2);  // Bulb: filled by another item, the snap options panel
    check("snap options panel", "grpSnapOPtions");
    const char* panels[] = {"grpComps", "grpMapAndRender", "grpSnapPoints", "grpLists"};
    // The numbers count from 1 and the arrays from 0: tab 2 takes the label at index 1 and
    // panels[1], grpMapAndRender. The components tab comes last, so that it is reached from
    // another panel.
    for (int tab : {2, 3, 4, 1}) {
        w.TabAcadClick(tab);
        check(tabs.tabText(tab - 1).toStdString() + " panel", panels[tab - 1]);
    }
    // The step through the usage list (its button shown since the list
    // came): the wait notice while the next item loads.
    ASSERT_TRUE(in(w, "cmdListStep").isVisible());
    // The check below runs only if the stepper is called, so without this flag a step that did
    // nothing would pass.
    bool waited = false;
    // The notice is looked at from inside the stepper, that is, while the click on the button is
    // still being handled and the next item would be loading.
    setItemStepper([&](std::int32_t) {
        waited = true;
        check("wait notice", "lblWait");
    });
    click(w, "cmdListStep");
    // The stepper refers to local variables of this test, so it is withdrawn before they end.
    setItemStepper(nullptr);
    EXPECT_TRUE(waited);
    // A message box raised in one of the states, though no answer was prepared for it, would show
    // up in this count.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Workbench, ChoosingAComponentShowsItsMaterialOrItem)
{
    addRow("tblColour", {{"MaterialID", 30}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 100}, {"Blue", 50}});
    components.choices[8] = {product + 100, 44};
    // With these two the rows are 0 Seat, 1 Shade, 2 Bulb and 3 Cord. Bulb has an item but no
    // material, and Cord has neither.
    components.rows.push_back({"Bulb", 8});
    components.rows.push_back({"Cord", 9});
    auto& w = opened();
    choose(w, 0);  // Seat: a colour material of the category's component
    EXPECT_EQ(in<QLabel>(w, "lbl_Mat").text(), "Oak");
    EXPECT_EQ(in<QLabel>(w, "lbl_CompId").text(), "6");
    EXPECT_TRUE(in(w, "DefColour").isVisible());
    // A plain colour has no picture to take a size from, and the window hands over 1.
    EXPECT_EQ(components.mapX, 1.0);
    // Seat belongs to the category, so it cannot be written for the whole catalogue; for Shade,
    // whose RangeID is 0, the same button is enabled further down.
    EXPECT_FALSE(in(w, "CmdCommon").isEnabled());
    EXPECT_TRUE(in(w, "grpCompsInDwg").isVisible());
    orv::testing::expectReadable(w, "colour material chosen");

    choose(w, 2);  // Bulb: filled by another item
    EXPECT_TRUE(in(w, "grpSnapOPtions").isVisible());
    EXPECT_FALSE(in(w, "grpCompsInDwg").isVisible());
    EXPECT_FALSE(in(w, "btnMap").isVisible());
    orv::testing::expectReadable(w, "item as component");
    w.grab().save("/tmp/workbench_snapoptions.png");

    choose(w, 3);  // Cord: neither
    EXPECT_EQ(prompter.messageTexts().back(), "No Material or Product Defined For Component");

    // Map materials: the picture lies in the maps folder, or beside the item
    // for a material an item defines for itself (name ending in "m" or "M").
    core::appState().CurrentCatalogue.CatMapsPath = "C:\\Maps";
    addRow("tblMaterialPart", {{"MaterialID", 31}, {"MapType", 1}, {"FileName", "Linen"}, {"FileType", 2},
                               {"ImgX", 120}, {"ImgY", 80}});
    choose(w, 1);  // Shade: a catalogue-wide component
    EXPECT_TRUE(in(w, "CmdCommon").isEnabled());
    // The size comes from ImgX and ImgY of the row and is shown although the picture file is
    // missing; the missing file is reported separately.
    EXPECT_EQ(in<QLabel>(w, "lbl_MatX").text(), "120");
    EXPECT_EQ(components.mapY, 80.0);
    EXPECT_TRUE(in(w, "DefMat").isVisible());
    EXPECT_EQ(prompter.messageTexts().back(), "Bad Picture C:\\Maps\\Linen.GIF");

    components.materials[5] = {31, "LN0001m"};
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Qt ordinarily reads GIF without being able to write it, so the picture may be stored as PNG
    // under the GIF name. The file name has to stay, because the window builds it from the
    // material's name and FileType 2.
    ASSERT_TRUE(picture.save(QString::fromStdString(paths::toNative("C:\\Cat\\Lamps\\Desk\\LN0001m.GIF")), "GIF") ||
                picture.save(QString::fromStdString(paths::toNative("C:\\Cat\\Lamps\\Desk\\LN0001m.GIF")), "PNG"));
    // Counted because the last message would still be the "Bad Picture" of the choice before,
    // whether or not a new one came.
    const std::size_t before = prompter.messages().size();
    choose(w, 1);
    EXPECT_EQ(prompter.messages().size(), before);
    EXPECT_FALSE(in<QLabel>(w, "DefMat").pixmap().isNull());

    // A material name stored by another program never leads the picture
    // out of its folder, even to a picture that exists.
    components.materials[5] = {31, "..\\Outside\\LN0002m"};
    std::filesystem::create_directories(paths::toNative("C:\\Cat\\Lamps") + "/Outside");
    ASSERT_TRUE(picture.save(QString::fromStdString(paths::toNative("C:\\Cat\\Lamps") + "/Outside/LN0002m.GIF"),
                             "PNG"));
    // Takes away the blue picture of the choice before, so that a picture found afterwards must
    // have been loaded by this choice.
    in<QLabel>(w, "DefMat").clear();
    choose(w, 1);
    EXPECT_EQ(prompter.messageTexts().back(), "Bad Picture C:\\Cat\\Lamps\\Desk\\..\\Outside\\LN0002m.GIF");
    EXPECT_TRUE(in<QLabel>(w, "DefMat").pixmap().isNull());
}

// The window keeps the material it showed from one activation to the next,
// but shows none of a catalogue left: a second catalogue of the master list
// (the test's own database holds the list, as the system database does) is
// switched to as the main window's catalogue box switches. A map picture
// that cannot be read leaves the picture empty rather than showing the
// material shown before.
TEST_F(Workbench, NoMaterialOfTheCatalogueLeft)
{
    paths::createDirectories("C:\\Cat\\maps");
    paths::createDirectories("C:\\Cat2");
    // The second catalogue has the standard tables but no material rows, so anything still shown
    // after the switch comes from the first.
    schema::buildStandardDatabase("C:\\Cat2\\cat2.mdb");
    for (const auto& [id, folder, file] : {std::tuple{1, "C:\\Cat", "cat.mdb"}, std::tuple{3, "C:\\Cat2", "cat2.mdb"}})
        addRow("tblCatlogueData", {{"ManufacturerID", id}, {"CatalogueName", file}, {"Ident", "LN"},
                                   {"DbName", file}, {"Directory", folder}});
    // Opens a catalogue by its row in the master list. A failed ASSERT inside the lambda leaves
    // only the lambda, and the test itself goes on.
    auto switchTo = [&](int ManufacturerID) {
        dao::Recordset row =
            db.openRecordset("SELECT * FROM tblCatlogueData WHERE ManufacturerID = ?", {dao::Value(ManufacturerID)});
        ASSERT_TRUE(core::OpenCatalogue(row)) << prompter.transcript();
    };
    addRow("tblColour", {{"MaterialID", 30}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 100}, {"Blue", 50}});
    addRow("tblMaterialPart", {{"MaterialID", 31}, {"MapType", 1}, {"FileName", "Linen"}, {"FileType", 2},
                               {"ImgX", 120}, {"ImgY", 80}});
    addRow("tblMaterialPart", {{"MaterialID", 32}, {"MapType", 1}, {"FileName", "Brass"}, {"FileType", 3},
                               {"ImgX", 50}, {"ImgY", 50}});
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Only Linen gets a file. Brass has a row with a size and FileType 3 but no picture, which the
    // last part of the test relies on.
    ASSERT_TRUE(picture.save(QString::fromStdString(paths::toNative("C:\\Cat\\maps\\Linen.GIF")), "PNG"));
    components.rows.push_back({"Knob", 7});  // Brass, whose map is missing

    struct Case {
        const char* shownFirst;
        int row;
    };
    // The two kinds of material use different controls: row 1, Shade, fills the picture label and
    // row 0, Seat, shows the colour. Clearing one of them says nothing about the other, so both
    // are tried.
    for (const Case& k : {Case{"a map material", 1}, Case{"a colour material", 0}}) {
        SCOPED_TRACE(k.shownFirst);
        switchTo(1);
        auto& w = opened();
        choose(w, k.row);
        // Kept across the switch and read again after the second opened(), which works because the
        // window is hidden and not unloaded in between.
        auto& map = in<QLabel>(w, "DefMat");
        auto& colour = in(w, "DefColour");
        // Something must have been shown first, or the checks for an empty window after the switch
        // would prove nothing.
        ASSERT_TRUE(!map.pixmap().isNull() || colour.isVisible()) << prompter.transcript();
        w.hide();

        switchTo(3);
        opened();
        EXPECT_TRUE(map.pixmap().isNull()) << "the picture of the catalogue left";
        EXPECT_FALSE(colour.isVisible()) << "the colour of the catalogue left";
        EXPECT_EQ(in<QLabel>(w, "lbl_Mat").text().toStdString(), "");
        EXPECT_EQ(in<QLabel>(w, "lbl_MatX").text().toStdString(), "");
        w.hide();
    }

    switchTo(1);
    auto& w = opened();
    choose(w, 1);  // Shade: Linen's picture
    // Linen's picture has to be there before Knob is chosen, since the point is that it does not
    // stay for Brass.
    ASSERT_FALSE(in<QLabel>(w, "DefMat").pixmap().isNull());
    choose(w, 2);  // Knob: Brass, no picture to read
    EXPECT_EQ(prompter.messageTexts().back(), "Bad Picture C:\\Cat\\maps\\Brass.JPG");
    EXPECT_TRUE(in<QLabel>(w, "DefMat").pixmap().isNull()) << "Linen's picture for Brass";
}

// Follows one component drawing through both halves of its way. The button takes a number and
// sends the command to the client; later CompDrawingSetUp, called when the client hands the name
// back, records the drawing in tblCompDrawings.
TEST_F(Workbench, WriteOutComponentNumbersAndRecordsTheDrawing)
{
    auto& w = opened();
    auto& desc = in<QLineEdit>(w, "txtPartDesc");

    choose(w, 0);
    click(w, "CmdCreateComps");  // no description
    EXPECT_EQ(prompter.messageTexts().back(), "Give Part Description Before Creating Part");
    // The refusal comes before a number is taken: the counter's row has not even been created.
    EXPECT_EQ(param("CompNumber", "StrVal"), "<none>");

    click(w, "cmdSetUp");
    EXPECT_EQ(core::cadLink().CadCommand, 11);
    EXPECT_FALSE(in(w, "cmdSetUp").isEnabled());
    // The command just sent put the CAD buttons away. They are shown again as if the client had
    // finished, because a click on a disabled one would do nothing.
    ShowCadButtons();
    click(w, "btnMap");  // Select Components: Seat
    EXPECT_EQ(core::appState().CurrentItem.CadCompIdText, "Seat");
    EXPECT_EQ(core::cadLink().CadCommand, 1);
    ShowCadButtons();
    desc.setText("Oak seat");
    click(w, "CmdCreateComps");
    EXPECT_EQ(core::cadLink().CadCommand, 8);
    EXPECT_EQ(core::appState().CurrentItem.CadBlockFileName, "LN0001P.dwg");
    // The counter's row was missing before, and one write-out leaves 0002 in it: the stored value
    // is the next number to be taken, not the last one used.
    EXPECT_EQ(param("CompNumber", "StrVal"), "0002");
    // A category drawing of an item in a sub-category goes to the top-level
    // category, where the readers look for it.
    EXPECT_EQ(core::appState().CurrentItem.CadBlockName, "C:\\Cat\\Lamps\\AcadR13\\Cmpnts\\LN0001P");
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Lamps\\AcadR13\\Cmpnts"));
    EXPECT_TRUE(w.Changed);

    // The client hands the component's name back (CompInBlock).
    core::appState().CurrentItem.CadBlockName = "Seat";
    // Raised beforehand so that its fall to 0 shows that the waiting client is released.
    core::cadLink().CadWaiting = 1;
    w.CompDrawingSetUp();
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
    auto rs = db.openRecordset("SELECT * FROM tblCompDrawings", dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    // The item lies in the sub-category, but the row is recorded under the top category, matching
    // the folder the drawing went to.
    EXPECT_EQ(rs.field("RangeID").toInt(), top);
    EXPECT_EQ(rs.field("ComponentID").toInt(), 6);
    EXPECT_EQ(rs.field("Version").toInt(), 1);
    EXPECT_EQ(rs.field("MapFlg").toInt(), 0);
    EXPECT_EQ(rs.field("RangeFl").toInt(), 0);
    EXPECT_EQ(rs.field("File").toText(), "LN0001P.dwg");
    EXPECT_EQ(rs.field("Variant_Description").toText(), "Oak seat");
    // Each component has a row under its own name in tblParams with its next version: version 1
    // was recorded above and the counter now stands at 2. This is why a component must not share
    // its name with a setting kept in that table.
    EXPECT_EQ(param("Seat", "IntVal"), "2");

    // No row of tblComponentRange describes a component of this name, so there is no id to record
    // the drawing under.
    core::appState().CurrentItem.CadBlockName = "Table";
    w.CompDrawingSetUp();
    EXPECT_EQ(prompter.messageTexts().back(), "No Records Found for Table");
}

TEST_F(Workbench, WriteOutComponentGuardsCataloguewideAndReservedNames)
{
    auto& w = opened();
    auto& desc = in<QLineEdit>(w, "txtPartDesc");

    // A catalogue-wide component written with "Range" is written as
    // "Common", into the catalogue's AcadR13.
    choose(w, 1);
    click(w, "cmdSetUp");
    ShowCadButtons();
    click(w, "btnMap");
    EXPECT_EQ(core::appState().CurrentItem.CadCompIdText, "Shade");
    ShowCadButtons();
    // Asks for the category's folder, but Shade has RangeID 0. The write-out overrides the choice:
    // CadCommonComp becomes 1 and the path has no Lamps in it.
    click(w, "CmdRange");
    desc.setText("Linen shade");
    click(w, "CmdCreateComps");
    EXPECT_EQ(core::appState().CurrentItem.CadCommonComp, 1);
    EXPECT_EQ(core::appState().CurrentItem.CadBlockName, "C:\\Cat\\AcadR13\\LN0001P");

    // A component named like one of the catalogue's own parameters.
    components.rows.push_back({"CompNumber", 7});
    // The list is a copy made when the window was activated, so it has to be filled again before
    // row 2 exists.
    w.Activate();
    ShowCadButtons();
    choose(w, 2);
    click(w, "btnMap");
    ShowCadButtons();
    desc.setText("Brass");
    // The write-out above left its own command here. With 0 in its place, a value still 0 after
    // the click shows that nothing was sent.
    core::cadLink().CadCommand = 0;
    click(w, "CmdCreateComps");
    EXPECT_EQ(core::cadLink().CadCommand, 0);
    // Still the value left by Shade's write-out: a refused component uses up no number.
    EXPECT_EQ(param("CompNumber", "StrVal"), "0002");
    EXPECT_NE(prompter.messageTexts().back().find("CompNumber"), std::string::npos);
}

// Every row of tblParams, "name=IntVal/StrVal", in table order.
std::vector<std::string> paramRows(dao::Database& db)
{
    std::vector<std::string> out;
    auto rs = db.openRecordset("SELECT * FROM tblParams", dao::RecordsetType::Snapshot);
    // A null field is written as "<null>", so that a change between null and an empty text is seen
    // when two listings are compared.
    const auto text = [&](const char* f) { return rs.isNull(f) ? std::string("<null>") : rs.field(f).toText(); };
    for (; !rs.eof(); rs.moveNext())
        out.push_back(text("Parameter") + "=" + text("IntVal") + "/" + text("StrVal"));
    return out;
}

std::size_t drawingRows(dao::Database& db)
{
    std::size_t n = 0;
    auto rs = db.openRecordset("SELECT * FROM tblCompDrawings", dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        ++n;
    return n;
}

// Components described like catalogue rows, each with a default material.
void addSettingNamedComponents(dao::Database& db, std::int32_t top)
{
    ::orv::testing::addRow(db, "tblComponentRange", {{"RangeID", top}, {"ComponentID", 8}, {"Description", "DBversion"}});
    ::orv::testing::addRow(db, "tblComponentRange", {{"RangeID", top}, {"ComponentID", 9}, {"Description", "CatalogueTitle"}});
    ::orv::testing::addRow(db, "tblComponentRange", {{"RangeID", 0}, {"ComponentID", 10}, {"Description", "WordID"}});
}

// Version counters share tblParams with the catalogue's settings, so counting versions of a
// component called DBversion would overwrite the database's own row. Both ways to that table are
// tried here: the write-out button and the name handed back by the client.
TEST_F(Workbench, WriteOutComponentRefusesAComponentNamedLikeACatalogueRow)
{
    addSettingNamedComponents(db, top);
    schema::Params(db).write(schema::params::CatalogueTitle, "Lamps of the North");
    components.rows = {{"Seat", 6}, {"DBversion", 8}, {"CatalogueTitle", 9}, {"WordID **", 10}};
    // With a material each of them can be chosen without the "No Material or Product" message,
    // which would upset the message count at the end.
    for (std::int32_t id : {8, 9, 10})
        components.materials[id] = {33, "Steel"};
    auto& w = opened();
    auto& desc = in<QLineEdit>(w, "txtPartDesc");

    // "Select Components" on Seat, then another row chosen without it: the
    // button tests the chosen row, not the one selected for the client.
    choose(w, 0);
    click(w, "cmdSetUp");
    ShowCadButtons();
    click(w, "btnMap");
    ASSERT_EQ(core::appState().CurrentItem.CadCompIdText, "Seat");
    const std::vector<std::string> before = paramRows(db);
    // Makes sure that there is a setting to be damaged, and gives its value, 2, in the form in
    // which the listings are compared.
    ASSERT_NE(std::find(before.begin(), before.end(), "DBversion=2/<null>"), before.end());
    struct Row { int row; const char* name; };
    for (const Row& r : {Row{1, "DBversion"}, Row{2, "CatalogueTitle"}, Row{3, "WordID"}}) {
        SCOPED_TRACE(r.name);
        ShowCadButtons();
        choose(w, r.row);
        desc.setText("Steel part");
        // Reset in each round, because the "Select Components" click before the loop left a
        // command here.
        core::cadLink().CadCommand = 0;
        click(w, "CmdCreateComps");
        EXPECT_EQ(core::cadLink().CadCommand, 0);
        EXPECT_EQ(prompter.messageTexts().back(),
                  std::string("The component name ") + r.name +
                      " is taken by one of the catalogue's own settings or counters: rename the component before "
                      "writing it out");
        // The whole table is compared, so a counter that moved under another name, such as
        // CompNumber, would be noticed too.
        EXPECT_EQ(paramRows(db), before);
    }

    // Should the client hand such a name back all the same, nothing is
    // recorded and no counter moves.
    for (const char* name : {"DBversion", "CatalogueTitle", "WordID"}) {
        SCOPED_TRACE(name);
        // Set directly, going past the button's refusal as a name coming from the client does.
        core::appState().CurrentItem.CadBlockName = name;
        w.CompDrawingSetUp();
        EXPECT_NE(prompter.messageTexts().back().find(std::string("The component name ") + name), std::string::npos);
    }
    EXPECT_EQ(paramRows(db), before);
    EXPECT_EQ(drawingRows(db), 0u);
    // Three refusals at the button and three for the names handed back: one message each and no
    // others.
    EXPECT_EQ(prompter.messageTexts().size(), 6u) << prompter.transcript();
}

// The client's CompInBlock over the automation service, with the program's
// own host and window.
class WorkbenchClient : public testing::CadClientFixture<ProgramCadHost> {
protected:
    // No test of this class opens the window itself. It is unloaded here, before the base fixture
    // is taken down, in case a client's call has brought it up.
    ~WorkbenchClient() override { core::UnloadForm<Frm_Apply_Records_to_Drawing>(); }
};

TEST_F(WorkbenchClient, CompInBlockOfASettingNamedComponentChangesNoRow)
{
    addSettingNamedComponents(db, lamps);
    // The ordinary component for the last part. Without this row its name would be as unknown as
    // "Table" is in the test of the write-out.
    addRow("tblComponentRange", {{"RangeID", 0}, {"ComponentID", 6}, {"Description", "Seat"}});
    categories::CurrentRange().TopRangeID = lamps;
    schema::Params(db).write(schema::params::CatalogueTitle, "Lamps of the North");
    const std::vector<std::string> before = paramRows(db);
    for (const char* name : {"DBversion", "CatalogueTitle", "WordID"}) {
        SCOPED_TRACE(name);
        // The call answers 100 and the name although nothing was recorded, so the refusal has to
        // be looked for in the message and in the tables.
        EXPECT_EQ(call("CompInBlock", {QString::fromLatin1(name)}),
                  (QVariantList{testing::n(100), QString::fromLatin1(name)}));
        // back() on an empty list is undefined, so the test stops here if no message came.
        ASSERT_FALSE(prompter.messageTexts().empty());
        EXPECT_NE(prompter.messageTexts().back().find(std::string("The component name ") + name), std::string::npos);
        EXPECT_EQ(paramRows(db), before);
    }
    EXPECT_EQ(drawingRows(db), 0u);

    // An ordinary component is recorded as before.
    core::cadLink().CadWaiting = 1;
    call("CompInBlock", {QStringLiteral("Seat")});
    EXPECT_EQ(drawingRows(db), 1u);
    // Version 1 was recorded, so the component's counter holds 2, the same result as when the
    // window's method is called directly.
    EXPECT_EQ(schema::Params(db).intValue("Seat"), 2);
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
}

TEST_F(Workbench, ComponentNumbersCountInBase36)
{
    auto& w = opened();
    struct Row { const char* stored; const char* taken; const char* next; };
    // After 9 comes A, so 0009 is followed by 000A. Z is the last digit and carries: 000Z gives
    // 0010. SetCompName returns the stored number and leaves the following one in the table.
    for (const Row& r : {Row{"0009", "0009", "000A"}, Row{"000Z", "000Z", "0010"}}) {
        SCOPED_TRACE(r.stored);
        schema::Params(db).setText("CompNumber", r.stored);
        EXPECT_EQ(w.SetCompName(), r.taken);
        EXPECT_EQ(param("CompNumber", "StrVal"), r.next);
    }
}

TEST_F(Workbench, ImagesQueueTheRendersOnTheLightsDrawing)
{
    auto& w = opened();
    w.TabAcadClick(2);
    // Stands for a drawing with unsaved work, which makes the window ask before it opens another
    // drawing in its place.
    w.Changed = true;
    prompter.answerMessage(ui::Answer::Cancel);
    click(w, "cmdBoth");
    EXPECT_EQ(prompter.messageTexts().back(), "This Action Will Lose Changes to the Drawing");
    // After Cancel nothing may have begun: no queue, no command and, below, no image folder.
    EXPECT_EQ(core::cadLink().CadQueueActive, 0);
    EXPECT_EQ(core::cadLink().CadCommand, 0);
    EXPECT_FALSE(paths::exists("C:\\Cat\\Lamps\\Desk\\small"));

    w.Changed = false;
    click(w, "cmdBoth");
    const core::CadLinkState& link = core::cadLink();
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Lamps\\Desk\\small"));
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Lamps\\Desk\\large"));
    // The command that opens the lights drawing is set directly as the current one; only what
    // follows it is put into the queue.
    EXPECT_EQ(link.CadCommand, 17);
    EXPECT_EQ(link.CadDrawingFile, "C:\\Sys\\Lights.dwg");
    EXPECT_EQ((std::vector<int>{link.CadCommandQueue[0], link.CadCommandQueue[1], link.CadCommandQueue[2]}),
              (std::vector<int>{3000, 4, 3}));
    // The index of the last entry and not a count: three entries stand at 0, 1 and 2. Reading
    // starts at position 0.
    EXPECT_EQ(link.CadQueueLast, 2);
    EXPECT_EQ(link.CadQueuePos, 0);
    EXPECT_NE(link.CadQueueActive, 0);
    auto rs = db.openRecordset("SELECT * FROM tblProdImage WHERE ProductID = ?", {dao::Value(product)},
                               dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("Largeimg").toInt(), 1);
    EXPECT_EQ(rs.field("Smallimg").toInt(), 1);
    EXPECT_TRUE(in(w, "cmdBoth").isVisible());
    EXPECT_FALSE(in(w, "BtnSmall").isVisible());
}

TEST_F(Workbench, ImagesReachTheClientInOrder)
{
    // Goes on from the queue to what the client is told. The codes are not simply those stored:
    // the queued 3000 arrives as 23, while 4 and 3 arrive unchanged.
    auto& w = opened();
    core::appState().CurrentItem.ItemDbName = "LN0001";
    core::cadLink().AcadVersion = 14;
    testing::RecordingHost host;
    // The codes the client receives for a button, request after request,
    // until it is made to wait again.
    auto run = [&](const char* button) {
        // The first request finds no work and waits. The click supplies work, GetInsertResume
        // gives the waiting request its answer, and further requests fetch the rest until one
        // waits again.
        std::vector<int> codes;
        EXPECT_TRUE(GetInsertStart(host).waits);
        click(w, button);
        PumpAnswer a = GetInsertResume(host);
        // At most six rounds, so a pump that keeps handing out codes ends in a failed check below
        // and not in an endless loop.
        for (int i = 0; i < 6 && !a.waits; ++i) {
            codes.push_back(a.code);
            a = GetInsertStart(host);
        }
        EXPECT_TRUE(a.waits);
        return codes;
    };
    EXPECT_EQ(run("cmdBoth"), (std::vector<int>{17, 23, 4, 3}));

    // A model made only of other items: a new drawing, then their placing.
    addRow("tblInsertedProducts", {{"ProductID", product}, {"PartID", 1}, {"ChoiceID", 3}});
    // The images before this put the buttons away, and the next click would have no effect without
    // them.
    ShowCadButtons();
    EXPECT_EQ(run("CmdInsertModel"), (std::vector<int>{17, 61}));
    EXPECT_EQ(core::cadLink().CadDrawingFile, "");
}

TEST_F(Workbench, InsertComponentKeepsTheListsUntilTheWindowIsLeft)
{
    auto& w = opened();
    // Nothing is selected yet, and the same message box covers this case: exactly one component is
    // needed.
    click(w, "cmdInsertComp");
    EXPECT_EQ(prompter.messageTexts().back(), "Select One Component Only");
    choose(w, 0);
    click(w, "cmdInsertComp");
    auto* dialog = core::LoadedForm<Frm_InsertComponent>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(in<QLineEdit>(*dialog, "txtCompID").text(), "6");

    // Back from the dialog: the list and its choice stay, the flags reset.
    components.rows = {{"Cord", 9}};
    // Both flags are set to values that a return from the dialog must reset.
    w.Changed = true;
    core::appState().CurrentItem.CadCommonComp = 1;
    w.show();
    w.Activate();
    EXPECT_EQ(rowsOf(w, "lstCurrently_Assigned_Components"), QStringList({"Seat", "Shade **"}));
    EXPECT_TRUE(in<QListWidget>(w, "lstCurrently_Assigned_Components").item(0)->isSelected());
    EXPECT_FALSE(w.Changed);
    EXPECT_EQ(core::appState().CurrentItem.CadCommonComp, 0);

    // Leaving by the exit button ends the state that is kept for the dialog, so the next
    // activation fills the list from the source and shows Cord.
    click(w, "btnExit");
    w.show();
    w.Activate();
    EXPECT_EQ(rowsOf(w, "lstCurrently_Assigned_Components"), QStringList({"Cord"}));
}

TEST_F(Workbench, ModelOpenAndWriteOutMarks)
{
    auto& w = opened();
    // One mark is set so that its return to "." after the model is opened can be seen.
    w.SetMapped(6);
    click(w, "CmdInsertModel");
    EXPECT_EQ(core::cadLink().CadCommand, 1000);
    EXPECT_EQ(core::cadLink().CadDrawingFile, "C:\\Cat\\Lamps\\Desk\\AcadR13\\LN0001z.dwg");
    EXPECT_EQ(rowsOf(w, "Mapped"), QStringList({".", "."}));
    ShowCadButtons();
    click(w, "CmdSave");
    EXPECT_EQ(core::cadLink().CadCommand, 6);
    // Saving puts "_" in both rows, and the client then replaces them with "1" as it maps. Only
    // "1" counts as mapped, so the window is not mapped at this point.
    EXPECT_EQ(rowsOf(w, "Mapped"), QStringList({"_", "_"}));
    EXPECT_FALSE(w.IsMapped());

    // The client's check before it writes the model asks through the
    // program's host, which reads the workbench.
    ProgramCadHost host;
    prompter.answerMessage(ui::Answer::Cancel);
    // With components unmapped the user is asked, and Cancel makes the check return 99.
    EXPECT_EQ(CheckMap(host), 99);
    EXPECT_EQ(prompter.messageTexts().back(), "TestNot All Components Mapped; Save Anyway");
    EXPECT_EQ(host.Lbl_Auto_ID(), "LN0001");
    // The host passes the marks on to the open window and reads the result from it, so both
    // components have to be marked before IsMapped turns true.
    host.SetMapped(6);
    host.SetMapped(5);
    EXPECT_TRUE(host.IsMapped());
}

TEST_F(Workbench, ViewPointAndSizeBoxes)
{
    auto& w = opened();
    core::ItemState& item = core::appState().CurrentItem;
    // A value the box does not show, to prove that a refused entry leaves the stored number alone
    // although the box itself is emptied.
    item.ItemVpY = 7;
    leave(w, "txtRvp2", "abc");
    EXPECT_EQ(prompter.lastMessage().text, "Must Be A Numeric Value");
    EXPECT_EQ(prompter.lastMessage().title, "ViewPoint Settings");
    EXPECT_EQ(in<QLineEdit>(w, "txtRvp2").text(), "");
    EXPECT_EQ(item.ItemVpY, 7);
    // Blanks around the number and an exponent are accepted: -2.5e1 is -25.
    leave(w, "txtRvp2", " -2.5e1 ");
    EXPECT_EQ(item.ItemVpY, -25);

    struct Row { const char* text; std::int16_t want; bool refused; };
    // Halves go to the even neighbour: 100.5 gives 100 and 101.5 gives 102. 70000 is beyond the
    // 32767 of a 16-bit integer and is refused, as is an empty box, and the 102 stored before
    // stays.
    for (const Row& r : {Row{"100.5", 100, false}, Row{"101.5", 102, false}, Row{"70000", 102, true},
                         Row{"", 102, true}}) {
        SCOPED_TRACE(r.text);
        const std::size_t before = prompter.messages().size();
        leave(w, "txtSimgX", r.text);
        EXPECT_EQ(item.RenderSmallX, r.want);
        // One message for a refused entry and none for an accepted one.
        EXPECT_EQ(prompter.messages().size(), before + (r.refused ? 1 : 0));
    }
    EXPECT_EQ(prompter.lastMessage().title, "Image Size Settings Settings");

    // The item's own view point, back to the category's and saved again.
    addRow("tblProductViewPoint", {{"ProductID", product}, {"Vpx", 1.0}, {"Vpy", 2.0}, {"Vpz", 3.0}});
    // Different from the item's own 1, 2, 3, so the values found later show which of the two view
    // points was used.
    item.RangeVpX = -3;
    item.RangeVpY = -2;
    item.RangeVpZ = 2;
    click(w, "cmdDefault");
    EXPECT_EQ(in<QLineEdit>(w, "txtRvp1").text(), "-3");
    // Opens the table anew at each call, as a snapshot taken earlier would not show rows deleted
    // or added since.
    auto count = [&] {
        return db.openRecordset("SELECT * FROM tblProductViewPoint", dao::RecordsetType::Snapshot).recordCount();
    };
    // Going back to the category's view point deletes the item's own row instead of copying the
    // values into it; the save below then has to add a row again.
    EXPECT_EQ(count(), 0);
    click(w, "cmdSaveVpoint");
    auto rs = db.openRecordset("SELECT * FROM tblProductViewPoint", dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("Vpx").toDouble(), -3);
    EXPECT_EQ(rs.field("Vpz").toDouble(), 2);

    // The file type follows the options.
    in<QRadioButton>(w, "OptBmp").click();
    EXPECT_EQ(item.ImageFileOption, 1);
    in<QRadioButton>(w, "OptTga").click();
    EXPECT_EQ(item.ImageFileOption, 2);
}

TEST_F(Workbench, MapModelWithNothingToMapGivesTheButtonsBack)
{
    bool queued = false;
    // Takes the place of the check that the button would start, so the test sees only whether it
    // was asked for.
    setModelMapCheck([&] { queued = true; });
    auto& w = opened();
    core::cadLink().CadWaiting = 1;
    click(w, "CmdMap");
    EXPECT_FALSE(queued);
    // The waiting client was not released, since there was no work to give it.
    EXPECT_EQ(core::cadLink().CadWaiting, 1);
    EXPECT_TRUE(in(w, "btnAcad").isVisible());
    EXPECT_TRUE(in(w, "CmdZoom").isVisible());

    addRow("tblAutodesk", {{"ProductID", product}, {"PartID", 1}});
    // Now one tblAutodesk row belongs to the item, so the check is asked for and the buttons stay
    // away while it is pending.
    click(w, "CmdMap");
    EXPECT_TRUE(queued);
    EXPECT_FALSE(in(w, "btnAcad").isVisible());
}

}  // namespace
}  // namespace orv::cad
