#pragma once

#include <string_view>

namespace orv::schema {

inline constexpr std::string_view StandardDbName = "standard.mdb";
inline constexpr std::string_view BlankMasterDbName = "Blankmanufact.mdb";

// The first codes the blank database carries for its code counters, and the
// first word-group number.
inline constexpr std::string_view FirstProductNumber = "0001";
inline constexpr std::string_view FirstMapNumber = "0001";
inline constexpr int FirstWordGroupNumber = 1;

// Makes the blank database at a Windows-form path: every table with its
// fixed rows and no categories, document tables in the wide file-name
// layout (layout version 2), the tblParams rows no code adds
// (ProductNumber, MapNumber, WordGroupNumber, DBversion), the word-type
// descriptions, the system keywords, and the master keyword lock's row. Protected with the
// database password. Throws dao::Error (3204 when the file exists).
void buildStandardDatabase(std::string_view path);

// Makes the blank master catalogue. A master catalogue is also opened as a
// catalogue (the database named in the settings is both), so it holds the
// same tables and rows as the blank database, with an empty catalogue list.
void buildBlankMasterDatabase(std::string_view path);

// Makes standard.mdb and Blankmanufact.mdb in a Windows-form folder.
void buildBlankDatabases(std::string_view folder);

}  // namespace orv::schema
