#pragma once

// The panes of the viewer's left column: the header with the catalogue's
// title and logos, the category pane with one drop-down list per level, the
// view-mode pane with its choices and item buttons, the toolbar, the memo
// and the sound list. They hold no catalogue data: each user action goes to
// a CViewerApp operation, which fills them back through ViewerPanes.
//
// The search pane, the Goto Range strip, the document list and the
// contacts pane have their own headers.

#include <array>
#include <string>
#include <vector>

#include <QString>

#include "viewer/panes/contactspane.h"
#include "viewer/panes/imagepane.h"
#include "viewer/panes/listpanes.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/qtpanecanvas.h"
#include "viewer/panes/searchpane.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv::viewer {

class CViewerApp;
class PictureBlocks;

class CHeaderPane : public Pane {
public:
    CHeaderPane(QWidget* parent, CViewerApp& app);
    void SetTitle(const QString& title);
    // Borrowed pictures (the application frees them); none leaves an empty
    // etched frame on the logo's area.
    void SetLogos(const PictureBlocks* left, const PictureBlocks* right);
    // Back to the start of the navigation: nothing chosen, the level-1
    // list shown, the tiles empty.
    void OnTitleClicked();
    // The category pane the title click resets.
    void SetCategoryPane(class CCategoryPane* pane) { category_ = pane; }
    const CImagePane& leftLogo() const { return m_leftLogo; }
    const CImagePane& rightLogo() const { return m_rightLogo; }

protected:
    void paintContents(QPainter& painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CViewerApp& app_;
    CCategoryPane* category_ = nullptr;
    QLabel* m_title = nullptr;
    CImagePane m_leftLogo;
    CImagePane m_rightLogo;
    QtPaneCanvas leftCanvas_;
    QtPaneCanvas rightCanvas_;
};

class CCategoryPane : public Pane {
public:
    static constexpr int Levels = 7;

    CCategoryPane(QWidget* parent, CViewerApp& app);
    void ArrangeControls();
    void StartNavigation();
    void DropDownFirstLevel();
    // Hides the rows from 0-based level `level` down.
    void HideLevelsFrom(int level);
    void OnSelectLevel(int level);

    QComboBox* levelCombo(int level) const { return m_levelCombo[static_cast<std::size_t>(level)]; }
    QToolButton* documentButton(int level) const { return m_documentButton[static_cast<std::size_t>(level)]; }
    // Levels 0-5 only.
    QToolButton* itemsButton(int level) const { return m_itemsButton[static_cast<std::size_t>(level)]; }
    QToolButton* downloadButton(int level) const { return m_downloadButton[static_cast<std::size_t>(level)]; }
    QToolButton* catalogueDocumentsButton() const { return catalogueDocuments_; }
    QToolButton* catalogueDownloadsButton() const { return catalogueDownloads_; }

private:
    CViewerApp& app_;
    std::array<QComboBox*, Levels> m_levelCombo{};
    std::array<QToolButton*, Levels> m_documentButton{};
    std::array<QToolButton*, Levels - 1> m_itemsButton{};
    std::array<QToolButton*, Levels> m_downloadButton{};
    QComboBox* catalogueList_ = nullptr;
    QToolButton* catalogueDocuments_ = nullptr;
    QToolButton* catalogueDownloads_ = nullptr;
};

class CSoundListPane : public Pane {
public:
    CSoundListPane(QWidget* parent, CViewerApp& app);
    // The list keeps the names in alphabetical order.
    void FillList(const std::vector<std::string>& names);
    void FitList();
    QListWidget* list() const { return list_; }

private:
    CViewerApp& app_;
    QListWidget* list_ = nullptr;
};

class CViewModePane : public Pane {
public:
    CViewModePane(QWidget* parent, CViewerApp& app);

    QPushButton* m_contactsChoice = nullptr;
    QPushButton* m_searchChoice = nullptr;
    QPushButton* m_categoriesChoice = nullptr;
    QPushButton* m_openItemButton = nullptr;
    QPushButton* m_viewAllButton = nullptr;
    QPushButton* m_extraLargeButton = nullptr;
    bool m_bInitialising = false;
    QString m_largeImageText;
    QString m_movieText;
    CGotoRangePane* m_gotoRange = nullptr;
    CSoundListPane* m_soundList = nullptr;
    CDocumentListPane* m_documentList = nullptr;

private:
    void onChoice(QPushButton* choice);
    CViewerApp& app_;
};

class CToolbarPane : public Pane {
public:
    CToolbarPane(QWidget* parent, CViewerApp& app);
    QPushButton* exitButton() const { return exit_; }
    QPushButton* helpButton() const { return help_; }
    QPushButton* creditsButton() const { return credits_; }

private:
    QPushButton* exit_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* credits_ = nullptr;
};

class CMemoPane : public Pane {
public:
    explicit CMemoPane(QWidget* parent);
    void FitEdit();
    void SetText(const QString& text);
    QPlainTextEdit* note() const { return note_; }

private:
    QPlainTextEdit* note_ = nullptr;
};

}  // namespace orv::viewer
