/*
 * Turns typed text and double-clicked words into search requests and lays out the controls that
 * show the outcome. The buttons, Enter in the query box and the word lists lead to the text
 * functions, whose request goes through run: the box is rewritten first, then the application
 * searches. A search with no word in the box is answered here instead, with a label and a help
 * text. ShowSearchResult sets the layout for a result and hides the help box, so ShowSearchHelp
 * has to come after it.
 */
#include "viewer/panes/searchpane.h"

#include <algorithm>
#include <optional>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "viewer/app/searchtext.h"
#include "viewer/app/viewerapp.h"

namespace orv::viewer {

namespace {

// The query box: Enter presses the pane's default button, Search, as in a
// dialog whose multi-line edit does not want Return.
class QueryBox : public TextField {
public:
    QueryBox(QWidget* parent, std::function<void()> enter)
        : TextField(parent, "id1039", Bar::None), enter_(std::move(enter))
    {
        setReadOnly(false);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }

protected:
    // Return and the keypad's Enter start the search and never reach the edit, so they add no line
    // break. With Shift or Ctrl held they are passed on as ordinary keys.
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            enter_();
            event->accept();
            return;
        }
        TextField::keyPressEvent(event);
    }

private:
    std::function<void()> enter_;
};

}  // namespace

CSearchPane::CSearchPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CSearchPane"), app_(app)
{
    catalogues_ = placed<QComboBox>(this, "id1038", 0, 0, 235, 20);
    query_ = new QueryBox(this, [this] { OnSearch(); });
    label_ = placed<QLabel>(this, "id1040", 0, 0, 235, 20);
    // Plain text keeps Qt from reading markup into a label that contains angle brackets.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    areaWords_ = placed<QListWidget>(this, "id1043", 0, 0, 235, 103);
    styleWords_ = placed<QListWidget>(this, "id1045", 0, 0, 235, 103);
    help_ = new TextField(this, "id1046", TextField::Bar::AsNeeded);
    help_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    areaChoice_ = placed<QRadioButton>(this, "id1047", 0, 0, 35, 20);
    styleChoice_ = placed<QRadioButton>(this, "id1048", 0, 0, 35, 20);
    search_ = paneButton(this, "id1044", 0, 0, 93, 20);
    refine_ = paneButton(this, "id1061", 0, 0, 93, 20);

    connect(search_, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(refine_, &QPushButton::clicked, this, [this] { OnRefine(); });
    connect(areaWords_, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkAreaWords(); });
    connect(styleWords_, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkStyleWords(); });
    // This signal also comes when a selection is removed, so the handler checks that a word is
    // really selected.
    connect(areaWords_, &QListWidget::itemSelectionChanged, this, [this] { onWordSelected(areaWords_); });
    connect(styleWords_, &QListWidget::itemSelectionChanged, this, [this] { onWordSelected(styleWords_); });
    // `clicked` reports the user's clicks but not setChecked, so ShowSearchResult can preset a
    // choice without running these handlers.
    connect(areaChoice_, &QRadioButton::clicked, this, [this] { OnAreaChoice(); });
    connect(styleChoice_, &QRadioButton::clicked, this, [this] { OnStyleChoice(); });
}

// The two lists and the help box get the same rectangle, so the code that shows one of them has to
// hide the others.
void CSearchPane::PlaceControls()
{
    struct Place {
        QWidget* control;
        int x, y, width, height;
        int caption;  // string id; 0 none
        bool shown;
    };
    const Place places[] = {
        {catalogues_, 25, 10, 235, 20, 0, false},  {query_, 25, 35, 235, 40, 0, true},
        {label_, 25, 80, 235, 20, 0, false},       {areaWords_, 25, 105, 235, 103, 0, false},
        {styleWords_, 25, 105, 235, 103, 0, false}, {help_, 25, 105, 235, 103, 0, false},
        {areaChoice_, 25, 80, 35, 20, 113, false}, {styleChoice_, 226, 80, 35, 20, 114, false},
        {search_, 191, 213, 93, 20, 115, true},    {refine_, 6, 213, 93, 20, 147, true},
    };
    for (const Place& p : places) {
        p.control->setGeometry(p.x, p.y, p.width, p.height);
        if (p.caption) {
            if (auto* button = qobject_cast<QAbstractButton*>(p.control))
                button->setText(viewerText(p.caption));
        }
        p.control->setVisible(p.shown);
    }
    // The choices keep their captions whole: each is at least as wide as
    // its mark and caption need, the Style choice still ending where the
    // lists end.
    const int areaWidth = std::max(35, areaChoice_->sizeHint().width());
    // The size hints depend on the captions, so they are read after the loop has set them.
    const int styleWidth = std::max(35, styleChoice_->sizeHint().width());
    areaChoice_->setGeometry(25, 80, areaWidth, 20);
    // Keeps the right edge at 261: a width of 35 starts at 226, a width of 60 at 201.
    styleChoice_->setGeometry(std::min(226, 261 - styleWidth), 80, styleWidth, 20);
}

void CSearchPane::OnSearch()
{
    const std::string box = query_->toPlainText().toStdString();
    if (HoldsNoWord(box)) {
        // No answer: nothing of an earlier search stays in the grid.
        app_.ClearSearchResults();
        ShowSearchResult(QString::fromLatin1(EmptySearchLabel), NoWordsMode, false);
        // Must follow ShowSearchResult, which hides the help box. The text's line ends are reduced
        // to the single "\n" that ShowSearchHelp expects.
        ShowSearchHelp(QString::fromLatin1(EmptySearchHelp).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    // When no request comes back, the box and the results shown stay as they are.
    if (const std::optional<SearchRequest> request = SearchFromBox(box))
        run(request->boxText, request->query);
}

// Without a request from RefineFromBox nothing is run, and the box keeps its text.
void CSearchPane::OnRefine()
{
    if (const std::optional<SearchRequest> request = RefineFromBox(query_->toPlainText().toStdString()))
        run(request->boxText, request->query);
}

void CSearchPane::OnDblclkAreaWords()
{
    refineWith(areaWords_);
}

void CSearchPane::OnDblclkStyleWords()
{
    refineWith(styleWords_);
}

// Builds a request from the list's selected word and the text in the box, then runs it. The word
// is copied out of the item, so a search that refills the list, deleting its items, cannot affect
// the request.
void CSearchPane::refineWith(QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    std::optional<std::string> entry;
    // The current item can be unselected; it then counts as no word, and `entry` stays empty.
    if (item && item->isSelected())
        entry = item->text().toStdString();
    const SearchRequest request = RefineWithWord(entry, query_->toPlainText().toStdString());
    // OnSearch reads the query box again, so the emptied text must be written there before the
    // call.
    if (HoldsNoWord(request.boxText)) {
        // No word chosen: the box emptied, answered as an empty box is.
        query_->setPlainText(QString::fromStdString(request.boxText));
        OnSearch();
        return;
    }
    run(request.boxText, request.query);
}

void CSearchPane::onWordSelected(QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    // isVisibleTo asks whether the label would show if the pane did, so the hint is set even while
    // the pane itself is hidden.
    if (!refineWords_ || !item || !item->isSelected() || !label_->isVisibleTo(this))
        return;
    label_->setText(QString::fromLatin1(WordChosenHint));
}

void CSearchPane::run(const std::string& boxText, const std::string& query)
{
    query_->setPlainText(QString::fromStdString(boxText));
    app_.RunSearch(query);
}

void CSearchPane::OnAreaChoice()
{
    // Hiding one list before showing the other keeps the two from being visible together in their
    // shared place.
    styleWords_->hide();
    areaWords_->show();
}

void CSearchPane::OnStyleChoice()
{
    areaWords_->hide();
    styleWords_->show();
}

void CSearchPane::ShowSearchResult(const QString& label, int resultMode, bool refineWords)
{
    // Remembered for onWordSelected, which gives the double-click hint only for lists of refine
    // words.
    refineWords_ = refineWords;
    help_->hide();
    if (resultMode == BothChoicesMode) {
        // Between the two choices; a label too long for one line there
        // takes a second one, down to the lists.
        const int left = std::max(60, areaChoice_->geometry().right() + 1);
        const int right = std::min(225, styleChoice_->x());
        label_->setGeometry(left, 80, right - left, 25);
        areaChoice_->show();
        styleChoice_->show();
        areaChoice_->setChecked(false);
        // Radio buttons under one parent exclude each other, so checking Style also clears Area
        // and matches the list shown below.
        styleChoice_->setChecked(true);
        areaWords_->hide();
        styleWords_->show();
    } else {
        label_->setGeometry(25, 80, 235, 20);
        areaChoice_->hide();
        styleChoice_->hide();
        areaWords_->setVisible(resultMode == AreaWordsMode);
        styleWords_->hide();
    }
    // Comes after the mode's layout because an empty label overrides it and hides the lists just
    // shown.
    if (!label.isEmpty()) {
        label_->setText(label);
        label_->show();
    } else {
        label_->hide();
        help_->hide();
        areaWords_->hide();
        styleWords_->hide();
    }
}

void CSearchPane::ShowSearchHelp(const QString& text)
{
    help_->setPlainText(text);
    help_->show();
    areaWords_->hide();
}

// Replaces the entries in the order given and leaves the list's visibility alone. Clearing deletes
// the old items, so no pointer to one may be kept across this call.
void CSearchPane::FillWordList(QListWidget* list, const std::vector<std::string>& words)
{
    list->clear();
    for (const std::string& word : words)
        list->addItem(QString::fromStdString(word));
}

// `shown` must be one of the pane's two word lists. The radio buttons are not changed to match.
void CSearchPane::ShowWordList(QListWidget* shown)
{
    QListWidget* other = shown == areaWords_ ? styleWords_ : areaWords_;
    other->hide();
    shown->show();
}

}  // namespace orv::viewer
