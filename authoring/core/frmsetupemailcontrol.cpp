/*
 * Shows a window whose one control leads back to the system settings window. Closing it takes the
 * same way back, except while the program is ending, when the close goes through.
 */
#include "authoring/core/frmsetupemailcontrol.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"

namespace orv::core {

// Qt::Window makes this a window of its own even when it has a parent.
FrmSetUpEmailControl::FrmSetUpEmailControl(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("frmSetUpEmailControl");
    setWindowTitle(QStringLiteral("Email settings"));

    cmdSystemSettings = new QToolButton(this);
    cmdSystemSettings->setObjectName("cmdSystemSettings");
    cmdSystemSettings->setToolTip(QStringLiteral("back to System Settings"));
    cmdSystemSettings->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));

    auto* header = new QHBoxLayout;
    header->addWidget(cmdSystemSettings);
    header->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(header);
    column->addStretch(1);

    connect(cmdSystemSettings, &QToolButton::clicked, this, &FrmSetUpEmailControl::cmdSystemSettings_Click);
}

void FrmSetUpEmailControl::cmdSystemSettings_Click()
{
    hide();
    FrmSystemUtils& settingsWindow = Form<FrmSystemUtils>();
    settingsWindow.show();
    // show() alone may leave a window that is already visible behind others.
    settingsWindow.raise();
}

void FrmSetUpEmailControl::closeEvent(QCloseEvent* event)
{
    // The event is refused first and accepted only when the program is ending; otherwise the
    // window is merely hidden and can be shown again.
    event->ignore();
    if (globals().ProgramEnding) {
        event->accept();
        return;
    }
    cmdSystemSettings_Click();
}

}  // namespace orv::core
