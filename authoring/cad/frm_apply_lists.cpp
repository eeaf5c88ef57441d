// The Lists tab of the Apply To Drawing window: the items that use a snap
// name, a component drawing or an orientation name that could not be
// deleted, and the step button that loads them one after the other. The
// step state lives in core::globals() (StepListsSet ... StepListBox) so a
// catalogue switch can clear it.

#include "authoring/cad/frm_apply_records_to_drawing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"

namespace orv::cad {

namespace {

// Empty until setItemStepper is called; cmdListStepClick tests it before calling.
std::function<void(std::int32_t)>& itemStepper()
{
    static std::function<void(std::int32_t)> step;
    return step;
}

// `list` is the combo box's object name, by which stepList finds it again; `caption` is the step
// button's text while that list is the one stepped.
struct UsageList {
    const char* list;
    const char* heading;
    const char* caption;
};

// By list number less one.
const UsageList usageLists[] = {
    {"cmdbSnapSelection", "Drawing Containing snap Line Or Point", "Next Product With Snap"},
    {"cmdUsedIn", "Drawings Containing Components", "Next Product With Component"},
    {"cmdOrientIn", "Drawings Orientation Point Used In", "Next Product With Orient"},
};

QString optionName(int index)
{
    return QStringLiteral("optSnapList(%1)").arg(index);
}

// Takes the list number from 1 and returns a reference, so SetDelSnaps sets the flag through it.
// Any number other than 1 or 2 lands on StepOrientSet, so callers must keep to 1 to 3.
std::int16_t& flagOf(int box)
{
    core::Globals& g = core::globals();
    return box == 1 ? g.StepSnapSet : box == 2 ? g.StepUsedInSet : g.StepOrientSet;
}

}  // namespace

void setItemStepper(std::function<void(std::int32_t ProductID)> step)
{
    itemStepper() = std::move(step);
}

void Frm_Apply_Records_to_Drawing::buildLists(QWidget* panel)
{
    auto* outer = new QGridLayout(panel);
    auto* dels = new QGroupBox(panel);
    dels->setObjectName("grpSnapDels");
    auto* grid = new QGridLayout(dels);
    for (int i = 0; i < 3; ++i) {
        auto* heading = new QLabel(QString::fromLatin1(usageLists[i].heading), dels);
        heading->setObjectName(QStringLiteral("lblSnapList(%1)").arg(i));
        // Each list takes two grid rows, heading above combo: for i = 2 the heading is in row 4,
        // the option and list in row 5.
        grid->addWidget(heading, 2 * i, 1);
        auto* option = new QRadioButton(QStringLiteral("Current"), dels);
        option->setObjectName(optionName(i));
        grid->addWidget(option, 2 * i + 1, 0);
        auto* list = new QComboBox(dels);
        list->setObjectName(QString::fromLatin1(usageLists[i].list));
        list->setMinimumContentsLength(12);
        grid->addWidget(list, 2 * i + 1, 1);
        // toggled also fires for the button that goes off; only the one coming on restarts the
        // stepping.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optSnapListClick(i);
        });
        // Choosing a row moves the step there, in each of the three lists.
        connect(list, &QComboBox::currentIndexChanged, this, [](int row) {
            // Clearing a combo box reports row -1, which must not become the step index.
            if (row >= 0)
                core::globals().StepListIndex = static_cast<std::int16_t>(row);
        });
    }
    outer->addWidget(dels, 0, 0);
    outer->setRowStretch(1, 1);
    connect(listStep_, &QPushButton::clicked, this, [this] { cmdListStepClick(); });
}

QComboBox* Frm_Apply_Records_to_Drawing::stepList(int box) const
{
    // Box 0 gives null, which cmdListStepClick takes as nothing to step.
    if (box < 1 || box > 3)
        return nullptr;
    return findChild<QComboBox*>(QString::fromLatin1(usageLists[box - 1].list));
}

// Fills one list from the recordset's current row to its end and makes it the one being stepped,
// starting at its first row. The ProductID travels as item data, where cmdListStepClick reads it.
void Frm_Apply_Records_to_Drawing::SetDelSnaps(dao::Recordset& Rst, std::int16_t BoxNum)
{
    Q_ASSERT(BoxNum >= 1 && BoxNum <= 3);
    core::Globals& g = core::globals();
    QComboBox* list = stepList(BoxNum);
    flagOf(BoxNum) = -1;
    listStep_->setText(QString::fromLatin1(usageLists[BoxNum - 1].caption));
    list->clear();
    for (; !Rst.eof(); Rst.moveNext())
        list->addItem(core::qs(Rst.field("DbName").toText()), Rst.field("ProductID").toInt());
    g.StepListIndex = 0;
    g.StepListsSet = -1;
    g.StepListMode = -1;
    auto* option = findChild<QRadioButton*>(optionName(BoxNum - 1));
    option->show();
    // Runs optSnapListClick at once if the option was off, but does nothing if it was already on;
    // the step state is therefore also set directly here.
    option->setChecked(true);
    g.StepListBox = BoxNum;
    listStep_->show();
    // With three tabs present the new one gets index 3, the number cmdListStepClick tests; the
    // count keeps a later call from adding it twice.
    if (tabs_->count() == 3)
        tabs_->addTab(QStringLiteral("Lists"));
}

// Restarts the chosen list from its first row and brings back the step button, which is hidden
// once a list has been stepped through.
void Frm_Apply_Records_to_Drawing::optSnapListClick(int index)
{
    core::Globals& g = core::globals();
    listStep_->show();
    g.StepListMode = -1;
    g.StepListIndex = 0;
    g.StepListBox = static_cast<std::int16_t>(index + 1);
    QComboBox* list = stepList(index + 1);
    if (list->count() > 0)
        list->setCurrentIndex(0);
    listStep_->setText(QString::fromLatin1(usageLists[index].caption));
}

// Brings the options in line with the flags in core::globals(): a list whose flag is zero is
// emptied and its option hidden, so rows from before the flags were cleared cannot be stepped.
void Frm_Apply_Records_to_Drawing::listsTabSetUp()
{
    const core::Globals& g = core::globals();
    for (int box = 1; box <= 3; ++box) {
        auto* option = findChild<QRadioButton*>(optionName(box - 1));
        if (flagOf(box)) {
            option->show();
            // Qt refuses to uncheck the checked button of an exclusive group, hence the switch of
            // autoExclusive around it. Once unchecked, a click on the option toggles it again and
            // restarts the stepping.
            if (!g.StepListMode && option->isChecked()) {
                // Unselected without its handler: stepping stays off.
                option->setAutoExclusive(false);
                const QSignalBlocker quiet(option);
                option->setChecked(false);
                option->setAutoExclusive(true);
            }
        } else {
            stepList(box)->clear();
            option->hide();
        }
    }
}

void Frm_Apply_Records_to_Drawing::cmdListStepClick()
{
    core::Globals& g = core::globals();
    QComboBox* list = stepList(g.StepListBox);
    // An index at or past the count means that the list is empty or has been stepped through.
    if (!list || g.StepListIndex >= list->count())
        return;
    rangeData_->hide();
    wait_->show();
    // Paints the wait notice now, since the load below runs before control returns to the event
    // loop.
    repaint();
    // Its change handler writes the same row back to StepListIndex, so the index still names the
    // row being loaded.
    list->setCurrentIndex(g.StepListIndex);
    const std::int32_t productId = list->itemData(g.StepListIndex).toInt();
    if (itemStepper())
        itemStepper()(productId);
    ComponentInsertPending = false;
    Activate();
    if (tabs_->currentIndex() == 3)
        TabAcadClick(1);
    // Moves on only after the load, so the index names the next row. With three rows, the clicks
    // load rows 0, 1 and 2; the third leaves the index at 3, which hides the button and ends the
    // mode.
    ++g.StepListIndex;
    if (g.StepListIndex >= list->count()) {
        listStep_->hide();
        // With the mode at zero, listsTabSetUp may unselect the option.
        g.StepListMode = 0;
    }
}

}  // namespace orv::cad
