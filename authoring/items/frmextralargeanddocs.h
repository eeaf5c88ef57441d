#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orv::items {

class DirectoryList;
class DocumentView;
class SoundPlayer;

// The preview window: one file at a time, a page or JPEG image in the page
// view, a WAV sound in the sound player. Plain viewing (ViewOnly: Exit
// only), confirming a picked file (Use / Update or Cancel), and for a
// document to be copied below Documents (Document) choosing or creating the
// folder that receives it. Created on first use (core::Form) and kept; its
// buttons hide it. Sizes and places are twips, as the window keeps them.
//
// Invariants:
//  (1) Result is False at every showing and True only after Use / Update.
//  (2) The directory list never leaves the Documents tree.
//  (3) The size from before the first of a run of sounds comes back with
//      the next file that is not a sound.
class frmExtraLargeAndDocs : public QDialog {
    Q_OBJECT
public:
    explicit frmExtraLargeAndDocs(QWidget* owner = nullptr);

    // ---- set by the caller before showing, read after
    std::string Fname;
    bool ViewOnly = true;
    bool Document = false;
    bool Result = false;
    std::string SelDir = ".";

    QWidget* grpPageing = nullptr;
    QPushButton* cmdNback = nullptr;
    QPushButton* cmdNfwd = nullptr;
    QWidget* grpAddDoc = nullptr;
    QPushButton* cmdUse = nullptr;
    QPushButton* cmdCancel = nullptr;
    QWidget* grpExit = nullptr;
    QPushButton* cmdExit = nullptr;
    QWidget* grpDirectory = nullptr;
    QLabel* lblDirTitle = nullptr;
    DirectoryList* lstDocDirs = nullptr;
    QLineEdit* txtNewDir = nullptr;
    QPushButton* cmdNewDocDir = nullptr;
    DocumentView* WebBrowser1 = nullptr;
    SoundPlayer* MediaPlayer1 = nullptr;
    QLabel* lblSoundFile = nullptr;

    // Loading: the size from the screen (twips), no size saved.
    void Form_Load(int screenWidthTwips, int screenHeightTwips);
    // Each showing.
    void Form_Activate();
    void ArrangeControls();
    void ShowDocumentDirectories();
    void lstDocDirs_Change();
    void cmdNewDocDir_Click();
    void cmdUse_Click();
    void cmdCancel_Click();
    void cmdExit_Click();

    // Shows the window modally over `owner` until a button hides it (or
    // its close box closes it, counting as Cancel).
    void ShowModal(QWidget* owner);

    int widthTwips() const { return W_; }
    int heightTwips() const { return H_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The author's resizing: a sound's window stays in the normal state; the
    // controls follow the new size.
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Twips {
        int left = 0, top = 0, width = 0, height = 0;
    };
    void place(QWidget* w, int left, int top, int width, int height);
    Twips& at(QWidget* w) { return twips_[w]; }
    void apply(QWidget* w);
    void centre(QWidget* w);
    void setSizeTwips(int width, int height);

    std::map<QWidget*, Twips> twips_;
    int W_ = 9255;
    int H_ = 7650;
    bool loaded_ = false;
    bool settingSize_ = false;
    std::string DocRoot;
    bool SoundMode = false;
    bool SizeSaved = false;
    std::int32_t SavedWidth = 0;
    std::int32_t SavedHeight = 0;
};

}  // namespace orv::items
