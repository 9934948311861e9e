/*
 * Creates the shared observable on first use, which C++ makes thread-safe.
 */
#include "CM_GlobalColorEditorObservable.h"

CM_GlobalColorEditorObservable& CM_GlobalColorEditorObservable::Instance()
{
    static CM_GlobalColorEditorObservable s_instance;
    return s_instance;
}
