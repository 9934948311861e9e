/*
 * Holds one process-wide flag, false until initFramework runs and true from then on.
 */
#include "PDF_Framework.h"

bool PDF_Framework::s_loaded = false;

bool PDF_Framework::initFramework(char const*)
{
    s_loaded = true;
    return true;
}

bool PDF_Framework::frameworkIsValid()
{
    return s_loaded;
}

QString PDF_Framework::lastError()
{
    return QString();
}
