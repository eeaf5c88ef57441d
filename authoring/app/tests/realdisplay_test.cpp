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
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "authoring/app/installation.h"
#include "authoring/app/makerprogram.h"
#include "authoring/app/tests/nowaitclock.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/listfill.h"
#include "authoring/core/startup.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

using orv::testing::runXTool;
using orv::testing::waitFor;

// ---- Real input -----------------------------------------------------------

// The pointer to `at` (widget coordinates; the centre when not given) and a
// click of the left button there.
void click(QWidget& w, QPoint at = {-1, -1})
{
    if (at.x() < 0)
        at = w.rect().center();
    const QPoint g = w.mapToGlobal(at);
    ASSERT_TRUE(runXTool("xdotool", {"mousemove", "--sync", std::to_string(g.x()), std::to_string(g.y())}).ok);
    ASSERT_TRUE(runXTool("xdotool", {"click", "1"}).ok);
}

// Typed on the keyboard into whatever has the X input focus.
void type(const std::string& text)
{
    ASSERT_TRUE(runXTool("xdotool", {"type", "--delay", "30", text}).ok);
}

void key(const std::string& name)
{
    ASSERT_TRUE(runXTool("xdotool", {"key", name}).ok);
}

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

// A picture of the screen for the report (only when ORV_SHOTS names a folder).
void shot(const std::string& name)
{
    const char* folder = std::getenv("ORV_SHOTS");
    if (!folder || !*folder)
        return;
    if (QScreen* screen = QApplication::primaryScreen())
        screen->grabWindow(0).save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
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
        previousClock = core::setStartUpClock(&clock);
        core::resetAppState();
        InstallMakerWindows(ORV_VIEWER_PROGRAM);
    }
    void TearDown() override
    {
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
        click(*view.viewport(), view.visualRect(index).center());
        ASSERT_TRUE(waitFor([&] { return !box.view()->isVisible() && box.currentText() == text; }))
            << box.currentText().toStdString();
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
    EXPECT_LE(tracker->runs(), 2);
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

}  // namespace
}  // namespace orv::app
