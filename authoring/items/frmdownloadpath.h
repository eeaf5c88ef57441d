#pragma once

#include <optional>
#include <string>

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::items {

class DirectoryList;

// Lets the author pick, or create, the folder at or below the catalogue's
// download directory that receives a download file. The list never leaves
// the download directory. No close box: it closes through Use or Cancel
// only. Created on first use and kept; its buttons only hide it.
class FrmDownloadPath : public QDialog {
    Q_OBJECT
public:
    explicit FrmDownloadPath(QWidget* owner = nullptr);

    std::string Fname;   // set by the caller: the file's name
    bool Result = false; // True after Use
    std::string SelDir;  // the folder chosen

    QLabel* Label1 = nullptr;
    QLabel* lblFname = nullptr;
    QLabel* lblDirTitle = nullptr;
    DirectoryList* lstDocDirs = nullptr;
    QLineEdit* txtNewDir = nullptr;
    QPushButton* cmdNewDocDir = nullptr;
    QPushButton* cmdUse = nullptr;
    QPushButton* cmdCancel = nullptr;

    void ShowModal(QWidget* owner);
    // Escape: refused (no close box).
    void reject() override;
    // The folder for `fileName`; nothing when the author cancelled.
    static std::optional<std::string> ask(QWidget* owner, const std::string& fileName);

    // Each showing: the download directory made when missing, the list at it,
    // Fname shown.
    void Form_Activate();
    void lstDocDirs_Change();
    void cmdNewDocDir_Click();
    void cmdUse_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string root_;
    QPointer<QWidget> owner_;
};

}  // namespace orv::items
