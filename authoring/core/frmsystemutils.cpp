#include "authoring/core/frmsystemutils.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/windowkit.h"
#include "platform/ui/units.h"

namespace orv::core {

namespace {
constexpr std::int32_t Red = 0x0000FF;  // &HBBGGRR
}

FrmSystemUtils::FrmSystemUtils(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("frmSystemUtils");
    setWindowTitle(QStringLiteral("System Settings"));
    setFixedSizeTwips(*this, 4695, 10050);

    lblDbName = new QLabel(QStringLiteral("Path to and name of database file (.mdb)"), this);
    lblDbName->setObjectName("lblDbName");
    lblDbName->setAlignment(Qt::AlignCenter);
    lblDbName->setWordWrap(true);
    lblDbName->setMinimumHeight(ui::twipsToPixels(495));

    auto* column = new QVBoxLayout(this);
    column->addWidget(lblDbName);
    column->addStretch(1);
}

void FrmSystemUtils::ShowDbNameFailure(const std::string& text)
{
    lblDbName->setAutoFillBackground(true);
    QPalette palette = lblDbName->palette();
    palette.setColor(QPalette::Window, ui::colorFromBgr(Red));
    lblDbName->setPalette(palette);
    lblDbName->setText(QString::fromStdString(text));
}

void FrmSystemUtils::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        centreOnScreen(*this);
}

void FrmSystemUtils::closeEvent(QCloseEvent* event)
{
    // The author leaving System Settings by its close box goes back to the
    // main window; with no database open its loading ends the program. A
    // close by the program itself (at its end) leads nowhere.
    QWidget::closeEvent(event);
    if (!globals().ProgramEnding)
        MainWindow().ShowWindow();
}

}  // namespace orv::core
