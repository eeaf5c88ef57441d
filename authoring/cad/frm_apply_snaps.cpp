// The Snaps tab of the Apply To Drawing window: the snap name panel, the
// line options, the number extension, the snap rules, the orientation
// points and the mirror pairs. The rules live in snapnames.h; the handlers
// here move text between the controls and those functions and show the
// answers.

#include "authoring/cad/frm_apply_records_to_drawing.h"

#include <span>

#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include "authoring/cad/cadbuttons.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::cad {

namespace {

// Background of the number extension's frame: red while chkExtension is ticked and a number is
// handed to snapNameWithNumber, pale green while it is not.
const QColor ExtensionOn(0xFF, 0x00, 0x00);
const QColor ExtensionOff(0xC0, 0xFF, 0xC0);

// Changes only the Window role of the widget's own palette. Auto fill has to be switched on as
// well, since a plain child widget otherwise leaves its background unpainted and the colour would
// not show.
void paintBack(QWidget& w, const QColor& colour)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Window, colour);
    w.setPalette(p);
    w.setAutoFillBackground(true);
}

// The empty string stands for no chosen row, so callers can test the text instead of the index.
std::string textOf(const QComboBox* list)
{
    return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

// The first entry equal to the text (exact comparison), or -1.
int indexOf(const QComboBox* list, const std::string& text)
{
    // Case matters: looking for "a1" does not find a row "A1". Callers pass the result straight to
    // select, where -1 clears the choice.
    return list->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Chooses a row (-1: none) and runs the list's handler, only when the
// choice changes: the box itself reports every choice of no row, changed
// or not, and two lists that follow each other would never stop.
void select(QComboBox* list, int row)
{
    if (list->currentIndex() != row)
        list->setCurrentIndex(row);
}

// Lists change their rows without raising their choice handlers (as a
// list's refill chooses nothing); the row chosen before stays chosen.
void addQuietly(QComboBox* list, const QString& text)
{
    // The blocker lives to the end of the function, so restoring the row is silent too.
    const QSignalBlocker quiet(list);
    // Qt makes the first item added to an empty box the current one. With keep at -1 the box goes
    // back to no choice instead of ending on row 0.
    const int keep = list->currentIndex();
    list->addItem(text);
    list->setCurrentIndex(keep);
}

void clearQuietly(QComboBox* list)
{
    // Without the blocker, clearing a box with a chosen row would report the change to -1 and run
    // its choice handler in the middle of a refill.
    const QSignalBlocker quiet(list);
    list->clear();
}

// Fills parallel lists from the rows, row by row; nothing chosen.
void fillRows(const std::vector<NameRow>& rows, std::span<QComboBox* const> abbrevs,
              std::span<QComboBox* const> descriptions)
{
    // The member pointer picks which text of a row goes into the list. Abbreviation and
    // description lists are filled from the same rows in the same order, so row i of one belongs
    // to row i of the other; the code that makes lists follow each other by row number depends on
    // this.
    auto fill = [&rows](QComboBox* list, std::string NameRow::*text) {
        clearQuietly(list);
        for (const NameRow& r : rows)
            addQuietly(list, core::qs(r.*text));
    };
    for (QComboBox* list : abbrevs)
        fill(list, &NameRow::abbrev);
    for (QComboBox* list : descriptions)
        fill(list, &NameRow::description);
}

// Every handler of the tab: a failure is shown with its description and
// number, and the window stays usable.
template <class F>
auto guarded(F f)
{
    // The handler is copied into the returned function, so it may be a temporary at the connect
    // call. The result takes no arguments, which Qt accepts for signals that carry some, such as
    // currentIndexChanged. Exceptions derived from std::exception end here and do not travel
    // through Qt's event loop.
    return [f] {
        try {
            f();
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    };
}

// Fills a parent widget through a grid that becomes the parent's layout on construction, so the
// parent must not have a layout yet. Widgets and grid belong to the parent by Qt's ownership, so a
// Builder can be a local that goes away once the panel is filled.
class Builder {
public:
    explicit Builder(QWidget* parent) : parent_(parent), grid_(new QGridLayout(parent)) {}
    QGridLayout* grid() { return grid_; }

    template <class W>
    W* add(const char* name, const char* caption, int row, int column, int span = 1)
    {
        W* w = nullptr;
        // A combo box has no constructor that takes a caption, and for a line edit the caption
        // would become its content, so both are made without it. Callers pass "" for these types.
        if constexpr (std::is_same_v<W, QComboBox> || std::is_same_v<W, QLineEdit>)
            w = new W(parent_);
        else
            w = new W(QString::fromUtf8(caption), parent_);
        // Handlers hold no pointers to these controls; they look each one up with ctl by the name
        // given here, so a renamed control must be renamed at its lookups too.
        core::named(w, name);
        grid_->addWidget(w, row, column, 1, span);
        return w;
    }
    // Controls that share one place, only one visible at a time.
    template <class W>
    W* stacked(const char* name, const char* caption, int row, int column, int span = 1)
    {
        // The grid accepts several widgets in one cell and lays them over each other. What the
        // user sees depends on the show and hide calls in the handlers, so whoever shows one
        // control of a cell has to hide the others.
        W* w = add<W>(name, caption, row, column, span);
        ui::markStacked(*w);
        return w;
    }

private:
    QWidget* parent_;
    QGridLayout* grid_;
};

}  // namespace

template <class W>
W* Frm_Apply_Records_to_Drawing::ctl(const char* name) const
{
    // Searches the window's descendants, nested ones included, by object name and type; asking for
    // QWidget finds any kind of control. The name must exist with a type that fits W: the check is
    // a Q_ASSERT, which is compiled out when Qt's debug checks are off.
    W* w = findChild<W*>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

// Creates the controls without connecting them; connectSnaps does that afterwards. The panel must
// already sit below this window in the widget tree, because the last loop finds the lists through
// ctl, which searches from the window.
void Frm_Apply_Records_to_Drawing::buildSnaps(QWidget* panel)
{
    auto* outer = new QHBoxLayout(panel);
    auto* leftColumn = new QVBoxLayout();
    auto* rightColumn = new QVBoxLayout();
    outer->addLayout(leftColumn);
    outer->addLayout(rightColumn);

    // The kind buttons and the name panel.
    auto* names = new QFrame(panel);
    names->setObjectName("SSPanel3");
    names->setFrameShape(QFrame::StyledPanel);
    Builder n(names);
    n.add<QRadioButton>("optPointEntry", "Snap Point", 0, 0);
    n.add<QRadioButton>("optLineEntry", "Snap Line", 0, 1);
    // Rows 1 and 2 each hold three controls in one place: the text box for an entry, the list of
    // points and the list of lines. kindChosen swaps the two lists; openEntry and closeEntry swap
    // lists and text boxes.
    n.stacked<QLineEdit>("txtAbriev", "", 1, 0, 2);
    n.stacked<QComboBox>("lstAbbrievs", "", 1, 0, 2);
    n.stacked<QComboBox>("lstLineAbbrevs", "", 1, 0, 2);
    n.stacked<QLineEdit>("txtNewPointName", "", 2, 0, 2);
    n.stacked<QComboBox>("lstPointNames", "", 2, 0, 2);
    n.stacked<QComboBox>("lstLineNames", "", 2, 0, 2);
    // The buttons of row 3 change with the mode: while browsing it offers Edit Names and New Name,
    // during an entry Update or Add beside Cancel.
    n.stacked<QPushButton>("cmdUpdate", "Update", 3, 0);
    n.stacked<QPushButton>("cmdDoAdd", "Add", 3, 0);
    n.stacked<QPushButton>("cmdEdit", "Edit Names", 3, 0);
    n.stacked<QPushButton>("cmdDoCan", "Cancel", 3, 1);
    n.stacked<QPushButton>("cmdAddName", "New Name", 3, 1);
    n.add<QPushButton>("cmdDelSnapLorP", "Delete Point", 4, 0);
    n.stacked<QPushButton>("cmdSelSnapCircle", "Select Point", 4, 1);
    n.stacked<QPushButton>("cmdLineStart", "Select Start Of Line", 4, 1);
    leftColumn->addWidget(names);

    auto* line = core::group(panel, "grpLineOptions", "");
    Builder l(line);
    l.add<QRadioButton>("optInterval", "Line With Fixed Point", 0, 0, 2);
    l.add<QRadioButton>("optAnyPoint", "Any Point on Line", 1, 0, 2);
    l.add<QLabel>("Label16", "Snap Point Intervals", 2, 0);
    l.add<QLineEdit>("txtInterval", "", 2, 1);
    l.add<QLabel>("Label17", "Offset To 1st Snap Point", 3, 0);
    l.add<QLineEdit>("txtOffset", "", 3, 1);
    // Edit and Cancel of the line options share a cell, while Store has a cell of its own.
    // Starting the edit shows Store and Cancel together, and closeEntry hides both.
    l.stacked<QPushButton>("cmdPedit", "Edit", 4, 0)->setToolTip(QStringLiteral("Edit the line options"));
    l.stacked<QPushButton>("cmdPcancel", "Cancel", 4, 0)->setToolTip(QStringLiteral("Cancel the change"));
    l.add<QPushButton>("cmdPupdate", "Store", 4, 1)->setToolTip(QStringLiteral("Store the line options"));
    leftColumn->addWidget(line);

    auto* extension = core::group(panel, "grpExtension", "");
    Builder e(extension);
    e.add<QCheckBox>("chkExtension", "Num.", 0, 0);
    auto* arrows = new QWidget(extension);
    arrows->setObjectName("ExtensionUpDown");
    auto* ag = new QHBoxLayout(arrows);
    ag->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, arrow] : {std::pair{"ExtensionUp", Qt::UpArrow}, std::pair{"ExtensionDown", Qt::DownArrow}}) {
        auto* b = new QToolButton(arrows);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        ag->addWidget(b);
    }
    e.grid()->addWidget(arrows, 0, 1);
    e.add<QLabel>("lblExtension", "0", 0, 2);
    leftColumn->addWidget(extension);

    // The snap rules.
    auto* ruleButtons = new QWidget(panel);
    auto* rb = new QHBoxLayout(ruleButtons);
    rb->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, caption] : {std::pair{"cmdSnapTo", "Snaps Always"}, std::pair{"cmdSnapOption", "Alternative Snaps"}}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), ruleButtons);
        b->setObjectName(QString::fromLatin1(name));
        rb->addWidget(b);
    }
    leftColumn->addStretch();
    auto* rules = core::group(panel, "grpSnapToPoints", "");
    Builder r(rules);
    r.add<QRadioButton>("optDestPoint", "Snap Point", 0, 0);
    r.add<QRadioButton>("optDestLine", "Snap Line", 0, 1);
    // Row 1 is the destination being chosen, row 2 the alternatives already stored for the source
    // name. Each place holds a point list and a line list, and destKindChosen shows the one for
    // the chosen kind.
    r.stacked<QComboBox>("lstDestAbbrev", "", 1, 0);
    r.stacked<QComboBox>("lstLineDestAbbrev", "", 1, 0);
    r.stacked<QComboBox>("lstDestNames", "", 1, 1);
    r.stacked<QComboBox>("lstLineDestNames", "", 1, 1);
    r.stacked<QComboBox>("lstAltAbbrevs", "", 2, 0);
    r.stacked<QComboBox>("lstAltLineAbbrevs", "", 2, 0);
    r.stacked<QComboBox>("lstAlternatives", "", 2, 1);
    r.stacked<QComboBox>("lstLineAlternatives", "", 2, 1);
    r.add<QPushButton>("cmdDelSnap", "Delete Snap", 3, 0);
    rightColumn->addWidget(ruleButtons);
    rightColumn->addWidget(rules);

    // The orientation points.
    auto* orient = core::group(panel, "grpOrientPoint", "  Orientation Point - Line && Point Snaps");
    Builder o(orient);
    o.stacked<QComboBox>("lstOrientAbbriev", "", 0, 0);
    o.stacked<QLineEdit>("txtOrientAbbriev", "", 0, 0);
    o.stacked<QComboBox>("lstOrientName", "", 0, 1, 2);
    o.stacked<QLineEdit>("txtOrientName", "", 0, 1, 2);
    o.stacked<QPushButton>("cmdNewOrient", "NewName", 1, 0);
    o.stacked<QPushButton>("cmdOrientAdd", "Add", 1, 0);
    o.stacked<QPushButton>("cmdOrientEdit", "Edit Name", 1, 1);
    o.stacked<QPushButton>("cmdOrientUpdate", "Update", 1, 1);
    o.add<QPushButton>("cmdOrientCancel", "Cancel", 1, 2);
    o.add<QPushButton>("cmdOrientSet", "Set", 2, 0);
    o.add<QPushButton>("cmdOrientDel", "Remove", 2, 1);
    o.add<QPushButton>("cmdOrientKill", "Delete Orientation", 2, 2);
    rightColumn->addWidget(orient);

    // The mirror pairs.
    auto* mirrors = core::group(panel, "grpPointMirrors", "");
    Builder m(mirrors);
    // The mirror lists are not stacked by kind like the others. One pair serves both, and
    // SetUpMirrorLists refills it with points or lines whenever the kind changes.
    m.add<QComboBox>("lstMirrorRHAbrvs", "", 0, 0);
    m.add<QComboBox>("lstRHNames", "", 0, 1);
    m.add<QPushButton>("cmdMirrorSet", "SetMirror", 1, 0);
    m.add<QPushButton>("cmdMirrorDel", "DeleteMirror", 1, 1);
    rightColumn->addWidget(mirrors);
    rightColumn->addStretch();

    // Reserves width for ten characters in each list, so that an empty list does not shrink to its
    // arrow and the panel keeps a usable width before a catalogue is read.
    for (const char* name : {"lstAbbrievs", "lstPointNames", "lstLineAbbrevs", "lstLineNames", "lstDestAbbrev",
                             "lstDestNames", "lstLineDestAbbrev", "lstLineDestNames", "lstAltAbbrevs",
                             "lstAlternatives", "lstAltLineAbbrevs", "lstLineAlternatives", "lstOrientAbbriev",
                             "lstOrientName", "lstMirrorRHAbrvs", "lstRHNames"})
        ctl<QComboBox>(name)->setMinimumContentsLength(10);
}

// Ties the controls to their handlers. It needs the controls of buildSnaps, since each helper
// looks its control up by name. Lists, option buttons and the check box also report changes made
// by the program, so setting a choice in one handler runs the next handler at once, inside the
// call.
void Frm_Apply_Records_to_Drawing::connectSnaps()
{
    auto click = [this](const char* name, auto handler) {
        // QAbstractButton covers the push buttons as well as the two arrow tool buttons.
        connect(ctl<QAbstractButton>(name), &QAbstractButton::clicked, this, guarded(handler));
    };
    // Option buttons act only when they become selected.
    auto selected = [this](const char* name, auto handler) {
        // The signal toggled also comes for the button that loses the choice, hence the test. It
        // does not come when a button already chosen is set again; code that needs the handler to
        // run regardless first selects the other button of the pair.
        connect(ctl<QRadioButton>(name), &QRadioButton::toggled, this, [handler](bool on) {
            if (on)
                guarded(handler)();
        });
    };
    auto chosen = [this](const char* name, auto handler) {
        // The signal also comes when code changes the row, unless the list's signals are blocked.
        // This is how select starts a handler and why the quiet helpers exist.
        connect(ctl<QComboBox>(name), &QComboBox::currentIndexChanged, this, guarded(handler));
    };
    auto left = [this](const char* name, auto handler) {
        // Comes on Return as well as when the box loses the focus, so a check may run while the
        // cursor is still in the box.
        connect(ctl<QLineEdit>(name), &QLineEdit::editingFinished, this, guarded(handler));
    };
    // Two lists that follow each other's selection: choosing in `follower`
    // selects the same row of `leader`, which runs the leader's handler.
    auto follows = [this, &chosen](const char* follower, const char* leader) {
        QComboBox* f = ctl<QComboBox>(follower);
        QComboBox* l = ctl<QComboBox>(leader);
        // Choosing row 3 in lstPointNames selects row 3 in lstAbbrievs. That runs pointChosen,
        // which selects row 3 in lstPointNames again; the row is already 3, so select does nothing
        // and the round ends.
        chosen(follower, [f, l] { select(l, f->currentIndex()); });
    };

    selected("optPointEntry", [this] { kindChosen(true); });
    selected("optLineEntry", [this] { kindChosen(false); });
    chosen("lstAbbrievs", [this] { pointChosen(); });
    follows("lstPointNames", "lstAbbrievs");
    chosen("lstLineAbbrevs", [this] { lineChosen(); });
    follows("lstLineNames", "lstLineAbbrevs");
    selected("optInterval", [this] {
        // While a line is only being looked at, lineChosen sets this button to show the stored
        // type although it is disabled. The test keeps the two number boxes closed then; they open
        // only when the user may change the options.
        if (ctl<QWidget>("optInterval")->isEnabled()) {
            ctl<QWidget>("txtInterval")->setEnabled(true);
            ctl<QWidget>("txtOffset")->setEnabled(true);
        }
    });
    selected("optAnyPoint", [this] {
        ctl<QWidget>("txtInterval")->setEnabled(false);
        ctl<QWidget>("txtOffset")->setEnabled(false);
    });
    click("cmdAddName", [this] { openEntry(false); });
    click("cmdEdit", [this] { openEntry(true); });
    click("cmdDoAdd", [this] { cmdDoAddClick(); });
    click("cmdDoCan", [this] { closeEntry(); });
    click("cmdUpdate", [this] { cmdUpdateClick(); });
    click("cmdDelSnapLorP", [this] { cmdDelSnapLorPClick(); });
    // Starts the edit of the chosen line's options. Store later writes to whatever row
    // lstLineAbbrevs holds, so the lists, the kind buttons, the tab strip and Exit are locked
    // until closeEntry opens them again.
    click("cmdPedit", [this] {
        HideSnapPanels();
        ctl<QWidget>("cmdPedit")->hide();
        ctl<QWidget>("cmdPupdate")->show();
        ctl<QWidget>("cmdPcancel")->show();
        for (const char* name : {"optInterval", "optAnyPoint"})
            ctl<QWidget>(name)->setEnabled(true);
        // The option button may have been set while it was disabled, when its handler leaves the
        // boxes alone, so the state of the two boxes is worked out here from the stored choice.
        const bool fixed = ctl<QRadioButton>("optInterval")->isChecked();
        ctl<QWidget>("txtInterval")->setEnabled(fixed);
        ctl<QWidget>("txtOffset")->setEnabled(fixed);
        for (const char* name : {"cmdAddName", "optLineEntry", "optPointEntry", "lstLineAbbrevs", "lstLineNames",
                                 "cmdLineStart", "btnExit"})
            ctl<QWidget>(name)->setEnabled(false);
        tabs_->setEnabled(false);
    });
    click("cmdPupdate", [this] { cmdPupdateClick(); });
    click("cmdPcancel", [this] { cmdPcancelClick(); });
    left("txtAbriev", [this] { abbrevLeft(ctl<QLineEdit>("txtAbriev")); });
    left("txtNewPointName", [this] { core::CheckTextLength(*ctl<QLineEdit>("txtNewPointName"), MaxDescriptionLength); });
    left("txtInterval", [this] { intervalLeft(); });
    left("txtOffset", [this] { offsetLeft(); });
    // Runs on a change of the tick only. resetExtension therefore paints the frame itself, as the
    // box may already be clear.
    connect(ctl<QCheckBox>("chkExtension"), &QCheckBox::toggled, this,
            [this](bool on) { paintBack(*ctl<QWidget>("grpExtension"), on ? ExtensionOn : ExtensionOff); });
    // The label's text is the counter itself: it starts at "0", one click makes it "1". Counting
    // up has no upper limit here.
    click("ExtensionUp", [this] {
        QLabel* l = ctl<QLabel>("lblExtension");
        l->setText(QString::number(l->text().toInt() + 1));
    });
    click("ExtensionDown", [this] {
        QLabel* l = ctl<QLabel>("lblExtension");
        // Stops at 0, so the extension number never becomes negative.
        if (l->text().toInt() > 0)
            l->setText(QString::number(l->text().toInt() - 1));
    });
    click("cmdSelSnapCircle", [this] { selectSnapClick(true); });
    click("cmdLineStart", [this] { selectSnapClick(false); });

    selected("optDestPoint", [this] { destKindChosen(true); });
    selected("optDestLine", [this] { destKindChosen(false); });
    chosen("lstDestAbbrev", [this] { destChosen(true); });
    follows("lstDestNames", "lstDestAbbrev");
    chosen("lstLineDestAbbrev", [this] { destChosen(false); });
    follows("lstLineDestNames", "lstLineDestAbbrev");
    // The two alternative lists follow each other in both directions and have no further handler.
    // The loop ends because select ignores a row that is already chosen.
    follows("lstAltAbbrevs", "lstAlternatives");
    follows("lstAlternatives", "lstAltAbbrevs");
    follows("lstAltLineAbbrevs", "lstLineAlternatives");
    follows("lstLineAlternatives", "lstAltLineAbbrevs");
    // The number is the rule's flags value as stored: 1 makes the destination the one fixed
    // partner, 2 adds it as one of several alternatives. SetUpSnapToPanel makes the same
    // distinction when it reads the rules back.
    click("cmdSnapTo", [this] { snapRuleClick(1); });
    click("cmdSnapOption", [this] { snapRuleClick(2); });
    click("cmdDelSnap", [this] { cmdDelSnapClick(); });

    chosen("lstOrientAbbriev", [this] { orientChosen(); });
    follows("lstOrientName", "lstOrientAbbriev");
    click("cmdNewOrient", [this] { orientEntry(false); });
    click("cmdOrientEdit", [this] { orientEntry(true); });
    click("cmdOrientCancel", [this] { orientEntryEnd(); });
    click("cmdOrientAdd", [this] { cmdOrientAddClick(); });
    click("cmdOrientUpdate", [this] { cmdOrientUpdateClick(); });
    click("cmdOrientSet", [this] { cmdOrientSetClick(); });
    click("cmdOrientDel", [this] { cmdOrientDelClick(); });
    click("cmdOrientKill", [this] { cmdOrientKillClick(); });
    left("txtOrientAbbriev", [this] { abbrevLeft(ctl<QLineEdit>("txtOrientAbbriev")); });
    left("txtOrientName", [this] { core::CheckTextLength(*ctl<QLineEdit>("txtOrientName"), MaxDescriptionLength); });

    chosen("lstMirrorRHAbrvs", [this] { mirrorChosen(); });
    QComboBox* rh = ctl<QComboBox>("lstRHNames");
    QComboBox* rhAbbrevs = ctl<QComboBox>("lstMirrorRHAbrvs");
    // Choosing a description goes through the abbreviation list, so mirrorChosen runs once for
    // either list.
    chosen("lstRHNames", [rh, rhAbbrevs] { select(rhAbbrevs, rh->currentIndex()); });
    click("cmdMirrorSet", [this] { cmdMirrorSetClick(); });
    click("cmdMirrorDel", [this] { cmdMirrorDelClick(); });
}

// The tab's starting state: points on both sides, no entry open, and in each shared place the
// controls of the other modes hidden. The line options start disabled and open only for an entry
// or an edit.
void Frm_Apply_Records_to_Drawing::loadSnaps()
{
    ctl<QRadioButton>("optPointEntry")->setChecked(true);
    ctl<QRadioButton>("optDestPoint")->setChecked(true);
    ctl<QWidget>("cmdSelSnapCircle")->show();
    ctl<QRadioButton>("optInterval")->setChecked(true);
    for (const char* name : {"cmdDoAdd", "cmdDoCan", "cmdUpdate", "cmdLineStart", "txtAbriev", "txtNewPointName",
                             "grpLineOptions", "lstLineAbbrevs", "lstLineNames", "lstLineDestAbbrev",
                             "lstLineDestNames", "lstAltAbbrevs", "lstAlternatives", "lstAltLineAbbrevs",
                             "lstLineAlternatives", "cmdPupdate", "cmdPcancel", "txtOrientAbbriev", "txtOrientName",
                             "cmdOrientAdd", "cmdOrientUpdate", "cmdOrientCancel"})
        ctl<QWidget>(name)->hide();
    ctl<QWidget>("cmdEdit")->setEnabled(true);
    ctl<QWidget>("optInterval")->setEnabled(false);
    ctl<QWidget>("optAnyPoint")->setEnabled(false);
    resetExtension();
}

// Puts the number extension back to unticked, 0 and green.
void Frm_Apply_Records_to_Drawing::resetExtension()
{
    ctl<QCheckBox>("chkExtension")->setChecked(false);
    ctl<QLabel>("lblExtension")->setText(QStringLiteral("0"));
    // Painted here and not left to the tick's handler, which does not run when the box was already
    // clear, as on the first call.
    paintBack(*ctl<QWidget>("grpExtension"), ExtensionOff);
}

void Frm_Apply_Records_to_Drawing::activateSnaps()
{
    // After the lists: the kind buttons, then every entry back to browsing.
    ctl<QRadioButton>("optLineEntry")->setChecked(true);
    // Choosing line first and point second makes both buttons change, so kindChosen runs for point
    // even when point was chosen before. The tab thus ends on points with controls that match the
    // refilled lists.
    ctl<QRadioButton>("optPointEntry")->setChecked(true);
    // Comes after the kind buttons, since their handlers may show controls again; a line still
    // chosen, for example, brings cmdPedit back through lineChosen's state. Entries left open by
    // an earlier visit are closed here.
    for (const char* name : {"cmdPupdate", "cmdPcancel", "cmdPedit", "txtAbriev", "txtNewPointName",
                             "txtOrientAbbriev", "txtOrientName", "cmdOrientCancel", "cmdOrientUpdate", "cmdOrientAdd"})
        ctl<QWidget>(name)->hide();
    for (const char* name : {"lstOrientAbbriev", "lstOrientName", "cmdNewOrient", "cmdOrientEdit"})
        ctl<QWidget>(name)->show();
    // These wait for a choice: the orientation buttons are enabled by orientSetUp or orientChosen,
    // the number boxes by an entry or an edit of a line.
    for (const char* name : {"txtInterval", "txtOffset", "cmdOrientKill", "cmdOrientSet", "cmdOrientDel"})
        ctl<QWidget>(name)->setEnabled(false);
}

// --- Lists.

// Refills the lists of one kind: the name panel's pair and the rule
// frame's destination pair; nothing chosen afterwards.
void Frm_Apply_Records_to_Drawing::setupNameLists(bool point)
{
    // Index 0 is the name panel's list, index 1 the destination list of the rule frame. Both get
    // the same rows, because a destination is picked from the same dictionary as a source of that
    // kind.
    QComboBox* abbrevs[] = {ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs"),
                            ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev")};
    QComboBox* descriptions[] = {ctl<QComboBox>(point ? "lstPointNames" : "lstLineNames"),
                                 ctl<QComboBox>(point ? "lstDestNames" : "lstLineDestNames")};
    // Alternatives belong to a chosen source name, and after the refill none is chosen.
    for (const char* name : {point ? "lstAltAbbrevs" : "lstAltLineAbbrevs",
                             point ? "lstAlternatives" : "lstLineAlternatives"}) {
        clearQuietly(ctl<QComboBox>(name));
        ctl<QWidget>(name)->hide();
    }
    // The refill is quiet, so no choice handler runs to disable what depends on a chosen name; it
    // has to be done here.
    for (const char* name : {point ? "cmdSelSnapCircle" : "cmdLineStart", "cmdSnapTo", "cmdSnapOption",
                             point ? "lstDestNames" : "lstLineDestNames", point ? "lstDestAbbrev" : "lstLineDestAbbrev",
                             "cmdDelSnap"})
        ctl<QWidget>(name)->setEnabled(false);
    // With no catalogue open the rows stay empty and the lists are emptied, so no names of a
    // closed catalogue remain.
    std::vector<NameRow> rows;
    if (core::catDb().isOpen())
        rows = nameRows(core::catDb(), point ? Dictionary::Points : Dictionary::Lines);
    fillRows(rows, abbrevs, descriptions);
}

void Frm_Apply_Records_to_Drawing::setupPointLists()
{
    setupNameLists(true);
    // No partner is on display any more, so the next pick in the mirror lists counts as the user's
    // and may enable the Set button.
    MirrorPairShown = false;
    for (const char* name : {"cmdMirrorDel", "cmdMirrorSet", "lstMirrorRHAbrvs", "lstRHNames"})
        ctl<QWidget>(name)->setEnabled(false);
}

void Frm_Apply_Records_to_Drawing::setupLineLists()
{
    setupNameLists(false);
}

void Frm_Apply_Records_to_Drawing::SetUpOrientLists()
{
    // Without a catalogue the lists keep their present rows, unlike setupNameLists, which empties
    // them.
    if (!core::globals().CatalogueOpen || !core::catDb().isOpen())
        return;
    // The refill drops the chosen row without running orientChosen, so the button for editing the
    // chosen name is disabled here.
    ctl<QWidget>("cmdOrientEdit")->setEnabled(false);
    QComboBox* abbrevs[] = {ctl<QComboBox>("lstOrientAbbriev")};
    QComboBox* descriptions[] = {ctl<QComboBox>("lstOrientName")};
    fillRows(nameRows(core::catDb(), Dictionary::Orients), abbrevs, descriptions);
}

void Frm_Apply_Records_to_Drawing::SetUpMirrorLists()
{
    if (!core::globals().CatalogueOpen || !core::catDb().isOpen())
        return;
    // The candidates are names of the same kind as the source: points for a point, lines for a
    // line. The refill leaves no row chosen, so a caller that has a name chosen calls
    // ShowMirrorPartner afterwards to bring its partner back.
    const bool point = ctl<QRadioButton>("optPointEntry")->isChecked();
    QComboBox* abbrevs[] = {ctl<QComboBox>("lstMirrorRHAbrvs")};
    QComboBox* descriptions[] = {ctl<QComboBox>("lstRHNames")};
    fillRows(nameRows(core::catDb(), point ? Dictionary::Points : Dictionary::Lines), abbrevs, descriptions);
}

// --- Choosing.

// The chosen row of the point or the line list, by the kind button.
std::optional<SnapRef> Frm_Apply_Records_to_Drawing::chosenIn(const char* pointOption, const char* pointList,
                                                              const char* lineList) const
{
    // The kind button decides which list counts. The hidden list of the other kind may still have
    // a chosen row, and that row is ignored.
    const bool point = ctl<QRadioButton>(pointOption)->isChecked();
    const QComboBox* list = ctl<QComboBox>(point ? pointList : lineList);
    if (list->currentIndex() < 0)
        return std::nullopt;
    return SnapRef{textOf(list), point ? SnapKind::Point : SnapKind::Line};
}

// The name the tab is working on: rules, orientation, mirror and delete all start from it. No
// value means nothing is chosen, and the handlers then do nothing.
std::optional<SnapRef> Frm_Apply_Records_to_Drawing::chosenSource() const
{
    return chosenIn("optPointEntry", "lstAbbrievs", "lstLineAbbrevs");
}

// The destination's kind has its own button, so a point can be given a line as destination and the
// other way round.
std::optional<SnapRef> Frm_Apply_Records_to_Drawing::chosenDest() const
{
    return chosenIn("optDestPoint", "lstDestAbbrev", "lstLineDestAbbrev");
}

// The alternatives are split by the destination's kind, not the source's, so this reads
// optDestPoint as chosenDest does.
std::optional<SnapRef> Frm_Apply_Records_to_Drawing::chosenAlternative() const
{
    return chosenIn("optDestPoint", "lstAltAbbrevs", "lstAltLineAbbrevs");
}

// Switches the name panel between points and lines and brings the rest of the tab in line with the
// name chosen in that kind's list. Each list keeps its row while hidden, so going back to a kind
// returns to its former name.
void Frm_Apply_Records_to_Drawing::kindChosen(bool point)
{
    ctl<QWidget>("cmdLineStart")->setVisible(!point);
    ctl<QWidget>("cmdSelSnapCircle")->setVisible(point);
    ctl<QWidget>("grpLineOptions")->setVisible(!point);
    for (const char* name : {"lstLineAbbrevs", "lstLineNames"})
        ctl<QWidget>(name)->setVisible(!point);
    for (const char* name : {"lstAbbrievs", "lstPointNames"})
        ctl<QWidget>(name)->setVisible(point);
    const QComboBox* list = ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs");
    const bool named = list->currentIndex() >= 0;
    if (!named) {
        for (const char* name : {"lstAltAbbrevs", "lstAlternatives", "lstAltLineAbbrevs", "lstLineAlternatives"})
            ctl<QWidget>(name)->hide();
        ctl<QWidget>("cmdEdit")->setEnabled(false);
    } else {
        // Rebuilds the rule frame and the orientation for this name, since both still show those
        // of the other kind's name.
        SetUpSnapToPanel(textOf(list), point ? "P" : "L");
        // Building the panel may select a stored destination, which runs destChosen and enables
        // the rule buttons. They are disabled afterwards, because that destination is already
        // stored; a new choice by the user enables them again.
        ctl<QWidget>("cmdSnapOption")->setEnabled(false);
        ctl<QWidget>("cmdSnapTo")->setEnabled(false);
        ctl<QWidget>("cmdEdit")->setEnabled(true);
    }
    // The candidates must be of the new kind before ShowMirrorPartner looks for the partner in
    // them.
    SetUpMirrorLists();
    if (named)
        ShowMirrorPartner();
    ctl<QWidget>("cmdDelSnapLorP")->setEnabled(named);
    ctl<QPushButton>("cmdDelSnapLorP")->setText(point ? QStringLiteral("Delete Point") : QStringLiteral("Delete Line"));
}

// Runs for every change of the chosen point, whether by the user or by select. It first clears
// what belongs to the former point and then builds the rules, orientation and mirror of the new
// one.
void Frm_Apply_Records_to_Drawing::pointChosen()
{
    QComboBox* abbrevs = ctl<QComboBox>("lstAbbrievs");
    // The former point's destination goes first, so that it cannot be taken for this point's. If
    // this point has a fixed destination, SetUpSnapToPanel selects it again.
    select(ctl<QComboBox>("lstDestAbbrev"), -1);
    select(ctl<QComboBox>("lstPointNames"), abbrevs->currentIndex());
    clearQuietly(ctl<QComboBox>("lstAltAbbrevs"));
    clearQuietly(ctl<QComboBox>("lstAlternatives"));
    // The lists may be locked by a fixed rule of the former point or by a refill. They are opened
    // here, and SetUpSnapToPanel locks the right pair again if the new point has such a rule.
    for (const char* name : {"lstDestNames", "lstDestAbbrev", "lstLineDestNames", "lstLineDestAbbrev"})
        ctl<QWidget>(name)->setEnabled(true);
    // With no row the former point's data is cleared and nothing is read from the catalogue.
    if (abbrevs->currentIndex() < 0)
        return;
    SetUpSnapToPanel(textOf(abbrevs), "P");
    // Must follow SetUpSnapToPanel, which can enable both buttons through destChosen while it
    // shows a stored destination.
    ctl<QWidget>("cmdSnapOption")->setEnabled(false);
    ctl<QWidget>("cmdSnapTo")->setEnabled(false);
    ctl<QWidget>("cmdEdit")->setEnabled(true);
    ShowMirrorPartner();
    ctl<QWidget>("cmdDelSnapLorP")->setEnabled(true);
    ctl<QWidget>("cmdSelSnapCircle")->setEnabled(true);
}

// The line counterpart of pointChosen, which also reads the stored line options. cmdPcancelClick
// calls it directly to read the options again while the row stays the same.
void Frm_Apply_Records_to_Drawing::lineChosen()
{
    QComboBox* abbrevs = ctl<QComboBox>("lstLineAbbrevs");
    select(ctl<QComboBox>("lstLineDestAbbrev"), -1);
    select(ctl<QComboBox>("lstLineNames"), abbrevs->currentIndex());
    clearQuietly(ctl<QComboBox>("lstAltLineAbbrevs"));
    clearQuietly(ctl<QComboBox>("lstLineAlternatives"));
    for (const char* name : {"lstDestNames", "lstDestAbbrev", "lstLineDestNames", "lstLineDestAbbrev"})
        ctl<QWidget>(name)->setEnabled(true);
    if (abbrevs->currentIndex() < 0)
        return;
    const std::string line = textOf(abbrevs);
    SetUpSnapToPanel(line, "L");
    ctl<QWidget>("cmdSnapOption")->setEnabled(false);
    ctl<QWidget>("cmdSnapTo")->setEnabled(false);
    const std::optional<LineOptions> options = lineOptions(core::catDb(), line);
    if (!options)
        return;
    // Type 2 is the line with a fixed point, the one type that has an interval and an offset. Any
    // other type is shown as any point on the line, with both boxes empty.
    if (options->type == 2) {
        ctl<QRadioButton>("optInterval")->setChecked(true);
        ctl<QLineEdit>("txtInterval")->setText(QString::number(options->interval));
        ctl<QLineEdit>("txtOffset")->setText(QString::number(options->offset));
    } else {
        ctl<QRadioButton>("optAnyPoint")->setChecked(true);
        ctl<QLineEdit>("txtInterval")->clear();
        ctl<QLineEdit>("txtOffset")->clear();
    }
    // Reached only when the line's options were found, so the edit of options is offered only when
    // there is something to edit.
    ctl<QWidget>("cmdPedit")->show();
    ctl<QWidget>("cmdEdit")->setEnabled(true);
    ShowMirrorPartner();
    ctl<QWidget>("cmdDelSnapLorP")->setEnabled(true);
    ctl<QWidget>("cmdLineStart")->setEnabled(true);
}

// --- Entries.

void Frm_Apply_Records_to_Drawing::HideSnapPanels()
{
    for (const char* name : {"grpSnapToPoints", "grpPointMirrors", "grpOrientPoint"})
        ctl<QWidget>(name)->hide();
    // destChosen enables these buttons for a chosen destination, so an enabled one points to a
    // choice not stored as a rule. Clearing the row runs destChosen, which disables both.
    if (ctl<QWidget>("cmdSnapOption")->isEnabled() || ctl<QWidget>("cmdSnapTo")->isEnabled())
        select(ctl<QComboBox>("lstLineDestAbbrev"), -1);
    ctl<QWidget>("cmdSnapTo")->setEnabled(false);
    ctl<QWidget>("cmdSnapOption")->setEnabled(false);
}

// Turns the name panel into an entry form, for a new name or for the chosen one. The text boxes
// take the place of the lists, but the lists keep their row, from which cmdUpdateClick reads the
// old abbreviation.
void Frm_Apply_Records_to_Drawing::openEntry(bool edit)
{
    const bool point = ctl<QRadioButton>("optPointEntry")->isChecked();
    QLineEdit* abbrev = ctl<QLineEdit>("txtAbriev");
    QLineEdit* description = ctl<QLineEdit>("txtNewPointName");
    if (edit) {
        abbrev->setText(ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs")->currentText());
        description->setText(ctl<QComboBox>(point ? "lstPointNames" : "lstLineNames")->currentText());
    } else {
        abbrev->clear();
        description->clear();
    }
    HideSnapPanels();
    // Both confirm buttons are hidden here and the right one is shown below, so Add and Update,
    // which share a cell, cannot be visible together.
    for (const char* name : {"cmdAddName", "cmdEdit", "cmdSelSnapCircle", "cmdLineStart", "lstAbbrievs",
                             "lstPointNames", "lstLineAbbrevs", "lstLineNames", "cmdPedit", "cmdDoAdd", "cmdUpdate"})
        ctl<QWidget>(name)->hide();
    abbrev->show();
    description->show();
    ctl<QWidget>(edit ? "cmdUpdate" : "cmdDoAdd")->show();
    ctl<QWidget>("cmdDoCan")->show();
    // Matters for lines. For a point the group with these options is hidden, so enabling them has
    // no visible effect.
    ctl<QWidget>("optInterval")->setEnabled(true);
    ctl<QWidget>("optAnyPoint")->setEnabled(true);
    // A new line must not take over the numbers of the line last shown, so both boxes are emptied
    // and opened. For a renamed line the stored numbers stay in the boxes, and cmdUpdateClick
    // passes them on.
    if (!edit && !point && ctl<QRadioButton>("optInterval")->isChecked()) {
        for (const char* name : {"txtInterval", "txtOffset"}) {
            ctl<QLineEdit>(name)->setEnabled(true);
            ctl<QLineEdit>(name)->clear();
        }
    }
    // The kind is read again from its button when the entry is confirmed, so it must not change in
    // between. Tabs and Exit are locked for the same time, which leaves the confirm button and
    // Cancel as the ways out; closeEntry unlocks them.
    tabs_->setEnabled(false);
    for (const char* name : {"btnExit", "optPointEntry", "optLineEntry"})
        ctl<QWidget>(name)->setEnabled(false);
}

// Ends both modes that lock the tab, the name entry and the edit of line options, and so undoes
// what either of them hid or disabled. It writes nothing, which is why it also serves as the
// Cancel button's handler.
void Frm_Apply_Records_to_Drawing::closeEntry()
{
    const bool point = ctl<QRadioButton>("optPointEntry")->isChecked();
    for (const char* name : {"txtAbriev", "txtNewPointName", "cmdDoAdd", "cmdUpdate", "cmdDoCan", "cmdPupdate",
                             "cmdPcancel"})
        ctl<QWidget>(name)->hide();
    for (const char* name : {"cmdAddName", "cmdEdit", "grpSnapToPoints", "grpPointMirrors", "grpOrientPoint"})
        ctl<QWidget>(name)->show();
    // Only the lists of the current kind come back. The others share their place and have to stay
    // hidden.
    for (const char* name : {point ? "lstAbbrievs" : "lstLineAbbrevs", point ? "lstPointNames" : "lstLineNames",
                             point ? "cmdSelSnapCircle" : "cmdLineStart"})
        ctl<QWidget>(name)->show();
    if (!point && ctl<QComboBox>("lstLineAbbrevs")->currentIndex() >= 0)
        ctl<QWidget>("cmdPedit")->show();
    for (const char* name : {"optInterval", "optAnyPoint", "txtInterval", "txtOffset"})
        ctl<QWidget>(name)->setEnabled(false);
    tabs_->setEnabled(true);
    for (const char* name : {"btnExit", "optPointEntry", "optLineEntry", "cmdAddName", "lstLineAbbrevs",
                             "lstLineNames"})
        ctl<QWidget>(name)->setEnabled(true);
    // The edit of options disabled this button. It comes back only with a line chosen, as it hands
    // that line's name to the CAD program.
    if (!point)
        ctl<QWidget>("cmdLineStart")->setEnabled(ctl<QComboBox>("lstLineAbbrevs")->currentIndex() >= 0);
}

// Shows the refusal of a new name's checks; false for none.
bool Frm_Apply_Records_to_Drawing::entryRefused(SnapNameProblem problem, QLineEdit* description,
                                                QLineEdit* interval)
{
    // A refusal returns true and the caller leaves its entry open with the typed text, so the user
    // can correct it. A caller may pass null for a box it does not have, provided the checks it
    // ran cannot report a problem that uses this box.
    switch (problem) {
    case SnapNameProblem::None:
        return false;
    case SnapNameProblem::AbbrevRequired: ui::msgBox("Abbrievation Required"); break;
    case SnapNameProblem::AbbrevTooLong: ui::msgBox("Maximum 10 characters for the Abbrievation"); break;
    case SnapNameProblem::AbbrevHasSpace: ui::msgBox("Space Not Allowed In Abbrievation"); break;
    case SnapNameProblem::DescriptionRequired: ui::msgBox("Description Required"); break;
    case SnapNameProblem::DescriptionTooLong:
        core::CheckTextLength(*description, MaxDescriptionLength);
        description->setFocus();
        break;
    case SnapNameProblem::IntervalNotNumeric:
        ui::msgBox("Must Be A Numeric Value", ui::mb::OKOnly | ui::mb::Exclamation, "Line Interval Value");
        interval->clear();
        interval->setFocus();
        break;
    case SnapNameProblem::IntervalZero:
        ui::msgBox("Interval Value must be non ZERO");
        interval->clear();
        interval->setFocus();
        break;
    case SnapNameProblem::Duplicate:
        // Orientation entries pass no interval box, and this is how they are told apart here: they
        // get the text for points whatever kind is chosen above.
        ui::msgBox(ctl<QRadioButton>("optPointEntry")->isChecked() || !interval ? "Duplicate Abbreviation in Points"
                                                                                : "Duplicate Abbreviation in Lines");
        break;
    }
    return true;
}

// Stores the typed name. The checks and the insert are one call, so on a refusal the lists and the
// open entry stay as they are.
void Frm_Apply_Records_to_Drawing::cmdDoAddClick()
{
    const bool point = ctl<QRadioButton>("optPointEntry")->isChecked();
    SnapNameEntry entry;
    entry.abbrev = core::str(ctl<QLineEdit>("txtAbriev"));
    entry.description = core::str(ctl<QLineEdit>("txtNewPointName"));
    entry.kind = point ? SnapKind::Point : SnapKind::Line;
    entry.fixedPoint = ctl<QRadioButton>("optInterval")->isChecked();
    entry.interval = core::str(ctl<QLineEdit>("txtInterval"));
    entry.offset = core::str(ctl<QLineEdit>("txtOffset"));
    if (entryRefused(addSnapName(core::catDb(), entry), ctl<QLineEdit>("txtNewPointName"),
                     ctl<QLineEdit>("txtInterval")))
        return;
    // Refills both places that list this kind, the name panel and the destinations, because a new
    // name can be a destination at once.
    if (point)
        setupPointLists();
    else
        setupLineLists();
    // The new name is also a candidate for mirror pairs, so that list is read again before a
    // partner is looked up in it.
    SetUpMirrorLists();
    QComboBox* list = ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs");
    // The refill left no row chosen, so this is a change and runs pointChosen or lineChosen for
    // the new name.
    select(list, indexOf(list, entry.abbrev));
    ShowMirrorPartner();
    // Closing comes last, so the line option controls end up locked whatever the choice handlers
    // did with them.
    closeEntry();
}

// Confirms an edited name. If only the description differs, the row is corrected in place; a
// changed abbreviation is a rename, which needs the user's consent and a refill. Answering No to
// that question closes the entry with nothing written.
void Frm_Apply_Records_to_Drawing::cmdUpdateClick()
{
    const bool point = ctl<QRadioButton>("optPointEntry")->isChecked();
    QLineEdit* abbrev = ctl<QLineEdit>("txtAbriev");
    QLineEdit* description = ctl<QLineEdit>("txtNewPointName");
    if (description->text().isEmpty()) {
        ui::msgBox("Description Required");
        return;
    }
    QComboBox* abbrevs = ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs");
    // The abbreviation under which the name is stored. The hidden list still has the row chosen
    // when the entry was opened.
    const std::string old = textOf(abbrevs);
    if (core::str(abbrev) == old) {
        if (!core::CheckTextLength(*description, MaxDescriptionLength))
            return;
        // Only the description is written on this path; changed line options go through
        // cmdPupdateClick instead. The list shows the new text only if the store reports success.
        if (setSnapDescription(core::catDb(), {old, point ? SnapKind::Point : SnapKind::Line}, core::str(description)))
            ctl<QComboBox>(point ? "lstPointNames" : "lstLineNames")
                ->setItemText(abbrevs->currentIndex(), description->text());
    } else if (ConfirmAbbrevChange()) {
        SnapNameEntry entry;
        entry.abbrev = core::str(abbrev);
        entry.description = core::str(description);
        entry.kind = point ? SnapKind::Point : SnapKind::Line;
        entry.fixedPoint = ctl<QRadioButton>("optInterval")->isChecked();
        entry.interval = core::str(ctl<QLineEdit>("txtInterval"));
        entry.offset = core::str(ctl<QLineEdit>("txtOffset"));
        if (entryRefused(renameSnapName(core::catDb(), old, entry), description, ctl<QLineEdit>("txtInterval")))
            return;
        if (point)
            setupPointLists();
        else
            setupLineLists();
        // The refill dropped the choice, so the name is looked up under its new abbreviation and
        // chosen again, which also rebuilds the rule frame.
        select(abbrevs, indexOf(abbrevs, entry.abbrev));
    }
    closeEntry();
}

// Deletes the chosen name unless products use it. In that case the uses are passed to SetDelSnaps
// to be listed, and the catalogue is not changed.
void Frm_Apply_Records_to_Drawing::cmdDelSnapLorPClick()
{
    const std::optional<SnapRef> name = chosenSource();
    if (!name)
        return;
    const bool point = name->kind == SnapKind::Point;
    dao::Recordset uses = snapUses(core::catDb(), *name);
    if (!uses.eof()) {
        ui::msgBox(point ? "Point In Use In Products\r\nCan't delete it" : "Line In Use In Products\r\nCan't delete it",
                   ui::mb::OKOnly | ui::mb::Critical, point ? "Delete Of Point" : "Delete Of Line");
        // The record set is handed on still open, because it is passed by reference with its rows
        // not yet read.
        SetDelSnaps(uses, 1);
        return;
    }
    // The query is finished before the delete below changes the catalogue.
    uses.close();
    ctl<QWidget>(point ? "cmdSelSnapCircle" : "cmdLineStart")->setEnabled(false);
    MirrorPairShown = true;  // the cleared selection leaves the buttons
    select(ctl<QComboBox>("lstMirrorRHAbrvs"), -1);
    MirrorPairShown = false;
    for (const char* n : {"lstMirrorRHAbrvs", "lstRHNames", "cmdMirrorSet", "cmdMirrorDel", "cmdEdit"})
        ctl<QWidget>(n)->setEnabled(false);
    deleteSnapName(core::catDb(), *name);
    if (point)
        setupPointLists();
    else
        setupLineLists();
    // setupNameLists clears the alternatives of its own kind only. The deleted name may have had
    // alternatives of the other kind as well, for example lines for a point, so these are cleared
    // here.
    for (const char* n : {point ? "lstAltLineAbbrevs" : "lstAltAbbrevs", point ? "lstLineAlternatives" : "lstAlternatives"}) {
        clearQuietly(ctl<QComboBox>(n));
        ctl<QWidget>(n)->hide();
    }
    // For the same reason the other kind's destination loses its row; the refill has already
    // dropped the one of this kind.
    select(ctl<QComboBox>(point ? "lstLineDestAbbrev" : "lstDestAbbrev"), -1);
}

// Stores the options of the chosen line. A refusal leaves the edit open, with the interval box as
// the place to correct; there is no description box to pass.
void Frm_Apply_Records_to_Drawing::cmdPupdateClick()
{
    const std::string line = textOf(ctl<QComboBox>("lstLineAbbrevs"));
    const SnapNameProblem p = updateLineOptions(core::catDb(), line, ctl<QRadioButton>("optInterval")->isChecked(),
                                                core::str(ctl<QLineEdit>("txtInterval")),
                                                core::str(ctl<QLineEdit>("txtOffset")));
    if (entryRefused(p, nullptr, ctl<QLineEdit>("txtInterval")))
        return;
    // After storing, the way out is the same as for Cancel: lineChosen reads the options from the
    // catalogue, so the boxes show what was stored and not what was typed.
    cmdPcancelClick();
}

// Leaves the edit of the options and drops unsaved text.
void Frm_Apply_Records_to_Drawing::cmdPcancelClick()
{
    closeEntry();
    ctl<QWidget>("cmdPedit")->show();
    // The chosen row has not changed, so select would not run the handler. The direct call puts
    // the stored type, interval and offset back into the controls.
    lineChosen();
}

// Shared by the abbreviation boxes for snap names and for orientation points. The length is
// checked first, and a text that fails it is not tested against the reserved name.
void Frm_Apply_Records_to_Drawing::abbrevLeft(QLineEdit* box)
{
    if (!core::CheckTextLength(*box, MaxAbbrevLength))
        return;
    if (reservedAbbrev(core::str(box))) {
        ui::msgBox("'ERROR' is Reserved for Special Purposes\r\nUse a different Abbrievation");
        box->clear();
        box->setFocus();
    }
}

void Frm_Apply_Records_to_Drawing::intervalLeft()
{
    QLineEdit* box = ctl<QLineEdit>("txtInterval");
    // The number counts only for a line with a fixed point, so with any point on the line the box
    // may hold anything.
    if (numberValue(core::str(box)) || ctl<QRadioButton>("optAnyPoint")->isChecked())
        return;
    ui::msgBox("Must Be A Numeric Value", ui::mb::OKOnly | ui::mb::Exclamation, "Line Interval Value");
    box->clear();
    box->setFocus();
}

void Frm_Apply_Records_to_Drawing::offsetLeft()
{
    QLineEdit* box = ctl<QLineEdit>("txtOffset");
    // The offset is optional: an empty box passes here, while the interval box makes no such
    // exception.
    if (box->text().isEmpty() || numberValue(core::str(box)))
        return;
    ui::msgBox("Must Be A Numeric Value", ui::mb::OKOnly | ui::mb::Exclamation, "Line start offset Value");
    box->clear();
    box->setFocus();
}

// Hands the chosen snap name to the CAD program so that it can be placed in the drawing. The name
// and, if there is one, the orientation point go into the shared link state first; the command
// code that releases the waiting client comes last.
void Frm_Apply_Records_to_Drawing::selectSnapClick(bool point)
{
    if (ctl<QComboBox>(point ? "lstPointNames" : "lstLineNames")->currentText().isEmpty()) {
        ui::msgBox(point ? "Select A point Name First" : "Select A Line Name First");
        return;
    }
    core::CadLinkState& link = core::cadLink();
    // The number label is read in any case, but the tick decides whether it is meant to be used,
    // and both are passed on.
    link.CadSnapName = snapNameWithNumber(textOf(ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs")),
                                          ctl<QCheckBox>("chkExtension")->isChecked(),
                                          ctl<QLabel>("lblExtension")->text().toInt());
    HideCadButtons();
    // HideCadButtons applies to the hand-over buttons in general; the pressed one is shown again.
    ctl<QWidget>(point ? "cmdSelSnapCircle" : "cmdLineStart")->show();
    // Has to run before the release: it fills CadPointOrient, and its answer selects the command
    // code.
    const bool oriented = GetSnapOrientation();
    // The code tells kind and orientation apart: a point gives 31, or 33 with an orientation
    // point; a line gives 32, or 34 with one.
    core::ReleaseCadWait(point ? (oriented ? 33 : 31) : (oriented ? 34 : 32));
}

// --- Snap rules.

void Frm_Apply_Records_to_Drawing::SetUpSnapToPanel(const std::string& abbrev, const std::string& kind)
{
    // Shows the stored snap rules of one source name in the rule frame, then its orientation.
    // There are three cases: no rule, one fixed destination, or a set of alternatives. The kind is
    // "P" for a point; any other text is taken as a line.
    const char* alternatives[] = {"lstAltAbbrevs", "lstAlternatives", "lstAltLineAbbrevs", "lstLineAlternatives"};
    for (const char* name : alternatives)
        clearQuietly(ctl<QComboBox>(name));
    const SnapRef source{abbrev, kind == "P" ? SnapKind::Point : SnapKind::Line};
    const std::vector<SnapRule> rules = snapRules(core::catDb(), source);
    if (rules.empty()) {
        for (const char* name : alternatives)
            ctl<QWidget>(name)->hide();
        // Both kinds lose their destination and both kind buttons are opened, so the user can
        // freely choose a first destination.
        select(ctl<QComboBox>("lstLineDestAbbrev"), -1);
        select(ctl<QComboBox>("lstDestAbbrev"), -1);
        ctl<QWidget>("optDestLine")->setEnabled(true);
        ctl<QWidget>("optDestPoint")->setEnabled(true);
    } else {
        for (const char* name : {"cmdSnapTo", "cmdSnapOption", "txtInterval", "txtOffset"})
            ctl<QWidget>(name)->setEnabled(false);
        const SnapRule& first = rules.front();
        // The first rule decides the case. Flags 1 means one fixed destination, and further rules
        // are not looked at; any other value treats all rules as alternatives.
        if (first.flags == 1) {
            for (const char* name : alternatives)
                ctl<QWidget>(name)->hide();
            const bool point = first.dest.kind == SnapKind::Point;
            QComboBox* list = ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev");
            // Selecting the row runs destChosen, which enables the rule buttons. The callers
            // disable them again after this method returns.
            select(list, indexOf(list, first.dest.abbrev));
            ctl<QWidget>(point ? "lstDestNames" : "lstLineDestNames")->setEnabled(false);
            list->setEnabled(false);
            ctl<QRadioButton>(point ? "optDestPoint" : "optDestLine")->setChecked(true);
            // With a fixed destination nothing can be added, so kind and lists stay locked until
            // cmdDelSnapClick removes the rule.
            ctl<QWidget>("optDestPoint")->setEnabled(false);
            ctl<QWidget>("optDestLine")->setEnabled(false);
        } else {
            for (const SnapRule& rule : rules) {
                const bool point = rule.dest.kind == SnapKind::Point;
                QComboBox* abbrevs = ctl<QComboBox>(point ? "lstAltAbbrevs" : "lstAltLineAbbrevs");
                QComboBox* names = ctl<QComboBox>(point ? "lstAlternatives" : "lstLineAlternatives");
                const QComboBox* dest = ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev");
                const QComboBox* destNames = ctl<QComboBox>(point ? "lstDestNames" : "lstLineDestNames");
                // The rule holds only the abbreviation; the description is taken from the same row
                // of the destination lists, so these must be filled before a name is chosen.
                const int at = indexOf(dest, rule.dest.abbrev);
                addQuietly(abbrevs, core::qs(rule.dest.abbrev));
                // A destination name that is gone keeps its abbreviation as
                // its description, so the pair stays in step.
                addQuietly(names, at >= 0 ? destNames->itemText(at) : core::qs(rule.dest.abbrev));
            }
            QComboBox* points = ctl<QComboBox>("lstAltAbbrevs");
            QComboBox* lines = ctl<QComboBox>("lstAltLineAbbrevs");
            if (points->count() > 0) {
                select(points, 0);
                // Selecting line and then point makes sure the point button changes, even if it
                // was chosen already. Its handler destKindChosen then runs and shows the
                // alternative lists, which it does only when they have rows, so they must be
                // filled first.
                ctl<QRadioButton>("optDestLine")->setChecked(true);
                ctl<QRadioButton>("optDestPoint")->setChecked(true);
            }
            if (lines->count() > 0) {
                select(lines, 0);
                // With alternatives of both kinds the points are shown and the user reaches the
                // lines by the kind button. Only when there are no points is the frame switched to
                // lines, by the same double change.
                if (points->count() == 0) {
                    ctl<QRadioButton>("optDestPoint")->setChecked(true);
                    ctl<QRadioButton>("optDestLine")->setChecked(true);
                }
            }
        }
        ctl<QWidget>("cmdDelSnap")->setEnabled(true);
    }
    // The orientation does not depend on the rules, so it is brought up to date in all three
    // cases.
    orientSetUp(abbrev, kind);
}

// Shows the destination and alternative lists of one kind and hides those of the other, with which
// they share their places.
void Frm_Apply_Records_to_Drawing::destKindChosen(bool point)
{
    for (const char* name : {point ? "lstLineDestAbbrev" : "lstDestAbbrev", point ? "lstLineDestNames" : "lstDestNames",
                             point ? "lstAltLineAbbrevs" : "lstAltAbbrevs",
                             point ? "lstLineAlternatives" : "lstAlternatives"})
        ctl<QWidget>(name)->hide();
    for (const char* name : {point ? "lstDestAbbrev" : "lstLineDestAbbrev", point ? "lstDestNames" : "lstLineDestNames"})
        ctl<QWidget>(name)->show();
    // A destination chosen earlier in this kind's list is still chosen, and then the rule buttons
    // keep their state. Without one there is nothing to store.
    if (ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev")->currentIndex() < 0) {
        ctl<QWidget>("cmdSnapOption")->setEnabled(false);
        ctl<QWidget>("cmdSnapTo")->setEnabled(false);
    }
    // The alternative lists appear only when they have rows, so a name without alternatives of
    // this kind shows no empty boxes.
    const bool any = ctl<QComboBox>(point ? "lstAltAbbrevs" : "lstAltLineAbbrevs")->count() > 0;
    ctl<QWidget>(point ? "lstAltAbbrevs" : "lstAltLineAbbrevs")->setVisible(any);
    ctl<QWidget>(point ? "lstAlternatives" : "lstLineAlternatives")->setVisible(any);
}

// Runs for each change of the destination, including those made by the program, and decides which
// kind of rule may be stored for it.
void Frm_Apply_Records_to_Drawing::destChosen(bool point)
{
    QComboBox* abbrevs = ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev");
    select(ctl<QComboBox>(point ? "lstDestNames" : "lstLineDestNames"), abbrevs->currentIndex());
    if (abbrevs->currentIndex() < 0) {
        ctl<QWidget>("cmdSnapOption")->setEnabled(false);
        ctl<QWidget>("cmdSnapTo")->setEnabled(false);
        return;
    }
    ctl<QWidget>("cmdSnapOption")->setEnabled(true);
    // A name has either one fixed destination or alternatives. As soon as one alternative of
    // either kind is listed, Snaps Always stays disabled and only a further alternative can be
    // added.
    ctl<QWidget>("cmdSnapTo")->setEnabled(ctl<QComboBox>("lstAltAbbrevs")->count() == 0 &&
                                          ctl<QComboBox>("lstAltLineAbbrevs")->count() == 0);
}

// Stores a rule from the chosen source to the chosen destination, if CheckSnapAllowed agrees, and
// then sets the frame by hand to the state SetUpSnapToPanel would show for it.
void Frm_Apply_Records_to_Drawing::snapRuleClick(std::int32_t flags)
{
    const std::optional<SnapRef> source = chosenSource();
    const std::optional<SnapRef> dest = chosenDest();
    if (!source || !dest)
        return;
    if (const SnapCheck check = CheckSnapAllowed(core::catDb(), *source, *dest); check != SnapCheck::Allowed) {
        ui::msgBox(snapCheckMessage(check));
        return;
    }
    addSnapRule(core::catDb(), *source, *dest, flags);
    const bool point = dest->kind == SnapKind::Point;
    ctl<QWidget>("cmdSnapTo")->setEnabled(false);
    if (flags == 1) {
        ctl<QWidget>("cmdSnapOption")->setEnabled(false);
        // Locks the destination, as the name now has its one fixed partner. Deleting the rule
        // opens it again.
        for (const char* name : {point ? "lstDestAbbrev" : "lstLineDestAbbrev", point ? "lstDestNames" : "lstLineDestNames",
                                 "optInterval", "optAnyPoint", "optDestLine", "optDestPoint"})
            ctl<QWidget>(name)->setEnabled(false);
    } else {
        QComboBox* abbrevs = ctl<QComboBox>(point ? "lstAltAbbrevs" : "lstAltLineAbbrevs");
        QComboBox* names = ctl<QComboBox>(point ? "lstAlternatives" : "lstLineAlternatives");
        abbrevs->show();
        names->show();
        addQuietly(abbrevs, core::qs(dest->abbrev));
        // The description must be read before the destination's row is cleared below, which
        // empties the text.
        addQuietly(names, ctl<QComboBox>(point ? "lstDestNames" : "lstLineDestNames")->currentText());
        // The new alternative is the last row: with two entries that is row 1. The abbreviation
        // list follows to the same row, so Delete Snap would apply to the rule just added.
        select(names, names->count() - 1);
        // Leaves the destination free for the next alternative. It also makes cmdDelSnapClick act
        // on the chosen alternative, since a chosen destination would take precedence there.
        select(ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev"), -1);
        ctl<QWidget>("cmdSnapOption")->setEnabled(false);
    }
    ctl<QWidget>("cmdDelSnap")->setEnabled(true);
}

// Deletes one rule of the source name: the one to the chosen destination or, when no destination
// is chosen, the one to the chosen alternative.
void Frm_Apply_Records_to_Drawing::cmdDelSnapClick()
{
    const std::optional<SnapRef> source = chosenSource();
    if (!source)
        return;
    if (const std::optional<SnapRef> dest = chosenDest()) {
        deleteSnapRule(core::catDb(), *source, *dest);
        const bool point = dest->kind == SnapKind::Point;
        select(ctl<QComboBox>(point ? "lstDestAbbrev" : "lstLineDestAbbrev"), -1);
        // A fixed rule had locked the lists and the kind buttons; with the rule gone a new
        // destination can be chosen.
        for (const char* name : {point ? "lstDestAbbrev" : "lstLineDestAbbrev", point ? "lstDestNames" : "lstLineDestNames"})
            ctl<QWidget>(name)->setEnabled(true);
        ctl<QWidget>("cmdDelSnap")->setEnabled(false);
        ctl<QWidget>("optDestLine")->setEnabled(true);
        ctl<QWidget>("optDestPoint")->setEnabled(true);
        return;
    }
    const std::optional<SnapRef> alternative = chosenAlternative();
    if (!alternative)
        return;
    deleteSnapRule(core::catDb(), *source, *alternative);
    select(ctl<QComboBox>("lstDestAbbrev"), -1);
    const bool point = alternative->kind == SnapKind::Point;
    QComboBox* abbrevs = ctl<QComboBox>(point ? "lstAltAbbrevs" : "lstAltLineAbbrevs");
    QComboBox* names = ctl<QComboBox>(point ? "lstAlternatives" : "lstLineAlternatives");
    // The row is noted first, because removing an item changes the current row.
    const int row = abbrevs->currentIndex();
    {
        // While one list is a row shorter than the other, a change signal would make them follow
        // each other to different names. With both blocked, the row is removed from both and both
        // end with no choice.
        const QSignalBlocker quietAbbrevs(abbrevs), quietNames(names);
        abbrevs->removeItem(row);
        names->removeItem(row);
        select(abbrevs, -1);
        select(names, -1);
    }
    if (abbrevs->count() == 0) {
        abbrevs->hide();
        names->hide();
        ctl<QWidget>("cmdDelSnap")->setEnabled(false);
    } else {
        // Both lists stand at no choice, so this is a change, and the description list follows.
        // After removing row 1 of three, two rows are left and row 0 is chosen in both lists.
        select(abbrevs, 0);
    }
}

// --- Orientation points.

bool Frm_Apply_Records_to_Drawing::GetSnapOrientation()
{
    const bool point = ctl<QRadioButton>("optPointEntry")->isChecked();
    const SnapRef name{textOf(ctl<QComboBox>(point ? "lstAbbrievs" : "lstLineAbbrevs")),
                       point ? SnapKind::Point : SnapKind::Line};
    const std::optional<std::string> orient = snapOrientation(core::catDb(), name);
    // The link keeps its former CadPointOrient when the name has no orientation point, so the
    // caller must go by the return value and not by that field.
    if (!orient)
        return false;
    core::cadLink().CadPointOrient = *orient;
    return true;
}

// Shows the orientation point linked to a snap name. A linked one is locked and can only be
// removed; without a link the lists are open for a choice.
void Frm_Apply_Records_to_Drawing::orientSetUp(const std::string& abbrev, const std::string& kind)
{
    QComboBox* orients = ctl<QComboBox>("lstOrientAbbriev");
    select(orients, -1);
    // orientChosen enables this button for a chosen row but does not disable it for none, so
    // clearing the choice needs this step.
    ctl<QWidget>("cmdOrientEdit")->setEnabled(false);
    ctl<QWidget>("cmdOrientSet")->setEnabled(false);
    if (const std::optional<std::string> orient =
            snapOrientation(core::catDb(), {abbrev, kind == "P" ? SnapKind::Point : SnapKind::Line}))
        select(orients, indexOf(orients, *orient));
    // Goes by the list and not by the catalogue: a linked name missing from the list leaves no row
    // chosen and is treated as no link.
    const bool linked = orients->currentIndex() >= 0;
    for (const char* name : {"cmdNewOrient", "lstOrientAbbriev", "lstOrientName"})
        ctl<QWidget>(name)->setEnabled(!linked);
    ctl<QWidget>("cmdOrientDel")->setEnabled(linked);
    if (linked) {
        // Selecting the linked row ran orientChosen, which enabled Set and Delete Orientation.
        // Neither applies while the link exists, so they are disabled after it.
        ctl<QWidget>("cmdOrientSet")->setEnabled(false);
        ctl<QWidget>("cmdOrientKill")->setEnabled(false);
    }
}

void Frm_Apply_Records_to_Drawing::orientChosen()
{
    QComboBox* orients = ctl<QComboBox>("lstOrientAbbriev");
    select(ctl<QComboBox>("lstOrientName"), orients->currentIndex());
    if (orients->currentIndex() >= 0) {
        ctl<QWidget>("cmdOrientEdit")->setEnabled(true);
        ctl<QWidget>("cmdOrientKill")->setEnabled(true);
    }
    // Setting a link needs a snap name to link to. This is also reached when the choice is
    // cleared, so code that clears it disables the button again afterwards.
    ctl<QWidget>("cmdOrientSet")->setEnabled(chosenSource().has_value());
}

// Opens the orientation's own entry form. It works like openEntry, with text boxes taking the
// place of the lists, which keep their chosen row for cmdOrientUpdateClick.
void Frm_Apply_Records_to_Drawing::orientEntry(bool edit)
{
    QLineEdit* abbrev = ctl<QLineEdit>("txtOrientAbbriev");
    QLineEdit* name = ctl<QLineEdit>("txtOrientName");
    if (edit) {
        abbrev->setText(ctl<QComboBox>("lstOrientAbbriev")->currentText());
        name->setText(ctl<QComboBox>("lstOrientName")->currentText());
    } else {
        abbrev->clear();
        name->clear();
    }
    for (const char* n : {"lstOrientAbbriev", "lstOrientName", "cmdNewOrient", "cmdOrientEdit",
                          edit ? "cmdOrientAdd" : "cmdOrientUpdate"})
        ctl<QWidget>(n)->hide();
    for (const char* n : {"txtOrientAbbriev", "txtOrientName", "cmdOrientCancel", edit ? "cmdOrientUpdate" : "cmdOrientAdd"})
        ctl<QWidget>(n)->show();
}

// Ends an orientation entry without writing anything; it serves Cancel and the end of a successful
// Add or Update.
void Frm_Apply_Records_to_Drawing::orientEntryEnd()
{
    for (const char* n : {"lstOrientAbbriev", "lstOrientName", "cmdNewOrient", "cmdOrientEdit"})
        ctl<QWidget>(n)->show();
    for (const char* n : {"txtOrientAbbriev", "txtOrientName", "cmdOrientCancel", "cmdOrientAdd", "cmdOrientUpdate"})
        ctl<QWidget>(n)->hide();
}

void Frm_Apply_Records_to_Drawing::cmdOrientAddClick()
{
    SnapNameEntry entry;
    entry.abbrev = core::str(ctl<QLineEdit>("txtOrientAbbriev"));
    entry.description = core::str(ctl<QLineEdit>("txtOrientName"));
    // There is no interval box to pass, as an orientation point has no line options; entryRefused
    // also takes this as the sign of an orientation entry.
    if (entryRefused(addOrientName(core::catDb(), entry), ctl<QLineEdit>("txtOrientName"), nullptr))
        return;
    SetUpOrientLists();
    QComboBox* orients = ctl<QComboBox>("lstOrientAbbriev");
    // Chooses the new name, which runs orientChosen, so it can be linked at once if a snap name is
    // chosen.
    select(orients, indexOf(orients, entry.abbrev));
    orientEntryEnd();
}

void Frm_Apply_Records_to_Drawing::cmdOrientUpdateClick()
{
    QLineEdit* abbrev = ctl<QLineEdit>("txtOrientAbbriev");
    QLineEdit* description = ctl<QLineEdit>("txtOrientName");
    if (description->text().isEmpty()) {
        ui::msgBox("Description Required");
        return;
    }
    QComboBox* orients = ctl<QComboBox>("lstOrientAbbriev");
    const std::string old = textOf(orients);
    // As for snap names, an unchanged abbreviation means that only the description is written; a
    // changed one is a rename and needs the user's consent.
    if (core::str(abbrev) == old) {
        if (setOrientDescription(core::catDb(), old, core::str(description)))
            ctl<QComboBox>("lstOrientName")->setItemText(orients->currentIndex(), description->text());
    } else if (ConfirmAbbrevChange()) {
        SnapNameEntry entry;
        entry.abbrev = core::str(abbrev);
        entry.description = core::str(description);
        if (entryRefused(renameOrientName(core::catDb(), old, entry), description, nullptr))
            return;
    }
    // Reached after a change and also when the rename was declined. The lists are read again and
    // end with no orientation chosen.
    SetUpOrientLists();
    orientEntryEnd();
}

bool Frm_Apply_Records_to_Drawing::ConfirmAbbrevChange()
{
    // The second button, No, is preselected, so pressing Return by reflex does not rename
    // anything. Shared by the renaming of snap names and of orientation points.
    return ui::msgBox("This May Affect Any Open Drawing\n\rIt Should Be Saved First and then reopened\r\n"
                      "So that Changes to Abbrievations are reflected in the Drawing\r\n\r\n\r\nMake The Changes",
                      ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2,
                      "Changes to point or line abbrievations") == ui::Answer::Yes;
}

void Frm_Apply_Records_to_Drawing::cmdOrientSetClick()
{
    const std::optional<SnapRef> source = chosenSource();
    QComboBox* orients = ctl<QComboBox>("lstOrientAbbriev");
    if (!source || orients->currentIndex() < 0)
        return;
    // A refusal comes back as false and leaves the choice open, so another orientation point can
    // be picked.
    if (!setOrientLink(core::catDb(), *source, textOf(orients))) {
        ui::msgBox("Can't use the same reference point twice");
        return;
    }
    // The same locked state that orientSetUp shows for a linked name; only removing the link opens
    // the lists again.
    for (const char* n : {"cmdOrientSet", "cmdNewOrient", "cmdOrientKill", "lstOrientAbbriev", "lstOrientName"})
        ctl<QWidget>(n)->setEnabled(false);
    ctl<QWidget>("cmdOrientDel")->setEnabled(true);
}

// Removes the link between the snap name and its orientation point. The orientation name itself
// stays in the catalogue; cmdOrientKillClick is what deletes it.
void Frm_Apply_Records_to_Drawing::cmdOrientDelClick()
{
    QComboBox* orients = ctl<QComboBox>("lstOrientAbbriev");
    if (const std::optional<SnapRef> source = chosenSource(); source && orients->currentIndex() >= 0)
        removeOrientLink(core::catDb(), *source, textOf(orients));
    select(orients, -1);
    ctl<QWidget>("cmdOrientEdit")->setEnabled(false);
    // Needed after the choice is cleared, because orientChosen enables Set whenever a snap name is
    // chosen, even with no orientation row.
    ctl<QWidget>("cmdOrientSet")->setEnabled(false);
    ctl<QWidget>("cmdNewOrient")->setEnabled(true);
    ctl<QWidget>("cmdOrientDel")->setEnabled(false);
    ctl<QWidget>("lstOrientAbbriev")->setEnabled(true);
    ctl<QWidget>("lstOrientName")->setEnabled(true);
}

// Deletes an orientation name from the catalogue, but only when orientUses finds no row for it.
// Otherwise the uses go to SetDelSnaps and nothing is deleted.
void Frm_Apply_Records_to_Drawing::cmdOrientKillClick()
{
    const std::string orient = textOf(ctl<QComboBox>("lstOrientAbbriev"));
    if (orient.empty())
        return;
    dao::Recordset uses = orientUses(core::catDb(), orient);
    if (!uses.eof()) {
        SetDelSnaps(uses, 3);
        ui::msgBox("Orientation Point Used In Drawings\r\nCan't Delete", ui::mb::OKOnly | ui::mb::Critical,
                   "Delete Of Orientation Point");
        return;
    }
    uses.close();
    deleteOrientName(core::catDb(), orient);
    SetUpOrientLists();
    // The refill chose nothing and ran no handler, so the button has to be disabled here.
    ctl<QWidget>("cmdOrientKill")->setEnabled(false);
}

// --- Mirror pairs.

void Frm_Apply_Records_to_Drawing::ShowMirrorPartner()
{
    const std::optional<SnapRef> current = chosenSource();
    if (!current)
        return;
    QComboBox* abbrevs = ctl<QComboBox>("lstMirrorRHAbrvs");
    // The partner is looked up by kind as well as abbreviation, and is then searched in the mirror
    // lists, which must hold that kind already.
    const std::optional<std::string> partner = mirrorPartner(core::catDb(), current->kind, current->abbrev);
    if (!partner) {
        ctl<QWidget>("cmdMirrorSet")->setEnabled(false);
        ctl<QWidget>("cmdMirrorDel")->setEnabled(false);
        MirrorPairShown = true;  // clearing the selection leaves the buttons
        select(abbrevs, -1);
        ctl<QWidget>("lstMirrorRHAbrvs")->setEnabled(true);
        ctl<QWidget>("lstRHNames")->setEnabled(true);
        MirrorPairShown = false;
        return;
    }
    const int at = indexOf(abbrevs, *partner);
    // If the partner is not among the rows, the lists and buttons are left as they were.
    if (at < 0)
        return;
    // Set before the row is selected, so that mirrorChosen takes the change as display and does
    // not enable the Set button. It stays set while the pair is shown.
    MirrorPairShown = true;
    select(abbrevs, at);
    ctl<QWidget>("cmdMirrorSet")->setEnabled(false);
    ctl<QWidget>("cmdMirrorDel")->setEnabled(true);
    // A name has one partner: the lists stay locked until the pair is deleted.
    ctl<QWidget>("lstMirrorRHAbrvs")->setEnabled(false);
    ctl<QWidget>("lstRHNames")->setEnabled(false);
}

// Runs for the user's picks and for rows selected by the program. MirrorPairShown tells them
// apart: while it is set, only the description list follows and the buttons stay as they are.
void Frm_Apply_Records_to_Drawing::mirrorChosen()
{
    select(ctl<QComboBox>("lstRHNames"), ctl<QComboBox>("lstMirrorRHAbrvs")->currentIndex());
    if (MirrorPairShown)
        return;
    ctl<QWidget>("cmdMirrorSet")->setEnabled(true);
    ctl<QWidget>("cmdMirrorDel")->setEnabled(false);
    // The first pick has set the buttons, so further picks need only keep the two lists in step.
    MirrorPairShown = true;
}

void Frm_Apply_Records_to_Drawing::cmdMirrorSetClick()
{
    // Cleared before the checks, so after a refused pair the next pick passes through mirrorChosen
    // in full and sets the buttons anew.
    MirrorPairShown = false;
    const std::optional<SnapRef> current = chosenSource();
    const QComboBox* abbrevs = ctl<QComboBox>("lstMirrorRHAbrvs");
    if (!current || abbrevs->currentIndex() < 0)
        return;
    const std::string partner = textOf(abbrevs);
    if (const MirrorCheck check = checkMirror(core::catDb(), current->kind, current->abbrev, partner);
        check != MirrorCheck::Allowed) {
        ui::msgBox(mirrorCheckMessage(check));
        return;
    }
    // When nothing was stored, the lists stay open and the buttons unchanged.
    if (!setMirror(core::catDb(), current->kind, current->abbrev, partner))
        return;
    ctl<QWidget>("cmdMirrorDel")->setEnabled(true);
    ctl<QWidget>("cmdMirrorSet")->setEnabled(false);
    ctl<QWidget>("lstMirrorRHAbrvs")->setEnabled(false);
    ctl<QWidget>("lstRHNames")->setEnabled(false);
    // From here on the stored pair is on display, the same state ShowMirrorPartner sets up for a
    // name that has a partner.
    MirrorPairShown = true;
}

// Deletes the pair on display and opens the lists for a new choice. The controls are reset even
// when no pair was chosen to delete.
void Frm_Apply_Records_to_Drawing::cmdMirrorDelClick()
{
    const std::optional<SnapRef> current = chosenSource();
    QComboBox* abbrevs = ctl<QComboBox>("lstMirrorRHAbrvs");
    if (current && abbrevs->currentIndex() >= 0)
        deleteMirror(core::catDb(), current->kind, current->abbrev, textOf(abbrevs));
    ctl<QWidget>("cmdMirrorDel")->setEnabled(false);
    ctl<QWidget>("cmdMirrorSet")->setEnabled(false);
    // Clearing the row runs mirrorChosen. With the flag set it leaves the buttons alone; otherwise
    // it would enable Set with no partner chosen. The flag is cleared right after, so the next
    // pick counts as the user's.
    MirrorPairShown = true;
    select(abbrevs, -1);
    MirrorPairShown = false;
    ctl<QWidget>("lstMirrorRHAbrvs")->setEnabled(true);
    ctl<QWidget>("lstRHNames")->setEnabled(true);
}

}  // namespace orv::cad
