#include "authoring/cad/frm_apply_records_to_drawing.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace orv::cad {

namespace {

struct Control {
    const char* name;
    const char* caption;
};

// Controls go into the grid in rows of four.
class Rows {
public:
    Rows(QGridLayout& grid, int& row) : grid_(grid), row_(row) {}
    ~Rows()
    {
        if (column_ != 0)
            ++row_;
    }
    void add(QWidget* w)
    {
        grid_.addWidget(w, row_, column_);
        if (++column_ == 4) {
            column_ = 0;
            ++row_;
        }
    }

private:
    QGridLayout& grid_;
    int& row_;
    int column_ = 0;
};

void addButtons(QWidget& w, QGridLayout& grid, int& row, std::initializer_list<Control> buttons)
{
    Rows rows(grid, row);
    for (const Control& c : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(c.caption), &w);
        b->setObjectName(QString::fromLatin1(c.name));
        rows.add(b);
    }
}

void addBoxes(QWidget& w, QGridLayout& grid, int& row, std::initializer_list<const char*> names)
{
    Rows rows(grid, row);
    for (const char* name : names) {
        auto* box = new QLineEdit(&w);
        box->setObjectName(QString::fromLatin1(name));
        rows.add(box);
    }
}

void addList(QWidget& w, QGridLayout& grid, int& row, const char* name)
{
    auto* list = new QListWidget(&w);
    list->setObjectName(QString::fromLatin1(name));
    grid.addWidget(list, row++, 0, 1, 4);
}

}  // namespace

Frm_Apply_Records_to_Drawing::Frm_Apply_Records_to_Drawing(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("Frm_Apply_Records_to_Drawing");
    setWindowTitle(QStringLiteral("Apply Records To CAD Drawing"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    addButtons(*this, *grid, row,
               {{"btnAcad", "Return To AutoCad"}, {"btnMap", "Select Components"},
                {"CmdCreateComps", "Write Out Component"}, {"cmdInsertComp", "Insert Component"},
                {"CmdSave", "Write Out Model"}, {"CmdBig", "Create Big Image"}, {"BtnSmall", "Create Small Image"},
                {"cmdBoth", "Create Both Images"}, {"CmdInsertModel", "Open Model"},
                {"cmdSetUp", "Set Up to Make Model"}, {"btnExit", "Exit"}, {"CmdRender", "Render"},
                {"CmdVpoint", "Set VPoint"}, {"CmdZoom", "Zoom Drawing"}, {"CmdPan", "Pan Drawing"},
                {"CmdMap", "Map Model"}, {"cmdRegen", "Regen"}, {"CmdMove", "Move To Origin"}, {"CmdRange", "Range"},
                {"CmdCommon", "Common"}, {"cmdSaveVpoint", "Save ViewPoint"}, {"cmdDefault", "Default ViewPoint"},
                {"cmdSetView", "Set ViewPoint"}, {"cmdOffset", "Move To BaseP"}, {"cmdSetXdata", "Set Comp ID"},
                {"cmdGetXdata", "Get Comp ID"}, {"cmdAddName", "New Name"}, {"cmdSelSnapCircle", "Select Point"},
                {"cmdLineStart", "Select Start Of Line"}});
    int column = 0;
    for (const Control& c : {Control{"OptBmp", "BMP"}, Control{"OptGif", "GIF"}, Control{"OptTga", "TGA"}}) {
        auto* option = new QRadioButton(QString::fromLatin1(c.caption), this);
        option->setObjectName(QString::fromLatin1(c.name));
        grid->addWidget(option, row, column++);
    }
    ++row;
    addBoxes(*this, *grid, row,
             {"txtSimgX", "txtSimgY", "txtLimgX", "txtLimgY", "txtRvp1", "txtRvp2", "txtRvp3", "txtPartDesc"});
    addList(*this, *grid, row, "lstCurrently_Assigned_Components");
}

void Frm_Apply_Records_to_Drawing::SetUpProdInfo(const std::string& DbName, const std::string& Code,
                                                 const std::string& ShortCaption, const std::string& LongDescription,
                                                 const std::string& X, const std::string& Y, const std::string& Z)
{
    prodInfo_ = {DbName, Code, ShortCaption, LongDescription, X, Y, Z};
    prodInfoSet_ = true;
}

frmBatchRender::frmBatchRender(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmBatchRender");
    setWindowTitle(QStringLiteral("Batch Processing"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    addButtons(*this, *grid, row,
               {{"cmdRenderSelected", "Render Selected"}, {"cmdRenderAll", "Render ALL"}, {"cmdView", "View Model"},
                {"cmdVpoint", "Try View Point"}, {"cmdSetViewPoint", "Save View Point"}, {"cmdExit", "Exit"},
                {"cmdSaveZoom", "Save Zoom Factor"}, {"cmdDwgImg", "Make All Images"},
                {"cmdDwgSelImg", "Make Selected"}, {"cmdR12", "Create All"}, {"cmdR12Selected", "Create Selected"},
                {"cmdMslide", "Make All"}, {"cmdMslideSelected", "Make Selected"}, {"cmdAcad", "Return To AutoCad"},
                {"cmdImageSettings", "Save Image Settings"}, {"cmdExport", "Export 3ds"}});
    int column = 0;
    for (const Control& c : {Control{"grpOptions", "Options"}, Control{"grpSearch", "Search"},
                             Control{"grpImageSizes", "Image Sizes"}}) {
        auto* g = new QGroupBox(QString::fromLatin1(c.caption), this);
        g->setObjectName(QString::fromLatin1(c.name));
        grid->addWidget(g, row, column++);
    }
    ++row;
    addBoxes(*this, *grid, row, {"txtVp1", "txtVp2", "txtVp3"});
    for (const char* name : {"lstCheck", "lstProducts", "lstDbname"})
        addList(*this, *grid, row, name);
}

}  // namespace orv::cad
