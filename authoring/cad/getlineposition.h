#pragma once

// "Insert Point": the small modal window in which the author picks where
// along a snap line a point goes, in whole steps from the line's first
// offset to its length. The client asks for it through
// GetLinePointFromUser; the caller runs SetUpForm, shows the window modally
// and, once it has hidden itself, reads Result() (the text of txtValue as a
// number): the position after OK, -1 after "Cancel Insert" or the close box.
// One instance for the whole run (core::Form<GetLinePosition>()), hidden
// between uses.
//
// Snapping (when txtValue loses the focus, and before OK or Cancel Insert
// handles text typed since): v = the typed number; clamp to LineTo, then to
// LineFrom; k = W(v - LineFrom) \ W(LineStep), W rounding to a whole number
// with halves to even, the division truncating; c = LineFrom + k * LineStep;
// one step more when v - c is above half a step and c + LineStep stays below
// LineTo. It never fails: a text that is no number keeps the last position,
// W(LineStep) 0 gives k 0, and a k beyond 16 bits gives LineTo.

#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv::core {
class ActivationTracker;
}

namespace orv::cad {

class GetLinePosition : public QDialog {
    Q_OBJECT
public:
    GetLinePosition();
    ~GetLinePosition() override;

    double LineFrom = 0;
    double LineTo = 0;
    double LineStep = 0;
    double LineValue = 0;

    void SetUpForm(const std::string& Prompt, double Offset, double Interval, double length);
    // The text of txtValue as a number (LineValue when it is none).
    double Result() const;

    // Handlers.
    void txtValue_LostFocus();
    void UpDown1_DownClick();
    void UpDown1_UpClick();
    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showValue(double value);
    // Widens the value labels and the arrows to what they show; the window
    // grows with them when they need more than its design.
    void fitControls();
    void snapTyped();

    QLabel* lblCaption_ = nullptr;
    QLabel* lblOffset_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLabel* lblBy_ = nullptr;
    QLineEdit* txtValue_ = nullptr;
    QWidget* upDown_ = nullptr;
    bool settingText_ = false;
    bool typed_ = false;  // text typed since the last snap
    core::ActivationTracker* activation_ = nullptr;
};

}  // namespace orv::cad
