/*
 * Supplies defaults that do nothing, so a back end overrides only what it supports.
 */
#include "TL_WindowImplementation.h"

TL_WindowImplementation::~TL_WindowImplementation() = default;

void TL_WindowImplementation::CreateNativeWindow() { }

void* TL_WindowImplementation::GetNativeWindow()
{
    return nullptr;
}

void TL_WindowImplementation::SetParentNativeWindow(void*) { }
