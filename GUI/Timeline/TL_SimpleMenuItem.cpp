/*
 * Builds a menu entry from an action name, leaving its other fields at their defaults.
 */
#include "TL_SimpleMenuItem.h"

TL_SimpleMenuItem::TL_SimpleMenuItem(const UT_String& actionName)
    : m_actionName(actionName)
{ }

TL_SimpleMenuItem::~TL_SimpleMenuItem() = default;
