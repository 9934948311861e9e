#include "EX_Export.h"

bool EX_Export::DoUserExport(
    CAnimationSetObj*, const VL_View&, PL_FileSpec& file, bool& play, UT_String& message, QWidget*)
{
    file = PL_FileSpec();
    play = false;
    message = UT_String();
    return false;
}

bool EX_Export::DoPdfExport(CAnimationSetObj*, const VL_View&, PL_FileSpec& file, bool, UT_String& message, QWidget*)
{
    file = PL_FileSpec();
    message = UT_String();
    return false;
}

bool EX_Export::DoPrinterExport(CAnimationSetObj*, const VL_View&, UT_String& message, QWidget*)
{
    message = UT_String();
    return false;
}
