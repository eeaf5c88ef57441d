// CViewerApp's browse operations: the catalogue, the level boxes of the
// category pane, the item tiles 16 to a page, the item summary, opening an
// item, its documents, downloads, sounds, components and choices.

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/listpages.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

constexpr int ChoicesPerPage = 12;
// Level numbers run from 0 to this one. The level lists, the chosen indexes and the limits on
// opening subcategories are checked against it.
constexpr int LastLevel = NavigationState::Levels - 1;

constexpr int KindMovie = 3000;

// A movie record without a file name carries this in its place.
constexpr std::string_view MissingMovieName = "Missing Movie Name";

void warn(const std::string& text)
{
    ViewerMessage(text, ui::mb::Exclamation);
}

std::string number(int n)
{
    return std::to_string(n);
}

PictureTarget tileTarget(int tile)
{
    return {PictureSlot::Tile, tile};
}

}  // namespace

// The assert disappears in a build with NDEBUG, and then the pointer is used as it is. SetPanes
// therefore has to come before the browse operations in every build.
ViewerPanes& CViewerApp::panes() const
{
    assert(panes_ && "CViewerApp::SetPanes before the browse operations");
    return *panes_;
}

// Finds the category chosen at a level from that level's list and the index SelectCategory stored.
// Gives null for a level out of range or one whose list is not set, so callers must test the
// result.
CCategory* CViewerApp::chosenCategory(int level) const
{
    if (level < 0 || level > LastLevel || !nav_.levelLists[level])
        return nullptr;
    return nav_.levelLists[level]->GetAt(nav_.chosenIndex[level]);
}

// Does nothing when no item page is open, which lets the operations that change the listing call
// it without asking first.
void CViewerApp::closeItemPage()
{
    if (nav_.itemPageOpen)
        ReturnToSelection();
}

// Reads a picture below the catalogue root. The result is empty when the path does not resolve,
// the file does not open, the path cannot be converted or the loader fails. No message is shown
// here; callers test the result and show words or pass a null logo instead.
PictureBlocks CViewerApp::decode(const std::string& path)
{
    const std::optional<std::string> native = CatalogueFile(GetCatalogueRoot(), path);
    if (!native || !CatalogueFileOpens(GetCatalogueRoot(), path))
        return {};
    std::string windowsPath;
    try {
        windowsPath = paths::fromNative(*native);
    } catch (const std::exception&) {
        return {};
    }
    BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    const short result = loader_.Load(windowsPath, info, bits);
    // Both pointers go into the holder before the result is looked at, so that whatever a failing
    // Load has set is also dropped through the holder by the reset below.
    PictureBlocks picture(info, bits);
    if (result != CJpegLoader::Loaded)
        picture.reset();
    return picture;
}

// Shows the picture, or the first three of the tile words when it cannot be decoded. Words 3 to 5
// are kept for lost items, see ShowItemPage.
void CViewerApp::showPictureOrWords(PictureTarget target, const std::string& path, int fitMode)
{
    if (PictureBlocks picture = decode(path))
        panes().setPicture(target, std::move(picture), fitMode);
    else
        panes().setPictureWords(target, {tileWords_[0], tileWords_[1], tileWords_[2]});
}

// Adds the message to pathInFolder. A caller with its own wording for a refused name, such as
// OpenDownload, uses pathInFolder directly.
std::optional<std::string> CViewerApp::fileInFolder(const std::string& folder, const std::string& name) const
{
    std::optional<std::string> native = pathInFolder(folder, name);
    if (!native)
        reportCouldNotOpen(joinedPath(folder, name));
    return native;
}

void CViewerApp::reportCouldNotOpen(const std::string& path)
{
    ViewerMessage("Couldn't Open \r\n" + path);
}

// Adds a backslash only where the folder does not end in a separator of either kind: "documents"
// and "a.htm" give "documents\a.htm", and "documents/" gives "documents/a.htm". An empty folder
// gives a path that starts with the backslash.
std::string CViewerApp::joinedPath(const std::string& folder, const std::string& name)
{
    const bool endsInSeparator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return folder + (endsInSeparator ? "" : "\\") + name;
}

std::optional<std::string> CViewerApp::pathInFolder(const std::string& folder, const std::string& name) const
{
    const std::string root = GetCatalogueRoot();
    const std::string path = joinedPath(folder, name);
    // The name may not leave the folder: its path must lie below the
    // folder's, both resolved alike below the root.
    std::optional<std::string> native = CatalogueFile(root, path);
    // For the root itself the resolving by CatalogueFile is the whole test. For another folder the
    // result is compared with the resolved folder as well, since a name with parent steps could
    // still lie below the root but outside the folder.
    if (native && folder != root) {
        const std::optional<std::string> dir = CatalogueFile(root, folder);
        // The result must begin with the folder, go on with a slash and have at least one
        // character after it. With the folder "/c/documents" (12 characters), "/c/documents2/a"
        // shares the beginning but has a "2" at index 12 and is refused. The length is tested
        // first, so that the index is within the text.
        if (!dir || native->size() <= dir->size() + 1 || native->compare(0, dir->size(), *dir) != 0 ||
            (*native)[dir->size()] != '/')
            native.reset();
    }
    return native;
}

// ---- Catalogue and contacts ---------------------------------------------------------

void CViewerApp::OpenCatalogue()
{
    currentCatalogue_ = catalogues_.GetAt(0);
    chosenCatalogue_ = 0;
    panes().setCatalogueName(currentCatalogue_ ? currentCatalogue_->name : std::string());

    // Minus one in pageStart means that no page of a browse listing is remembered, and in
    // viewAllTotal that View All is not on. restoreCategoryListing decides by these two values.
    nav_.pageStart = -1;
    nav_.viewAllTotal = -1;
    panes().clearGotoRange();
    // FillCategoryCombo takes the top-level list only when there is no current category, so
    // StartNavigation depends on this being cleared.
    nav_.currentCategory = nullptr;

    panes().enableButton(Button::Credits, HasCredits());
    panes().enableButton(Button::ViewAll, true);

    // The two folders of one publish before anything of them is read: a
    // mix is told, and the catalogue shows as one that cannot be opened.
    const bool mixed = RefusedAsMixedPublish(root_);
    // The top-level list is read once and kept; opening the catalogue again uses the list already
    // there.
    if (!mixed && !topLevel_ && currentCatalogue_)
        LoadCategoryList(0);
    const bool ok = !mixed && topLevel_ != nullptr;
    nav_.levelLists[0] = topLevel_.get();

    // The contacts have to be read before the contacts button is set below, because an unread
    // count of -1 would disable it.
    EnsureContacts();

    if (ok) {
        CCatalogue& c = *currentCatalogue_;
        // A negative count means that the page has not been read yet. The buttons below need the
        // real count, so both pages are read here.
        if (c.documentCount < 0)
            LoadCatalogueDocuments(c);
        if (c.downloadCount < 0)
            LoadCatalogueDownloads(c);
        panes().showCatalogueButton(LevelButton::Documents, c.documentCount > 0);
        panes().showCatalogueButton(LevelButton::Downloads, c.downloadCount > 0);
        panes().enableButton(Button::ContactsChoice, c.contactCount > 0);
        LoadLogos();
    } else {
        panes().enableButton(Button::ViewAll, false);
        panes().enableButton(Button::ContactsChoice, false);
        panes().enableButton(Button::SearchChoice, false);
        panes().showCatalogueButton(LevelButton::Documents, false);
        panes().hideLevelsFrom(0);
    }

    // Comes last so that the grid, its count and its scroll range end up empty whatever was shown
    // before.
    closeItemPage();
    ClearTiles(0);
}

void CViewerApp::SelectCatalogue(int index)
{
    closeItemPage();
    currentCatalogue_ = catalogues_.GetAt(index);
    // An index without a catalogue is remembered as -1, so chosenCatalogue_ and the null
    // currentCatalogue_ agree.
    chosenCatalogue_ = currentCatalogue_ ? index : -1;
    panes().setCatalogueName(currentCatalogue_ ? currentCatalogue_->name : std::string());

    panes().showLeftPane(LeftPane::Categories);
    nav_.leftMode = 1;

    if (currentCatalogue_) {
        panes().enableButton(Button::Credits, HasCredits());
        panes().enableButton(Button::ContactsChoice, true);
        panes().enableButton(Button::ViewAll, true);
        panes().setLogos(logos_[0] ? &logos_[0] : nullptr, logos_[1] ? &logos_[1] : nullptr);
    }
    panes().enableButton(Button::GotoRange, false);

    // While navigation is not idle the listing is left alone, and the tiles stay as they are.
    if (nav_.navigationIdle)
        restoreCategoryListing();
}

// Brings back the listing that was browsed before another pane took over. A viewAllTotal of 0 or
// more means View All was on, otherwise the current category's items are shown. Search pages are
// remembered in searchPageStart, so showing hits does not move the page start used here.
void CViewerApp::restoreCategoryListing()
{
    if (nav_.viewAllTotal < 0) {
        nav_.listSource = ListSource::CategoryItems;
        if (nav_.pageStart < 0) {
            ClearTiles(0);
            return;
        }
        // The count and the scroll range go first: ShowItemPage may blank them again when the page
        // turns out not to be showable.
        SetItemCountDisplay(nav_.pageStart);
        ShowItemPage(nav_.pageStart);
        return;
    }
    nav_.listSource = ListSource::ViewAll;
    showListPage(nav_.viewAllTotal, nav_.pageStart);
}

// Shared by View All and the search hits; a negative start means that there is no page to show and
// the grid is emptied. Positions count from 0, so 40 items give a scroll range up to 39, and a
// start of 16 shows the 17th item first.
void CViewerApp::showListPage(int count, int start)
{
    if (start < 0) {
        ClearTiles(0);
        return;
    }
    // Set before the page is shown because ShowItemPage may correct them. With a count of 0 the
    // range is briefly up to -1, until ShowItemPage finds no item and ClearTiles(0) sets it to 0
    // and blanks the count.
    panes().setCountText(number(count));
    panes().setScrollRange(ScrollBar::ItemGrid, count - 1, start);
    ShowItemPage(start);
}

// The pictures stay in logos_ and the panes get pointers to them, null for a logo that could not
// be decoded. SelectCatalogue hands over the same pointers without reading the files again.
void CViewerApp::LoadLogos()
{
    const std::string root = GetCatalogueRoot();
    logos_[0] = decode(root + "logo1.jpg");
    logos_[1] = decode(root + "logo2.jpg");
    panes().setLogos(logos_[0] ? &logos_[0] : nullptr, logos_[1] ? &logos_[1] : nullptr);
}

// A count of -1 means not read yet; any other count, 0 included, is taken as final and the page is
// not read again.
void CViewerApp::EnsureContacts()
{
    if (currentCatalogue_ && currentCatalogue_->contactCount == -1)
        LoadContacts();
}

void CViewerApp::ShowContacts()
{
    if (!currentCatalogue_ || currentCatalogue_->contactCount <= 0)
        return;
    panes().showLeftPane(LeftPane::Contacts);
    nav_.leftMode = 3;
}

// Lists the contacts for a box. Each entry carries the contact's index in the catalogue, because
// with emailOnly the positions in the box no longer match it; GetContactText wants that index.
ContactChoices CViewerApp::FillContactList(bool emailOnly) const
{
    ContactChoices out;
    if (!currentCatalogue_)
        return out;
    const std::vector<CContact>& contacts = currentCatalogue_->contacts;
    for (int i = 0; i < static_cast<int>(contacts.size()); ++i) {
        const CContact& c = contacts[static_cast<std::size_t>(i)];
        if (emailOnly && (!c.email || c.email->empty()))
            continue;
        out.entries.emplace_back(c.name, i);
        // The selection is a position among the entries. If contact 0 has no e-mail address, 1 has
        // one and 2 is the default recipient, the entries are 1 and 2 and the selection is 1. With
        // several default recipients the last one is selected.
        if (emailOnly && c.defaultRecipient)
            out.selected = static_cast<int>(out.entries.size()) - 1;
    }
    // The full list starts at its first contact. An e-mail list without a default recipient keeps
    // the selection ContactChoices starts with.
    if (!emailOnly && !out.entries.empty())
        out.selected = 0;
    return out;
}

CViewerApp::ContactText CViewerApp::GetContactText(int index) const
{
    ContactText out;
    if (!currentCatalogue_ || index < 0 || index >= static_cast<int>(currentCatalogue_->contacts.size()))
        return out;
    const CContact& c = currentCatalogue_->contacts[static_cast<std::size_t>(index)];
    out.relationship = c.relationship;
    out.text = c.name;
    if (c.address)
        out.text += "\r\n" + *c.address;
    return out;
}

void CViewerApp::ShowCatalogueDocuments()
{
    if (!currentCatalogue_)
        return;
    // The kind is set before the viewer opens, since GetDocumentTitle chooses the title by it.
    nav_.documentKind = KindCatalogue;
    if (currentCatalogue_->documentCount < 0)
        LoadCatalogueDocuments(*currentCatalogue_);
    panes().showDocumentViewer(static_cast<int>(currentCatalogue_->documents.size()), currentCatalogue_->documents);
}

void CViewerApp::ShowCatalogueDownloads()
{
    if (!currentCatalogue_)
        return;
    if (currentCatalogue_->downloadCount < 0)
        LoadCatalogueDownloads(*currentCatalogue_);
    panes().showDownloadList(currentCatalogue_->downloadNames, currentCatalogue_->downloadTexts);
}

void CViewerApp::SaveDownload(const std::string& name)
{
    // The name is resolved before the dialog, so a name that leads out of the folder gets its
    // message and the user is not asked for a target.
    const std::optional<std::string> source = fileInFolder(GetCatalogueRoot() + "DownLoad", name);
    if (!source)
        return;
    ui::FileRequest request;
    request.kind = ui::FileDialogKind::Save;
    // The name may hold a subfolder, which does not belong in the suggestion: "tools\setup.zip" is
    // offered as "setup.zip".
    const std::size_t sep = name.find_last_of("\\/");
    request.fileName = sep == std::string::npos ? name : name.substr(sep + 1);
    request.flags = ui::fd::OverwritePrompt;
    const auto chosen = ui::prompter().file(request);
    if (!chosen)
        return;
    // A failing conversion or copy throws; it is caught here and told with both names and the
    // cause, so the caller does not learn of it.
    try {
        paths::copyFile(paths::fromNative(*source), chosen->fullPath, true);
    } catch (const std::exception& e) {
        ViewerMessage("Couldn't copy \r\n" + name + "\r\nto " + paths::shownPath(chosen->fullPath) + "\r\n" + e.what());
    }
}

// ---- Categories and item lists ---------------------------------------------------------

bool CViewerApp::FillCategoryCombo(int level)
{
    // The list depends on the current category and not on `level`, which only says which box to
    // fill. SelectCategory must therefore have made the parent category current before a lower box
    // is filled.
    const CCategoryArray* list = nav_.currentCategory ? nav_.currentCategory->Children() : topLevel_.get();
    // False tells the caller that there is no box to show; OnSelectLevel then treats the category
    // as the end of the path and shows its items.
    if (!list || list->GetSize() == 0)
        return false;
    std::vector<std::string> names;
    for (int i = 0; i < list->GetSize(); ++i) {
        const CCategory* c = list->GetAt(i);
        // A lost category keeps its line, because the line's index is used later as the index into
        // this same list. Leaving it out would shift the choices after it.
        names.push_back(c ? c->name : std::string("????? LOST RANGE DATA ?????"));
    }
    panes().fillLevelBox(level, names);
    return true;
}

// Makes the category at a level the current one and prepares the list of the level below, reading
// it when needed. It fills no box and shows no items; OnSelectLevel does that afterwards from the
// state left here.
void CViewerApp::SelectCategory(int level, int index)
{
    if (level < 0 || level > LastLevel)
        return;
    closeItemPage();
    nav_.pageStart = -1;
    ClearTiles(0);
    // The download or sound list of the item chosen before goes with it.
    panes().hideSoundAndDocumentLists();

    if (!topLevel_) {
        warn("SelRange No RangeList set up");
        return;
    }
    nav_.chosenIndex[level] = index;
    nav_.selectedLevel = level;
    CCategory* category = nav_.levelLists[level] ? nav_.levelLists[level]->GetAt(index) : nullptr;
    // Must be set before LoadCategoryList(1), which reads the subcategories of the current
    // category.
    nav_.currentCategory = category;
    // The list below is dropped as well, so that chosenCategory does not find a category of the
    // former choice there.
    if (!category) {
        if (level < LastLevel)
            nav_.levelLists[level + 1] = nullptr;
        warn("SelRange Invalid Range Index");
        return;
    }
    // A category at the deepest level has no box below it, so its subcategories are not read.
    if (level < LastLevel) {
        if (!category->Children())
            LoadCategoryList(1);
        else if (!category->childDamage.empty())
            // Read before, and damaged: each visit says why the list is short.
            ReportDamagedFile(category->childDamage);
        // This stays null when no subcategories could be read, and chosenCategory then gives null
        // for the level below.
        nav_.levelLists[level + 1] = category->Children();
    }
    UpdateLevelButtons(level, category);
}

void CViewerApp::UpdateLevelButtons(int level, const CCategory* category)
{
    if (level < 0 || level > LastLevel)
        return;
    // The items button is for a category that has items next to subcategories. One with items
    // alone needs no button, since choosing it shows them at once.
    const bool items = level < LastLevel && category && category->hasItems && category->hasSubCategories;
    if (level < LastLevel)
        panes().showLevelButton(level, LevelButton::Items, items);
    // OnSelectLevel reads this to decide whether to show the category's own items while the next
    // box opens.
    itemsButtonShown_[level] = items;
    // An unread count of -1 also shows the button: the page is read on the first use, by
    // ShowCategoryDocuments, and may then prove to be empty.
    panes().showLevelButton(level, LevelButton::Documents, category && category->documentCount != 0);
    panes().showLevelButton(level, LevelButton::Downloads, category && category->downloadCount != 0);
}

void CViewerApp::StartNavigation()
{
    OpenCatalogue();
    if (FillCategoryCombo(0))
        panes().showLevelBox(0);
}

// The path of a choice in a level box. A category with subcategories opens the next box, and shows
// its own items too if it has both; any other category shows its items directly. A negative index,
// no choice in the box, changes nothing.
void CViewerApp::OnSelectLevel(int level, int index)
{
    if (level < 0 || level > LastLevel || index < 0)
        return;
    panes().clearGotoRange();
    SelectCategory(level, index);
    // SelectCategory has to run first, because FillCategoryCombo lists the subcategories of the
    // category it made current.
    if (level < LastLevel && FillCategoryCombo(level + 1)) {
        // Hiding from the next level down and then showing that level removes the deeper boxes,
        // which belong to the former choice.
        panes().hideLevelsFrom(level + 1);
        panes().showLevelBox(level + 1);
        if (nav_.navigationIdle) {
            panes().openLevelList(level + 1);
            if (itemsButtonShown_[level])
                ShowCategoryItems(level);
        }
    } else {
        panes().hideLevelsFrom(level + 1);
        ShowCategoryItems(level);
    }
}

void CViewerApp::ShowCategoryItems(int level)
{
    if (!nav_.navigationIdle)
        return;
    nav_.listSource = ListSource::CategoryItems;
    // The level may lie above the last one chosen, as the items button of an upper box also leads
    // here. The listing and the count then follow that upper category.
    nav_.currentCategory = chosenCategory(level);
    // Ends View All, so that restoreCategoryListing comes back to this category's items.
    nav_.viewAllTotal = -1;
    CCategory* category = nav_.currentCategory;
    // The item page is read once, while the count is -1. After that the kept items are shown, with
    // a report when their page was damaged.
    if (category && category->itemCount == -1 && currentCatalogue_)
        LoadItemList(*currentCatalogue_, *category);
    else if (category && !category->pageDamage.empty())
        // Read before, and damaged: each showing of what was kept says why
        // it is short or empty.
        ReportDamagedFile(category->pageDamage);
    // Has to follow the loading, since the count is still -1 before it, and has to precede
    // ShowItemPage, which may blank the display again.
    SetItemCountDisplay(0);
    if (!category || category->itemCount <= 0)
        ClearTiles(0);
    else
        ShowItemPage(0);
}

void CViewerApp::ShowCategoryDocuments(int level)
{
    CCategory* category = chosenCategory(level);
    if (!category)
        return;
    nav_.documentKind = KindCategory;
    if (category->documentCount < 0)
        LoadCategoryDocuments(GetCatalogueRoot(), *category);
    if (category->documentCount <= 0)
        return;
    // Builds the title that GetDocumentTitle gives for category documents: every chosen name from
    // the top down to this level, each followed by a backslash. "Doors" and "Oak" become
    // "Doors\Oak\".
    nav_.categoryPathText.clear();
    for (int l = 0; l <= level; ++l)
        if (const CCategory* c = chosenCategory(l))
            nav_.categoryPathText += c->name + "\\";
    panes().showDocumentViewer(static_cast<int>(category->documents.size()), category->documents);
}

void CViewerApp::ShowCategoryDownloads(int level)
{
    CCategory* category = chosenCategory(level);
    if (!category)
        return;
    // The count is 1 until the page has been read.
    if (category->downloadCount == 1 && category->downloadNames.empty())
        LoadCategoryDownloads(GetCatalogueRoot(), *category);
    panes().showDownloadList(category->downloadNames, category->downloadTexts);
}

void CViewerApp::ViewAll()
{
    WaitCursor wait(panes());
    // With an item open the command just goes back to the grid, which still holds its tiles;
    // nothing is counted.
    if (nav_.itemPageOpen) {
        ReturnToSelection();
        return;
    }
    // For search hits it goes back to the first page of hits and leaves the browse listing as it
    // was.
    if (nav_.listSource == ListSource::SearchHits) {
        ShowItemPage(0);
        return;
    }
    // Without a list of subcategories there is nothing to gather, so the category's own items are
    // shown as a plain category listing.
    if (nav_.currentCategory && !nav_.currentCategory->Children()) {
        ShowCategoryItems(nav_.selectedLevel);
        return;
    }
    nav_.listSource = ListSource::ViewAll;
    // Counting moves nav_.currentCategory about, since LoadCategoryList works on it. The user's
    // category is kept here and put back before the page is shown.
    CCategory* const current = nav_.currentCategory;
    walker_.Reset(current);
    nav_.viewAllTotal = 0;
    if (current) {
        CountItemsBelow(nav_.selectedLevel, current);
    } else if (topLevel_) {
        for (int i = 0; i < topLevel_->GetSize(); ++i) {
            CCategory* top = topLevel_->GetAt(i);
            // Only the children are read here; the items of the top category itself are read by
            // CountItemsBelow. A lost top category is passed on too and gets its warning there.
            if (top && !top->Children()) {
                nav_.currentCategory = top;
                LoadCategoryList(1);
            }
            CountItemsBelow(0, top);
        }
    }
    nav_.currentCategory = current;
    showListPage(nav_.viewAllTotal, 0);
}

// Adds the items of a category and of those below it to nav_.viewAllTotal, reading item and
// category pages not read yet. `depth` is the category's level. The total is the limit up to which
// ShowItemPage takes items from walker_, so both have to cover the same categories.
void CViewerApp::CountItemsBelow(int depth, CCategory* category)
{
    if (!category) {
        warn("VIEW ALL Invalid Range Index");
        return;
    }
    if (category->itemCount == -1 && currentCatalogue_)
        LoadItemList(*currentCatalogue_, *category);
    // The test keeps a count that is still -1 from lowering the total.
    if (category->itemCount > 0)
        nav_.viewAllTotal += category->itemCount;
    const CCategoryArray* children = category->Children();
    if (!children)
        return;
    // A lost child is passed over without a warning, unlike a lost category given to the method
    // itself.
    for (int i = 0; i < children->GetSize(); ++i) {
        CCategory* child = children->GetAt(i);
        if (!child)
            continue;
        if (child->itemCount == -1 && currentCatalogue_)
            LoadItemList(*currentCatalogue_, *child);
        // A category below the deepest level is never opened: its page could
        // list its own ancestors.
        const bool deeper = depth + 1 < LastLevel;
        if (deeper && !child->Children()) {
            // LoadCategoryList reads for the current category, so the child is made current first;
            // ViewAll restores the user's category at the end.
            nav_.currentCategory = child;
            LoadCategoryList(1);
        }
        // A child is counted by exactly one of the two branches, as the recursive call adds the
        // child's own items itself. A category with 5 items and two children with 3 and 4 and
        // nothing below gives 5 + 3 + 4 = 12.
        if (deeper && child->Children())
            CountItemsBelow(depth + 1, child);
        else if (child->itemCount > 0)
            nav_.viewAllTotal += child->itemCount;
    }
}

// Shows the count of the current category, so that category has to be set and its items read
// before. Positions count from 0: 20 items give a range up to 19. An unread or empty category
// blanks the display.
void CViewerApp::SetItemCountDisplay(int position)
{
    const CCategory* category = nav_.currentCategory;
    if (category && category->itemCount > 0) {
        panes().setCountText(number(category->itemCount));
        panes().setScrollRange(ScrollBar::ItemGrid, category->itemCount - 1, position);
    } else {
        panes().setCountText("");
        panes().setScrollRange(ScrollBar::ItemGrid, 0, 0);
    }
}

void CViewerApp::ReturnToSearchResults()
{
    closeItemPage();
    // Records the catalogue that is current as the search pane opens.
    nav_.catalogueSearched = currentCatalogue_;
    nav_.listSource = ListSource::SearchHits;
    panes().enableButton(Button::ViewAll, false);
    panes().showLeftPane(LeftPane::Search);
    nav_.leftMode = 2;
    // Goes back to the page of hits last shown, which ShowItemPage stored in searchPageStart.
    showListPage(nav_.searchHitCount, nav_.searchPageStart);
}

// Goes back from an item to the grid by switching panes. The tiles and the selected item are left
// as they are, so the grid is not read or decoded again.
void CViewerApp::ReturnToSelection()
{
    if (nav_.memoShown) {
        nav_.memoShown = false;
        panes().showMemo(false);
    }
    panes().showRightPane(RightPane::ItemGrid);
    nav_.itemPageOpen = false;
}

// ---- Tiles and items ----------------------------------------------------------------

void CViewerApp::ShowItemPage(int start)
{
    WaitCursor wait(panes());
    // ShowItemSummary adds the tile number to this to find the item, so it must always belong to
    // the tiles on screen.
    nav_.shownPageStart = start;
    // Tile -1 is not occupied, so this drops the selection. It is done before the tiles change, so
    // that no summary of the former page remains.
    SelectTile(-1);
    panes().setFirstItemText(number(start + 1));
    panes().enableButton(Button::OpenItem, false);
    // Items read before the folders became two publishes' are not shown
    // while they are (nor any read since).
    if (RefusedAsMixedPublish(root_)) {
        ClearTiles(0);
        panes().setCountText(std::string());
        panes().setScrollRange(ScrollBar::ItemGrid, 0, 0);
        return;
    }

    const std::array<std::string, 3> lost = {tileWords_[3], tileWords_[4], tileWords_[5]};
    int shown = 0;
    // Tile t shows position start + t while the list lasts.
    const auto fill = [&](int count, const auto& itemAt) {
        // Fills until the tiles or the items run out. With 20 items and a start of 16, tiles 0 to
        // 3 are filled and `shown` ends at 4; the rest is cleared at the end. An unread count of
        // -1 fills nothing.
        for (; shown < TilesPerPage && start + shown < count; ++shown) {
            CItemRecord* item = itemAt(start + shown);
            // A lost item is stored as null, by which IsTileOccupied refuses to select its tile.
            nav_.tileItems[static_cast<std::size_t>(shown)] = item;
            if (item)
                ShowTile(*item, shown);
            else
                ShowTileMessage(shown, lost);
        }
    };
    switch (nav_.listSource) {
    case ListSource::CategoryItems: {
        CCategory* category = nav_.currentCategory;
        if (!category) {
            ClearTiles(0);
            return;
        }
        fill(category->itemCount, [&](int position) { return category->items.GetAt(position); });
        break;
    }
    case ListSource::ViewAll:
        nav_.pageStart = start;
        // The walker is placed once and then gives the items one after the other, which is why the
        // function below ignores the position. It relies on `fill` asking once for each tile, in
        // order.
        walker_.SeekTo(start);
        fill(nav_.viewAllTotal, [&](int) { return walker_.Next(); });
        break;
    case ListSource::SearchHits: {
        nav_.searchPageStart = start;
        if (start >= nav_.searchHitCount) {
            ClearTiles(0);
            return;
        }
        // A hit lost with its damaged item page (its box has named the
        // page) is no item found: it leaves the hits, and the count says
        // what is shown.
        const int found = nav_.searchHitCount;
        // Not done with `fill`, since the number of hits can shrink during the loop and has to be
        // read anew at each step.
        for (; shown < TilesPerPage && start + shown < nav_.searchHitCount; ++shown) {
            CItemRecord* item = searchResults_.GetItem(start + shown);
            // Removing a hit moves the next one to the same position, so the position is asked
            // again until a hit is found or the list ends. With three hits and the second lost,
            // the third moves to position 1 and the count drops to 2.
            while (!item && searchResults_.LostWithPage(start + shown)) {
                searchResults_.RemoveAt(start + shown);
                --nav_.searchHitCount;
                item = start + shown < nav_.searchHitCount ? searchResults_.GetItem(start + shown) : nullptr;
            }
            // The removals may have used up the remaining hits; there is then no hit for this
            // tile, and it is cleared below.
            if (start + shown >= nav_.searchHitCount)
                break;
            nav_.tileItems[static_cast<std::size_t>(shown)] = item;
            if (item)
                ShowTile(*item, shown);
            else
                ShowTileMessage(shown, lost);
        }
        if (nav_.searchHitCount != found)
            showSearchCount(nav_.searchHitCount, start);
        break;
    }
    }
    // Clears the tiles left over from the former page. When nothing was shown this is
    // ClearTiles(0), which also blanks the count and the scroll range.
    if (shown < TilesPerPage)
        ClearTiles(shown);
}

// An item without a category, or with one that has no directory, has its pictures looked for from
// the catalogue root. The picture paths of the tiles, the opened item, the sheet and the e-mail
// are built on this.
std::string CViewerApp::itemDirectory(const CItemRecord& item) const
{
    return item.category && !item.category->directory.empty() ? item.category->directory : GetCatalogueRoot();
}

void CViewerApp::ShowTile(CItemRecord& item, int tile)
{
    panes().setTileCaption(tile, item.ShortDescription);
    if (item.Kind == KindSample) {
        ShowSampleTile(item, tile);
        return;
    }
    showPictureOrWords(tileTarget(tile), itemDirectory(item) + "small\\" + item.DbName + ".jpg", FitOneCopy);
}

void CViewerApp::ShowSampleTile(CItemRecord& item, int tile)
{
    // A negative colour means that the sample has none and is shown by its picture.
    if (item.sampleColour >= 0)
        panes().setPictureColour(tileTarget(tile), static_cast<COLORREF>(item.sampleColour));
    else
        showPictureOrWords(tileTarget(tile), item.sampleImagePath, FitOneCopy);
}

void CViewerApp::ShowTileMessage(int tile, const std::array<std::string, 3>& words)
{
    panes().setPictureWords(tileTarget(tile), words);
}

void CViewerApp::ClearTiles(int from)
{
    // The item may belong to hits about to be replaced; its summary goes
    // with it.
    clearSelectedItem();
    for (int t = std::max(from, 0); t < TilesPerPage; ++t) {
        nav_.tileItems[static_cast<std::size_t>(t)] = nullptr;
        panes().setTileCaption(t, "");
        panes().clearPicture(tileTarget(t));
    }
    // Only for an emptied grid: after a short last page the rest of the tiles is cleared too, and
    // the count and the scroll position must then stay.
    if (from == 0) {
        panes().setScrollRange(ScrollBar::ItemGrid, 0, 0);
        panes().setCountText("");
        panes().setFirstItemText("");
    }
}

bool CViewerApp::IsTileOccupied(int tile) const
{
    // A lost item's tile holds no item to select: its damage was told as
    // the page was shown.
    return tile >= 0 && tile < TilesPerPage && nav_.windowPainted &&
           nav_.tileItems[static_cast<std::size_t>(tile)] != nullptr;
}

// Selects an occupied tile; any other number, such as the -1 from ShowItemPage, removes the
// selection.
void CViewerApp::SelectTile(int tile)
{
    if (!IsTileOccupied(tile)) {
        clearSelectedItem();
        return;
    }
    // The download or sound list open was another's.
    panes().hideSoundAndDocumentLists();
    // The highlight comes before the summary: when ShowItemSummary finds no item it calls
    // clearSelectedItem, which has to take the highlight away again.
    panes().highlightTile(tile);
    ShowItemSummary(tile);
    // Without an item the tile stays at the -1 that clearSelectedItem has set.
    if (nav_.selectedItem)
        nav_.selectedTile = tile;
}

// Brings selection, highlight, summary and item buttons back to none together. The operations on
// an item return at once when selectedItem is null, so it must not be left pointing at an item
// whose list is replaced.
void CViewerApp::clearSelectedItem()
{
    panes().highlightTile(-1);
    nav_.selectedTile = -1;
    nav_.selectedItem = nullptr;
    panes().hideSoundAndDocumentLists();
    panes().enableButton(Button::OpenItem, false);
    // Goto Range too: it acts on the selected item, and there is none.
    for (Button b : {Button::ItemDocuments, Button::ItemSounds, Button::ItemDownloads, Button::ExtraLarge,
                     Button::GotoRange})
        panes().enableButton(b, false);
    for (SummaryText t : {SummaryText::PartNo, SummaryText::Price, SummaryText::Units, SummaryText::Dates,
                          SummaryText::Description})
        panes().setSummaryText(t, "");
}

void CViewerApp::ShowItemSummary(int tile)
{
    // The item is looked up by its position in the listing: on a page starting at 16, tile 3 is
    // position 19.
    const int position = nav_.shownPageStart + tile;
    CItemRecord* item = nullptr;
    switch (nav_.listSource) {
    case ListSource::CategoryItems:
        item = nav_.currentCategory ? nav_.currentCategory->items.GetAt(position) : nullptr;
        break;
    case ListSource::ViewAll:
        item = walker_.ItemAt(position);
        break;
    case ListSource::SearchHits:
        // Resolving the hit makes its catalogue the current one.
        item = searchResults_.GetItem(position);
        break;
    }
    if (!item) {
        clearSelectedItem();
        warn("Product Sel No Product Record");
        return;
    }
    nav_.selectedItem = item;
    if (nav_.listSource == ListSource::SearchHits)
        panes().enableButton(Button::GotoRange, true);
    const std::string root = GetCatalogueRoot();
    // One call reads the documents and the sounds, so it is needed when either count is still
    // negative.
    if (item->documentCount < 0 || item->soundCount < 0)
        LoadItemDocuments(root, *item);
    panes().setSummaryText(SummaryText::PartNo, item->PartNo);
    panes().enableButton(Button::ItemDownloads, item->downloadCount > 0);
    panes().enableButton(Button::ItemDocuments, item->documentCount > 0);
    panes().enableButton(Button::ItemSounds, item->soundCount > 0);

    panes().setOpenItemCaption(std::string(LoadViewerString(item->Kind == KindMovie ? 168 : 167)));
    panes().enableButton(Button::OpenItem, true);

    if (item->hasPrice) {
        // The symbol is that of the current catalogue, which for a search hit is right only after
        // the lookup above.
        panes().setSummaryText(SummaryText::Price,
                               (currentCatalogue_ ? currentCatalogue_->currencySymbol : std::string()) + item->price);
        panes().setSummaryText(SummaryText::Units, item->units);
    } else {
        panes().setSummaryText(SummaryText::Price, "");
        panes().setSummaryText(SummaryText::Units, "");
    }
    panes().setSummaryText(SummaryText::Dates, item->dates);
    panes().setSummaryText(SummaryText::Description, item->longDescription);

    // The state -1 means not looked for yet. The file is tried once and the answer kept as 1 or 0,
    // which ShowExtraLargeImage and itemPicturePath then use. Samples have an "m" before the
    // extension, so "oak" gives "oakm.jpg". Movies and items without a category directory get 0.
    if (item->extraLargeState == -1) {
        item->extraLargeName = item->DbName + (item->Kind == KindSample ? "m.jpg" : ".jpg");
        const std::string directory = item->category ? item->category->directory : std::string();
        item->extraLargeState = item->Kind != KindMovie && !directory.empty() &&
                                        CatalogueFileOpens(root, directory + "extralge\\" + item->extraLargeName)
                                    ? 1
                                    : 0;
    }
    panes().enableButton(Button::ExtraLarge, item->extraLargeState == 1);
}

// Opens the selected item in the pane for its kind. The note is shown first, whatever the kind,
// then the kind decides between the page with components, the plain item page, the sample page and
// the movie.
void CViewerApp::OpenItem()
{
    WaitCursor wait(panes());
    // A component of the item opened before must not stay chosen, as the choice operations work on
    // it without asking which item is open.
    selectedComponent_ = nullptr;
    CItemRecord* item = nav_.selectedItem;
    if (!item)
        return;
    const std::string root = GetCatalogueRoot();

    // An empty text is the sign that the note has not been read, so a note that is really empty is
    // read again each time.
    if (item->hasMemo && item->memoText.empty())
        LoadItemMemo(root, *item);
    if (item->hasMemo) {
        panes().setMemoText(item->memoText);
        panes().showMemo(true);
        nav_.memoShown = true;
    }

    const std::string directory = itemDirectory(*item);
    const std::string largeImage = directory + "large\\" + item->DbName + ".jpg";
    // Set for every kind, even where no pane is switched below, so that closeItemPage later also
    // hides a note that was shown.
    nav_.itemPageOpen = true;
    panes().setItemKind(item->Kind);

    const std::array<std::string, 3> noImage = {tileWords_[0], tileWords_[1], tileWords_[2]};
    switch (item->Kind) {
    case 1:
    case 2: {
        panes().showRightPane(RightPane::LargeItem);
        panes().setItemTitle(RightPane::LargeItem, item->ShortDescription);
        showPictureOrWords({PictureSlot::LargeItem, 0}, largeImage, FitOneCopy);
        LoadComponentList(*item);
        std::vector<std::string> names;
        // The names go in list order, since SelectComponent finds the component by the index of
        // its line.
        for (const CComponentEntry* e = componentList_->Head(); e; e = e->next)
            names.push_back(e->name);
        panes().fillComponentList(names);
        break;
    }
    case 3:
    case 2000:
        panes().showRightPane(RightPane::ItemPage);
        panes().setItemTitle(RightPane::ItemPage, item->ShortDescription);
        showPictureOrWords({PictureSlot::ItemPage, 0}, largeImage, FitOneCopy);
        break;
    case KindSample: {
        panes().showRightPane(RightPane::ItemPage);
        panes().setItemTitle(RightPane::ItemPage, item->ShortDescription);
        const PictureTarget page{PictureSlot::ItemPage, 0};
        if (item->sampleColour >= 0)
            panes().setPictureColour(page, static_cast<COLORREF>(item->sampleColour));
        else if (item->sampleImagePath.empty())
            panes().setPictureWords(page, noImage);
        else
            showPictureOrWords(page, item->sampleImagePath, item->fitMode);
        break;
    }
    case KindMovie:
        // Without a player the message is all that happens, and the right pane stays as it was.
        if (!nav_.movieAvailable) {
            ViewerMessage(LoadViewerString(sid::NoMediaPlayer));
            break;
        }
        panes().showRightPane(RightPane::Movie);
        panes().setItemTitle(RightPane::Movie, item->ShortDescription);
        // The placeholder for a missing name is not a file, so it is not looked up; the movie pane
        // then opens with its title and nothing is played.
        if (!item->movieFile.empty() && item->movieFile != MissingMovieName)
            if (const std::optional<std::string> movie = fileInFolder(directory, item->movieFile))
                panes().playFile(*movie);
        break;
    default:
        warn("Not Set Up For Kind " + number(item->Kind));
        break;
    }
}

void CViewerApp::ShowItemDocuments()
{
    CItemRecord* item = nav_.selectedItem;
    if (!item)
        return;
    nav_.documentKind = KindItem;
    if (item->documentCount < 0)
        LoadItemDocuments(GetCatalogueRoot(), *item);
    if (item->documentCount > 0)
        panes().showDocumentViewer(static_cast<int>(item->documents.size()), item->documents);
}

void CViewerApp::PlayItemSounds()
{
    CItemRecord* item = nav_.selectedItem;
    if (!item)
        return;
    if (item->soundCount < 0)
        LoadItemDocuments(GetCatalogueRoot(), *item);
    // A single sound is played at once, while several are offered in a list. With no sound nothing
    // happens.
    if (item->soundCount == 1) {
        // Without a player one sound plays nothing, and says nothing.
        if (!nav_.movieAvailable)
            return;
        if (const std::optional<std::string> sound = DocumentFile(item->sounds.front()))
            panes().playFile(*sound);
    } else if (item->soundCount > 1) {
        panes().showSoundList(item->sounds);
    }
}

// Plays a sound by its name in the documents folder. Unlike the single sound in PlayItemSounds, a
// missing player is told here.
void CViewerApp::PlaySound(const std::string& name)
{
    if (!nav_.movieAvailable) {
        ViewerMessage(LoadViewerString(sid::NoMediaPlayer));
        return;
    }
    if (const std::optional<std::string> sound = DocumentFile(name))
        panes().playFile(*sound);
}

// Resolves a name below the documents folder. When it leads elsewhere the message has already been
// shown, so callers just skip the playing.
std::optional<std::string> CViewerApp::DocumentFile(const std::string& name) const
{
    return fileInFolder(GetCatalogueRoot() + "documents", name);
}

void CViewerApp::LoadComponentList(CItemRecord& item)
{
    panes().clearComponentLists();
    // This pointer leads into the list about to be freed, so it is cleared first, after the panes
    // have dropped what they show of it.
    selectedComponent_ = nullptr;
    componentList_.reset();
    // The list keeps a plain pointer to the item and does not own it.
    componentList_ = ReadComponentList(GetCatalogueRoot(), item.componentPage, &item);
}

void CViewerApp::SelectComponent(int index)
{
    if (!componentList_)
        return;
    CComponentEntry* component = componentList_->At(index);
    // Choosing the same component again keeps its choice page and the chosen choice.
    if (!component || component == selectedComponent_)
        return;
    selectedComponent_ = component;
    // The choices are read on the first visit and kept with the component, so a later visit shows
    // them without reading the page.
    if (component->choiceCount < 0) {
        WaitCursor wait(panes());
        LoadChoiceList(*component);
    }
    panes().setScrollRange(ScrollBar::ChoiceStrip, component->choiceCount - 1, 0);
    ShowChoicePage(0);
}

void CViewerApp::LoadChoiceList(CComponentEntry& component)
{
    ReadChoiceList(GetCatalogueRoot(), component);
}

// Shows up to 12 choices from `start`: with 30 choices and a start of 24, tiles 0 to 5 are filled
// and 6 to 11 cleared. The chosen choice is dropped first, because its tile number would mean
// another choice on the new page.
void CViewerApp::ShowChoicePage(int start)
{
    if (!selectedComponent_)
        return;
    nav_.choicePageStart = start;
    nav_.selectedChoiceTile = -1;
    panes().highlightChoice(-1);
    panes().setChoiceName("");
    const CComponentEntry& component = *selectedComponent_;
    int t = 0;
    // The loop trusts choiceCount as the limit for the vector, so it must equal the number of
    // entries held. Before the choices are read it is -1 and nothing is shown.
    for (; t < ChoicesPerPage && start + t < component.choiceCount; ++t) {
        const CChoiceEntry* choice = component.choices[static_cast<std::size_t>(start + t)].get();
        const PictureTarget target{PictureSlot::Choice, t};
        if (choice->isImage)
            showPictureOrWords(target, choice->imagePath.value_or(std::string()), FitOneCopy);
        else
            panes().setPictureColour(target, choice->colour);
    }
    for (; t < ChoicesPerPage; ++t)
        panes().clearPicture({PictureSlot::Choice, t});
}

void CViewerApp::SelectChoice(int tile)
{
    if (!selectedComponent_)
        return;
    // The tile number is relative to the page, so on a page starting at 12 tile 3 is choice 15.
    // ShowTileFullImage and GetDocumentTitle do the same sum.
    const int position = nav_.choicePageStart + tile;
    if (tile >= 0 && position >= 0 && position < selectedComponent_->choiceCount) {
        const CChoiceEntry& choice = *selectedComponent_->choices[static_cast<std::size_t>(position)];
        panes().highlightChoice(tile);
        nav_.selectedChoiceTile = tile;
        panes().setChoiceName(choice.caption);
        // A plain colour has no full-size picture to open, so the button is for picture choices
        // only.
        panes().enableButton(Button::ChoiceView, choice.isImage);
        return;
    }
    // Reached for a tile without a choice: highlight, number, name and button are all taken back,
    // so that no operation acts on the former choice.
    panes().highlightChoice(-1);
    nav_.selectedChoiceTile = -1;
    panes().setChoiceName("");
    panes().enableButton(Button::ChoiceView, false);
}

}  // namespace orv::viewer
