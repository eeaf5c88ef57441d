/*
 * Lets the user edit a catalogue's e-mail layout in a window with two pages, one for the address
 * prompts, subject and notes, one for the options and item lines. Form_Activate reads the file
 * into an EmailLayout and showLayout puts that into the controls; cmdSave_Click checks the
 * controls, and shownLayout gathers them into a layout to be written. The controls hold the only
 * copy of the edits between those two steps. Text boxes are checked as they lose the focus,
 * through an event filter. Closing the window hides it and goes back to the settings window unless
 * the program is ending.
 */
#include "authoring/settings/frmsetupemailcontrol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include "authoring/base/textchecks.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/windowkit.h"
#include "platform/ui/prompter.h"

namespace orv::utilities {

namespace {

using core::at;
using core::check;
using core::option;

// Limits for textBox_LostFocus: the subject has its own, the column headers are not measured, and
// the remaining boxes share the shorter one.
constexpr int MaxTextLength = 15;
constexpr int MaxSubjectLength = 127;

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* tip)
{
    auto* b = core::named(new QToolButton(parent), name, tip);
    b->setIcon(parent->style()->standardIcon(picture));
    return b;
}

// Gives the members of a control array their object names: ("AddressTitle", 3) becomes
// "AddressTitle(3)".
std::string arrayName(const char* name, int index)
{
    return std::string(name) + "(" + std::to_string(index) + ")";
}

}  // namespace

// The twelve exclusion boxes are numbered row by row, three to a row, because a slot has no box
// against itself. Rows and columns count from 1: box 7 lies in row 7 / 3 + 1 = 3.
int FrmSetUpEmailControl::excludeRow(int box)
{
    return box / 3 + 1;
}

// Steps over the missing diagonal: from the row's own number on, columns move up by one. In row 3,
// box 7 stays at column 2, while box 8 goes from 3 to 4.
int FrmSetUpEmailControl::excludeColumn(int box)
{
    const int row = excludeRow(box);
    const int c = box % 3 + 1;
    return c >= row ? c + 1 : c;
}

// Finds the box with row and column exchanged. Box 7 is row 3, column 2; its mirror is row 2,
// column 3, which gives 3 + (3 - 2) = 4. Box 4 leads back to 7 in the same way.
int FrmSetUpEmailControl::excludeMirror(int box)
{
    const int row = excludeColumn(box);
    const int column = excludeRow(box);
    return (row - 1) * 3 + (column > row ? column - 2 : column - 1);
}

FrmSetUpEmailControl::FrmSetUpEmailControl(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("frmSetUpEmailControl");
    setWindowTitle(QStringLiteral("Email settings"));

    QGroupBox* top = at(core::group(this, "grpTop", "Email Order Settings"), 60, 0, 4695, 660);
    cmdSystemSettings = at(toolButton(top, "cmdSystemSettings", QStyle::SP_ArrowBack, "return to categories panel"),
                           120, 240, 480, 375);
    cmdSystemHelp =
        at(toolButton(top, "cmdSystemHelp", QStyle::SP_DialogHelpButton, "help on this panel"), 4095, 240, 480, 375);

    TabEmailSetUp = at(core::named(new QTabBar(this), "TabEmailSetUp"), 60, 690, 4695, 375);
    TabEmailSetUp->addTab(QStringLiteral("User Address"));
    TabEmailSetUp->addTab(QStringLiteral("Email Body"));
    buildUserAddress();
    buildEmailBody();

    QWidget* bottom = at(core::panel(this, "picSave"), 60, 9390, 4695, 570);
    cmdSave = at(core::button(bottom, "cmdSave", "Save to file"), 1200, 75, 2295, 420);

    connect(cmdSystemSettings, &QToolButton::clicked, this, [this] { cmdSystemSettings_Click(); });
    connect(TabEmailSetUp, &QTabBar::currentChanged, this, [this] { TabEmailSetUp_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    // The size leaves the same margin of 60 at the right and the bottom as at the left: 60 + 4695
    // + 60 = 4815 and 9390 + 570 + 60 = 10020. Moving the bottom panel means changing the height
    // too.
    core::setFixedSizeTwips(*this, 4815, 10020);
    core::centreOnScreen(*this);
    // Load.
    {
        // The tab is set without running its handler; the two lines after this block put the pages
        // in the matching state.
        const QSignalBlocker block(TabEmailSetUp);
        TabEmailSetUp->setCurrentIndex(0);
    }
    grpUserAddress->show();
    grpEmailBody->hide();
    OptNoteFirst->setChecked(true);

    // Has to come after both pages are built: a text box created later would not be watched and
    // would miss its check on losing the focus.
    for (QLineEdit* b : findChildren<QLineEdit*>())
        b->installEventFilter(this);
    // Created last, since Form_Activate works on nearly all the controls made above.
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
}

FrmSetUpEmailControl::~FrmSetUpEmailControl() = default;

void FrmSetUpEmailControl::buildUserAddress()
{
    grpUserAddress = at(core::group(this, "grpUserAddress"), 60, 1065, 4695, 8265);
    QGroupBox* info = at(core::group(grpUserAddress, "grpAddressInfo", "User address info"), 60, 60, 4575, 5700);
    at(core::label(info, "lblPromptTitles", "Prompt Titles"), 120, 270, 2100, 255);
    at(core::label(info, "lblEmailPrefixes", "Email Prefixes"), 2340, 270, 2100, 255);
    for (int i = 0; i < AddressCount; ++i) {
        // The fourteenth row starts at 540 + 13 * 330 = 4830 and ends at 5145, which leaves room
        // for the button at 5220. A further address line would not fit without moving it.
        const int y = 540 + i * 330;
        AddressTitle[static_cast<std::size_t>(i)] =
            at(core::box(info, arrayName("AddressTitle", i).c_str()), 120, y, 2100, 315);
        AddressPrefix[static_cast<std::size_t>(i)] =
            at(core::box(info, arrayName("AddressPrefix", i).c_str()), 2340, y, 2100, 315);
    }
    cmdClearPrefixes = at(core::button(info, "cmdClearPrefixes", "Clear Prefixes"), 2340, 5220, 2100, 375);

    QGroupBox* subject = at(core::group(grpUserAddress, "grpSubject", "Email Subject"), 60, 5820, 4575, 720);
    txtSubject = at(core::box(subject, "txtSubject"), 120, 300, 4335, 315);

    QGroupBox* notes = at(core::group(grpUserAddress, "grpNotes", "Tags for Notes"), 60, 6600, 4575, 1560);
    at(core::label(notes, "lblNotePrefix", "Note prefix"), 120, 330, 1200, 255);
    TxtNotePrefix = at(core::box(notes, "TxtNotePrefix"), 1380, 300, 3075, 315);
    at(core::label(notes, "lblNotePostfix", "Note postfix"), 120, 720, 1200, 255);
    TxtNotePostfix = at(core::box(notes, "TxtNotePostfix"), 1380, 690, 3075, 315);
    // The two note buttons share a parent of their own, which makes them exclude each other
    // without touching the other radio buttons.
    OptNoteFirst = at(option(notes, "OptNoteFirst", "Note First", "User entered text placed first in email"), 120,
                      1140, 2100, 285);
    OptNoteLast = at(option(notes, "OptNoteLast", "Note Last", "User entered text placed last in email"), 2340, 1140,
                     2100, 285);
}

void FrmSetUpEmailControl::buildEmailBody()
{
    grpEmailBody = at(core::group(this, "grpEmailBody"), 60, 1065, 4695, 8265);
    QGroupBox* options = at(core::group(grpEmailBody, "grpOptions", "Order/query options"), 60, 60, 4575, 5700);
    at(core::label(options, "lblColHdr", "Col.  Hdr."), 120, 270, 900, 255);
    at(core::label(options, "lblPrompt", "Prompt"), 1080, 270, 1680, 255);
    at(core::label(options, "lblEmailData", "Email Data"), 2820, 270, 1620, 255);
    for (int i = 0; i < OptionCount; ++i) {
        const int y = 540 + i * 375;
        const auto k = static_cast<std::size_t>(i);
        txtColHeaders[k] = at(core::box(options, arrayName("txtColHeaders", i).c_str()), 120, y, 900, 315);
        txtOptionPrompt[k] = at(core::box(options, arrayName("txtOptionPrompt", i).c_str()), 1080, y, 1680, 315);
        txtEmailOption[k] = at(core::box(options, arrayName("txtEmailOption", i).c_str()), 2820, y, 1620, 315);
        connect(txtColHeaders[k], &QLineEdit::textChanged, this, [box = txtColHeaders[k]](const QString& text) {
            // Each character typed replaces the one there (pasted text
            // keeps its last character).
            if (text.size() > 1)
                box->setText(text.right(1));
        });
    }
    // A separate panel keeps this pair of radio buttons apart from others in the options group;
    // buttons with the same parent switch each other off.
    QWidget* placement = at(core::panel(options, "picPlacement"), 120, 2100, 4335, 690);
    OptionsInLine = at(option(placement, "OptionsInLine", "Options in line"), 60, 30, 2040, 285);
    optionsInBlocks = at(option(placement, "optionsInBlocks", "Options as Block"), 2160, 30, 2100, 285);
    chkOptionAtStart = at(check(placement, "chkOptionAtStart", "Options at start of line"), 60, 360, 4200, 285);

    QGroupBox* order = at(core::group(options, "grpOrderOption", "Order Option"), 120, 2850, 1500, 2010);
    static constexpr const char* captions[] = {"Option1", "Option2", "Option3", "Option4", "None"};
    // Indexes 0 to 3 stand for slots 1 to 4, and index 4 is "None", the layout's orderOption 0.
    for (int i = 0; i <= OptionCount; ++i)
        optOrderOPtion[static_cast<std::size_t>(i)] =
            at(option(order, arrayName("optOrderOPtion", i).c_str(), captions[i]), 120, 270 + i * 330, 1260, 285);

    QGroupBox* excludes = at(core::group(options, "grpExcludes", "Option  Excludes"), 1680, 2850, 2775, 2010);
    at(core::label(excludes, "lblOption", "Option"), 120, 270, 1000, 255);
    for (int c = 1; c <= OptionCount; ++c) {
        at(core::label(excludes, arrayName("lblExcludeColumn", c).c_str(), std::to_string(c).c_str()),
           720 + (c - 1) * 480, 540, 300, 255);
        at(core::label(excludes, arrayName("lblExcludeRow", c).c_str(), std::to_string(c).c_str()), 300,
           840 + (c - 1) * 285 + 15, 300, 255);
    }
    // The boxes use the grid of the labels above, with the diagonal left bare. Box 4, row 2 and
    // column 3, goes to 720 + 2 * 480 = 1680 across and 840 + 285 = 1125 down.
    for (int box = 0; box < 12; ++box) {
        const int r = excludeRow(box);
        const int c = excludeColumn(box);
        QCheckBox* b = at(check(excludes, arrayName("chkOptExclude", box).c_str(), ""), 720 + (c - 1) * 480,
                          840 + (r - 1) * 285, 300, 270);
        chkOptExclude[static_cast<std::size_t>(box)] = b;
    }
    // Ticking a box ticks its mirror, which keeps exclusion symmetric while editing. The mirror's
    // own signal comes back to the first box, which already has that state and emits nothing, so
    // the exchange ends there.
    for (int box = 0; box < 12; ++box)
        connect(chkOptExclude[static_cast<std::size_t>(box)], &QCheckBox::toggled, this, [this, box](bool on) {
            chkOptExclude[static_cast<std::size_t>(excludeMirror(box))]->setChecked(on);
        });

    grpNoOptionsHeader = at(core::group(options, "grpNoOptionsHeader", "Header No Options Set"), 120, 4920, 4335, 720);
    txtNoOptionsHeader = at(core::box(grpNoOptionsHeader, "txtNoOptionsHeader"), 120, 300, 2400, 315);

    QGroupBox* line = at(core::group(grpEmailBody, "grpLineInfo", "Line Information"), 60, 5820, 4575, 1680);
    QGroupBox* include = at(core::group(line, "grpInclude", "Include"), 120, 270, 2400, 1320);
    chkCatRef = at(check(include, "chkCatRef", "Catalogue Name"), 120, 300, 2160, 285);
    chkShortDesc = at(check(include, "chkShortDesc", "Short description"), 120, 630, 2160, 285);
    at(core::label(include, "lblQuantity", " Quantity"), 120, 960, 2160, 255);
    QGroupBox* prefixes = at(core::group(line, "grpLinePrefixes", "Email Prefixes"), 2580, 270, 1875, 1320);
    // From top to bottom: catalogue name, short description, quantity. shownLayout and showLayout
    // rely on this order, and the spacing of 330 matches the lines of the include group.
    for (int i = 0; i < 3; ++i)
        txtLinePrefix[static_cast<std::size_t>(i)] =
            at(core::box(prefixes, arrayName("txtLinePrefix", i).c_str()), 120, 270 + i * 330, 1635, 315);

    QWidget* materials = at(core::panel(grpEmailBody, "picMaterials"), 60, 7560, 4575, 660);
    at(core::label(materials, "lblMaterials", "Material Choices for components"), 120, 45, 4335, 255);
    ChkMatRef = at(check(materials, "ChkMatRef", "Material Name"), 120, 330, 1980, 285);
    ChkMatDesc = at(check(materials, "ChkMatDesc", "Material Description"), 2160, 330, 2295, 285);

    // toggled is also raised by the button being switched off, hence the test. Unlike clicked, it
    // reacts to setChecked too, so showLayout brings up the right controls by itself.
    connect(OptionsInLine, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionsInLine_Click();
    });
    connect(optionsInBlocks, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optionsInBlocks_Click();
    });
}

// ---------------------------------------------------------------------------
// The layout in the controls

EmailLayout FrmSetUpEmailControl::shownLayout() const
{
    // Besides saving, this supplies the layout that Form_Activate reads into, so a field the
    // reader leaves alone keeps what the window shows.
    EmailLayout l;
    for (std::size_t i = 0; i < AddressCount; ++i)
        l.address[i] = {core::str(AddressTitle[i]), core::str(AddressPrefix[i])};
    l.subject = core::str(txtSubject);
    l.inLine = OptionsInLine->isChecked();
    l.optionAtStart = chkOptionAtStart->isChecked();
    l.noOptionsHeader = core::str(txtNoOptionsHeader);
    // Only the four slot buttons are asked; with "None" chosen none of them is on and 0 remains.
    l.orderOption = 0;
    for (int k = 0; k < OptionCount; ++k)
        if (optOrderOPtion[static_cast<std::size_t>(k)]->isChecked())
            l.orderOption = k + 1;
    for (std::size_t k = 0; k < OptionCount; ++k)
        l.options[k] = {core::str(txtColHeaders[k]), core::str(txtOptionPrompt[k]), core::str(txtEmailOption[k])};
    // No box maps to the diagonal, so a slot excluding itself stays false. Box 4 fills
    // excludes[1][2].
    for (int box = 0; box < 12; ++box)
        l.excludes[static_cast<std::size_t>(excludeRow(box) - 1)][static_cast<std::size_t>(excludeColumn(box) - 1)] =
            chkOptExclude[static_cast<std::size_t>(box)]->isChecked();
    l.catName = chkCatRef->isChecked();
    l.shortDesc = chkShortDesc->isChecked();
    l.catNamePrefix = core::str(txtLinePrefix[0]);
    l.shortDescPrefix = core::str(txtLinePrefix[1]);
    l.quantityPrefix = core::str(txtLinePrefix[2]);
    l.matName = ChkMatRef->isChecked();
    l.matDesc = ChkMatDesc->isChecked();
    l.notePrefix = core::str(TxtNotePrefix);
    l.notePostfix = core::str(TxtNotePostfix);
    l.noteLast = OptNoteLast->isChecked();
    return l;
}

void FrmSetUpEmailControl::showLayout(const EmailLayout& l)
{
    for (std::size_t i = 0; i < AddressCount; ++i) {
        AddressTitle[i]->setText(core::qs(l.address[i].title));
        AddressPrefix[i]->setText(core::qs(l.address[i].prefix));
    }
    txtSubject->setText(core::qs(l.subject));
    (l.inLine ? OptionsInLine : optionsInBlocks)->setChecked(true);
    chkOptionAtStart->setChecked(l.optionAtStart);
    txtNoOptionsHeader->setText(core::qs(l.noOptionsHeader));
    // Slot 2 selects button 1; 0 or a number out of range selects button 4, "None". One button of
    // the group is thus on after each call.
    optOrderOPtion[static_cast<std::size_t>(l.orderOption >= 1 && l.orderOption <= OptionCount ? l.orderOption - 1
                                                                                                 : OptionCount)]
        ->setChecked(true);
    for (std::size_t k = 0; k < OptionCount; ++k) {
        txtColHeaders[k]->setText(core::qs(l.options[k].header));
        txtOptionPrompt[k]->setText(core::qs(l.options[k].prompt));
        txtEmailOption[k]->setText(core::qs(l.options[k].data));
    }
    // Each change here also sets the mirror box, so of two differing marks the later box would
    // win. The layouts shown are symmetric, and the second setting of a pair changes nothing.
    for (int box = 0; box < 12; ++box)
        chkOptExclude[static_cast<std::size_t>(box)]->setChecked(
            l.excludes[static_cast<std::size_t>(excludeRow(box) - 1)][static_cast<std::size_t>(excludeColumn(box) - 1)]);
    chkCatRef->setChecked(l.catName);
    chkShortDesc->setChecked(l.shortDesc);
    txtLinePrefix[0]->setText(core::qs(l.catNamePrefix));
    txtLinePrefix[1]->setText(core::qs(l.shortDescPrefix));
    txtLinePrefix[2]->setText(core::qs(l.quantityPrefix));
    ChkMatRef->setChecked(l.matName);
    ChkMatDesc->setChecked(l.matDesc);
    TxtNotePrefix->setText(core::qs(l.notePrefix));
    TxtNotePostfix->setText(core::qs(l.notePostfix));
    (l.noteLast ? OptNoteLast : OptNoteFirst)->setChecked(true);
}

// ---------------------------------------------------------------------------
// Handlers

void FrmSetUpEmailControl::Form_Activate()
{
    // Starting from the controls matters for the fields that neither the reader nor the defaults
    // set, such as the exclusion marks when there is no file. What the file does contain replaces
    // unsaved edits.
    EmailLayout layout = shownLayout();
    try {
        switch (ReadEmailLayout(DatabasePath, layout)) {
        case EmailRead::Read:
        case EmailRead::NoFile: break;
        case EmailRead::Invalid:
            // The reader has already put the defaults in. They are shown before the message, so
            // the window is up to date while the box is open.
            showLayout(layout);
            ui::msgBox("Invalid Control File", ui::mb::Critical, "Email control");
            return;
        case EmailRead::UnexpectedEnd:
            // What was read before the end is kept, and the fields after it hold what the window
            // showed, so the user can complete the layout and save it.
            showLayout(layout);
            ui::msgBox("Unexpected end of file");
            return;
        }
    } catch (const std::exception& e) {
        // A failed read does not set defaults itself, so they are set here before the error is
        // reported.
        DefaultEmailLayout(layout);
        showLayout(layout);
        core::reportError(e);
        return;
    }
    showLayout(layout);
}

void FrmSetUpEmailControl::TabEmailSetUp_Click()
{
    // Both pages occupy the same rectangle, so exactly one may be visible.
    const bool first = TabEmailSetUp->currentIndex() == 0;
    grpUserAddress->setVisible(first);
    grpEmailBody->setVisible(!first);
}

void FrmSetUpEmailControl::OptionsInLine_Click()
{
    // The control hidden here or in optionsInBlocks_Click keeps its value and still reaches
    // shownLayout. EmailLayoutLines writes the start flag only for the in-line form and the header
    // only for blocks, so the hidden one does not get into the file.
    chkOptionAtStart->show();
    grpNoOptionsHeader->hide();
}

void FrmSetUpEmailControl::optionsInBlocks_Click()
{
    chkOptionAtStart->hide();
    grpNoOptionsHeader->show();
}

bool FrmSetUpEmailControl::checkForColons(const std::string& text)
{
    // The result is true when the text is refused, the opposite sense to textBox_LostFocus.
    if (text.find(':') == std::string::npos)
        return false;
    ui::msgBox("a ':' as part of a tag causes problems with the SMTP mail system\r\n"
               "Do not use as part of tags to identify data in the email");
    return true;
}

bool FrmSetUpEmailControl::textBox_LostFocus(QLineEdit& box)
{
    // A refused box takes the focus back; the box that loses it then is not
    // checked, or two refused boxes would pass the focus to and fro.
    if (checking_)
        return true;
    // Resets the flag on every way out, including an exception; left set, it would switch off all
    // later checks.
    const QScopedValueRollback<bool> checking(checking_, true);
    // Column headers are cleaned rather than refused. They need no length check, as their
    // textChanged handler holds them to one character.
    for (QLineEdit* header : txtColHeaders) {
        if (&box == header) {
            std::string text = core::str(&box);
            core::CleanText(text);
            box.setText(core::qs(text));
            return true;
        }
    }
    if (!core::CheckTextLength(box, &box == txtSubject ? MaxSubjectLength : MaxTextLength))
        return false;
    // Only the address prefixes are tested for a colon. The titles may have one, and the default
    // "Name:" does.
    for (QLineEdit* prefix : AddressPrefix) {
        if (&box == prefix && checkForColons(core::str(&box))) {
            box.setFocus();
            return false;
        }
    }
    return true;
}

void FrmSetUpEmailControl::focusOn(QLineEdit& box, bool onBodyTab)
{
    // The tab goes first: changing it runs TabEmailSetUp_Click, which makes the page visible, and
    // a box on a hidden page cannot take the focus yet.
    if (TabEmailSetUp->currentIndex() != (onBodyTab ? 1 : 0))
        TabEmailSetUp->setCurrentIndex(onBodyTab ? 1 : 0);
    box.setFocus();
}

void FrmSetUpEmailControl::cmdSave_Click()
{
    // Addresses 13 and 14 may stay empty, and a prefix is not required for any line. The first gap
    // found ends the save with the focus on it.
    for (std::size_t i = 0; i < RequiredAddressCount; ++i) {
        if (AddressTitle[i]->text().isEmpty()) {
            ui::msgBox("First 12 Address lines are required", ui::mb::Critical, "Email control");
            focusOn(*AddressTitle[i], false);
            return;
        }
    }
    // A slot without a prompt is passed over even if its other boxes are filled, because
    // EmailLayoutLines does not write it.
    for (std::size_t k = 0; k < OptionCount; ++k) {
        if (txtOptionPrompt[k]->text().isEmpty())
            continue;
        if (txtEmailOption[k]->text().isEmpty() || txtColHeaders[k]->text().isEmpty()) {
            ui::msgBox("Options require Col. Hdr and Email data", ui::mb::Critical, "Email control");
            // With both boxes empty the header comes first; the next attempt to save then leads to
            // the data.
            focusOn(txtColHeaders[k]->text().isEmpty() ? *txtColHeaders[k] : *txtEmailOption[k], true);
            return;
        }
    }
    if (!chkCatRef->isChecked() && !chkShortDesc->isChecked()) {
        ui::msgBox("Select at least one include option", ui::mb::Critical, "Email control");
        return;
    }
    try {
        // A failed write is reported and the window stays open with its contents, so saving can be
        // tried again.
        WriteEmailLayout(DatabasePath, shownLayout());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmSetUpEmailControl::cmdSystemSettings_Click()
{
    // The window is only hidden, so its controls keep their contents.
    hide();
    auto& settingsWindow = core::Form<core::FrmSystemUtils>();
    settingsWindow.show();
    settingsWindow.raise();
}

void FrmSetUpEmailControl::closeEvent(QCloseEvent* event)
{
    // While the program ends the close has to go through; ignoring it would keep the window open
    // and bring the settings window up again.
    if (core::globals().ProgramEnding) {
        event->accept();
        return;
    }
    event->ignore();
    cmdSystemSettings_Click();
}

bool FrmSetUpEmailControl::eventFilter(QObject* watched, QEvent* event)
{
    // The result of the check is not needed here, since a refused prefix has already been given
    // the focus back. Returning false lets the box handle the event itself, which it needs in
    // order to lose the focus properly.
    if (core::isLostFocus(*event))
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            textBox_LostFocus(*box);
    return false;
}

}  // namespace orv::utilities
