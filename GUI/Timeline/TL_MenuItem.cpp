/*
 * Defines the virtual destructor through which menu entries can be deleted by base pointer.
 */
#include "TL_MenuItem.h"

TL_MenuItem::~TL_MenuItem() = default;
