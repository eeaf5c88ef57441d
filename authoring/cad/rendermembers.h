#pragma once

#include <cstdint>
#include <string>

#include "authoring/cad/commandpump.h"
#include "authoring/cad/materialsread.h"

namespace orv::cad {

// The members of the automation interface that exchange a material's render
// data with the client by material name (through materialsread.h) and tie
// drawing names to the current item's components.
//
// Found flags are 1 and 0. The get and put members trap their errors: a box
// "<member> Error <description><number>", then 0 ("" from GetFileForMat), and
// a put member stores nothing more. CompMatCheck's box is "CompMatCheck " +
// description. GetSelCompName and DoShowXdata have no trap.
//
// A put member has no result, so the client cannot see that its write
// failed. It waits for a row another process holds in edit, or for a
// process that holds the file, as long as the call may wait (see
// DataInterfaceService); when the write still fails its box says what was
// not stored: "<member> Error <what> was not stored. <description><number>"
// with <what> "Colour part <Part> of <Matname>", "Map type <mattype> of
// <Matname>" or "The finish of <Matname>". From then on the get member of
// that data (the material's name letter case aside, in that catalogue file)
// answers 0 with its arguments untouched after the box "<get member> Error
// <what> was not stored: <put member> failed. <number>", rather than the
// value the catalogue still holds, until a put of that data succeeds. The
// mark lives in this process only. A put whose material is missing stores
// nothing and marks nothing (its box names the material).
//
// The in-out arguments travel in the structs of materialsread.h: a member
// leaves what it does not set as the client passed it.

// 1 with the part's colour and weight (CadMatMapX becomes 1); 0 with the
// arguments untouched when the material or part is missing.
std::int16_t GetColourPart(CadLinkHost& host, const std::string& Matname, std::int16_t Part, ColourPart& colour);

// 1 with the map part (CadMatMapFile = FileName + ".bmp"/".gif"/".jpg";
// another FileType shows "Unknown BitMap type <n>" and leaves it without
// extension; CadMatMapX = ImgX for map type 1). Without a row: 0 with Mix 0,
// MirrorTile 0, scales 1, offsets 0, the size and CadMatMapFile kept.
// Without the material: 0, nothing changed. `part.FileName` and
// `part.FileType` are not answered.
std::int16_t GetMaterialPart(CadLinkHost& host, const std::string& Matname, std::int16_t mattype, MaterialPart& part);

// CadMatMapFile.
std::string GetFileForMat();

std::int16_t GetMaterialFinish(const std::string& Matname, MaterialFinish& finish);

// Without the material: "<member> Failed To Get ID for <Matname>".
void PutColourPart(const std::string& Matname, std::int16_t Part, const ColourPart& colour);
void PutMaterialPart(const std::string& Matname, std::int16_t mattype, const MaterialPart& part);
void PutMaterialFinish(const std::string& Matname, const MaterialFinish& finish);

// The current item's component whose name ends the drawing name (cut at its
// first "{"), letter case aside, trying the components in ascending order
// of name: that name upper-cased; "" when none ends it. An item without
// components: "Lost Component Record" and "".
std::string CompMatCheck(const std::string& compname);

// The component selected in the Apply To Drawing window; "" when none.
std::string GetSelCompName(CadLinkHost& host);
// Shows a component's name and number read from the drawing there.
void DoShowXdata(CadLinkHost& host, const std::string& compname, std::int16_t Compnum);

}  // namespace orv::cad
