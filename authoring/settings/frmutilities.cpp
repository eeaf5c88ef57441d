#include "authoring/settings/frmutilities.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include "authoring/core/windowkit.h"
#include "authoring/settings/dbupdatepass.h"
#include "platform/ui/units.h"

namespace orv::utilities {

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(ui::windowPixels(left), ui::windowPixels(top), ui::windowPixels(width),
                 ui::windowPixels(height));
}

}  // namespace

FrmUtilities::FrmUtilities(QWidget* parent) : QWidget(parent)
{
    setObjectName("frm_Utilities");

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName("TabStrip1");
    for (const char* caption :
         {"Dictionary Maintainance", "Jpeg Settings", "Currency | Units", "CAD Check", "Cad Menus", "In house Utils"})
        TabStrip1->addTab(QString::fromUtf8(caption));
    TabStrip1->setGeometry(twipsRect(60, 480, 7080, 375));

    grpInHouse = new QGroupBox(this);
    grpInHouse->setObjectName("grpInHouse");
    grpInHouse->setGeometry(twipsRect(60, 870, 7080, 5400));

    grpDbUpdate = new QGroupBox(grpInHouse);
    grpDbUpdate->setObjectName("grpDbUpdate");
    grpDbUpdate->setGeometry(twipsRect(120, 240, 3300, 1200));

    cmdDbUpdate = new QPushButton(QStringLiteral("Update Tables For All DataBases"), grpDbUpdate);
    cmdDbUpdate->setObjectName("cmdDbUpdate");
    cmdDbUpdate->setGeometry(twipsRect(120, 240, 3060, 495));
    connect(cmdDbUpdate, &QPushButton::clicked, this, [this] { cmdDbUpdate_Click(); });

    lblDbUpName = new QLabel(grpDbUpdate);
    lblDbUpName->setObjectName("lblDbUpName");
    lblDbUpName->setGeometry(twipsRect(120, 780, 3060, 315));

    Form_Load();
}

FrmUtilities::~FrmUtilities() = default;

void FrmUtilities::Form_Load()
{
    core::setFixedSizeTwips(*this, 7260, 6375);
    grpInHouse->hide();
    // "In house Utils", "Cad Menus" and "CAD Check" are not offered.
    for (int index : {5, 4, 3})
        TabStrip1->removeTab(index);
}

void FrmUtilities::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmUtilities::setDatabaseUpdateHost(DatabaseUpdateHost* host)
{
    host_ = host;
}

void FrmUtilities::setCatalogueReselect(std::function<void()> reselect)
{
    reselect_ = std::move(reselect);
    ownHost_.reset();
}

void FrmUtilities::showUpdateStatus(const std::string& text)
{
    lblDbUpName->setText(QString::fromStdString(text));
    lblDbUpName->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmUtilities::cmdDbUpdate_Click()
{
    DatabaseUpdateHost* host = host_;
    if (!host) {
        if (!ownHost_)
            ownHost_ = std::make_unique<AppStateUpdateHost>(reselect_);
        host = ownHost_.get();
    }
    cmdDbUpdate->setEnabled(false);
    DatabaseUpdatePass(*host, [this](const std::string& text) { showUpdateStatus(text); }).run();
    cmdDbUpdate->setEnabled(true);
}

void FrmUtilities::NextWordUse()
{
    show();
    raise();
}

void FrmUtilities::DoCancelChecks() {}

}  // namespace orv::utilities
