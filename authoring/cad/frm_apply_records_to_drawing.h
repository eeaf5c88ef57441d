#pragma once

#include <array>
#include <string>

#include <QPointer>
#include <QWidget>

namespace orv::cad {

// The Apply To Drawing workbench. For now it keeps what the item editor
// hands it (the window to show again when it is left and the item it was
// last given) and holds the controls the CAD link hides while the CAD
// program works (HideCadButtons); the workbench's step lists and the
// handlers of its buttons come with the CAD drawing tools. One instance
// lives for the whole run (core::Form<Frm_Apply_Records_to_Drawing>()).
class Frm_Apply_Records_to_Drawing : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Apply_Records_to_Drawing(QWidget* parent = nullptr);

    // The window shown again when the workbench is left.
    QPointer<QWidget> CallingForm;

    // Takes the item's file name, code, short caption, long description and
    // X, Y, Z texts, and marks the item information as set.
    void SetUpProdInfo(const std::string& DbName, const std::string& Code, const std::string& ShortCaption,
                       const std::string& LongDescription, const std::string& X, const std::string& Y,
                       const std::string& Z);

    // The seven texts of the last SetUpProdInfo, in its order.
    const std::array<std::string, 7>& ProdInfo() const { return prodInfo_; }
    bool ProdInfoSet() const { return prodInfoSet_; }

private:
    std::array<std::string, 7> prodInfo_;
    bool prodInfoSet_ = false;
};

// The Batch Processing window: for now the controls the CAD link hides
// while the CAD program works; its lists and batch runs come with the batch
// tools. One instance (core::Form<frmBatchRender>()).
class frmBatchRender : public QWidget {
    Q_OBJECT
public:
    explicit frmBatchRender(QWidget* parent = nullptr);
};

}  // namespace orv::cad
