/*
 * Sets up the application's state at start-up and keeps the category tree as its pages are read.
 * The root is cut from the program path, and the catalogue entry, contacts and help path all build
 * on it, so StartUp sets it first. Category lists are read by the model and attached here: the
 * first becomes the top level that the walker uses, later ones the children of the current
 * category.
 */
#include "viewer/app/viewerapp.h"

#include <filesystem>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

CViewerApp::CViewerApp(std::string modulePath) : modulePath_(std::move(modulePath))
{
    SetRootFromModulePath();
}

CViewerApp::~CViewerApp() = default;

void CViewerApp::SetRootFromModulePath()
{
    // Either separator counts, whichever comes last, and it is kept so that names can be added
    // directly.
    const std::size_t sep = modulePath_.find_last_of("\\/");
    root_ = sep == std::string::npos ? std::string() : modulePath_.substr(0, sep + 1);
}

void CViewerApp::SetHelpFilePath(const std::string& root)
{
    helpFilePath_ = root + "_ovview_\\ovview.hlp";
}

bool CViewerApp::HasSearchDatabase() const
{
    const std::optional<std::string> folder = CatalogueFile(root_, root_ + "FlatFileDb");
    if (!folder)
        return false;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, so the answer is then false.
    for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
        std::error_code typeError;
        if (entry.is_regular_file(typeError) &&
            paths::wildcardMatch("tblSearch*.tbl", entry.path().filename().string()))
            return true;
    }
    return false;
}

bool CViewerApp::HasCredits() const
{
    if (!currentCatalogue_)
        return false;
    const std::string& root = currentCatalogue_->root;
    return CatalogueFileOpens(root, root + "documents\\credits\\credits.htm");
}

std::string CViewerApp::GetCatalogueRoot() const
{
    return currentCatalogue_ ? currentCatalogue_->root : std::string();
}

CCatalogue* CViewerApp::FindCatalogue(std::int32_t catalogueId) const
{
    // Empty slots in the list are passed over.
    for (int i = 0; i < catalogues_.GetSize(); ++i)
        if (CCatalogue* c = catalogues_.GetAt(i); c && c->CatalogueId == catalogueId)
            return c;
    return nullptr;
}

void CViewerApp::StartUp()
{
    SetRootFromModulePath();
    // Probed once: a search database added later is not noticed.
    searchAvailable_ = HasSearchDatabase();

    appTitle_ = std::string(LoadViewerString(sid::AppTitle));
    ui::setProgramTitle(appTitle_);
    tileWords_ = {std::string(LoadViewerString(sid::NoWord)),   std::string(LoadViewerString(sid::ImageWord)),
                  std::string(LoadViewerString(sid::FoundWord)), std::string(LoadViewerString(sid::LostWord)),
                  std::string(LoadViewerString(sid::ItemWord)),  std::string(LoadViewerString(sid::InformationWord))};
    nav_ = NavigationState{};

    catalogues_.SetSize(1);
    auto entry = std::make_unique<CCatalogue>();
    entry->CatalogueId = 0;
    entry->filePrefix = "00_";
    entry->root = root_;
    entry->name = "Catalogue not Found";
    currentCatalogue_ = catalogues_.SetAt(0, std::move(entry));
    chosenCatalogue_ = 0;
    // The search results reach the catalogues only through these two functions: one finds an entry
    // by id, the other makes an entry current. Both hold this object's address, which stays good
    // because the application cannot be copied.
    searchResults_.SetCurrentCatalogue(currentCatalogue_, root_);
    searchResults_.SetCatalogues({[this](std::int32_t id) { return FindCatalogue(id); },
                                  [this](CCatalogue* c) { currentCatalogue_ = c; }});

    // Must follow the creation of the entry, which it fills, and come before the name, which is
    // taken from the title it reads.
    LoadContacts();
    currentCatalogue_->name = catalogueTitle_.empty() ? std::string("Unknown") : catalogueTitle_;

    SetHelpFilePath(root_);
}

void CViewerApp::LoadContacts()
{
    if (currentCatalogue_)
        viewer::LoadContacts(*currentCatalogue_, catalogueTitle_);
}

bool CViewerApp::LoadCategoryList(int which)
{
    // Only a child page needs a current category; the top-level page is read without one.
    if (!currentCatalogue_ || (which != 0 && !nav_.currentCategory))
        return false;
    CategoryListResult read = viewer::LoadCategoryList(*currentCatalogue_, which == 0 ? nullptr : nav_.currentCategory);
    // Stored even when no list came back, so the category keeps what the read reported.
    if (which != 0)
        nav_.currentCategory->childDamage = read.damage;
    if (read.list)
        AttachCategoryList(std::move(read.list));
    // Success does not promise a list: a category without a child page can succeed and attach
    // nothing.
    return read.ok;
}

void CViewerApp::AttachCategoryList(std::unique_ptr<CCategoryArray> list)
{
    // The walker gets a plain pointer while the application keeps ownership. Once a top level
    // exists, a list that arrives with no current category is discarded.
    if (!topLevel_) {
        topLevel_ = std::move(list);
        walker_.SetTopLevel(topLevel_.get());
    } else if (nav_.currentCategory) {
        nav_.currentCategory->SetChildren(std::move(list));
    }
}

}  // namespace orv::viewer
