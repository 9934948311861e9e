#include "KVOAppRenderInterface.h"

KVOAppRenderInterface* KVOAppRenderInterface::_instance = nullptr;

KVOAppRenderInterface::~KVOAppRenderInterface() = default;
