#pragma once

#include <cstdint>
#include <string>

#include "authoring/cad/commandpump.h"

namespace orv::cad {

// The members of the automation interface that keep a model's snap geometry:
// orientation points (tblModelOrient), snap points (tblModelPoints) and snap
// lines (tblModelLines). Rows are written for the current item
// (ItemProductID) and read for the model item (CadModelProductID); the
// server stores what the client gives and checks no geometry.
//
// The cursors CadPointsRs, CadLinesRs and CadDestRs (core::cadLink()) are
// process-wide dynasets, opened by SetUpPoints, SetUpLines and GetDestPoints
// and never rewound; rows come in the database's order.
//
// Every member but GetLinePointFromUser traps its errors: a box (OK, no
// title) "<member> <description> <number>", then its neutral answer (0,
// "ERROR", "", or -1 in both of GetLineData's values). What was done before
// the failure stays done. Flags are 1 and 0. Names and letters from the
// client reach the queries as bound values.
//
// ClearPoints, SaveOrient, SavePoint and SaveLine have committed what they
// report when they return (ClearPoints one commit per table, each save one
// commit): a change that cannot be committed (another process holds the
// file past the member's deadline, see DataInterfaceService) ends in the
// member's trap and is not stored. While another process holds the file the
// service runs them again from the event loop rather than letting them wait
// inside a statement: each changes nothing before its commits, and a
// ClearPoints run again deletes again what a run before may have deleted.
// MoveNextPoint, MoveNextLine and GetNextDest move their cursor and are run
// once: they wait the ordinary way, bounded by the deadline.
//
// A ClearPoints that fails leaves the item's old model stored (all of it or
// the tables not yet cleared), and the client, which gets no result from
// it, would store the new model beside the old one. So from then on every
// SaveOrient, SavePoint and SaveLine for that item (catalogue file and
// ItemProductID) stores nothing and answers 0 after the box
// "<member> The old model of this item is still stored: ClearPoints could
// not remove it. <number of the clear's failure>", until a ClearPoints for
// the item succeeds. The mark lives in this process only: a restart of the
// program forgets it (the rows stored before the restart stay as they
// are).

// A point or orientation point as the client passes it.
struct SnapPoint {
    double Px = 0, Py = 0, Pz = 0;
    double Vx = 0, Vy = 0, Vz = 0;
    double R = 0;
};
struct SnapLine {
    double Sx = 0, Sy = 0, Sz = 0;
    double Ex = 0, Ey = 0, Ez = 0;
};

// Deletes the current item's rows of tblModelPoints, tblModelLines and
// tblModelOrient, in that order; marks the item when that fails, ends the
// mark when it succeeds.
void ClearPoints();

// The description of a save's refusal while the item's old model could not
// be cleared.
inline constexpr const char* OldModelStoredText =
    "The old model of this item is still stored: ClearPoints could not remove it.";
// The new row's engine-given PointID / LineID; 0 after a failure (no row).
std::int32_t SaveOrient(const std::string& PntAbbrev, const SnapPoint& p);
std::int32_t SavePoint(const std::string& PntAbbrev, const SnapPoint& p, std::int32_t OrientID);
std::int32_t SaveLine(const std::string& LineAbbrev, const SnapLine& l, std::int32_t OrientID);

// Opens the cursor on the model item's rows: 1 when it has any.
std::int16_t SetUpPoints();
std::int16_t SetUpLines();
// Moves the cursor on: 1 on a row, 0 past the last (and after the message
// when it was already past).
std::int16_t MoveNextPoint();
std::int16_t MoveNextLine();
// The cursor's row into the arguments (in the field order; those copied
// before a failure stay) and its name; "ERROR" past the end.
std::string GetPoint(SnapPoint& p, std::int32_t& Orient);
std::string GetLine(SnapLine& l, std::int32_t& Orient);
// The orientation point of that PointID, of whatever item; "ERROR" with the
// arguments untouched (no message) when there is none.
std::string GetOrientPoint(SnapPoint& p, std::int32_t Orient);

// The left-hand name of the first mirror row whose right-hand name is
// `Name`: in tblPointMirror when PorL is exactly "P", else in tblLineMirror;
// "" when none.
std::string GetMirroredName(const std::string& Name, const std::string& PorL);
// Opens CadDestRs on the snap rules from `FromPoint` of source type PorL.
void GetDestPoints(const std::string& FromPoint, const std::string& PorL);
// The next destination's name with SnapType = its SnapFlags and Pflag 1 for
// a point ("P" exactly), else 0; at the end "" with both unchanged.
std::string GetNextDest(std::int16_t& SnapType, std::int16_t& Pflag);
// The fixed-point data of a line: LineType 2 gives FirsOffset and Interval,
// another type -1 and -1; no row: "Lost Line Data for <Name>" (titled "Get
// Line Data For Snaps") and -1, -1.
void GetLineData(const std::string& Name, double& Offset, double& Interval);
// The Insert Point dialog's answer (no trap of its own).
double GetLinePointFromUser(CadLinkHost& host, const std::string& Prompt, double Offset, double Interval,
                            double length);

}  // namespace orv::cad
