/*
 * Keeps the list free of duplicates with a linear search before each insertion; it stays as short
 * as the enum.
 */
#include "flaUnsupported.h"

#include <algorithm>

void flaUnsupported::AddUnsupportedElement(const UnsupportedElement& element)
{
    if (!UnsupportedElementAlreadyInserted(element))
        m_elements.push_back(element);
}

bool flaUnsupported::UnsupportedElementAlreadyInserted(const UnsupportedElement& element) const
{
    return std::find(m_elements.begin(), m_elements.end(), element) != m_elements.end();
}
