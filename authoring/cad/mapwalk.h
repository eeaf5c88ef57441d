#pragma once

// The map walk's view of the component drawings (tblCompDrawings) and its
// marks. The walk (mapcheck, commandpump.h) hands every drawing whose MapFlg
// is 0 to the CAD program once and marks it mapped (MapFlg 1).
//
// Invariants:
//  (1) The drawing table is read once per stretch of the walk, in one
//      statement, into memory; a file missing from that read is looked up in
//      the database.
//  (2) A drawing marked in this walk is never handed over again in it,
//      whether or not its mark is written yet.
//  (3) Marks are written in batches of at most MapMarksPerBatch, each batch
//      one transaction: a kill leaves every batch whole or absent. A mark
//      not yet written is lost with the process; its drawing is handed over
//      again by the next walk, and nothing is marked that was not handed
//      over.
//  (4) EndMapWalk writes what is pending and forgets the read: the pump
//      calls it whenever the walk ends, fails, or the link waits for the
//      author, so nobody else ever reads a mark that is still pending or the
//      walk a row the author has changed since.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::cad {

inline constexpr std::size_t MapMarksPerBatch = 256;

// A component drawing as the walk sees it.
struct WalkDrawing {
    std::optional<std::int32_t> RangeID;  // a category drawing (RangeFl 0); nothing for a catalogue-wide one
    bool mapped = false;                  // MapFlg not 0, or marked in this walk
};

// The drawing of a file name (letter case aside, as tblCompDrawings.File
// compares; the first row of that name), or nothing when there is none.
// Reads the table on the first call of a stretch (core::catDb()).
std::optional<WalkDrawing> FindWalkDrawing(std::string_view file);

// The local path of a drawing found by FindWalkDrawing, as
// GetCompDrawingPath gives it; each category's directory is read once per
// stretch.
std::string WalkDrawingPath(std::string_view file, const WalkDrawing& drawing);

// Marks the drawing of `file` mapped. Writes the pending batch when it is
// full. Database errors are thrown (dao::Error); the batch is then lost as a
// whole.
void MarkWalkDrawing(std::string_view file);

// Writes the pending marks (one transaction) and forgets the read. A no-op
// when no walk has started. Database errors are thrown after the walk's
// state has been dropped.
void EndMapWalk();

// Marks waiting to be written (for tests).
std::size_t PendingMapMarks();

}  // namespace orv::cad
