/*
 * Gets a safe name for the copy of a file from the user. ask puts the old name in lblOldName, runs
 * the one kept dialog modally and returns the text of txtNewName only when Docopy is set.
 * cmdRename_Click sets Docopy once checkCopyName has accepted the name; Cancel, Escape and the
 * close box leave it false, as Form_Activate made it on showing.
 */
#include "authoring/items/frmfilerename.h"

#include <QHBoxLayout>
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
constexpr std::size_t MaxNameLength = 50;
}  // namespace

RenameCheck checkCopyName(std::string_view typed, std::string_view oldName)
{
    RenameCheck out{std::string(typed), {}};
    if (out.name.empty()) {
        out.problem = "Safe name required for copy";
        return out;
    }
    // The first dot starts an extension only when something follows it. With an old name of
    // plan.jpg, "map" has no dot, and "map." has its dot at 3, where 3 + 1 equals the size 4, so
    // both become "map.jpg". "a.b" is kept as typed, since 1 + 1 is below 3.
    const auto dot = out.name.find('.');
    const bool hasExtension = dot != std::string::npos && dot + 1 < out.name.size();
    if (!hasExtension) {
        if (out.name.back() != '.')
            out.name += '.';
        out.name += core::GetExtension(oldName);
    }
    // Characters are judged before length, so an over-long name with a bad character gets the
    // first message. The length is that of the completed name in UTF-8 bytes: 46 plain letters
    // plus ".jpg" make 50 and pass, 47 do not.
    if (!core::IsValidFileName(out.name, false) || !paths::isSafeComponent(out.name))
        out.problem = "Safe name required for copy";
    else if (out.name.size() > MaxNameLength)
        out.problem = "Name too long for Database, Max length 50";
    return out;
}

FrmFileRename::FrmFileRename(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmFileRename");
    setWindowTitle(QStringLiteral("Rename file"));

    lblOldName = new QLabel(this);
    lblOldName->setObjectName("lblOldName");
    lblOldName->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setText(QStringLiteral(
        "Safe characters in file names are a to z in lower case, 0 to 9, hyphen and underscore. "
        "The FTP transfer changes upper-case letters to lower case, so the letter case of links in added "
        "HTML documents needs your attention. The maximum length of a file name is 50 characters.\r\n"
        "KEEP IT SHORT - LOWER CASE -  NO SPACES"));
    Label2 = new QLabel(QStringLiteral("Please rename in copy to:-"), this);
    Label2->setObjectName("Label2");
    txtNewName = new QLineEdit(this);
    txtNewName->setObjectName("txtNewName");
    txtNewName->setAlignment(Qt::AlignCenter);
    cmdRename = new QPushButton(QStringLiteral("Rename in copy"), this);
    cmdRename->setObjectName("cmdRename");
    cmdRename->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel copy"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblOldName);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(txtNewName);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRename);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label1->setMinimumWidth(ui::windowPixels(4800));

    connect(cmdRename, &QPushButton::clicked, this, &FrmFileRename::cmdRename_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmFileRename::cmdCancel_Click);
}

void FrmFileRename::ShowModal(QWidget* owner)
{
    owner_ = owner;
    exec();
}

std::optional<std::string> FrmFileRename::ask(QWidget* owner, const std::string& oldName)
{
    auto& dialog = core::Form<FrmFileRename>();
    // Must be set before showing, as cmdRename_Click takes a missing extension from this label.
    dialog.lblOldName->setText(QString::fromStdString(oldName));
    dialog.ShowModal(owner);
    if (!dialog.Docopy)
        return std::nullopt;
    return dialog.txtNewName->text().toStdString();
}

void FrmFileRename::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, a spontaneous one, and must not clear
    // what has been typed.
    if (!event->spontaneous()) {
        core::centreOnWindow(*this, owner_);
        Form_Activate();
    }
}

void FrmFileRename::Form_Activate()
{
    txtNewName->clear();
    Docopy = false;
    txtNewName->setFocus();
}

void FrmFileRename::cmdCancel_Click()
{
    hide();
}

void FrmFileRename::cmdRename_Click()
{
    const RenameCheck check =
        checkCopyName(txtNewName->text().toStdString(), lblOldName->text().toStdString());
    if (!txtNewName->text().isEmpty())
        txtNewName->setText(QString::fromStdString(check.name));
    // On a refusal the completed name stays in the box for correction and Docopy remains false.
    if (!check.problem.empty()) {
        ui::msgBox(check.problem, ui::mb::OKOnly | ui::mb::Critical, "Rename File");
        txtNewName->setFocus();
        return;
    }
    Docopy = true;
    hide();
}

}  // namespace orv::items
