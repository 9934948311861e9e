/*
 * Holds one file-local pointer that Install replaces and Get returns.
 */
#include "DC_ToolsLink.h"

namespace {
DC_ToolsLink* s_link = nullptr;
}

void DC_ToolsLink::Install(DC_ToolsLink* link)
{
    s_link = link;
}

DC_ToolsLink* DC_ToolsLink::Get()
{
    return s_link;
}
