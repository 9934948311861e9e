/*
 * Drops the link to the window, which is not owned and so not deleted.
 */
#include "TL_BasicWindowImplementation.h"

TL_BasicWindowImplementation::~TL_BasicWindowImplementation()
{
    m_basicWindow = nullptr;
}
