/*
 * Keeps the installed link in one file-local pointer, null until Install runs.
 */
#include "DC_ToolManagerLink.h"

namespace {
DC_ToolManagerLink* s_link = nullptr;
}

void DC_ToolManagerLink::Install(DC_ToolManagerLink* link)
{
    s_link = link;
}

DC_ToolManagerLink* DC_ToolManagerLink::Get()
{
    return s_link;
}
