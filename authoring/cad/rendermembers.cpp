#include "authoring/cad/rendermembers.h"

#include <map>
#include <optional>

#include "authoring/base/textchecks.h"
#include "authoring/cad/membertraps.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/appstate.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

dao::Database& catalogue()
{
    return core::catDb();
}

std::string errorPrefix(const char* member)
{
    return std::string(member) + " Error ";
}

// The render data a put member failed to store, by catalogue file, material
// name (upper case: names are compared ignoring case), kind and part: the
// put's member and the number of its failure. A get of that data answers
// what the catalogue still holds, which the client took for stored, so it
// is refused until a put of the same data succeeds.
struct RenderDataKey {
    std::string catalogue;
    std::string material;
    char kind;  // 'C' colour part, 'M' map part, 'F' finish
    std::int16_t part;
    auto operator<=>(const RenderDataKey&) const = default;
};

struct FailedPut {
    const char* member;
    std::string name;  // the material as the put named it
    int number;
};

std::map<RenderDataKey, FailedPut>& unstoredRenderData()
{
    static std::map<RenderDataKey, FailedPut> data;
    return data;
}

RenderDataKey renderDataKey(const std::string& Matname, char kind, std::int16_t part)
{
    return {catalogue().name(), text::toUpper(Matname), kind, part};
}

// "Colour part 2 of OAK", "Map type 1 of OAK", "The finish of OAK".
std::string renderDataName(const std::string& Matname, char kind, std::int16_t part)
{
    switch (kind) {
    case 'C': return "Colour part " + std::to_string(part) + " of " + Matname;
    case 'M': return "Map type " + std::to_string(part) + " of " + Matname;
    default: return "The finish of " + Matname;
    }
}

// A put member's work under its trap: on a failure its box says what was not
// stored, and the data is marked until a put of it succeeds.
template <class F>
void putting(const char* member, const std::string& Matname, char kind, std::int16_t part, F write)
{
    std::optional<RenderDataKey> key;
    try {
        key = renderDataKey(Matname, kind, part);
        if (write())
            unstoredRenderData().erase(*key);
    } catch (const std::exception& e) {
        if (key)
            unstoredRenderData()[*key] = FailedPut{member, Matname, core::errorInfoOf(e).number};
        ui::msgBox(errorPrefix(member) + renderDataName(Matname, kind, part) + " was not stored. " +
                   errorText(e, ErrorForm::Joined));
    }
}

// Refuses a get of data whose last put failed (the get's trap shows it).
void refuseUnstored(const std::string& Matname, char kind, std::int16_t part)
{
    const auto it = unstoredRenderData().find(renderDataKey(Matname, kind, part));
    if (it != unstoredRenderData().end())
        throw LinkError(it->second.number, renderDataName(it->second.name, kind, part) + " was not stored: " +
                                               it->second.member + " failed. ");
}

// The material of a put member; 0 after "<member> Failed To Get ID for <name>".
std::int32_t materialToWrite(const char* member, const std::string& Matname)
{
    const std::int32_t id = GetMaterialID(catalogue(), Matname);
    if (id == 0)
        ui::msgBox(std::string(member) + " Failed To Get ID for " + Matname);
    return id;
}

// The number of UTF-8 characters' bytes at the end of `text` that make up
// its last `count` characters; npos when it has fewer.
std::size_t lastCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = text.size();
    while (count > 0) {
        if (at == 0)
            return std::string_view::npos;
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
        --count;
    }
    return text.size() - at;
}

}  // namespace

std::int16_t GetColourPart(CadLinkHost& host, const std::string& Matname, std::int16_t Part, ColourPart& colour)
{
    return guarded<std::int16_t>(errorPrefix("GetColourPart"), ErrorForm::Joined, 0, [&]() -> std::int16_t {
        refuseUnstored(Matname, 'C', Part);
        const std::int32_t id = GetMaterialID(catalogue(), Matname);
        if (id == 0)
            return 0;
        const std::optional<ColourPart> found = ReadColourPart(catalogue(), id, Part);
        if (!found)
            return 0;
        colour = *found;
        host.SetMaterialMapX(1);
        return 1;
    });
}

std::int16_t GetMaterialPart(CadLinkHost& host, const std::string& Matname, std::int16_t mattype, MaterialPart& part)
{
    return guarded<std::int16_t>(errorPrefix("GetMaterialPart"), ErrorForm::Joined, 0, [&]() -> std::int16_t {
        refuseUnstored(Matname, 'M', mattype);
        const std::int32_t id = GetMaterialID(catalogue(), Matname);
        if (id == 0)
            return 0;
        const std::optional<MaterialPart> found = ReadMaterialPart(catalogue(), id, mattype);
        if (!found) {
            part.Mix = 0;
            part.MirrorTile = 0;
            part.Uscale = 1;
            part.Vscale = 1;
            part.Uoffset = 0;
            part.Voffset = 0;
            return 0;
        }
        std::string& file = core::cadLink().CadMatMapFile;
        file = found->FileName;
        switch (found->FileType) {
        case 1: file += ".bmp"; break;
        case 2: file += ".gif"; break;
        case 3: file += ".jpg"; break;
        default: ui::msgBox("Unknown BitMap type " + std::to_string(found->FileType));
        }
        const std::string kept = part.FileName;
        const std::int16_t keptType = part.FileType;
        part = *found;
        part.FileName = kept;
        part.FileType = keptType;
        if (mattype == 1)
            host.SetMaterialMapX(part.ImgX);
        return 1;
    });
}

std::string GetFileForMat()
{
    return core::cadLink().CadMatMapFile;
}

std::int16_t GetMaterialFinish(const std::string& Matname, MaterialFinish& finish)
{
    return guarded<std::int16_t>(errorPrefix("GetMaterialFinish"), ErrorForm::Joined, 0, [&]() -> std::int16_t {
        refuseUnstored(Matname, 'F', 0);
        const std::int32_t id = GetMaterialID(catalogue(), Matname);
        if (id == 0)
            return 0;
        const std::optional<MaterialFinish> found = ReadMaterialFinish(catalogue(), id);
        if (!found)
            return 0;
        finish = *found;
        return 1;
    });
}

void PutColourPart(const std::string& Matname, std::int16_t Part, const ColourPart& colour)
{
    putting("PutColourPart", Matname, 'C', Part, [&] {
        const std::int32_t id = materialToWrite("PutColourPart", Matname);
        if (id)
            WriteColourPart(catalogue(), id, Part, colour);
        return id != 0;
    });
}

void PutMaterialPart(const std::string& Matname, std::int16_t mattype, const MaterialPart& part)
{
    putting("PutMaterialPart", Matname, 'M', mattype, [&] {
        const std::int32_t id = materialToWrite("PutMaterialPart", Matname);
        if (id)
            WriteMaterialPart(catalogue(), id, mattype, part);
        return id != 0;
    });
}

void PutMaterialFinish(const std::string& Matname, const MaterialFinish& finish)
{
    putting("PutMaterialFinish", Matname, 'F', 0, [&] {
        const std::int32_t id = materialToWrite("PutMaterialFinish", Matname);
        if (id)
            WriteMaterialFinish(catalogue(), id, finish);
        return id != 0;
    });
}

std::string CompMatCheck(const std::string& compname)
{
    return guarded<std::string>("CompMatCheck ", ErrorForm::Description, {}, [&]() -> std::string {
        const std::string name = core::GetField(compname, "{", 0);
        dao::Recordset comps = catalogue().openRecordset(
            "SELECT DISTINCT tblComponentRange.Description, tblOptions.ComponentID, tblOptions.RangeID "
            "FROM tblOptions INNER JOIN tblComponentRange ON (tblOptions.RangeID = tblComponentRange.RangeID) "
            "AND (tblOptions.ComponentID = tblComponentRange.ComponentID) "
            "WHERE tblOptions.ProductID = ? ORDER BY tblComponentRange.Description",
            {dao::Value(core::appState().CurrentItem.ItemProductID)}, dao::RecordsetType::Snapshot);
        if (comps.eof()) {
            ui::msgBox("Lost Component Record");
            return {};
        }
        for (; !comps.eof(); comps.moveNext()) {
            const std::string description = comps.field("Description").toText();
            const std::size_t tail = lastCharacters(name, static_cast<std::size_t>(core::characterCount(description)));
            if (tail != std::string_view::npos &&
                text::equalNoCase(std::string_view(name).substr(name.size() - tail), description))
                return text::toUpper(description);
        }
        return {};
    });
}

std::string GetSelCompName(CadLinkHost& host)
{
    return host.SelectedComponentName();
}

void DoShowXdata(CadLinkHost& host, const std::string& compname, std::int16_t Compnum)
{
    host.ShowComponentXdata(compname, Compnum);
}

}  // namespace orv::cad
