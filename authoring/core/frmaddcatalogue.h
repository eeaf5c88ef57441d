#pragma once

#include <cstdint>
#include <string>

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv::core {

// Add a catalogue: enters a catalogue into the master list, either a new
// one (the blank database copied into a new folder of its own, with the
// catalogue's title and the file prefix "00_") or an existing catalogue
// database the author browses for, listed unchanged. Created on first use
// (Form<FrmAddCatalogue>()) and hidden, not unloaded, when it is left; every
// showing starts afresh from the system database's folder.
class FrmAddCatalogue : public QDialog {
    Q_OBJECT
public:
    explicit FrmAddCatalogue(QWidget* owner = nullptr);

    // Shows the window modally over `owner` and returns NewCatID.
    static std::int32_t ShowModal(QWidget& owner);

    // The id (ManufacturerID) of the catalogue this showing added; -1 when
    // none.
    std::int32_t NewCatID = -1;
    // True while a browsed existing database is accepted for listing.
    bool AddExistingDatabase = false;

    QToolButton* CmdExit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtNewName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtDbPath = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtDbName = nullptr;
    QToolButton* cmdAddCatalogue = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QToolButton* cmdInsertCatalogue = nullptr;

    // ---- handlers
    void Form_Activate();
    void txtNewName_Change();
    void txtDbPath_Change();
    void txtDbName_Change();
    void cmdAddCatalogue_Click();
    void cmdBrowse_Click();
    void cmdInsertCatalogue_Click();
    void CmdExit_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists the catalogue under a new id from the MastCatID counter; -1,
    // after telling the author, when that fails.
    std::int32_t AddCatalogueToMasterList(const std::string& Title, const std::string& DbName,
                                          const std::string& Directory, const std::string& Ident);
    bool allBoxesFilled() const;

    // The FilePrefix of the browsed database ("00_" when it has none).
    std::string ExistingFilePrefix = "00_";
    QPointer<QWidget> owner_;
};

}  // namespace orv::core
