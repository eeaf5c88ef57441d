#pragma once

#include <cstdint>
#include <string>

#include "authoring/cad/commandpump.h"

namespace orv::cad {

// The data members of the automation interface that hand the client one
// current value a window or lookup has prepared (the item, block, material,
// view and snap values). Each reads its value when called; none caches.
//
// Failure form: a box (OK, no title) with the member's name, " Error ",
// the description and the number ("GetProdName error " in lower case),
// then the neutral answer: "" for a text, 0 for a number, 1 for GetZf.
// GetSmallSx, GetSmallSy, GetLargeSx, GetLargeSy, GetSnapName,
// GetOrientFor, GetTgaOpt and RDSnapOption have no handler: a failure
// throws to the caller (the service answers it as an error reply).
//
// A double that is not a finite number (NaN, infinity) is unreadable:
// "Overflow" 6.

std::string getCompId();
std::int16_t getCompNum(CadLinkHost& host);
std::int16_t RDMatType(CadLinkHost& host);
double getMatX(CadLinkHost& host);
double getMatY(CadLinkHost& host);
std::string getMatName(CadLinkHost& host);
std::int16_t RDMatR(CadLinkHost& host);
std::int16_t RDMatG(CadLinkHost& host);
std::int16_t RDMatB(CadLinkHost& host);
std::string GetProdName();
std::string GetBlockName();
// CadDrawingFile when a file of that name exists, else "".
std::string GetLoadFileName();
std::string GetBlockFileName();
// CadBlockName = Name, then the Apply To Drawing window records the
// component drawing; 100.
std::int16_t CompInBlock(CadLinkHost& host, const std::string& Name);
std::string GetDir();
// The main window's "txt_X" (Y, Z) as a number.
double Get_X(CadLinkHost& host);
double Get_Y(CadLinkHost& host);
double Get_Z(CadLinkHost& host);
std::int16_t GetOption();
std::string GetJunkName();
double GetVpx();
double GetVpy();
double GetVpz();
double GetZf();
std::int16_t GetSmallSx();
std::int16_t GetSmallSy();
std::int16_t GetLargeSx();
std::int16_t GetLargeSy();
void CheckSetMap(CadLinkHost& host, std::int16_t Comp);
// The component's default material becomes the current material;
// "SetUpMapForComp: Failed to  Read Default Material" when it has none.
void SetUpMapForComp(CadLinkHost& host, std::int16_t Comp);
// The Apply To Drawing window's snap choices: the snap name with its number
// extension (CadSnapName) and the orientation reference of the chosen point
// (CadPointOrient).
std::string GetSnapName();
std::string GetOrientFor();
std::int16_t GetTgaOpt(CadLinkHost& host);
std::int16_t RDSnapOption();

}  // namespace orv::cad
