#pragma once

#include <array>
#include <string>

#include <QWidget>

#include "authoring/settings/emaillayout.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace orv::core {
class ActivationTracker;
}

namespace orv::utilities {

// The e-mail layout editor, frmSetUpEmailControl ("Email settings"). System
// Settings opens it with DatabasePath set (through the opener the program
// installs); its back button and its close box hide it and show System
// Settings again. Created on first use and kept.
//
// Invariants:
//  (1) The layout lives in the controls only: every activation reads the
//      file again (unsaved edits are replaced), a save writes what the
//      controls hold.
//  (2) The exclusion matrix is symmetric: ticking a box ticks its mirror.
//  (3) A column header box holds at most one character, the last typed.
class FrmSetUpEmailControl : public QWidget {
    Q_OBJECT
public:
    explicit FrmSetUpEmailControl(QWidget* parent = nullptr);
    ~FrmSetUpEmailControl() override;

    // The folder, ending in a backslash, that holds "emailcontrol.txt".
    std::string DatabasePath;

    QToolButton* cmdSystemSettings = nullptr;
    QToolButton* cmdSystemHelp = nullptr;
    QTabBar* TabEmailSetUp = nullptr;
    QGroupBox* grpUserAddress = nullptr;
    QGroupBox* grpEmailBody = nullptr;
    QPushButton* cmdSave = nullptr;

    std::array<QLineEdit*, AddressCount> AddressTitle{};
    std::array<QLineEdit*, AddressCount> AddressPrefix{};
    QPushButton* cmdClearPrefixes = nullptr;
    QLineEdit* txtSubject = nullptr;
    QLineEdit* TxtNotePrefix = nullptr;
    QLineEdit* TxtNotePostfix = nullptr;
    QRadioButton* OptNoteFirst = nullptr;
    QRadioButton* OptNoteLast = nullptr;

    std::array<QLineEdit*, OptionCount> txtColHeaders{};
    std::array<QLineEdit*, OptionCount> txtOptionPrompt{};
    std::array<QLineEdit*, OptionCount> txtEmailOption{};
    QRadioButton* OptionsInLine = nullptr;
    QRadioButton* optionsInBlocks = nullptr;
    QCheckBox* chkOptionAtStart = nullptr;
    std::array<QRadioButton*, OptionCount + 1> optOrderOPtion{};
    std::array<QCheckBox*, 12> chkOptExclude{};
    QGroupBox* grpNoOptionsHeader = nullptr;
    QLineEdit* txtNoOptionsHeader = nullptr;
    QCheckBox* chkCatRef = nullptr;
    QCheckBox* chkShortDesc = nullptr;
    std::array<QLineEdit*, 3> txtLinePrefix{};
    QCheckBox* ChkMatRef = nullptr;
    QCheckBox* ChkMatDesc = nullptr;

    // The row, column (slots 1 to 4) and mirror box of an exclusion box.
    static int excludeRow(int box);
    static int excludeColumn(int box);
    static int excludeMirror(int box);

    // Handlers.
    void Form_Activate();
    void TabEmailSetUp_Click();
    void OptionsInLine_Click();
    void optionsInBlocks_Click();
    void cmdSave_Click();
    void cmdSystemSettings_Click();
    // The checks of a text box when it loses the focus; false when refused.
    bool textBox_LostFocus(QLineEdit& box);
    // True (after its message) when the text holds ":".
    static bool checkForColons(const std::string& text);

    // The layout the controls show, and showing one.
    EmailLayout shownLayout() const;
    void showLayout(const EmailLayout& layout);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUserAddress();
    void buildEmailBody();
    void focusOn(QLineEdit& box, bool onBodyTab);

    core::ActivationTracker* activation_ = nullptr;
    bool checking_ = false;
};

}  // namespace orv::utilities
