#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "authoring/cad/frm_insertcomponent.h"
#include "authoring/cad/snapnames.h"
#include "authoring/cad/frmbatchrender.h"
#include "platform/dao/database.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QFrame;
class QGroupBox;
class QLayout;
class QStackedLayout;

namespace orv::cad {

// What the workbench needs of the components and materials code, which
// lives above the CAD tools: the program installs it (setWorkbenchComponents).
class WorkbenchComponents {
public:
    virtual ~WorkbenchComponents() = default;

    struct Material {
        std::int32_t id = 0;
        std::string name;
    };
    struct ProductChoice {
        std::int32_t productId = 0;
        std::int32_t choiceId = 0;
    };

    // Fills the list with the item's components (text, " **" for a component
    // of the whole catalogue; item data the ComponentID).
    virtual void FillProductComponentList(dao::Database& db, QListWidget& list, std::int32_t ProductID) = 0;
    // The component's default material, made the current CAD material.
    virtual std::optional<Material> SelectDefaultMaterial(dao::Database& db, std::int32_t ProductID,
                                                          std::int16_t ComponentID) = 0;
    // The item that fills the component by default, made the component item.
    virtual std::optional<ProductChoice> SelectDefaultProductChoice(dao::Database& db, std::int32_t ProductID,
                                                                    std::int16_t ComponentID) = 0;
    // The current CAD material's map size.
    virtual void SetMaterialMapSize(double x, double y) = 0;
};

// Installs the link (nullptr: none; the component list then stays empty).
void setWorkbenchComponents(WorkbenchComponents* link);

// Loads an item for the next step of a usage list: makes its category the
// current one and shows it in the item editor, which hands it to the
// workbench (SetUpProdInfo). Installed by the program; nothing without it.
void setItemStepper(std::function<void(std::int32_t ProductID)> step);

// Fills the command queue for the map check of the current item's model and
// starts it: QueueModelMapCheck unless replaced (tests observe it here).
// Replaced by nullptr, "Map Model" queues nothing.
void setModelMapCheck(std::function<void()> queue);

// The Apply To Drawing workbench: the CAD work on one item while the CAD
// program runs the client. Its buttons hand command codes over with
// core::ReleaseCadWait after HideCadButtons; the client calls back the
// automation members, some of which land here (CompDrawingSetUp, SetMapped,
// IsMapped, Lbl_Auto_ID). One instance lives for the whole run
// (core::Form<Frm_Apply_Records_to_Drawing>()); leaving it hides it.
class Frm_Apply_Records_to_Drawing : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Apply_Records_to_Drawing(QWidget* parent = nullptr);

    // The window shown again when the workbench is left.
    QPointer<QWidget> CallingForm;
    // The open drawing holds changes not yet written out.
    bool Changed = false;

    // Shows the item on the item panel, each text unchanged.
    void SetUpProdInfo(const std::string& DbName, const std::string& Code, const std::string& ShortCaption,
                       const std::string& LongDescription, const std::string& X, const std::string& Y,
                       const std::string& Z);

    // The seven texts of the last SetUpProdInfo, in its order.
    const std::array<std::string, 7>& ProdInfo() const { return prodInfo_; }
    bool ProdInfoSet() const { return prodInfoSet_; }

    // The item's DbName as the item panel shows it.
    std::string Lbl_Auto_ID() const;

    // Takes the next component drawing number (CompNumber, base 36).
    std::string SetCompName();
    // Records the component drawing just written: CadBlockName names the
    // component, CadBlockFileName the file. Releases the wait.
    void CompDrawingSetUp();
    // Marks the component's row of Mapped "1"; an unknown id changes nothing.
    void SetMapped(std::int16_t ComponentID);
    // True when every row of Mapped reads "1" (also for none).
    bool IsMapped() const;

    // The selected entry of lstCurrently_Assigned_Components (the current
    // one when several are); "" when none is.
    std::string SelectedComponentName() const;
    // A component's name and number read from the drawing, on lblCompName
    // and lblCompNum.
    void ShowXdata(const std::string& compname, std::int16_t Compnum);

    // The activation's set-up (also run by each step of the Lists tab).
    void Activate();

    // The Snaps tab's lists: point names, line names (with the destination
    // lists of the snap rules), orientation names, mirror candidates.
    void setupPointLists();
    void setupLineLists();
    void SetUpOrientLists();
    void SetUpMirrorLists();
    void SetDelSnaps(dao::Recordset& Rst, std::int16_t BoxNum);

    // The tab strip's click, by tab index from 1.
    void TabAcadClick(int tab);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    // Sizes the window for its contents as they stand (the largest of the
    // tab strip's panels, the word-wrapped texts at their lines), within
    // its screen.
    void fitWindow();

    // Handlers.
    void componentClick();
    // Shows the chosen component's material: its map picture (DefMat) or its
    // colour (DefColour), with its name and map size. A picture that cannot
    // be read leaves DefMat empty.
    void showMaterial();
    // The material shown stays from one activation to the next, but not
    // across a switch of catalogue: then the display is emptied.
    void forgetMaterialOfAnotherCatalogue();
    void btnAcadClick();
    void btnExitClick();
    void cmdSetUpClick();
    void btnMapClick();
    void handOver(QPushButton* own, std::int16_t code);
    void cmdCreateCompsClick();
    void cmdInsertCompClick();
    void cmdInsertModelClick();
    void cmdSaveClick();
    void InsertProductAsComponent(std::int16_t SnapOption);
    void cmdMapClick();
    void imageClick(QPushButton* own, bool small, bool large);
    void viewPointLeft(QLineEdit* box, double& field);
    void sizeLeft(QLineEdit* box, std::int16_t& field);
    void cmdDefaultClick();
    void cmdSaveVpointClick();
    bool changesMayBeLost();
    void resetMapped(const char* mark);

    std::string selectedText() const;

    // The Snaps tab (frm_apply_snaps.cpp).
    void buildSnaps(QWidget* panel);
    void connectSnaps();
    void loadSnaps();
    void activateSnaps();
    void resetExtension();
    void setupNameLists(bool point);
    void kindChosen(bool point);
    void pointChosen();
    void lineChosen();
    void openEntry(bool edit);
    void closeEntry();
    void cmdDoAddClick();
    void cmdPupdateClick();
    void cmdPcancelClick();
    void abbrevLeft(QLineEdit* box);
    void intervalLeft();
    void offsetLeft();
    void selectSnapClick(bool point);
    void HideSnapPanels();
    void SetUpSnapToPanel(const std::string& abbrev, const std::string& kind);
    void destKindChosen(bool point);
    void destChosen(bool point);
    void snapRuleClick(std::int32_t flags);
    void cmdDelSnapClick();
    bool GetSnapOrientation();
    void orientSetUp(const std::string& abbrev, const std::string& kind);
    void orientChosen();
    void orientEntry(bool edit);
    void orientEntryEnd();
    void cmdOrientAddClick();
    void cmdOrientUpdateClick();
    void cmdOrientSetClick();
    void cmdOrientDelClick();
    void cmdOrientKillClick();
    void ShowMirrorPartner();
    void mirrorChosen();
    void cmdMirrorSetClick();
    void cmdMirrorDelClick();
    bool entryRefused(SnapNameProblem problem, QLineEdit* description, QLineEdit* interval);
    bool ConfirmAbbrevChange();
    void cmdUpdateClick();
    void cmdDelSnapLorPClick();

    // The Lists tab (frm_apply_lists.cpp).
    void buildLists(QWidget* panel);
    void optSnapListClick(int index);
    void listsTabSetUp();
    void cmdListStepClick();
    QComboBox* stepList(int box) const;

    std::optional<SnapRef> chosenIn(const char* pointOption, const char* pointList, const char* lineList) const;
    std::optional<SnapRef> chosenSource() const;
    std::optional<SnapRef> chosenDest() const;
    std::optional<SnapRef> chosenAlternative() const;
    template <class W>
    W* ctl(const char* name) const;

    WorkbenchComponents::Material currentMaterial_;
    // The catalogue database (its file) the shown material belongs to.
    std::string materialCatalogue_;
    WorkbenchComponents::ProductChoice choice_;
    std::array<std::string, 7> prodInfo_;
    bool prodInfoSet_ = false;
    bool ComponentInsertPending = false;
    bool MirrorPairShown = false;

    QLabel* autoId_ = nullptr;
    QLabel* manuRef_ = nullptr;
    QLabel* shortDesc_ = nullptr;
    QLabel* longDesc_ = nullptr;
    QLabel* x_ = nullptr;
    QLabel* y_ = nullptr;
    QLabel* z_ = nullptr;
    QLabel* rangeData_ = nullptr;
    QLabel* wait_ = nullptr;
    QLabel* rangeDir_ = nullptr;
    QTabBar* tabs_ = nullptr;
    std::array<QWidget*, 4> panels_{};
    QStackedLayout* pages_ = nullptr;  // the panels of the tab strip, one shown at a time
    QLayout* outer_ = nullptr;         // the window's layout
    QListWidget* components_ = nullptr;
    QListWidget* mapped_ = nullptr;
    QLabel* mat_ = nullptr;
    QLabel* matX_ = nullptr;
    QLabel* matY_ = nullptr;
    QLabel* defMat_ = nullptr;
    QFrame* defColour_ = nullptr;
    QLabel* compId_ = nullptr;
    QWidget* compsInDwg_ = nullptr;
    QWidget* snapOptions_ = nullptr;
    QLineEdit* partDesc_ = nullptr;
    std::array<QLineEdit*, 3> rvp_{};
    std::array<QLineEdit*, 4> sizes_{};
    QPushButton* listStep_ = nullptr;
};

}  // namespace orv::cad
