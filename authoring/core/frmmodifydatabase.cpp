/*
 * Shows a small waiting window and runs the rebuild of theDb from inside its own modal show. The
 * first show event queues Form_Activate, which rebuilds, records the outcome and ends the show.
 * The caller must set theDb before exec().
 */
#include "authoring/core/frmmodifydatabase.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "authoring/core/windowkit.h"
#include "authoring/schema/widefilenames.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::schema {

FrmModifyDatabase::FrmModifyDatabase(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmModifyDatabase");
    setWindowTitle(QStringLiteral("Modifying Database"));
    setModal(true);
    core::setFixedSizeTwips(*this, 4605, 450);

    Label1 = new QLabel(QStringLiteral("Updating the database. Please Wait."), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setPointSizeF(9.75);
    font.setBold(true);
    Label1->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
}

void FrmModifyDatabase::reject()
{
    // The rebuild cannot be cancelled; the window closes itself when done.
}

void FrmModifyDatabase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    core::centreOnWindow(*this, parentWidget());
    // A window can be shown more than once, for instance when restored; the flag keeps it to one
    // rebuild per object.
    if (!started_) {
        started_ = true;
        // The zero timer fires once exec() is running its event loop, so that done() has a loop to
        // end.
        QTimer::singleShot(0, this, &FrmModifyDatabase::Form_Activate);
    }
}

void FrmModifyDatabase::Form_Activate()
{
    // Let the label show before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        RebuildWideFileNameTables(theDb);
        // Reached only when the rebuild did not throw.
        succeeded_ = true;
    } catch (const dao::Error& e) {
        ui::msgBox(std::to_string(e.number()) + " " + e.description(), ui::mb::OKOnly, "Modifying Database");
    }
    // Closes through done(), because reject() is overridden to do nothing.
    done(succeeded_ ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace orv::schema
