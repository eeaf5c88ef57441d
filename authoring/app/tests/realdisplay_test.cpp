// A new user's first catalogue on a real X server (Xvfb with openbox, started
// by the test program, platform/testsupport/xdisplay.h), with ovmaker's
// windows built as its main() builds them and driven by real mouse and
// keyboard input (xdotool, through the X server's test extension): what
// depends on window activation, keyboard focus and drop-down lists, which
// the offscreen platform never delivers. Between the steps the program must
// be idle: the item editor's activation runs a bounded number of times and
// the process uses next to no processor time while nobody acts.

#include <cstdio>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

#include "authoring/app/installation.h"
#include "authoring/app/makerprogram.h"
#include "authoring/app/tests/nowaitclock.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/listfill.h"
#include "authoring/core/startup.h"
#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/organiser/frmmoveitems.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/realinput.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/app/searchtext.h"
#include "viewer/panes/leftpanes.h"
#include "viewer/panes/listpanes.h"
#include "viewer/panes/rightpanes.h"
#include "viewer/panes/searchpane.h"
#include "viewer/panes/viewerdlg.h"
#include "viewer/panes/viewerrun.h"
#include "viewer/search/evaluation.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

using orv::testing::click;
using orv::testing::key;
using orv::testing::runXTool;
using orv::testing::shot;
using orv::testing::type;
using orv::testing::waitFor;

// Lets the program run its event loop for `ms` while nobody acts; returns the
// processor time it used meanwhile (seconds).
double cpuWhileIdle(int ms)
{
    const double before = orv::testing::processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return orv::testing::processCpuSeconds() - before;
}

// A window left alone uses next to no processor time: an activation or
// event loop would take most of a core.
constexpr double IdleCpuLimit = 0.5;  // seconds over IdleStretchMs
constexpr int IdleStretchMs = 3000;

// The active window as Qt knows it, once the window manager has made it so.
bool activeIs(const QWidget& w) { return w.isVisible() && QApplication::activeWindow() == &w; }

// Whether the X server's input focus is on the top-level window `w`.
bool xFocusIs(const QWidget& w)
{
    const orv::testing::ToolResult focus = runXTool("xdotool", {"getwindowfocus"});
    try {
        return focus.ok && std::stoull(focus.output) == static_cast<unsigned long long>(w.winId());
    } catch (const std::exception&) {
        return false;
    }
}

// Counts the mouse button releases the program has taken in.
class Releases final : public QObject {
public:
    Releases() { qApp->installEventFilter(this); }
    ~Releases() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            ++count;
        return false;
    }
};

// Clicks `at` of `w` until `done` holds, as the author clicks again where a
// click did nothing: once the program has taken in a click's release
// without `done` holding, the click was not taken (on a busy machine a
// drop-down list takes no release in the double-click time after the press
// that opened it, and a window the window manager gave no focus at the
// first click gets it at the next). Five clicks at the most.
bool clickUntil(QWidget& w, QPoint at, const std::function<bool()>& done)
{
    Releases releases;
    for (int clicks = 0; clicks < 5; ++clicks) {
        const int before = releases.count;
        click(w, at);
        if (!waitFor([&] { return releases.count > before; }))
            return done();
        QApplication::processEvents();
        if (done())
            return true;
    }
    return done();
}

std::string shownWindows()
{
    std::string out;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible())
            out += t->objectName().toStdString() + "/" + t->metaObject()->className() + " ";
    return out;
}

std::string listing(const fs::path& folder)
{
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out += e.path().string() + "\n";
    return out;
}

int rows(dao::Database& db, const std::string& table)
{
    dao::Recordset r = db.openRecordset("SELECT COUNT(*) AS n FROM " + table, dao::RecordsetType::Snapshot);
    return r.field("n").toInt();
}

// The boxes are scripted and recorded; a program launch really starts the
// program, as the programs' own prompter does.
class LaunchingPrompter final : public ui::ScriptedPrompter {
public:
    bool launch(const ui::LaunchRequest& request) override
    {
        ScriptedPrompter::launch(request);
        return process::startProgram(request.program, request.arguments).ok;
    }
};

class RealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
        data = temp.path() / "orvanta";
        ASSERT_EQ(PrepareInstallation(data.string(), {ORV_VIEWER_PROGRAM, ORV_HELP_PAGES}),
                  PrepareResult::Prepared);
        // The search-index builder control of this build, registered as the
        // run command's preparation registers it.
        QLibrary seekmill(QString::fromUtf8(ORV_SEEKMILL_LIBRARY));
        const auto registration = reinterpret_cast<std::uint32_t (*)()>(seekmill.resolve("DllRegisterServer"));
        ASSERT_NE(registration, nullptr) << seekmill.errorString().toStdString();
        ASSERT_EQ(registration(), 0u);
        previousClock = core::setStartUpClock(&clock);
        core::resetAppState();
        InstallMakerWindows(ORV_VIEWER_PROGRAM, ORV_HELP_PAGES);
    }
    void TearDown() override
    {
        if (QWidget* help = ui::helpWindow())
            delete help;
        core::UnloadForm<items::frmProductAddEdit>();
        core::UnloadMainWindow();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        UninstallMakerWindows();
        core::resetAppState();
        core::setStartUpClock(previousClock);
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
    }

    // The ordinary start; on a first start the author types `currency` into
    // the catalogue settings and clicks the tick. Returns whether the
    // settings were asked for.
    bool start(const std::string& currency)
    {
        bool asked = false;
        QTimer author;
        author.setSingleShot(true);
        QObject::connect(&author, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<core::FrmSetUpCatalogueData*>(QApplication::activeModalWidget());
            if (!dialog || !activeIs(*dialog)) {
                author.start(20);
                return;
            }
            asked = true;
            EXPECT_EQ(dialog->txtManuTitle->toPlainText().toStdString(), MasterTitle);
            shot("01-catalogue-settings");
            click(*dialog->txtCurrencySymbol);
            EXPECT_TRUE(waitFor([&] { return dialog->txtCurrencySymbol->hasFocus(); }));
            type(currency);
            EXPECT_TRUE(waitFor([&] { return dialog->txtCurrencySymbol->text().toStdString() == currency; }))
                << dialog->txtCurrencySymbol->text().toStdString();
            click(*dialog->cmdExit);
        });
        author.start(0);
        core::Main(core::StartMode::Ordinary);
        author.stop();
        return asked;
    }

    mainwindow::Frm_Select_a_Range& mainWindow()
    {
        return *dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow());
    }
    template <class T>
    T& control(QWidget& window, const char* name)
    {
        T* c = window.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            throw std::runtime_error(std::string("no control ") + name);
        return *c;
    }
    static bool enabled(const QWidget& w) { return w.isEnabled(); }

    // A new top-level category typed in on the Categories tab: its name,
    // Enter, its folder, Enter.
    void addCategory(const std::string& name, const std::string& folder)
    {
        auto& w = mainWindow();
        QPushButton& add = control<QPushButton>(w, "CmdAddRange(0)");
        click(add);
        QLineEdit& nameBox = control<QLineEdit>(w, "txtNewName(0)");
        ASSERT_TRUE(waitFor([&] { return nameBox.isVisible() && nameBox.hasFocus(); }));
        type(name);
        key("Return");
        QLineEdit& folderBox = control<QLineEdit>(w, "TxtRangeName");
        ASSERT_TRUE(waitFor([&] { return folderBox.hasFocus(); }));
        type(folder);
        key("Return");
        ASSERT_TRUE(waitFor([&] { return control<QComboBox>(w, "cmbRange(0)").currentText().toStdString() == name; }))
            << prompter.transcript();
    }

    // Clicks a list's drop-down open and the entry `text` in it.
    void pick(QComboBox& box, const QString& text)
    {
        if (QApplication::activePopupWidget() == nullptr)
            click(box);
        ASSERT_TRUE(waitFor([&] { return box.view()->isVisible(); }));
        const int row = box.findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        QAbstractItemView& view = *box.view();
        const QModelIndex index = view.model()->index(row, box.modelColumn(), view.rootIndex());
        view.scrollTo(index);
        QApplication::processEvents();
        ASSERT_TRUE(clickUntil(*view.viewport(), view.visualRect(index).center(), [&] { return !view.isVisible(); }))
            << "the list stays open";
        ASSERT_TRUE(waitFor([&] { return box.currentText() == text; })) << box.currentText().toStdString();
    }

    // The viewer run as its program runs it, on the catalogue in `folder`:
    // the first click after its window appears goes to the Search choice,
    // `query` is typed and searched, the hit clicked; its caption and price
    // show.
    void searchInViewer(const fs::path& folder, const std::string& query, const std::string& caption,
                        const std::string& price);

    // A real click on a help button: the help window comes up on the screen
    // (placed by the window manager) with the page titled `title`, and no
    // box. Returns the help window's frame on the screen.
    QRect helpFrom(QWidget& button, const std::string& title)
    {
        const size_t boxes = prompter.messages().size();
        click(button);
        const QString caption = QStringLiteral("Help - ") + QString::fromStdString(title);
        const bool shown = waitFor([&] {
            QWidget* help = ui::helpWindow();
            return help && help->isVisible() && help->windowTitle() == caption && help->windowHandle() &&
                   help->windowHandle()->isExposed();
        });
        EXPECT_TRUE(shown) << title << ": " << prompter.transcript();
        EXPECT_EQ(prompter.messages().size(), boxes) << prompter.transcript();
        QWidget* help = ui::helpWindow();
        if (!shown || !help)
            return {};
        const QRect room = help->screen()->availableGeometry();
        // The window manager has placed it by the time it is exposed; the
        // program may still move it into the screen's room.
        EXPECT_TRUE(waitFor([&] { return room.contains(help->frameGeometry()); }))
            << title << ": frame " << help->frameGeometry().x() << "," << help->frameGeometry().y() << " "
            << help->frameGeometry().width() << "x" << help->frameGeometry().height() << " outside "
            << room.width() << "x" << room.height();
        orv::testing::expectReadable(*help, title.c_str());
        orv::testing::expectReachable(*help, title.c_str());
        return help->frameGeometry();
    }
    // The help window closed, as the author closes it.
    static void closeHelp()
    {
        if (QWidget* help = ui::helpWindow())
            help->close();
        EXPECT_TRUE(waitFor([] { return ui::helpWindow() == nullptr || !ui::helpWindow()->isVisible(); }));
    }

    orv::testing::TempDir temp;
    fs::path data;
    testing::NoWaitClock clock;
    core::StartUpClock* previousClock = nullptr;
    LaunchingPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
};

// The item editor opened on a category without items: opened once, idle,
// New can be ticked, the kind list comes up once, a kind is picked and the
// name typed.
void RealDisplay::searchInViewer(const fs::path& folder, const std::string& query, const std::string& caption,
                                 const std::string& price)
{
    using namespace orv::viewer;
    bool shown = false;
    ViewerRunHooks hooks;
    std::int64_t now = 0;
    hooks.clock = {[&] { return now; }, [&] { ++now; }};
    hooks.whenShown = [&](CViewerDlg& window) {
        shown = true;
        CLeftPane& left = *window.leftPane();
        CViewModePane& modes = *left.m_viewMode;
        CSearchPane& search = *left.m_search;
        CItemGridPane& grid = *window.rightPane()->m_itemGrid;
        // On screen (the window manager may leave the focus where it was:
        // the first click then also activates the window).
        EXPECT_TRUE(waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        shot("20-viewer-shown");
        // The first click after the window appears is taken.
        click(*modes.m_searchChoice);
        EXPECT_TRUE(waitFor([&] { return search.queryBox()->isVisible(); })) << "the first click was lost";
        // Keys go where the X server's focus is, and there to the window's
        // focus widget: the query box, in the viewer's window. (Qt's own
        // record of the active window may still name the main window, which
        // the viewer's modal window blocks, when the window manager handed
        // the focus on while the splash came and went; keys reach the
        // viewer all the same.)
        const bool focused = clickUntil(*search.queryBox(), {-1, -1}, [&] {
            return xFocusIs(window) && window.focusWidget() == search.queryBox();
        });
        shot("20b-viewer-query");
        EXPECT_TRUE(focused) << "active " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
                             << ", focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                             << ", popup " << (QApplication::activePopupWidget() ? "open" : "none")
                             << ", the X focus on "
                             << runXTool("xdotool", {"getwindowfocus", "getwindowname"}).output << ", focus in the viewer "
                             << (window.focusWidget() ? window.focusWidget()->objectName().toStdString() : "none");
        type(query);
        click(*search.searchButton());
        EXPECT_TRUE(waitFor([&] { return grid.tile(0)->caption().toStdString() == caption; }))
            << "count " << grid.countText()->text().toStdString() << ", first "
            << grid.tile(0)->caption().toStdString();
        click(*grid.tile(0), {40, 40});
        CGotoRangePane& strip = *modes.m_gotoRange;
        EXPECT_TRUE(waitFor([&] { return strip.m_priceText->text().toStdString().find(price) != std::string::npos; }))
            << strip.m_priceText->text().toStdString();
        shot("21-viewer-hit");

        // Back to the categories: the category picked from its drop-down
        // list, and the first click after the list has closed selects the
        // item.
        click(*modes.m_categoriesChoice);
        QComboBox& level = *left.m_category->levelCombo(0);
        EXPECT_TRUE(waitFor([&] { return level.isVisible(); }));
        pick(level, QStringLiteral("Lamps"));
        EXPECT_TRUE(waitFor([&] { return grid.tile(0)->caption().toStdString() == caption; }))
            << grid.tile(0)->caption().toStdString();
        EXPECT_TRUE(waitFor([&] { return strip.m_priceText->text().isEmpty(); })) << strip.m_priceText->text().toStdString();
        click(*grid.tile(0), {40, 40});
        EXPECT_TRUE(waitFor([&] { return strip.m_priceText->text().toStdString().find(price) != std::string::npos; }))
            << "the first click after the list closed was lost";
        shot("22-viewer-category");
        EXPECT_LT(cpuWhileIdle(IdleStretchMs), IdleCpuLimit);
        window.reject();
    };
    RunViewer(folder.string() + "/", {}, hooks);
    EXPECT_TRUE(shown);
}

TEST_F(RealDisplay, ItemEditorOnAnEmptyCategoryIsIdleAndTakesInput)
{
    ASSERT_TRUE(start("$"));
    auto& w = mainWindow();
    ASSERT_TRUE(waitFor([&] { return activeIs(w); }));
    QPushButton& items = control<QPushButton>(w, "cmdNewAddEditGo");
    QPushButton& threeD = control<QPushButton>(w, "cmd_Go_to_frm_Add_Component_to_Range");
    // No category chosen yet: neither Items nor 3D.
    EXPECT_FALSE(enabled(items));
    EXPECT_FALSE(enabled(threeD));
    // A new category begun and cancelled leaves them so.
    click(control<QPushButton>(w, "CmdAddRange(0)"));
    ASSERT_TRUE(waitFor([&] { return control<QLineEdit>(w, "txtNewName(0)").isVisible(); }));
    click(control<QPushButton>(w, "cmdCanRange(0)"));
    ASSERT_TRUE(waitFor([&] { return control<QPushButton>(w, "CmdAddRange(0)").isVisible(); }));
    EXPECT_FALSE(enabled(items));
    EXPECT_FALSE(enabled(threeD));

    addCategory("Lamps", "lamps");
    EXPECT_TRUE(enabled(items));
    EXPECT_TRUE(enabled(threeD));

    click(items);
    auto& editor = core::Form<items::frmProductAddEdit>();
    ASSERT_TRUE(waitFor([&] { return activeIs(editor); }));
    auto* tracker = editor.findChild<core::ActivationTracker*>();
    ASSERT_NE(tracker, nullptr);
    const double idle = cpuWhileIdle(IdleStretchMs);
    std::printf("[ figures  ] editor on an empty category: %d activation(s), %.3f s CPU over %d ms idle\n",
                tracker->runs(), idle, IdleStretchMs);
    shot("02-editor-empty-category");
    EXPECT_EQ(tracker->runs(), 1) << "opened once";
    EXPECT_LT(idle, IdleCpuLimit);
    EXPECT_EQ(editor.lstProductID->count(), 0);
    EXPECT_FALSE(editor.chkNew->isChecked());
    EXPECT_TRUE(enabled(*editor.chkNew));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // New ticks; the kind list comes up, once.
    const int runsBefore = tracker->runs();
    click(*editor.chkNew);
    ASSERT_TRUE(waitFor([&] { return editor.chkNew->isChecked(); }));
    ASSERT_TRUE(waitFor([&] { return editor.cmbKindSelect->view()->isVisible(); }));
    shot("03-editor-new-kind-list");
    pick(*editor.cmbKindSelect, editor.cmbKindSelect->itemText(core::findItemData(*editor.cmbKindSelect, 6)));
    EXPECT_EQ(editor.cmbKindSelect->currentData().toInt(), 6);
    click(*editor.txtProductID);
    ASSERT_TRUE(waitFor([&] { return editor.txtProductID->hasFocus(); }));
    type("reading lamp");
    EXPECT_TRUE(waitFor([&] { return editor.txtProductID->text() == QStringLiteral("reading lamp"); }))
        << editor.txtProductID->text().toStdString();
    const double typing = cpuWhileIdle(IdleStretchMs);
    std::printf("[ figures  ] editor after New, kind and name: %d activation(s) since, %.3f s CPU over %d ms idle\n",
                tracker->runs() - runsBefore, typing, IdleStretchMs);
    shot("04-editor-name-typed");
    EXPECT_LE(tracker->runs() - runsBefore, 1);
    EXPECT_LT(typing, IdleCpuLimit);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}


// The README's first catalogue from a fresh installation, every step by
// mouse and keyboard: the currency, a category, an item with its kind, name,
// caption, picture, price in "each" and keywords, the two builds of the
// Publish tab, Preview, the viewer's search showing the item and its price;
// then a second start finds it all again.
TEST_F(RealDisplay, AFirstCatalogueFromStartToViewer)
{
    ASSERT_TRUE(start("$"));
    dao::Database& db = core::catDb();
    EXPECT_EQ(schema::Params(db).read(schema::params::CurrencySymbol), "$");
    auto& w = mainWindow();
    ASSERT_TRUE(waitFor([&] { return activeIs(w); }));
    addCategory("Lamps", "lamps");
    EXPECT_TRUE(fs::is_directory(data / "Catalogues" / "lamps")) << prompter.transcript();
    shot("10-category");

    // The item editor on the empty category.
    click(control<QPushButton>(w, "cmdNewAddEditGo"));
    auto& editor = core::Form<items::frmProductAddEdit>();
    ASSERT_TRUE(waitFor([&] { return activeIs(editor); }));
    auto* tracker = editor.findChild<core::ActivationTracker*>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_LT(cpuWhileIdle(IdleStretchMs), IdleCpuLimit);
    click(*editor.chkNew);
    ASSERT_TRUE(waitFor([&] { return editor.chkNew->isChecked(); }));
    pick(*editor.cmbKindSelect, editor.cmbKindSelect->itemText(core::findItemData(*editor.cmbKindSelect, 6)));
    click(*editor.txtProductID);
    ASSERT_TRUE(waitFor([&] { return editor.txtProductID->hasFocus(); }));
    type("reading lamp");
    click(*editor.txtShort);
    ASSERT_TRUE(waitFor([&] { return editor.txtShort->hasFocus(); }));
    type("a brass reading lamp");
    EXPECT_TRUE(waitFor([&] { return editor.txtShort->text() == QStringLiteral("a brass reading lamp"); }));

    // Its picture: Large, the file, then < Lg for the small one.
    const fs::path picture = temp.path() / "lamp.jpg";
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(250, 240, 200));
        QPainter painter(&image);
        painter.setBrush(QColor(180, 140, 40));
        painter.drawEllipse(200, 80, 240, 320);
        ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "JPEG"));
    }
    prompter.answerFile(orv::testing::windowsForm(picture));
    click(control<QPushButton>(editor, "cmdBrowseLarge"));
    ASSERT_TRUE(waitFor([&] { return prompter.fileDialogs().size() == 1; }));
    QPushButton& fromLarge = control<QPushButton>(editor, "cmdFromLarge");
    ASSERT_TRUE(waitFor([&] { return fromLarge.isEnabled(); })) << prompter.transcript();
    click(fromLarge);

    // A price in "each".
    click(*editor.txtPrice);
    ASSERT_TRUE(waitFor([&] { return editor.txtPrice->hasFocus(); }));
    type("19.99");
    pick(*editor.Lst_Units, QStringLiteral("each"));
    shot("11-item-filled-in");
    click(*editor.cmdUpdate);
    ASSERT_TRUE(waitFor([&] { return editor.lstProductID->count() == 1; })) << prompter.transcript();
    EXPECT_EQ(rows(db, "tblProduct"), 1);
    {
        dao::Recordset price = db.openRecordset(
            "SELECT tblProduct.PartNo, tblPoductPrice.Price, tblUnitsForPriceing.UnitsDescription FROM tblProduct "
            "INNER JOIN (tblPoductPrice INNER JOIN tblUnitsForPriceing ON tblPoductPrice.UnitsID = "
            "tblUnitsForPriceing.UnitsID) ON tblProduct.ProductID = tblPoductPrice.ProductID",
            dao::RecordsetType::Snapshot);
        ASSERT_FALSE(price.eof());
        EXPECT_EQ(price.field("PartNo").toText(), "reading lamp");
        EXPECT_NEAR(price.field("Price").toDouble(), 19.99, 1e-4);
        EXPECT_EQ(price.field("UnitsDescription").toText(), "each");
    }
    EXPECT_LT(cpuWhileIdle(IdleStretchMs), IdleCpuLimit);

    // Keywords: typed into the keyword window, one by one.
    QPushButton& editKeywords = control<QPushButton>(editor, "cmdEditKwd");
    ASSERT_TRUE(waitFor([&] { return editKeywords.isEnabled(); }));
    click(editKeywords);
    QWidget* words = nullptr;
    ASSERT_TRUE(waitFor([&] {
        words = QApplication::activeWindow();
        return words && words != &editor && words->objectName() == QStringLiteral("Frm_Keywords_Assign");
    })) << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
       << " shown: " << shownWindows();
    // The item's noun in the Product column, the words that describe it
    // under Area.
    const auto typed = [&](int column, const char* word) {
        const auto name = [&](const char* what) {
            return QStringLiteral("%1(%2)").arg(QLatin1String(what)).arg(column).toLatin1();
        };
        auto& newWord = control<QLineEdit>(*words, name("txtNewWord").constData());
        auto& addWord = control<QToolButton>(*words, name("cmdAddKws").constData());
        auto& assigned = control<QListWidget>(*words, name("lstAssociatedKwd").constData());
        ASSERT_TRUE(newWord.isVisible()) << column;
        const int before = assigned.count();
        click(newWord);
        ASSERT_TRUE(waitFor([&] { return newWord.hasFocus(); }));
        type(word);
        click(addWord);
        ASSERT_TRUE(waitFor([&] { return assigned.count() == before + 1; })) << word << "\n" << prompter.transcript();
    };
    ASSERT_EQ(control<QLabel>(*words, "lblHeading(1)").text().toStdString(), "Product");
    ASSERT_EQ(control<QLabel>(*words, "lblHeading(0)").text().toStdString(), "Area");
    typed(1, "lamp");
    typed(0, "reading");
    typed(0, "brass");
    shot("12-keywords");
    EXPECT_EQ(rows(db, "tblKeywordDescribes"), 3);
    click(control<QToolButton>(*words, "cmdExit"));
    ASSERT_TRUE(waitFor([&] { return activeIs(editor); }));
    const int runs = tracker->runs();
    EXPECT_LT(cpuWhileIdle(IdleStretchMs), IdleCpuLimit);
    EXPECT_EQ(tracker->runs(), runs);

    click(*editor.CmdExit);
    ASSERT_TRUE(waitFor([&] { return activeIs(w); })) << prompter.transcript();
    EXPECT_FALSE(editor.isVisible());

    // Publish: the list pages, then the search database built on them.
    click(*w.TabStrip2, w.TabStrip2->tabRect(mainwindow::PublishTab - 1).center());
    ASSERT_TRUE(waitFor([&] { return w.TabStrip2->selectedTab() == mainwindow::PublishTab; }));
    QPushButton& recordset = control<QPushButton>(w, "cmdIbuild");
    QPushButton& keywordTables = control<QPushButton>(w, "cmdBuild");
    ASSERT_TRUE(waitFor([&] { return recordset.isVisible() && recordset.isEnabled(); }));
    click(recordset);
    const fs::path catalogue = data / "Catalogues";
    ASSERT_TRUE(waitFor([&] { return fs::exists(catalogue / "Searches" / "Ranges" / "TopRanges.htm"); }))
        << prompter.transcript();
    ASSERT_TRUE(waitFor([&] { return keywordTables.isEnabled(); }));
    click(keywordTables);
    const bool built =
        waitFor([&] { return fs::is_directory(catalogue / "FlatFileDb") && !fs::is_empty(catalogue / "FlatFileDb"); });
    shot("13-keyword-tables");
    ASSERT_TRUE(built) << prompter.transcript() << listing(catalogue);
    ASSERT_TRUE(waitFor([&] { return keywordTables.isEnabled() && recordset.isEnabled(); }));
    shot("13-published");
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();

    // Preview starts the viewer of the catalogue folder; its window comes up.
    click(control<QPushButton>(w, "cmdRunViewer"));
    ASSERT_TRUE(waitFor([&] { return prompter.launches().size() == 1; }));
    // Its main window (after the splash), titled with the catalogue's title.
    std::string viewerWindow;
    std::string seen;
    const bool viewerShown = waitFor([&] {
        const auto found = runXTool("xdotool", {"search", "--onlyvisible", "--classname", "ovview"});
        seen.clear();
        std::size_t at = 0;
        while (found.ok && at < found.output.size()) {
            const std::size_t end = found.output.find('\n', at);
            const std::string id = found.output.substr(at, end - at);
            at = end == std::string::npos ? found.output.size() : end + 1;
            const std::string title = runXTool("xdotool", {"getwindowname", id}).output;
            seen += id + " \"" + title + "\" ";
            if (title == std::string(MasterTitle) + "\n")
                viewerWindow = id;
        }
        return !viewerWindow.empty();
    });
    shot("14-preview-started");
    ASSERT_TRUE(viewerShown) << "viewer windows: " << seen;
    const auto pid = runXTool("xdotool", {"getwindowpid", viewerWindow});
    ASSERT_TRUE(pid.ok);
    ::kill(std::stoi(pid.output), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !runXTool("xdotool", {"search", "--onlyvisible", "--classname", "ovview"}).ok; }));

    // The viewer on the published folder: a search for the item and its price.
    searchInViewer(catalogue, "reading lamp", "a brass reading lamp", "19.99");
    // The other queries of "A first catalogue" in the README, answered as
    // the viewer answers them: the item listed, or words to refine by (the
    // first list, then "********" and the second). "refinelist reading
    // lamp" is what a double click on "reading" sends after "lamp".
    {
        const auto sdb = viewer::search::OpenSearchDatabase(catalogue.string() + "/");
        ASSERT_TRUE(sdb);
        const struct {
            const char* query;
            std::int32_t items;
            const char* offered;
        } answers[] = {
            {"lamp", 0, "all,brass,reading,********,every,"},
            {"lamps", 0, "all,brass,reading,********,every,"},
            {"every lamp", 0, "all,brass,reading,"},
            {"refinelist reading lamp", 1, ""},
            {"reading lamp", 1, ""},
            {"brass lamp", 1, ""},
            {"all lamp", 1, ""},
            {"all every lamp", 1, ""},
        };
        for (const auto& a : answers) {
            SCOPED_TRACE(a.query);
            viewer::search::SearchOutcome o;
            viewer::search::RunKeywordSearch(*sdb, a.query, o);
            std::string offered;
            for (const auto& n : o.Words)
                offered += n.Text + ",";
            const viewer::OutcomeDisplay shown = viewer::DescribeOutcome(o.Code, o.Detail, o.Count);
            EXPECT_EQ(offered, a.offered) << "code " << o.Code;
            EXPECT_EQ(std::int32_t(o.Items.size()), a.items) << "code " << o.Code;
            // The search pane counts the items found.
            EXPECT_EQ(shown.label,
                      a.items ? std::to_string(a.items) + " item found" : "Select a word to refine the search");
        }
    }

    // A second start: nothing asked, everything there.
    core::UnloadForm<items::frmProductAddEdit>();
    core::UnloadMainWindow();
    core::resetAppState();
    InstallMakerWindows(ORV_VIEWER_PROGRAM, ORV_HELP_PAGES);
    EXPECT_FALSE(start("$"));
    auto& again = mainWindow();
    ASSERT_TRUE(waitFor([&] { return activeIs(again); }));
    QComboBox& top = control<QComboBox>(again, "cmbRange(0)");
    pick(top, QStringLiteral("Lamps"));
    click(control<QPushButton>(again, "cmdNewAddEditGo"));
    auto& reopened = core::Form<items::frmProductAddEdit>();
    ASSERT_TRUE(waitFor([&] { return activeIs(reopened); }));
    ASSERT_EQ(reopened.lstProductID->count(), 1);
    EXPECT_EQ(reopened.txtProductID->text().toStdString(), "reading lamp");
    EXPECT_EQ(reopened.txtShort->text().toStdString(), "a brass reading lamp");
    EXPECT_EQ(reopened.txtPrice->text().toStdString(), "19.99");
    EXPECT_EQ(reopened.Lst_Units->currentText().toStdString(), "each");
    EXPECT_EQ(reopened.lblCurrency->text().toStdString(), "$");
    EXPECT_LT(cpuWhileIdle(IdleStretchMs), IdleCpuLimit);
    shot("16-second-start");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A catalogue copied into an empty folder and chosen with System Settings'
// Browse for Database: the help buttons of the main window, System
// Settings, the organiser, the components window and the item editor show
// their pages, although nothing put help pages into that folder, and the
// folder is left as it was. Each help window opens within the 1366 x 768
// screen, readable and with every part reachable.
TEST_F(RealDisplay, HelpForACatalogueChosenWithBrowseForDatabase)
{
    ASSERT_TRUE(start("$"));
    auto& w = mainWindow();
    ASSERT_TRUE(waitFor([&] { return activeIs(w); }));
    prompter.passHelpTo(ui::showHelpPage);

    const fs::path shared = temp.path() / "shared";
    fs::create_directories(shared);
    fs::copy_file(data / "Catalogues" / "manufact.mdb", shared / "lamps.mdb");

    click(control<QPushButton>(w, "cmdSystemUtils"));
    auto& settingsWindow = core::Form<core::FrmSystemUtils>();
    ASSERT_TRUE(waitFor([&] { return activeIs(settingsWindow); }));
    prompter.answerFile(orv::testing::windowsForm(shared / "lamps.mdb"));
    click(*settingsWindow.cmdBrowseDatabase);
    ASSERT_TRUE(waitFor([&] { return settingsWindow.cmdUpdateRegistry->isEnabled(); })) << prompter.transcript();
    click(*settingsWindow.cmdUpdateRegistry);
    ASSERT_TRUE(waitFor([&] { return activeIs(w) && !settingsWindow.isVisible(); })) << shownWindows();
    ASSERT_EQ(core::appState().RegPaths.RegDbName, "lamps");

    // The main window's Help: the contents.
    const QRect first = helpFrom(control<QPushButton>(w, "cmdHelp"), "Orvanta help");
    shot("30-help-browsed-catalogue");
    closeHelp();

    // System Settings' help.
    click(control<QPushButton>(w, "cmdSystemUtils"));
    ASSERT_TRUE(waitFor([&] { return activeIs(settingsWindow); }));
    helpFrom(*settingsWindow.cmdSystemHelp, "System Settings");
    closeHelp();
    click(*settingsWindow.cmdReturnToRangeSelect);
    ASSERT_TRUE(waitFor([&] { return activeIs(w); }));

    // The organiser's.
    click(control<QPushButton>(w, "cmdMoveItems"));
    auto& organiser = core::Form<organiser::FrmMoveItems>();
    ASSERT_TRUE(waitFor([&] { return activeIs(organiser); })) << shownWindows() << prompter.transcript();
    helpFrom(*organiser.cmdHelp, "Organising items");
    shot("31-help-organiser");
    closeHelp();
    click(*organiser.cmdExit);
    ASSERT_TRUE(waitFor([&] { return activeIs(w); }));

    // The components window's, on a category of the chosen catalogue.
    addCategory("Lamps", "lamps");
    QPushButton& components = control<QPushButton>(w, "cmd_Go_to_frm_Add_Component_to_Range");
    ASSERT_TRUE(waitFor([&] { return !components.isHidden() && components.isEnabled(); }));
    click(components);
    auto& componentsWindow = core::Form<components::frmComponentsAndMaterials>();
    ASSERT_TRUE(waitFor([&] { return activeIs(componentsWindow); })) << shownWindows() << prompter.transcript();
    helpFrom(control<QToolButton>(componentsWindow, "cmdHelpComp"), "Components and materials");
    shot("32-help-components-window");
    closeHelp();
    componentsWindow.close();
    ASSERT_TRUE(waitFor([&] { return activeIs(w); })) << shownWindows();

    // The item editor's.
    click(control<QPushButton>(w, "cmdNewAddEditGo"));
    auto& editor = core::Form<items::frmProductAddEdit>();
    ASSERT_TRUE(waitFor([&] { return activeIs(editor); }));
    helpFrom(*editor.cmdHelp1, "The item editor");
    shot("33-help-item-editor");
    closeHelp();
    click(*editor.CmdExit);
    ASSERT_TRUE(waitFor([&] { return activeIs(w); })) << shownWindows();

    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(fs::exists(shared / "_HlvHelp_")) << listing(shared);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::app
