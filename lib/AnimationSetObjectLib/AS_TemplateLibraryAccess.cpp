/*
 * Keeps one file-local pointer to the installed access object, null until Install sets it.
 */
#include "AS_TemplateLibraryAccess.h"

namespace {

AS_TemplateLibraryAccess* s_access = nullptr;

} // namespace

void AS_TemplateLibraryAccess::Install(AS_TemplateLibraryAccess* access)
{
    s_access = access;
}

AS_TemplateLibraryAccess* AS_TemplateLibraryAccess::Get()
{
    return s_access;
}
