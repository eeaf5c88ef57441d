#include "authoring/cad/memberhandlers.h"

#include "authoring/cad/datamembers.h"
#include "authoring/cad/insertrecords.h"

namespace orv::cad {

namespace {

using Handler = DataInterfaceService::Handler;

template <class F>
Handler answers(F f)
{
    return [f](QVariantList& args) -> std::optional<QVariant> { return QVariant::fromValue(f(args)); };
}

template <class F>
Handler runs(F f)
{
    return [f](QVariantList& args) -> std::optional<QVariant> {
        f(args);
        return std::nullopt;
    };
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string str(const QVariant& v)
{
    return v.toString().toStdString();
}

std::int16_t i16(const QVariant& v)
{
    return static_cast<std::int16_t>(v.toInt());
}

}  // namespace

void addMemberHandlers(DataInterfaceService& s, CadLinkHost& host)
{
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
    s.setHandler("CheckSetMap", runs([h](QVariantList& a) { CheckSetMap(*h, i16(a.value(0))); }));
    s.setHandler("SetUpMapForComp", runs([h](QVariantList& a) { SetUpMapForComp(*h, i16(a.value(0))); }));
    s.setHandler("GetSnapName", answers([h](QVariantList&) { return qs(GetSnapName(*h)); }));
    s.setHandler("GetOrientFor", answers([h](QVariantList&) { return qs(GetOrientFor(*h)); }));
    s.setHandler("GetTgaOpt", answers([h](QVariantList&) { return GetTgaOpt(*h); }));
    s.setHandler("RDSnapOption", answers([](QVariantList&) { return RDSnapOption(); }));

    // Insert records and the insertion matrix.
    s.setHandler("SetInsertPoint",
                 runs([](QVariantList& a) { SetInsertPoint(i16(a.value(0)), a.value(1).toDouble()); }));
    s.setHandler("GetInsertPoint", answers([](QVariantList& a) { return GetInsertPoint(i16(a.value(0))); }));
    s.setHandler("SetInsertName", runs([](QVariantList& a) { SetInsertName(str(a.value(0))); }));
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
}

}  // namespace orv::cad
