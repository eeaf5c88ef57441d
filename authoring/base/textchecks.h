#pragma once

#include <string>
#include <string_view>

namespace orv::core {

// Small text procedures that the editing windows use to clean what the author
// types, refuse what the catalogue cannot hold and take texts apart. Texts are
// UTF-8; characters above 127 are kept as they are.

// Drops every control character and blank at the start and end, turns each run
// of blanks, tabs and line breaks between two kept characters into one blank,
// and removes every double quote ("  Red \r\n lamp " -> "Red lamp").
std::string CleanText(std::string_view text);
// The same, storing the cleaned text back into `text`.
std::string CleanText(std::string& text);

// Cleans `text` in place and returns true when its length (in characters) is
// at most maxLength. Otherwise shows "Entry Too Long at <n> ; Max Length =
// <max> chars" (OK, the program's title) and returns false.
bool CheckTextLength(std::string& text, int maxLength);
// The same on a text box: authoring/core/controlhelpers.h.

// The characters of a UTF-8 text (continuation bytes do not count).
int characterCount(std::string_view text);

// One more than the number of word ends followed by a blank, CR or LF; an
// empty text counts 1.
int CountWords(std::string_view text);

// What follows the last "." of the last path component; empty when there is
// none ("file.tar.gz" -> "gz", "C:\a.b\readme" -> "").
std::string GetExtension(std::string_view fileName);

// Field number `index` (from 0) of a text whose fields are separated by
// `delimiter`; empty beyond the last field and for an empty delimiter.
std::string GetField(std::string_view text, std::string_view delimiter, int index);

// True when every character of the name is an ASCII letter or digit or one of
// "/", "\", "-", "_", "." (an empty name is valid). When it is not valid and
// showMessage is true, the author is told which characters names may hold.
bool IsValidFileName(std::string_view name, bool showMessage);
// The message IsValidFileName shows, for callers that refuse a name on
// grounds of their own (a separator where a single name is wanted).
void ShowFileNameRules();

// IsValidFileName (without a message) of the last name of a path; a trailing
// separator is set aside. True when the path holds no separator.
bool IsValidDirName(std::string_view path);

// False, after telling the author, when the text holds "(", ")", "&", "<" or
// ">", which break keyword searches.
bool IsValidKeyword(std::string_view text);

}  // namespace orv::core
