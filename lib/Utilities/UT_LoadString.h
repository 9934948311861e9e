#pragma once

#include "UT_String.h"

#include <string>
#include <string_view>

// Localised texts. A text is found by its string id in a named string table:
// the UTF-8 JSON object `<resources>/Strings/<table>.json` (id -> text), with
// the language's variant `<resources>/<lang>/Strings/<table>.json` searched
// first. The table "overwr_<table>" wins over the regular one unless its text
// equals the id ignoring case. An id found nowhere is its own text; a missing
// or malformed table file is the same as a missing id. Every "&" (menu
// mnemonic marker) is removed, then the product macros are expanded
// (UT_Config::ReplaceMacros) when a configuration is registered.
//
// `table` null or empty means the default table "Localizable". Table files
// are parsed once and kept while their modification time and size stay.
UT_String UT_LoadString(const UT_String& id, const char* table = nullptr);

// The id and its table travelling together: the id's UTF-8 bytes, a NUL, the
// table name's bytes and a NUL ("IDS_CUI_ADD_COLOR\0CUI_Strings"). The byte
// text must really carry the table part: a plain "IDS_X" would make this
// read past its end. Use the string_view form, or the two-argument form,
// when the length is known; there a missing table part means the default
// table.
UT_String UT_LoadString(const char* idAndTable);
UT_String UT_LoadString(std::string_view idAndTable);

// The folder of the program's resources: $PELLAR_RESOURCES when set, else
// `<exe dir>/../share/Pellar/Resources`, else the source tree's Resources/
// when the program runs from its build tree.
std::string UT_ResourcesFolder();
