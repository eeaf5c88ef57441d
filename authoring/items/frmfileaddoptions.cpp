/*
 * Settles a name clash between a selected file and one already in the database by asking the user,
 * and hands the answer back as a FileClashChoice. ask fills the one kept dialog and blocks in
 * exec; showing it resets Action through Form_Activate, then a button handler stores its number in
 * Action and hides the dialog, which ends exec, and ask translates the number. A new name must
 * first pass checkNewFileName. Action and NewName carry the answer, so they must be read before
 * the dialog is shown again.
 */
#include "authoring/items/frmfileaddoptions.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "authoring/base/textchecks.h"
#include "authoring/core/forms.h"
#include "authoring/core/windowkit.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

constexpr std::size_t MaxOptionNameLength = 50;
const char* const Title = "Add file to database";

QLineEdit* optionBox(QWidget* parent, const char* name, bool readOnly = true)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(readOnly);
    return b;
}

QPushButton* optionButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // QDialog makes its push buttons auto-default, so Enter in NewName would otherwise click one
    // of them and settle the clash by accident.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

NewNameCheck checkNewFileName(std::string_view typed, std::string_view fileName)
{
    NewNameCheck out{core::CleanText(typed), {}, false};
    // back() below needs at least one character, so a name that is empty after cleaning has to
    // leave here.
    if (out.name.empty()) {
        out.problem = "Enter new database name for the file";
        return out;
    }
    // The extension is completed before the length test so that the limit applies to the whole
    // name. With plan.pdf recorded, a typed "notes" becomes "notes.pdf", while 47 plain letters
    // become 51 characters and are refused.
    if (core::GetExtension(out.name).empty()) {
        if (out.name.back() != '.')
            out.name += '.';
        out.name += core::GetExtension(fileName);
    }
    // size() counts the UTF-8 bytes that toStdString delivers, so an accented letter uses up two
    // of the 50. The chain sets at most one kind of refusal.
    if (out.name.size() > MaxOptionNameLength)
        out.problem = "Max length of filename = 50";
    else if (!core::IsValidFileName(out.name, false))
        out.needsCharacterMessage = true;
    else if (!paths::isSafeComponent(out.name))
        // Allowed characters, but not a single name ("..", a separator).
        out.problem = "Enter new database name for the file";
    return out;
}

FrmFileAddOptions::FrmFileAddOptions(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmFileAddOptions");
    setWindowTitle(QString::fromUtf8(Title));

    Label1 = new QLabel(
        QStringLiteral("A File of the same name, but different version exist in the catalogue database. "), this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    FileName = optionBox(this, "FileName");
    DbDandT = optionBox(this, "DbDandT");
    DbSize = optionBox(this, "DbSize");
    FileDandT = optionBox(this, "FileDandT");
    Fsize = optionBox(this, "Fsize");
    cmdUseDbVersion = optionButton(this, "cmdUseDbVersion", "Re-use database version");
    cmdReplaceDatabaseVersion = optionButton(this, "cmdReplaceDatabaseVersion", "Replace database version");
    cmdRename = optionButton(this, "cmdRename", "Add to database as name");
    NewName = optionBox(this, "NewName", false);
    cmdCancelAdd = optionButton(this, "cmdCancelAdd", "Cancel adding file");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(FileName);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Date and time"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Database version"), this), 1, 0);
    grid->addWidget(DbDandT, 1, 1);
    grid->addWidget(DbSize, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Selected file"), this), 2, 0);
    grid->addWidget(FileDandT, 2, 1);
    grid->addWidget(Fsize, 2, 2);
    grid->addWidget(cmdUseDbVersion, 3, 0);
    grid->addWidget(cmdReplaceDatabaseVersion, 3, 1, 1, 2);
    grid->addWidget(cmdRename, 4, 0);
    grid->addWidget(NewName, 4, 1, 1, 2);
    grid->addWidget(cmdCancelAdd, 5, 0);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label1->setMinimumWidth(ui::windowPixels(5400));
    DbDandT->setMinimumWidth(ui::windowPixels(2400));

    connect(cmdUseDbVersion, &QPushButton::clicked, this, &FrmFileAddOptions::cmdUseDbVersion_Click);
    connect(cmdReplaceDatabaseVersion, &QPushButton::clicked, this,
            &FrmFileAddOptions::cmdReplaceDatabaseVersion_Click);
    connect(cmdRename, &QPushButton::clicked, this, &FrmFileAddOptions::cmdRename_Click);
    connect(cmdCancelAdd, &QPushButton::clicked, this, &FrmFileAddOptions::cmdCancelAdd_Click);
}

void FrmFileAddOptions::ShowModal(QWidget* owner)
{
    owner_ = owner;
    exec();
}

attachments::FileClashChoice FrmFileAddOptions::ask(QWidget* owner, const attachments::FileClash& clash)
{
    auto& d = core::Form<FrmFileAddOptions>();
    // The same dialog serves each clash, so the read-only boxes must all be refilled here; showing
    // it resets only Action and NewName.
    d.FileName->setText(QString::fromStdString(clash.fileName));
    d.DbDandT->setText(QString::fromStdString(clash.dbDateTime));
    d.DbSize->setText(QString::fromStdString(clash.dbSize));
    d.FileDandT->setText(QString::fromStdString(clash.fileDateTime));
    d.Fsize->setText(QString::fromStdString(clash.fileSize));
    d.ShowModal(owner);
    using Action = attachments::FileClashChoice::Action;
    switch (d.Action) {
    case 2: return {Action::ReplaceDatabaseVersion, {}};
    // NewName already holds the checked and completed name, because cmdRename_Click writes it back
    // before setting Action to 3.
    case 3: return {Action::AddAsNewName, d.NewName->text().toStdString()};
    case 4: return {Action::Cancel, {}};
    default: return {Action::ReuseDatabaseVersion, {}};
    }
}

void FrmFileAddOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; a reset then would wipe a name being typed.
    if (!event->spontaneous()) {
        core::centreOnWindow(*this, owner_);
        Form_Activate();
    }
}

void FrmFileAddOptions::closeEvent(QCloseEvent* event)
{
    if (Action == 0)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void FrmFileAddOptions::reject()
{
    // Escape and the close box count only once a choice is made.
    if (Action != 0)
        QDialog::reject();
}

void FrmFileAddOptions::Form_Activate()
{
    Action = 0;
    NewName->clear();
}

void FrmFileAddOptions::cmdUseDbVersion_Click()
{
    Action = 1;
    hide();
}

void FrmFileAddOptions::cmdReplaceDatabaseVersion_Click()
{
    Action = 2;
    hide();
}

void FrmFileAddOptions::cmdCancelAdd_Click()
{
    Action = 4;
    hide();
}

void FrmFileAddOptions::cmdRename_Click()
{
    const NewNameCheck check = checkNewFileName(NewName->text().toStdString(), FileName->text().toStdString());
    // The cleaned and completed name is written back even when it is refused, so the user corrects
    // the text that was judged. A refusal returns with Action still 0, which keeps the dialog
    // open.
    NewName->setText(QString::fromStdString(check.name));
    if (check.needsCharacterMessage) {
        // Called again only for the message it shows; the check above has already found the name
        // invalid.
        core::IsValidFileName(check.name, true);
        return;
    }
    if (!check.problem.empty()) {
        ui::msgBox(check.problem, ui::mb::OKOnly | ui::mb::Critical, Title);
        return;
    }
    Action = 3;
    hide();
}

}  // namespace orv::items
