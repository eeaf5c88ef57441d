/*
 * Connects the names of the CAD automation members to the functions that carry them out. Each
 * handler unpacks its arguments by position from a QVariantList, calls the member and hands back
 * its result, or nothing when it has none. In-out values travel in the same list: the handler
 * reads them, lets the member change them and writes them back to the same places. The positions
 * follow the parameter text in membertable.h, so a change to a row there needs the same change
 * here.
 */
#include "authoring/cad/memberhandlers.h"

#include "authoring/cad/datamembers.h"
#include "authoring/cad/insertrecords.h"
#include "authoring/cad/rendermembers.h"
#include "authoring/cad/snapmembers.h"

namespace orv::cad {

namespace {

using Handler = DataInterfaceService::Handler;

// For members with a result. fromValue takes the QVariant's type from what f returns, so an
// int16_t stays a 16-bit value, as the type n asks, and text has to pass through qs first to
// become a QString.
template <class F>
Handler answers(F f)
{
    // f is copied into the handler, which is called long after this function has returned. The
    // list goes to f by reference so that f can also change in-out arguments.
    return [f](QVariantList& args) -> std::optional<QVariant> { return QVariant::fromValue(f(args)); };
}

// For members whose row has an empty result. The nullopt says that there is no result at all,
// which differs from a result that is empty; in-out arguments can still go back through args.
template <class F>
Handler runs(F f)
{
    return [f](QVariantList& args) -> std::optional<QVariant> {
        f(args);
        return std::nullopt;
    };
}

// fromStdString reads the bytes as UTF-8 and toStdString in str writes UTF-8, so the text
// exchanged with the members has to be UTF-8 in both directions.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string str(const QVariant& v)
{
    return v.toString().toStdString();
}

// QVariant is read as an int and then narrowed, since it has no 16-bit conversion of its own. A
// number outside the 16-bit range does not survive: 40000 becomes -25536. A value that cannot be
// converted gives 0.
std::int16_t i16(const QVariant& v)
{
    return static_cast<std::int16_t>(v.toInt());
}

double dbl(const QVariant& v)
{
    return v.toDouble();
}

// The seven values of a point from args[from] on (Px .. Vz, R), and back.
SnapPoint pointFrom(const QVariantList& a, int from)
{
    // value() gives an empty QVariant for a position past the end, and that converts to 0, so a
    // short list reads as zeros. The order must stay the one pointTo writes.
    return {dbl(a.value(from)),     dbl(a.value(from + 1)), dbl(a.value(from + 2)), dbl(a.value(from + 3)),
            dbl(a.value(from + 4)), dbl(a.value(from + 5)), dbl(a.value(from + 6))};
}

void pointTo(QVariantList& a, int from, const SnapPoint& p)
{
    const double values[] = {p.Px, p.Py, p.Pz, p.Vx, p.Vy, p.Vz, p.R};
    // Unlike value(), the index operator needs the element to exist: the list must already hold
    // from + 7 entries.
    for (int k = 0; k < 7; ++k)
        a[from + k] = values[k];
}

// The six values of a line (Sx .. Ez), and back.
SnapLine lineFrom(const QVariantList& a, int from)
{
    // Read in the order in which the GetLine handler writes the six values back.
    return {dbl(a.value(from)),     dbl(a.value(from + 1)), dbl(a.value(from + 2)),
            dbl(a.value(from + 3)), dbl(a.value(from + 4)), dbl(a.value(from + 5))};
}

// A map part from args[from] on (Matx, maty, Mix, MirrorTile, Uscale,
// Vscale, Uoffset, Voffset), and back.
MaterialPart mapFrom(const QVariantList& a, int from)
{
    // FileName and FileType keep their defaults, an empty name and 0, because neither is among the
    // eight values. The PutMaterialPart handler sets the name itself.
    MaterialPart p;
    p.ImgX = a.value(from).toInt();
    p.ImgY = a.value(from + 1).toInt();
    p.Mix = dbl(a.value(from + 2));
    p.MirrorTile = i16(a.value(from + 3));
    p.Uscale = dbl(a.value(from + 4));
    p.Vscale = dbl(a.value(from + 5));
    p.Uoffset = dbl(a.value(from + 6));
    p.Voffset = dbl(a.value(from + 7));
    return p;
}

// The places mirror mapFrom, and all eight must already exist in the list. FileName and FileType
// are not written.
void mapTo(QVariantList& a, int from, const MaterialPart& p)
{
    a[from] = p.ImgX;
    a[from + 1] = p.ImgY;
    a[from + 2] = p.Mix;
    a[from + 3] = p.MirrorTile;
    a[from + 4] = p.Uscale;
    a[from + 5] = p.Vscale;
    a[from + 6] = p.Uoffset;
    a[from + 7] = p.Voffset;
}

// Takes four places, Red, Green, Blue and weight; the colours are narrowed to 16 bits and the
// weight stays a double.
ColourPart colourFrom(const QVariantList& a, int from)
{
    return {i16(a.value(from)), i16(a.value(from + 1)), i16(a.value(from + 2)), dbl(a.value(from + 3))};
}

// Takes three places in the order Refraction, Transparency, Roughness, which is also the order of
// the struct's fields.
MaterialFinish finishFrom(const QVariantList& a, int from)
{
    return {dbl(a.value(from)), dbl(a.value(from + 1)), dbl(a.value(from + 2))};
}

}  // namespace

// The names are spelled as in DataInterfaceMembers, letter case included, as findMember compares
// them exactly. GetInsert, ReportBlock, CheckMap, DoUnload, NewDrawing, RestartLink and
// GetAcadVersion get no handler here.
void addMemberHandlers(DataInterfaceService& s, CadLinkHost& host)
{
    // The handlers copy this pointer and use it at each call, so the host must live as long as
    // they can be called. Capturing the host itself by value would copy the object.
    CadLinkHost* h = &host;
    // Item, block and view data.
    s.setHandler("getCompId", answers([](QVariantList&) { return qs(getCompId()); }));
    s.setHandler("getCompNum", answers([h](QVariantList&) { return getCompNum(*h); }));
    s.setHandler("RDMatType", answers([h](QVariantList&) { return RDMatType(*h); }));
    s.setHandler("getMatX", answers([h](QVariantList&) { return getMatX(*h); }));
    s.setHandler("getMatY", answers([h](QVariantList&) { return getMatY(*h); }));
    s.setHandler("getMatName", answers([h](QVariantList&) { return qs(getMatName(*h)); }));
    s.setHandler("RDMatR", answers([h](QVariantList&) { return RDMatR(*h); }));
    s.setHandler("RDMatG", answers([h](QVariantList&) { return RDMatG(*h); }));
    s.setHandler("RDMatB", answers([h](QVariantList&) { return RDMatB(*h); }));
    s.setHandler("GetProdName", answers([](QVariantList&) { return qs(GetProdName()); }));
    s.setHandler("GetBlockName", answers([](QVariantList&) { return qs(GetBlockName()); }));
    s.setHandler("GetLoadFileName", answers([](QVariantList&) { return qs(GetLoadFileName()); }));
    s.setHandler("GetBlockFileName", answers([](QVariantList&) { return qs(GetBlockFileName()); }));
    // Name is an in-out argument in its row, but the member gets a converted copy and nothing is
    // written back, so the list keeps the value that came in.
    s.setHandler("CompInBlock", answers([h](QVariantList& a) { return CompInBlock(*h, str(a.value(0))); }));
    s.setHandler("GetDir", answers([](QVariantList&) { return qs(GetDir()); }));
    s.setHandler("Get_X", answers([h](QVariantList&) { return Get_X(*h); }));
    s.setHandler("Get_Y", answers([h](QVariantList&) { return Get_Y(*h); }));
    s.setHandler("Get_Z", answers([h](QVariantList&) { return Get_Z(*h); }));
    s.setHandler("GetOption", answers([](QVariantList&) { return GetOption(); }));
    s.setHandler("GetJunkName", answers([](QVariantList&) { return qs(GetJunkName()); }));
    s.setHandler("GetVpx", answers([](QVariantList&) { return GetVpx(); }));
    s.setHandler("GetVpy", answers([](QVariantList&) { return GetVpy(); }));
    s.setHandler("GetVpz", answers([](QVariantList&) { return GetVpz(); }));
    s.setHandler("GetZf", answers([](QVariantList&) { return GetZf(); }));
    s.setHandler("GetSmallSx", answers([](QVariantList&) { return GetSmallSx(); }));
    s.setHandler("GetSmallSy", answers([](QVariantList&) { return GetSmallSy(); }));
    s.setHandler("GetLargeSx", answers([](QVariantList&) { return GetLargeSx(); }));
    s.setHandler("GetLargeSy", answers([](QVariantList&) { return GetLargeSy(); }));
    // Comp is in-out in the rows of this member and the next, yet both read it only; it stays in
    // the list unchanged.
    s.setHandler("CheckSetMap", runs([h](QVariantList& a) { CheckSetMap(*h, i16(a.value(0))); }));
    s.setHandler("SetUpMapForComp", runs([h](QVariantList& a) { SetUpMapForComp(*h, i16(a.value(0))); }));
    s.setHandler("GetSnapName", answers([](QVariantList&) { return qs(GetSnapName()); }));
    s.setHandler("GetOrientFor", answers([](QVariantList&) { return qs(GetOrientFor()); }));
    s.setHandler("GetTgaOpt", answers([h](QVariantList&) { return GetTgaOpt(*h); }));
    s.setHandler("RDSnapOption", answers([](QVariantList&) { return RDSnapOption(); }));

    // Insert records and the insertion matrix.
    s.setHandler("SetInsertPoint",
                 runs([](QVariantList& a) { SetInsertPoint(i16(a.value(0)), a.value(1).toDouble()); }));
    s.setHandler("GetInsertPoint", answers([](QVariantList& a) { return GetInsertPoint(i16(a.value(0))); }));
    s.setHandler("SetInsertName", runs([](QVariantList& a) { SetInsertName(str(a.value(0))); }));
    // ChoiceId has type i, so it is read with toInt at its full 32 bits and not through i16.
    s.setHandler("SetInsertChoiceID", runs([](QVariantList& a) { SetInsertChoiceID(a.value(0).toInt()); }));
    s.setHandler("CreateInsertRecord", runs([](QVariantList&) { CreateInsertRecord(); }));
    s.setHandler("CreateInsertProduct", runs([](QVariantList&) { CreateInsertProduct(); }));
    s.setHandler("SetUpInsert", runs([](QVariantList&) { SetUpInsert(); }));
    s.setHandler("SetUpProductInsert", runs([](QVariantList&) { SetUpProductInsert(); }));
    s.setHandler("GetBuildFilename", answers([](QVariantList&) { return qs(GetBuildFilename()); }));
    s.setHandler("GetBuildBlockName", answers([](QVariantList&) { return qs(GetBuildBlockName()); }));
    s.setHandler("MoveNextComp", answers([](QVariantList&) { return MoveNextComp(); }));
    s.setHandler("MoveNextProduct", answers([](QVariantList&) { return MoveNextProduct(); }));
    s.setHandler("GetInsertProductID", answers([](QVariantList&) { return GetInsertProductID(); }));
    s.setHandler("GetProdCompDbName", answers([](QVariantList&) { return qs(GetProdCompDbName()); }));
    s.setHandler("GetProdCompChoiceId", answers([](QVariantList&) { return GetProdCompChoiceId(); }));
    s.setHandler("GetCompsForInsertProduct",
                 answers([](QVariantList& a) { return GetCompsForInsertProduct(a.value(0).toInt()); }));
    s.setHandler("GetProdsForInsertProduct",
                 answers([](QVariantList& a) { return GetProdsForInsertProduct(a.value(0).toInt()); }));

    // Snap geometry.
    s.setHandler("ClearPoints", runs([](QVariantList&) { ClearPoints(); }));
    // The abbreviation stands at 0 and the seven values of the point at 1 to 7.
    s.setHandler("SaveOrient", answers([](QVariantList& a) { return SaveOrient(str(a.value(0)), pointFrom(a, 1)); }));
    // The point again fills 1 to 7, which puts OrientID at 8.
    s.setHandler("SavePoint", answers([](QVariantList& a) {
                     return SavePoint(str(a.value(0)), pointFrom(a, 1), a.value(8).toInt());
                 }));
    // A line has six values, at 1 to 6, so OrientID stands one place earlier than for a point, at
    // 7.
    s.setHandler("SaveLine", answers([](QVariantList& a) {
                     return SaveLine(str(a.value(0)), lineFrom(a, 1), a.value(7).toInt());
                 }));
    s.setHandler("SetUpPoints", answers([](QVariantList&) { return SetUpPoints(); }));
    s.setHandler("MoveNextPoint", answers([](QVariantList&) { return MoveNextPoint(); }));
    s.setHandler("SetUpLines", answers([](QVariantList&) { return SetUpLines(); }));
    s.setHandler("MoveNextLine", answers([](QVariantList&) { return MoveNextLine(); }));
    s.setHandler("GetPoint", answers([](QVariantList& a) {
                     // The point starts from the caller's own values, so whatever GetPoint leaves
                     // untouched goes back as it came. Orient follows the seven values, at 7, and
                     // is written back too.
                     SnapPoint p = pointFrom(a, 0);
                     std::int32_t orient = a.value(7).toInt();
                     const std::string name = GetPoint(p, orient);
                     pointTo(a, 0, p);
                     a[7] = orient;
                     return qs(name);
                 }));
    s.setHandler("GetLine", answers([](QVariantList& a) {
                     // The same exchange as for GetPoint with one value fewer: the line is at 0 to
                     // 5 and Orient at 6.
                     SnapLine l = lineFrom(a, 0);
                     std::int32_t orient = a.value(6).toInt();
                     const std::string name = GetLine(l, orient);
                     const double values[] = {l.Sx, l.Sy, l.Sz, l.Ex, l.Ey, l.Ez};
                     for (int k = 0; k < 6; ++k)
                         a[k] = values[k];
                     a[6] = orient;
                     return qs(name);
                 }));
    s.setHandler("GetOrientPoint", answers([](QVariantList& a) {
                     SnapPoint p = pointFrom(a, 0);
                     // Orient is an input only in this member's row, so it is passed straight in
                     // and a[7] is left alone.
                     const std::string name = GetOrientPoint(p, a.value(7).toInt());
                     pointTo(a, 0, p);
                     return qs(name);
                 }));
    s.setHandler("GetMirroredName",
                 answers([](QVariantList& a) { return qs(GetMirroredName(str(a.value(0)), str(a.value(1)))); }));
    s.setHandler("GetDestPoints", runs([](QVariantList& a) { GetDestPoints(str(a.value(0)), str(a.value(1))); }));
    s.setHandler("GetNextDest", answers([](QVariantList& a) {
                     // Both arguments are in-out: they go through 16-bit locals that the member
                     // can change, and are put back after the call.
                     std::int16_t snapType = i16(a.value(0));
                     std::int16_t pflag = i16(a.value(1));
                     const std::string dest = GetNextDest(snapType, pflag);
                     a[0] = snapType;
                     a[1] = pflag;
                     return qs(dest);
                 }));
    s.setHandler("GetLineData", runs([](QVariantList& a) {
                     // The member has no result, so the changed offset and interval reach the
                     // caller only through places 1 and 2.
                     double offset = dbl(a.value(1));
                     double interval = dbl(a.value(2));
                     GetLineData(str(a.value(0)), offset, interval);
                     a[1] = offset;
                     a[2] = interval;
                 }));
    s.setHandler("GetLinePointFromUser", answers([h, &s](QVariantList& a) {
                     // The call runs inside the service's dialog(), whose return value becomes the
                     // result. The inner function holds args by reference, so it must be finished
                     // before this handler returns.
                     return s.dialog([&] {
                         return GetLinePointFromUser(*h, str(a.value(0)), dbl(a.value(1)), dbl(a.value(2)),
                                                     dbl(a.value(3)));
                     });
                 }));

    // Render materials and the item's components.
    s.setHandler("GetColourPart", answers([h](QVariantList& a) {
                     // The values are written back whatever found is; if the member leaves c
                     // alone, the caller gets its own colours and weight again.
                     ColourPart c = colourFrom(a, 2);
                     const std::int16_t found = GetColourPart(*h, str(a.value(0)), i16(a.value(1)), c);
                     a[2] = c.Red;
                     a[3] = c.Green;
                     a[4] = c.Blue;
                     a[5] = c.Weight;
                     return found;
                 }));
    s.setHandler("GetMaterialPart", answers([h](QVariantList& a) {
                     // The material name and map type take 0 and 1, so the eight values fill 2 to
                     // 9. A file name set in p has no place in the list and is not passed on from
                     // here.
                     MaterialPart p = mapFrom(a, 2);
                     const std::int16_t found = GetMaterialPart(*h, str(a.value(0)), i16(a.value(1)), p);
                     mapTo(a, 2, p);
                     return found;
                 }));
    s.setHandler("GetFileForMat", answers([](QVariantList&) { return qs(GetFileForMat()); }));
    s.setHandler("GetMaterialFinish", answers([](QVariantList& a) {
                     // Only the material name comes first here, with no part number, so the finish
                     // starts at 1.
                     MaterialFinish f = finishFrom(a, 1);
                     const std::int16_t found = GetMaterialFinish(str(a.value(0)), f);
                     a[1] = f.Refraction;
                     a[2] = f.Transparency;
                     a[3] = f.Roughness;
                     return found;
                 }));
    s.setHandler("PutColourPart",
                 runs([](QVariantList& a) { PutColourPart(str(a.value(0)), i16(a.value(1)), colourFrom(a, 2)); }));
    s.setHandler("PutMaterialPart", runs([](QVariantList& a) {
                     // FileName stands at 2 and moves the eight values to 3 to 10, one place
                     // further than in GetMaterialPart.
                     MaterialPart p = mapFrom(a, 3);
                     // This must not be left out: mapFrom gives an empty name, and
                     // WriteMaterialPart takes an empty name as the order to delete the row.
                     p.FileName = str(a.value(2));
                     PutMaterialPart(str(a.value(0)), i16(a.value(1)), p);
                 }));
    s.setHandler("PutMaterialFinish",
                 runs([](QVariantList& a) { PutMaterialFinish(str(a.value(0)), finishFrom(a, 1)); }));
    s.setHandler("CompMatCheck", answers([](QVariantList& a) { return qs(CompMatCheck(str(a.value(0)))); }));
    s.setHandler("GetSelCompName", answers([h](QVariantList&) { return qs(GetSelCompName(*h)); }));
    // Compnum is in-out in its row but is only read, so the list keeps the number that was passed.
    s.setHandler("DoShowXdata", runs([h](QVariantList& a) { DoShowXdata(*h, str(a.value(0)), i16(a.value(1))); }));
}

}  // namespace orv::cad
