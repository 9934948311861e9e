/*
 * Runs an installed start function until it first succeeds and keeps that success in one static
 * record, so asking for the version starts the toolbox on demand while IsInitialized only reads
 * the flag.
 */
#include "QT_Init.h"

#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <utility>

QT_Init::Init QT_Init::sInit;

int32_t QT_Init::Init::DoInit()
{
    if (initialised)
        return 0;
    const int32_t error = start ? start() : 0;
    if (error == 0)
        initialised = true;
    return error;
}

int32_t QT_Init::InitQTML()
{
    return sInit.DoInit();
}

uint32_t QT_Init::GetQuickTimeVersion()
{
    return InitQTML() == 0 ? kToolboxVersion : 0;
}

bool QT_Init::CheckForImageCompresionMgr()
{
    return true;
}

void QT_Init::QuickTimeMissingMessage(const unsigned short* text)
{
    // A null text becomes an empty argument, so the warning is still issued.
    const UT_String argument = text ? UT_String(text) : UT_String();
    UT_WarningMessage(UT_FormatMessage(UT_LoadString(UT_String(u"IDS_QT_INIT_ERROR")), argument));
}

void QT_Init::SetStartFunction(StartFunction start)
{
    sInit.start = std::move(start);
    sInit.initialised = false;
}

bool QT_Init::IsInitialized()
{
    return sInit.initialised;
}
