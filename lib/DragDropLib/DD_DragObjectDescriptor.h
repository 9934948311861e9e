#pragma once

#include "CPersistentObjBase.h"

// What a drag carries, told without reading its data: drop targets look
// only at the descriptor while the pointer moves over them. The base keeps
// nothing and stores nothing but its class id.
class DD_DragObjectDescriptor : public CPersistentObjBase
{
public:
    void Load(CPersistentStore&) override { }
    void Store(CPersistentStore&) const override { }
};
