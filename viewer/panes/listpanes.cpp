/*
 * Builds two strips: an item summary whose buttons call straight into the application, and a
 * download list that remembers a stored name behind each row. The summary's constructor makes its
 * controls first and then empties them, which also sizes the price and units boxes. In the
 * download list, SetFiles fills the rows, a selection change brings up the matching description
 * and enables the buttons, and open or save passes the selected row's stored name to the
 * application.
 */
#include "viewer/panes/listpanes.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>

#include "viewer/app/viewerapp.h"
#include "viewer/panes/viewerbitmaps.h"

namespace orv::viewer {

namespace {

QLineEdit* readOnlyLine(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* line = placed<QLineEdit>(parent, name, x, y, width, height);
    line->setReadOnly(true);
    line->setTextMargins(0, 0, 0, 0);
    setWhite(line, WhiteRoles::BaseAndWindow);
    return line;
}

QLabel* sunkenText(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* label = placed<QLabel>(parent, name, x, y, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label fills its background only with this on, so the white Window colour set next depends
    // on it.
    label->setAutoFillBackground(true);
    setWhite(label, WhiteRoles::BaseAndWindow);
    return label;
}

// The file list: a vertical scroll bar only; its smallest readable size is
// one row beside the bar, not the two bars' worth a scroll area asks for.
class FileList : public QListWidget {
public:
    explicit FileList(QWidget* parent) : QListWidget(parent)
    {
        setObjectName(QStringLiteral("m_fileList"));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QSize minimumSizeHint() const override
    {
        // The bar's width counts even while no bar is shown, so a character still fits beside it
        // once the rows overflow.
        const int frame = 2 * frameWidth();
        const QSize bar = verticalScrollBar()->minimumSizeHint();
        return {frame + bar.width() + fontMetrics().averageCharWidth(),
                frame + std::max(bar.height(), fontMetrics().height())};
    }
};

}  // namespace

// ---- Goto Range strip ------------------------------------------------------------------------

CGotoRangePane::CGotoRangePane(QWidget* parent, CViewerApp& app) : Pane(parent, "CGotoRangePane")
{
    m_partNoText = readOnlyLine(this, "m_partNoText", 3, 3, 125, 20);
    m_datesText = readOnlyLine(this, "m_datesText", 128, 3, 153, 20);
    m_priceText = sunkenText(this, "m_priceText", 3, 25, 68, 20);
    m_unitsText = sunkenText(this, "m_unitsText", 71, 25, 57, 20);
    m_downloadsButton = pictureButton(this, "m_downloadsButton", SharedBitmap::Downloads);
    m_soundsButton = pictureButton(this, "m_soundsButton", SharedBitmap::Loudspeaker);
    m_documentsButton = pictureButton(this, "m_documentsButton", SharedBitmap::Page);
    m_downloadsButton->move(151, 25);
    m_soundsButton->move(171, 25);
    m_documentsButton->move(191, 25);
    // Clear leaves the sounds and downloads buttons alone, so their disabled start has to be set
    // here.
    for (QToolButton* b : {m_downloadsButton, m_soundsButton, m_documentsButton})
        b->setEnabled(false);
    m_gotoButton = paneButton(this, "m_gotoButton", 211, 25, 70, 20, viewerText(106));
    m_gotoButton->setEnabled(false);

    connect(m_documentsButton, &QToolButton::clicked, this, [&app] { app.ShowItemDocuments(); });
    connect(m_soundsButton, &QToolButton::clicked, this, [&app] { app.PlayItemSounds(); });
    connect(m_downloadsButton, &QToolButton::clicked, this, [&app] { app.ShowItemDownloads(); });
    connect(m_gotoButton, &QPushButton::clicked, this, [&app] { app.GotoSelectedItemCategory(); });
    // Last, because Clear uses the texts, the buttons and the box sizes, and so needs every
    // control to exist.
    Clear();
}

void CGotoRangePane::Clear()
{
    m_partNoText->clear();
    m_priceText->clear();
    m_unitsText->clear();
    m_datesText->clear();
    m_documentsButton->setEnabled(false);
    m_gotoButton->setEnabled(false);
    FitPriceAndUnits();
}

void CGotoRangePane::FitPriceAndUnits()
{
    // The design places, and the row's end: the downloads button.
    constexpr int Left = 3, Top = 25, Height = 20, PriceWidth = 68, UnitsEnd = 128, RowEnd = 151;
    // An empty text counts as needing nothing; the label's own hint would still include its frame.
    const int unitsNeed = m_unitsText->text().isEmpty() ? 0 : m_unitsText->minimumSizeHint().width();
    const int priceNeed = m_priceText->text().isEmpty() ? 0 : m_priceText->minimumSizeHint().width();
    // The price first: it is what a buyer reads; the units keep what they need.
    const int priceWidth = std::max(PriceWidth, std::min(priceNeed, RowEnd - Left - unitsNeed));
    // With a price needing 90 and units needing 40, the price may take up to 151 - 3 - 40 = 108
    // and gets 90. The units box then starts at 93 and is 40 wide, ending at 133, short of the
    // button at 151. A price needing 50 keeps the design's 68, and the units box stays at 71 with
    // a width of 57.
    const int unitsLeft = Left + priceWidth;
    // The row's end outranks the units' need: units needing 100 beside a price of 68 get only 151
    // - 71 = 80.
    const int unitsWidth = std::min(std::max(UnitsEnd - unitsLeft, unitsNeed), RowEnd - unitsLeft);
    m_priceText->setGeometry(Left, Top, priceWidth, Height);
    m_unitsText->setGeometry(unitsLeft, Top, std::max(unitsWidth, 0), Height);
}

// ---- Document list ---------------------------------------------------------------------------

CDocumentListPane::CDocumentListPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CDocumentListPane"), app_(app)
{
    m_saveButton = pictureButton(this, "m_saveButton", SharedBitmap::Downloads);
    m_openButton = pictureButton(this, "m_openButton", SharedBitmap::Eye);
    m_fileList = new FileList(this);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    setWhite(m_fileList, WhiteRoles::BaseAndWindow);
    m_descriptionText = new TextField(this, "m_descriptionText", TextField::Bar::AsNeeded);
    m_descriptionText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWhite(m_descriptionText, WhiteRoles::BaseAndWindow);

    connect(m_fileList, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
    // Shared by the double click and the open button. The row is looked up at the moment of the
    // click, and with nothing selected the call does nothing.
    const auto open = [this] {
        if (const int row = selectedRow(); row >= 0)
            app_.OpenDownload(storedName(row));
    };
    connect(m_fileList, &QListWidget::itemDoubleClicked, this, open);
    connect(m_openButton, &QToolButton::clicked, this, open);
    connect(m_saveButton, &QToolButton::clicked, this, [this] {
        if (const int row = selectedRow(); row >= 0)
            app_.SaveDownload(storedName(row));
    });
}

void CDocumentListPane::ArrangeControls()
{
    const int w = width();
    const int h = height();
    m_descriptionText->setGeometry(2, 2, w - 4, 33);
    // The list starts right of the 20-pixel button column and ends 2 pixels short of the pane's
    // right and lower edges: 24 + (w - 26) = w - 2.
    m_fileList->setGeometry(24, 36, w - 26, h - 38);
    m_openButton->setGeometry(2, 38, 20, 20);
    m_saveButton->setGeometry(2, h - 24, 20, 20);
    for (QWidget* control : std::initializer_list<QWidget*>{m_descriptionText, m_fileList, m_openButton, m_saveButton})
        control->show();
    m_openButton->setEnabled(false);
    m_saveButton->setEnabled(false);
}

void CDocumentListPane::SetFiles(const std::vector<std::string>& names, const std::vector<std::string>& descriptions)
{
    // Descriptions are matched to names by position, which works because the rows are added in the
    // order of the names and the list isn't sorted here.
    descriptions_ = descriptions;
    m_descriptionText->clear();
    m_openButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    // Blocks the list's signals until the function ends, so OnSelChange doesn't run while the rows
    // are being replaced.
    const QSignalBlocker quiet(m_fileList);
    m_fileList->clear();
    for (const std::string& name : names) {
        // Either kind of slash separates: "a\b/c.pdf" is shown as "c.pdf", and a name without a
        // slash is shown whole.
        const std::size_t separator = name.find_last_of("/\\");
        const std::string shown = separator == std::string::npos ? name : name.substr(separator + 1);
        auto* row = new QListWidgetItem(QString::fromStdString(shown), m_fileList);
        // The shown name may be shortened and need not be unique, so the full one travels with the
        // row for storedName.
        row->setData(Qt::UserRole, QString::fromStdString(name));
    }
}

void CDocumentListPane::OnSelChange()
{
    const int row = selectedRow();
    // Without a selection the description and the buttons stay as they are; open and save check
    // the row themselves.
    if (row < 0)
        return;
    const auto index = static_cast<std::size_t>(row);
    // There may be fewer descriptions than names; a row beyond the last one clears the text
    // instead of leaving the previous file's.
    m_descriptionText->setPlainText(index < descriptions_.size() ? QString::fromStdString(descriptions_[index])
                                                                 : QString());
    m_openButton->setEnabled(true);
    m_saveButton->setEnabled(true);
}

int CDocumentListPane::selectedRow() const
{
    const QList<QListWidgetItem*> selected = m_fileList->selectedItems();
    return selected.isEmpty() ? -1 : m_fileList->row(selected.front());
}

std::string CDocumentListPane::storedName(int row) const
{
    // The row must exist, since item() returns null outside the list; callers pass a selectedRow()
    // result that they have checked for -1.
    return m_fileList->item(row)->data(Qt::UserRole).toString().toStdString();
}

}  // namespace orv::viewer
