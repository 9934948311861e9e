#pragma once

#include "DD_DragUtil.h"

// The typed parts of a drag object (each null when absent; they stay the
// drag object's), read once.
struct TB_DragParts
{
    explicit TB_DragParts(const DD_DragObject& drag)
    {
        DD_DragUtil::GetDragInfo(
            drag, levelDescriptors, levels, externalFiles, fileDescriptor, file, descriptors, dataList, bitmaps);
    }

    DD_DragLevelDescriptorList* levelDescriptors = nullptr;
    DD_DragLevelList* levels = nullptr;
    DD_DragExternalFileDescriptor* externalFiles = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragObjectDescriptorList* descriptors = nullptr;
    DD_DragObjectDataList* dataList = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
};
