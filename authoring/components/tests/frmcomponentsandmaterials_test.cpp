// The components and materials window, offscreen, with the scripted Prompter
// answering every box and dialog.

#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/components/tests/componentswindow.h"

#include <memory>
#include <tuple>

#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include "authoring/core/forms.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/core/imageparams.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/schema/params.h"
#include "platform/dao/writelock.h"
#include "platform/image/photrim.h"
#include "platform/image/tests/testimages.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/units.h"

namespace orv::components {
namespace {

using namespace windowtest;

// ---- layout and states ----------------------------------------------------------------

TEST_F(ComponentsWindow, PanelsAtTheirPlacesAndReadable)
{
    // One component and one bitmap material are enough to reach each state the test lays out:
    // viewing, editing, adding a component, a new colour material and the component check.
    component(top, 1, "Door");
    bitmapMaterial(40, "00_0001");
    open();
    EXPECT_EQ(w->size(), ui::windowPixels(11565, 8625));
    struct Row { const char* name; int left, top, width, height; };
    // The places are in the window's own units and ui::windowPixels converts them. Hidden panels
    // are listed too, since their geometry is set all the same: grpAlternativeComponents (left
    // 4725, width 4305) lies over the middle column of material panels, so it must stay hidden
    // until the second tab is chosen.
    const Row rows[] = {
        {"grp0CompAddDelHelp", 0, 0, 4485, 435},      {"grp0CompEditGroupCat", 0, 450, 4485, 3855},
        {"grp0CompDefined", 0, 4320, 4485, 2145},     {"grpCompKeyAssigned", 0, 6480, 4485, 1755},
        {"grp0CheckCompDet", 0, 8250, 4485, 915},     {"grp0CompMatAddDelOpt", 4500, 0, 4485, 435},
        {"grpMatDefs", 4500, 450, 4485, 3855},        {"grp0CompMat", 4500, 4320, 4485, 2145},
        {"grpCompMatKey", 4500, 6480, 2415, 1755},    {"grpAutoVisMat", 6930, 6480, 2085, 1755},
        {"grp0CheckMatImageKeyd", 4500, 8250, 4530, 915}, {"grpAlternativeComponents", 4725, 420, 4305, 7065},
        {"SSPanel3", 9390, 240, 2085, 2805},          {"lblDefinedAs", 9390, 4800, 2085, 675},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QRect want(QPoint(ui::windowPixels(r.left), ui::windowPixels(r.top)),
                         ui::windowPixels(r.width, r.height));
        EXPECT_EQ(c<QWidget>(r.name)->geometry(), want);
    }
    // Only the corner of this list is compared, not its size.
    EXPECT_EQ(c<QWidget>("lstMaterials")->pos(), QPoint(ui::windowPixels(9510), ui::windowPixels(3180)));
    EXPECT_TRUE(c<QWidget>("grpAlternativeComponents")->isHidden());
    EXPECT_TRUE(c<QWidget>("grpAutoVisMat")->isHidden());
    EXPECT_EQ(w->windowTitle(), "Kitchen Catalogue");
    expectLaidOut(*w, "view");
    // The pictures saved in /tmp are for a person to look at; no check reads them back.
    w->grab().save("/tmp/comp_view.png");

    selectMaterial(0);
    press("cmdEdit");
    expectLaidOut(*w, "material edit");
    // The material is a stored bitmap, so choosing colour brings up a question. No answer is
    // scripted for it, which is why the record is cleared next and why this test does not end with
    // expectAllScripted().
    c<QRadioButton>("Opt_Colour")->setChecked(true);  // asks; No by default
    prompter.clear();
    EXPECT_TRUE(enabled("cmdCancelEdit"));
    press("cmdCancelEdit");
    EXPECT_FALSE(enabled("cmdCancelEdit"));
    EXPECT_TRUE(enabled("cmdNewMat"));
    press("cmdAddComponent");
    expectLaidOut(*w, "component add");
    press("cmdNewMat");
    // A new material starts as an empty record: no library name yet, and because no kind is
    // stored, choosing colour below switches the panels without a question.
    EXPECT_TRUE(w->NewRec);
    EXPECT_EQ(c<QLabel>("lblLibraryName")->text(), "");
    c<QRadioButton>("Opt_Colour")->setChecked(true);
    EXPECT_FALSE(c<QWidget>("grpColour")->isHidden());
    expectLaidOut(*w, "new colour material");
    w->grab().save("/tmp/comp_colour.png");
    // The check row starts at 8250 and is 915 high, so it ends at 9165, below the opening height
    // of 8625. The mode therefore has to make the window taller, to 9525, or the row would be cut
    // at the edge.
    w->EnterMode(frmComponentsAndMaterials::Mode::ComponentCheck, true);
    EXPECT_EQ(w->height(), ui::windowPixels(9525));
    expectLaidOut(*w, "component check from the walk");
    w->grab().save("/tmp/comp_check.png");
    // Ending the mode sets the height to 8610, not back to the 8625 the window opened with. The
    // button that starts a check takes its place again and the Next button goes.
    w->EndMode(frmComponentsAndMaterials::Mode::ComponentCheck, true);
    EXPECT_EQ(w->height(), ui::windowPixels(8610));
    EXPECT_FALSE(c<QWidget>("cmdCheckComps")->isHidden());
    EXPECT_TRUE(c<QWidget>("cmdNextComp")->isHidden());
}

// ---- component names ---------------------------------------------------------------------

TEST_F(ComponentsWindow, AddingNamesThatClashOrDoNotFit)
{
    // Names are compared without regard to case, so "door" clashes with the stored "Door". After
    // the clash is told, the name box closes and Being_Edited is -1, the value for no component
    // being renamed.
    component(top, 1, "Door");
    open();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("door");
    EXPECT_TRUE(enabled("cmd_Add_Component_To_Range"));
    prompter.answerMessage(Answer::OK);
    press("cmd_Add_Component_To_Range");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Component of this name already in category"});
    EXPECT_TRUE(box("txt_Add_a_New_Component")->isHidden());
    EXPECT_EQ(w->Being_Edited, -1);
    EXPECT_FALSE(w->isHidden());

    // The Add applies the name rule itself, with or without the box's
    // leaving: a name over 50 characters is told and stays typed, nothing
    // stored.
    prompter.clear();
    press("cmdAddComponent");
    // 51 characters is the shortest name that is refused. The message carries the number, so the
    // expected text below depends on it.
    const QString tooLong(51, QLatin1Char('x'));
    box("txt_Add_a_New_Component")->setText(tooLong);
    prompter.answerMessage(Answer::OK);
    press("cmd_Add_Component_To_Range");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 51 ; Max Length = 50 chars"});
    EXPECT_EQ(box("txt_Add_a_New_Component")->text(), tooLong);
    EXPECT_EQ(rows("SELECT * FROM tblComponentRange"), 1);
    // The refused name is still in its box, so the edit is cancelled before the next Add starts
    // afresh.
    press("cmdCompNameCancel");

    // A category that is full.
    {
        // Ids 2 to 255 add 254 rows to the Door's id 1, which uses up each id a category can give
        // its own components; 256 is the first catalogue-wide one. One transaction stores them
        // with a single commit instead of 254.
        dao::Transaction batch(db);
        for (int id = 2; id <= 255; ++id)
            component(top, id, "c" + std::to_string(id));
        batch.commit();
    }
    prompter.clear();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Lid");
    prompter.answerMessage(Answer::OK);
    press("cmd_Add_Component_To_Range");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Too Many Components in category"});
    // The refusal comes before the keyword step, so the keyword form has not even been made.
    EXPECT_EQ(core::LoadedForm<keywords::Frm_Keywords_Assign>(), nullptr);
    EXPECT_FALSE(w->isHidden());
    expectAllScripted();
}

// Another author deletes Kitchens while the window shows it: the new
// component is refused with the item editor's words after its write has
// ended, nothing is stored, and the name stays typed for the author.
TEST_F(ComponentsWindow, ANewComponentOfACategoryAnotherAuthorDeletedIsRefused)
{
    // The refusal quotes the category by name, and the fixture's constructor sets only the ids of
    // the current range.
    categories::CurrentRange().CurrentRangeName = "Kitchens";
    open();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Door");
    {
        // The row goes after the window has been opened and the name typed, so the window still
        // believes in the category. Only a look at the database while storing can find it gone.
        auto gone = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(top)});
        gone.deleteRecord();
    }
    // Each box notes whether a write transaction was open when it came up. The single false
    // expected below says two things: exactly one box came, and the write had ended before it. A
    // box inside the write would hold the database for as long as the author takes to answer.
    std::vector<bool> writing;
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { writing.push_back(dao::writeTransactionOpen()); });
    prompter.answerMessage(Answer::OK);
    press("cmd_Add_Component_To_Range");
    EXPECT_EQ(prompter.messageTexts(),
              Texts{"The category \"Kitchens\" has been deleted by another author or program; the component is "
                    "not stored.\r\nWhat you typed stays in the window for you to copy."});
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(rows("SELECT * FROM tblComponentRange"), 0);
    EXPECT_EQ(core::LoadedForm<keywords::Frm_Keywords_Assign>(), nullptr);
    EXPECT_FALSE(w->isHidden());
    EXPECT_FALSE(box("txt_Add_a_New_Component")->isHidden());
    EXPECT_EQ(box("txt_Add_a_New_Component")->text(), "Door");
    expectLaidOut(*w, "component refused");
    expectAllScripted();
}

// A category may have a component with the same name as a catalogue-wide one: the clash rule lets
// the new "Door" in beside "Door **". The new one gets id 1, the first of the category's own
// range, and storing it hides this window and opens the keyword form for it.
TEST_F(ComponentsWindow, NewComponentGoesToItsKeywordStep)
{
    component(0, 256, "Door");
    open();
    EXPECT_EQ(rowsOf("lst_Available_Components"), Texts{"Door **"});
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Door");
    press("cmd_Add_Component_To_Range");
    auto* dialog = core::LoadedForm<keywords::Frm_Keywords_Assign>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ThisID, top);
    EXPECT_EQ(dialog->Component, 1);
    // 12 is 4 + 8: the form is opened for the two word flags that the component keyword lists
    // show, nouns (4) and adjectives (8).
    EXPECT_EQ(dialog->WordTypes, 12);
    EXPECT_EQ(dialog->windowTitle(), "Keyword That Identidies Component");
    EXPECT_TRUE(w->isHidden());
    // entry records why the window was left, and the next activation acts on it. 3 is the keyword
    // step of a component just added; the keyword button leaves 1 instead.
    EXPECT_EQ(w->entry, 3);

    // Coming back refills the lists: both Doors.
    w->Form_Activate();
    // The category's own component is listed before the catalogue-wide one of the same name. The
    // defaults list keeps one row for each component in the same order, "(None)" where there is no
    // default.
    EXPECT_EQ(rowsOf("lst_Available_Components"), (Texts{"Door", "Door **"}));
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), (Texts{"(None)", "(None)"}));
    expectAllScripted();
}

// A picture of a window offscreen, saved as <name>.png where ORV_SHOTS names
// a folder: for a person to look at.
void shotOf(QWidget& window, const char* name)
{
    // Without the variable nothing is grabbed or written, so an ordinary run leaves no pictures
    // behind.
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        window.grab().save(qEnvironmentVariable("ORV_SHOTS") + QLatin1Char('/') + QLatin1String(name) +
                           QStringLiteral(".png"));
}

// The keyword window last showed an item with its picture; the Door, with a
// noun and an adjective of its own, is selected. While a new component's
// name is typed, the component keyword lists are empty (the Door's words
// come back when the name is cancelled); the keyword step of the stored
// component shows neither the item's picture nor the Door's words.
TEST_F(ComponentsWindow, ANewComponentShowsNothingOfTheOneSelectedNorOfTheItemBefore)
{
    component(top, 3, "Door");
    word(5001, "knob", 4);
    word(5002, "panelled", 8);
    // A component's keyword link needs both its owner and its id, because ids are counted afresh
    // in each category.
    for (std::int32_t id : {5001, 5002})
        addRow("tblComponentKeywords", {{"EntityID", top}, {"ComponentID", 3}, {"WordID", id}});
    QPixmap lamp(120, 80);
    lamp.fill(Qt::darkGreen);
    // The window under test later uses this same keyword form, so whatever the item leaves in it
    // is still there when the new component's step opens. That is the state the step has to clear.
    auto& dialog = core::Form<keywords::Frm_Keywords_Assign>();
    dialog.ShowPicture(lamp);
    dialog.ShowKeywordAssign(keywords::KeywordLink::tblKeywordDescribes, 27, "Kitchen Catalogue", top, "desk lamp",
                             item(top, "desk lamp"), nullptr, 0, 2, false);
    QApplication::processEvents();
    auto* picture = dialog.findChild<QLabel*>("imgProduct");
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(picture->pixmap().isNull()) << "the item's picture";
    dialog.hide();

    open();
    // ASSERT inside a lambda returns from the lambda only, so a failure here is recorded and the
    // test goes on.
    const auto doorSelected = [this] {
        list("lst_Available_Components")->setCurrentRow(0);
        ASSERT_EQ(rowsOf("lstCmpntKwds"), Texts{"knob"});
        ASSERT_EQ(rowsOf("lstCmpntStyleKwds"), Texts{"panelled"});
    };
    doorSelected();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Shade");
    // The words are taken away while the name is still being typed, before anything is stored, so
    // the author does not read the Door's words as those of the new component.
    EXPECT_EQ(rowsOf("lstCmpntKwds"), Texts{});
    EXPECT_EQ(rowsOf("lstCmpntStyleKwds"), Texts{});
    expectLaidOut(*w, "a new component's name typed");
    shotOf(*w, "components-window-new-component-name-typed");
    press("cmdCompNameCancel");
    EXPECT_EQ(rowsOf("lstCmpntKwds"), Texts{"knob"});
    EXPECT_EQ(rowsOf("lstCmpntStyleKwds"), Texts{"panelled"});

    // The Door is selected again so that its words are on show when, this time, the name goes
    // through Add to the keyword step.
    doorSelected();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Shade");
    press("cmd_Add_Component_To_Range");
    QApplication::processEvents();
    ASSERT_FALSE(dialog.isHidden());
    EXPECT_EQ(dialog.windowTitle(), "Keyword That Identidies Component");
    // The pointer was found before the step opened, and it still belongs to the live form, since
    // the form is reused and not made again.
    EXPECT_TRUE(picture->pixmap().isNull()) << "the item's picture";
    // The form's five associated word lists are told apart by the number in their object names,
    // from "lstAssociatedKwd(0)" to "lstAssociatedKwd(4)". All five have to be empty for a
    // component that has no words yet.
    for (int i = 0; i < 5; ++i) {
        auto* words = dialog.findChild<QListWidget*>(QStringLiteral("lstAssociatedKwd(%1)").arg(i));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words->count(), 0) << i;
    }
    orv::testing::expectReadable(dialog, "a new component's keyword step");
    shotOf(dialog, "keyword-window-new-component");
    // Leaving the form through its own handler gives control back to the components window; the
    // events are then processed so that its return is finished before the final check.
    dialog.cmdExit_Click();
    QApplication::processEvents();
    expectAllScripted();
}

// The " **" of a catalogue-wide component belongs to the list and not to the name: "Handle **" is
// edited as "Handle", and Being_Edited holds its id, 300. While a name is being edited the
// material list is disabled. A change of case alone is allowed, because a component does not clash
// with its own stored name.
TEST_F(ComponentsWindow, RenameKeepsOrChangesTheCase)
{
    component(top, 1, "Door");
    component(0, 300, "Handle");
    open();
    auto* combo = c<QComboBox>("cmbMatList");
    combo->setCurrentIndex(combo->findText("Handle **"));
    press("cmdEditName");
    EXPECT_EQ(box("txt_Add_a_New_Component")->text(), "Handle");
    EXPECT_EQ(w->Being_Edited, 300);
    EXPECT_FALSE(enabled("lstDescription"));
    press("cmdCompNameCancel");
    EXPECT_TRUE(enabled("lstDescription"));

    combo->setCurrentIndex(combo->findText("Door"));
    press("cmdEditName");
    box("txt_Add_a_New_Component")->setText("DOOR");
    press("cmdCompNameUpdate");
    EXPECT_EQ(rowsOf("lst_Available_Components"), (Texts{"DOOR", "Handle **"}));
    // The update ends the edit as the cancel does, with no component marked as being renamed.
    EXPECT_EQ(w->Being_Edited, -1);
    expectAllScripted();
}

// Leaving the name box applies the name rule: blanks become "_", so "big door" turns into
// "big_door". A name that is too long is told and left exactly as typed.
TEST_F(ComponentsWindow, NameBoxJoinsWordsAndRefusesLongNames)
{
    open();
    press("cmdAddComponent");
    QLineEdit* name = box("txt_Add_a_New_Component");
    name->setText("big door");
    leave(name);
    EXPECT_EQ(name->text(), "big_door");
    // 25 letters, a blank and 25 letters make 51 characters, one over the limit. The blank shows
    // whether a refused name was changed: it must not become "_".
    const QString tooLong = QString(25, 'a') + " " + QString(25, 'b');
    name->setText(tooLong);
    leave(name);
    EXPECT_EQ(name->text(), tooLong);
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 51 ; Max Length = 50 chars"});
}

// The offer names choice 77 as its default, but no tblChoices row has that id. Opening the window
// tells the loss once, shows the component without a default and goes on to list the next one.
TEST_F(ComponentsWindow, LostDefaultChoiceIsToldAndTheRestListed)
{
    component(top, 1, "A lost");
    component(top, 2, "B plain");
    addRow("tblMaterialForRange", {{"RangeID", top}, {"ComponentID", 1}, {"ChoiceID", 77}, {"DefaultFlag", 1}});
    open();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Lost Choice Record 77"});
    EXPECT_EQ(rowsOf("lst_Available_Components"), (Texts{"A lost", "B plain"}));
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), (Texts{"(None)", "(None)"}));
    // Each row of the defaults list carries its choice id as user data, and -1 stands for none, so
    // the lost 77 is not kept there either.
    EXPECT_EQ(list("lst_DefaultMaterials")->item(0)->data(Qt::UserRole).toInt(), -1);
}

// The keyword form needs the component's owner as well as its id. A category's own component
// passes the category's id and a catalogue-wide one passes 0; passing the current category for
// both would look up the wrong links. With no component selected the button tells the author and
// makes no form.
TEST_F(ComponentsWindow, ComponentKeywordButtonPassesTheOwner)
{
    component(top, 3, "Door");
    component(0, 257, "Handle");
    open();
    press("cmdKeywords");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Select A component to add/edit keywords for"});
    EXPECT_EQ(core::LoadedForm<keywords::Frm_Keywords_Assign>(), nullptr);

    struct Row { const char* what; int row; std::int32_t thisId; int component; };
    const Row rows[] = {
        {"category's own", 0, top, 3},
        {"catalogue-wide", 1, 0, 257},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The press in the row before hid the window, so it is shown again before the next
        // selection.
        w->show();
        list("lst_Available_Components")->setCurrentRow(r.row);
        press("cmdKeywords");
        auto* dialog = core::LoadedForm<keywords::Frm_Keywords_Assign>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ThisID, r.thisId);
        EXPECT_EQ(dialog->Component, r.component);
        EXPECT_EQ(dialog->WordTypes, 12);
        // CalledFor is 3 when the form is opened for a component and 4 when it is opened for a
        // material. entry is 1 here, unlike the 3 left by adding a new component.
        EXPECT_EQ(dialog->CalledFor, 3);
        EXPECT_EQ(w->entry, 1);
        EXPECT_TRUE(w->isHidden());
    }
}

// Two ways a state of the window ends: Escape closes an open name edit, and a word-use mode is
// ended by the first activation that finds the walk over.
TEST_F(ComponentsWindow, EscapeEndsANameEditAndWalkModesEndAfterTheWalk)
{
    component(top, 1, "Door");
    open();
    press("cmdAddComponent");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the name box, where the author's focus would be, so the window has to act on
    // a key pressed in one of its child controls.
    QApplication::sendEvent(box("txt_Add_a_New_Component"), &escape);
    EXPECT_TRUE(box("txt_Add_a_New_Component")->isHidden());
    EXPECT_TRUE(enabled("cmdAddComponent"));
    EXPECT_FALSE(w->KeyPreview);

    // A word-use mode stays while the walk is on and ends at the first
    // activation after it.
    keywords::WordUseTable() = 3;
    w->EnterMode(frmComponentsAndMaterials::Mode::ComponentWordUse, true);
    w->Form_Activate();
    EXPECT_FALSE(c<QWidget>("cmdNextCompWord")->isHidden());
    EXPECT_FALSE(enabled("cmdexit"));
    keywords::WordUseTable() = -1;
    w->Form_Activate();
    EXPECT_TRUE(c<QWidget>("cmdNextCompWord")->isHidden());
    EXPECT_TRUE(c<QWidget>("cmdCancelKwdChecksComp")->isHidden());
    EXPECT_TRUE(enabled("cmdexit"));
    EXPECT_FALSE(c<QWidget>("cmdCheckComps")->isHidden());
    expectAllScripted();
}

// A catalogue-wide component is stored under owner 0 with an id from 256 up. Its name is
// remembered across the keyword step, so the refilled box comes back with the new component
// selected and its edit and keyword buttons enabled.
TEST_F(ComponentsWindow, CatalogueWideAddKeepsItsNameForTheRefill)
{
    categories::CurrentRange().TopRangeID = 0;  // no top-level category
    open();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Door");
    press("cmd_Add_Component_To_Manufacturer");
    EXPECT_EQ(field("SELECT * FROM tblComponentRange", {}, "ComponentID"), "256");
    EXPECT_EQ(field("SELECT * FROM tblComponentRange", {}, "RangeID"), "0");
    w->Form_Activate();  // back from the keyword step (entry 3)
    auto* combo = c<QComboBox>("cmbMatList");
    // The box finds the component by its listed form, so the name stored as "Door" has to be
    // looked for as "Door **".
    EXPECT_EQ(combo->currentText(), "Door **");
    EXPECT_TRUE(enabled("cmdEditName"));
    EXPECT_TRUE(enabled("cmdKeywords"));

    // "This category" without a top-level category adds for the catalogue.
    w->show();
    press("cmdAddComponent");
    box("txt_Add_a_New_Component")->setText("Lid");
    press("cmd_Add_Component_To_Range");
    // The second catalogue-wide component takes the next id after 256, although it was added with
    // the button for the category.
    EXPECT_EQ(field("SELECT * FROM tblComponentRange WHERE Description = 'Lid'", {}, "ComponentID"), "257");
    expectAllScripted();
}

// New empties the form but remembers the material on show. Cancel drops what was typed and shows
// that material again from the database, with Update disabled because nothing differs from what is
// stored.
TEST_F(ComponentsWindow, CancellingANewMaterialShowsTheOneBefore)
{
    bitmapMaterial(40, "00_0007");
    open();
    selectMaterial(0);
    press("cmdNewMat");
    EXPECT_EQ(c<QLabel>("lblLibraryName")->text(), "");
    box("txt_Short_Desc")->setText("Half typed");
    press("cmdCancelEdit");
    EXPECT_EQ(c<QLabel>("lblLibraryName")->text(), "00_0007");
    EXPECT_EQ(box("txt_Short_Desc")->text(), "Oak board");
    EXPECT_FALSE(enabled("Cmd_Update_Material"));
    EXPECT_EQ(rows("SELECT * FROM tblMaterial"), 1);
    expectAllScripted();
}

// ---- materials ---------------------------------------------------------------------------

TEST_F(ComponentsWindow, ListsOnlySevenCharacterNamesAndSavesANewColour)
{
    // A listed name has seven characters, like the three of "00_" and four more. "00_0A" has five,
    // so it stays in the table and out of both lists.
    material(40, "00_0A", "Short name");
    material(41, "00_000Z", "Listed");
    open();
    EXPECT_EQ(rowsOf("lstMaterials"), Texts{"00_000Z"});
    EXPECT_EQ(rowsOf("lstDescription"), Texts{"Listed"});

    press("cmdNewMat");
    c<QRadioButton>("Opt_Colour")->setChecked(true);
    box("txt_Manu_ref")->setText("Red paint");
    box("txt_Short_Desc")->setText("Red");
    // Only red is typed. The colour row is written from the three boxes, and a colour material
    // gets no tblMaterialPart row, which is for bitmaps.
    box("txt_Red")->setText("200");
    press("Cmd_Update_Material");
    expectAllScripted();
    // The lists are ordered by name: "00_0001" comes before "00_000Z" because "1" sorts before
    // "Z", although it was stored later.
    EXPECT_EQ(rowsOf("lstMaterials"), (Texts{"00_0001", "00_000Z"}));
    EXPECT_EQ(c<QLabel>("lblLibraryName")->text(), "00_0001");
    EXPECT_EQ(field("SELECT * FROM tblColour", {}, "Red"), "200");
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart"), 0);
    // Holds when colour is still the chosen kind after the save, that is, when the saved material
    // is shown as what it was stored as.
    EXPECT_FALSE(c<QRadioButton>("Opt_Colour")->isChecked() == false);
}

TEST_F(ComponentsWindow, NewBitmapMaterialCopiesItsMap)
{
    // The test's temporary folder stands for drive C, so the file written as Src/oak.jpeg is the
    // one browsed to as C:\\Src\\oak.jpeg.
    temp.write("Src/oak.jpeg", image::testing::quartersJpeg(40, 30));
    temp.write("Src/pine.jpg", image::testing::quartersJpeg(40, 30));
    open();
    press("cmdNewMat");
    // The answer is set before the press because the file dialog is asked for, and answered,
    // inside the click.
    prompter.answerFile("C:\\Src\\oak.jpeg");
    press("Cmd_Browse");
    // Choosing a file copies nothing yet: MatSaveFl marks a map waiting to be stored, and Update
    // makes the copy under the material's new name.
    EXPECT_TRUE(w->MatSaveFl);
    EXPECT_TRUE(enabled("cmdViewMatLarge"));
    box("txt_Manu_ref")->setText("Oak");
    box("txt_Short_Desc")->setText("Oak board");
    box("Xdim")->setText("1200");
    box("Ydim")->setText("300");
    prompter.answerMessage(Answer::OK);
    press("Cmd_Update_Material");
    // The type is told by the extension, and "jpeg" is not one of those expected. The message does
    // not stop the save: the map is copied with its extension kept, and the rows are written.
    EXPECT_EQ(prompter.messageTexts(), Texts{"Unexpected image type JPEG"});
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\00_0001.jpeg"));
    EXPECT_EQ(rowsOf("lstMaterials"), Texts{"00_0001"});
    EXPECT_EQ(list("lstMaterials")->currentRow(), 0);
    const std::string part = "SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND MapType = 1";
    // The id is given when the row is stored, so the test takes it from the user data of the
    // list's row and uses it for the lookups below.
    const std::int32_t id = list("lstMaterials")->item(0)->data(Qt::UserRole).toInt();
    EXPECT_EQ(field(part, {dao::Value(id)}, "ImgX"), "1200");
    EXPECT_EQ(field(part, {dao::Value(id)}, "FileName"), "00_0001");
    // Saving a material also makes the choice of the same id with flag 1, without which no
    // component could offer it.
    EXPECT_EQ(field("SELECT * FROM tblChoices WHERE ChoiceID = ?", {dao::Value(id)}, "ChoiceFlag"), "1");

    // A second one with a JPG map takes the next name and kind 3.
    prompter.clear();
    // The number behind the names has moved on, so the second material is "00_0002". Its extension
    // is a known one, so no message is scripted.
    press("cmdNewMat");
    prompter.answerFile("C:\\Src\\pine.jpg");
    press("Cmd_Browse");
    box("txt_Manu_ref")->setText("Pine");
    box("txt_Short_Desc")->setText("Pine");
    box("Xdim")->setText("10");
    box("Ydim")->setText("10");
    press("Cmd_Update_Material");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\00_0002.jpg"));
    EXPECT_EQ(field("SELECT * FROM tblMaterialPart WHERE FileName = '00_0002'", {}, "FileType"), "3");
    EXPECT_EQ(c<QLabel>("lblLibraryName")->text(), "00_0002");
    expectAllScripted();
}

TEST_F(ComponentsWindow, MaterialKeywordsHelpAndThumbnailFromTheMap)
{
    // The material's row is added without a thumbnail; the map written next is larger than a
    // thumbnail may be, so making one from it means reducing it.
    bitmapMaterial(40, "00_0007");
    temp.write("Cat/maps/00_0007.jpg", image::testing::quartersJpeg(400, 300));
    open();
    press("cmdHelpComp");
    EXPECT_EQ(prompter.lastHelp().context, 5250);

    selectMaterial(0);
    press("cmdEdit");
    // The reduced thumbnail goes to a temporary folder under maps and SmallMatSave marks it as
    // waiting; the edit now has something to store, which enables Update.
    press("cmdFromLarge");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\_TempSmall_\\00_0007.jpg"));
    EXPECT_TRUE(w->SmallMatSave);
    EXPECT_TRUE(enabled("Cmd_Update_Material"));
    // The edit is cancelled first, so that leaving for the keyword form below has no unsaved
    // thumbnail to ask about.
    press("cmdCancelEdit");

    press("cmdMatKeyWords");
    auto* dialog = core::LoadedForm<keywords::Frm_Keywords_Assign>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ThisID, 40);
    // 16 is the flag of the words used for materials, as 12 covers those of components. ThisID is
    // the material's own id, and entry 2 marks that the window was left for a material's keywords.
    EXPECT_EQ(dialog->WordTypes, 16);
    EXPECT_EQ(dialog->CalledFor, 4);
    EXPECT_EQ(w->entry, 2);
    EXPECT_TRUE(w->isHidden());
    expectAllScripted();
}

// The strip changes tabs both for the author and for the program, and TabClick tells them apart.
// When it is true the second tab opens with empty lists, ready for a new alternative; when it is
// false the lists keep what the program has put in them.
TEST_F(ComponentsWindow, SecondTabClearsItsListsOnlyForTheAuthor)
{
    open();
    auto* tabs = c<QTabBar>("TabMatAndCompSel");
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(c<QWidget>("grpAlternativeComponents")->isHidden());
    // Disabling the panel of material definitions and the material list keeps the author from
    // changing materials while the second tab is on show.
    EXPECT_FALSE(enabled("grpMatDefs"));
    EXPECT_FALSE(enabled("lstDescription"));
    // This row has nothing to do with the database. It only marks whether the next change of tab
    // clears the list.
    list("lstAltCompByRange")->addItem("kept?");
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(c<QWidget>("grpAlternativeComponents")->isHidden());
    w->TabClick = false;
    tabs->setCurrentIndex(1);
    EXPECT_EQ(rowsOf("lstAltCompByRange"), Texts{"kept?"});
    tabs->setCurrentIndex(0);
    w->TabClick = true;
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(rowsOf("lstAltCompByRange").empty());
    EXPECT_EQ(c<QLabel>("lblDefinedAs")->text(), "     Alternative Product for Component");
}

TEST_F(ComponentsWindow, StoredMaterialsShowTheirKind)
{
    // Three rows cover the cases: a colour material, a bitmap with map and thumbnail files, and a
    // row whose material cannot be found.
    material(40, "00_0001", "Red paint");
    addRow("tblColour", {{"MaterialID", 40}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 10}, {"Blue", 5}});
    bitmapMaterial(41, "00_0002");
    temp.write("Cat/maps/00_0002.JPG", image::testing::quartersJpeg(64, 48));
    temp.write("Cat/maps/small/00_0002.jpg", image::testing::quartersJpeg(32, 24));
    addRow("tblMaterialPart", {{"MaterialID", 42}, {"MapType", 1}, {"FileType", 3}});  // its row is lost
    // This one has a proper seven-character name, so it is listed third, and its row can then be
    // pointed at an id with no tblMaterial record.
    addRow("tblMaterial", {{"MaterialID", 43}, {"MaterialName", "00_0003"}, {"ShortDescription", "Lost one"}});
    open();
    // The list shows 00_0003 under the id 43; point it at the lost 42.
    list("lstMaterials")->item(2)->setData(Qt::UserRole, 42);

    selectMaterial(0);
    EXPECT_TRUE(c<QRadioButton>("Opt_Colour")->isChecked());
    EXPECT_FALSE(c<QWidget>("grpColour")->isHidden());
    EXPECT_EQ(box("txt_Red")->text(), "200");
    // The sample is painted from the three stored parts of the colour, so it shows whether each
    // one reached its own box.
    EXPECT_EQ(c<QWidget>("Shape1")->palette().color(QPalette::Window), QColor(200, 10, 5));
    // Showing a material fills the same boxes the author types in. Update has to stay disabled, or
    // looking at a material would count as changing it.
    EXPECT_FALSE(enabled("Cmd_Update_Material"));

    selectMaterial(1);
    EXPECT_TRUE(c<QRadioButton>("opt_Bitmap")->isChecked());
    EXPECT_FALSE(c<QLabel>("ImgMaterial")->pixmap().isNull());
    EXPECT_FALSE(c<QLabel>("imgMatSmall")->pixmap().isNull());
    // HasSmallMat comes from the file in maps\\small; no column of the rows added above speaks of
    // a thumbnail.
    EXPECT_TRUE(w->HasSmallMat);
    EXPECT_EQ(w->MapType, 3);
    // Sizes are shown with a thousands separator: the stored 1200 reads "1,200".
    EXPECT_EQ(box("Xdim")->text(), "1,200");
    EXPECT_TRUE(enabled("cmdViewMatLarge"));
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();

    // The first two materials raised no message, so this answer can only be used by the lost one.
    prompter.answerMessage(Answer::OK);
    selectMaterial(2);
    EXPECT_EQ(prompter.messageTexts(), Texts{"Lost Materials Record"});
    expectAllScripted();
}

// The sqlite3 tool changes a shown material; the author's Update writes
// only what the author changed, and the other change stands.
TEST_F(ComponentsWindow, UpdateKeepsWhatTheSqliteToolChanged)
{
    material(40, "00_0001", "Red paint");
    addRow("tblColour", {{"MaterialID", 40}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 10}, {"Blue", 5}});
    open();
    selectMaterial(0);
    ASSERT_EQ(box("txt_Red")->text(), "200");
    // The tool is another program writing to the same file, so the window hears nothing of it. It
    // changes one field in each of two tables, and the author touches neither.
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                         "UPDATE tblMaterial SET ManuFacturersIdentifier = 'RAL 3000' "
                                         "WHERE MaterialID = 40; UPDATE tblColour SET Green = 12 WHERE MaterialID = 40;",
                                         ORVTEXT_EXTENSION));
    press("cmdEdit");
    // What the author changed is judged against the values on show. Red was shown as 200 and is
    // now 190, so it is written; green was shown as 10 and left, so the stored 12 stays. Writing
    // all boxes back would put green at 10 again.
    box("txt_Short_Desc")->setText("Signal red");
    box("txt_Red")->setText("190");
    press("Cmd_Update_Material");
    EXPECT_EQ(field("SELECT * FROM tblMaterial WHERE MaterialID = 40", {}, "ManuFacturersIdentifier"), "RAL 3000");
    EXPECT_EQ(field("SELECT * FROM tblMaterial WHERE MaterialID = 40", {}, "ShortDescription"), "Signal red");
    EXPECT_EQ(field("SELECT * FROM tblColour WHERE MaterialID = 40", {}, "Red"), "190");
    EXPECT_EQ(field("SELECT * FROM tblColour WHERE MaterialID = 40", {}, "Green"), "12");
    EXPECT_EQ(field("SELECT * FROM tblColour WHERE MaterialID = 40", {}, "Blue"), "5");
    expectAllScripted();
}

// The sqlite3 tool and the author change the same field of a shown
// material: the Update asks; No stores nothing, shows the material as
// stored and puts the author's value on the clipboard; Yes, after the
// author types it again, stores it over the tool's.
TEST_F(ComponentsWindow, AFieldTheSqliteToolChangedTooIsAskedAbout)
{
    material(40, "00_0001", "Red paint");
    addRow("tblColour", {{"MaterialID", 40}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 10}, {"Blue", 5}});
    open();
    selectMaterial(0);
    // Sets the description from outside the window, and returns whether the tool succeeded, so
    // that a failed change stops the test instead of looking like a missing question.
    const auto toolSets = [](const char* description) {
        return orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                        std::string("UPDATE tblMaterial SET ShortDescription = '") + description +
                                            "' WHERE MaterialID = 40;",
                                        ORVTEXT_EXTENSION);
    };
    // Reads the description from the database, so that a check of what is stored does not lean on
    // what the window shows.
    const auto stored = [&] {
        return field("SELECT * FROM tblMaterial WHERE MaterialID = 40", {}, "ShortDescription");
    };
    press("cmdEdit");
    box("txt_Short_Desc")->setText("Signal red");
    // Three values now differ: "Red paint" as the edit began, "Traffic red" in the database and
    // "Signal red" in the box. That makes it a conflict, unlike a field only one side has changed.
    ASSERT_TRUE(toolSets("Traffic red"));

    // Emptied first, so that the text found there later must have been put there by this Update.
    QGuiApplication::clipboard()->clear();
    prompter.answerMessage(Answer::No);
    press("Cmd_Update_Material");
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text,
              "This record has been changed by another user since you started editing it: the material "
              "\"00_0001\".\r\n\r\nShortDescription: stored now Traffic red, yours Signal red\r\n\r\n"
              "Store yours over it?\r\nNo shows the stored values and puts yours on the clipboard, to paste.");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNo);
    // The second button is No, so pressing Enter without reading does not overwrite the other
    // change.
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    EXPECT_EQ(stored(), "Traffic red");
    // After No the window shows what is stored and the edit is over, so the author's own value
    // would be lost but for the clipboard.
    EXPECT_EQ(box("txt_Short_Desc")->text(), "Traffic red");
    EXPECT_FALSE(enabled("Cmd_Update_Material"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ShortDescription: Signal red");

    // The edit now starts from "Traffic red", the value shown after No. The tool changes the field
    // once more, so the question comes again with the new stored value in it.
    press("cmdEdit");
    box("txt_Short_Desc")->setText("Signal red");
    ASSERT_TRUE(toolSets("Flame red"));
    prompter.answerMessage(Answer::Yes);
    press("Cmd_Update_Material");
    // Messages add up over the test: this is the second, and so the only one from this Update.
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_NE(prompter.lastMessage().text.find("stored now Flame red, yours Signal red"), std::string::npos);
    EXPECT_EQ(stored(), "Signal red");
    EXPECT_EQ(box("txt_Short_Desc")->text(), "Signal red");
    EXPECT_FALSE(enabled("Cmd_Update_Material"));
    expectAllScripted();
}

// Update stays disabled until something differs, so the first press does nothing. With one box
// filled the save runs its checks and ends at the first that fails: the missing bitmap is told,
// while the empty description goes unmentioned, and nothing is stored.
TEST_F(ComponentsWindow, SaveChecksStopAtTheFirst)
{
    open();
    press("cmdNewMat");
    press("Cmd_Update_Material");  // nothing changed: the button is off
    box("txt_Manu_ref")->setText("x");
    press("Cmd_Update_Material");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Select a bitmap image before saving material"});
    EXPECT_EQ(rows("SELECT * FROM tblMaterial"), 0);
}

// A thumbnail may be at most 180 by 180. One of exactly that size is taken as it is, and one of
// 181 by 10 is too wide by a single pixel and is offered for reduction. Either way it waits until
// Update stores it.
TEST_F(ComponentsWindow, ThumbnailSizesAndTheirReduction)
{
    bitmapMaterial(40, "00_0007");
    temp.write("Src/fits.jpg", image::testing::quartersJpeg(180, 180));
    temp.write("Src/wide.jpg", image::testing::quartersJpeg(181, 10));
    open();
    selectMaterial(0);
    press("cmdEdit");

    prompter.answerFile("C:\\Src\\fits.jpg");
    press("cmdBrowseSmall");
    EXPECT_TRUE(w->SmallMatSave);
    // A picture that fits is used from where it lies, so the name is the author's own file. After
    // a reduction the name points to the copy in the temporary folder, as checked further down.
    EXPECT_EQ(w->SmallMatName, "C:\\Src\\fits.jpg");
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();

    prompter.answerFile("C:\\Src\\wide.jpg");
    prompter.answerMessage(Answer::Yes);
    press("cmdBrowseSmall");
    ASSERT_EQ(prompter.messages().size(), 1u);
    const ui::MessageRequest& asked = prompter.lastMessage();
    // The preferred size is taken from the settings and not written out, so the expected text
    // follows their defaults; the maximum is part of the message.
    EXPECT_EQ(asked.text, "Image too large at 181 10\r\nPreferred image size  = " +
                              std::to_string(core::imageSettings().MatThumbJpgX) + " by " +
                              std::to_string(core::imageSettings().MatThumbJpgY) +
                              "\r\nMaximum image size = 180 by 180\r\n\r\nResize image?");
    EXPECT_EQ(asked.title, "Add Thumbnail");
    EXPECT_EQ(asked.icon, ui::Icon::Critical);
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\_TempSmall_\\00_0007.jpg"));
    EXPECT_EQ(w->SmallMatName, "C:\\Cat\\maps\\_TempSmall_\\00_0007.jpg");

    // Update copies the waiting thumbnail to maps\\small under the material's name and then
    // removes the temporary folder.
    press("Cmd_Update_Material");
    expectAllScripted();
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\small\\00_0007.jpg"));
    EXPECT_FALSE(paths::exists("C:\\Cat\\maps\\_TempSmall_"));

    // A cancel removes a reduced thumbnail and stores nothing.
    paths::deleteFile("C:\\Cat\\maps\\small\\00_0007.jpg");
    press("cmdEdit");
    prompter.answerFile("C:\\Src\\wide.jpg");
    prompter.answerMessage(Answer::Yes);
    press("cmdBrowseSmall");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\_TempSmall_\\00_0007.jpg"));
    press("cmdCancelEdit");
    EXPECT_FALSE(paths::exists("C:\\Cat\\maps\\_TempSmall_"));
    EXPECT_FALSE(paths::exists("C:\\Cat\\maps\\small\\00_0007.jpg"));
    expectAllScripted();
}

// Changing the kind of a stored material would lose what is stored of the old kind, so it is asked
// about. No puts the choice back on bitmap, and Yes marks the material as changed in kind.
TEST_F(ComponentsWindow, KindSwitchOfAStoredBitmap)
{
    bitmapMaterial(40, "00_0007");
    open();
    selectMaterial(0);
    press("cmdEdit");
    auto* bitmap = c<QRadioButton>("opt_Bitmap");
    auto* colour = c<QRadioButton>("Opt_Colour");

    prompter.answerMessage(Answer::No);
    colour->setChecked(true);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Material Already Defined as a Bitmap\rChange To Colour");
    EXPECT_EQ(prompter.lastMessage().title, "Material As Finish");
    // The second button, No, is the default, so Enter keeps the material a bitmap.
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    // The window has to set the buttons back itself, and that change must not bring up a second
    // question: the count above and the one at the end allow for none.
    EXPECT_TRUE(bitmap->isChecked());
    EXPECT_FALSE(w->MatTypeChanged);
    EXPECT_FALSE(c<QWidget>("grpBitMap")->isHidden());

    prompter.answerMessage(Answer::Yes);
    colour->setChecked(true);
    EXPECT_TRUE(w->MatTypeChanged);
    EXPECT_FALSE(c<QWidget>("grpColour")->isHidden());
    bitmap->setChecked(true);  // back to the stored kind: no question
    EXPECT_FALSE(w->MatTypeChanged);
    // Two questions in all, the one answered No and the one answered Yes; going back to the stored
    // kind added none.
    EXPECT_EQ(prompter.messages().size(), 2u);
    expectAllScripted();
}

// An edit with changes can be left in three ways, and each asks first. Back and the close box ask
// "Save Changes", where Cancel keeps the window. Escape asks "Cancel Edit", where No keeps the
// edit going.
TEST_F(ComponentsWindow, BackCloseAndEscapeAskFirst)
{
    bitmapMaterial(40, "00_0007");
    open();
    // The caller has not been shown, so finding it visible at the end means that Back showed it.
    QWidget caller;
    w->CallingForm = &caller;
    selectMaterial(0);
    press("cmdEdit");
    box("txt_Short_Desc")->setText("Oak plank");

    prompter.answerMessage(Answer::Cancel);
    press("cmdexit");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
    EXPECT_EQ(prompter.lastMessage().title, "Material Edit");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
    // The third button is Cancel, so Enter neither stores nor drops anything.
    EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
    EXPECT_FALSE(w->isHidden());

    prompter.answerMessage(Answer::Cancel);
    // close() sends the window a close event, as the close box does, and the window has to refuse
    // it when the answer is Cancel.
    w->close();
    EXPECT_EQ(prompter.messageTexts(), (Texts{"Save Changes", "Save Changes"}));
    EXPECT_FALSE(w->isHidden());

    prompter.answerMessage(Answer::No);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box("txt_Short_Desc"), &escape);
    EXPECT_EQ(prompter.lastMessage().text, "Cancel Edit");
    EXPECT_EQ(prompter.lastMessage().title, "Edit material");
    EXPECT_TRUE(enabled("txt_Short_Desc"));  // No: the edit goes on

    // No has the opposite effect here from the question before: there it kept the edit, here it
    // drops the changes and leaves. The stored description is therefore still "Oak board".
    prompter.answerMessage(Answer::No);
    press("cmdexit");
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(caller.isHidden());
    EXPECT_EQ(field("SELECT * FROM tblMaterial", {}, "ShortDescription"), "Oak board");
    expectAllScripted();
}

// A component typed and not added, or a rename not updated, is asked about
// at Back and at the close box ("Save Changes", as the item editor asks):
// Yes adds it as the first Add button ("This Category (Range) Group") does,
// under the name rule of Add (blanks made "_"), and the window goes back to
// its caller with no keyword step; No drops it and the window goes back to
// its caller; Cancel keeps the window as it was.
TEST_F(ComponentsWindow, ANameNotStoredIsAskedAboutAtBackAndTheCloseBox)
{
    enum class Way { Back, CloseBox };
    struct Row {
        Way way;
        Answer answer;
    };
    // Both ways out are tried with each of the three answers, because the question and its results
    // have to be the same for both.
    const Row rows_[] = {{Way::Back, Answer::Yes},     {Way::Back, Answer::No},     {Way::Back, Answer::Cancel},
                         {Way::CloseBox, Answer::Yes}, {Way::CloseBox, Answer::No}, {Way::CloseBox, Answer::Cancel}};
    QWidget caller;
    int n = 0;
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(r.way == Way::Back ? "Back" : "close box") + ", " +
                     std::string(ui::answerName(r.answer)));
        // Each row has a name of its own. A name stored by an earlier Yes would otherwise clash
        // with the next one and bring up a message of its own.
        const std::string name = "Lid " + std::to_string(++n);
        const std::string storedName = "Lid_" + std::to_string(n);
        // With the form unloaded, a keyword form found further down can only have been opened in
        // this row.
        core::UnloadForm<keywords::Frm_Keywords_Assign>();
        open();
        caller.hide();
        w->CallingForm = &caller;
        press("cmdAddComponent");
        box("txt_Add_a_New_Component")->setText(QString::fromStdString(name));
        // Clears what opening the window may have recorded, so that the single message counted
        // below is the question.
        prompter.clear();
        prompter.answerMessage(r.answer);
        if (r.way == Way::Back)
            press("cmdexit");
        else
            w->close();
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest asked = prompter.lastMessage();
        EXPECT_EQ(asked.text, "Save Changes");
        EXPECT_EQ(asked.title, "Component Edit");
        EXPECT_EQ(asked.buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(asked.defaultButton, 3);
        const bool stored = r.answer == Answer::Yes;
        EXPECT_EQ(rows("SELECT * FROM tblComponentRange WHERE RangeID = ? AND Description = ?",
                       {dao::Value(top), dao::Value(storedName)}),
                  stored ? 1 : 0);
        // The name as typed, with its blank, must be absent in each case; after a Yes only the
        // joined form is stored, "Lid_1" for "Lid 1".
        EXPECT_EQ(rows("SELECT * FROM tblComponentRange WHERE Description = ?", {dao::Value(name)}), 0);
        auto* keywordStep = core::LoadedForm<keywords::Frm_Keywords_Assign>();
        EXPECT_FALSE(keywordStep != nullptr && keywordStep->isVisible());
        // Cancel is the one answer that keeps the window, and the caller is shown exactly when the
        // window has gone.
        EXPECT_EQ(w->isHidden(), r.answer != Answer::Cancel);
        EXPECT_EQ(caller.isVisible(), r.answer != Answer::Cancel);
        if (r.answer == Answer::Cancel) {
            EXPECT_EQ(box("txt_Add_a_New_Component")->text().toStdString(), name);
            EXPECT_TRUE(enabled("cmd_Add_Component_To_Range"));
            expectLaidOut(*w, "a new component's name typed");
        }
        expectAllScripted();
    }

    // A rename: Yes renames (under the same rule), No leaves the name as
    // stored.
    component(top, 90, "Door");
    // No comes first because it leaves the name "Door", which the second pass has to find in the
    // box. After a Yes the stored name is "Front_door".
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(std::string("rename, ") + std::string(ui::answerName(answer)));
        open();
        w->CallingForm = &caller;
        auto* combo = c<QComboBox>("cmbMatList");
        combo->setCurrentIndex(combo->findText("Door"));
        press("cmdEditName");
        box("txt_Add_a_New_Component")->setText("Front door");
        prompter.clear();
        prompter.answerMessage(answer);
        press("cmdexit");
        EXPECT_EQ(prompter.messageTexts(), Texts{"Save Changes"});
        EXPECT_EQ(field("SELECT * FROM tblComponentRange WHERE ComponentID = 90", {}, "Description"),
                  answer == Answer::Yes ? "Front_door" : "Door");
        EXPECT_TRUE(w->isHidden());
        expectAllScripted();
    }
}

// A Yes whose save fails keeps the window with what was typed: the material
// row held in another process's edit refuses the save (3260) and Back is
// not taken.
TEST_F(ComponentsWindow, BackWithAMaterialThatCannotBeStoredStays)
{
    bitmapMaterial(40, "00_0007");
    open();
    QWidget caller;
    w->CallingForm = &caller;
    selectMaterial(0);
    press("cmdEdit");
    box("txt_Short_Desc")->setText("Oak plank");
    // The other process opens the catalogue by itself and starts an edit on the row. It reports
    // once the row is held and then waits for a message, so the row stays held for as long as the
    // test needs.
    orv::testing::Child other([](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto rs = own.openRecordset("SELECT * FROM tblMaterial WHERE MaterialID = 40");
        rs.edit();
        c.report(1);
        c.receive();
    });
    // Waiting for the report makes sure the row is held before Back is pressed; otherwise the save
    // could get in first.
    ASSERT_EQ(other.receive(), 1);
    // Two boxes come in this order: the question, answered Yes, and then the message that the save
    // failed.
    prompter.answerMessages({Answer::Yes, Answer::OK});
    press("cmdexit");
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_EQ(prompter.messages()[0].text, "Save Changes");
    // Only the error number is compared; the rest of the message is left open.
    EXPECT_EQ(prompter.messages()[1].text.substr(0, 5), "3260 ");
    EXPECT_FALSE(w->isHidden());
    EXPECT_FALSE(caller.isVisible());
    EXPECT_EQ(box("txt_Short_Desc")->text(), "Oak plank");
    // Update is still enabled, so the author's edit is intact and can be stored as soon as the row
    // is free.
    EXPECT_TRUE(enabled("Cmd_Update_Material"));
    EXPECT_EQ(field("SELECT * FROM tblMaterial", {}, "ShortDescription"), "Oak board");

    // The message lets the other process end and give up the row. The second Back then stores the
    // text that stayed in the box, with nothing typed again.
    other.send(0);
    EXPECT_TRUE(other.finish());
    prompter.answerMessage(Answer::Yes);
    press("cmdexit");
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(field("SELECT * FROM tblMaterial", {}, "ShortDescription"), "Oak plank");
    expectAllScripted();
}

// Saving a material whose kind has changed also clears away the old kind. The first Yes allows the
// change to colour and the second saves at Back; the bitmap's row is then gone and the colour's
// row is there, so the material is not stored as both.
TEST_F(ComponentsWindow, BackSavingASwitchedMaterialKeepsOnlyItsColour)
{
    bitmapMaterial(40, "00_0007");
    open();
    selectMaterial(0);
    press("cmdEdit");
    prompter.answerMessage(Answer::Yes);
    c<QRadioButton>("Opt_Colour")->setChecked(true);
    box("txt_Red")->setText("12");
    prompter.answerMessage(Answer::Yes);
    press("cmdexit");
    expectAllScripted();
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart WHERE MaterialID = 40"), 0);
    EXPECT_EQ(field("SELECT * FROM tblColour WHERE MaterialID = 40", {}, "Red"), "12");
}

// A colour part runs from 0 to 255 with both ends allowed, so 256 and -1 are refused just outside
// them. An empty box is refused too, and not quietly taken as 0. A refused box is told, set to 0
// and given the focus.
TEST_F(ComponentsWindow, ColourBoxesTakeZeroTo255)
{
    open();
    press("cmdNewMat");
    c<QRadioButton>("Opt_Colour")->setChecked(true);
    QLineEdit* red = box("txt_Red");
    // The focus starts in another box, so finding it in the red one shows that the refusal moved
    // it there.
    box("txt_Green")->setFocus();
    struct Row { const char* what; QString typed; bool refused; };
    const Row rows[] = {
        {"256", "256", true}, {"-1", "-1", true}, {"empty", "", true}, {"0", "0", false}, {"255", "255", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        {
            const QSignalBlocker raw(red);  // as pasted, past the number filter
            red->setText(r.typed);
        }
        // The handler returns true for a value it accepts, so the result is the reverse of
        // refused.
        EXPECT_EQ(w->colourBox_LostFocus(*red), !r.refused);
        if (r.refused) {
            ASSERT_EQ(prompter.messages().size(), 1u);
            EXPECT_EQ(prompter.lastMessage().text, "Value Range is 0 to 255");
            EXPECT_EQ(prompter.lastMessage().title, "Colour Settings");
            EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
            EXPECT_EQ(red->text(), "0");
            EXPECT_EQ(QApplication::focusWidget(), red);
        } else {
            EXPECT_TRUE(prompter.messages().empty());
            // An accepted value also repaints the colour sample, which is read back here by its
            // red part.
            EXPECT_EQ(c<QWidget>("Shape1")->palette().color(QPalette::Window).red(), r.typed.toInt());
        }
    }
}

// The two boxes have different limits. A reference of 50 characters passes without a message,
// while a description of 26 is one over its limit of 25, so there is one message for the two
// boxes.
TEST_F(ComponentsWindow, NameAndDescriptionLengthsOnLeaving)
{
    open();
    press("cmdNewMat");
    box("txt_Manu_ref")->setText(QString(50, 'n'));
    leave(box("txt_Manu_ref"));
    box("txt_Short_Desc")->setText(QString(26, 'd'));
    leave(box("txt_Short_Desc"));
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 26 ; Max Length = 25 chars"});
}

// The material is handed to the CAD side in three steps: its name, the command, and the end of
// waiting. Each step is replaced by one that notes its turn, so the order can be compared. The
// name has to be there before the command that uses it, and the waiting must end last.
TEST_F(ComponentsWindow, CadApplyHandsOverInOrder)
{
    bitmapMaterial(40, "00_0007");
    open();
    Texts steps;
    const auto direct = frmComponentsAndMaterials::DirectCadHandOver();
    w->setCadHandOver({
        [&](const std::string& name) { steps.push_back("CadMatName " + name); direct.setMaterialName(name); },
        [&](std::int16_t command) { steps.push_back("CadCommand " + std::to_string(command)); },
        [&] { steps.push_back("CadWaiting 0"); },
    });
    // The panel is live only for the CAD client; its handler is called.
    w->cmdApply_Click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Create Material Before Applying it"});
    // With no material selected the handler stops at its message, before the first of the three
    // steps.
    EXPECT_TRUE(steps.empty());

    prompter.clear();
    selectMaterial(0);
    w->cmdApply_Click();
    EXPECT_EQ(steps, (Texts{"CadMatName 00_0007", "CadCommand 40", "CadWaiting 0"}));
    EXPECT_EQ(CadMaterial().CadMatName, "00_0007");
}

// The stored kind decides the extension: kind 1 makes the name "00_0007" into 00_0007.BMP. The
// fixture's link stands in for the viewer and keeps the path it is given, so the picture need not
// exist. entry 4 marks that the window was left for the large image.
TEST_F(ComponentsWindow, LargeImageOfTheStoredKind)
{
    bitmapMaterial(40, "00_0007", 1);
    open();
    selectMaterial(0);
    press("cmdViewMatLarge");
    EXPECT_EQ(viewed, "C:\\Cat\\maps\\00_0007.BMP");
    EXPECT_EQ(w->entry, 4);
}

// Deleting a material also deletes the offers that use it, and a component that had it as default
// falls back to "(None)". The thumbnail file is left on disk. The delete asks nothing: no answer
// is scripted, and the last check would count a box without one.
TEST_F(ComponentsWindow, DeletingAMaterialTakesItsUses)
{
    bitmapMaterial(40, "00_0007");
    component(top, 1, "Door");
    addRow("tblMaterialForRange", {{"RangeID", top}, {"ComponentID", 1}, {"ChoiceID", 40}, {"DefaultFlag", 1}});
    temp.write("Cat/maps/small/00_0007.jpg", image::testing::quartersJpeg(20, 20));
    open();
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), Texts{"Oak board"});
    selectMaterial(0);
    press("cmdEdit");
    press("cmdDeleteMaterial");
    EXPECT_TRUE(rowsOf("lstMaterials").empty());
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), Texts{"(None)"});
    EXPECT_EQ(rows("SELECT * FROM tblMaterialForRange"), 0);
    EXPECT_TRUE(paths::isFile("C:\\Cat\\maps\\small\\00_0007.jpg"));
    expectAllScripted();
}


// ---- a switch of catalogue ---------------------------------------------------------------

// Two real catalogues of the master list: the test's own, "Kitchens" (the
// master list is kept in it, as in the system database after start-up) and
// "Bathrooms" in C:\Cat2, switched between as the main window's catalogue
// box switches (core::OpenCatalogue on the catalogue's row), the author then
// picking a top category.
class TwoCatalogues : public ComponentsWindow {
protected:
    // The second catalogue needs its own maps folder and a database with the standard tables. Both
    // rows use the same Ident, so material names could be the same in the two, and a name alone
    // does not tell which catalogue a picture came from.
    TwoCatalogues()
    {
        paths::createDirectory("C:\\Cat2");
        paths::createDirectory("C:\\Cat2\\maps");
        schema::buildStandardDatabase("C:\\Cat2\\cat2.mdb");
        for (const auto& [id, name, folder, file] : {std::tuple{1, "Kitchens", "C:\\Cat", "cat.mdb"},
                                                     std::tuple{3, "Bathrooms", "C:\\Cat2", "cat2.mdb"}})
            addRow("tblCatlogueData", {{"ManufacturerID", id}, {"CatalogueName", name}, {"Ident", "00_"},
                                       {"DbName", file}, {"Directory", folder}});
    }

    // Opens the catalogue of the given row and makes topCategory its current and top range. The
    // list of catalogues is read from db, the test's own database, and the category from
    // core::catDb(), which is the catalogue just opened; the order of the two steps therefore
    // matters.
    void switchTo(std::int32_t ManufacturerID, const std::string& topCategory)
    {
        dao::Recordset row =
            db.openRecordset("SELECT * FROM tblCatlogueData WHERE ManufacturerID = ?", {ManufacturerID});
        ASSERT_TRUE(core::OpenCatalogue(row)) << prompter.transcript();
        dao::Recordset rs = core::catDb().openRecordset("SELECT * FROM tblSubRange WHERE Description = ?",
                                                        {topCategory}, dao::RecordsetType::Snapshot);
        std::int32_t id = 0;
        // On the first visit the category is missing and is added; on a later one it is found, so
        // going back and forth makes no second row.
        if (rs.eof()) {
            dao::Recordset add = core::catDb().openRecordset("tblSubRange");
            add.addNew();
            // The new RangeID can be read as soon as addNew() has been called, before update()
            // stores the row.
            id = add.field("RangeID").toInt();
            add.setField("ParentID", 0);
            add.setField("Structure", "01");
            add.setField("Description", topCategory);
            add.update();
        } else {
            id = rs.field("RangeID").toInt();
        }
        // An id belongs to the catalogue it was read from, so both range ids have to be set again
        // after each switch.
        categories::CurrentRange().CurrentRangeID = id;
        categories::CurrentRange().TopRangeID = id;
    }
};

// The keyword window keeps the picture (or colour) of the last entity it
// was shown for, and a new component's keywords are shown without setting
// one: after a switch of catalogue that must not be a material's (or an
// item's) picture or colour from the catalogue left. The components window,
// shown again, shows none of the first catalogue's pictures either.
TEST_F(TwoCatalogues, NoPictureOfTheCatalogueLeft)
{
    bitmapMaterial(40, "00_0007");
    temp.write("Cat/maps/00_0007.jpg", image::testing::quartersJpeg(400, 300));
    colourMaterial(41, "00_0008", "Sage green", 150, 170, 140);
    struct Case {
        const char* shownFirst;
        int materialRow;
        const char* newComponent;
    };
    // The keyword form shows a bitmap as a picture and a colour in a separate panel, so each kind
    // can be left behind in its own way and gets its own pass.
    for (const Case& k : {Case{"a bitmap material's map", 0, "Lampshade"}, Case{"a colour material", 1, "Mirror"}}) {
        SCOPED_TRACE(k.shownFirst);
        switchTo(1, "Kitchens");
        // The window is made once and then shown again in the second pass, because what it keeps
        // from one catalogue to the next is what the test is about.
        if (!w)
            open();
        else
            w->Show();
        QApplication::processEvents();
        selectMaterial(k.materialRow);
        press("cmdMatKeyWords");
        auto& dialog = core::Form<keywords::Frm_Keywords_Assign>();
        auto* picture = dialog.findChild<QLabel*>("imgProduct");
        auto* colour = dialog.findChild<QWidget*>("ssColour");
        ASSERT_TRUE(picture && colour);
        // Makes sure that there is something to be left behind; without it the checks after the
        // switch could pass with nothing ever shown.
        ASSERT_TRUE(!picture->pixmap().isNull() || !colour->isHidden()) << "shown in the first catalogue";
        dialog.cmdExit_Click();
        QApplication::processEvents();
        // Back is taken before the switch, so the window is hidden while the catalogue under it
        // changes and refills only when it is shown again.
        w->cmdexit_Click();

        switchTo(3, "Bathroom");
        w->Show();
        QApplication::processEvents();  // the full set-up, in the second catalogue
        // No material has been added to the second catalogue, so a row here would have come from
        // the first.
        EXPECT_TRUE(rowsOf("lstDescription").empty());
        EXPECT_TRUE(c<QLabel>("ImgMaterial")->pixmap().isNull());
        EXPECT_TRUE(c<QLabel>("imgMatSmall")->pixmap().isNull());

        press("cmdAddComponent");
        // Each pass uses another name, since the component of the first pass is stored in the
        // second catalogue and the same name would be refused.
        box("txt_Add_a_New_Component")->setText(k.newComponent);
        press("cmd_Add_Component_To_Range");
        QApplication::processEvents();
        ASSERT_FALSE(dialog.isHidden());
        EXPECT_EQ(dialog.findChild<QLabel*>("lblRangeData")->text(), "Bathroom");
        // The picture's place itself stays visible but empty, while the colour panel is hidden.
        EXPECT_FALSE(picture->isHidden());
        EXPECT_TRUE(picture->pixmap().isNull()) << "a picture of the first catalogue";
        EXPECT_TRUE(colour->isHidden()) << "a colour of the first catalogue";
        dialog.cmdExit_Click();
        QApplication::processEvents();
        w->cmdexit_Click();
    }
    expectAllScripted();
}

// ---- choices of the ticked components ----------------------------------------------------

TEST_F(ComponentChoicesWindow, OnlyCommonMaterialsListedAndAddingOffersWhereMissing)
{
    // Door offers 40 and 41 and Panel offers 41 and 42. With both ticked, only 41, Birch, is
    // common to them and listed.
    component(top, 1, "Door");
    component(top, 2, "Panel");
    threeMaterials();
    offer(top, 1, 40);
    offer(top, 1, 41);
    offer(top, 2, 41);
    offer(top, 2, 42);
    // An item has options for the components it uses, so a new offer has to reach the items using
    // that component as well as the component.
    option(7, 2, 41);  // item 7 uses Panel
    option(8, 1, 40);  // item 8 uses Door only
    open();
    tick("lst_Available_Components", 0);
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), (Texts{"Ash", "Birch"}));
    tick("lst_Available_Components", 1);
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), Texts{"Birch"});
    expectLaidOut(*w, "two components ticked");

    selectMaterial(0);  // Ash
    ASSERT_EQ(box("txt_Short_Desc")->text(), "Ash");
    // Door offers Ash already, so only Panel gets a new offer, 2/40. Item 7 uses Panel and gets
    // the option 7/2/40; item 8 uses only Door, which lacked nothing, and is left alone.
    press("Cmd_AddToList");
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), (Texts{"Birch", "Ash"}));
    EXPECT_EQ(offers(), (Texts{"1/40:0", "1/41:0", "2/41:0", "2/42:0", "2/40:0"}));
    EXPECT_EQ(options(), (Texts{"7/2/41:0", "8/1/40:0", "7/2/40:0"}));

    // Already listed: nothing more, and no message.
    press("Cmd_AddToList");
    EXPECT_EQ(offers().size(), 5u);
    EXPECT_EQ(options().size(), 3u);
    EXPECT_TRUE(prompter.messageTexts().empty());
    expectAllScripted();
}

// The list of all materials shows one material as chosen, the one the arrow
// adds: ticking a row, or moving the current row, moves the tick, the
// highlight and the current row together; adding it leaves it on show, also
// when the component's list has a current entry of its own.
TEST_F(ComponentChoicesWindow, TheArrowAddsTheOneMaterialShownAsChosen)
{
    // The component offers Birch alone, so the three materials can be told apart: one offered, and
    // two the author can choose.
    component(top, 1, "Door");
    threeMaterials();
    offer(top, 1, 41);
    open();
    tick("lst_Available_Components", 0);
    list("lst_Materials_for_Component")->setCurrentRow(0);  // Birch, the component's own
    QListWidget* all = list("lstDescription");
    // "ticked rows|highlighted rows|current row|material on show"
    auto chosen = [&] {
        std::string ticked, highlighted;
        for (int i = 0; i < all->count(); ++i) {
            if (all->item(i)->checkState() == Qt::Checked)
                ticked += all->item(i)->text().toStdString() + " ";
            if (all->item(i)->isSelected())
                highlighted += all->item(i)->text().toStdString() + " ";
        }
        return ticked + "|" + highlighted + "|" + std::to_string(all->currentRow()) + "|" +
               box("txt_Short_Desc")->text().toStdString();
    };
    // Choosing a material in the component's list also chooses it in the list of all materials,
    // which is the starting point for the changes below.
    EXPECT_EQ(chosen(), "Birch |Birch |1|Birch");

    tick("lstDescription", 2);  // the author ticks Cherry
    EXPECT_EQ(chosen(), "Cherry |Cherry |2|Cherry");
    tick("lstDescription", 0);  // and then Ash
    EXPECT_EQ(chosen(), "Ash |Ash |0|Ash");
    tick("lstDescription", 0, false);  // unticking the chosen one leaves it chosen
    EXPECT_EQ(chosen(), "Ash |Ash |0|Ash");
    all->setCurrentRow(2);  // a click on Cherry's name, or the arrow keys
    EXPECT_EQ(chosen(), "Cherry |Cherry |2|Cherry");

    press("Cmd_AddToList");
    // Cherry is added, although Birch is still on show in the component's own list: the arrow goes
    // by the list of all materials.
    EXPECT_EQ(offers(), (Texts{"1/41:0", "1/42:0"}));
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), (Texts{"Birch", "Cherry"}));
    EXPECT_EQ(chosen(), "Cherry |Cherry |2|Cherry");
    expectAllScripted();
}

// Adding needs a chosen material and at least one ticked component. The first call lacks the
// material and the second the component; each tells what is missing and stores nothing.
TEST_F(ComponentChoicesWindow, AddingNeedsAMaterialAndAComponent)
{
    component(top, 1, "Door");
    threeMaterials();
    open();
    prompter.answerMessage(Answer::OK);
    prompter.answerMessage(Answer::OK);
    tick("lst_Available_Components", 0);
    // The method is called directly, so that its own checks run whether or not the arrow is
    // enabled in this state.
    w->AddMaterialToComponents(db);  // no material selected
    tick("lst_Available_Components", 0, false);
    selectMaterial(0);
    w->AddMaterialToComponents(db);
    EXPECT_EQ(prompter.messageTexts(),
              (Texts{"Select A Material To Add", "Select One Or More Components Before Adding Material"}));
    EXPECT_TRUE(offers().empty());
    expectAllScripted();
}

// A catalogue-wide component belongs to owner 0, so its offer and the options made from it are
// stored under 0 and not under the category on show. Under the category, other categories could
// not find the offer.
TEST_F(ComponentChoicesWindow, CatalogueWideComponentIsOfferedUnderOwnerZero)
{
    component(0, 257, "Handle");
    threeMaterials();
    option(9, 257, 99);  // item 9 uses the catalogue-wide component
    // The fixture's option() stores under the category, so the use under owner 0 that the add has
    // to follow is written out here.
    addRow("tblOptions",
           {{"ProductID", 9}, {"ComponentID", 257}, {"ChoiceID", 99}, {"RangeID", 0}, {"DefaultFlag", 0}});
    open();
    tick("lst_Available_Components", 0);
    selectMaterial(1);
    press("Cmd_AddToList");
    EXPECT_EQ(field("SELECT RangeID FROM tblMaterialForRange WHERE ComponentID = 257", {}, "RangeID"), "0");
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = 9 AND RangeID = 0 AND ChoiceID = 41"), 1);
    expectAllScripted();
}

// A component has one default at most, so setting another clears the first, for the component and
// for each item that uses it. Removing the default material afterwards leaves the component with
// none; no other material takes its place.
TEST_F(ComponentChoicesWindow, DefaultMovesAndRemovingItShowsNone)
{
    component(top, 1, "Door");
    threeMaterials();
    offer(top, 1, 40, 1);
    offer(top, 1, 41);
    option(5, 1, 40, 1);
    option(5, 1, 41);
    option(6, 1, 41);
    option(7, 1, 40, 1);
    for (std::int32_t item : {5, 6, 7})
        addRow("tblProdImage",
               {{"ProductID", item}, {"Mapped", 1}, {"Smallimg", 1}, {"Largeimg", 1}, {"Incomplete", 0}});
    // Joins an item's three image marks into one text: "111" while the images count as done and
    // "000" once they have been reset.
    auto marks = [&](std::int32_t item) {
        return field("SELECT * FROM tblProdImage WHERE ProductID = ?", {item}, "Mapped") +
               field("SELECT * FROM tblProdImage WHERE ProductID = ?", {item}, "Smallimg") +
               field("SELECT * FROM tblProdImage WHERE ProductID = ?", {item}, "Largeimg");
    };
    open();
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), Texts{"Ash"});
    tick("lst_Available_Components", 0);
    tick("lst_Materials_for_Component", 0);
    tick("lst_Materials_for_Component", 1);
    prompter.answerMessage(Answer::OK);
    // With two materials ticked the method tells the author and changes nothing. It is called
    // directly, so that its own check runs whether or not the button is enabled.
    w->AssignDefaultMaterial(db);
    EXPECT_EQ(prompter.messageTexts(), Texts{"Select Only One Material"});
    EXPECT_EQ(offers(), (Texts{"1/40:1", "1/41:0"}));

    tick("lst_Materials_for_Component", 0, false);
    press("Cmd_AssignDefault");
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), Texts{"Birch"});
    EXPECT_EQ(list("lst_DefaultMaterials")->item(0)->data(Qt::UserRole).toInt(), 41);
    EXPECT_EQ(offers(), (Texts{"1/40:0", "1/41:1"}));
    // Item 5 has both materials and its default moves from 40 to 41. Item 6 has only 41, which
    // becomes its default. Item 7 has only 40, which loses the mark, so the item is left without a
    // default.
    EXPECT_EQ(options(), (Texts{"5/1/40:0", "5/1/41:1", "6/1/41:1", "7/1/40:0"}));
    // The marks are reset for items 5 and 6, which now have Birch as default, and stay set for
    // item 7, which does not have the material.
    EXPECT_EQ(marks(5), "000");
    EXPECT_EQ(marks(6), "000");
    EXPECT_EQ(marks(7), "111");
    expectLaidOut(*w, "default assigned");

    press("Cmd_RemoveMaterial");  // Birch is still the ticked one
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), Texts{"(None)"});
    EXPECT_EQ(list("lst_DefaultMaterials")->item(0)->data(Qt::UserRole).toInt(), -1);
    EXPECT_EQ(offers(), Texts{"1/40:0"});
    // Both options with 41 go, so item 6 has none left; the rows with 40 stay and neither is made
    // the default.
    EXPECT_EQ(options(), (Texts{"5/1/40:0", "7/1/40:0"}));
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), Texts{"Ash"});
    EXPECT_EQ(rows("SELECT * FROM tblMaterial WHERE MaterialID = 41"), 1);  // the material stays
    // Still the one message from above: assigning and removing asked and told nothing.
    EXPECT_EQ(prompter.messageTexts(), Texts{"Select Only One Material"});
    expectAllScripted();
}

// A component offers either materials or alternatives. As long as it offers nothing both tabs are
// open to it; the first thing offered hides the strip, and a label names the kind instead. Choices
// whose word or item has gone are told while the others are listed.
TEST_F(ComponentChoicesWindow, TabLocksToTheFirstKindAndLostChoicesAreTold)
{
    component(top, 1, "Door");
    component(top, 2, "Panel");
    threeMaterials();
    const std::int32_t chair = item(top, "CH-1");
    word(501, "Chair", 2);
    // Flag 8 is a product word and flag 4 a category or, where RangeID is 0, an item. Of the six,
    // 90 names a missing word, 94 a missing item, and 95 has a flag the list does not handle,
    // which leaves one good choice of each kind.
    addRow("tblChoices", {{"ChoiceID", 90}, {"ChoiceFlag", 8}, {"SpecificProductKeyword", 500}});  // word deleted
    addRow("tblChoices", {{"ChoiceID", 91}, {"ChoiceFlag", 8}, {"SpecificProductKeyword", 501}});
    addRow("tblChoices", {{"ChoiceID", 92}, {"ChoiceFlag", 4}, {"RangeID", top}});
    addRow("tblChoices", {{"ChoiceID", 93}, {"ChoiceFlag", 4}, {"RangeID", 0}, {"ProductID", chair}});
    addRow("tblChoices", {{"ChoiceID", 94}, {"ChoiceFlag", 4}, {"RangeID", 0}, {"ProductID", 999}});
    addRow("tblChoices", {{"ChoiceID", 95}, {"ChoiceFlag", 2}});
    for (std::int32_t choice : {90, 91, 92, 93, 94, 95})
        offer(top, 2, choice);
    open();
    auto* strip = c<QTabBar>("TabMatAndCompSel");
    // Three losses, with answers for two listings of the component. Answers left over do no harm,
    // since the last check counts only boxes that had none.
    for (int i = 0; i < 6; ++i)  // the three losses, told at each listing
        prompter.answerMessage(Answer::OK);
    auto* defined = c<QLabel>("lblDefinedAs");

    tick("lst_Available_Components", 0);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(defined->isHidden());
    expectLaidOut(*w, "undefined component");
    w->grab().save("/tmp/comp_undefined.png");
    selectMaterial(0);
    press("Cmd_AddToList");
    EXPECT_TRUE(strip->isHidden());
    EXPECT_FALSE(defined->isHidden());
    // The label takes its text from the tab that applies, so the name of the kind is the same in
    // both places.
    EXPECT_EQ(defined->text(), strip->tabText(0));

    tick("lst_Available_Components", 0, false);
    tick("lst_Available_Components", 1);
    EXPECT_EQ(prompter.messageTexts(),
              (Texts{"Lost Word 500", "Lost Items 999", "Choice Not Dealt With 2"}));
    EXPECT_EQ(rowsOf("lstProductSelWords"), Texts{"Chair"});
    EXPECT_EQ(rowsOf("lstAltCompByRange"), Texts{"Kitchens"});
    EXPECT_EQ(rowsOf("lstAltCompByProduct"), Texts{"CH-1"});
    // The row carries the id of the choice, 93, and not that of the item, because offers and
    // removals work on choices.
    EXPECT_EQ(list("lstAltCompByProduct")->item(0)->data(Qt::UserRole).toInt(), 93);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(strip->currentIndex(), 1);
    EXPECT_EQ(defined->text(), strip->tabText(1));
    // The program has moved the strip to the second tab to show the alternatives and has to set
    // TabClick again, or the author's next change of tab would leave old rows in the lists.
    EXPECT_TRUE(w->TabClick);
    expectLaidOut(*w, "alternatives of a component");

    // Both ticked: one offers materials, one not, so nothing is common.
    tick("lst_Available_Components", 0);
    EXPECT_TRUE(rowsOf("lst_Materials_for_Component").empty());
    EXPECT_TRUE(rowsOf("lstProductSelWords").empty());
    EXPECT_FALSE(enabled("TabMatAndCompSel"));
    expectAllScripted();
}

}  // namespace
}  // namespace orv::components

namespace orv::components {
namespace {

// ---- alternative products ----------------------------------------------------------------

class AlternativesWindow : public ComponentChoicesWindow {
protected:
    // The second tab for the component in row `row`, ticked alone.
    void onSecondTab(int row)
    {
        // The component is ticked before the tab is changed, because the second tab works on what
        // is ticked and a component with offers of its own would have hidden the strip.
        tick("lst_Available_Components", row);
        c<QTabBar>("TabMatAndCompSel")->setCurrentIndex(1);
    }
    // The boxes for choosing a category are numbered by depth: 0 holds the top categories and 1
    // the subcategories of the one chosen in 0.
    QComboBox* rangeBox(int k) { return c<QComboBox>(("cmdRangeSel(" + std::to_string(k) + ")").c_str()); }
    Texts ownedOffers() { return offers(true); }
};

// A product word becomes a choice once, and each component that uses it offers that same choice.
// The first use makes the keyword and its choice; the second finds both and adds only an offer.
TEST_F(AlternativesWindow, ProductWordIsAddedOnceAndSharedByComponents)
{
    component(top, 1, "Door");
    component(0, 257, "Handle");
    // Sets the number the next choice will take, so the ids below can be written out as 70.
    schema::Params(db).setInt("ChoiceNumber", 70);
    open();
    onSecondTab(0);
    expectLaidOut(*w, "second tab");
    w->grab().save("/tmp/comp_second_tab.png");

    // Nothing typed, nothing selected: nothing changes.
    press("cmdSetWord");
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 0);
    EXPECT_TRUE(ownedOffers().empty());

    // The blanks around the word are removed before it is looked up and stored; a word kept with
    // its blanks would not be found as "Stool" next time.
    box("txtNewProdWord")->setText("  Stool ");
    press("cmdSetWord");
    EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE KeyWord = 'Stool'", {}, "Flags"), "2");
    const std::string wordId = field("SELECT * FROM tblKeyword WHERE KeyWord = 'Stool'", {}, "WordID");
    // The word itself is stored with flag 2, the one for product words, while the choice that
    // points to it has flag 8. The two flags belong to different tables.
    EXPECT_EQ(field("SELECT * FROM tblChoices WHERE ChoiceID = 70", {}, "ChoiceFlag"), "8");
    EXPECT_EQ(field("SELECT * FROM tblChoices WHERE ChoiceID = 70", {}, "SpecificProductKeyword"), wordId);
    EXPECT_EQ(rowsOf("lstProductSelWords"), Texts{"Stool"});
    EXPECT_EQ(box("txtNewProdWord")->text(), "");
    EXPECT_TRUE(c<QTabBar>("TabMatAndCompSel")->isHidden());
    EXPECT_EQ(ownedOffers(), Texts{std::to_string(top) + "/1/70:0"});

    // The catalogue-wide component takes the same choice, under owner 0.
    tick("lst_Available_Components", 0, false);
    tick("lst_Available_Components", 1);
    // The new component offers nothing yet, so the strip is free again and the second tab can be
    // chosen for it.
    c<QTabBar>("TabMatAndCompSel")->setCurrentIndex(1);
    ASSERT_EQ(rowsOf("lstProductWords"), Texts{"Stool"});
    list("lstProductWords")->setCurrentRow(0);
    press("cmdSetWord");
    // Still one choice for two offers; only the owner and the component differ.
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 1);
    EXPECT_EQ(ownedOffers(), (Texts{std::to_string(top) + "/1/70:0", "0/257/70:0"}));
    expectAllScripted();
}

// Alternatives are picked by going down the category boxes. The category chosen can be offered as
// a whole, or items of it one by one, and an item offered already is not offered twice.
TEST_F(AlternativesWindow, CategoriesAndItemsAreOfferedFromTheBoxes)
{
    component(top, 1, "Door");
    const std::int32_t fronts = category("Fronts", "01.01", top);
    category("Handles", "01.02", top);
    const std::int32_t oak = item(fronts, "OAK-1");
    const std::int32_t ash = item(fronts, "ASH-1");
    const std::int32_t elm = item(fronts, "ELM-1");
    // Four more items are given other kinds. They lie in the same category but must not appear
    // among the items that can be offered.
    for (int kind : {100, 1000, 2000, 3000}) {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?",
                                   {dao::Value(item(fronts, "K" + std::to_string(kind)))});
        rs.edit();
        rs.setField("Kind", kind);
        rs.update();
    }
    open();
    onSecondTab(0);

    rangeBox(0)->setCurrentIndex(0);  // Kitchens
    // Choosing a category shows a box for the level below with nothing chosen in it, so the choice
    // stays at Kitchens until the author goes further down.
    EXPECT_FALSE(rangeBox(1)->isHidden());
    EXPECT_EQ(rangeBox(1)->count(), 2);
    EXPECT_EQ(rangeBox(1)->currentIndex(), -1);
    press("cmdUseRange");
    EXPECT_EQ(rowsOf("lstAltCompByRange"), Texts{"Kitchens"});
    EXPECT_EQ(field("SELECT * FROM tblChoices WHERE ChoiceFlag = 4", {}, "RangeID"), std::to_string(top));

    // The items come from the deepest category chosen: Fronts has its three plain items, and those
    // with another kind are left out.
    rangeBox(1)->setCurrentIndex(0);  // Fronts
    EXPECT_EQ(rowsOf("lstProducts"), (Texts{"OAK-1", "ASH-1", "ELM-1"}));
    expectLaidOut(*w, "items of a category");
    tick("lstProducts", 0);
    press("cmdUseProducts");
    // The oak item is ticked again together with the other two, although it was offered a moment
    // ago. The next press must add two items and not three.
    for (int r : {0, 1, 2})
        tick("lstProducts", r);
    press("cmdUseProducts");
    EXPECT_EQ(rowsOf("lstAltCompByProduct"), (Texts{"OAK-1", "ASH-1", "ELM-1"}));
    for (std::int32_t p : {oak, ash, elm})
        EXPECT_EQ(rows("SELECT * FROM tblChoices WHERE ProductID = ? AND RangeID = 0 AND ChoiceFlag = 4", {p}), 1);
    // One offer for the category and three for the items.
    EXPECT_EQ(ownedOffers().size(), 4u);

    // Default: one offered item only.
    tick("lstAltCompByProduct", 0);
    tick("lstAltCompByProduct", 1);
    prompter.answerMessage(Answer::OK);
    press("cmdDefaultProduct");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Select Only One Item"});
    // With one item still ticked it becomes the default, and the list of defaults shows the item's
    // name as it would a material's.
    tick("lstAltCompByProduct", 0, false);
    press("cmdDefaultProduct");
    EXPECT_EQ(rowsOf("lst_DefaultMaterials"), Texts{"ASH-1"});
    EXPECT_EQ(rows("SELECT * FROM tblMaterialForRange WHERE DefaultFlag = 1"), 1);
    expectAllScripted();
}

// Withdrawing an alternative removes the offer and the items' options but keeps its choice row.
// Offering the same item again then finds choice 30 and uses it, so the table does not fill with
// copies of one choice.
TEST_F(AlternativesWindow, WithdrawnAlternativeKeepsItsChoiceForTheNextOffer)
{
    component(top, 1, "Door");
    const std::int32_t oak = item(top, "OAK-1");
    addRow("tblChoices", {{"ChoiceID", 30}, {"ChoiceFlag", 4}, {"RangeID", 0}, {"ProductID", oak},
                          {"ManufacturerID", 0}});
    offer(top, 1, 30);
    option(5, 1, 30);
    open();
    tick("lst_Available_Components", 0);
    EXPECT_EQ(rowsOf("lstAltCompByProduct"), Texts{"OAK-1"});
    tick("lstAltCompByProduct", 0);
    press("cmdDelProductChoice");
    EXPECT_TRUE(ownedOffers().empty());
    EXPECT_TRUE(options().empty());
    EXPECT_EQ(rows("SELECT * FROM tblChoices WHERE ChoiceID = 30"), 1);
    EXPECT_TRUE(rowsOf("lstAltCompByProduct").empty());
    // The component offers nothing now, so it is no longer tied to one kind and the strip comes
    // back.
    EXPECT_FALSE(c<QTabBar>("TabMatAndCompSel")->isHidden());  // free to choose again

    c<QTabBar>("TabMatAndCompSel")->setCurrentIndex(1);
    rangeBox(0)->setCurrentIndex(0);
    tick("lstProducts", 0);
    press("cmdUseProducts");
    EXPECT_EQ(rows("SELECT * FROM tblChoices"), 1);
    // The offer is back under the old choice id, 30, while the options removed before are not
    // restored.
    EXPECT_EQ(ownedOffers(), Texts{std::to_string(top) + "/1/30:0"});
    expectAllScripted();
}

// The category boxes have to follow a change of catalogue. The window is kept and only shown
// again, so its full set-up must drop the list read from the catalogue before.
TEST_F(AlternativesWindow, FullSetUpBrowsesTheCurrentCatalogueAgain)
{
    open();
    EXPECT_EQ(rangeBox(0)->count(), 1);
    w->hide();
    // Another catalogue becomes the current one.
    db.close();
    paths::createDirectory("C:\\Other");
    schema::buildStandardDatabase("C:\\Other\\cat.mdb");
    db = dao::Database::open("C:\\Other\\cat.mdb", false, false, dao::defaultConnect());
    core::appState().CurrentCatalogue.CatDb = db;
    category("Bathrooms", "01");
    category("Bedrooms", "02");
    // 0 makes the next activation do the full set-up instead of treating it as a return from
    // another form.
    w->entry = 0;
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(rangeBox(0)->count(), 2);
    rangeBox(0)->setCurrentIndex(1);
    EXPECT_TRUE(w->SelRangeProductDb.isOpen());
    expectAllScripted();
}

}  // namespace
}  // namespace orv::components

namespace orv::components {
namespace {

// An item's thumbnail is found from two places: the category's location gives the folder and the
// item's DbName the file name, here C:\\Cat\\Fronts\\small\\00_X1 with an extension. Choosing an
// offered item also has to bring the boxes and the item list to where that item lies.
TEST_F(AlternativesWindow, ThumbnailOfAnItemAndThePlaceOfAnOfferedOne)
{
    component(top, 1, "Door");
    addRow("tblRangeLocation", {{"Path", "C:\\Cat\\Fronts"}});
    const std::int32_t location =
        std::stoi(field("SELECT LocationID FROM tblRangeLocation", {}, "LocationID"));
    const std::int32_t fronts = category("Fronts", "01.01", top);
    {
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(fronts)});
        rs.edit();
        rs.setField("LocationID", location);
        rs.update();
    }
    // This item is listed first, which puts the offered one in row 1 and gives the test a row to
    // move to and back from.
    item(fronts, "PLAIN-1");
    const std::int32_t oak = item(fronts, "OAK-1");
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(oak)});
        rs.edit();
        rs.setField("DbName", "00_X1");
        rs.update();
    }
    paths::createDirectories("C:\\Cat\\Fronts\\small");
    // The two pictures differ in size, so the size on show tells which file was taken: 30 by 20 is
    // the .jpg and 50 by 40 the .bmp.
    auto picture = [](int width, int height, const char* file) {
        QImage(width, height, QImage::Format_RGB32).save(QString::fromStdString(paths::toNative(file)));
    };
    picture(30, 20, "C:\\Cat\\Fronts\\small\\00_X1.jpg");
    picture(50, 40, "C:\\Cat\\Fronts\\small\\00_X1.bmp");
    addRow("tblChoices", {{"ChoiceID", 30}, {"ChoiceFlag", 4}, {"RangeID", 0}, {"ProductID", oak},
                          {"ManufacturerID", 0}});
    offer(top, 1, 30);
    open();
    tick("lst_Available_Components", 0);
    EXPECT_TRUE(c<QTabBar>("TabMatAndCompSel")->isHidden());

    // Clicking the offered item selects its category's chain and the item.
    list("lstAltCompByProduct")->setCurrentRow(0);
    EXPECT_EQ(rangeBox(0)->currentText(), "Kitchens");
    EXPECT_EQ(rangeBox(1)->currentText(), "Fronts");
    EXPECT_EQ(list("lstProducts")->currentRow(), 1);
    // The program has changed the boxes and lists by itself; TabClick has to be true again
    // afterwards, so that the author's next change counts as the author's.
    EXPECT_TRUE(w->TabClick);
    EXPECT_EQ(c<QLabel>("ImgMaterial")->pixmap().size(), QSize(30, 20));  // .jpg before .bmp

    paths::deleteFile("C:\\Cat\\Fronts\\small\\00_X1.jpg");
    paths::deleteFile("C:\\Cat\\Fronts\\small\\00_X1.bmp");
    // The current row is moved away and back, because choosing the row that is current already
    // would not read the picture again. With both files gone the place must be empty and not keep
    // the old picture.
    list("lstProducts")->setCurrentRow(0);
    list("lstProducts")->setCurrentRow(1);
    EXPECT_TRUE(c<QLabel>("ImgMaterial")->pixmap().isNull());
    expectAllScripted();
}

// The box opens another catalogue's database from its row, as Directory\\Ident\\Ident.mdb. An
// Ident that is not a plain name is refused as a path before anything is opened, and a database
// that cannot be opened is told without its connect string. In both cases the boxes keep the
// current catalogue.
TEST_F(AlternativesWindow, CatalogueBoxOpensOnlyPlainNamesAndHidesThePassword)
{
    paths::createDirectories("C:\\Other\\oth");
    schema::buildStandardDatabase("C:\\Other\\oth\\oth.mdb");
    {
        auto other = dao::Database::open("C:\\Other\\oth\\oth.mdb", false, false, dao::defaultConnect());
        // One top category with a name of its own shows below which database the boxes were filled
        // from.
        auto rs = other.openRecordset("tblSubRange");
        rs.addNew();
        rs.setField("ParentID", 0);
        rs.setField("Structure", "01");
        rs.setField("Description", "Offices");
        rs.update();
    }
    addRow("tblManufacturer",
           {{"Name", "A escape"}, {"ManuFlags", 1}, {"Directory", "C:\\Other"}, {"Ident", "..\\oth"}});
    addRow("tblManufacturer", {{"Name", "B gone"}, {"ManuFlags", 1}, {"Directory", "C:\\Other"}, {"Ident", "gone"}});
    addRow("tblManufacturer", {{"Name", "C other"}, {"ManuFlags", 1}, {"Directory", "C:\\Other"}, {"Ident", "oth"}});
    // The list of catalogues is read from the master database, which here is the test's own.
    core::appState().MasterDb = db;
    open();
    w->FillManuCombo();
    auto* catalogues = c<QComboBox>("cmbManuSel");
    ASSERT_EQ(catalogues->count(), 3);
    EXPECT_EQ(catalogues->currentIndex(), -1);  // the current catalogue has no row here

    prompter.answerMessage(Answer::OK);
    prompter.answerMessage(Answer::OK);
    // The rows are listed in the order of their names: 0 is the one with a path in its Ident, 1
    // the one whose database does not exist, and 2 the one that opens.
    catalogues->setCurrentIndex(0);
    catalogues->setCurrentIndex(1);
    const Texts told = prompter.messageTexts();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "'..\\oth' isn't a valid path. 3044");
    // The message for a failed opening could quote the connect string, which holds the password;
    // neither its marker nor the whole string may be in it.
    EXPECT_EQ(told[1].find(";pwd="), std::string::npos) << told[1];
    EXPECT_EQ(told[1].find(dao::defaultConnect()), std::string::npos);
    EXPECT_EQ(rangeBox(0)->itemText(0), "Kitchens");  // still the current catalogue

    catalogues->setCurrentIndex(2);
    EXPECT_EQ(rangeBox(0)->count(), 1);
    // The top box now holds the other catalogue's category in place of Kitchens.
    EXPECT_EQ(rangeBox(0)->itemText(0), "Offices");
    expectAllScripted();
}

}  // namespace
}  // namespace orv::components

namespace orv::components {
namespace {

// ---- checks before publishing -------------------------------------------------------------

// What the check walk's main window is told.
class CheckWalkMainWindow : public QWidget, public core::MainWindowLink {
public:
    QWidget& window() override { return *this; }
    void ShowWindow() override { show(); }
    void Form_Load() override {}
    bool DbOpen() const override { return true; }
    void SetUpCatlogueTitle(const std::string&) override {}
    void SetUpManuList() override {}
    void ShowStartUpCatalogue() override {}
    void SetKwdCheck() override {}
    void DoCancelChecks() override { ++cancels; }
    void DictCheckProgress() override { ++progress; }
    void DictCheckTotal(int Total) override
    {
        // A total starts a new check, so the progress begins again at 0 while the totals are all
        // kept in order.
        totals.push_back(Total);
        progress = 0;
    }

    int cancels = 0;
    int progress = 0;
    std::vector<int> totals;
};

// Adds a main window that counts what the check walk reports, next to the components window. The
// test's rows go in before open() as usual; the walk's own calls are then made directly on w, and
// main shows whether the walk went on, ended or was cancelled.
class ChecksWindow : public ComponentChoicesWindow {
protected:
    ChecksWindow()
    {
        // The dictionary starts empty, so the words a check finds are those the test has added.
        clearDictionary();
        core::setMainWindowFactory([this] {
            main = new CheckWalkMainWindow;
            return main;
        });
        // The first call makes the window through the factory, which sets main; without it main
        // would still be null on the next line.
        core::MainWindow();
        main->show();
    }
    ~ChecksWindow() override
    {
        // The window is unloaded before the factory is taken away, and both happen while this
        // fixture still exists, since the factory captures it.
        core::UnloadMainWindow();
        core::setMainWindowFactory({});
    }
    void componentWord(std::int32_t owner, int component, std::int32_t wordId)
    {
        addRow("tblComponentKeywords", {{"EntityID", owner}, {"ComponentID", component}, {"WordID", wordId}});
    }
    // The ticked rows of the component list, and the selected one.
    Texts ticked()
    {
        Texts out;
        QListWidget* l = list("lst_Available_Components");
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked)
                out.push_back(l->item(i)->text().toStdString());
        return out;
    }
    std::string selected(const char* name)
    {
        // With no current row the result is an empty text, so a missing selection shows as a
        // difference and not as a crash.
        QListWidgetItem* item = list(name)->currentItem();
        return item ? item->text().toStdString() : std::string();
    }
    std::string errors() { return c<QLabel>("grpErrors")->text().toStdString(); }

    CheckWalkMainWindow* main = nullptr;
};

// One component for each way of passing or failing the check; the walk
// stops at each failing one in list order and resumes after it.
TEST_F(ChecksWindow, ComponentCheckStopsAtEachFailingComponent)
{
    // The flags decide what counts as a component's keyword. 4 is a noun and passes; 4100 is 4096
    // + 4, has the noun's bit and passes too; 8 is an adjective, which is not enough alone.
    word(10, "door", 4);
    word(11, "side panel", 4100);
    word(12, "modern", 8);
    material(40, "00_0001", "Ash");
    // Flag 4 makes this choice an alternative and not a material. A component that offers only
    // such a choice passes without a default.
    addRow("tblChoices", {{"ChoiceID", 900}, {"ChoiceFlag", 4}, {"ProductID", 0}});
    struct Row {
        const char* name;
        int id;
        std::vector<std::pair<std::int32_t, std::int32_t>> words;  // owner, word
        std::int32_t choice;                                      // 0 none
        int defaultFlag;
    };
    // Three rows pass: "Part phrase" for its noun bit, "Alternative only" because it needs no
    // default, and "Wide" because its word is stored under its own owner 0. The last row fails,
    // since its word is stored under the category and a catalogue-wide component does not use it.
    const std::vector<Row> table = {
        {"Bare", 1, {}, 0, 0},
        {"Styled only", 2, {{top, 12}}, 40, 1},
        {"Part phrase", 3, {{top, 11}}, 40, 1},
        {"No default", 4, {{top, 10}}, 40, 0},
        {"Alternative only", 5, {{top, 10}}, 900, 0},
        {"Wide", 256, {{0, 10}}, 40, 1},
        {"Wide word of the category", 257, {{top, 10}}, 40, 1},
    };
    for (const Row& r : table) {
        // Ids above 255 are catalogue-wide, so their rows go under owner 0. The same rule is used
        // for the offers below.
        component(r.id > 255 ? 0 : top, r.id, r.name);
        for (const auto& [owner, wordId] : r.words)
            componentWord(owner, r.id, wordId);
        if (r.choice)
            offer(r.id > 255 ? 0 : top, r.id, r.choice, r.defaultFlag);
    }
    open();

    // The walk's silent check reports the total and fails.
    EXPECT_FALSE(w->DictCheckComponents());
    EXPECT_EQ(main->totals, std::vector<int>{7});
    // The silent check only has to say whether something fails, so the test asks for at least one
    // step of progress and not for all seven.
    EXPECT_GE(main->progress, 1);

    // The walk shows the first failing one, then Next goes on after it.
    w->DictShowProblems();
    EXPECT_TRUE(main->isHidden());
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->height(), ui::windowPixels(9525));
    // The stops follow the list, which is in order of name. "Alternative only" comes first and
    // passes, so "Bare" is the first to be shown, ticked alone and selected, with both of its
    // problems.
    EXPECT_EQ(ticked(), Texts{"Bare"});
    EXPECT_EQ(selected("lst_Available_Components"), "Bare");
    EXPECT_EQ(errors(), "No Component Keyword\r\nNo Materials for Component");
    expectLaidOut(*w, "component check of the walk");
    w->grab().save("/tmp/comp_check_errors.png");

    const std::vector<std::pair<std::string, std::string>> stops = {
        {"No default", "No Default Material Set"},
        {"Styled only", "No Component Keyword"},
        {"Wide word of the category **", "No Component Keyword"},
    };
    for (const auto& [name, problems] : stops) {
        SCOPED_TRACE(name);
        press("cmdNextComp");
        EXPECT_EQ(ticked(), Texts{name});
        EXPECT_EQ(errors(), problems);
    }
    press("cmdNextComp");
    // After the last failing component Next ends the walk: the height goes back and the main
    // window returns. cancels is still 0, which tells an ended walk from a cancelled one.
    EXPECT_EQ(w->height(), ui::windowPixels(8610));
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(main->isHidden());
    EXPECT_EQ(main->cancels, 0);
    expectAllScripted();
}

// Cancel tells the main window once and puts the window back as before the check: height, error
// text, buttons. The window itself stays open, and the main window is not shown again by the
// cancel.
TEST_F(ChecksWindow, CancellingAComponentCheckOfTheWalkCancelsTheWalk)
{
    component(top, 1, "Door");
    open();
    w->DictShowProblems();
    EXPECT_EQ(errors(), "No Component Keyword\r\nNo Materials for Component");
    press("cmdCancelKwdChecksComp");
    EXPECT_EQ(main->cancels, 1);
    EXPECT_EQ(w->height(), ui::windowPixels(8610));
    EXPECT_EQ(errors(), "");
    EXPECT_TRUE(c<QWidget>("cmdNextComp")->isHidden());
    EXPECT_FALSE(c<QWidget>("cmdCheckComps")->isHidden());
    EXPECT_TRUE(enabled("cmdexit"));
    EXPECT_TRUE(enabled("cmdChkMatKwding"));
    EXPECT_TRUE(main->isHidden());  // the author leaves with Back
    expectAllScripted();
}

// A category with no components has nothing that can fail, so the walk's check passes with a total
// of 0. The same checks started from the window's own buttons say that they are complete, since no
// main window does it for them.
TEST_F(ChecksWindow, EmptyCategoryPassesAndLocalChecksEndWithTheirMessage)
{
    open();
    EXPECT_TRUE(w->DictCheckComponents());
    EXPECT_EQ(main->totals, std::vector<int>{0});

    prompter.answerMessage(Answer::OK);
    press("cmdCheckComps");
    prompter.answerMessage(Answer::OK);
    press("cmdChkMatKwding");
    prompter.answerMessage(Answer::OK);
    press("cmdCheckMatImages");
    EXPECT_EQ(prompter.messageTexts(),
              (Texts{"Check of Components Complete", "Check For Keywords Complete", "Checks Complete"}));
    EXPECT_FALSE(w->isHidden());
    EXPECT_FALSE(c<QWidget>("cmdCheckComps")->isHidden());
    EXPECT_TRUE(c<QWidget>("cmdNextComp")->isHidden());
    // main is there and would have counted a call, so 0 means that the window's own checks made
    // none.
    EXPECT_EQ(main->progress, 0);  // local checks report no progress
    expectAllScripted();
}

// The check goes on from where it stopped, but a delete moves the rows up. Ash in row 0 goes and
// Birch takes row 0; going on at row 1 would miss it. Cherry has a keyword, so Birch is the only
// one left to find.
TEST_F(ChecksWindow, DeletingAMaterialAboveThePositionSkipsNone)
{
    word(20, "oiled", 16);
    material(40, "00_0001", "Ash");
    material(41, "00_0002", "Birch");
    material(42, "00_0003", "Cherry");
    link("tblMaterialKwds", 42, 20);
    open();
    press("cmdChkMatKwding");
    EXPECT_EQ(selected("lstDescription"), "Ash");
    EXPECT_EQ(w->height(), ui::windowPixels(9525)) << "the check row with Next in view";
    expectLaidOut(*w, "material keyword check");

    // Ash goes; Birch, now first, is the next one without keywords.
    press("cmdEdit");
    // The delete is made while the check is still on, as the author would do with a material that
    // is not wanted.
    press("cmdDeleteMaterial");
    EXPECT_EQ(rowsOf("lstDescription"), (Texts{"Birch", "Cherry"}));
    press("cmdNextMissing");
    EXPECT_EQ(selected("lstDescription"), "Birch");
    prompter.answerMessage(Answer::OK);
    press("cmdNextMissing");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Check For Keywords Complete"});
    EXPECT_FALSE(c<QWidget>("cmdChkMatKwding")->isHidden());
    // The end of a check started here also puts the height back, so the whole check row is hidden
    // and not left half in view.
    EXPECT_EQ(w->height(), ui::windowPixels(8610));
    EXPECT_TRUE(c<QWidget>("grp0CheckMatImageKeyd")->isHidden()) << "no check row cut at the window's edge";
    expectLaidOut(*w, "local check ended");
    expectAllScripted();
}

// The walk checks the materials twice, for keywords and for image files. The first material passes
// both and the second fails both, so each check has to stop at row 1. The first is ended by Cancel
// and the second by running to its end.
TEST_F(ChecksWindow, WalkMaterialChecksShowTheFailingMaterialAndCancelTheWalk)
{
    word(20, "oiled", 16);
    bitmapMaterial(40, "00_0001");
    bitmapMaterial(41, "00_0002");
    link("tblMaterialKwds", 40, 20);
    temp.write("Cat/maps/00_0001.jpg", image::testing::quartersJpeg(20, 20));
    temp.write("Cat/maps/small/00_0001.jpg", image::testing::quartersJpeg(20, 20));
    open();

    // Keywords: the second material has none.
    EXPECT_FALSE(w->DictCheckMaterialKeywords());
    // Both materials were counted: the one that passed and the one that failed.
    EXPECT_EQ(main->progress, 2);
    w->DictShowMatProblems();
    EXPECT_EQ(main->totals, std::vector<int>{2});
    EXPECT_TRUE(main->isHidden());
    EXPECT_EQ(w->height(), ui::windowPixels(9525));
    EXPECT_EQ(list("lstMaterials")->currentRow(), 1);
    press("cmdCancelKwdChecksMat");
    EXPECT_EQ(main->cancels, 1);
    EXPECT_EQ(w->height(), ui::windowPixels(8610));
    EXPECT_FALSE(w->isHidden());  // the author leaves with Back
    EXPECT_FALSE(c<QWidget>("cmdChkMatKwding")->isHidden());
    EXPECT_TRUE(enabled("cmdexit"));

    // Images: the second material's files are missing.
    EXPECT_FALSE(w->chkDoImageChecks(1));
    // The check that found the problem showed nothing; this call opens the window at the failing
    // material.
    w->chkShowMatImageProblems();
    EXPECT_EQ(list("lstDescription")->currentRow(), 1);
    EXPECT_FALSE(c<QWidget>("cmdNextImageProb")->isHidden());
    expectLaidOut(*w, "image check of the walk");
    // The files are put in place while the check stands at this material, as the author would do
    // before going on.
    temp.write("Cat/maps/00_0002.jpg", image::testing::quartersJpeg(20, 20));
    temp.write("Cat/maps/small/00_0002.jpg", image::testing::quartersJpeg(20, 20));
    press("cmdNextImageProb");  // nothing after it: back to the main window
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(main->isHidden());
    // Still the one cancel from the keyword check; the image check ended by itself.
    EXPECT_EQ(main->cancels, 1);
    expectAllScripted();
}

}  // namespace
}  // namespace orv::components
