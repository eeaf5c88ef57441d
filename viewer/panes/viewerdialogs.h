#pragma once

// The viewer's two small dialogs: the splash window shown while the program
// starts, and the About box the About button opens. Neither reads a file:
// the program hands the splash its decoded picture.

#include <QDialog>

#include "viewer/panes/imagepane.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/qtpanecanvas.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv::viewer {

// The picture area of the splash: one image pane at (3, 3), 480 x 250,
// painted without an edge. Hidden until it has a picture.
class CSplashImagePane : public Pane {
public:
    explicit CSplashImagePane(QWidget* parent);
    CImagePane& image() { return m_image; }

protected:
    void paintContents(QPainter& painter) override;

private:
    CImagePane m_image;
    QtPaneCanvas m_canvas;
};

class CSplashDlg : public QDialog {
public:
    explicit CSplashDlg(QWidget* parent = nullptr);
    // Hands the splash a decoded picture (taken over) in fit mode 1; it
    // covers the built-in picture.
    void SetPicture(BITMAPINFO* info, void* bits);
    void ShowPicture();

    bool m_bHasPicture = false;
    CSplashImagePane* m_picture = nullptr;
};

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // Opens "http://" + the maker's web address through the desktop.
    void OnWebSite();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_webButton = nullptr;
    QPlainTextEdit* m_useText = nullptr;
    QPlainTextEdit* m_companionText = nullptr;
    QPlainTextEdit* m_thanksText = nullptr;
    QPlainTextEdit* m_copyrightText = nullptr;
    QPushButton* m_okButton = nullptr;
};

}  // namespace orv::viewer
