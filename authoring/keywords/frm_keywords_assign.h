#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "authoring/keywords/keywordlists.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace orv::core {
class ActivationTracker;
}

namespace orv::keywords {

// The one window in which an author sets the keywords of a category, an
// item, a component or a material: one column panel grpKwdEdit(i) per word
// type shown (0 Area, 1 Product, 2 Component, 3 Style, 4 Appearance), each
// with the assigned words (inherited ones as "(" word ")") and the
// dictionary's words of the type. Links are written as the author clicks;
// every change marks the search database stale (StepSeekmillState).
//
// Created once (core::Form<Frm_Keywords_Assign>()) and reused. The caller
// hides itself, sets CalledFor (and TypeSel) and the picture (ShowPicture or
// ShowColour), and calls ShowKeywordAssign; Back and the close box hide the
// window and show the caller again.
//
// Controls carry their index in their objectName: "lstAssociatedKwd(0)",
// "txtNewWord(3)".
class Frm_Keywords_Assign : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Keywords_Assign(QWidget* parent = nullptr);
    ~Frm_Keywords_Assign() override;

    static constexpr int ColumnCount = 5;
    static constexpr int ColumnWidthTwips = 2295;

    // What is edited (set by ShowKeywordAssign).
    std::int32_t ThisID = 0;
    KeywordLink TheLinkTable = KeywordLink::tblKeywordDescribes;
    std::int32_t OwnerRange = 0;  // inherited words are read from here upwards; 0 none
    std::int16_t WordTypes = 0;   // OR of the type bits of the columns shown
    std::int16_t Component = 0;   // the ComponentID whose keywords are edited, else 0
    std::int16_t PSControl = 0;   // 1 category, 2 item, 0 component or material
    bool MultiProduct = false;    // an item showing several products: adjectives tied to nouns
    QPointer<QWidget> CallingForm;
    // Set by the caller: 1 category, 2 item, 3 component, 4 material; and the
    // item type. They choose the help topic.
    std::int16_t CalledFor = 0;
    std::int16_t TypeSel = 0;

    // The entity's picture (imgProduct shown, ssColour hidden) or its colour
    // (&HBBGGRR; ssColour shown, imgProduct hidden); set before
    // ShowKeywordAssign, for that showing alone. A showing whose caller set
    // neither (right after adding a component) shows no picture, never the
    // one of the entity shown before, nor one set while another catalogue
    // was open.
    void ShowPicture(const QPixmap& picture);
    void ShowColour(std::int32_t bgr);

    // Resets the window for a caller and shows it; showing activates it,
    // which fills it. WordTypes keeps only the five assignable bits.
    void ShowKeywordAssign(KeywordLink TheLinkTable, std::int32_t WordTypes, const std::string& Caption,
                           std::int32_t OwnerRange, const std::string& Label, std::int32_t ThisID,
                           QWidget* CallingForm, std::int16_t Component, std::int16_t PSControl, bool MultiProduct);

    // Events.
    void Form_Activate();
    void cmdExit_Click();
    void cmdHelpKeywd_Click();
    void cmdAddKws_Click(int Index);
    void cmdRemoveKwd_Click(int Index);
    void lstAssociatedKwd_Click(int Index);
    void lstAvailableKwd_Click(int Index);
    void txtNewWord_Change(int Index);
    void txtNewWord_KeyPress(int Index, int KeyAscii);
    void txtNewWord_LostFocus(int Index);

    // Noun-adjective links of a multi-product item and moving words up.
    void AddProdStyleLink(std::int32_t ProductID, std::int32_t NounID, std::int32_t StyleID);
    // Refills the Style column: the inherited adjectives and those tied to
    // every ticked noun.
    void GetStyleWordsForProduct(std::int32_t ProductID);
    // Unties the ticked adjectives from the ticked nouns; an adjective that
    // another noun still uses is unticked (it stays on the item).
    void DoDelStyles(std::int32_t ProductID);
    // Removes, below the category, the adjective links of the ticked nouns
    // being removed.
    void DoDelProdStyleLinks(std::int32_t RangeID);
    // Before a word is set on a category: when categories or items below
    // carry it, asks frmKwdReplace whether to move it up (and does so).
    // False only when the author answered No.
    bool DoRangeChecksKwdAdd(std::int32_t WordID, std::int32_t RangeID, const std::string& Word,
                             std::int16_t WordType);

    // The help topic of a caller; 0 for none.
    static std::int32_t HelpContext(std::int16_t CalledFor, std::int16_t TypeSel);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildColumn(int i);
    std::int16_t typeOf(int i) const;
    void refreshAssociated(int i);
    void fillInherited(int i);
    void fitPicture();
    void setColumnEnabled(int i, bool enabled);
    std::vector<std::int32_t> tickedNouns(bool ownOnly) const;
    bool addTyped(int i);
    void addTicked(int i);

    std::array<QFrame*, ColumnCount> grpKwdEdit_{};
    std::array<QLabel*, ColumnCount> lblHeading_{};
    std::array<QListWidget*, ColumnCount> lstAssociatedKwd_{};
    std::array<QToolButton*, ColumnCount> cmdAddKws_{};
    std::array<QToolButton*, ColumnCount> cmdRemoveKwd_{};
    std::array<QLineEdit*, ColumnCount> txtNewWord_{};
    std::array<QListWidget*, ColumnCount> lstAvailableKwd_{};
    QLabel* LblMultiPrmpt_ = nullptr;
    QWidget* columns_ = nullptr;
    QToolButton* cmdExit_ = nullptr;
    QToolButton* cmdHelpKeywd_ = nullptr;
    QFrame* grpImageFrame_ = nullptr;
    QLabel* imgProduct_ = nullptr;
    QFrame* ssColour_ = nullptr;
    QLabel* lblRangeData_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* lblProduct_ = nullptr;
    QPixmap picture_;
    // The catalogue database (its name) that was open when the picture or
    // colour was set.
    std::string pictureCatalogue_;
    // Set by ShowPicture and ShowColour, taken by the next showing.
    bool pictureGiven_ = false;
    void forgetPictureNotGiven();

    int NounColumn = -1;
    int StyleColumn = -1;
    bool SkipNextRefill = false;
    bool ListScrolling = false;
    bool filling_ = false;  // list changes made by the window itself are no clicks
    core::ActivationTracker* activation_ = nullptr;
};

// The link writers of the window, on its list boxes (item data = WordID,
// ticked = checked). Each works on the current catalogue (CatDb).

// Links every ticked entry of the list to the entity and unticks it.
void AddSelectedKeywordLinks(KeywordLink LinkTable, std::int32_t EntityID, QListWidget& list,
                             std::int32_t ComponentID);
// Removes the ticked plain entries' links and entries; ticked "(" and "<"
// entries (inherited words, component descriptions) are only unticked.
void RemoveSelectedKeywordLinks(KeywordLink LinkTable, std::int32_t EntityID, QListWidget& list,
                                std::int32_t ComponentID);
// True when an entry equals Word in lower case, or an entry in "(" ")"
// does without its brackets.
bool IsWordInList(const std::string& Word, const QListWidget& list);

}  // namespace orv::keywords
