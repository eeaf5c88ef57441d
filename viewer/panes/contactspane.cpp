/*
 * Shows a list of contacts and the texts of the selected one. FillContacts reloads the list from
 * the application, and both it and a choice by the user end in showSelected, which fetches the
 * texts by the index stored with the entry.
 */
#include "viewer/panes/contactspane.h"

#include <QComboBox>
#include <QLabel>

#include "viewer/app/viewerapp.h"

namespace orv::viewer {

CContactsPane::CContactsPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CContactsPane"), app_(app)
{
    contactCombo_ = placed<QComboBox>(this, "id1026", 5, 5, 280, 20);
    contactCombo_->setFrame(false);
    contactText_ = new TextField(this, "id1029", TextField::Bar::AsNeeded);
    contactText_->setGeometry(5, 30, 280, 179);
    relationText_ = placed<QLabel>(this, "id1030", 5, 214, 280, 20);
    relationText_->setAlignment(Qt::AlignCenter);
    relationText_->setTextFormat(Qt::PlainText);
    relationText_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // activated comes only from the user, not from setCurrentIndex, so FillContacts calls
    // showSelected itself.
    connect(contactCombo_, &QComboBox::activated, this, [this](int) { OnSelendokContact(); });
}

void CContactsPane::FillContacts(bool emailOnly)
{
    contactText_->clear();
    relationText_->clear();
    const ContactChoices choices = app_.FillContactList(emailOnly);
    contactCombo_->clear();
    // The application's index travels as item data, because a filtered list may number its rows
    // differently: a row 0 that carries 3 asks for the texts of 3.
    for (const auto& [name, index] : choices.entries)
        contactCombo_->addItem(QString::fromStdString(name), index);
    contactCombo_->setCurrentIndex(choices.selected);
    if (contactCombo_->count() > 0)
        showSelected();
}

void CContactsPane::OnSelendokContact()
{
    showSelected();
}

void CContactsPane::showSelected()
{
    const int entry = contactCombo_->currentIndex();
    // With no entry selected, the texts that FillContacts cleared stay empty.
    if (entry < 0)
        return;
    const CViewerApp::ContactText text = app_.GetContactText(contactCombo_->itemData(entry).toInt());
    relationText_->setText(QString::fromStdString(text.relationship));
    contactText_->setPlainText(paneText(text.text));
}

}  // namespace orv::viewer
