/*
 * Runs the contacts panel of the main window: it builds the controls, shows the stored companies
 * with the persons of the selected one, and leads the author through adding, editing and deleting
 * them. Selecting a list entry raises clicked, which reads the row, fills the boxes and keeps the
 * values as read for a later save. The Begin methods open an edit through enterEdit and the
 * window's flags NewContact, NewPerson and EditCompany; SaveContact chooses what to write by those
 * flags, and EndContactEdit closes the edit. The list selections say which company and person are
 * meant, so the order of filling, selecting and opening an edit matters.
 */
#include "authoring/mainwindow/contactspanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "authoring/base/ownergone.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksaveclash.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/storedpaths.h"
#include "authoring/base/textchecks.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "platform/dao/error.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::mainwindow {

using core::reportError;

namespace {

// The length limit handed to CheckTextLength for the text boxes of this panel, the two name boxes
// included.
constexpr int MaxField = 50;

// Back colours of the two labels: the record as stored, the record being
// added or edited, neither.
constexpr std::int32_t ShownColour = 0xFFFFFF;
// These colours are written blue, green, red from the high byte down: 0xC0FFFF is blue C0, green
// FF and red FF, a pale yellow.
constexpr std::int32_t EditingColour = 0xC0FFFF;
// The literal is larger than the highest std::int32_t, so it is written unsigned and cast; the
// stored value is negative.
constexpr std::int32_t IdleColour = static_cast<std::int32_t>(0x8000000Bu);

// The escape codes of the four edit states.
constexpr std::int16_t AddingCompany = 2;
constexpr std::int16_t EditingCompany = 3;
constexpr std::int16_t AddingPerson = 4;
constexpr std::int16_t EditingPerson = 5;

using core::catDb;

using core::qs;

using core::str;

// A label does not fill its background by itself, so without setAutoFillBackground the colour
// would not show. The palette is copied, changed in one role and set again, which keeps the
// label's other colours.
void paintLabel(QLabel& label, std::int32_t bgr)
{
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, ui::colorFromBgr(bgr));
    label.setPalette(palette);
}

// This helper and the two after it make a control as a child of parent, which owns and deletes it,
// so the panel's pointers are never deleted by hand.
QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* box(QWidget* parent, const char* name, const QString& tip = {})
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

// Shows and hides a caption together with the box it names, so no caption
// is left standing without its box.
class CaptionFollowsBox : public QObject {
public:
    // The filter is a child of the box and goes with it, so the code that creates it need not keep
    // a pointer.
    CaptionFollowsBox(QWidget& caption, QWidget& box) : QObject(&box), caption_(caption)
    {
        box.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // These two events follow the box's own show() and hide() even while its parent is hidden.
        // Plain Show and Hide events would also come with every change of tab, and would not come
        // for a box switched while the panel is out of sight.
        if (event->type() == QEvent::ShowToParent)
            caption_.show();
        else if (event->type() == QEvent::HideToParent)
            caption_.hide();
        // False lets the box handle the event itself; true would swallow it.
        return false;
    }

private:
    QWidget& caption_;
};

// Fills a list of companies or persons; nothing is selected and no Click is
// raised.
void fill(LevelBox& list, const std::vector<categories::ContactListEntry>& entries)
{
    // QComboBox selects the first item added to an empty box by itself. The signals are therefore
    // blocked while the list is filled and the selection is set to -1 at the end; otherwise the
    // first entry would be loaded without having been chosen.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const auto& e : entries)
        list.addItem(qs(e.Name), e.ManufacturerID);
    list.setCurrentIndex(-1);
}

// Returns 0 when nothing is selected. SaveContact relies on that value to refuse a person without
// a company and an update without a contact.
std::int32_t selectedId(const LevelBox& list)
{
    const int i = list.currentIndex();
    return i < 0 ? 0 : list.itemData(i).toInt();
}

}  // namespace

// The window's grpContacts has to exist before this runs, because buildControls makes the controls
// its children.
ContactsPanel::ContactsPanel(Frm_Select_a_Range& window) : QObject(&window), w_(window)
{
    setObjectName("ContactsPanel");
    buildControls();
}

void ContactsPanel::buildControls()
{
    QWidget* panel = w_.grpContacts;

    cmdUpdateContact = button(panel, "cmdUpdateContact", QStringLiteral("Update"), QStringLiteral("update all"));
    cmdCancelContact =
        button(panel, "cmdCancelContact", QStringLiteral("Cancel"), QStringLiteral("cancel changes"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdUpdateContact);
    bar->addWidget(cmdCancelContact);
    bar->addStretch(1);

    lblCompany = label(panel, "lblCompany", QStringLiteral("Company"));
    cmbSupplierNames = new LevelBox(panel);
    cmbSupplierNames->setObjectName("cmbSupplierNames");
    cmbSupplierNames->setToolTip(QStringLiteral("select company for edit"));
    txtNewConact = box(panel, "txtNewConact", QStringLiteral("company name"));
    setBackColour(*txtNewConact, NewNameColour);
    cmdAddContact = button(panel, "cmdAddContact", QStringLiteral("+"), QStringLiteral("add company name"));
    cmdEditName = button(panel, "cmdEditName", QStringLiteral("Edit"), QStringLiteral("edit company name"));
    cmdDelCompany = button(panel, "cmdDelCompany", QStringLiteral("-"), QStringLiteral("delete company"));
    lblRole = label(panel, "lblRole", QStringLiteral("Role "));
    txtRelationship = box(panel, "txtRelationship", QStringLiteral("role of company e.g. Head Office or Supplier"));

    lblContact = label(panel, "lblContact", QStringLiteral("contact name"));
    cmbContacts = new LevelBox(panel);
    cmbContacts->setObjectName("cmbContacts");
    cmbContacts->setToolTip(QStringLiteral("select contact for edit"));
    txtContact = box(panel, "txtContact", QStringLiteral("contact in organisation"));
    setBackColour(*txtContact, NewNameColour);
    cmdAddPerson = button(panel, "cmdAddPerson", QStringLiteral("+"), QStringLiteral("add contact"));
    cmdEditPerson = button(panel, "cmdEditPerson", QStringLiteral("Edit"), QStringLiteral("edit contact"));
    cmdDeleteContact = button(panel, "cmdDeleteContact", QStringLiteral("-"), QStringLiteral("delete contact"));
    lblPosition = label(panel, "lblPosition", QStringLiteral("Position"));
    txtPosition = box(panel, "txtPosition", QStringLiteral("position in company"));

    lblAddress1 = label(panel, "lblAddress1", QStringLiteral("Address 1"));
    lblAddress2 = label(panel, "lblAddress2", QStringLiteral("Address 2"));
    lblAddress3 = label(panel, "lblAddress3", QStringLiteral("Address 3"));
    lblTown = label(panel, "lblTown", QStringLiteral("Town/City"));
    lblCounty = label(panel, "lblCounty", QStringLiteral("County"));
    lblCountry = label(panel, "lblCountry", QStringLiteral("Country"));
    lblPostCode = label(panel, "lblPostCode", QStringLiteral("Post Code"));
    lblUrl = label(panel, "lblUrl", QStringLiteral("URL"));
    txtAddress1 = box(panel, "txtAddress1");
    txtAddress2 = box(panel, "txtAddress2");
    txtAddress3 = box(panel, "txtAddress3");
    txtTown = box(panel, "txtTown");
    txtCounty = box(panel, "txtCounty");
    txtCountry = box(panel, "txtCountry");
    txtPostcode = box(panel, "txtPostcode", QStringLiteral("postcode or ZIP"));
    txtContactUrl = box(panel, "txtContactUrl", QStringLiteral("contact URL (web site) address"));
    txtPhone = box(panel, "txtPhone");
    txtMobile = box(panel, "txtMobile");
    txtFax = box(panel, "txtFax");
    txtEmail = box(panel, "txtEmail");

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(lblCompany, row, 0);
    grid->addWidget(cmbSupplierNames, row, 1);
    // The name box lies in the same grid cell as the company list. The code shows one of the two
    // at a time, so the swap leaves the rest of the layout in place. txtContact and cmbContacts
    // share a cell in the same way.
    grid->addWidget(txtNewConact, row, 1);
    auto* companyButtons = new QHBoxLayout;
    for (QPushButton* b : {cmdAddContact, cmdEditName, cmdDelCompany})
        companyButtons->addWidget(b);
    // The row number moves on with the last item of each grid line, so a control added to a line
    // has to go in before the row++.
    grid->addLayout(companyButtons, row++, 2);
    grid->addWidget(lblRole, row, 0);
    grid->addWidget(txtRelationship, row++, 1, 1, 2);
    grid->addWidget(lblContact, row, 0);
    grid->addWidget(cmbContacts, row, 1);
    grid->addWidget(txtContact, row, 1);
    auto* personButtons = new QHBoxLayout;
    for (QPushButton* b : {cmdAddPerson, cmdEditPerson, cmdDeleteContact})
        personButtons->addWidget(b);
    grid->addLayout(personButtons, row++, 2);
    grid->addWidget(lblPosition, row, 0);
    grid->addWidget(txtPosition, row++, 1, 1, 2);
    const std::array<std::pair<QWidget*, QLineEdit*>, 8> address{{{lblAddress1, txtAddress1},
                                                                  {lblAddress2, txtAddress2},
                                                                  {lblAddress3, txtAddress3},
                                                                  {lblTown, txtTown},
                                                                  {lblCounty, txtCounty},
                                                                  {lblCountry, txtCountry},
                                                                  {lblPostCode, txtPostcode},
                                                                  {lblUrl, txtContactUrl}}};
    for (const auto& [caption, field] : address) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row++, 1, 1, 2);
    }
    const std::array<std::pair<const char*, QLineEdit*>, 4> phones{
        {{"Phone", txtPhone}, {"Mobile", txtMobile}, {"Fax", txtFax}, {"Email", txtEmail}}};
    for (const auto& [caption, field] : phones) {
        // These captions have no member because nothing changes them later. The address captions
        // have one, since DisableAddressLabels and EndContactEdit switch them.
        grid->addWidget(new QLabel(QString::fromLatin1(caption), panel), row, 0);
        grid->addWidget(field, row++, 1, 1, 2);
    }
    grid->setColumnStretch(1, 1);

    auto* lay = qobject_cast<QBoxLayout*>(panel->layout());
    if (!lay)
        lay = new QVBoxLayout(panel);
    // Positions 0 and 1 put the button bar and the grid above anything the panel's layout already
    // holds.
    lay->insertLayout(0, bar);
    lay->insertLayout(1, grid);

    // Created before anything hides txtPosition, so the caption follows from the first change on.
    new CaptionFollowsBox(*lblPosition, *txtPosition);
    txtNewConact->hide();
    txtContact->hide();
    for (QLabel* l : {lblCompany, lblContact})
        paintLabel(*l, IdleColour);

    // Exceptions must not pass from a slot into Qt's event loop, so both list handlers catch and
    // report here. They also run when selectEntry selects an entry from code, not only on a click
    // of the author.
    connect(cmbSupplierNames, &LevelBox::clicked, this, [this] {
        try {
            ShowSelectedCompany(catDb());
        } catch (const std::exception& e) {
            reportError(e);
        }
    });
    connect(cmbContacts, &LevelBox::clicked, this, [this] {
        try {
            ShowSelectedContact(catDb());
        } catch (const std::exception& e) {
            reportError(e);
        }
    });
    connect(cmdAddContact, &QPushButton::clicked, this, &ContactsPanel::cmdAddContact_Click);
    connect(cmdEditName, &QPushButton::clicked, this, &ContactsPanel::cmdEditName_Click);
    connect(cmdDelCompany, &QPushButton::clicked, this, &ContactsPanel::cmdDelCompany_Click);
    connect(cmdAddPerson, &QPushButton::clicked, this, &ContactsPanel::cmdAddPerson_Click);
    connect(cmdEditPerson, &QPushButton::clicked, this, &ContactsPanel::cmdEditPerson_Click);
    connect(cmdDeleteContact, &QPushButton::clicked, this, &ContactsPanel::cmdDeleteContact_Click);
    connect(cmdUpdateContact, &QPushButton::clicked, this, &ContactsPanel::cmdUpdateContact_Click);
    connect(cmdCancelContact, &QPushButton::clicked, this, &ContactsPanel::cmdCancelContact_Click);

    // The length check on leaving a box works only for the boxes in this list; a text box added to
    // the panel has to be added here too.
    for (QLineEdit* b : {txtNewConact, txtContact, txtRelationship, txtPosition, txtAddress1, txtAddress2,
                         txtAddress3, txtTown, txtCounty, txtCountry, txtPostcode, txtPhone, txtMobile, txtFax,
                         txtEmail, txtContactUrl})
        b->installEventFilter(this);
}

bool ContactsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // The reason matters because a message box opened by one of the checks takes the focus as
        // well. Without the test below, the check could start again while its own message is still
        // showing.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* box = qobject_cast<QLineEdit*>(watched);
        // Leaving the box, not the window losing the focus.
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The two name boxes go to their own handlers, which check the length first and then
            // look for an entry of the same name. The other boxes need the length check alone.
            if (box == txtNewConact)
                txtNewConact_LostFocus();
            else if (box == txtContact)
                txtContact_LostFocus();
            else
                core::CheckTextLength(*box, MaxField);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Entering the tab and listing

void ContactsPanel::ShowContactsPanel(dao::Database& db)
{
    cmdEditPerson->setEnabled(false);
    w_.NewContact = false;
    w_.NewPerson = false;
    txtNewConact->hide();
    txtContact->hide();
    cmbSupplierNames->show();
    setWindowBackColour(*cmbSupplierNames);
    cmdCancelContact->setEnabled(false);
    cmdUpdateContact->show();
    for (QWidget* c : std::initializer_list<QWidget*>{w_.txtDirectory, cmdDelCompany, cmdDeleteContact, cmdAddPerson})
        c->setEnabled(false);
    for (QWidget* c : std::initializer_list<QWidget*>{cmdAddContact, cmdEditName, cmdAddPerson, cmdEditPerson,
                                                      cmbContacts, txtPosition})
        c->show();
    // The controls are shown before this call and not after it, because FillContacts hides the
    // list and the person controls again when no catalogue is open.
    FillContacts(db);
    DisableAddressFields();
    DisablePhoneFields();
    cmdEditName->setEnabled(false);
    // A company that stands alone in the list is selected for the author and can be edited at
    // once. If FillContacts has selected it already, selectEntry raises clicked by hand and the
    // row is read once more.
    if (cmbSupplierNames->count() == 1) {
        selectEntry(*cmbSupplierNames, cmbSupplierNames->itemData(0).toInt());
        cmdEditName->setEnabled(true);
    }
}

// Empties the lists and boxes first, so that a failed read leaves blanks and not the values of
// another company. Database errors are told in a box here and do not reach the caller; other
// exceptions do.
void ContactsPanel::FillContacts(dao::Database& db)
{
    fill(*cmbSupplierNames, {});
    ClearContactFields();
    try {
        if (core::globals().CatalogueOpen) {
            fill(*cmbSupplierNames, categories::ListCompanies(db));
            paintLabel(*lblCompany, IdleColour);
            paintLabel(*lblContact, IdleColour);
            // The catalogue's own company, when it is listed.
            selectEntry(*cmbSupplierNames, 1);
            return;
        }
        // No catalogue: the master catalogue's record of the catalogue
        // chosen in the catalogue list, shown without a selection.
        const int chosen = w_.cmbCompany->currentIndex();
        // This refusal and the one for a missing row are thrown as database errors so that the
        // handler at the end tells them in the same way as a real one.
        if (chosen < 0)
            throw dao::Error(381, "Invalid property array index");
        core::AppState& state = core::appState();
        const auto row = categories::ReadContact(state.MasterDb, w_.cmbCompany->itemData(chosen).toInt());
        if (!row)
            throw dao::Error(dao::errc::NoCurrentRecord, "No current record.");
        // The name box now stands in for the list. The list was emptied above, so code that needs
        // a selected company finds none in this state.
        cmbSupplierNames->hide();
        txtNewConact->setText(qs(row->Name));
        txtNewConact->show();
        for (QWidget* c : std::initializer_list<QWidget*>{cmbContacts, txtContact, txtPosition, cmdAddContact,
                                                          cmdAddPerson, cmdEditPerson})
            c->hide();
        txtContact->setEnabled(false);
        ShowCompanyFields(*row);
        w_.txtIDENT->setText(qs(row->Ident));
        // Works on a copy, so the row stays as read. An empty directory gets a default from the
        // two registry values: drive C and path Data give C:\Data\. A stored directory is
        // translated with the current roots instead.
        std::string directory = row->Directory;
        if (directory.empty()) {
            directory = state.RegPaths.RegDbDrive + ":\\" + state.RegPaths.RegDbPath + "\\";
        } else {
            core::TranslateStoredPath(directory, true, false, core::currentStoredPathRoots());
        }
        w_.txtDirectory->setText(qs(directory));
    } catch (const dao::Error& e) {
        ui::msgBox("FillContacts " + std::to_string(e.number()) + " " + e.description());
    }
}

// Loads the selected company and lists its persons. It runs on a click, before a company edit, and
// after a cancel or a deleted person. With nothing selected it only resets the person side; when
// the row no longer exists the boxes keep their text and the company label goes to its idle
// colour.
void ContactsPanel::ShowSelectedCompany(dao::Database& db)
{
    if (cmbSupplierNames->currentIndex() >= 0) {
        const auto row = categories::ReadContact(db, selectedId(*cmbSupplierNames));
        if (!row) {
            paintLabel(*lblCompany, IdleColour);
        } else {
            ShowCompanyFields(*row);
            cmdAddPerson->setEnabled(true);
            cmdEditName->setEnabled(true);
            cmdDeleteContact->setEnabled(false);
            txtPosition->clear();
            // Refilling the list drops the person selected before and raises no click, so the
            // position box and the Edit and delete buttons of the person have to be reset by hand
            // in this method.
            fill(*cmbContacts, categories::ListPersons(db, row->ManufacturerID));
            paintLabel(*lblCompany, ShownColour);
        }
    }
    paintLabel(*lblContact, IdleColour);
    cmdEditPerson->setEnabled(false);
}

void ContactsPanel::ShowSelectedContact(dao::Database& db)
{
    if (cmbContacts->currentIndex() < 0)
        return;
    const auto row = categories::ReadContact(db, selectedId(*cmbContacts));
    if (!row)
        return;
    // Keeps the person's values as read. SaveContact hands them to UpdateContact, so that a row
    // changed by someone else in the meantime is not overwritten without asking.
    shownPerson_.take(categories::ContactFields(categories::ShownContact(*row)));
    cmdAddPerson->setEnabled(true);
    cmdEditPerson->setEnabled(true);
    // Only the position and the phone boxes take the person's values. The address boxes go on
    // showing the company, and BeginAddPerson depends on that.
    txtPosition->setText(qs(row->Relationhip));
    txtPhone->setText(qs(row->phones.Phone));
    txtMobile->setText(qs(row->phones.Mobile));
    txtFax->setText(qs(row->phones.Fax));
    txtEmail->setText(qs(row->phones.EMail));
    paintLabel(*lblContact, ShownColour);
    paintLabel(*lblCompany, IdleColour);
    w_.EditCompany = false;
    DisableAddressFields();
    DisablePhoneFields();
}

void ContactsPanel::ShowCompanyFields(const categories::ContactRow& row)
{
    // Taken from the same row that fills the boxes below, so the kept values and the boxes
    // describe one state. SaveContact passes shownCompany_ along when a company is updated.
    shownCompany_.take(categories::ContactFields(categories::ShownContact(row)));
    txtRelationship->setText(qs(row.Relationhip));
    txtAddress1->setText(qs(row.address.Address1));
    txtAddress2->setText(qs(row.address.Address2));
    txtAddress3->setText(qs(row.address.Address3));
    txtTown->setText(qs(row.address.Town));
    txtCounty->setText(qs(row.address.County));
    txtCountry->setText(qs(row.address.Country));
    txtPostcode->setText(qs(row.address.Postcode));
    txtPhone->setText(qs(row.phones.Phone));
    txtMobile->setText(qs(row.phones.Mobile));
    txtFax->setText(qs(row.phones.Fax));
    txtEmail->setText(qs(row.phones.EMail));
    txtContactUrl->setText(qs(row.address.url));
}

// Leaves the company list and its selection alone. That is how Cancel finds the former company
// again after BeginAddCompany has emptied the boxes.
void ContactsPanel::ClearContactFields()
{
    for (QLineEdit* b : {txtRelationship, txtAddress1, txtAddress2, txtAddress3, txtTown, txtCounty, txtCountry,
                         txtPostcode, txtPhone, txtMobile, txtFax, txtEmail, txtContactUrl, txtPosition})
        b->clear();
    fill(*cmbContacts, {});
}

// Does not switch Update on, although DisableAddressFields switches it off; the Begin methods for
// a company do that themselves.
void ContactsPanel::EnableAddressFields()
{
    for (QLineEdit* b : {txtAddress1, txtAddress2, txtAddress3, txtTown, txtCountry, txtCounty, txtPostcode,
                         txtContactUrl, txtRelationship, txtPosition})
        b->setEnabled(true);
}

void ContactsPanel::DisableAddressFields()
{
    for (QLineEdit* b : {txtAddress1, txtAddress2, txtAddress3, txtTown, txtCountry, txtCounty, txtPostcode,
                         txtContactUrl, txtRelationship, txtPosition})
        b->setEnabled(false);
    // A caller that keeps an edit open has to enable Update again after this call, as
    // showPersonFields does, or the edit could not be saved.
    cmdUpdateContact->setEnabled(false);
}

// The check box chkManuForEmail belongs to the window and not to this class, but it is enabled and
// disabled together with the phone and email boxes.
void ContactsPanel::EnablePhoneFields()
{
    for (QWidget* b : std::initializer_list<QWidget*>{txtPhone, txtMobile, txtFax, txtEmail, w_.chkManuForEmail})
        b->setEnabled(true);
}

void ContactsPanel::DisablePhoneFields()
{
    for (QWidget* b : std::initializer_list<QWidget*>{txtPhone, txtMobile, txtFax, txtEmail, w_.chkManuForEmail})
        b->setEnabled(false);
}

// Greys the captions while a person is added or edited. EndContactEdit enables them again, so each
// edit opened this way has to end there.
void ContactsPanel::DisableAddressLabels()
{
    for (QLabel* l : {lblAddress1, lblAddress2, lblAddress3, lblTown, lblCounty, lblCountry, lblPostCode, lblUrl})
        l->setEnabled(false);
}

// Finds the entry by its stored id and not by its position. When the id is not listed it returns
// false, leaves the selection alone and raises no click.
bool ContactsPanel::selectEntry(LevelBox& list, std::int32_t id)
{
    const int index = list.findData(id);
    if (index < 0)
        return false;
    // Setting the index a combo box already has raises no signal. clicked is then emitted by hand,
    // so the row is read again even when the entry was already selected.
    if (list.currentIndex() == index)
        emit list.clicked(index);
    else
        list.setCurrentIndex(index);
    return true;
}

// ---------------------------------------------------------------------------
// The edit states

void ContactsPanel::enterEdit(std::int16_t escapeCode)
{
    // Has to come first in each Begin method: it switches all six buttons off, and the method then
    // enables those that its own state allows.
    w_.ContactsEdit = true;
    w_.KeyPreview = true;
    w_.EscapeAction = escapeCode;
    for (QPushButton* b : {cmdAddContact, cmdEditName, cmdDelCompany, cmdAddPerson, cmdEditPerson, cmdDeleteContact})
        b->setEnabled(false);
}

void ContactsPanel::BeginAddCompany()
{
    enterEdit(AddingCompany);
    w_.NewContact = true;
    w_.NewPerson = false;
    // Set for a new company too. It makes typedChange take the address boxes and makes SaveContact
    // treat the entry as a company and not as a person.
    w_.EditCompany = true;
    ClearContactFields();
    cmbSupplierNames->hide();
    cmbContacts->hide();
    txtContact->hide();
    txtPosition->hide();
    EnableAddressFields();
    EnablePhoneFields();
    cmdUpdateContact->setEnabled(true);
    cmdCancelContact->setEnabled(true);
    paintLabel(*lblCompany, EditingColour);
    paintLabel(*lblContact, IdleColour);
    txtNewConact->clear();
    txtNewConact->setEnabled(true);
    txtNewConact->show();
    txtNewConact->setFocus(Qt::OtherFocusReason);
}

void ContactsPanel::BeginEditCompany()
{
    enterEdit(EditingCompany);
    w_.NewContact = false;
    w_.NewPerson = false;
    w_.EditCompany = true;
    // Without an open catalogue FillContacts has already put the name into the box and the list is
    // empty, so copying the list's text here would blank the name.
    if (core::globals().CatalogueOpen) {
        cmbSupplierNames->hide();
        txtNewConact->setText(cmbSupplierNames->currentText());
        txtNewConact->show();
    }
    txtNewConact->setEnabled(true);
    cmbContacts->hide();
    txtContact->hide();
    txtPosition->hide();
    EnableAddressFields();
    EnablePhoneFields();
    cmdUpdateContact->setEnabled(true);
    cmdCancelContact->setEnabled(true);
    cmdEditName->setEnabled(true);
    // A company can be deleted only from within its edit: this is the one place that enables the
    // button. BeginEditPerson does the same for cmdDeleteContact.
    cmdDelCompany->setEnabled(true);
    paintLabel(*lblCompany, EditingColour);
    paintLabel(*lblContact, IdleColour);
    txtNewConact->setFocus(Qt::OtherFocusReason);
}

void ContactsPanel::BeginAddPerson()
{
    enterEdit(AddingPerson);
    w_.NewContact = false;
    w_.NewPerson = true;
    // Stays set for a new person so that typedChange also takes the address boxes. They still show
    // the company, so the new person is handed to AddPerson with the company's address.
    w_.EditCompany = true;
    showPersonFields();
    openPersonName(QString());
}

void ContactsPanel::BeginEditPerson()
{
    enterEdit(EditingPerson);
    w_.NewContact = false;
    w_.NewPerson = false;
    // Cleared so that SaveContact takes the id from cmbContacts and the kept values from
    // shownPerson_, and so that typedChange leaves the address out.
    w_.EditCompany = false;
    showPersonFields();
    cmdEditPerson->setEnabled(true);
    cmdDeleteContact->setEnabled(true);
    openPersonName(cmbContacts->currentText());
}

// The person's fields open for typing, the company's closed.
void ContactsPanel::showPersonFields()
{
    // The company list stays in sight but locked. SaveContact takes the person's company from its
    // selection, which must not change while the edit is open.
    cmbSupplierNames->show();
    cmbSupplierNames->setEnabled(false);
    txtNewConact->hide();
    cmbContacts->hide();
    // Comes before the position box and Update are enabled below, because it switches both of them
    // off.
    DisableAddressFields();
    DisableAddressLabels();
    txtPosition->show();
    txtPosition->setEnabled(true);
    EnablePhoneFields();
    cmdUpdateContact->setEnabled(true);
    cmdCancelContact->setEnabled(true);
}

// The person's name box shown with a text and the focus.
void ContactsPanel::openPersonName(const QString& name)
{
    paintLabel(*lblCompany, IdleColour);
    paintLabel(*lblContact, EditingColour);
    txtContact->setText(name);
    txtContact->setEnabled(true);
    txtContact->show();
    // Comes last: Qt gives no focus to a disabled widget, so the box has to be enabled first.
    txtContact->setFocus(Qt::OtherFocusReason);
}

// The common end of saving, deleting and cancelling. The buttons for adding a person and editing a
// company come on only if a company is selected at this moment, so a caller that refills the list
// does so before the call. EditCompany keeps its value, since each Begin method sets it anew.
void ContactsPanel::EndContactEdit()
{
    w_.ContactsEdit = false;
    w_.KeyPreview = false;
    txtNewConact->hide();
    txtContact->hide();
    cmbSupplierNames->show();
    cmbSupplierNames->setEnabled(true);
    cmbContacts->show();
    txtPosition->show();
    for (QPushButton* b : {cmdCancelContact, cmdDelCompany, cmdDeleteContact})
        b->setEnabled(false);
    w_.NewContact = false;
    w_.NewPerson = false;
    cmdAddContact->setEnabled(true);
    const bool company = cmbSupplierNames->currentIndex() >= 0;
    cmdAddPerson->setEnabled(company);
    cmdEditName->setEnabled(company);
    if (!company)
        cmdEditPerson->setEnabled(false);
    DisableAddressFields();
    DisablePhoneFields();
    for (QLabel* l : {lblAddress1, lblAddress2, lblAddress3, lblTown, lblCounty, lblCountry, lblPostCode, lblUrl})
        l->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The name checks

void ContactsPanel::CheckNewCompanyName(dao::Database& db)
{
    if (!core::CheckTextLength(*txtNewConact, MaxField))
        return;
    // A hidden name box is not being edited, an empty name is left for SaveContact to refuse when
    // adding, and an empty list has nothing to match.
    if (txtNewConact->isHidden() || txtNewConact->text().isEmpty() || cmbSupplierNames->count() == 0)
        return;
    const int selected = cmbSupplierNames->currentIndex();
    const std::string typed = str(txtNewConact);
    int equal = -1;
    // Stops at the first entry with the same name, letter case aside; equal stays -1 when there is
    // none.
    for (int i = 0; i < cmbSupplierNames->count() && equal < 0; ++i) {
        if (text::equalNoCase(cmbSupplierNames->itemText(i).toStdString(), typed))
            equal = i;
    }
    // The entry's own name is accepted while it is edited, but not while a company is added,
    // because the hidden list still holds the former selection. Typing "north" for a new company
    // while "North" is selected gives equal == selected with NewContact set, so the switch to
    // editing follows.
    if (equal < 0 || (equal == selected && !w_.NewContact))
        return;
    // The existing entry is selected and loaded before BeginEditCompany, which copies the selected
    // name into the box. What was typed for the new company is given up.
    selectEntry(*cmbSupplierNames, cmbSupplierNames->itemData(equal).toInt());
    ShowSelectedCompany(db);
    BeginEditCompany();
    cmdEditName->setEnabled(true);
    // Told last, when the panel is already fully in the edit state, since a message box runs its
    // own event loop.
    ui::msgBox(" Name Exists; Switching To Edit");
}

// Compares as CheckNewCompanyName does, but with the persons of the selected company only, as
// cmbContacts lists no others. The same name can therefore stand under two companies.
void ContactsPanel::CheckNewPersonName()
{
    if (!core::CheckTextLength(*txtContact, MaxField))
        return;
    if (txtContact->isHidden() || txtContact->text().isEmpty() || cmbContacts->count() == 0)
        return;
    const int selected = cmbContacts->currentIndex();
    const std::string typed = str(txtContact);
    int equal = -1;
    for (int i = 0; i < cmbContacts->count() && equal < 0; ++i) {
        if (text::equalNoCase(cmbContacts->itemText(i).toStdString(), typed))
            equal = i;
    }
    if (equal < 0 || (equal == selected && !w_.NewPerson))
        return;
    // The click raised here runs ShowSelectedContact, which fills the boxes and shownPerson_.
    // BeginEditPerson must follow it, because that handler also disables Update.
    selectEntry(*cmbContacts, cmbContacts->itemData(equal).toInt());
    BeginEditPerson();
    cmdEditPerson->setEnabled(true);
    cmdAddPerson->setEnabled(false);
    ui::msgBox("Contact Name Exists; Switching To Edit");
}

// Called from the event filter, and so from Qt's event delivery, which no exception may pass
// through. The same holds for txtContact_LostFocus.
void ContactsPanel::txtNewConact_LostFocus()
{
    try {
        CheckNewCompanyName(catDb());
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void ContactsPanel::txtContact_LostFocus()
{
    try {
        CheckNewPersonName();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// ---------------------------------------------------------------------------
// Update, the deletions and Cancel

categories::ContactChange ContactsPanel::typedChange(bool person) const
{
    categories::ContactChange c;
    // The name box in sight tells whose name was typed; the Begin methods show one of the two and
    // hide the other. With both hidden the name stays empty.
    if (!txtNewConact->isHidden())
        c.Name = str(txtNewConact);
    if (!txtContact->isHidden())
        c.Name = str(txtContact);
    // One stored field serves both kinds of contact: the role for a company, the position for a
    // person.
    c.Relationhip = str(person ? txtPosition : txtRelationship);
    if (w_.EditCompany) {
        c.address = categories::ContactAddress{str(txtAddress1), str(txtAddress2), str(txtAddress3), str(txtTown),
                                               str(txtCounty),   str(txtCountry),  str(txtPostcode), str(txtContactUrl)};
    }
    c.phones = categories::ContactPhones{str(txtPhone), str(txtMobile), str(txtFax), str(txtEmail)};
    return c;
}

void ContactsPanel::SaveContact(dao::Database& db)
{
    std::int32_t companyId = 0;
    std::int32_t personId = 0;
    const bool catalogueOpen = core::globals().CatalogueOpen;
    if (catalogueOpen) {
        // True for a new person and for the edit of a person. BeginAddPerson sets NewPerson and
        // EditCompany together, so testing EditCompany alone would take a new person for a company
        // and read the role instead of the position.
        const bool person = w_.NewPerson || !w_.EditCompany;
        const categories::ContactChange change = typedChange(person);
        try {
            if (w_.NewContact) {
                // A missing name returns before anything is written, with the edit still open and
                // the focus back in the name box. The same is done for a person below.
                if (txtNewConact->text().isEmpty()) {
                    ui::msgBox("Need A Name");
                    txtNewConact->setFocus(Qt::OtherFocusReason);
                    return;
                }
                companyId = categories::AddCompany(db, change);
            } else if (w_.NewPerson) {
                if (txtContact->text().isEmpty()) {
                    ui::msgBox("Need A Name");
                    txtContact->setFocus(Qt::OtherFocusReason);
                    return;
                }
                companyId = selectedId(*cmbSupplierNames);
                // A person belongs to a listed company; without one nothing
                // is added (CompanyID 0 would make the person a company).
                if (companyId == 0)
                    return;
                personId = categories::AddPerson(db, companyId, change,
                                                 cmbSupplierNames->currentText().toStdString());
            } else {
                const std::int32_t id = w_.EditCompany ? selectedId(*cmbSupplierNames) : selectedId(*cmbContacts);
                core::ShownRow& shown = w_.EditCompany ? shownCompany_ : shownPerson_;
                // Stays false when nothing is selected, since id is then 0 and no update is tried,
                // and also when UpdateContact reports failure. Both cases end in the "Lost Record"
                // message with the edit left open.
                bool updated = false;
                // After No: the contact as stored now, the author's values to
                // paste.
                if (!core::SaveAskingOverOther(
                        [&] { updated = id != 0 && categories::UpdateContact(db, id, change, shown); },
                        [this] { cmdCancelContact_Click(); },
                        [this] {
                            const QComboBox& listed = w_.EditCompany ? *cmbSupplierNames : *cmbContacts;
                            return "the contact \"" + listed.currentText().toStdString() + "\"";
                        },
                        {&shown}))
                    return;
                if (!updated) {
                    ui::msgBox("Lost Record");
                    return;
                }
                // Needed for a person as well: the lists are filled anew below, and the company
                // has to be selected again before its persons are listed.
                companyId = selectedId(*cmbSupplierNames);
                if (person)
                    personId = id;
            }
        } catch (const core::OwnerGone& gone) {
            // The company went meanwhile: nothing was written, the
            // transaction has ended, and what was typed stays.
            ui::msgBox(gone.refusal("contact", "window"));
            return;
        } catch (const std::exception& e) {
            // Nothing was written; the edit stays open.
            reportError(e);
            return;
        }
    }
    // Comes before EndContactEdit, which sets the buttons by the selection it finds in the
    // refilled list.
    FillContacts(db);
    EndContactEdit();
    if (!catalogueOpen) {
        txtNewConact->setEnabled(false);
        return;
    }
    // The company has to come first, because its click fills cmbContacts and only then can the
    // person be found there. With companyId 7 and personId 12, entry 7 is loaded with its persons
    // and 12 is then selected among them.
    selectEntry(*cmbSupplierNames, companyId);
    if (personId != 0)
        selectEntry(*cmbContacts, personId);
}

void ContactsPanel::DeleteSelectedPerson(dao::Database& db)
{
    if (cmbContacts->currentIndex() < 0)
        return;
    categories::DeletePerson(db, selectedId(*cmbContacts));
    EndContactEdit();
    // The company is still selected, so showing it again lists its persons without the deleted
    // one. If the deletion throws, neither this nor the end of the edit is reached.
    ShowSelectedCompany(db);
}

void ContactsPanel::DeleteSelectedCompany(dao::Database& db)
{
    if (cmbSupplierNames->currentIndex() >= 0) {
        // When DeleteCompany returns false the author is told and the list is not refilled. The
        // edit is closed in both cases.
        if (categories::DeleteCompany(db, selectedId(*cmbSupplierNames)))
            FillContacts(db);
        else
            ui::msgBox("Lost Contact Record");
    }
    EndContactEdit();
}

void ContactsPanel::cmdAddContact_Click()
{
    BeginAddCompany();
}

void ContactsPanel::cmdEditName_Click()
{
    // Reads the row again so that the boxes and shownCompany_ hold what is stored now. If the read
    // throws, no edit is opened.
    try {
        ShowSelectedCompany(catDb());
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    BeginEditCompany();
}

void ContactsPanel::cmdDelCompany_Click()
{
    const std::string name = cmbSupplierNames->currentText().toStdString();
    // The second button, No, is the default, so pressing Enter does not delete. Any answer but Yes
    // leaves the edit as it was.
    if (ui::msgBox("Delete " + name, ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2) != ui::Answer::Yes)
        return;
    try {
        DeleteSelectedCompany(catDb());
    } catch (const std::exception& e) {
        reportError(e);
        // After an exception DeleteSelectedCompany has not reached its own EndContactEdit, so the
        // edit is closed here.
        EndContactEdit();
    }
}

void ContactsPanel::cmdAddPerson_Click()
{
    BeginAddPerson();
}

void ContactsPanel::cmdEditPerson_Click()
{
    // The edit starts from the person as stored now.
    try {
        ShowSelectedContact(catDb());
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    BeginEditPerson();
}

void ContactsPanel::cmdDeleteContact_Click()
{
    try {
        DeleteSelectedPerson(catDb());
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void ContactsPanel::cmdUpdateContact_Click()
{
    SaveContact(catDb());
}

void ContactsPanel::cmdCancelContact_Click()
{
    // The selection in cmbContacts decides what is shown again: the person if one is selected,
    // otherwise the company. BeginAddCompany empties that list, so cancelling a new company brings
    // back the former one. SaveContact also comes here when the author declines to overwrite.
    const bool person = cmbContacts->currentIndex() >= 0;
    EndContactEdit();
    try {
        if (person && cmbContacts->currentIndex() >= 0)
            ShowSelectedContact(catDb());
        else
            ShowSelectedCompany(catDb());
    } catch (const std::exception& e) {
        reportError(e);
    }
}

}  // namespace orv::mainwindow
