/*
 * Puts the shared state the components window reads in place, gives tests short helpers to add
 * rows and work the controls, and undoes that state afterwards. A test adds its rows first and
 * then calls open(), because the window's activation fills its lists from the database. c() and
 * the helpers built on it act on w, so they need open() or a window the test made itself. offers()
 * and options() read the tables directly, so a test can compare what was stored with what the
 * window shows.
 */
#pragma once

// The components and materials window's test fixtures: a fresh catalogue
// (C:\\Cat\\cat.mdb) with the top category "Kitchens" current, the window
// made and shown by open(), its controls found by objectName, and rows of
// components, materials and offers added directly.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/schema/params.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"

namespace orv::components::windowtest {

// Every shown control lies whole inside the control that holds it, so none
// is out of the window or cut at its edge (the readability check does not
// measure a control against its parent). Qt's own inner widgets are left
// out.
inline void collectOutOfView(const QWidget& parent, QStringList& problems)
{
    for (QObject* child : parent.children()) {
        auto* c = qobject_cast<const QWidget*>(child);
        // A skipped widget takes its whole subtree with it, because the recursion below is not
        // reached.
        if (!c || c->isWindow() || !c->isVisible() || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // geometry() is in the parent's coordinates, the same as rect(): a child at x 90 with
        // width 20 in a parent 100 wide is reported.
        if (!parent.rect().contains(c->geometry()))
            problems << QStringLiteral("%1 at %2,%3 %4x%5 is not whole inside %6x%7")
                            .arg(orv::testing::widgetPath(*c))
                            .arg(c->x())
                            .arg(c->y())
                            .arg(c->width())
                            .arg(c->height())
                            .arg(parent.width())
                            .arg(parent.height());
        collectOutOfView(*c, problems);
    }
}

// Readable, and every control in view.
inline void expectLaidOut(QWidget& window, const char* state)
{
    orv::testing::expectReadable(window, state);
    QStringList problems;
    collectOutOfView(window, problems);
    EXPECT_TRUE(problems.isEmpty()) << "state: " << state << "\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
}

using Texts = std::vector<std::string>;
using ui::Answer;

// The constructor changes state held for the whole process, so the destructor puts back what would
// reach into the next test.
class ComponentsWindow : public orv::testing::CatalogueDbTest {
protected:
    ComponentsWindow()
    {
        auto& catalogue = core::appState().CurrentCatalogue;
        catalogue.CatName = "Kitchen Catalogue";
        catalogue.CatIdent = "00_";
        catalogue.CatMapsPath = "C:\\Cat\\maps";
        paths::createDirectory("C:\\Cat\\maps");
        core::imageSettings() = core::ImageSettings{};
        // With CatIdent "00_" this number makes the first new material "00_0001"; the one after it
        // is "00_0002".
        schema::Params(db).setText(schema::params::MapNumber, "0001");
        top = category("Kitchens", "01");
        categories::CurrentRange().CurrentRangeID = top;
        categories::CurrentRange().TopRangeID = top;
        keywords::WordUseTable() = -1;
        // Both functions capture this fixture, so the destructor replaces the link before the
        // fixture is gone.
        frmComponentsAndMaterials::InstallItemEditorLink({[this]() -> image::Photrim& { return photrim; },
                                                          [this](QWidget&, const std::string& f) { viewed = f; }});
    }
    ~ComponentsWindow() override
    {
        // The window goes first, while the database, the keyword form and the link it works with
        // are still there.
        w.reset();
        core::UnloadForm<keywords::Frm_Keywords_Assign>();
        frmComponentsAndMaterials::InstallItemEditorLink({});
        keywords::WordUseTable() = -1;
    }

    // The window after its first showing (the full set-up).
    void open()
    {
        // On a repeated open() the new window is built before the assignment destroys the old one.
        w = std::make_unique<frmComponentsAndMaterials>();
        w->show();
        QApplication::processEvents();  // the activation: the full set-up
    }

    // A name not found is recorded as a failure and gives null; most helpers below use the result
    // at once, so the name must exist.
    template <class T>
    T* c(const char* name)
    {
        T* control = w->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* box(const char* name) { return c<QLineEdit>(name); }
    QListWidget* list(const char* name) { return c<QListWidget>(name); }
    // click() does nothing on a disabled button, so a press with an effect also shows that the
    // button was enabled.
    void press(const char* name) { c<QAbstractButton>(name)->click(); }
    // Disabling a group in Qt disables its children, so a control in a disabled group counts as
    // disabled here.
    bool enabled(const char* name) { return !c<QWidget>(name)->testAttribute(Qt::WA_Disabled); }
    void leave(QWidget* control)
    {
        // The event is sent straight to the control and handled before sendEvent returns, so the
        // leaving rule runs without moving the real focus.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control, &focusOut);
    }
    Texts rowsOf(const char* name)
    {
        Texts out;
        QListWidget* l = list(name);
        for (int i = 0; i < l->count(); ++i)
            out.push_back(l->item(i)->text().toStdString());
        return out;
    }
    // owner is the category's RangeID, or 0 for a catalogue-wide component. The tests use ids 1 to
    // 255 for a category's own and from 256 for catalogue-wide ones, which the window lists with "
    // **".
    void component(std::int32_t owner, int id, const std::string& name)
    {
        addRow("tblComponentRange", {{"RangeID", owner}, {"ComponentID", id}, {"Description", name}});
    }
    void material(std::int32_t id, const std::string& name, const std::string& desc)
    {
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", name}, {"ShortDescription", desc},
                               {"ManuFacturersIdentifier", desc}});
        // Offers name a ChoiceID, not a MaterialID, so each material gets a choice with its own id
        // and flag 1.
        addRow("tblChoices", {{"ChoiceID", id}, {"ChoiceFlag", 1}});
    }
    void colourMaterial(std::int32_t id, const std::string& name, const std::string& desc, int red, int green,
                        int blue)
    {
        material(id, name, desc);
        addRow("tblColour", {{"MaterialID", id}, {"AmbDifSpec", 1}, {"Red", red}, {"Green", green}, {"Blue", blue}});
    }
    // fileType 3 is a .jpg map and 1 a .BMP. FileName has no extension, and the description is
    // "Oak board", which tests compare against.
    void bitmapMaterial(std::int32_t id, const std::string& name, int fileType = 3)
    {
        material(id, name, "Oak board");
        addRow("tblMaterialPart", {{"MaterialID", id}, {"MapType", 1}, {"FileName", name}, {"FileType", fileType},
                                   {"ImgX", 1200}, {"ImgY", 300}});
    }
    void selectMaterial(int row) { list("lstDescription")->setCurrentRow(row); }
    void expectAllScripted() { EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript(); }

    std::int32_t top = 0;
    image::Photrim photrim;
    std::string viewed;
    std::unique_ptr<frmComponentsAndMaterials> w;
};

class ComponentChoicesWindow : public ComponentsWindow {
protected:
    void offer(std::int32_t owner, int component, std::int32_t choice, int defaultFlag = 0)
    {
        addRow("tblMaterialForRange",
               {{"RangeID", owner}, {"ComponentID", component}, {"ChoiceID", choice}, {"DefaultFlag", defaultFlag}});
    }
    // The row is stored under RangeID top whatever the component, so an option of a catalogue-wide
    // component under owner 0 needs its own addRow.
    void option(std::int32_t item, int component, std::int32_t choice, int defaultFlag = 0)
    {
        addRow("tblOptions", {{"ProductID", item}, {"ComponentID", component}, {"ChoiceID", choice},
                              {"RangeID", top}, {"DefaultFlag", defaultFlag}});
    }
    void tick(const char* listName, int row, bool on = true)
    {
        list(listName)->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // "component/choice:DefaultFlag" of every offer, in row order, headed
    // by "RangeID/" when asked.
    Texts offers(bool withOwner = false)
    {
        // For example "1/43:0" is component 1 offering choice 43, not as default; with the owner,
        // "0/257/70:0" is a catalogue-wide offer.
        Texts out;
        auto rs = db.openRecordset("tblMaterialForRange", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.push_back((withOwner ? rs.field("RangeID").toText() + "/" : std::string()) +
                          rs.field("ComponentID").toText() + "/" + rs.field("ChoiceID").toText() + ":" +
                          rs.field("DefaultFlag").toText());
        return out;
    }
    // "item/component/choice:DefaultFlag" of every item option, in row order.
    Texts options()
    {
        Texts out;
        auto rs = db.openRecordset("tblOptions", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("ProductID").toText() + "/" + rs.field("ComponentID").toText() + "/" +
                          rs.field("ChoiceID").toText() + ":" + rs.field("DefaultFlag").toText());
        return out;
    }
    void threeMaterials()
    {
        material(40, "00_0001", "Ash");
        material(41, "00_0002", "Birch");
        material(42, "00_0003", "Cherry");
    }
};

}  // namespace orv::components::windowtest
