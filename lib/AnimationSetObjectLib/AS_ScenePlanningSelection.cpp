/*
 * Holds the one installed selection manager as a bare pointer; Install swaps it and deletes
 * nothing.
 */
#include "AS_ScenePlanningSelection.h"

#include <utility>

namespace {
AS_ScenePlanningSelection* s_installed = nullptr;
}

AS_ScenePlanningSelection* AS_ScenePlanningSelection::Install(AS_ScenePlanningSelection* manager)
{
    return std::exchange(s_installed, manager);
}

AS_ScenePlanningSelection* AS_ScenePlanningSelection::Installed()
{
    return s_installed;
}
