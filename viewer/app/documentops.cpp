// The operations that open the document viewer on one picture or page: the
// selected item's extra-large image, the catalogue's credits page and the
// full-size picture of a component choice. Each replaces the document path
// block and hands it to the viewer as its one full path.

#include "platform/text/collate.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

// The picture beside a small one: a last folder named "small" (any case) is
// taken out of the path. A path without a separator stays as it is.
std::string withoutSmallFolder(const std::string& path)
{
    const std::size_t last = path.find_last_of("\\/");
    if (last == std::string::npos || last == 0)
        return path;
    const std::size_t before = path.find_last_of("\\/", last - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    if (!text::equalNoCase(std::string_view(path).substr(start, last - start), "small"))
        return path;
    return path.substr(0, start) + path.substr(last + 1);
}

}  // namespace

std::string CViewerApp::GetDocumentTitle() const
{
    switch (nav_.documentKind) {
    case KindItem: return nav_.selectedItem ? nav_.selectedItem->ShortDescription : std::string();
    case KindCatalogue: return currentCatalogue_ ? currentCatalogue_->name : std::string();
    case KindCategory: return nav_.categoryPathText;
    case KindChoice: {
        if (!selectedComponent_ || nav_.selectedChoiceTile < 0)
            return {};
        const int position = nav_.choicePageStart + nav_.selectedChoiceTile;
        if (position < 0 || position >= static_cast<int>(selectedComponent_->choices.size()))
            return {};
        return selectedComponent_->choices[static_cast<std::size_t>(position)]->caption;
    }
    default: return "Unknown";
    }
}

void CViewerApp::ShowExtraLargeImage()
{
    const CItemRecord* item = nav_.selectedItem;
    if (!item || item->extraLargeState != 1 || !item->category)
        return;
    documentPath_ = item->category->directory + "extralge\\" + item->extraLargeName;
    nav_.documentKind = KindItem;
    panes().showDocumentViewer(-1, {documentPath_});
}

void CViewerApp::ShowCredits()
{
    documentPath_ = GetCatalogueRoot() + "documents\\credits\\credits.htm";
    nav_.documentKind = KindCatalogue;
    panes().showDocumentViewer(-1, {documentPath_});
}

void CViewerApp::ShowTileFullImage()
{
    if (!selectedComponent_ || nav_.selectedChoiceTile < 0)
        return;
    const int position = nav_.choicePageStart + nav_.selectedChoiceTile;
    if (position < 0 || position >= static_cast<int>(selectedComponent_->choices.size()))
        return;
    const CChoiceEntry& choice = *selectedComponent_->choices[static_cast<std::size_t>(position)];
    if (!choice.imagePath || choice.imagePath->empty())
        return;
    documentPath_ = withoutSmallFolder(*choice.imagePath);
    nav_.documentKind = KindChoice;
    panes().showDocumentViewer(-1, {documentPath_});
}

std::optional<std::string> CViewerApp::CatalogueDocument(const std::string& fullPath) const
{
    std::optional<std::string> native = CatalogueFile(GetCatalogueRoot(), fullPath);
    if (!native)
        reportCouldNotOpen(fullPath);
    return native;
}

}  // namespace orv::viewer
