#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

namespace orv::core {

// The About window, shown modally by the main window and the item editor:
//   FrmAbout about(&owner);
//   about.exec();
// cmdBack and the close box leave it; cmdHelpAbout shows help topic 888;
// cmdOurSite1 and cmdOurSite open the maker's web site in the browser.
class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* owner = nullptr);

    // The maker's web address, in the two forms of the two buttons.
    static constexpr const char* SiteAddress1 = "https://www.orvanta.example";
    static constexpr const char* SiteAddress = "https://orvanta.example/";

    QLabel* grpAboutTitle = nullptr;  // the title panel; its text is the panel's caption
    QToolButton* cmdBack = nullptr;
    QToolButton* cmdHelpAbout = nullptr;
    QPushButton* cmdOurSite1 = nullptr;
    QPushButton* cmdOurSite = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdBack_Click();
    void cmdHelpAbout_Click();
};

}  // namespace orv::core
