/*
 * Keeps the one link in a plain pointer, which this code neither owns nor locks.
 */
#include "CUI_ApplicationLink.h"

namespace {
CUI_ApplicationLink* g_link = nullptr;
}

CUI_ApplicationLink* CUI_SetApplicationLink(CUI_ApplicationLink* link)
{
    CUI_ApplicationLink* previous = g_link;
    g_link = link;
    return previous;
}

CUI_ApplicationLink* CUI_GetApplicationLink()
{
    return g_link;
}
