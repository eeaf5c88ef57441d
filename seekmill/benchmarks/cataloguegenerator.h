#pragma once

// The one generator of catalogue databases for benchmarks and for tests
// that need a catalogue of realistic size. It writes a fresh database
// through platform/dao with the schema module's tables: a dictionary, a
// category tree, items with keywords of their own and of their categories,
// and components for a share of the items. The same shape and seed give the
// same catalogue.
//
// Dictionary: WordID 1 .. dictionary, WordNum = WordID + 100 (above the
// system words); the first `nouns` words are nouns (Product), then
// `componentWords` component words, then area and style words alternately.

#include <cstdint>
#include <string>
#include <vector>

namespace orv::dao {
class Database;
}

namespace orv::seekmill::bench {

struct CatalogueShape {
    int categories = 200;
    int depth = 3;  // levels of the category tree, 1 to 7
    int items = 100000;
    int dictionary = 2000;
    int nouns = 100;
    int componentWords = 20;
    // Per item, words of its own.
    int ownNouns = 1;
    int areaWords = 2;
    int styleWords = 2;
    // Area words each top-level category gives its items.
    int topCategoryAreaWords = 1;
    // Share of the items of Kind 1, each with `components` components.
    double componentShare = 0.1;
    int components = 2;
    std::uint32_t seed = 20261217;
};

struct GeneratedCatalogue {
    std::string databasePath;  // as given
    int items = 0;
    int keywordRows = 0;  // tblKeywordDescribes rows
};

// Creates the database at `path` (Windows form, see platform/paths) with
// the tables it fills, and fills it. Throws dao::Error.
GeneratedCatalogue generateCatalogue(const std::string& path, const CatalogueShape& shape);

// Fills an open database that already holds those tables (a blank catalogue
// database, say) in one transaction; databasePath stays empty. Its
// tblKeyword and tblCharSortOrder must be empty: the rows are written with
// fixed WordIDs and characters.
GeneratedCatalogue fillCatalogue(dao::Database& db, const CatalogueShape& shape);

// The category code of the n-th category below one parent (1 .. 1295):
// two characters, "01" .. "ZZ". A category's Structure is its parent's
// followed by "." and its own code ("01.0A"), as the list pages' category
// tree expects.
std::string categoryCode(int n);

}  // namespace orv::seekmill::bench
