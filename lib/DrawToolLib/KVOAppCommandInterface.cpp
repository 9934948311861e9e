/*
 * Defines the application pointer, null at first, and the interface's destructor.
 */
#include "KVOAppCommandInterface.h"

KVOAppCommandInterface* KVOAppCommandInterface::_instance = nullptr;

KVOAppCommandInterface::~KVOAppCommandInterface() = default;
