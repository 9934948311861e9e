#pragma once

#include <string>

// The signature of template files and the table of their version texts,
// newest first; each version text stands for a store version (the current
// "v4.5" for 58).
class TB_Version
{
public:
    static std::string kSignature() { return "Template - Zarvex Technologies, rev 2000"; }
    static std::string kVersionCurrent() { return "v4.5"; }
    static std::string kVersion4_0() { return "v4.0"; }
    static std::string kVersion3_5() { return "v3.5"; }
    static std::string kVersion3_0() { return "3.0"; }
    static std::string kVersion2_0() { return "2.0"; }
    static std::string kVersionGM() { return "1.0"; }
    static std::string kVersionMac1_2() { return "1.2"; }
    static std::string kVersionPreview1_1() { return "Preview 1.1"; }

    // The store version of a version text; 0 for a text not in the table.
    // "Preview 1.1" gives 40, which no reader supports.
    static int StoreVersionOf(const std::string& text);
};
