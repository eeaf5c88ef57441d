#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cad {

// The members of the CAD automation interface, one row each, in slot
// order. The bus adaptor and its introspection are generated from this
// table alone: a member takes its in and in-out arguments in their order
// and answers its result (when it has one), then every in-out argument.
//
// Parameter text: "name type" items joined by ", ", an in-out parameter
// marked with a leading "&". Types are D-Bus codes: n a 16-bit integer, i a
// 32-bit integer, d a double, s a string.
struct MemberRow {
    int slot;
    std::uint32_t dispid;
    const char* name;
    const char* params;
    const char* result;  // "" none
};

inline constexpr MemberRow DataInterfaceMembers[] = {
    {0, 0x60030000, "GetInsert", "", "n"},
    {1, 0x60030001, "ReportBlock", "Bname s", ""},
    {2, 0x60030002, "CheckMap", "", "n"},
    {3, 0x60030004, "DoUnload", "", ""},
    {4, 0x60030005, "getCompId", "", "s"},
    {5, 0x60030006, "getCompNum", "", "n"},
    {6, 0x60030007, "RDMatType", "", "n"},
    {7, 0x60030008, "getMatX", "", "d"},
    {8, 0x60030009, "getMatY", "", "d"},
    {9, 0x6003000A, "getMatName", "", "s"},
    {10, 0x6003000B, "RDMatR", "", "n"},
    {11, 0x6003000C, "RDMatG", "", "n"},
    {12, 0x6003000D, "RDMatB", "", "n"},
    {13, 0x6003000E, "GetProdName", "", "s"},
    {14, 0x6003000F, "GetBlockName", "", "s"},
    {15, 0x60030010, "GetLoadFileName", "", "s"},
    {16, 0x60030011, "GetBlockFileName", "", "s"},
    {17, 0x60030012, "CompInBlock", "&Name s", "n"},
    {18, 0x60030013, "GetDir", "", "s"},
    {19, 0x60030014, "Get_X", "", "d"},
    {20, 0x60030015, "Get_Y", "", "d"},
    {21, 0x60030016, "Get_Z", "", "d"},
    {22, 0x60030017, "GetOption", "", "n"},
    {23, 0x60030018, "SetInsertPoint", "&Aindex n, &Aval d", ""},
    {24, 0x60030019, "SetInsertName", "Bname s", ""},
    {25, 0x6003001A, "SetInsertChoiceID", "ChoiceId i", ""},
    {26, 0x6003001B, "CreateInsertRecord", "", ""},
    {27, 0x6003001C, "CreateInsertProduct", "", ""},
    {28, 0x6003001D, "SetUpInsert", "", ""},
    {29, 0x60030021, "GetInsertPoint", "&Aindex n", "d"},
    {30, 0x60030022, "GetBuildFilename", "", "s"},
    {31, 0x60030023, "GetBuildBlockName", "", "s"},
    {32, 0x60030024, "GetJunkName", "", "s"},
    {33, 0x60030025, "MoveNextComp", "", "n"},
    {34, 0x60030026, "NewDrawing", "", ""},
    {35, 0x60030027, "RestartLink", "", ""},
    {36, 0x60030029, "GetVpx", "", "d"},
    {37, 0x6003002A, "GetVpy", "", "d"},
    {38, 0x6003002B, "GetVpz", "", "d"},
    {39, 0x6003002C, "GetZf", "", "d"},
    {40, 0x6003002D, "GetSmallSx", "", "n"},
    {41, 0x6003002E, "GetSmallSy", "", "n"},
    {42, 0x6003002F, "GetLargeSx", "", "n"},
    {43, 0x60030030, "GetLargeSy", "", "n"},
    {44, 0x60030031, "CheckSetMap", "&Comp n", ""},
    {45, 0x60030032, "SetUpMapForComp", "&Comp n", ""},
    {46, 0x60030033, "GetSnapName", "", "s"},
    {47, 0x60030034, "GetOrientFor", "", "s"},
    {48, 0x60030035, "ClearPoints", "", ""},
    {49, 0x60030036, "SaveOrient", "PntAbbrev s, Px d, Py d, Pz d, Vx d, Vy d, Vz d, R d", "i"},
    {50, 0x60030037, "SavePoint", "PntAbbrev s, Px d, Py d, Pz d, Vx d, Vy d, Vz d, R d, OrientID i", "i"},
    {51, 0x60030038, "SaveLine", "LineAbbrev s, Sx d, Sy d, Sz d, Ex d, Ey d, Ez d, OrientID i", "i"},
    {52, 0x60030039, "SetUpPoints", "", "n"},
    {53, 0x6003003A, "MoveNextPoint", "", "n"},
    {54, 0x6003003B, "GetPoint", "&Px d, &Py d, &Pz d, &Vx d, &Vy d, &Vz d, &R d, &Orient i", "s"},
    {55, 0x6003003C, "SetUpLines", "", "n"},
    {56, 0x6003003D, "MoveNextLine", "", "n"},
    {57, 0x6003003E, "GetLine", "&Sx d, &Sy d, &Sz d, &Ex d, &Ey d, &Ez d, &Orient i", "s"},
    {58, 0x6003003F, "GetOrientPoint", "&Px d, &Py d, &Pz d, &Vx d, &Vy d, &Vz d, &R d, Orient i", "s"},
    {59, 0x60030040, "GetColourPart", "Matname s, Part n, &Red n, &Green n, &Blue n, &weight d", "n"},
    {60, 0x60030041, "GetMaterialPart",
     "Matname s, mattype n, &Matx i, &maty i, &Mix d, &MirrorTile n, &Uscale d, &Vscale d, &Uoffset d, &Voffset d",
     "n"},
    {61, 0x60030042, "GetFileForMat", "", "s"},
    {62, 0x60030043, "GetMaterialFinish", "Matname s, &Refraction d, &Transparency d, &Roughness d", "n"},
    {63, 0x60030044, "PutColourPart", "Matname s, Part n, Red n, Green n, Blue n, weight d", ""},
    {64, 0x60030045, "PutMaterialPart",
     "Matname s, mattype n, FileName s, Matx i, maty i, Mix d, MirrorTile n, Uscale d, Vscale d, Uoffset d, "
     "Voffset d",
     ""},
    {65, 0x60030046, "PutMaterialFinish", "Matname s, Refraction d, Transparency d, Roughness d", ""},
    {66, 0x60030047, "CompMatCheck", "compname s", "s"},
    {67, 0x60030048, "GetSelCompName", "", "s"},
    {68, 0x60030049, "DoShowXdata", "compname s, &Compnum n", ""},
    {69, 0x6003004A, "GetAcadVersion", "&Ver n", ""},
    {70, 0x6003004B, "GetTgaOpt", "", "n"},
    {71, 0x6003004C, "GetMirroredName", "Name s, PorL s", "s"},
    {72, 0x6003004D, "GetDestPoints", "FromPoint s, PorL s", ""},
    {73, 0x6003004E, "GetNextDest", "&SnapType n, &Pflag n", "s"},
    {74, 0x6003004F, "GetLineData", "Name s, &Offset d, &Interval d", ""},
    {75, 0x60030050, "GetLinePointFromUser", "Prompt s, Offset d, Interval d, length d", "d"},
    {76, 0x60030051, "GetProdCompDbName", "", "s"},
    {77, 0x60030052, "GetProdCompChoiceId", "", "i"},
    {78, 0x60030053, "GetInsertProductID", "", "i"},
    {79, 0x60030054, "MoveNextProduct", "", "n"},
    {80, 0x60030055, "GetCompsForInsertProduct", "ProductID i", "n"},
    {81, 0x60030056, "GetProdsForInsertProduct", "ChoiceId i", "n"},
    {82, 0x60030057, "SetUpProductInsert", "", ""},
    {83, 0x60030058, "RDSnapOption", "", "n"},
};

// One parameter of a member, parsed from its row.
struct MemberParam {
    std::string name;
    char type;    // 'n', 'i', 'd' or 's'
    bool inOut;
};

std::vector<MemberParam> memberParams(const MemberRow& row);

// The row of the member with that name (exact spelling), or nullptr.
const MemberRow* findMember(std::string_view name);

// The D-Bus signature of what a member takes: its in and in-out arguments
// in order ("snnnnd" for GetColourPart).
std::string inSignature(const MemberRow& row);
// The D-Bus signature of what it answers: its result, then its in-out
// arguments.
std::string outSignature(const MemberRow& row);

// The introspection of the interface `interfaceName` with every member of
// the table (an <interface> element, as D-Bus introspection writes it).
std::string interfaceIntrospection(std::string_view interfaceName);

}  // namespace orv::cad
