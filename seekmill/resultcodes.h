#pragma once

// The result codes of the master-search routines: 0 for success, -1 to -47
// for the failures below, AlreadyReported when the failure has been reported
// where it happened. ReportResultCode is the one place where a code becomes
// an error text.

#include <functional>
#include <string_view>

namespace orv::seekmill {

namespace result {
inline constexpr int Ok = 0;
inline constexpr int NoMemory = -1;
inline constexpr int WriteCharSortTable = -2;
inline constexpr int WriteKeyword = -3;
inline constexpr int WriteWordNumIndex = -4;
inline constexpr int WriteDestTables = -5;
inline constexpr int WriteMasterSearchTable = -6;
inline constexpr int WriteMasterWordToTable = -7;
inline constexpr int WriteMasterStyleInTable = -8;
inline constexpr int WriteMasterManuInTables = -9;
inline constexpr int WriteMasterPriceSizeDate = -10;
inline constexpr int WriteMasterProductArea = -11;
inline constexpr int OpenCharSortTable = -12;
inline constexpr int CreateCharSortTable = -13;
inline constexpr int CreateKeyword = -14;
inline constexpr int CreateWordNumIndex = -15;
inline constexpr int OpenSourceTables = -16;
inline constexpr int CreateDestTables = -17;
inline constexpr int OpenDestTables = -18;
inline constexpr int OpenSourceSearchTable = -19;
inline constexpr int CreateDestSearchTable = -20;
inline constexpr int OpenMasterSearchTable = -21;
inline constexpr int OpenMasterWordNumIndex = -22;
inline constexpr int OpenUpdatedMasterKeyword = -23;
inline constexpr int OpenMasterWordToTable = -24;
inline constexpr int OpenMasterStyleInTable = -25;
inline constexpr int OpenMasterManuInTables = -26;
inline constexpr int CreateMasterPriceSizeDate = -27;
inline constexpr int OpenWordToTableForPairs = -28;
inline constexpr int CreateMasterProductArea = -29;
inline constexpr int LookupSourceWordNum = -30;
inline constexpr int LookupMasterWordNum = -31;  // reserved
inline constexpr int LookupSourceTablesWordNum = -32;
inline constexpr int LookupSourceSearchWordNum = -33;
inline constexpr int ReadSourceTables = -34;
inline constexpr int ReadDestTables = -35;
inline constexpr int ReadSourceSearchTable = -36;
inline constexpr int ReadMasterSearchTable = -37;
inline constexpr int ReadMasterWordNumIndex = -38;
inline constexpr int ReadMasterManuInTables = -39;
inline constexpr int ReadMasterPriceSizeDate = -40;
inline constexpr int ReadSourcePriceSizeDate = -41;
inline constexpr int ReadWordToTableForPairs = -42;
inline constexpr int RenameFailed = -43;
inline constexpr int LookupWordIndex = -44;
inline constexpr int TableNotInTables = -45;
inline constexpr int LookupWordIndexForPairs = -46;
inline constexpr int NoMasterTables = -47;
inline constexpr int AlreadyReported = -9999;
}  // namespace result

// The error text of a code; empty for 0 and every code that reports nothing.
std::string_view resultCodeText(int code);

// Sends the text of a code to the error report; codes without a text send
// nothing.
void ReportResultCode(const std::function<void(std::string_view)>& reportError, int code);

}  // namespace orv::seekmill
