/*
 * Builds and drives the window that prepares a distribution folder: install messages, CAD menu
 * texts, button icons and the data of Setup.lst. The chosen folder is held in distDir_, and loads
 * and saves of its files resolve names against it when they run. Changing folder goes through
 * setDistDir, which returns to the first tab; the other tabs read their files when they are
 * selected. Edits stay in the controls until an update button writes them. The work on Setup.lst
 * and on names derived from the Db Name is done by free functions that receive a SetUpData filled
 * from the controls.
 */
#include "authoring/distribution/frm_setuputils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "authoring/core/activation.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/inistring.h"
#include "authoring/core/windowkit.h"
#include "authoring/distribution/setupfiles.h"
#include "authoring/settings/frmutilities.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"
#include "platform/ui/prompter.h"

namespace orv::distribution {
namespace {

using core::at;
using core::qs;

// Holds the one copy function shared by all windows of this class. Being a local static, it is
// created on first use, so it can be installed before a window exists. It is empty until
// InstallTextFileCopy sets it, and cmdTxtFiles_Click tests for that.
Frm_SetUpUtils::TextFileCopy& textFileCopy()
{
    static Frm_SetUpUtils::TextFileCopy copy;
    return copy;
}

QPlainTextEdit* textArea(QWidget* parent, const char* name)
{
    return core::named(new QPlainTextEdit(QStringLiteral("Text1"), parent), name);
}

// A caption label and its text box, the box to the right of the caption.
QLineEdit* field(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    // The 255-high caption is set 30 lower than the 315-high box, so both centre on the same line
    // (30 + 127.5 = 157.5). A caption and its box span 1440 + 2880 = 4320, which is why a second
    // column starting at 4980 clears a first one at 120.
    at(new QLabel(QString::fromUtf8(caption), parent), left, top + 30, 1380, 255);
    return at(core::box(parent, name), left + 1440, top, 2880, 315);
}

// Runs a handler, showing a file error with its description.
template <class F>
void reported(F&& f)
{
    try {
        f();
    } catch (const paths::PathError& e) {
        ui::msgBox(core::fileErrorOf(e).description);
    }
}

}  // namespace

// Replaces whatever function was installed before, for windows already open as well, since the
// function is looked up at each click.
void Frm_SetUpUtils::InstallTextFileCopy(TextFileCopy copy)
{
    textFileCopy() = std::move(copy);
}

// Creates the controls first, connects the signals next and loads data last. The handlers use the
// panels, rows and text boxes without null checks, so a control a handler touches has to exist
// before its signal is connected.
Frm_SetUpUtils::Frm_SetUpUtils()
{
    setObjectName(QStringLiteral("Frm_SetUpUtils"));
    setWindowTitle(QStringLiteral("Set Up For Distribution"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    auto* grpDist = at(core::group(this, "grpDist", "Distribution Build Directory"), 120, 120, 3600, 3000);
    DrvDist = at(core::named(new QComboBox(grpDist), "DrvDist"), 120, 300, 3360, 315);
    DirDist = at(core::list(grpDist, "DirDist"), 120, 720, 3360, 2160);

    chkAutoCad = at(core::check(this, "chkAutoCad", "Autocad install required"), 3960, 180, 3000, 285);
    txtDbName = field(this, "txtDbName", "Db Name", 3960, 570);
    txtProgTitle = field(this, "txtProgTitle", "Prog Title", 3960, 960);
    txtHelpFile = field(this, "txtHelpFile", "HelpFile", 3960, 1350);
    cmdTxtFiles = at(core::button(this, "cmdTxtFiles", "Copy Text Files"), 3960, 1860, 2100, 375);
    cmdGetFromIni = at(core::button(this, "cmdGetFromIni", "Get From Setup.lst"), 6240, 1860, 2100, 375);
    lblFileCopy = at(core::label(this, "lblFileCopy", "Text file Copy Report"), 3960, 2400, 6000, 285);

    auto* grpMessages = at(core::group(this, "grpMessages", "Text Messages"), 120, 3240, 10065, 5160);
    tabMsgs = at(core::named(new QTabBar(grpMessages), "tabMsgs"), 120, 240, 9825, 375);
    // The order of these captions is the order of the panels array and of the case numbers in
    // tabMsgs_Click; a new tab has to be added in all three places.
    for (const char* caption : {"", "Welcome Message", "Cad Sel", "Cad Menus", "Icons", "Set Up Data"})
        tabMsgs->addTab(QString::fromUtf8(caption));
    // The six tab panels share one rectangle and lie on top of each other, so tabMsgs_Click must
    // hide all but the current one.
    const auto tabPanel = [grpMessages](const char* name, const char* caption) {
        return at(core::group(grpMessages, name, caption), 120, 660, 9825, 4380);
    };

    grpIntro = tabPanel("grpIntro", "Set Up Of Install Messages");
    txtSetUpInfo = at(textArea(grpIntro, "txtSetUpInfo"), 120, 300, 9585, 3960);
    txtSetUpInfo->setReadOnly(true);

    grpWelcome = tabPanel("grpWelcome", "");
    txtWelcome = at(textArea(grpWelcome, "txtWelcome"), 120, 300, 8100, 3960);
    QFont bold = txtWelcome->font();
    bold.setBold(true);
    txtWelcome->setFont(bold);
    cmdUpWelcome = at(core::button(grpWelcome, "cmdUpWelcome", "Update"), 8340, 300, 1365, 375);

    grpSelCad = tabPanel("grpSelCad", "");
    txtSelAcad = at(textArea(grpSelCad, "txtSelAcad"), 120, 300, 8100, 3960);
    cmdUpSelAcad = at(core::button(grpSelCad, "cmdUpSelAcad", "Update"), 8340, 300, 1365, 375);

    grpCadMenu = tabPanel("grpCadMenu", "");
    tabCadPrompt = at(core::named(new QTabBar(grpCadMenu), "tabCadPrompt"), 120, 240, 9585, 375);
    // The first tab holds the general prompt; tab n from 1 to 6 belongs to menuRows[n - 1]. Tab 5,
    // "Cancel", is therefore row 4, which edits cancel.txt.
    for (const char* caption : {"", "R13", "R14", "Aec13", "Aec14", "Cancel", "MenuLines"})
        tabCadPrompt->addTab(QString::fromUtf8(caption));
    const auto menuPanel = [this](const char* name, const char* caption) {
        return at(core::group(grpCadMenu, name, caption), 120, 660, 9585, 3600);
    };
    grpSelCadPack = menuPanel("grpSelCadPack", "Prompts For Cad Menu Updates");
    // One row describes one CAD menu page: the object names of its controls, the file it edits and
    // the caption of its save button. A null markers entry means the page gets no button for
    // filling in names, as with cancel.txt.
    struct RowDesign {
        const char* panel;
        const char* text;
        const char* file;
        const char* markers;
        const char* save;
        const char* saveCaption;
    };
    const RowDesign rows[] = {
        {"grpSelR13", "txtR13Msg", "R13Msg.txt", "cmdBr13", "cmdR13Up", "Update"},
        {"grpSelR14", "txtR14Msg", "R14Msg.txt", "cmdBr14", "cmdR14Up", "Update"},
        {"grpSelAec13", "txtAec13msg", "Aec13Msg.txt", "cmdBaec13", "cmdAec13up", "update"},
        {"grpAec14Sel", "txtAec14msg", "Aec14Msg.txt", "cmdBaec14", "cmdAec14Up", "update"},
        {"grpCanMsg", "txtCanMsg", "cancel.txt", nullptr, "cmdCanUp", "update"},
        {"grpMenu", "txtAcadMnu", "MnuAcad.mns", "cmdSetUpAcadMnu", "cmdMenuUp", "Update"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const RowDesign& d = rows[i];
        // A reference to the member's own element, not to a copy, so the lambdas below can keep
        // using it after the loop has ended.
        MenuRow& r = menuRows[i];
        r.panel = menuPanel(d.panel, "");
        r.text = at(textArea(r.panel, d.text), 120, 300, 5880, 3180);
        r.file = d.file;
        r.save = at(core::button(r.panel, d.save, d.saveCaption), 6120, 300, 3345, 375);
        if (d.markers) {
            // Row 5 is the menu file MnuAcad.mns, the last entry of the table; moving it means
            // changing this index too.
            const char* caption = i == 5 ? "Set Up Menu Commands From Db Name" : "Edit From Db And Prog Name";
            r.markers = at(core::button(r.panel, d.markers, caption), 6120, 780, 3345, 375);
            // Works on the text in the box and puts the result back there. The file changes only
            // when the page's save button is pressed.
            connect(r.markers, &QPushButton::clicked, this, [this, &r] {
                r.text->setPlainText(qs(ApplyDbAndProgName(r.text->toPlainText().toStdString(), core::str(txtDbName),
                                                           core::str(txtProgTitle))));
            });
        }
        connect(r.save, &QPushButton::clicked, this, [this, &r] { SaveMessageFile(r.file, *r.text); });
    }

    grpIcons = tabPanel("grpIcons", "");
    for (int k = 0; k < 5; ++k) {
        // Each button takes a band 810 high. The fifth starts at 300 + 4 * 810 = 3540 and its
        // lowest control ends at 3540 + 315 + 480 = 4335, just inside the panel's height of 4380;
        // a sixth would not fit.
        const int top = 300 + k * 810;
        // Object names carry the zero-based index, such as "txtFile16(3)", while the visible
        // caption counts from one: the same row reads "Acad Button 4".
        const auto idx = [k](const char* name) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(k); };
        auto* caption = at(new QLabel(QStringLiteral("Acad Button %1").arg(k + 1), grpIcons), 120, top + 30, 1380, 255);
        (void)caption;
        lblAcadLine[k] = at(new QLabel(grpIcons), 1560, top + 30, 8100, 255);
        lblAcadLine[k]->setObjectName(idx("lblAcadLine"));
        cmdBrowseIcon16[k] = at(new QPushButton(QStringLiteral("Browse 16 Icon"), grpIcons), 120, top + 345, 1500, 375);
        cmdBrowseIcon16[k]->setObjectName(idx("cmdBrowseIcon16"));
        txtFile16[k] = at(new QLineEdit(grpIcons), 1680, top + 360, 2220, 315);
        txtFile16[k]->setObjectName(idx("txtFile16"));
        // Disabled so that it cannot be typed into: the path comes from BrowseIcon. It stays empty
        // while no icon has been picked, even when the button beside it shows an icon found in the
        // folder.
        txtFile16[k]->setEnabled(false);
        cmdIco16[k] = at(new QPushButton(grpIcons), 3960, top + 330, 660, 420);
        cmdIco16[k]->setObjectName(idx("cmdIco16"));
        cmdBrowseIcon32[k] = at(new QPushButton(QStringLiteral("Browse 32 Icon"), grpIcons), 4740, top + 345, 1500, 375);
        cmdBrowseIcon32[k]->setObjectName(idx("cmdBrowseIcon32"));
        txtFile32[k] = at(new QLineEdit(grpIcons), 6300, top + 360, 2400, 315);
        txtFile32[k]->setObjectName(idx("txtFile32"));
        txtFile32[k]->setEnabled(false);
        cmdico32[k] = at(new QPushButton(grpIcons), 8760, top + 315, 780, 480);
        cmdico32[k]->setObjectName(idx("cmdico32"));
        connect(cmdBrowseIcon16[k], &QPushButton::clicked, this, [this, k] { BrowseIcon(k, false); });
        connect(cmdBrowseIcon32[k], &QPushButton::clicked, this, [this, k] { BrowseIcon(k, true); });
    }

    grpSetUpData = tabPanel("grpSetUpData", "");
    QWidget* s = grpSetUpData;
    txtCdTitle = field(s, "txtCdTitle", "CD Title", 120, 300);
    txtLine2 = field(s, "txtLine2", "Line Two", 120, 690);
    txtRegKey = field(s, "txtRegKey", "RegKey", 120, 1080);
    txtProgGroup = field(s, "txtProgGroup", "Prog Group", 120, 1470);
    txtInstallDir = field(s, "txtInstallDir", "Install Dir", 120, 1860);
    txtExeName = field(s, "txtExeName", ".exe name", 4980, 300);
    txtR13Arx = field(s, "txtR13Arx", "R13Arx", 4980, 690);
    txtR14Arx = field(s, "txtR14Arx", "R14ARX", 4980, 1080);
    txtSectMark = field(s, "txtSectMark", ".mns Sect.Mark", 4980, 1470);
    txtBackDir = field(s, "txtBackDir", ".mns BackUpDir", 4980, 1860);
    cmdFileSet = at(core::button(s, "cmdFileSet", "Set Up File Names From Db Name"), 120, 2400, 3000, 375);
    cmdSetUpListUp = at(core::button(s, "cmdSetUpListUp", "Update SetUp.lst"), 3240, 2400, 2100, 375);
    lblPrompt = at(core::label(s, "lblPrompt", "Prompts"), 5460, 2445, 4245, 285);
    auto* note = at(core::label(s, "lblNote",
                                "Remember: delete the line of the program used to build the distribution files "
                                "from the Setup.lst kept in the new database's set-up files."),
                    120, 2940, 9585, 600);
    note->setWordWrap(true);

    cmdExit = at(core::button(this, "cmdExit", "Exit"), 8640, 8520, 1545, 375);

    // Starting values, which stay until ReadSetUpData finds a Setup.lst in the folder and
    // overwrites them, or, for the RegKey, until cmdFileSet_Click does.
    txtRegKey->setText(QStringLiteral("TVK_Part_Library\\ABC"));
    txtProgGroup->setText(QStringLiteral("The_Part_Libraries"));
    for (QLineEdit* b : {txtProgTitle, txtDbName, txtHelpFile})
        b->setText(QStringLiteral("Text1"));

    connect(DrvDist, &QComboBox::currentIndexChanged, this, [this] { DrvDist_Change(); });
    // The row's text is shortened for display, so the full path is taken from its UserRole data.
    // It is copied into a string before the call because showFolder clears the list and with it
    // deletes the item.
    connect(DirDist, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        reported([&] { setDistDir(item->data(Qt::UserRole).toString().toStdString()); });
    });
    // Connected after the tabs were added, since adding the first tab to an empty bar already
    // emits currentChanged.
    connect(tabMsgs, &QTabBar::currentChanged, this, [this] { tabMsgs_Click(); });
    connect(tabCadPrompt, &QTabBar::currentChanged, this, [this] { tabCadPrompt_Click(); });
    connect(cmdUpWelcome, &QPushButton::clicked, this, [this] { SaveMessageFile("InstMsg.txt", *txtWelcome); });
    connect(cmdUpSelAcad, &QPushButton::clicked, this, [this] { SaveMessageFile("Select.txt", *txtSelAcad); });
    connect(cmdGetFromIni, &QPushButton::clicked, this, [this] { cmdGetFromIni_Click(); });
    connect(cmdFileSet, &QPushButton::clicked, this, [this] { cmdFileSet_Click(); });
    connect(cmdSetUpListUp, &QPushButton::clicked, this, [this] { cmdSetUpListUp_Click(); });
    connect(cmdTxtFiles, &QPushButton::clicked, this, [this] { cmdTxtFiles_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    core::setFixedSizeTwips(*this, 10305, 9060);
    // The callback brings the window back to its first tab. The direct call is needed because
    // setCurrentIndex emits nothing when tab 0 is already current.
    activation_ = new core::ActivationTracker(*this, [this] { tabMsgs->setCurrentIndex(0); tabMsgs_Click(); });
    Form_Load();
    core::centreOnScreen(*this);
}

// Puts the window in its starting state: fixed instructions, empty icon paths, the drive list and
// the root of the first mapped drive as folder. With no drive mapped, distDir_ is left unset.
void Frm_SetUpUtils::Form_Load()
{
    lblPrompt->clear();
    txtSetUpInfo->setPlainText(
        QStringLiteral("Use Set Up Wizard to Create Dependancy Files In NewDatabase\\setupfiles.\n"
                       "Delete Application line From Files SectionIn setup.list created.\n"
                       "The Set Up Data Tab Uses This File to Obtain theCorrect Dll's etc.\n"
                       "This Allows setup1.exe to be compressed"));
    for (int k = 0; k < 5; ++k) {
        txtFile16[k]->clear();
        txtFile32[k]->clear();
    }
    {
        // The first item added becomes current and would call DrvDist_Change while the list is
        // still being filled.
        const QSignalBlocker block(DrvDist);
        for (char letter : paths::mappedDrives())
            DrvDist->addItem(QString(QChar(letter)).toLower() + QLatin1Char(':'), QChar(letter));
    }
    const auto drives = paths::mappedDrives();
    if (!drives.empty())
        reported([&] { setDistDir(std::string(1, drives.front()) + ":\\"); });
    // Needed when no drive is mapped or its root cannot be opened; setDistDir then has not
    // arranged the panels, and they would all be visible at once.
    tabMsgs_Click();
}

// The way to change folder. The check comes before any change, so a path that is not a directory
// throws and leaves the old folder, list and tab in place. Callers wrap it in reported.
void Frm_SetUpUtils::setDistDir(const std::string& dir)
{
    if (!paths::isDirectory(dir))
        throw paths::PathError(paths::PathError::Kind::NotFound, "Path not found: " + dir);
    showFolder(dir);
    // Back to the first tab, so that a page filled from the old folder is not left showing; it is
    // read again from the new one when selected. The second call covers the case where tab 0 was
    // current and no signal comes.
    tabMsgs->setCurrentIndex(0);
    tabMsgs_Click();
}

// Lists the folder itself as the first, current row, then "..", then its subfolders indented by
// two spaces. For C:\Dist with a subfolder Lib the rows are "C:\Dist", ".." and "  Lib", the last
// carrying C:\Dist\Lib as its data.
void Frm_SetUpUtils::showFolder(const std::string& dir)
{
    distDir_ = dir;
    DirDist->clear();
    const auto add = [this](const QString& text, const std::string& full) {
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, qs(full));
        DirDist->addItem(item);
        return item;
    };
    DirDist->setCurrentItem(add(qs(dir), dir));
    // A root is its own parent, so it gets no ".." row.
    if (paths::parentPath(dir) != dir)
        add(QStringLiteral(".."), paths::parentPath(dir));
    for (const std::string& sub : paths::listDirectory(dir, "*", paths::Directories))
        add(QStringLiteral("  ") + qs(sub), paths::join(dir, sub));
    // Without the block, a change of drive here would run DrvDist_Change, which would leave the
    // folder just opened for the root of its drive.
    const QSignalBlocker block(DrvDist);
    DrvDist->setCurrentIndex(DrvDist->findData(QChar(paths::driveLetter(dir))));
}

void Frm_SetUpUtils::DrvDist_Change()
{
    const QString letter = DrvDist->currentData().toChar();
    const char drive = letter.isEmpty() ? '\0' : letter[0].toLatin1();
    if (!paths::isValidDrive(drive)) {
        ui::msgBox(core::fileErrorOf(paths::PathError(paths::PathError::Kind::InvalidDrive,
                                                      std::string(1, drive) + ":\\"))
                       .description);
        // Puts the box back on the drive of the folder still in use. Blocked, so that setting it
        // back does not count as a new choice.
        const QSignalBlocker block(DrvDist);
        DrvDist->setCurrentIndex(DrvDist->findData(QChar(paths::driveLetter(distDir_))));
        return;
    }
    // Choosing a drive opens its root; the folder last used on that drive is not remembered.
    reported([&] { setDistDir(std::string(1, drive) + ":\\"); });
}

std::string Frm_SetUpUtils::distFile(const char* name) const
{
    return DistFile(distDir_, name);
}

// Shows the current tab's panel and reads its content from the folder. Since this happens at each
// selection, text edited but not saved is replaced by the file's when the user comes back to the
// tab. The first tab has fixed text and reads nothing.
void Frm_SetUpUtils::tabMsgs_Click()
{
    const int tab = tabMsgs->currentIndex();
    const std::array<QGroupBox*, 6> panels = {grpIntro, grpWelcome, grpSelCad, grpCadMenu, grpIcons, grpSetUpData};
    for (int i = 0; i < 6; ++i)
        panels[i]->setVisible(i == tab);
    reported([&] {
        switch (tab) {
        case 1: LoadMessageFile("InstMsg.txt", *txtWelcome); break;
        case 2: LoadMessageFile("Select.txt", *txtSelAcad); break;
        case 3:
            // Starts on the general prompt page. The direct call hides the six row panels even
            // when that page was already current and no signal is emitted.
            tabCadPrompt->setCurrentIndex(0);
            tabCadPrompt_Click();
            break;
        case 4:
            for (int k = 0; k < 5; ++k) {
                // The lookup counts buttons from 1, the control arrays from 0. The last argument
                // of GetMenuIconName chooses the picture: 1 for the small button, 2 for the large
                // one.
                lblAcadLine[k]->setText(qs(GetMenuButtonLine(distDir_, k + 1)));
                const std::string small = GetMenuIconName(distDir_, k + 1, 1);
                // A button without a small icon name is passed over whole; its large icon is not
                // looked up.
                if (small.empty())
                    continue;
                // The name is joined to the folder, so it must be a single path component; a name
                // that is not, or that has no file there, is skipped without a message.
                if (paths::isSafeComponent(small) && paths::isFile(DistFile(distDir_, small)))
                    showIcon(*cmdIco16[k], DistFile(distDir_, small));
                const std::string large = GetMenuIconName(distDir_, k + 1, 2);
                if (!large.empty() && paths::isSafeComponent(large) && paths::isFile(DistFile(distDir_, large)))
                    showIcon(*cmdico32[k], DistFile(distDir_, large));
            }
            break;
        case 5: ReadSetUpData(); break;
        default: break;
        }
    });
}

// Shows one page of the CAD menu tab and loads its file. Page 0 has no file, hence the shift by
// one between tab and row: tab 2, "R14", loads menuRows[1], R14Msg.txt.
void Frm_SetUpUtils::tabCadPrompt_Click()
{
    const int tab = tabCadPrompt->currentIndex();
    grpSelCadPack->setVisible(tab == 0);
    for (int i = 0; i < 6; ++i)
        menuRows[i].panel->setVisible(i + 1 == tab);
    if (tab >= 1)
        reported([&] { LoadMessageFile(menuRows[tab - 1].file, *menuRows[tab - 1].text); });
}

void Frm_SetUpUtils::LoadMessageFile(const std::string& fileName, QPlainTextEdit& box)
{
    const std::string path = distFile(fileName.c_str());
    // A missing file is told to the user and the box is left as it is; no exception is thrown for
    // it.
    if (!paths::isFile(path)) {
        ui::msgBox("Couldn't Find First Message " + fileName);
        return;
    }
    std::string text;
    for (const std::string& line : text::decodeTextFile(paths::readFile(path))) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    box.setPlainText(qs(text));
}

// Writes the box to its file in the current folder as Windows-1252. Catches its own file errors,
// so the button connections call it without reported.
void Frm_SetUpUtils::SaveMessageFile(const std::string& fileName, const QPlainTextEdit& box)
{
    reported([&] {
        std::string text = box.toPlainText().toStdString();
        std::string crlf;
        // The text box gives bare LF line ends, while the file needs CR LF. Two lines "a" and "b"
        // become "a" CR LF "b" CR LF, and an empty box gives a file holding one CR LF.
        for (char c : text) {
            if (c == '\n')
                crlf += "\r\n";
            else
                crlf += c;
        }
        // Written to a temporary and renamed, so a failed save keeps the old file.
        paths::writeFileAtomically(distFile(fileName.c_str()), text::toCp1252(crlf + "\r\n"));
    });
}

void Frm_SetUpUtils::showIcon(QPushButton& button, const std::string& path)
{
    const QPixmap picture(qs(paths::toNative(path)));
    // An unreadable picture leaves the button with the icon it had.
    if (picture.isNull())
        return;
    button.setIcon(picture);
    // The icon is square and 12 pixels smaller than the button's height, which leaves a margin for
    // the button's frame.
    const int side = button.height() - 12;
    button.setIconSize(QSize(side, side));
}

void Frm_SetUpUtils::BrowseIcon(int k, bool large)
{
    ui::FileRequest request;
    request.filter = large ? "Icon32 | *.bmp" : "Icon16 | *.bmp";
    const std::optional<ui::FileResult> picked = ui::prompter().file(request);
    // Cancelling keeps the earlier path and icon.
    if (!picked)
        return;
    (large ? txtFile32 : txtFile16)[k]->setText(qs(picked->fullPath));
    reported([&] { showIcon(*(large ? cmdico32 : cmdIco16)[k], picked->fullPath); });
}

// Fills the ten boxes of the Set Up Data tab from Setup.lst. Without that file they keep their
// values, including the starting ones set in the constructor. The program title, Db Name and help
// file are left to cmdGetFromIni_Click.
void Frm_SetUpUtils::ReadSetUpData()
{
    const std::string list = distFile("Setup.lst");
    if (!paths::isFile(list))
        return;
    const auto ini = [&](QLineEdit* box, const char* section, const char* key) {
        box->setText(qs(core::ReadIniString(list, section, key)));
    };
    ini(txtProgGroup, "Setup", "DefProgramGroup");
    ini(txtInstallDir, "Setup", "DefaultDir");
    ini(txtExeName, "Setup", "AppExe");
    ini(txtRegKey, "Install_Data", "RegKeyBase");
    ini(txtCdTitle, "Install_Data", "CdTitle");
    ini(txtR13Arx, "Install_Data", "R13ARX");
    ini(txtR14Arx, "Install_Data", "R14ARX");
    ini(txtSectMark, "Install_Data", "SECTMARK");
    ini(txtBackDir, "Install_Data", "BACKDIR");
    ini(txtLine2, "Install_Data", "SECONDSTR");
}

// Reads the three fields beside the folder list only when asked, so opening a tab does not
// overwrite names typed there. They feed the marker buttons and the derived file names.
void Frm_SetUpUtils::cmdGetFromIni_Click()
{
    const std::string list = distFile("Setup.lst");
    if (!paths::isFile(list))
        return;
    txtProgTitle->setText(qs(core::ReadIniString(list, "Setup", "Title")));
    txtDbName->setText(qs(core::ReadIniString(list, "Install_Data", "DbName")));
    txtHelpFile->setText(qs(core::ReadIniString(list, "Install_Data", "HelpFile")));
}

// Takes a snapshot of the controls; changing the result does not change the window. File16 and
// File32 hold the full paths picked in BrowseIcon, or are empty where none was picked.
SetUpData Frm_SetUpUtils::setUpData() const
{
    SetUpData d;
    d.ProgTitle = core::str(txtProgTitle);
    d.DbName = core::str(txtDbName);
    d.HelpFile = core::str(txtHelpFile);
    d.AutoCad = chkAutoCad->isChecked();
    d.CdTitle = core::str(txtCdTitle);
    d.Line2 = core::str(txtLine2);
    d.RegKey = core::str(txtRegKey);
    d.ProgGroup = core::str(txtProgGroup);
    d.InstallDir = core::str(txtInstallDir);
    d.ExeName = core::str(txtExeName);
    d.R13Arx = core::str(txtR13Arx);
    d.R14Arx = core::str(txtR14Arx);
    d.SectMark = core::str(txtSectMark);
    d.BackDir = core::str(txtBackDir);
    for (int k = 0; k < 5; ++k) {
        d.File16[k] = core::str(txtFile16[k]);
        d.File32[k] = core::str(txtFile32[k]);
    }
    return d;
}

void Frm_SetUpUtils::cmdFileSet_Click()
{
    SetUpData d = setUpData();
    // The namespace is needed: inside the class, the plain name means the button of the same name.
    // The function changes d in place, and the eight fields it may have changed are copied back
    // below.
    distribution::cmdFileSet(d);
    txtHelpFile->setText(qs(d.HelpFile));
    txtExeName->setText(qs(d.ExeName));
    txtR13Arx->setText(qs(d.R13Arx));
    txtR14Arx->setText(qs(d.R14Arx));
    txtSectMark->setText(qs(d.SectMark));
    txtBackDir->setText(qs(d.BackDir));
    txtRegKey->setText(qs(d.RegKey));
    txtInstallDir->setText(qs(d.InstallDir));
}

void Frm_SetUpUtils::cmdSetUpListUp_Click()
{
    // A copy, so the folder and fallbacks filled in here last for this run and the member Places
    // keeps its own values.
    SetUpPlaces places = Places;
    places.DistDir = distDir_;
    if (places.SetUpFilesDir.empty())
        places.SetUpFilesDir = SystemSetUpFilesDir();
    // The setting wins over the value in Places, which serves as the fallback.
    places.UninstallerSource =
        settings::valueOr(settings::DataEntryKey, "SetUpUninstaller", places.UninstallerSource);
    distribution::cmdSetUpListUp(places, setUpData(), [this](const std::string& text) {
        lblPrompt->setText(qs(text));
        // Paints at once. The run holds the event loop until it returns, so setText alone would
        // show only the last message.
        lblPrompt->repaint();
    });
}

void Frm_SetUpUtils::cmdTxtFiles_Click()
{
    // With no function installed, the button does nothing.
    if (!textFileCopy())
        return;
    reported([this] {
        textFileCopy()(distDir_, [this](const std::string& text) {
            lblFileCopy->setText(qs(text));
            lblFileCopy->repaint();
        });
    });
}

void Frm_SetUpUtils::cmdExit_Click()
{
    // The utilities window is shown before this one hides, so there is no moment without a visible
    // window.
    core::Form<utilities::FrmUtilities>().show();
    hide();
}

// Closing from the title bar is refused and handled as Exit: the window is hidden rather than
// closed, and the utilities window appears.
void Frm_SetUpUtils::closeEvent(QCloseEvent* event)
{
    event->ignore();
    cmdExit_Click();
}

void ShowSetUpUtils()
{
    auto& window = core::Form<Frm_SetUpUtils>();
    window.show();
    // Showing a window that is already visible does not bring it forward, so it is raised as well.
    window.raise();
}

}  // namespace orv::distribution
