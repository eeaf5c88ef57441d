/*
 * Lets the author choose a position on a line by typing it or stepping to it with two arrows.
 * SetUpForm loads the range, the step and the starting position, and the arrows then move
 * LineValue one step at a time. Typed text becomes LineValue only when txtValue loses the focus or
 * a button is pressed. Both buttons just hide the window, which ends its modal loop, and the
 * answer is then read from the text box and not from LineValue. Two flags tell the program's own
 * changes to that box from the author's typing.
 */
#include "authoring/cad/getlineposition.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/activation.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/windowkit.h"
#include "platform/text/numbers.h"
#include "platform/ui/units.h"

namespace orv::cad {

namespace {

QString numberText(double value)
{
    return QString::fromStdString(text::doubleText(value));
}

QLabel* bordered(QLabel* label)
{
    label->setFrameShape(QFrame::Box);
    return label;
}

QRect designPixels(const QWidget& w)
{
    const QRect t = core::designTwips(w);
    return QRect(QPoint(ui::windowPixels(t.left()), ui::windowPixels(t.top())), ui::windowPixels(t.width(), t.height()));
}

// Gives each control of a row at least its design width and the width its
// content needs, keeping the design places where they leave room and moving
// a control right of its widened neighbour otherwise. The right end of the
// row.
int fitRow(std::initializer_list<QWidget*> row)
{
    const int gap = ui::windowPixels(60);
    int right = 0;
    for (QWidget* w : row) {
        const QRect design = designPixels(*w);
        // A right of 0 marks the first control of the row, which keeps its design place. In design
        // units, an lblOffset at 600 widened to 900 ends at 1500, so Label2 moves from 1380 to
        // 1560; it then ends at 1875 and pushes lblLength from 1800 to 1935.
        const int left = right == 0 ? design.left() : std::max(design.left(), right + gap);
        const int width = std::max(design.width(), w->sizeHint().width());
        w->setGeometry(left, design.top(), width, design.height());
        right = left + width;
    }
    return right;
}

}  // namespace

GetLinePosition::GetLinePosition()
{
    setObjectName("GetLinePosition");
    setWindowTitle("Insert Point");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    lblCaption_ = core::at(core::label(this, "lblCaption"), 90, 270, 3345, 405);
    core::at(core::label(this, "Label1", "From"), 60, 750, 435, 285);
    lblOffset_ = core::at(bordered(core::label(this, "lblOffset")), 600, 750, 675, 285);
    core::at(core::label(this, "Label2", "To"), 1380, 750, 315, 285);
    lblLength_ = core::at(bordered(core::label(this, "lblLength")), 1800, 750, 615, 285);
    core::at(core::label(this, "Label3", "By"), 2520, 780, 345, 285);
    lblBy_ = core::at(bordered(core::label(this, "lblBy")), 2940, 750, 615, 315);
    txtValue_ = core::at(core::box(this, "txtValue"), 1320, 1590, 855, 345);

    // The up-down arrows: two halves of one control.
    auto* upDown = core::at(core::named(new QWidget(this), "UpDown1"), 2190, 1440, 240, 585);
    auto* arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    auto* up = core::named(new QToolButton(upDown), "UpDown1Up");
    up->setArrowType(Qt::UpArrow);
    auto* down = core::named(new QToolButton(upDown), "UpDown1Down");
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {up, down}) {
        arrow->setAutoRaise(false);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrows->addWidget(arrow);
    }

    upDown_ = upDown;

    auto* ok = core::at(core::button(this, "cmdOk", "OK"), 150, 2190, 1275, 465);
    auto* cancel = core::at(core::button(this, "cmdCancel", "Cancel Insert"), 1590, 2190, 1395, 465);
    for (QPushButton* b : {ok, cancel}) {
        // With no default button, Enter in the text box presses neither OK nor Cancel Insert.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    core::setFixedSizeTwips(*this, 5130, 3555);

    connect(up, &QToolButton::clicked, this, &GetLinePosition::UpDown1_UpClick);
    connect(down, &QToolButton::clicked, this, &GetLinePosition::UpDown1_DownClick);
    connect(ok, &QPushButton::clicked, this, &GetLinePosition::cmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &GetLinePosition::cmdCancel_Click);
    connect(txtValue_, &QLineEdit::textChanged, this, [this] {
        // Text set by showValue arrives here too; without this test it would count as typed and be
        // snapped again before OK.
        if (settingText_)
            return;
        typed_ = true;
        core::CommaNumberChange(*txtValue_, false);
    });
    // The focus change is delivered to the text box and not to the window, so a filter is needed
    // to see it.
    txtValue_->installEventFilter(this);
    activation_ = new core::ActivationTracker(*this, [this] {
        activateWindow();
        setFocus();
    });
}

GetLinePosition::~GetLinePosition() = default;

// setText emits textChanged before it returns, so raising the flag around this one call is enough.
void GetLinePosition::showValue(double value)
{
    settingText_ = true;
    txtValue_->setText(numberText(value));
    settingText_ = false;
}

void GetLinePosition::SetUpForm(const std::string& Prompt, double Offset, double Interval, double length)
{
    lblCaption_->setText(QString::fromStdString(Prompt));
    lblOffset_->setText(numberText(Offset));
    LineFrom = Offset;
    lblLength_->setText(numberText(length));
    LineTo = length;
    lblBy_->setText(numberText(Interval));
    LineStep = Interval;
    showValue(Offset);
    LineValue = Offset;
    // The window is reused, so a mark left from its last use must not make the new offset count as
    // typed.
    typed_ = false;
    // Fitting needs the label texts in place, because it measures their size hints, and centring
    // needs the width that fitting sets.
    fitControls();
    core::centreOnScreen(*this);
}

void GetLinePosition::fitControls()
{
    const int values = fitRow({findChild<QWidget*>("Label1"), lblOffset_, findChild<QWidget*>("Label2"), lblLength_,
                               findChild<QWidget*>("Label3"), lblBy_});
    const int arrows = fitRow({txtValue_, upDown_});
    const int margin = ui::windowPixels(90);
    // The design width is the minimum: the window widens when a row needs more and returns to 5130
    // units when the next values are short.
    setFixedWidth(std::max(ui::windowPixels(5130), std::max(values, arrows) + margin));
}

double GetLinePosition::Result() const
{
    return text::parseNumber(txtValue_->text().toStdString()).value_or(LineValue);
}

void GetLinePosition::txtValue_LostFocus()
{
    typed_ = false;
    const std::optional<double> typed = text::parseNumber(txtValue_->text().toStdString());
    if (!typed) {
        showValue(LineValue);
        return;
    }
    // v keeps the number as typed, while LineValue is clamped to the line. The lower bound is
    // applied last, so it wins if LineTo lies below LineFrom.
    const double v = *typed;
    LineValue = v;
    if (LineValue > LineTo)
        LineValue = LineTo;
    if (LineValue < LineFrom)
        LineValue = LineFrom;
    const std::int64_t distance = text::roundToInt32(LineValue - LineFrom);
    const std::int64_t step = text::roundToInt32(LineStep);
    const std::int64_t k = step == 0 ? 0 : distance / step;
    // With a step of 1, a distance of 40000 gives k = 40000, above 32767, and the position becomes
    // LineTo.
    if (k > std::numeric_limits<std::int16_t>::max() || k < std::numeric_limits<std::int16_t>::min()) {
        LineValue = LineTo;
        showValue(LineValue);
        return;
    }
    const double c = LineFrom + static_cast<double>(k) * LineStep;
    LineValue = c;
    // With LineFrom 10, LineStep 5 and LineTo 50, a typed 23 gives k = 13 / 5 = 2 and c = 20; the
    // remainder 3 is above 2.5 and 25 is below 50, so the result is 25. A typed 22 leaves only 2
    // and stays at 20.
    if (v - c > LineStep / 2 && c + LineStep < LineTo)
        LineValue = c + LineStep;
    showValue(LineValue);
}

void GetLinePosition::snapTyped()
{
    if (typed_)
        txtValue_LostFocus();
}

void GetLinePosition::UpDown1_DownClick()
{
    // A step that would leave the range is refused, not shortened: from 0 to 12 in steps of 5, the
    // up arrow stops at 10.
    if (LineValue - LineStep >= LineFrom) {
        LineValue -= LineStep;
        showValue(LineValue);
    }
}

void GetLinePosition::UpDown1_UpClick()
{
    if (LineValue + LineStep <= LineTo) {
        LineValue += LineStep;
        showValue(LineValue);
    }
}

void GetLinePosition::cmdOk_Click()
{
    // Covers a press that reaches the button while the text box still has the focus; the snap must
    // come before the caller reads the text.
    snapTyped();
    hide();
}

void GetLinePosition::cmdCancel_Click()
{
    // The snap comes first because it rewrites the box: done after the -1 is shown, it would clamp
    // that to the line's range. LineValue itself does not take the -1.
    snapTyped();
    showValue(-1);
    txtValue_->repaint();
    hide();
}

// Escape arrives here; the base version would hide the window with the position still in the box.
void GetLinePosition::reject()
{
    cmdCancel_Click();
}

void GetLinePosition::closeEvent(QCloseEvent* e)
{
    // The close box and the system menu run Cancel Insert; the program's
    // end closes the window.
    if (!QCoreApplication::closingDown()) {
        // Ignoring the event leaves the window merely hidden, so the single instance can be shown
        // again.
        e->ignore();
        cmdCancel_Click();
        return;
    }
    QDialog::closeEvent(e);
}

bool GetLinePosition::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtValue_ && e->type() == QEvent::FocusOut)
        txtValue_LostFocus();
    // The event is passed on, so the text box still does its own focus handling.
    return QDialog::eventFilter(watched, e);
}

}  // namespace orv::cad
