#pragma once

#include <string>

#include <QWidget>

class QToolButton;

namespace orv::core {

// The e-mail layout editor (caption "Email settings"). System Settings
// opens it with DatabasePath set; its back button and its close box hide it
// and show System Settings again. Created on first use
// (Form<FrmSetUpEmailControl>()) and kept. This form holds what System
// Settings leads into; the layout list itself is edited by the settings
// windows.
class FrmSetUpEmailControl : public QWidget {
    Q_OBJECT
public:
    explicit FrmSetUpEmailControl(QWidget* parent = nullptr);

    // The folder, ending in a backslash, that holds "emailcontrol.txt".
    std::string DatabasePath;

    QToolButton* cmdSystemSettings = nullptr;

    void cmdSystemSettings_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orv::core
