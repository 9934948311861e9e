#pragma once

// The signature that opens a palette export file; readers compare it byte
// for byte, so it never changes.
class CUI_Version
{
public:
    static constexpr const char* kSignature() { return "Palette - Zarvex Animation, rev 2006"; }
};
