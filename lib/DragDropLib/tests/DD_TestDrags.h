#pragma once

#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragSequence.h"
#include "UT_String.h"

namespace ddtest {

// A stored drag object of two columns of cells: a vector column with one
// run and a peg column without.
inline DD_DragObject* NewCellDrag()
{
    auto* descriptors = new DD_DragLevelDescriptorList;
    auto* first = new DD_DragVectorLevelDescriptor(1);
    first->AddSequence(2, 3);
    descriptors->AddObjectDescriptor(first, true);
    descriptors->AddObjectDescriptor(new DD_DragPegLevelDescriptor(1), true);
    auto* levels = new DD_DragLevelList(UT_String("Scene"), 4);
    auto* level = new DD_DragLevel;
    level->AddSequence(0, new DD_DragSequence, true);
    levels->AddLevel(level, true);
    levels->AddLevel(new DD_DragLevel, true);
    return new DD_DragObject(levels, descriptors, nullptr);
}

} // namespace ddtest
