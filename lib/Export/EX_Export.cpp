#include "EX_Export.h"

#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

UT_String EX_Export::NotBuiltMessage()
{
    return UT_LoadString(UT_String(u"IDS_EX_NOT_BUILT"), "EX_Strings");
}

bool EX_Export::DoUserExport(
    CAnimationSetObj*, VL_DrawingView*, PL_FileSpec&, bool& playAfterwards, UT_String& message, QWidget*)
{
    playAfterwards = false;
    message = NotBuiltMessage();
    return false;
}

bool EX_Export::DoPdfExport(
    CAnimationSetObj*, VL_DrawingView*, PL_FileSpec&, bool& playAfterwards, UT_String& message, QWidget*)
{
    playAfterwards = false;
    message = NotBuiltMessage();
    return false;
}

bool EX_Export::DoPrinterExport(CAnimationSetObj*, VL_DrawingView*, UT_String& message, QWidget*)
{
    message = NotBuiltMessage();
    return false;
}
