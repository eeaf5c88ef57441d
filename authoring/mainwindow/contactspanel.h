#pragma once

#include <cstdint>
#include <exception>

#include <QObject>

#include "authoring/categories/companies.h"
#include "platform/dao/database.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::mainwindow {

class Frm_Select_a_Range;
class LevelBox;

// The Contacts tab of the main window (panel grpContacts): the catalogue's
// address book of companies and their contact persons (tblManufacturer).
// One company is shown at a time with the list of its persons; every change
// is made in an explicit add or edit state that ends with Update or Cancel.
//
// The states (the window's ContactsEdit, NewContact, NewPerson, EditCompany
// and EscapeAction tell which, the key preview is on while one is open):
//   browse; adding a company (EscapeAction 2); editing a company (3);
//   adding a person (4); editing a person (5).
// A person added takes a copy of its company's address as it stands;
// editing the person never rewrites it. The first company of an empty
// address book is flagged (ManuFlags 1). Deleting a company deletes its
// persons. With no catalogue open the tab shows the master catalogue's
// record of the catalogue chosen in cmbCompany and Update writes nothing.
//
// Database errors of the operations are shown with their number and
// description; the edit stays open.
class ContactsPanel : public QObject {
    Q_OBJECT
public:
    explicit ContactsPanel(Frm_Select_a_Range& window);

    // Entering the tab: the browse state with the companies listed; a single
    // company is selected at once.
    void ShowContactsPanel(dao::Database& db);

    // Refills the company list; the company whose ManufacturerID is 1 is
    // selected and shown when there is one.
    void FillContacts(dao::Database& db);
    void ShowSelectedCompany(dao::Database& db);
    void ShowSelectedContact(dao::Database& db);
    void BeginAddCompany();
    void BeginEditCompany();
    void BeginAddPerson();
    void BeginEditPerson();
    // Back to browsing; the boxes keep their texts.
    void EndContactEdit();
    // The name checks when a name box is left: a name equal (letter case
    // aside) to another listed entry switches to editing that entry.
    void CheckNewCompanyName(dao::Database& db);
    void CheckNewPersonName();
    // Update.
    void SaveContact(dao::Database& db);
    void DeleteSelectedCompany(dao::Database& db);
    void DeleteSelectedPerson(dao::Database& db);
    void ShowCompanyFields(const categories::ContactRow& row);
    void ClearContactFields();
    void EnableAddressFields();
    void DisableAddressFields();
    void EnablePhoneFields();
    void DisablePhoneFields();
    void DisableAddressLabels();

    // The handlers of the tab's buttons (on the current catalogue).
    void cmdAddContact_Click();
    void cmdEditName_Click();
    // Asks "Delete " + the company's name (No the default) first.
    void cmdDelCompany_Click();
    void cmdAddPerson_Click();
    void cmdEditPerson_Click();
    void cmdDeleteContact_Click();
    void cmdUpdateContact_Click();
    // Drops the typed changes: the record shown is read again.
    void cmdCancelContact_Click();
    void txtNewConact_LostFocus();
    void txtContact_LostFocus();

    // ---- controls
    LevelBox* cmbSupplierNames = nullptr;
    QLineEdit* txtNewConact = nullptr;
    LevelBox* cmbContacts = nullptr;
    QLineEdit* txtContact = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblContact = nullptr;
    QLabel* lblRole = nullptr;
    QLabel* lblPosition = nullptr;
    QLineEdit* txtRelationship = nullptr;
    QLineEdit* txtPosition = nullptr;
    QLabel* lblAddress1 = nullptr;
    QLabel* lblAddress2 = nullptr;
    QLabel* lblAddress3 = nullptr;
    QLabel* lblTown = nullptr;
    QLabel* lblCounty = nullptr;
    QLabel* lblCountry = nullptr;
    QLabel* lblPostCode = nullptr;
    QLabel* lblUrl = nullptr;
    QLineEdit* txtAddress1 = nullptr;
    QLineEdit* txtAddress2 = nullptr;
    QLineEdit* txtAddress3 = nullptr;
    QLineEdit* txtTown = nullptr;
    QLineEdit* txtCounty = nullptr;
    QLineEdit* txtCountry = nullptr;
    QLineEdit* txtPostcode = nullptr;
    QLineEdit* txtContactUrl = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtMobile = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtEmail = nullptr;
    QPushButton* cmdAddContact = nullptr;
    QPushButton* cmdEditName = nullptr;
    QPushButton* cmdDelCompany = nullptr;
    QPushButton* cmdAddPerson = nullptr;
    QPushButton* cmdEditPerson = nullptr;
    QPushButton* cmdDeleteContact = nullptr;
    QPushButton* cmdUpdateContact = nullptr;
    QPushButton* cmdCancelContact = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the tab showed of the selected company and person: an Update
    // writes only the columns the author changed since (core::ShownRow).
    core::ShownRow shownCompany_, shownPerson_;
    void buildControls();
    // The edit states: the parts they share.
    void enterEdit(std::int16_t escapeCode);
    void showPersonFields();
    void openPersonName(const QString& name);
    // Selects the entry of a list whose item data is the id, with the list's
    // Click even when it was selected already; false when there is none.
    bool selectEntry(LevelBox& list, std::int32_t id);
    // What the boxes hold for an Update of a company or a person.
    categories::ContactChange typedChange(bool person) const;

    Frm_Select_a_Range& w_;
};

}  // namespace orv::mainwindow
