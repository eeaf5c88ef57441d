#pragma once

// The contacts pane of the left column's middle slot: a drop-down list of
// the catalogue's contacts, the chosen contact's name and address under it
// and its relationship line at the bottom. The application fills the list
// (CViewerApp::FillContactList) and gives the texts (GetContactText).

#include "viewer/panes/panekit.h"

class QComboBox;
class QLabel;

namespace orv::viewer {

class CViewerApp;

class CContactsPane : public Pane {
public:
    CContactsPane(QWidget* parent, CViewerApp& app);
    // Lists the contacts (with e-mail only, those with an e-mail address)
    // and shows the one selected; empty texts when none is.
    void FillContacts(bool emailOnly);
    // The user accepted the entry now selected in the list.
    void OnSelendokContact();

    QComboBox* contactCombo() const { return contactCombo_; }
    QLabel* relationText() const { return relationText_; }
    TextField* contactText() const { return contactText_; }

private:
    void showSelected();

    CViewerApp& app_;
    QLabel* relationText_ = nullptr;
    QComboBox* contactCombo_ = nullptr;
    TextField* contactText_ = nullptr;
};

}  // namespace orv::viewer
