/*
 * Drives the window that ties dictionary words to an item or category, one column per word type,
 * with assigned words above and available ones below. ShowKeywordAssign stores what the window
 * works on, Form_Activate fills the lists, and the add and remove clicks write links and bring the
 * lists up to date. Changes the code makes to entries run under a Filling, so that itemChanged is
 * not taken for a click. SkipNextRefill keeps the lists through the activation that follows a
 * dialog. With MultiProduct set, the style column depends on the nouns ticked in the product
 * column.
 */
#include "authoring/keywords/frm_keywords_assign.h"

#include <algorithm>
#include <set>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/base/ownergone.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/frmkwdreplace.h"
#include "authoring/keywords/keywordlinks.h"
#include "authoring/keywords/keywordusequery.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::keywords {

namespace {

constexpr int MaxContextWords = 16;
constexpr int MaxDescriptiveWords = 16;
constexpr int MaxWordLength = 50;
constexpr int PanelHeightTwips = 6600;
constexpr int PictureSide = 100;  // pixels: the longer side of the shown picture
// A column's number is also the bit position of its type (see typeOf): column 2 is 1 << 2 = 4,
// word::Component. Renumbering a column would change the type it stands for.
constexpr int AreaColumn = 0;
constexpr int ComponentColumn = 2;
constexpr int StyleIndex = 3;
constexpr int AppearanceColumn = 4;

QString indexed(const char* name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

bool ticked(const QListWidgetItem& item)
{
    return item.checkState() == Qt::Checked;
}

// Reads the ID that addEntry put under Qt::UserRole; an entry made without it would give 0.
std::int32_t idOf(const QListWidgetItem& item)
{
    return item.data(Qt::UserRole).toInt();
}

// Words that are not the entity's own are listed in ( ) or < >. A stored spelling is kept free of
// these characters, so the first one is enough to tell them apart.
bool isMarked(const QString& text)
{
    return text.startsWith(QLatin1Char('(')) || text.startsWith(QLatin1Char('<'));
}

// Adds an entry with a tick box; a sorted list keeps its entries in text
// order, letter case aside.
void addEntry(QListWidget& list, const core::ListEntry& entry, bool sorted)
{
    auto* item = new QListWidgetItem(core::qs(entry.text));
    item->setData(Qt::UserRole, entry.itemData);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // Set before the item is in the list: an item without a list sends no itemChanged, and without
    // a check state no tick box would be drawn.
    item->setCheckState(Qt::Unchecked);
    int row = list.count();
    if (sorted) {
        row = 0;
        // Stops at the first entry that sorts after the new text, so equal texts keep the order
        // they came in. With Blue and Red listed, green stops at Red and gets row 1.
        while (row < list.count() &&
               QString::compare(list.item(row)->text(), item->text(), Qt::CaseInsensitive) <= 0)
            ++row;
    }
    list.insertItem(row, item);
}

void addEntries(QListWidget& list, const core::ListEntries& entries, bool sorted)
{
    for (const core::ListEntry& e : entries)
        addEntry(list, e, sorted);
}

// Each tick taken away sends itemChanged, so the caller must hold a Filling.
void untickAll(QListWidget& list)
{
    for (int r = 0; r < list.count(); ++r)
        list.item(r)->setCheckState(Qt::Unchecked);
}

int tickedCount(const QListWidget& list)
{
    int n = 0;
    for (int r = 0; r < list.count(); ++r)
        n += ticked(*list.item(r)) ? 1 : 0;
    return n;
}

QToolButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture, const char* tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(picture));
    b->setToolTip(QString::fromUtf8(tip));
    return b;
}

QLabel* namedLabel(QWidget* parent, const QString& name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

// Keeps the window's own list changes from counting as the author's clicks.
class Filling {
public:
    explicit Filling(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    // Restores the earlier value, not false, so guards can nest: when cmdRemoveKwd_Click calls
    // GetStyleWordsForProduct, the end of the inner guard leaves the outer one in force.
    ~Filling() { flag_ = was_; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Building

Frm_Keywords_Assign::Frm_Keywords_Assign(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("Frm_Keywords_Assign");

    auto* top = new QHBoxLayout;
    cmdExit_ = pictureButton(this, "cmdExit", QStyle::SP_ArrowBack, "Back");
    cmdHelpKeywd_ = pictureButton(this, "cmdHelpKeywd", QStyle::SP_DialogHelpButton, "Help on Keywords");
    grpImageFrame_ = new QFrame(this);
    grpImageFrame_->setObjectName("grpImageFrame(0)");
    grpImageFrame_->setFrameShape(QFrame::StyledPanel);
    grpImageFrame_->setFixedSize(PictureSide + 10, PictureSide + 10);
    imgProduct_ = new QLabel(grpImageFrame_);
    imgProduct_->setObjectName("imgProduct");
    imgProduct_->setGeometry(5, 5, PictureSide, PictureSide);
    // Covers the same area as imgProduct; ShowPicture and ShowColour show one of the two and hide
    // the other.
    ssColour_ = new QFrame(grpImageFrame_);
    ssColour_->setObjectName("ssColour");
    ssColour_->setAutoFillBackground(true);
    ssColour_->setGeometry(5, 5, PictureSide, PictureSide);
    ssColour_->hide();
    lblRangeData_ = new QLabel(this);
    lblRangeData_->setObjectName("lblRangeData");
    lblRangeData_->setAlignment(Qt::AlignCenter);
    lblRangeData_->setWordWrap(true);
    top->addWidget(cmdExit_, 0, Qt::AlignTop);
    top->addWidget(cmdHelpKeywd_, 0, Qt::AlignTop);
    top->addWidget(grpImageFrame_);
    top->addWidget(lblRangeData_, 1);
    top->setContentsMargins(6, 6, 6, 6);

    columns_ = new QWidget(this);
    columns_->setObjectName("columns");
    for (int i = 0; i < ColumnCount; ++i)
        buildColumn(i);

    Label3_ = namedLabel(this, "Label3", "Keywords from above ( ) Component description < > ");
    Label3_->setWordWrap(true);
    lblProduct_ = namedLabel(this, "lblProduct", "");
    lblProduct_->setFrameShape(QFrame::Box);
    lblProduct_->setAlignment(Qt::AlignCenter);
    lblProduct_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(columns_);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(6, 0, 6, 0);
    bottom->addWidget(Label3_);
    bottom->addWidget(lblProduct_);
    layout->addLayout(bottom);
    // The window follows its size hint and cannot be resized by hand, so it takes the width that
    // ShowKeywordAssign gives columns_ for the columns in use.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdExit_, &QToolButton::clicked, this, &Frm_Keywords_Assign::cmdExit_Click);
    connect(cmdHelpKeywd_, &QToolButton::clicked, this, &Frm_Keywords_Assign::cmdHelpKeywd_Click);
    // Form_Activate runs through this tracker, also when the author comes back from another
    // window; questions opened from here set SkipNextRefill for that reason.
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
    SkipNextRefill = false;  // Form_Load
}

Frm_Keywords_Assign::~Frm_Keywords_Assign() = default;

void Frm_Keywords_Assign::buildColumn(int i)
{
    auto* panel = new QFrame(columns_);
    panel->setObjectName(indexed("grpKwdEdit", i));
    panel->setFrameShape(QFrame::StyledPanel);
    grpKwdEdit_[i] = panel;

    lblHeading_[i] = namedLabel(panel, indexed("lblHeading", i), "");
    lblHeading_[i]->setAlignment(Qt::AlignCenter);
    QFont bold = lblHeading_[i]->font();
    bold.setBold(true);
    lblHeading_[i]->setFont(bold);
    lstAssociatedKwd_[i] = new QListWidget(panel);
    lstAssociatedKwd_[i]->setObjectName(indexed("lstAssociatedKwd", i));
    cmdAddKws_[i] = pictureButton(panel, indexed("cmdAddKws", i), QStyle::SP_ArrowUp,
                                  "click to add new or selected keyword");
    cmdRemoveKwd_[i] = pictureButton(panel, indexed("cmdRemoveKwd", i), QStyle::SP_TrashIcon,
                                     "delete keyword from item");
    auto* typeLabel = namedLabel(panel, indexed("lblTypeNew", i), "Type a New Keyword");
    txtNewWord_[i] = new QLineEdit(panel);
    txtNewWord_[i]->setObjectName(indexed("txtNewWord", i));
    // Lets eventFilter see the box's Enter key and its loss of focus.
    txtNewWord_[i]->installEventFilter(this);
    auto* orLabel = namedLabel(panel, indexed("lblOr", i), "OR");
    orLabel->setAlignment(Qt::AlignCenter);
    auto* selectLabel = namedLabel(panel, indexed("lblSelect", i), "Select Keyword(s) from list");
    selectLabel->setWordWrap(true);
    lstAvailableKwd_[i] = new QListWidget(panel);
    lstAvailableKwd_[i]->setObjectName(indexed("lstAvailableKwd", i));

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(lblHeading_[i]);
    if (i == StyleIndex) {
        LblMultiPrmpt_ = namedLabel(panel, "LblMultiPrmpt", "Select Item(s) first");
        LblMultiPrmpt_->setAlignment(Qt::AlignCenter);
        LblMultiPrmpt_->hide();
        layout->addWidget(LblMultiPrmpt_);
    }
    layout->addWidget(lstAssociatedKwd_[i], 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAddKws_[i]);
    buttons->addWidget(cmdRemoveKwd_[i]);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(typeLabel);
    layout->addWidget(txtNewWord_[i]);
    layout->addWidget(orLabel);
    layout->addWidget(selectLabel);
    layout->addWidget(lstAvailableKwd_[i], 1);
    panel->hide();

    connect(cmdAddKws_[i], &QToolButton::clicked, this, [this, i] { cmdAddKws_Click(i); });
    connect(cmdRemoveKwd_[i], &QToolButton::clicked, this, [this, i] { cmdRemoveKwd_Click(i); });
    // itemChanged comes for changes by the author and by code alike, and filling_ tells the two
    // apart. Without it, an untick made by the code would run the click handler in the middle of a
    // rebuild.
    connect(lstAssociatedKwd_[i], &QListWidget::itemChanged, this, [this, i] {
        if (!filling_)
            lstAssociatedKwd_Click(i);
    });
    connect(lstAvailableKwd_[i], &QListWidget::itemChanged, this, [this, i] {
        if (!filling_)
            lstAvailableKwd_Click(i);
    });
    connect(txtNewWord_[i], &QLineEdit::textChanged, this, [this, i] { txtNewWord_Change(i); });
}

std::int16_t Frm_Keywords_Assign::typeOf(int i) const
{
    return static_cast<std::int16_t>(1 << i);  // WordTypeFlags(0 to 4): 1, 2, 4, 8, 16
}

// ---------------------------------------------------------------------------
// Showing and filling

void Frm_Keywords_Assign::ShowPicture(const QPixmap& picture)
{
    picture_ = picture;
    pictureCatalogue_ = core::openCatalogueFile();
    // A picture or colour has to be handed over before ShowKeywordAssign: this flag marks it as
    // meant for the next showing, and forgetPictureNotGiven uses the mark up there.
    pictureGiven_ = true;
    ssColour_->hide();
    imgProduct_->show();
    fitPicture();
}

// Keeps a picture for one showing, and only while the catalogue file it was handed over for is
// still the open one. Otherwise an item shown without a picture would appear with that of the item
// before.
void Frm_Keywords_Assign::forgetPictureNotGiven()
{
    if (!pictureGiven_ || pictureCatalogue_ != core::openCatalogueFile())
        ShowPicture(QPixmap());
    // ShowPicture may just have set the flag again, so it is cleared after that call.
    pictureGiven_ = false;
}

void Frm_Keywords_Assign::ShowColour(std::int32_t bgr)
{
    pictureCatalogue_ = core::openCatalogueFile();
    pictureGiven_ = true;
    QPalette p = ssColour_->palette();
    p.setColor(QPalette::Window, ui::colorFromBgr(bgr));
    ssColour_->setPalette(p);
    imgProduct_->hide();
    ssColour_->show();
}

void Frm_Keywords_Assign::ShowKeywordAssign(KeywordLink TheLinkTable_, std::int32_t WordTypes_,
                                            const std::string& Caption, std::int32_t OwnerRange_,
                                            const std::string& Label, std::int32_t ThisID_, QWidget* CallingForm_,
                                            std::int16_t Component_, std::int16_t PSControl_, bool MultiProduct_)
{
    {
        Filling filling(filling_);
        for (int i = 0; i < ColumnCount; ++i) {
            lstAssociatedKwd_[i]->clear();
            lstAvailableKwd_[i]->clear();
            txtNewWord_[i]->clear();
            grpKwdEdit_[i]->hide();
            // An earlier showing may have left the style column disabled.
            setColumnEnabled(i, true);
        }
    }
    forgetPictureNotGiven();
    // Bits beyond the five types are dropped: 4098 becomes 2, the product column alone.
    WordTypes = static_cast<std::int16_t>(WordTypes_ & word::Assignable);
    int shown = 0;
    for (int i = 0; i < ColumnCount; ++i) {
        if ((WordTypes & typeOf(i)) == 0)
            continue;
        // Both edges are converted from twips and the width is their difference. Converting one
        // width and multiplying it would add up the rounding error and shift the columns further
        // to the right.
        const int left = ui::windowPixels(shown * ColumnWidthTwips);
        const int right = ui::windowPixels((shown + 1) * ColumnWidthTwips);
        grpKwdEdit_[i]->setGeometry(left, 0, right - left, ui::windowPixels(PanelHeightTwips));
        const std::string& name = core::globals().WordTypeNames[static_cast<std::size_t>(i)];
        lblHeading_[i]->setText(core::qs(name));
        grpKwdEdit_[i]->show();
        ++shown;
    }
    columns_->setFixedSize(ui::windowPixels(std::max(shown, 2) * ColumnWidthTwips),
                           ui::windowPixels(PanelHeightTwips));

    setWindowTitle(core::qs(Caption));
    core::ShowCategoryPath(core::catDb(), *lblRangeData_, categories::CurrentRange().CurrentRangeID);
    lblProduct_->setText(core::qs(Label));

    // These fields must be set before show(): the activation it brings may run Form_Activate,
    // which reads them to fill the lists.
    ThisID = ThisID_;
    TheLinkTable = TheLinkTable_;
    OwnerRange = OwnerRange_;
    Component = Component_;
    PSControl = PSControl_;
    MultiProduct = MultiProduct_;
    CallingForm = CallingForm_;
    // A new showing is always filled, whatever an earlier dialog left behind.
    SkipNextRefill = false;
    adjustSize();
    // Asked before show(), which would make the answer true in either case.
    const bool wasShown = isVisible();
    show();
    raise();
    activateWindow();
    if (wasShown)
        Form_Activate();  // showing a shown window activates nothing; it is filled all the same
}

void Frm_Keywords_Assign::setColumnEnabled(int i, bool enabled)
{
    lstAssociatedKwd_[i]->setEnabled(enabled);
    lstAvailableKwd_[i]->setEnabled(enabled);
    txtNewWord_[i]->setEnabled(enabled);
}

void Frm_Keywords_Assign::fitPicture()
{
    // isHidden asks about the label's own state, while isVisible would also be false before the
    // window is first shown. A label hidden by ShowColour needs no picture.
    if (imgProduct_->isHidden())
        return;
    if (picture_.isNull() || picture_.width() == 0) {
        imgProduct_->setPixmap(QPixmap());
        return;
    }
    const double w = picture_.width(), h = picture_.height();
    // The longer side becomes 100 pixels, so small pictures grow too. A 400 x 200 picture gets
    // scale 0.25, size 100 x 50 and, in the frame of 110 pixels, the position (5, 30).
    const double scale = PictureSide / std::max(w, h);
    // Adding 0.5 rounds to the nearest pixel. The lower limit of 1 keeps a very flat picture
    // visible: 1000 x 2 would otherwise get the height 0.
    const int width = std::max(1, static_cast<int>(w * scale + 0.5));
    const int height = std::max(1, static_cast<int>(h * scale + 0.5));
    // The picture is stretched to the box, which keeps its proportions.
    imgProduct_->setPixmap(picture_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    imgProduct_->setGeometry((grpImageFrame_->width() - width) / 2, (grpImageFrame_->height() - height) / 2, width,
                             height);
}

void Frm_Keywords_Assign::fillInherited(int i)
{
    // With a Component other than 0 no inherited words are listed. Callers run this before they
    // add the entity's own words; the component column is not sorted, so there the order of the
    // calls is the order shown.
    if (Component == 0)
        addEntries(*lstAssociatedKwd_[i], InheritedRangeKeywordEntries(core::catDb(), OwnerRange, typeOf(i)),
                   i != ComponentColumn);
}

void Frm_Keywords_Assign::Form_Activate()
{
    // Set when a question is opened from this window. Closing it activates the window again, and a
    // refill would then wipe the ticks. The flag counts for one activation.
    if (SkipNextRefill) {
        SkipNextRefill = false;
        return;
    }
    Filling filling(filling_);
    fitPicture();
    // -1 means there is no such column, and it is tested before use as an index. NounColumn is set
    // only for Component 0, and StyleColumn needs MultiProduct as well.
    NounColumn = -1;
    StyleColumn = -1;
    for (int i = 0; i < ColumnCount; ++i) {
        if ((WordTypes & typeOf(i)) == 0)
            continue;
        const bool sorted = i != ComponentColumn;
        // Each activation fills the lists afresh.
        lstAssociatedKwd_[i]->clear();
        lstAvailableKwd_[i]->clear();
        if (Component == 0) {
            fillInherited(i);
            if (typeOf(i) == word::Product)
                NounColumn = i;
            if (typeOf(i) == word::Style && MultiProduct) {
                // Which style words apply depends on the ticked nouns, and after a refill none is
                // ticked. The column is locked and shows inherited words alone until
                // lstAssociatedKwd_Click opens it.
                setColumnEnabled(i, false);
                StyleColumn = i;
            }
        }
        if (i != StyleColumn)
            addEntries(*lstAssociatedKwd_[i],
                       EntityKeywordEntries(core::catDb(), ThisID, typeOf(i), TheLinkTable, Component), sorted);
        addEntries(*lstAvailableKwd_[i], KeywordListEntries(core::catDb(), typeOf(i)), sorted);
    }
    LblMultiPrmpt_->setVisible(StyleColumn != -1);
    ListScrolling = false;
}

void Frm_Keywords_Assign::refreshAssociated(int i)
{
    Filling filling(filling_);
    lstAssociatedKwd_[i]->clear();
    // This column is not a plain list of the entity's words; it is worked out anew from the nouns
    // that are ticked now.
    if (i == StyleColumn) {
        GetStyleWordsForProduct(ThisID);
    } else {
        fillInherited(i);
        addEntries(*lstAssociatedKwd_[i],
                   EntityKeywordEntries(core::catDb(), ThisID, typeOf(i), TheLinkTable, Component),
                   i != ComponentColumn);
    }
}

// ---------------------------------------------------------------------------
// Adding

void Frm_Keywords_Assign::cmdAddKws_Click(int i)
{
    const bool typed = !txtNewWord_[i]->text().isEmpty();
    // A typed word takes precedence: ticks in the list are then ignored and the count is one.
    const int adding = typed ? 1 : tickedCount(*lstAvailableKwd_[i]);
    // Inherited words count too, since they stand in the same list, and so do ticked words that
    // addTicked will drop as duplicates. With 14 listed, 2 more make 16 and pass; 3 make 17 and
    // are refused.
    if (i == AreaColumn && lstAssociatedKwd_[i]->count() + adding > MaxContextWords) {
        ui::msgBox("Adding these word(s) would exceed maximum number of  context words permitted (16)",
                   ui::mb::OKOnly | ui::mb::Critical, "Add keyword");
        return;
    }
    if (i == ComponentColumn && (lstAssociatedKwd_[i]->count() > 0 || adding > 1)) {
        ui::msgBox("Only one component name keyword allowed", ui::mb::OKOnly | ui::mb::Critical,
                   "Add component keyword");
        return;
    }
    if (i == StyleIndex || i == AppearanceColumn) {
        // Styles and appearances share one limit, so both columns are added up: 10 styles, 5
        // appearances and 2 new words make 17 and are refused. A hidden column is left out.
        int descriptive = adding;
        for (int c : {StyleIndex, AppearanceColumn})
            if (!grpKwdEdit_[c]->isHidden())
                descriptive += lstAssociatedKwd_[c]->count();
        if (descriptive > MaxDescriptiveWords) {
            ui::msgBox("Adding these word(s) would exceed maximum number of  descriptive words permitted (16); "
                       "Adjectives + material finish",
                       ui::mb::OKOnly | ui::mb::Critical, "Add keyword");
            return;
        }
    }
    try {
        if (typed) {
            if (!addTyped(i))
                return;
        } else {
            addTicked(i);
        }
    } catch (const core::OwnerGone& gone) {
        // What was typed or ticked stays as it was, for the author to copy.
        // The item's label, or the category's name (a category's window
        // shows no label).
        std::string name = lblProduct_->text().toStdString();
        if (name.empty() && gone.kind() == core::OwnerGone::Kind::Category)
            name = categories::CurrentRange().CurrentRangeName;
        ui::msgBox((name.empty() ? gone.owner()
                                 : std::string(gone.kind() == core::OwnerGone::Kind::Item ? "The item \""
                                                                                           : "The category \"") +
                                       name + "\"") +
                       " has been deleted by another author or program since this window was opened; the keyword "
                       "is not stored.",
                   ui::mb::OKOnly | ui::mb::Exclamation, "Add keyword");
        categories::TellCategoryGone(gone);
        return;
    }
    refreshAssociated(i);
    core::StepSeekmillState();
}

// The typed word of a column; false when the click ends without a refresh.
bool Frm_Keywords_Assign::addTyped(int i)
{
    const std::int16_t f = typeOf(i);
    QLineEdit& box = *txtNewWord_[i];
    // The callback lets the dialog set SkipNextRefill, so that the activation on its closing
    // leaves lists and ticks alone.
    KeywordUseDialog ask(this, [this] { SkipNextRefill = true; });
    // A new word is stored with its links or not at all: an entity another
    // author deleted meanwhile leaves the dictionary as it was.
    const std::vector<std::int32_t> nouns = i == StyleColumn ? tickedNouns(false) : std::vector<std::int32_t>{};
    // A word that already has the type does not pass through this function; its links are written
    // in the Existing case below.
    const KeywordEntry entry = EnterKeyword(box, f, ask, [this, &nouns](std::int32_t wordId) {
        AddEntityKeywordLink(core::catDb(), TheLinkTable, ThisID, wordId, Component);
        for (std::int32_t noun : nouns)
            AddProdStyleLink(ThisID, noun, wordId);
    });
    const std::string text = box.text().toStdString();
    std::int32_t id = 0;
    switch (entry.outcome) {
    case EntryOutcome::Refused:
        return false;
    case EntryOutcome::Declined:
        return true;  // the text stays; the column is refreshed
    case EntryOutcome::Added:
        {
            Filling filling(filling_);
            // The list is read again rather than extended by one entry, so words added by other
            // authors meanwhile appear too.
            lstAvailableKwd_[i]->clear();
            addEntries(*lstAvailableKwd_[i], KeywordListEntries(core::catDb(), f), i != ComponentColumn);
        }
        box.clear();
        break;
    case EntryOutcome::Existing:
        id = entry.wordId;
        // A word already listed, also as an inherited one in ( ), needs no second link and no
        // question about the categories below. Its links to the ticked nouns are still written
        // further down.
        if (!IsWordInList(text, *lstAssociatedKwd_[i])) {
            if (PSControl == 1 && !DoRangeChecksKwdAdd(id, ThisID, text, f))
                return false;
            AddEntityKeywordLink(core::catDb(), TheLinkTable, ThisID, id, Component);
        }
        box.clear();
        if (id != 0)
            for (std::int32_t noun : nouns)
                AddProdStyleLink(ThisID, noun, id);
        break;
    }
    return true;
}

void Frm_Keywords_Assign::addTicked(int i)
{
    const std::int16_t f = typeOf(i);
    QListWidget& available = *lstAvailableKwd_[i];
    QListWidget& assigned = *lstAssociatedKwd_[i];
    Filling filling(filling_);
    // Meaning numbers of the words already listed. Synonyms share a number: with a word of meaning
    // 120 assigned, a ticked word of meaning 120 is unticked below although it is spelled
    // differently.
    std::set<std::int32_t> meanings;
    for (int r = 0; r < assigned.count(); ++r) {
        const auto row = GetWordRow(core::catDb(), idOf(*assigned.item(r)));
        meanings.insert(row ? row->WordNum : 0);
    }
    // This pass links nothing. It unticks what is not to be added, so that the ticks left over are
    // the words to link.
    for (int r = 0; r < available.count(); ++r) {
        QListWidgetItem& entry = *available.item(r);
        if (!ticked(entry))
            continue;
        const std::string text = entry.text().toStdString();
        const auto row = GetWordRow(core::catDb(), idOf(entry));
        if (IsWordInList(text, assigned) || meanings.count(row ? row->WordNum : 0) != 0) {
            entry.setCheckState(Qt::Unchecked);
            continue;
        }
        if (PSControl == 1 && !DoRangeChecksKwdAdd(idOf(entry), ThisID, text, f))
            entry.setCheckState(Qt::Unchecked);
    }
    // The noun links must be written first: AddSelectedKeywordLinks unticks each entry it has
    // linked, and no tick would be left to go by.
    if (i == StyleColumn) {
        const std::vector<std::int32_t> nouns = tickedNouns(false);
        for (int r = 0; r < available.count(); ++r)
            if (ticked(*available.item(r)))
                for (std::int32_t noun : nouns)
                    AddProdStyleLink(ThisID, noun, idOf(*available.item(r)));
    }
    AddSelectedKeywordLinks(TheLinkTable, ThisID, available, Component);
}

// ---------------------------------------------------------------------------
// Removing

std::vector<std::int32_t> Frm_Keywords_Assign::tickedNouns(bool ownOnly) const
{
    std::vector<std::int32_t> out;
    if (NounColumn < 0)
        return out;
    const QListWidget& nouns = *lstAssociatedKwd_[NounColumn];
    // ownOnly leaves out inherited nouns: they cannot be removed from this entity, while styles
    // can be tied to them like to its own nouns.
    for (int r = 0; r < nouns.count(); ++r)
        if (ticked(*nouns.item(r)) && !(ownOnly && isMarked(nouns.item(r)->text())))
            out.push_back(idOf(*nouns.item(r)));
    return out;
}

void Frm_Keywords_Assign::cmdRemoveKwd_Click(int i)
{
    Filling filling(filling_);
    QListWidget& list = *lstAssociatedKwd_[i];
    // The style links go first because they are found through the ticked entries, and
    // RemoveSelectedKeywordLinks takes those out of the list.
    if (MultiProduct && i == NounColumn) {
        // Every adjective link of each noun removed goes with it.
        for (std::int32_t noun : tickedNouns(true))
            DeleteNounStyleLinks(core::catDb(), ThisID, noun);
    } else if (MultiProduct && i == StyleColumn) {
        DoDelStyles(ThisID);
    } else if (PSControl == 1 && i == NounColumn) {
        DoDelProdStyleLinks(ThisID);
    }
    RemoveSelectedKeywordLinks(TheLinkTable, ThisID, list, Component);
    if (MultiProduct && StyleColumn >= 0) {
        if (i == StyleColumn || (i == NounColumn && !tickedNouns(false).empty())) {
            GetStyleWordsForProduct(ThisID);
        } else if (i == NounColumn) {
            // With no noun ticked there is nothing to work the styles out from, so the column goes
            // back to the inherited words and is locked.
            lstAssociatedKwd_[StyleColumn]->clear();
            fillInherited(StyleColumn);
            setColumnEnabled(StyleColumn, false);
        }
    }
    core::StepSeekmillState();
}

// ---------------------------------------------------------------------------
// Typing

void Frm_Keywords_Assign::txtNewWord_Change(int i)
{
    const QString typed = txtNewWord_[i]->text();
    if (typed.isEmpty())
        return;
    // While this is set, lstAvailableKwd_Click does not clear the box the author is typing in.
    ListScrolling = true;
    QListWidget& list = *lstAvailableKwd_[i];
    for (int r = 0; r < list.count(); ++r) {
        // Finds the first entry that does not sort before the typed text: among Blue, Green and
        // Red, "gr" brings Green to the top. If there is none, the list stays where it is.
        if (QString::compare(list.item(r)->text(), typed, Qt::CaseInsensitive) >= 0) {
            list.scrollToItem(list.item(r), QAbstractItemView::PositionAtTop);
            break;
        }
    }
    ListScrolling = false;
}

void Frm_Keywords_Assign::txtNewWord_KeyPress(int i, int KeyAscii)
{
    // Enter repeats the search and does not add the word; adding takes the button.
    if (KeyAscii == '\r')
        txtNewWord_Change(i);
}

void Frm_Keywords_Assign::txtNewWord_LostFocus(int i)
{
    core::CheckTextLength(*txtNewWord_[i], MaxWordLength);
}

void Frm_Keywords_Assign::lstAvailableKwd_Click(int i)
{
    // cmdAddKws_Click prefers a typed word to ticks, so text left in the box would make it ignore
    // the tick just set.
    if (!ListScrolling)
        txtNewWord_[i]->clear();
}

bool Frm_Keywords_Assign::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < ColumnCount; ++i) {
        if (watched != txtNewWord_[i])
            continue;
        if (event->type() == QEvent::FocusOut)
            txtNewWord_LostFocus(i);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                txtNewWord_KeyPress(i, '\r');
        }
    }
    // The event is passed on, so the box still handles its keys and focus itself.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Leaving and help

void Frm_Keywords_Assign::cmdExit_Click()
{
    for (int c : {NounColumn, StyleColumn})
        if (c >= 0)
            setColumnEnabled(c, true);
    hide();
    if (CallingForm)
        CallingForm->show();
}

void Frm_Keywords_Assign::closeEvent(QCloseEvent* event)
{
    // The close request is turned down and handled like the Back button, so the window is only
    // hidden and the calling window comes back.
    event->ignore();
    cmdExit_Click();
}

// TypeSel counts only when CalledFor is 2: (2, 7) gives 1100010150, while (3, 7) gives 1100010360.
// A result of 0 means there is no topic, and cmdHelpKeywd_Click then opens nothing.
std::int32_t Frm_Keywords_Assign::HelpContext(std::int16_t CalledFor, std::int16_t TypeSel)
{
    switch (CalledFor) {
    case 1: return 1100010050;
    case 2:
        switch (TypeSel) {
        case 1: return 1100010350;
        case 2: return 1100010250;
        case 3: return 1100010450;
        case 6:
        case 7: return 1100010150;
        default: return 0;
        }
    case 3: return 1100010360;
    case 4: return 1100010380;
    default: return 0;
    }
}

void Frm_Keywords_Assign::cmdHelpKeywd_Click()
{
    if (const std::int32_t context = HelpContext(CalledFor, TypeSel))
        core::ShowHelpTopic(context);
}

// ---------------------------------------------------------------------------
// Nouns, adjectives and moving words up

void Frm_Keywords_Assign::lstAssociatedKwd_Click(int i)
{
    if (!MultiProduct || i != NounColumn || StyleColumn < 0)
        return;
    Filling filling(filling_);
    if (tickedNouns(false).empty()) {
        lstAssociatedKwd_[StyleColumn]->clear();
        setColumnEnabled(StyleColumn, false);
        return;
    }
    setColumnEnabled(StyleColumn, true);
    GetStyleWordsForProduct(ThisID);
}

void Frm_Keywords_Assign::AddProdStyleLink(std::int32_t ProductID, std::int32_t NounID, std::int32_t StyleID)
{
    // The namespace has to be named: inside the class the plain name finds this member, not the
    // function that writes the link.
    keywords::AddProdStyleLink(core::catDb(), ProductID, NounID, StyleID);
}

// Narrows the style words down to those the ticked nouns share. The first noun's words are listed,
// then each further noun removes those it is not tied to. With one noun tied to 5, 7 and 9 and the
// next to 7, 9 and 12, words 7 and 9 are left.
void Frm_Keywords_Assign::GetStyleWordsForProduct(std::int32_t ProductID)
{
    if (StyleColumn < 0)
        return;
    Filling filling(filling_);
    QListWidget& styles = *lstAssociatedKwd_[StyleColumn];
    styles.clear();
    fillInherited(StyleColumn);
    bool first = true;
    for (std::int32_t noun : tickedNouns(false)) {
        const std::vector<std::int32_t> tied = StyleWordsOfNoun(core::catDb(), ProductID, noun);
        if (first) {
            for (std::int32_t style : tied)
                if (const auto row = GetWordRow(core::catDb(), style))
                    addEntry(styles, {row->KeyWord, style}, true);
            first = false;
            continue;
        }
        // Runs from the end, because takeItem moves the later rows up. It also hands the item
        // over, so the item has to be deleted here.
        for (int r = styles.count() - 1; r >= 0; --r)
            if (std::find(tied.begin(), tied.end(), idOf(*styles.item(r))) == tied.end())
                delete styles.takeItem(r);
        if (styles.count() == 0)
            break;
    }
    untickAll(styles);
}

void Frm_Keywords_Assign::DoDelStyles(std::int32_t ProductID)
{
    if (StyleColumn < 0)
        return;
    QListWidget& styles = *lstAssociatedKwd_[StyleColumn];
    const std::vector<std::int32_t> nouns = tickedNouns(false);
    for (int r = styles.count() - 1; r >= 0; --r) {
        QListWidgetItem& entry = *styles.item(r);
        // A true result unticks the entry, and RemoveSelectedKeywordLinks, which
        // cmdRemoveKwd_Click calls next, then keeps the word's link to the entity.
        if (ticked(entry) && DeleteStyleFromNouns(core::catDb(), ProductID, idOf(entry), nouns))
            entry.setCheckState(Qt::Unchecked);
    }
}

void Frm_Keywords_Assign::DoDelProdStyleLinks(std::int32_t RangeID)
{
    DeleteProdStyleLinksBelow(core::catDb(), RangeID, tickedNouns(true));
}

// Returns true when the word may be linked at RangeID: at once if FindWordBelow finds no use of
// it, otherwise after the author has agreed and RemoveWordBelow has run. When the author says no,
// nothing is removed.
bool Frm_Keywords_Assign::DoRangeChecksKwdAdd(std::int32_t WordID, std::int32_t RangeID, const std::string& Word,
                                              std::int16_t WordType)
{
    const WordBelow below = FindWordBelow(core::catDb(), WordID, RangeID);
    if (!below.any())
        return true;
    // Set before the question opens, because closing it activates this window; a refill would
    // throw away the entries that addTicked is still going through.
    SkipNextRefill = true;
    if (!frmKwdReplace::ask(this, Word, below.msg()))
        return false;
    RemoveWordBelow(core::catDb(), WordID, RangeID, WordType);
    return true;
}

// ---------------------------------------------------------------------------
// Link writers

void AddSelectedKeywordLinks(KeywordLink LinkTable, std::int32_t EntityID, QListWidget& list,
                             std::int32_t ComponentID)
{
    for (int r = 0; r < list.count(); ++r) {
        QListWidgetItem& entry = *list.item(r);
        if (!ticked(entry))
            continue;
        AddEntityKeywordLink(core::catDb(), LinkTable, EntityID, idOf(entry), ComponentID);
        // Unticked only after its link is written, so if a link throws, the entries not yet stored
        // keep their ticks.
        entry.setCheckState(Qt::Unchecked);
    }
}

void RemoveSelectedKeywordLinks(KeywordLink LinkTable, std::int32_t EntityID, QListWidget& list,
                                std::int32_t ComponentID)
{
    // Runs backwards, because a removed entry moves the later ones up by one row.
    for (int r = list.count() - 1; r >= 0; --r) {
        QListWidgetItem& entry = *list.item(r);
        if (!ticked(entry))
            continue;
        if (isMarked(entry.text())) {
            entry.setCheckState(Qt::Unchecked);  // inherited words belong to a category above
            continue;
        }
        // The database comes first: if the call throws, the entry stays in the list.
        RemoveEntityKeywordLink(core::catDb(), LinkTable, EntityID, idOf(entry), ComponentID);
        delete list.takeItem(r);
    }
}

// Compares without regard to case and also finds an inherited word: "(Oak)" loses its first and
// last character and matches "oak".
bool IsWordInList(const std::string& Word, const QListWidget& list)
{
    const QString word = core::qs(Word).toLower();
    for (int r = 0; r < list.count(); ++r) {
        const QString text = list.item(r)->text().toLower();
        if (text == word)
            return true;
        // A lone "(" has no inside: its size of 1 would make the length -1, which mid reads as "up
        // to the end".
        if (text.startsWith(QLatin1Char('(')) && text.size() >= 2 && text.mid(1, text.size() - 2) == word)
            return true;
    }
    return false;
}

}  // namespace orv::keywords
