#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv::cad {

// The Insert Components dialog: the drawings recorded for one component of
// the current item (tblCompDrawings rows of the top-level category or of the
// whole catalogue), to insert one into the open drawing, open one for
// editing, rename its variant description or delete it. The Apply To
// Drawing window opens it (writing the component's id into txtCompID) and
// hides itself; every way out shows that window again. One instance
// (core::Form<Frm_InsertComponent>()).
class Frm_InsertComponent : public QWidget {
    Q_OBJECT
public:
    explicit Frm_InsertComponent(QWidget* parent = nullptr);

    // Refills both lists for the component in txtCompID; nothing chosen.
    void FillCompLists();
    // The activation's set-up: list mode and the lists refilled.
    void Activate();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CmdInsert_Click();
    void CmdEditComp_Click();
    void cmdEditName_Click();
    void cmdUpName_Click();
    void cmdCanName_Click();
    void cmdDelComp_Click();
    void cmdCancel_Click();
    void backToWorkbench();

    QLineEdit* txtCompID = nullptr;
    QLineEdit* txtCompName = nullptr;
    QComboBox* CmbComponents = nullptr;
    QComboBox* cmbFnames = nullptr;
    QPushButton* cmdUpName = nullptr;
    QPushButton* cmdEditName = nullptr;
    QPushButton* cmdCanName = nullptr;
    QPushButton* cmdDelComp = nullptr;
};

}  // namespace orv::cad
