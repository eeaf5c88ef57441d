#include "authoring/cad/rendermembers.h"

#include "authoring/base/textchecks.h"
#include "authoring/cad/membertraps.h"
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
    guardedRun(errorPrefix("PutColourPart"), ErrorForm::Joined, [&] {
        if (const std::int32_t id = materialToWrite("PutColourPart", Matname))
            WriteColourPart(catalogue(), id, Part, colour);
    });
}

void PutMaterialPart(const std::string& Matname, std::int16_t mattype, const MaterialPart& part)
{
    guardedRun(errorPrefix("PutMaterialPart"), ErrorForm::Joined, [&] {
        if (const std::int32_t id = materialToWrite("PutMaterialPart", Matname))
            WriteMaterialPart(catalogue(), id, mattype, part);
    });
}

void PutMaterialFinish(const std::string& Matname, const MaterialFinish& finish)
{
    guardedRun(errorPrefix("PutMaterialFinish"), ErrorForm::Joined, [&] {
        if (const std::int32_t id = materialToWrite("PutMaterialFinish", Matname))
            WriteMaterialFinish(catalogue(), id, finish);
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
