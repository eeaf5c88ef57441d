#pragma once

#include <cstdint>
#include <string>

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QTabBar;
class QFrame;

namespace orv::core {
class ActivationTracker;
}

namespace orv::cad {

// The Batch Processing window: the items of the main window's category and
// of every category below it, each with a three-letter status of its CAD
// images ("I"/"M"/"D", "S"/".", "L"/"."; "..." for an item without a
// tblProdImage row), the category's render settings, the single CAD
// commands and the batch runs that carry one CAD operation over the listed
// items, item after item, with the CAD-side client. One instance
// (core::Form<frmBatchRender>()); the Utilities window opens it
// (OpenBatchRender) and its Exit goes back there.
//
// Entry i of lstCheck, lstProducts (item data ProductID) and lstDbname (item
// data RangeID) belong to the same item. An entry is ticked when its
// lstProducts tick box is set, highlighted when it is that list's current
// entry.
//
// A run takes the next qualifying entry, makes its item the current CAD
// item, loads the command queue through a batch queue builder and appends
// its re-entry step (4000 image runs, the operation code 5000-5700 command
// runs). GetInsert calls BatchItem or AcadCmdDo when it reaches that slot.
// No entry left, or Cancel Batch: 999 and the queue stops.
class frmBatchRender : public QWidget {
    Q_OBJECT
public:
    explicit frmBatchRender(QWidget* parent = nullptr);
    ~frmBatchRender() override;

    // One step of an image run (queue step 4000).
    void BatchItem();
    // One step of a command run (queue steps 5000-5700).
    void AcadCmdDo();
    // Queues the images due for entry Index whose status is StatStr; updates
    // StatStr, lstCheck and tblProdImage. True when it queued anything.
    bool BatchSetRender(std::int16_t& Index, std::string& StatStr);

    // The activation: reloads the lists, the settings boxes and the options.
    void Form_Activate();

    // The window the Exit goes back to (the Utilities window).
    void setReturnWindow(QWidget* window) { returnWindow_ = window; }

    // The category the window was activated for.
    std::int32_t BatchRangeID = 0;

    // Run variables.
    std::int16_t BatchPos = 0;
    bool BatchRunning = false;
    bool BatchEveryEntry = false;
    std::int16_t BatchPhase = 0;
    bool BatchQueued = false;
    bool BatchRenderMode = false;
    bool BatchExportMode = false;
    bool BatchSelectedOnly = false;
    std::int16_t BatchOperation = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setCurrentEntry(int index);
    void findEntry(QListWidget& in);
    void boxLostFocus(QLineEdit& box);
    void sizeCaption(QLineEdit& x, QLineEdit& y);
    void saveSettings(const char* table, const char* const* fields, const double* values, int count);
    void viewModel();
    void tryViewPoint();
    void resetMapFlags();
    void returnToCad();
    void exitWindow();
    void tabClick();
    void productsClick();
    // The runs.
    enum class Entries { All, Ticked };
    void startImageRun(bool render, bool exportMode, Entries entries, bool fromHighlight, const char* shown);
    void startDrawingImages(Entries entries);
    void startCommandRun(std::int16_t operation, Entries entries, const char* report, const char* shown);
    std::int16_t firstEntry(bool fromHighlight) const;
    void showAgain(const char* button);
    void endRun();
    std::string status(int index) const;
    void setStatus(int index, const std::string& text);
    std::int32_t productOf(int index) const;
    std::int32_t rangeOf(int index) const;
    bool ticked(int index) const;
    int entryCount() const;
    void showItemView(int index);
    void redrawAt(int index);

    QPointer<QWidget> returnWindow_;
    core::ActivationTracker* activation_ = nullptr;

    QListWidget* lstCheck = nullptr;
    QListWidget* lstProducts = nullptr;
    QListWidget* lstDbname = nullptr;
    QLabel* lblManu = nullptr;
    QLabel* lblR[7] = {};
    QLabel* lblRecordCount = nullptr;
    QLabel* lblOrigDrawing = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtFindKey = nullptr;
    QLineEdit* TxtZoomBy = nullptr;
    QLineEdit* txtSimgX = nullptr;
    QLineEdit* txtSimgY = nullptr;
    QLineEdit* txtLimgX = nullptr;
    QLineEdit* txtLimgY = nullptr;
    QLineEdit* txtVp[3] = {};
    QRadioButton* optMakeSmall = nullptr;
    QRadioButton* optMakeLarge = nullptr;
    QRadioButton* optBoth = nullptr;
    QRadioButton* optMissing = nullptr;
    QRadioButton* OptAll = nullptr;
    QCheckBox* optFromSel = nullptr;
    QRadioButton* optWhite = nullptr;
    QRadioButton* optGrey = nullptr;
    QRadioButton* optBlack = nullptr;
    QRadioButton* OptC8 = nullptr;
    QRadioButton* OptC24 = nullptr;
    QRadioButton* OptBmp = nullptr;
    QRadioButton* OptGif = nullptr;
    QRadioButton* OptTga = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QFrame* tabPanel[2] = {};
    QPushButton* cmdCancelBatch = nullptr;
};

// The Utilities window's "AutoCAD Batch Processes": hides that window and
// shows the Batch Processing window, whose Exit shows it again.
void OpenBatchRender(QWidget& utilities);

}  // namespace orv::cad
