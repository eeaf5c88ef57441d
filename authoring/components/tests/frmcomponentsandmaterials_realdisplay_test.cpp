// The components and materials window on a real X server (Xvfb with
// openbox, platform/testsupport/xdisplay.h), driven by real mouse clicks:
// which material the author has chosen in the list of all materials depends
// on what a click on a row's check box or on its text does to the list's
// tick, highlight and current row, which only real input shows.

#include "authoring/components/frmcomponentsandmaterials.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>

#include "authoring/core/forms.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/realinput.h"

namespace orv::components {
namespace {

using orv::testing::checkBoxOfRow;
using orv::testing::click;
using orv::testing::textOfRow;
using orv::testing::waitFor;

using Texts = std::vector<std::string>;

// A picture of the screen for the report (only when ORV_SHOTS names a folder).
void shot(const std::string& name)
{
    const char* folder = std::getenv("ORV_SHOTS");
    if (!folder || !*folder)
        return;
    if (QScreen* screen = QApplication::primaryScreen())
        screen->grabWindow(0).save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The rows of a list that show as chosen: "ticked", "highlighted" and
// "current" each name the rows so marked.
struct Chosen {
    Texts ticked, highlighted;
    std::string current;
    bool operator==(const Chosen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Chosen& c)
{
    auto join = [](const Texts& t) {
        std::string s;
        for (const std::string& x : t)
            s += (s.empty() ? "" : ", ") + x;
        return s;
    };
    return out << "ticked {" << join(c.ticked) << "} highlighted {" << join(c.highlighted) << "} current \""
               << c.current << "\"";
}
Chosen chosenIn(const QListWidget& list)
{
    Chosen c;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        if (item->checkState() == Qt::Checked)
            c.ticked.push_back(item->text().toStdString());
        if (item->isSelected())
            c.highlighted.push_back(item->text().toStdString());
    }
    if (const QListWidgetItem* item = list.currentItem())
        c.current = item->text().toStdString();
    return c;
}

class ComponentsAtADisplay : public orv::testing::CatalogueDbTest {
protected:
    ComponentsAtADisplay()
    {
        auto& catalogue = core::appState().CurrentCatalogue;
        catalogue.CatName = "Sample Furniture";
        catalogue.CatIdent = "00_";
        catalogue.CatMapsPath = "C:\\Cat\\maps";
        paths::createDirectory("C:\\Cat\\maps");
        schema::Params(db).setText(schema::params::MapNumber, "0001");
        top = category("Bathroom", "01");
        categories::CurrentRange().CurrentRangeID = top;
        categories::CurrentRange().TopRangeID = top;
        keywords::WordUseTable() = -1;
        orv::testing::fillWordTypeTables();
    }
    ~ComponentsAtADisplay() override
    {
        w.reset();
        core::UnloadForm<keywords::Frm_Keywords_Assign>();
        keywords::WordUseTable() = -1;
    }

    void component(int id, const std::string& name)
    {
        addRow("tblComponentRange", {{"RangeID", top}, {"ComponentID", id}, {"Description", name}});
    }
    void material(std::int32_t id, const std::string& name, const std::string& desc, int red, int green, int blue)
    {
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", name}, {"ShortDescription", desc},
                               {"ManuFacturersIdentifier", desc}});
        addRow("tblChoices", {{"ChoiceID", id}, {"ChoiceFlag", 1}});
        addRow("tblColour", {{"MaterialID", id}, {"AmbDifSpec", 1}, {"Red", red}, {"Green", green}, {"Blue", blue}});
    }
    // The offers of component 1, by material description, in row order.
    Texts offered()
    {
        Texts out;
        auto rs = db.openRecordset(
            "SELECT m.ShortDescription AS d FROM tblMaterialForRange f JOIN tblMaterial m ON m.MaterialID = f.ChoiceID "
            "WHERE f.ComponentID = 1 ORDER BY f.ChoiceID",
            {}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("d").toText());
        return out;
    }
    Texts rowsOf(const QListWidget& list)
    {
        Texts out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(list.item(i)->text().toStdString());
        return out;
    }
    template <class T>
    T& control(const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            throw std::runtime_error(std::string("no control ") + name);
        return *c;
    }

    std::int32_t top = 0;
    std::unique_ptr<frmComponentsAndMaterials> w;
};

// The sample's finishes: the list of all materials in this order.
constexpr const char* Finishes[] = {"Natural oak", "Dark walnut", "Brushed steel", "Polished brass", "Chalk white",
                                    "Charcoal"};

// A component just made (no offers yet) is clicked and ticked; ticking
// "Polished brass" and pressing the arrow offers Polished brass, and the
// list shows it alone as chosen; clicking the name "Charcoal" moves the
// tick, the highlight and the current row to it, and the arrow offers it.
TEST_F(ComponentsAtADisplay, TheArrowAddsTheMaterialTheAuthorChose)
{
    component(1, "Lampshade");
    for (int i = 0; i < 6; ++i)
        material(40 + i, "00_000" + std::to_string(i + 1), Finishes[i], 40 * i, 30 * i, 20 * i);
    w = std::make_unique<frmComponentsAndMaterials>();
    w->show();
    ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));

    auto& components = control<QListWidget>("lst_Available_Components");
    auto& all = control<QListWidget>("lstDescription");
    auto& arrow = control<QToolButton>("Cmd_AddToList");
    auto& offeredList = control<QListWidget>("lst_Materials_for_Component");
    ASSERT_EQ(rowsOf(components), Texts{"Lampshade"});
    ASSERT_EQ(rowsOf(all), Texts(std::begin(Finishes), std::end(Finishes)));

    click(*components.viewport(), textOfRow(components, 0));
    ASSERT_TRUE(waitFor([&] { return components.currentRow() == 0; }));
    click(*components.viewport(), checkBoxOfRow(components, 0));
    ASSERT_TRUE(waitFor([&] { return components.item(0)->checkState() == Qt::Checked; }));
    ASSERT_TRUE(waitFor([&] { return arrow.isEnabled(); }));

    // The check box of Polished brass.
    click(*all.viewport(), checkBoxOfRow(all, 3));
    ASSERT_TRUE(waitFor([&] { return all.item(3)->checkState() == Qt::Checked; })) << chosenIn(all);
    QApplication::processEvents();
    EXPECT_EQ(chosenIn(all), (Chosen{{"Polished brass"}, {"Polished brass"}, "Polished brass"}));
    click(arrow);
    ASSERT_TRUE(waitFor([&] { return offeredList.count() == 1; })) << chosenIn(all);
    EXPECT_EQ(rowsOf(offeredList), Texts{"Polished brass"});
    EXPECT_EQ(offered(), Texts{"Polished brass"});
    EXPECT_EQ(chosenIn(all), (Chosen{{"Polished brass"}, {"Polished brass"}, "Polished brass"}));

    // The name of Charcoal.
    click(*all.viewport(), textOfRow(all, 5));
    ASSERT_TRUE(waitFor([&] { return all.currentRow() == 5; })) << chosenIn(all);
    QApplication::processEvents();
    EXPECT_EQ(chosenIn(all), (Chosen{{"Charcoal"}, {"Charcoal"}, "Charcoal"}));
    click(arrow);
    ASSERT_TRUE(waitFor([&] { return offeredList.count() == 2; })) << chosenIn(all);
    EXPECT_EQ(rowsOf(offeredList), (Texts{"Polished brass", "Charcoal"}));
    EXPECT_EQ(offered(), (Texts{"Polished brass", "Charcoal"}));
    // The material on show is still the one added.
    EXPECT_EQ(chosenIn(all), (Chosen{{"Charcoal"}, {"Charcoal"}, "Charcoal"}));
    EXPECT_EQ(control<QLineEdit>("txt_Short_Desc").text(), "Charcoal");
    shot("components-window-after-adding-materials");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::components
