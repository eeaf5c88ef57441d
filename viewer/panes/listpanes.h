#pragma once

// Two strips of the view-mode pane: the item summary with the Goto Range
// button (CGotoRangePane), and the list of a catalogue's, a category's or
// an item's download files (CDocumentListPane), which shares its place with
// the sound list. Both only forward the user's choices to CViewerApp, which
// fills them back through ViewerPanes.

#include <string>
#include <vector>

#include "viewer/panes/panekit.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace orv::viewer {

class CViewerApp;

// The summary of the selected item: part number, dates, price, units, its
// documents, sounds and downloads buttons, and Goto Range, which takes a
// search hit to its place in the category tree.
class CGotoRangePane : public Pane {
public:
    CGotoRangePane(QWidget* parent, CViewerApp& app);
    // Empties the four texts and disables the documents and Goto Range
    // buttons; the sounds and downloads buttons keep their state.
    void Clear();
    // Places the price and units boxes for their texts: at their design
    // places when the texts fit; a longer price (a currency symbol of
    // several letters, a four-digit price) widens its box into the units
    // box and the free space up to the downloads button, the units box
    // moving right and keeping the width its text needs.
    void FitPriceAndUnits();

    QLineEdit* m_partNoText = nullptr;
    QLabel* m_priceText = nullptr;
    QToolButton* m_downloadsButton = nullptr;
    QToolButton* m_soundsButton = nullptr;
    QLabel* m_unitsText = nullptr;
    QToolButton* m_documentsButton = nullptr;
    QLineEdit* m_datesText = nullptr;
    QPushButton* m_gotoButton = nullptr;
};

// Download files with their descriptions: a row per file shows the name
// after its last separator; open hands the stored name to the desktop,
// save copies the file where the user says.
class CDocumentListPane : public Pane {
public:
    CDocumentListPane(QWidget* parent, CViewerApp& app);
    // Lays the controls out in the pane's size: all shown, both buttons
    // disabled.
    void ArrangeControls();
    // A new list: nothing selected, no description, both buttons disabled.
    void SetFiles(const std::vector<std::string>& names, const std::vector<std::string>& descriptions);

    QToolButton* m_saveButton = nullptr;
    QToolButton* m_openButton = nullptr;
    QListWidget* m_fileList = nullptr;
    QPlainTextEdit* m_descriptionText = nullptr;

private:
    void OnSelChange();
    // -1: none.
    int selectedRow() const;
    // The name as the list page gives it, relative to DownLoad.
    std::string storedName(int row) const;

    CViewerApp& app_;
    std::vector<std::string> descriptions_;
};

}  // namespace orv::viewer
