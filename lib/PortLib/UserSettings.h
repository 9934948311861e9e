#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The program's persistent key-value store. Settings are named by a section
// and a key inside it; a section is a dictionary at the top level of the
// store, and an empty key names the section's own top-level value.
//
// Each scope is one JSON document, written atomically:
//   user     $XDG_CONFIG_HOME/Pellar/preferences.json (~/.config when unset)
//   machine  /etc/xdg/Pellar/preferences.json
// $PELLAR_MACHINE_CONFIG_DIR, when set, replaces /etc/xdg (tests use it).
// Values keep their kind: integers are JSON numbers, texts and byte strings
// (uppercase hexadecimal) JSON strings, paths {"data": base64 of the
// PL_FileSpec::SavableID bytes}.
//
// Reads look at the user's document first, then the machine's, whatever the
// scope. A read that finds nothing of the asked kind gives the default. No
// function reports an error: a write that cannot be made stores nothing and
// still returns true.
namespace UserSettings {

// 1: the current user's settings; 0: the machine's settings.
using hKey = int32_t;
inline constexpr hKey kMachineScope = 0;
inline constexpr hKey kUserScope = 1;

int32_t PL_ReadUserSetting(
    hKey scope, const UT_String& header, const UT_String& section, const UT_String& key, int32_t defaultValue);
UT_String PL_ReadUserSetting(
    hKey scope, const UT_String& header, const UT_String& section, const UT_String& key, const UT_String& defaultValue);
// A stored reference whose item is gone reads as the empty path; bytes that
// are no reference at all read as the default.
PL_FileSpec PL_ReadUserPathSetting(hKey scope, const UT_String& header, const UT_String& section, const UT_String& key,
    const PL_FileSpec& defaultValue);
// Hexadecimal text is decoded leniently: a character below ":" counts as its
// code minus "0", any other as its upper-case code minus 55, each pair cut
// to one byte, a last odd character ignored.
std::string PL_ReadUserBinarySetting(hKey scope, const UT_String& header, const UT_String& section,
    const UT_String& key, const std::string& defaultValue);

// A machine-scope write lands in the user's settings when the machine's
// settings cannot be written.
bool PL_WriteUserSetting(
    hKey scope, const UT_String& header, const UT_String& section, const UT_String& key, int32_t value);
bool PL_WriteUserSetting(
    hKey scope, const UT_String& header, const UT_String& section, const UT_String& key, const UT_String& value);
// Texts under several keys of one section, in order, in one write (a
// single synced file where one call a key would sync each).
bool PL_WriteUserSettings(hKey scope, const UT_String& header, const UT_String& section,
    const std::vector<std::pair<UT_String, UT_String>>& values);
// Stores nothing when the item does not exist or cannot be read.
bool PL_WriteUserPathSetting(
    hKey scope, const UT_String& header, const UT_String& section, const UT_String& key, const PL_FileSpec& value);
bool PL_WriteUserBinarySetting(
    hKey scope, const UT_String& header, const UT_String& section, const UT_String& key, const std::string& bytes);

// Works on the user's settings only: a key of a section, a whole section
// (empty key) or every setting (empty section).
void PL_DeleteUserSetting(hKey scope, const UT_String& header, const UT_String& section, const UT_String& key);

// The uppercase hexadecimal form of byte strings, and its lenient reading.
std::string PL_EncodeHex(const std::string& bytes);
std::string PL_DecodeHex(const UT_String& text);

} // namespace UserSettings

// Whether this process may change the machine's settings.
bool CanAccessToSystemPref();
