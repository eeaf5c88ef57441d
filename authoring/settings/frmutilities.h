#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace orv::utilities {

class DatabaseUpdateHost;

// The Utilities window, frm_Utilities. So far it holds its tab strip and the
// in-house panel with the "Update Tables For All DataBases" command; the
// panel is hidden and its tab removed every time the window loads, so the
// command is not offered in ordinary use. Escape closes the window as its
// close box does; the main window that opened it shows again.
class FrmUtilities : public QWidget {
    Q_OBJECT
public:
    explicit FrmUtilities(QWidget* parent = nullptr);
    ~FrmUtilities() override;

    // The program and the catalogues the upgrade run works on. Without one
    // the window uses the application state, re-selecting the main window's
    // catalogue through the function given to setCatalogueReselect().
    void setDatabaseUpdateHost(DatabaseUpdateHost* host);
    void setCatalogueReselect(std::function<void()> reselect);

    QTabBar* TabStrip1 = nullptr;
    QGroupBox* grpInHouse = nullptr;
    QGroupBox* grpDbUpdate = nullptr;
    QPushButton* cmdDbUpdate = nullptr;
    QLabel* lblDbUpName = nullptr;

    // "Update Tables For All DataBases".
    void cmdDbUpdate_Click();

    // The dictionary's word-use walk, which the windows showing a use call
    // to go on or to stop. Least forms until the walk is built: no walk is
    // under way, so going on finds no further use and shows this window
    // again, as after the last use; stopping has nothing to close.
    void NextWordUse();
    void DoCancelChecks();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void showUpdateStatus(const std::string& text);

    DatabaseUpdateHost* host_ = nullptr;
    std::unique_ptr<DatabaseUpdateHost> ownHost_;
    std::function<void()> reselect_;
};

}  // namespace orv::utilities
