// CViewerApp's search dispatch: one query against the root's search
// database, its outcome into the search pane and the item tiles, and Goto
// Range, which takes a found item back to its place in the category tree.

#include <algorithm>
#include <vector>

#include "platform/text/codepage.h"
#include "shared/searchdb/files.h"
#include "viewer/app/searchtext.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/listpages.h"
#include "viewer/model/strings.h"
#include "viewer/search/evaluation.h"

namespace orv::viewer {

namespace sdb = orv::searchdb;

void CViewerApp::RunSearch(const std::string& query)
{
    WaitCursor wait(panes());
    ClearSearchResults();
    panes().setCountText(" ");

    // Of two publishes the search database answers for other list pages:
    // no answer (the mix is told once, in its own box).
    if (RefusedAsMixedPublish(root_)) {
        search::SearchOutcome refused;
        refused.Code = -18;
        ShowSearchOutcome(refused);
        return;
    }
    const search::SearchDatabase* db = searchDatabase_.open(root_);
    if (!db) {
        // A damaged file is named: no search could be trusted on it. The
        // pane shows the failure, as a search that meets a damaged table
        // does, never the answer of an earlier search.
        search::SearchOutcome failed;
        failed.Code = -18;
        failed.Damage = searchDatabase_.fault();
        ShowSearchOutcome(failed);
        if (failed.Damage.empty())
            ViewerMessage(LoadViewerString(sid::FailedToOpenSearch));
        return;
    }
    search::SearchOutcome outcome;
    search::RunKeywordSearch(*db, text::toCp1252(query), outcome);
    CheckFoundItems(outcome);
    ShowSearchOutcome(outcome);
}

void CViewerApp::ClearSearchResults()
{
    closeItemPage();
    ClearTiles(0);
    nav_.searchPageStart = -1;
    nav_.searchHitCount = 0;
    searchResults_.Clear();
    // The hits are what the tiles page through from here on.
    nav_.listSource = ListSource::SearchHits;
    nav_.catalogueSearched = currentCatalogue_;
}

void CViewerApp::CheckFoundItems(search::SearchOutcome& outcome)
{
    if (outcome.Code != 4 && outcome.Code != -15 && outcome.Code != -14)
        return;
    std::string fault;
    if (outcome.Count > 0) {
        // The hits of the catalogue's own (a master search's hits of other
        // catalogues lie under their roots).
        std::vector<std::int32_t> ranges;
        for (const search::ItemHit& hit : outcome.Items)
            if (hit.catalogueId == 0)
                ranges.push_back(hit.RangeID);
        std::sort(ranges.begin(), ranges.end());
        ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        if (!ranges.empty())
            fault = categoryTables_.Fault(root_, ranges);
    }
    for (const search::SearchOutcome::Unrecorded& kept : outcome.PastTheEnd) {
        if (!fault.empty())
            break;
        if (kept.hit.catalogueId != 0 || !categoryTables_.Fault(root_, {kept.hit.RangeID}).empty())
            continue;
        searchResults_.SetSize(1);
        searchResults_.SetHit(0, kept.hit.catalogueId, kept.hit.RangeID, kept.hit.ProductID);
        const CItemRecord* item = searchResults_.GetItem(0);
        // The table named as it lies here (looked up only now).
        const std::string file = LocalFilePath(root_, root_ + "flatfiledb") + "/" +
                                 std::string(kept.price ? sdb::PriceFile.name : sdb::DateFile.name);
        if (item && (kept.price ? item->hasPrice : item->hasDates))
            fault = file + (kept.missing ? std::string(": the file is missing (\"") : ": no " +
                                 std::string(kept.price ? "price" : "dates") + " of \"") +
                    item->ShortDescription + "\", which its list page gives " +
                    (kept.missing ? (kept.price ? "a price)" : "dates)") : "(the file is cut short)");
        searchResults_.Clear();
    }
    if (fault.empty())
        return;
    outcome.Code = -18;
    outcome.Damage = std::move(fault);
    outcome.Items.clear();
    outcome.Count = 0;
}

void CViewerApp::ShowSearchOutcome(search::SearchOutcome& outcome)
{
    // The boxes the tiles' pages give wait until the pane tells this
    // search's outcome, whose count leaves out the hits lost with a
    // damaged page: they stand over this search's words and count, never
    // the search before or a count of hits not shown.
    HeldMessages tileBoxes;
    const bool hits = outcome.Code == 4 && outcome.Count > 0;
    if (hits) {
        nav_.searchHitCount = outcome.Count;
        // A hit list that cannot be stored still shows the count; its tiles
        // then show as lost items.
        if (searchResults_.SetSize(outcome.Count)) {
            int index = 0;
            for (const search::ItemHit& hit : outcome.Items) {
                if (index >= outcome.Count)
                    break;
                searchResults_.SetHit(index++, hit.catalogueId, hit.RangeID, hit.ProductID);
            }
        }
        outcome.Items.clear();
        ShowItemPage(0);
    }
    const int count = hits ? nav_.searchHitCount : outcome.Count;
    const OutcomeDisplay shown = DescribeOutcome(outcome.Code, outcome.Detail, count);
    int mode = shown.resultMode;
    if (hits && count > 0) {
        panes().setCountText(std::to_string(count));
        panes().setScrollRange(ScrollBar::ItemGrid, count - 1, 0);
    }

    if (shown.fillWordLists) {
        std::vector<std::string> area;
        std::vector<std::string> style;
        bool toStyle = false;
        for (const search::WordNode& word : outcome.Words) {
            if (word.Text == search::SeparatorText) {
                style.clear();
                toStyle = true;
                mode = BothChoicesMode;
                continue;
            }
            (toStyle ? style : area).push_back(text::fromCp1252(word.Text));
        }
        panes().fillWordList(WordListId::Area, area);
        if (toStyle)
            panes().fillWordList(WordListId::Style, style);
    }
    outcome.Words.clear();

    if (shown.isError) {
        panes().showSearchResult(shown.label, mode, false);
        if (shown.fillWordLists)
            panes().showWordList(WordListId::Area);
        else
            panes().showSearchHelp(shown.help);
    } else {
        if (shown.fillWordLists)
            panes().showWordList(WordListId::Area);
        panes().showSearchResult(shown.label, mode, shown.fillWordLists);
    }
    tileBoxes.show();
    // The damaged file named once the pane shows the failure behind the box.
    if (!outcome.Damage.empty())
        ReportDamagedFile(outcome.Damage);
}

void CViewerApp::showSearchCount(int count, int start)
{
    panes().setCountText(count > 0 ? std::to_string(count) : std::string(" "));
    panes().setScrollRange(ScrollBar::ItemGrid, std::max(count - 1, 0), count > 0 ? start : 0);
    const OutcomeDisplay shown = DescribeOutcome(4, 0, count);
    panes().showSearchResult(shown.label, shown.resultMode, false);
}

void CViewerApp::EnterCategoryMode()
{
    SelectCatalogue(chosenCatalogue_);
    panes().checkViewChoice(ViewChoice::Categories);
}

void CViewerApp::GotoSelectedItemCategory()
{
    nav_.navigationIdle = false;
    EnterCategoryMode();
    if (const CItemRecord* item = nav_.selectedItem; item && item->category)
        GotoItemCategory(item->category->RangeID, item->category->ParentID, item->ProductID);
    nav_.navigationIdle = true;
}

void CViewerApp::GotoItemCategory(std::int32_t rangeId, std::int32_t parentId, std::int32_t productId)
{
    nav_.listSource = ListSource::CategoryItems;
    nav_.pageStart = -1;

    CCategoryLinks links;
    links.Load(GetCatalogueRoot());

    // The ancestors, deepest first; a chain longer than the deepest level
    // (a cycle in the table) is a category that cannot be found.
    std::vector<std::int32_t> path{rangeId};
    for (std::int32_t parent = parentId; parent != 0; parent = links.GetParent(parent)) {
        if (static_cast<int>(path.size()) >= NavigationState::Levels)
            return;
        path.push_back(parent);
    }

    CCategoryArray* list = topLevel_.get();
    CCategory* deepest = nullptr;
    for (int level = 0; level < static_cast<int>(path.size()); ++level) {
        const std::int32_t wanted = path[path.size() - 1 - static_cast<std::size_t>(level)];
        int found = -1;
        for (int i = 0; list && i < list->GetSize(); ++i) {
            const CCategory* c = list->GetAt(i);
            if (!c)
                break;
            if (c->RangeID == wanted) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return;
        panes().selectInLevelBox(level, found);
        OnSelectLevel(level, found);
        deepest = list->GetAt(found);
        list = deepest->Children();
    }
    if (!deepest)
        return;

    if (deepest->itemCount == -1 && currentCatalogue_)
        LoadItemList(*currentCatalogue_, *deepest);
    const int n = deepest->itemCount;
    int k = -1;
    for (int i = 0; i < n; ++i) {
        const CItemRecord* item = deepest->items.GetAt(i);
        if (!item)
            break;
        if (item->ProductID == productId) {
            k = i;
            break;
        }
    }
    nav_.currentCategory = deepest;
    if (k < 0)
        return;
    int pageStart = TilesPerPage * (k / TilesPerPage);
    if (pageStart > n - TilesPerPage)
        pageStart = n - TilesPerPage;
    if (pageStart < 0)
        pageStart = 0;
    SetItemCountDisplay(pageStart);
    ShowItemPage(pageStart);
    SelectTile(k - pageStart);
}

}  // namespace orv::viewer
