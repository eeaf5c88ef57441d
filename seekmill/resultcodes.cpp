/*
 * Turns result codes into error texts through a table indexed by position, and passes the text to
 * a callback. ReportResultCode relies on resultCodeText returning an empty view for codes that
 * have nothing to say. Only position links a text to its constant in the header, so an entry
 * inserted or moved in the table shifts the meaning of the codes after it.
 */
#include "seekmill/resultcodes.h"

#include <array>

namespace orv::seekmill {

namespace {

// Texts of the codes -1 to -47, in that order.
constexpr std::array<std::string_view, 47> Texts = {
    "Failed to allocate memory",
    "Error writing tblcharsorttable",
    "Error writing tblkeyword",
    "Error writing tblWordNumIndex",
    "Error writing Dest TableTables",
    "Error writing Master Search Table",
    "Error writing Master WordToTable Table",
    "Error writing Master StyleInTable Table",
    "Error writing Master ManuInTables Table",
    "Error writing Master price,size or date Table",
    "Error writing Master ProdXArea or AreaxProd",
    "Failed to open tblcharsorttable",
    "Failed to Create tblcharsorttable",
    "Failed to Create tblKeyWords",
    "Failed to Create tblWordNumIndex",
    "Failed to Open Source TableTables",
    "Failed to Open Dest TableTables for write",
    "Failed to Open Dest TableTables",
    "Failed to Open a source search table",
    "Failed to Open a Dest search table",
    "Failed to Open a Master search table",
    "Failed to open Master tblWordNumIndex.tbl",
    "Failed Open Updated Master Keyword Table",
    "Failed Open Master WordToTable Table",
    "Failed Open Master StyleInTable Table",
    "Failed Open Master tblManuintables Table",
    "Failed Open Master price,size or date table for write",
    "Failed Open tblwordtotable for creating prod area xrefs",
    "Failed Open ProdXArea or AreaxProd for Output",
    "Error Looking up Source Dnum",
    "Error Looking up Master Dnum",
    "Error Looking up Source TablTables Dnum",
    "Error Looking up Source SearchTable Dnum",
    "Error Reading Source TableTables",
    "Error Reading Dest TableTables",
    "Error Reading Source Search Table",
    "Error Reading Master Search Table",
    "Error Reading tblWordNumIndex.tbl for Master",
    "Error Reading tblmanuintables.tbl for Master",
    "Error Reading price,size or date for Master",
    "Error Reading price,size or date for Source",
    "Error Reading tblWordInTable for Xref build",
    "Error Renaming file",
    "Error Looking up Word Index",
    "Error Finding Table In TableTables",
    "Error Looking up Word Index Prod Area xref",
    "Last catalogue deleted before this add",
};

}  // namespace

std::string_view resultCodeText(int code)
{
    // The cast to int keeps the negation and the comparison signed. Code -12 gives index 11,
    // "Failed to open tblcharsorttable"; 0, positive codes, -48 and -9999 fall outside the range
    // and get the empty view.
    if (code <= -1 && code >= -static_cast<int>(Texts.size()))
        return Texts[static_cast<std::size_t>(-code - 1)];
    return {};
}

void ReportResultCode(const std::function<void(std::string_view)>& reportError, int code)
{
    const std::string_view text = resultCodeText(code);
    // Calling an empty std::function would throw, so it is tested first. Ok and AlreadyReported
    // have no text and end here silently, which lets a caller pass on a result without sorting it
    // first.
    if (!text.empty() && reportError)
        reportError(text);
}

}  // namespace orv::seekmill
