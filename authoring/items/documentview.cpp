/*
 * Shows local pages and JPEG images in a text browser, with every resource request passing through
 * loadResource.
 */
#include "authoring/items/documentview.h"

#include <QFileInfo>

#include "platform/paths/paths.h"

namespace orv::items {

namespace {

bool isImage(const QUrl& url)
{
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == "jpg" || suffix == "jpeg";
}

}  // namespace

DocumentView::DocumentView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenExternalLinks(false);
    setOpenLinks(true);
    connect(this, &QTextBrowser::backwardAvailable, this, &DocumentView::canGoBack);
    connect(this, &QTextBrowser::forwardAvailable, this, &DocumentView::canGoForward);
}

void DocumentView::Navigate(const std::string& path)
{
    setSource(QUrl::fromLocalFile(QString::fromStdString(paths::toNative(path))));
}

QVariant DocumentView::loadResource(int type, const QUrl& name)
{
    // Relative names pass, as the base class resolves them against the current page.
    if (!name.isLocalFile() && !name.isRelative())
        return {};
    // The wrapper's img tag asks for the same URL again as an image resource, which misses this
    // branch and reaches the base class.
    if (type == QTextDocument::HtmlResource && isImage(name))
        return QStringLiteral("<p><img src=\"%1\"></p>").arg(name.toString().toHtmlEscaped());
    return QTextBrowser::loadResource(type, name);
}

}  // namespace orv::items
