#pragma once

#include <QTextBrowser>
#include <QUrl>

namespace orv::items {

// The preview's page view: local HTML pages and JPEG images, with the
// history of the pages visited. A JPEG is shown inside a one-line page so it
// takes its place in the history like a page. Nothing is loaded from the
// network, and pages run no scripts or plugins (the view renders static
// rich text only); a link leading off the machine is not followed.
class DocumentView : public QTextBrowser {
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);

    // Shows a file given by its Windows-form path.
    void Navigate(const std::string& path);
    void GoBack() { backward(); }
    void GoForward() { forward(); }

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // The history moves that are possible now.
    void canGoBack(bool possible);
    void canGoForward(bool possible);
};

}  // namespace orv::items
