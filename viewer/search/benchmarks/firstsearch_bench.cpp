// The viewer's start on a published catalogue and its first search, each in
// a process of its own (as a customer starts the viewer: no file's digest
// known yet), on a generated catalogue of the search benchmark's sample.
//
//   orv_viewer_first_search_bench make <folder> <items>   publishes it
//   orv_viewer_first_search_bench run <folder> <query>    one start, timed
//
// run prints two times in microseconds: the start (the check that the two
// folders are of one publish, the top categories, the first one's
// sub-categories and the first sub-category's items read as the viewer
// reads them at its start and first choice) and the first search
// (the search database opened, the query run, the category tables checked
// for its hits). A comparison runs the program of each build in turn, its
// runs interleaved; see README.md beside this file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/model/catalogue.h"
#include "viewer/model/listpages.h"
#include "viewer/model/searchresults.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"
#include "viewer/search/evaluation.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

int run(const std::string& folder, const std::string& query)
{
    namespace viewer = orv::viewer;
    const std::string root = folder + "/";
    const Clock::time_point start = Clock::now();
    // The viewer's check at its start that the two folders are of one
    // publish (each page read checks it again).
    if (viewer::RefusedAsMixedPublish(root))
        return std::fprintf(stderr, "the folders are of two publishes\n"), 1;
    viewer::CCatalogue catalogue;
    catalogue.root = root;
    auto top = viewer::LoadCategoryList(catalogue, nullptr);
    if (!top.ok || !top.list || top.list->GetSize() == 0)
        return std::fprintf(stderr, "no categories\n"), 1;
    auto children = viewer::LoadCategoryList(catalogue, top.list->GetAt(0));
    if (children.list && children.list->GetSize() > 0)
        viewer::LoadItemList(catalogue, *children.list->GetAt(0));
    const Clock::time_point started = Clock::now();

    viewer::search::SearchDatabaseCache cache;
    const viewer::search::SearchDatabase* db = cache.open(root);
    if (!db)
        return std::fprintf(stderr, "no search database: %s\n", cache.fault().c_str()), 1;
    viewer::search::SearchOutcome outcome;
    viewer::search::RunKeywordSearch(*db, query, outcome);
    std::vector<std::int32_t> ranges;
    for (const auto& hit : outcome.Items)
        ranges.push_back(hit.RangeID);
    viewer::CCategoryTables tables;
    const std::string fault = tables.Fault(root, ranges);
    const Clock::time_point searched = Clock::now();
    if (outcome.Count <= 0 || !fault.empty() || !outcome.Damage.empty())
        return std::fprintf(stderr, "the search gave no items: %s%s\n", fault.c_str(), outcome.Damage.c_str()), 1;
    std::printf("%.1f %.1f %d\n", microseconds(start, started), microseconds(started, searched), outcome.Count);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "make") {
        orv::viewer::sample::SampleShape shape;
        shape.items = std::atoi(args[2].c_str());
        orv::viewer::sample::makeSampleCatalogue(args[1], shape);
        return 0;
    }
    if (args.size() == 3 && args[0] == "run")
        return run(args[1], args[2]);
    std::fprintf(stderr, "usage: orv_viewer_first_search_bench make <folder> <items> | run <folder> <query>\n");
    return 2;
}
