/*
 * Gives tests a fresh TestDatabase whose keyword list holds a small furniture vocabulary, with
 * named word numbers that tests can compare results against.
 */
#pragma once

// The dictionary of the engine's tests beside the system words.

#include "viewer/search/tests/testdatabase.h"

namespace orv::viewer::search::testing {

namespace w {
inline constexpr std::int32_t chair = 100, kitchen = 101, office = 102, dining = 103, diningTable = 104,
                              shelf = 105, lorry = 106, box = 107, trolley = 108, clock = 109, red = 110,
                              blue = 111, antiqueStyle = 113, antiqueLook = 114, legs = 120, arms = 121,
                              oak = 122, garden = 123;
}

inline TestDatabase vocabulary()
{
    TestDatabase db;
    // Added at the end, so keywords that a new TestDatabase already holds stay in place. "antique"
    // goes in twice, as 113 with flag 8 and as 114 with flag 16, so one text stands for two words.
    db.keywords.insert(db.keywords.end(),
                       {{w::chair, 2, "chair"}, {w::kitchen, 1, "kitchen"}, {w::office, 1, "office"},
                        {w::garden, 1, "garden"}, {w::dining, 4096, "dining"},
                        {w::diningTable, 2, "dining table"}, {w::shelf, 2, "shelf"}, {w::lorry, 2, "lorry"},
                        {w::box, 2, "box"}, {w::trolley, 2, "trolley"}, {w::clock, 2, "clock"},
                        {w::red, 8, "red"}, {w::blue, 8, "blue"}, {w::antiqueStyle, 8, "antique"},
                        {w::antiqueLook, 16, "antique"}, {w::legs, 4, "legs"}, {w::arms, 4, "arms"},
                        {w::oak, 8, "oak"}});
    return db;
}

}  // namespace orv::viewer::search::testing
