#pragma once

// The search pane of the viewer's left column: the query box with its
// Search and Refine buttons, the result label, and in one shared place the
// area words list, the style words list or the help box (at most one of
// them shows). The pane cleans what the user typed (viewer/app/searchtext.h)
// and hands the query to CViewerApp::RunSearch; the dispatch shows the
// outcome back through ShowSearchResult, ShowSearchHelp and the word lists.
//
// The catalogue box is placed and stays hidden and empty: searches always
// run on the search database of the root.
//
// A word selected in a list of refine words is not searched for until it
// is double-clicked (Search and Refine run the query box as it stands), so
// the label then says so: WordChosenHint.

#include <string>
#include <vector>

#include "viewer/panes/panekit.h"

class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace orv::viewer {

class CViewerApp;

class CSearchPane : public Pane {
public:
    CSearchPane(QWidget* parent, CViewerApp& app);
    // Places and captions the controls in their start states.
    void PlaceControls();

    void OnSearch();
    void OnRefine();
    void OnDblclkAreaWords();
    void OnDblclkStyleWords();
    void OnAreaChoice();
    void OnStyleChoice();

    // resultMode: 0 the area words list, 1 the Area and Style choices with
    // the style words list, 2 no list. An empty label hides the label, the
    // help box and both lists. `refineWords`: the lists hold words that a
    // double click adds to the query.
    void ShowSearchResult(const QString& label, int resultMode, bool refineWords);
    // What the label says once a refine word is selected.
    static constexpr const char* WordChosenHint = "Double-click the word to add it to the search";
    // `text` as shown: lines end in "\n".
    void ShowSearchHelp(const QString& text);
    void FillWordList(QListWidget* list, const std::vector<std::string>& words);
    // Shows one words list and hides the other.
    void ShowWordList(QListWidget* shown);

    QPlainTextEdit* queryBox() const { return query_; }
    QLabel* resultLabel() const { return label_; }
    QListWidget* areaWords() const { return areaWords_; }
    QListWidget* styleWords() const { return styleWords_; }
    QPlainTextEdit* helpBox() const { return help_; }
    QRadioButton* areaChoice() const { return areaChoice_; }
    QRadioButton* styleChoice() const { return styleChoice_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* refineButton() const { return refine_; }
    QComboBox* catalogueBox() const { return catalogues_; }

private:
    void refineWith(QListWidget* list);
    // A word selected in `list` by the user.
    void onWordSelected(QListWidget* list);
    // Runs `query`, with `boxText` written back into the query box first.
    void run(const std::string& boxText, const std::string& query);

    CViewerApp& app_;
    QComboBox* catalogues_ = nullptr;
    QPlainTextEdit* query_ = nullptr;
    QLabel* label_ = nullptr;
    QListWidget* areaWords_ = nullptr;
    QListWidget* styleWords_ = nullptr;
    QPlainTextEdit* help_ = nullptr;
    QRadioButton* areaChoice_ = nullptr;
    QRadioButton* styleChoice_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* refine_ = nullptr;
    bool refineWords_ = false;
};

}  // namespace orv::viewer
