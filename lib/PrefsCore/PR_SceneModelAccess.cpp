/*
 * Holds one unowned pointer to the installed scene access, null until Install is called.
 */
#include "PR_SceneModelAccess.h"

#include <utility>

namespace {
PR_SceneModelAccess* g_access = nullptr;
}

PR_SceneModelAccess* PR_SceneModelAccess::Install(PR_SceneModelAccess* access)
{
    return std::exchange(g_access, access);
}

PR_SceneModelAccess* PR_SceneModelAccess::Installed()
{
    return g_access;
}
