/*
 * Fills a catalogue database with made-up rows in the numbers a CatalogueShape asks for.
 * generateCatalogue creates the database and its tables, then hands over to fillCatalogue, which
 * writes the dictionary, the sort characters, the category tree and the items. Later stages draw
 * from ids the earlier ones collect, so the stages cannot change places. One random generator
 * serves the tree and the items: adding or moving a single draw changes the rows after it. The
 * standard leaves the algorithms of its distributions open, so another standard library may give
 * other rows for the same seed.
 */
#include "seekmill/benchmarks/cataloguegenerator.h"

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"

namespace orv::seekmill::bench {

namespace {

// Distinct words drawn from [first, first + count).
std::vector<int> draw(std::mt19937& rng, int first, int count, int n)
{
    // A word already taken is drawn again, so the result is in drawing order, not sorted, and
    // retries stay few while n is small beside count.
    std::vector<int> out;
    if (count <= 0)
        return out;
    // Without this cap, asking for 5 words out of 3 would loop for ever once all 3 were taken.
    n = std::min(n, count);
    std::uniform_int_distribution<int> pick(first, first + count - 1);
    while (static_cast<int>(out.size()) < n) {
        const int w = pick(rng);
        if (std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(w);
    }
    return out;
}

}  // namespace

GeneratedCatalogue generateCatalogue(const std::string& path, const CatalogueShape& shape)
{
    using schema::Table;
    dao::Database db = dao::Database::create(path, dao::defaultConnect());
    for (Table t : {Table::tblKeyword, Table::tblCharSortOrder, Table::tblSubRange, Table::tblKeywordRange,
                    Table::tblKeywordDescribes, Table::tblComponentRange, Table::tblMaterialForRange,
                    Table::tblMaterialKwds, Table::tblComponentKeywords, Table::TblRangeCompStyle,
                    Table::TblProdCompStyle, Table::tblProductStyleLink, Table::tblOptions, Table::tblProduct,
                    Table::tblRangePrice, Table::tblPoductPrice, Table::tblRangeSize, Table::tblRangeDates,
                    Table::tblProductDates, Table::tblRangeXPubset})
        db.execute(schema::createText(t));
    GeneratedCatalogue made = fillCatalogue(db, shape);
    made.databasePath = path;
    return made;
}

std::string categoryCode(int n)
{
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (n < 1 || n >= 36 * 36)
        throw std::out_of_range("category code " + std::to_string(n));
    // For n = 46 the digits are 46 / 36 = 1 and 46 % 36 = 10, giving "1A".
    return {digits[n / 36], digits[n % 36]};
}

GeneratedCatalogue fillCatalogue(dao::Database& db, const CatalogueShape& shape)
{
    GeneratedCatalogue made{{}, 0, 0};
    std::mt19937 rng(shape.seed);
    dao::Transaction transaction(db);

    // Dictionary.
    const int firstComponent = shape.nouns + 1;
    // With the default shape nouns are 1 to 100, component words 101 to 120, and area and style
    // words start at 121.
    const int firstDescriptive = firstComponent + shape.componentWords;
    std::vector<int> areaWords, styleWords;
    {
        auto rs = db.openRecordset("tblKeyword");
        for (int id = 1; id <= shape.dictionary; ++id) {
            int flags = 0;
            std::string text;
            if (id < firstComponent) {
                flags = 2;
                text = "noun" + std::to_string(id);
            } else if (id < firstDescriptive) {
                flags = 4;
                text = "part" + std::to_string(id);
            } else if ((id - firstDescriptive) % 2 == 0) {
                flags = 1;
                text = "place" + std::to_string(id);
                areaWords.push_back(id);
            } else {
                flags = 8;
                text = "style" + std::to_string(id);
                styleWords.push_back(id);
            }
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("KeyWord", text);
            rs.setField("Flags", flags);
            rs.setField("WordNum", id + 100);
            rs.update();
        }
    }
    {
        auto rs = db.openRecordset("tblCharSortOrder");
        // The database compares texts without regard to case: one row per letter.
        for (int c = 32; c < 127; ++c) {
            if (c >= 'a' && c <= 'z')
                continue;
            rs.addNew();
            rs.setField("Character", std::string(1, static_cast<char>(c)));
            rs.update();
        }
    }
    // draw returns positions in areaWords, not WordIDs: the area words are every second id and so
    // form no range to draw from directly.
    const auto pickArea = [&](int n) {
        std::vector<int> out;
        for (int i : draw(rng, 0, static_cast<int>(areaWords.size()), n))
            out.push_back(areaWords[static_cast<std::size_t>(i)]);
        return out;
    };
    const auto pickStyle = [&](int n) {
        std::vector<int> out;
        for (int i : draw(rng, 0, static_cast<int>(styleWords.size()), n))
            out.push_back(styleWords[static_cast<std::size_t>(i)]);
        return out;
    };

    // Category tree: a tenth of the categories (at least one) at the top,
    // each further one below a random earlier one that is not yet at the
    // deepest level.
    const int depth = std::clamp(shape.depth, 1, 7);
    // rangeIds, levels, codes and childCounts grow together, one entry per category, so one index
    // serves all four.
    std::vector<int> rangeIds, levels, tops;
    std::vector<std::string> codes;
    std::vector<int> childCounts;
    int topCodes = 0;
    {
        auto rs = db.openRecordset("tblSubRange");
        auto words = db.openRecordset("tblKeywordRange");
        auto comps = db.openRecordset("tblComponentRange");
        auto compWords = db.openRecordset("tblComponentKeywords");
        // With a depth of 1 every category must be a top one, since the search for a parent below
        // would find none shallow enough. Otherwise 200 categories give 20 at the top, and 5 give
        // 1.
        const int topCount = depth == 1 ? shape.categories : std::max(1, shape.categories / 10);
        for (int i = 0; i < shape.categories; ++i) {
            int parent = 0, level = 1;
            std::string code;
            if (i >= topCount) {
                std::uniform_int_distribution<int> pick(0, i - 1);
                int p = pick(rng);
                // Ends because the top categories, at level 1, stay eligible; with a depth of 1
                // this branch is not reached.
                while (levels[static_cast<std::size_t>(p)] >= depth)
                    p = pick(rng);
                const auto at = static_cast<std::size_t>(p);
                parent = rangeIds[at];
                level = levels[at] + 1;
                // The count is raised first, so children are numbered from 1: the tenth child of
                // "01" gets "01.0A". A 1296th child of one parent makes categoryCode throw, before
                // anything is committed.
                code = codes[at] + "." + categoryCode(++childCounts[at]);
            } else {
                code = categoryCode(++topCodes);
            }
            rs.addNew();
            const int id = rs.field("RangeID").toInt();
            rs.setField("ParentID", parent);
            rs.setField("Structure", code);
            rs.setField("Description", "Range " + std::to_string(id));
            rs.update();
            rangeIds.push_back(id);
            levels.push_back(level);
            codes.push_back(code);
            childCounts.push_back(0);
            // Only top categories get words and components. The vectors above are extended first
            // because lower categories can be parents too.
            if (parent != 0)
                continue;
            tops.push_back(id);
            for (int w : pickArea(shape.topCategoryAreaWords)) {
                words.addNew();
                words.setField("EntityID", id);
                words.setField("WordID", w);
                words.update();
            }
            // Components 1 .. n, each with a component word and one style word.
            for (int c = 1; c <= shape.components; ++c) {
                comps.addNew();
                comps.setField("RangeID", id);
                comps.setField("ComponentID", c);
                comps.update();
                // Component words are reused in turn: with 20 of them, component 21 gets the first
                // again. 0 stands for none, and the test avoids a remainder by zero.
                const int componentWord =
                    shape.componentWords > 0 ? firstComponent + (c - 1) % shape.componentWords : 0;
                std::vector<int> cw = pickStyle(1);
                if (componentWord != 0)
                    cw.insert(cw.begin(), componentWord);
                for (int w : cw) {
                    compWords.addNew();
                    compWords.setField("EntityID", id);
                    compWords.setField("ComponentID", c);
                    compWords.setField("WordID", w);
                    compWords.update();
                }
            }
        }
    }

    // Items.
    {
        auto rs = db.openRecordset("tblProduct");
        auto words = db.openRecordset("tblKeywordDescribes");
        auto options = db.openRecordset("tblOptions");
        // Needs at least one category, as the bounds would otherwise be 0 and -1. Items may land
        // at any level of the tree.
        std::uniform_int_distribution<int> pickRange(0, static_cast<int>(rangeIds.size()) - 1);
        std::bernoulli_distribution withComponents(shape.componentShare);
        for (int i = 0; i < shape.items; ++i) {
            const bool kindOne = withComponents(rng);
            rs.addNew();
            const int id = rs.field("ProductID").toInt();
            rs.setField("RangeID", rangeIds[static_cast<std::size_t>(pickRange(rng))]);
            rs.setField("PartNo", "P" + std::to_string(id));
            rs.setField("Kind", kindOne ? 1 : 0);
            rs.update();
            // The three groups come from separate sets of ids and each draw is distinct, so no
            // item gets a word twice. By default it gets 1 + 2 + 2 = 5 rows.
            std::vector<int> own = draw(rng, 1, shape.nouns, shape.ownNouns);
            for (int w : pickArea(shape.areaWords))
                own.push_back(w);
            for (int w : pickStyle(shape.styleWords))
                own.push_back(w);
            for (int w : own) {
                words.addNew();
                words.setField("EntityID", id);
                words.setField("WordID", w);
                words.update();
                ++made.keywordRows;
            }
            // Every top category was given the same ComponentIDs, 1 to components, so these rows
            // fit whichever category the item fell into.
            if (kindOne)
                for (int c = 1; c <= shape.components; ++c) {
                    options.addNew();
                    options.setField("ProductID", id);
                    options.setField("ComponentID", c);
                    options.setField("ChoiceID", 1);
                    options.update();
                }
            ++made.items;
        }
    }
    // The blocks above have ended the life of every recordset by now. An exception on the way
    // skips this call.
    transaction.commit();
    return made;
}

}  // namespace orv::seekmill::bench
