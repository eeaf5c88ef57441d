// orv_shots: screenshots of ovmaker's windows for a contributor to look at.
//
//   orv_shots <folder>
//
// Prepares a fresh installation in a temporary folder (settings included,
// nothing of the user's is read or written), starts the program on it with
// two categories and a company, and writes one PNG per state into <folder>:
// each tab and sub-tab of the main window, a few edit states, System
// Settings, Add catalogue, About, Utilities and the organiser. Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise. Message boxes are
// answered with their default button and listed on stderr.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QPlainTextEdit>
#include <QToolButton>

#include "authoring/app/installation.h"
#include "authoring/categories/companies.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmabout.h"
#include "authoring/core/frmaddcatalogue.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/core/startup.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/contactspanel.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/organiser/frmaddpublishingset.h"
#include "authoring/organiser/frmaddrange.h"
#include "authoring/organiser/frmchangedirname.h"
#include "authoring/organiser/frmmoveitems.h"
#include "authoring/settings/frmsetupemailcontrol.h"
#include <QTabBar>
#include "authoring/settings/frmutilities.h"
#include "platform/ui/housestyle.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/process/commandline.h"

namespace {

using namespace orv;
using mainwindow::Frm_Select_a_Range;

// Start-up keeps its splash up for a while; here no time passes waiting.
class NoWaitClock : public core::StartUpClock {
public:
    // Each reading is one second later than the last, so a loop that waits for time to elapse
    // still ends although pause returns at once.
    std::chrono::steady_clock::time_point now() override { return t_ += std::chrono::seconds(1); }
    void pause(std::chrono::milliseconds) override {}

private:
    std::chrono::steady_clock::time_point t_{};
};

// Handling one event can post others, such as a layout or a repaint, so a single round may leave
// work undone. The fixed ten rounds also mean that an event which keeps reposting itself cannot
// hold the run.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Numbers the pictures in the order they are taken, so that a folder listing sorted by name
// follows the run.
class Shooter {
public:
    explicit Shooter(QString folder) : folder_(std::move(folder)) {}

    // The count goes up before it is used and is padded to two digits, so a first shot named
    // "about" becomes "01-about.png". A picture that cannot be saved is reported on stderr and
    // keeps its number, and the run goes on.
    void shot(QWidget& window, const char* name)
    {
        // Pending layout and paint work has to be done first, or the picture shows the window's
        // earlier state.
        settle();
        const QString file = QDir(folder_).filePath(QStringLiteral("%1-%2.png").arg(++count_, 2, 10, QLatin1Char('0')).arg(QLatin1String(name)));
        if (!window.grab().save(file))
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        else
            std::printf("%s\n", qPrintable(file));
    }

private:
    QString folder_;
    int count_ = 0;
};

// Writes a category straight into the catalogue database: code and directory location come first
// because the record refers to both. The code is also handed out through `code`, since a
// subcategory needs it as its parentCode, as Desk does with the one made for Lamps.
std::int32_t addCategory(dao::Database& db, const std::string& name, const std::string& parentPath,
                         const std::string& parentCode, std::int32_t parentId, std::string& code)
{
    code = categories::AllocateRangeCode(db, parentCode);
    const std::int32_t location = categories::CreateRangeLocation(db, parentPath + "\\" + name, "");
    std::int32_t id = 0;
    categories::WriteSubRangeRecord(db, id, location, parentId, code, 1, name);
    return id;
}

// Chooses an entry by its text, so the entry must already be in the box. Settling afterwards lets
// the window react to this level before the next one is picked.
void pick(Frm_Select_a_Range& w, int level, const char* name)
{
    mainwindow::LevelBox* box = w.cmbRange[static_cast<std::size_t>(level)];
    box->setCurrentIndex(box->findText(QString::fromUtf8(name)));
    settle();
}

}  // namespace

// The whole run is one fixed sequence on a single main window, and later shots depend on the
// category, tab and records that earlier steps left behind. A new step should therefore put back
// what it changes, as the edit states below do by cancelling.
int main(int argc, char** argv)
{
    static const orv::process::ProgramUsage usage{
        .name = "orv_shots",
        .text = "usage: orv_shots <folder for the PNG files>\n"
                "Writes screenshots of ovmaker's windows, made on a temporary\n"
                "installation, into the folder.\n"
                "  --help  shows this text\n",
        .qtOptions = true,
        .minPlain = 1,
        .maxPlain = 1};
    // A value here is an exit code that ends the program before a folder or a window is made, as
    // for --help.
    if (const auto end = orv::process::checkCommandLine(argc, argv, usage))
        return *end;
    // Declared before the application and everything that works in the folder, so it is destroyed,
    // and the folder removed, after them.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const std::string tmp = home.path().toStdString();
    // The last argument 0 keeps a platform the caller has set, while the 1 in the calls below
    // replaces the user's own settings paths. All of them must come before QApplication, which
    // reads the platform when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ORVANTA_SETTINGS", (tmp + "/settings.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", tmp.c_str(), 1);
    setenv("XDG_DATA_HOME", tmp.c_str(), 1);

    QApplication app(argc, argv);
    ui::useHouseStyle();
    // Read only now because QApplication takes Qt's own options out of argv, which leaves the one
    // plain argument at index 1.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    Shooter shoot(folder);

    // In place before start-up, so that a message box raised there is answered too instead of
    // waiting for a user.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter(prompter);
    NoWaitClock clock;
    // Only the address is handed over, so the clock has to live as long as start-up may use it; as
    // a local of main it does.
    core::setStartUpClock(&clock);
    core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
    app::PrepareInstallation(tmp + "/data");
    // The first start asks for the catalogue settings: shot, then answered.
    QTimer firstStart;
    // The settings dialog is modal and holds up StartUp, so it can only be reached from inside its
    // own event loop. The timer fires on each pass of that loop and does nothing until the active
    // modal widget is this dialog.
    QObject::connect(&firstStart, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<core::FrmSetUpCatalogueData*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the shot, because shot processes events and a timer of interval 0 would
        // enter this handler again.
        firstStart.stop();
        shoot.shot(*dialog, "first-start-catalogue-settings");
        dialog->txtCurrencySymbol->setText(QStringLiteral("\u00A3"));
        dialog->cmdExit->click();
    });
    firstStart.start(0);
    core::StartUp();
    // Needed when the dialog never appeared, since the handler has then not stopped the timer.
    firstStart.stop();
    settle();

    // The cast holds because the factory set above makes the main window as exactly this type.
    auto& w = static_cast<Frm_Select_a_Range&>(core::MainWindow());
    dao::Database& db = core::appState().CurrentCatalogue.CatDb;
    const core::RegistryPaths& reg = core::appState().RegPaths;
    const std::string root = reg.RegDbDrive + ":\\" + reg.RegDbPath;
    std::string lampsCode;
    std::string deskCode;
    // A top category has parent code "00" and parent id 0; Desk below gets the code and id of
    // Lamps instead.
    const std::int32_t lamps = addCategory(db, "Lamps", root, "00", 0, lampsCode);
    const std::int32_t desk = addCategory(db, "Desk", root + "\\Lamps", lampsCode, lamps, deskCode);
    std::string chairsCode;
    addCategory(db, "Chairs", root, "00", 0, chairsCode);
    const std::int32_t acme = categories::AddCompany(
        db, {.Name = "Acme Lighting Ltd", .Relationhip = "Supplier", .address = {}, .phones = {}});
    categories::AddPerson(db, acme, {.Name = "Ada Lovelace", .Relationhip = "Buyer", .address = {}, .phones = {}});
    {
        // The inner block closes the recordset before the window starts reading the catalogue.
        // Only RangeID is set, which ties the item to Desk.
        auto item = db.openRecordset("tblProduct");
        item.addNew();
        item.setField("RangeID", desk);
        item.update();
    }
    // The categories were written directly to the database after the window was made, so its top
    // box has to be filled again before pick can find them.
    w.ResetTopRangeCombo();
    w.ShowWindow();
    shoot.shot(w, "categories-catalogue");

    pick(w, 0, "Lamps");
    pick(w, 1, "Desk");
    // Takes whichever of the two strips the window has not hidden for the chosen category.
    // isHidden looks at the strip's own state, not at whether its parents are on screen.
    mainwindow::TabStrip& sub = w.TabStrip1->isHidden() ? *w.TabStrip3 : *w.TabStrip1;
    // Tabs count from 1, so the last one is count() itself.
    for (int tab = 1; tab <= sub.count(); ++tab) {
        sub.selectTab(tab);
        shoot.shot(w, qPrintable(QStringLiteral("categories-subtab%1").arg(tab)));
    }
    sub.selectTab(2);
    // Moves the cursor to the end without selecting, so that the insert adds to the field's text
    // and replaces nothing.
    w.Defaults->txtPrice->end(false);
    w.Defaults->txtPrice->insert(QStringLiteral("12.50"));
    shoot.shot(w, "categories-price-typed");
    // Drops the typed price so that the directory edit starts with no other edit open.
    w.cmdRangePriceCancel_Click();
    w.cmdEditDir->click();
    w.TxtRangeName->setText(QStringLiteral("Desk_lamps"));
    shoot.shot(w, "categories-directory-typed");
    w.cmdDirNameCancel->click();

    w.TabStrip2->selectTab(2);
    shoot.shot(w, "contacts");
    w.Contacts->cmdAddContact->click();
    w.Contacts->txtNewConact->setText(QStringLiteral("Acme Lighting Ltd"));
    shoot.shot(w, "contacts-adding-company");
    // The answer has to be given beforehand, because a box raised by the key is answered while
    // Form_KeyPress is still running. 27 is the character code of Escape, which leaves the contact
    // edit.
    prompter.answerMessage(ui::Answer::Yes);
    int escape = 27;
    w.Form_KeyPress(escape);
    w.TabStrip2->selectTab(3);
    shoot.shot(w, "publish");
    // Back to the first tab, which the remaining windows are opened from.
    w.TabStrip2->selectTab(1);

    auto& settings = core::Form<core::FrmSystemUtils>();
    // Opened with show() rather than exec(), here and for the dialogs below, so no modal loop
    // holds up the sequence.
    settings.show();
    shoot.shot(settings, "system-settings");
    settings.hide();
    auto& add = core::Form<core::FrmAddCatalogue>();
    add.show();
    shoot.shot(add, "add-catalogue");
    add.hide();
    core::FrmAbout about;
    about.show();
    shoot.shot(about, "about");
    about.hide();
    w.cmdUtilities->click();
    {
        auto& utilities = core::Form<utilities::FrmUtilities>();
        utilities.show();
        shoot.shot(utilities, "utilities");
        // The other tabs, also those removed at load.
        for (const auto& [tab, name] : {std::pair{2, "utilities-jpeg"}, std::pair{3, "utilities-pricing"},
                                        std::pair{4, "utilities-cad-check"}, std::pair{6, "utilities-in-house"}}) {
            utilities.ShowTab(tab);
            shoot.shot(utilities, name);
        }
        utilities.cmdExit->click();
    }
    {
        auto& editor = core::Form<utilities::FrmSetUpEmailControl>();
        // Set before the window is shown. Drive "C" and directory "cat" give "C:\cat\", with the
        // separator at the end.
        editor.DatabasePath = core::appState().CurrentCatalogue.CatDrive + ":\\" +
                              core::appState().CurrentCatalogue.CatDir + "\\";
        editor.show();
        shoot.shot(editor, "email-settings");
        editor.TabEmailSetUp->setCurrentIndex(1);
        shoot.shot(editor, "email-settings-body");
        editor.hide();
    }

    // The item editor on the Desk category (one item without a kind), then
    // starting a new item.
    auto& editor = core::Form<items::frmProductAddEdit>();
    editor.SetUpKinds();
    editor.Show();
    shoot.shot(editor, "item-editor");
    // Prepared before the click for the same reason as the Yes above.
    prompter.answerMessage(ui::Answer::No);
    editor.chkNew->click();
    shoot.shot(editor, "item-editor-new");
    editor.cmdCancel->click();
    editor.hide();

    // The components and materials window on the same category.
    auto& components = core::Form<components::frmComponentsAndMaterials>();
    components.CallingForm = &w;
    components.Show();
    shoot.shot(components, "components-and-materials");
    components.hide();

    // The organiser on the same category, and its small dialogs.
    organiser::FrmMoveItems::Install();
    // The button is off after the contact edit above; the organiser is
    // opened as the button opens it.
    w.cmdMoveItems->setEnabled(true);
    w.cmdMoveItems->click();
    settle();
    auto& organiser = core::Form<organiser::FrmMoveItems>();
    shoot.shot(organiser, "organiser");
    auto& addRange = core::Form<organiser::FrmAddRange>();
    addRange.show();
    shoot.shot(addRange, "organiser-add-category");
    addRange.hide();
    auto& addSet = core::Form<organiser::frmAddPublishingSet>();
    addSet.show();
    shoot.shot(addSet, "organiser-add-publishing-set");
    addSet.hide();
    auto& dirName = core::Form<organiser::frmChangeDirName>();
    dirName.show();
    shoot.shot(dirName, "organiser-directory-name");
    dirName.hide();
    organiser.cmdExit_Click();
    settle();

    if (prompter.calls().size() > 0)
        std::fprintf(stderr, "boxes answered with their defaults:\n%s\n", prompter.transcript().c_str());
    // Set before the window is unloaded, so that code running during the unload can see that the
    // program is ending. The application state goes last because the window works on it; `w`, `db`
    // and `reg` must not be used after this.
    core::globals().ProgramEnding = true;
    core::UnloadMainWindow();
    core::resetAppState();
    return 0;
}
