#include "seekmill/categorysetup.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>

#include "seekmill/recordsets.h"

namespace orv::seekmill {

namespace {

using Params = std::vector<dao::Value>;

// Moves the category pointer forward to the record of `rangeId`, reporting
// each new position with ReportCountTwo.
bool advanceTo(const BuildWork& work, std::size_t& at, std::int32_t rangeId, BuildReport& report)
{
    return work.advanceCategory(at, rangeId,
                                [&](std::size_t position) { report.ReportCountTwo(static_cast<std::int32_t>(position)); });
}

// Records 0 (the root) to n with their keywords. False after a reported failure.
bool loadCategoryRecords(dao::Database& db, BuildWork& work, BuildReport& report)
{
    rsSubRange ranges(db);
    try {
        ranges.open(query::SubRanges);
    } catch (const dao::Error&) {
        report.ReportError("Failed to up tblSubRange");
        return false;
    }
    if (!ranges.isEOF()) {
        ranges.moveLast();
        ranges.moveFirst();
    }
    const int n = ranges.recordCount();
    if (n == 0) {
        report.ReportError("No Categories Defined");
        return false;
    }
    try {
        work.categories.assign(static_cast<std::size_t>(n) + 1, CategoryRecord{});
    } catch (const std::bad_alloc&) {
        report.ReportError("Failed to alloc memory for range records");
        return false;
    }
    report.ReportCountOne(n);
    for (std::size_t i = 1; !ranges.isEOF() && i < work.categories.size(); ranges.moveNext(), ++i) {
        work.categories[i].RangeID = ranges.RangeID;
        work.categories[i].ParentID = ranges.ParentID;
    }
    ranges.close();

    // A category under a parent that is gone (another program's delete or
    // write) is named and left out of the searches with everything below
    // it; the build goes on with the others.
    std::vector<bool> gone(work.categories.size(), false);
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 1; i < work.categories.size(); ++i) {
            const CategoryRecord& category = work.categories[i];
            if (gone[i] || category.ParentID == 0)
                continue;
            const std::ptrdiff_t parent = work.findCategory(category.ParentID);
            if (parent >= 0 && !gone[static_cast<std::size_t>(parent)])
                continue;
            if (parent < 0)
                report.ReportSkipped(OrphanCategoryText(db, category.RangeID, category.ParentID));
            gone[i] = more = true;
        }
    }
    for (std::size_t i = work.categories.size(); i-- > 1;)
        if (gone[i])
            work.categories.erase(work.categories.begin() + static_cast<std::ptrdiff_t>(i));

    // Every category's keyword rows in one read, in the order the query of
    // one category gives them (its key: EntityID, then WordID), rather than
    // a query (and a lock of the file) per category.
    std::vector<EntityWordRow> links;
    {
        rsKeywordRange rows(db);
        try {
            rows.openForwardOnly(query::AllKeywordRanges);
        } catch (const dao::Error&) {
            report.ReportError("Failed to open tblKeywordRange");
            return false;
        }
        try {
            links = readRest(rows);
        } catch (const std::bad_alloc&) {
            report.ReportError("Failed to alloc memory for range keywords");
            return false;
        }
    }
    const KeywordArrays& keywords = work.keywords;
    const auto byEntity = [](const EntityWordRow& a, const EntityWordRow& b) { return a.EntityID < b.EntityID; };
    // In the query's order already; kept so (stable) should a key read as
    // a number sort otherwise in the file.
    std::stable_sort(links.begin(), links.end(), byEntity);
    for (CategoryRecord& category : work.categories) {
        const auto [first, last] =
            std::equal_range(links.begin(), links.end(), EntityWordRow{category.RangeID, 0}, byEntity);
        try {
            for (auto row = first; row != last; ++row) {
                const std::ptrdiff_t i = keywords.findWordId(row->WordID);
                if (i < 0)
                    continue;  // a link to a word the dictionary no longer has
                const auto at = static_cast<std::size_t>(i);
                const std::int32_t flags = keywords.flags[at];
                WordSection& section = (flags & wordtype::Area)      ? category.words.area
                                       : (flags & wordtype::Product) ? category.words.nouns
                                                                     : category.words.other;
                section.add(keywords.wordNums[at], row->WordID);
            }
        } catch (const std::bad_alloc&) {
            report.ReportError("Failed to alloc memory for range keywords");
            return false;
        }
    }
    return true;
}

// The rows of tblMaterialForRange and tblMaterialKwds, each table read
// whole the first time a component asks (one query and one lock of the
// file, not one per component and choice).
struct MaterialRows {
    std::optional<std::vector<MaterialForRangeRow>> choices;  // by category and component, else in table order
    std::optional<std::vector<EntityWordRow>> keywords;       // by EntityID, then WordID
};

// The keywords of every material offered for a component in a category:
// the choices in the order of the table, each choice's keywords in the
// order of their key, as the queries of one category and one choice give
// them.
std::optional<std::vector<std::int32_t>> materialWords(dao::Database& db, const KeywordArrays& keywords,
                                                       std::int32_t rangeId, std::int32_t componentId,
                                                       MaterialRows& material, BuildReport& report)
{
    const auto byChoice = [](const MaterialForRangeRow& a, const MaterialForRangeRow& b) {
        return a.RangeID != b.RangeID ? a.RangeID < b.RangeID : a.ComponentID < b.ComponentID;
    };
    const auto byEntity = [](const EntityWordRow& a, const EntityWordRow& b) { return a.EntityID < b.EntityID; };
    if (!material.choices) {
        rsMaterialForRange rows(db);
        try {
            rows.openForwardOnly(query::AllMaterialForRange);
        } catch (const dao::Error&) {
            report.ReportError("Failed to Open tblMaterialForRange");
            return std::nullopt;
        }
        material.choices = readRest(rows);
        std::stable_sort(material.choices->begin(), material.choices->end(), byChoice);
    }
    std::vector<std::int32_t> words;
    const auto [first, last] = std::equal_range(material.choices->begin(), material.choices->end(),
                                                MaterialForRangeRow{rangeId, 0, componentId, 0}, byChoice);
    for (auto choice = first; choice != last; ++choice) {
        if (!material.keywords) {
            rsKeywordDescribes rows(db);
            try {
                rows.openForwardOnly(query::AllMaterialKwds);
            } catch (const dao::Error&) {
                report.ReportError("Failed to Open tblMaterialKwds");
                return std::nullopt;
            }
            material.keywords = readRest(rows);
            std::stable_sort(material.keywords->begin(), material.keywords->end(), byEntity);
        }
        const auto [from, to] = std::equal_range(material.keywords->begin(), material.keywords->end(),
                                                 EntityWordRow{choice->ChoiceID, 0}, byEntity);
        for (auto row = from; row != to; ++row) {
            const std::ptrdiff_t i = keywords.findWordId(row->WordID);
            if (i < 0) {
                report.ReportError("Lost Material Keyword in Dictionary Tables");
                return std::nullopt;
            }
            if (words.size() >= MaxMaterialWords) {
                report.ReportError("More than 1000 Material Keywords for a Component");
                return std::nullopt;
            }
            words.push_back(keywords.wordNums[static_cast<std::size_t>(i)]);
        }
    }
    return words;
}

// The component word and the descriptive words of a component: its material
// words, then its keywords other than the one Component word (`rows`, its
// rows of tblComponentKeywords). A component without keyword rows keeps
// neither. False after a reported failure.
bool loadComponentWords(const KeywordArrays& keywords, std::span<const ComponentKeywordsRow> rows,
                        ComponentRecord& component, std::vector<std::int32_t> materials, BuildReport& report)
{
    if (rows.empty())
        return true;
    // Room for the material words and every row but the one Component word:
    // rows without a Component word overflow it.
    const std::size_t capacity = materials.size() + rows.size() - 1;
    try {
        component.words = std::move(materials);
        component.words.reserve(capacity);
    } catch (const std::bad_alloc&) {
        report.ReportError("Out of memory for Category Components keywords");
        return false;
    }
    bool haveComponentWord = false;
    for (const ComponentKeywordsRow& row : rows) {
        const std::ptrdiff_t i = keywords.findWordId(row.WordID);
        if (i < 0) {
            report.ReportError("Lost Component Keyword in Dictionary Tables");
            return false;
        }
        const auto at = static_cast<std::size_t>(i);
        if (keywords.flags[at] & wordtype::Component) {
            if (haveComponentWord) {
                report.ReportError("More Than One Component Word on Component");
                return false;
            }
            haveComponentWord = true;
            component.componentWord = keywords.wordNums[at];
        } else {
            if (component.words.size() >= capacity) {
                report.ReportError("No Component Word for Component");
                return false;
            }
            component.words.push_back(keywords.wordNums[at]);
        }
    }
    return true;
}

// Each category's components from tblComponentRange. False after a reported
// failure.
bool loadComponents(dao::Database& db, BuildWork& work, BuildReport& report)
{
    rsComponentRange rs(db);
    try {
        rs.openForwardOnly(query::ComponentRange);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblComponentRange");
        return false;
    }
    // Read whole first: the walk reports its progress.
    const std::vector<ComponentRangeRow> all = readRest(rs);
    rs.close();
    std::vector<std::string> skipped;  // named after the walk
    std::optional<std::vector<ComponentKeywordsRow>> keywordRows;  // read at the first component
    const auto byComponent = [](const ComponentKeywordsRow& a, const ComponentKeywordsRow& b) {
        return a.EntityID != b.EntityID ? a.EntityID < b.EntityID : a.ComponentID < b.ComponentID;
    };
    MaterialRows material;
    std::size_t at = 0;
    for (const ComponentRangeRow& row : all) {
        if (const std::size_t before = at; !advanceTo(work, at, row.RangeID, report)) {
            at = before;
            skipped.push_back("Skipped tblComponentRange (RangeID " + std::to_string(row.RangeID) +
                              "): category " + std::to_string(row.RangeID) + " is not in the build");
            continue;
        }
        CategoryRecord& category = work.categories[at];
        try {
            category.components.push_back(ComponentRecord{row.ComponentID, 0, {}});
        } catch (const std::bad_alloc&) {
            report.ReportError("Out of memory for Category Components");
            return false;
        }
        auto materials = materialWords(db, work.keywords, category.RangeID, row.ComponentID, material, report);
        if (!materials)
            return false;
        if (!keywordRows) {
            // Every component's keyword rows in one read (not a query and a
            // lock of the file per component), in the order of the query of
            // one component (its key).
            rsComponentKeywords rows(db);
            try {
                rows.openForwardOnly(query::AllComponentKeywords);
            } catch (const dao::Error&) {
                report.ReportError("Failed to open tblComponentKeywords");
                return false;
            }
            try {
                keywordRows = readRest(rows);
            } catch (const std::bad_alloc&) {
                report.ReportError("Out of memory for Category Components keywords");
                return false;
            }
            std::stable_sort(keywordRows->begin(), keywordRows->end(), byComponent);
        }
        const auto [first, last] = std::equal_range(keywordRows->begin(), keywordRows->end(),
                                                    ComponentKeywordsRow{category.RangeID, row.ComponentID, 0},
                                                    byComponent);
        if (!loadComponentWords(work.keywords, std::span<const ComponentKeywordsRow>(first, last),
                                category.components.back(), std::move(*materials), report))
            return false;
    }
    for (const std::string& text : skipped)
        report.ReportSkipped(text);
    return true;
}

// One group of TblRangeCompStyle rows (one category, one component).
struct DescriptionGroup {
    std::size_t category = 0;
    std::int32_t RangeID = 0;
    std::int32_t ComponentID = 0;
    std::vector<std::int32_t> words;
};

bool storeGroup(BuildWork& work, const DescriptionGroup& group, BuildReport& report, std::string_view recordText,
                std::string_view wordsText)
{
    if (group.words.empty())
        return true;
    ComponentDescription description{group.ComponentID, {}};
    try {
        description.words = group.words;
    } catch (const std::bad_alloc&) {
        report.ReportError(wordsText);
        return false;
    }
    try {
        work.categories[group.category].descriptions.push_back(std::move(description));
    } catch (const std::bad_alloc&) {
        report.ReportError(recordText);
        return false;
    }
    return true;
}

// Each category's descriptive words per component. False after a reported
// failure.
bool loadComponentDescriptions(dao::Database& db, BuildWork& work, BuildReport& report)
{
    rsRangeCompStyle rs(db);
    try {
        rs.openForwardOnly(query::RangeCompStyle);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblRangeCompStyle");
        return false;
    }
    // Read whole first: the walk reports its progress.
    const std::vector<RangeCompStyleRow> all = readRest(rs);
    rs.close();
    std::vector<std::string> skipped;  // named after the walk
    std::size_t at = 0;
    std::optional<DescriptionGroup> group;
    std::int32_t skippedRange = 0;  // the category whose rows are left out
    for (const RangeCompStyleRow& row : all) {
        if (!group || group->RangeID != row.RangeID || group->ComponentID != row.ComponentID) {
            if (group && !storeGroup(work, *group, report, "Out of memory Category Component Desciprive words",
                                     "Out of memory Category Comp Descriptive words"))
                return false;
            if (const std::size_t before = at; !advanceTo(work, at, row.RangeID, report)) {
                at = before;
                group.reset();
                if (skippedRange != row.RangeID)
                    skipped.push_back("Skipped TblRangeCompStyle (RangeID " + std::to_string(row.RangeID) +
                                      "): category " + std::to_string(row.RangeID) + " is not in the build");
                skippedRange = row.RangeID;
                continue;
            }
            group = DescriptionGroup{at, row.RangeID, row.ComponentID, {}};
        }
        if (group->words.size() >= MaxDescriptionWords) {
            report.ReportError("More Than 25 Descriptive Words for a Component in Category Component Desc.");
            return false;
        }
        const std::ptrdiff_t i = work.keywords.findWordId(row.WordID);
        if (i < 0) {
            report.ReportError("Lost Component Category Comp. Desc. Word in Dictionary Tables");
            return false;
        }
        group->words.push_back(work.keywords.wordNums[static_cast<std::size_t>(i)]);
    }
    for (const std::string& text : skipped)
        report.ReportSkipped(text);
    return !group || storeGroup(work, *group, report, "Out of memory Category Comp Desc. words",
                                "Out of memory Category Comp. Desc. words");
}

}  // namespace

std::string OrphanCategoryText(dao::Database& db, std::int32_t RangeID, std::int32_t ParentID)
{
    std::string name;
    try {
        dao::Recordset rs = db.openRecordset("SELECT Description FROM tblSubRange WHERE RangeID = ?",
                                              {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
        if (!rs.eof() && !rs.isNull("Description"))
            name = rs.field("Description").toText();
    } catch (const dao::Error&) {
        // The id alone names the category.
    }
    std::string text = "Skipped tblSubRange ";
    if (!name.empty())
        text += "\"" + name + "\" ";
    return text + "(RangeID " + std::to_string(RangeID) + "): its parent category " + std::to_string(ParentID) +
           " is not in tblSubRange";
}

void setUpCategories(dao::Database& db, BuildWork& work, BuildReport& report)
{
    if (loadCategoryRecords(db, work, report) && loadComponents(db, work, report))
        loadComponentDescriptions(db, work, report);
}

}  // namespace orv::seekmill
