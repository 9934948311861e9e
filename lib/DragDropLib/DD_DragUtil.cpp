#include "DD_DragUtil.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"
#include "DD_DragBmpList.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDataList.h"
#include "DD_DropMode.h"

#include <memory>

namespace {

constexpr int32_t kLastVersionWithoutBitmaps = 57;

void MergeStoredMode(DD_DropMode& mode, const DD_DropMode& stored, bool keepCallerMode)
{
    if (keepCallerMode) {
        if (mode.m_drawingMode == DD_DropMode::kNewDrawings)
            mode.m_drawingMode = stored.m_drawingMode;
        return;
    }
    mode.m_drawingMode = stored.m_drawingMode;
    mode.m_velocity = stored.m_velocity;
    mode.m_motion = stored.m_motion;
    mode.m_scaling = stored.m_scaling;
    mode.m_rotation = stored.m_rotation;
    mode.m_skew = stored.m_skew;
    mode.m_pivotPath = stored.m_pivotPath;
    mode.m_createKeyFrame = stored.m_createKeyFrame;
    mode.m_autoExtendExposure = stored.m_autoExtendExposure;
    mode.m_drawingTiming = stored.m_drawingTiming;
    mode.m_keyFrameMode = stored.m_keyFrameMode;
    mode.m_updateColors = stored.m_updateColors;
}

} // namespace

DD_FileVersionScope::DD_FileVersionScope(CPersistentStore& store)
    : m_store(store)
    , m_saved(store.GetFileVersion())
{ }

DD_FileVersionScope::~DD_FileVersionScope()
{
    m_store.SetFileVersion(m_saved);
}

void DD_FileVersionScope::Switch(int32_t version)
{
    m_store.SetFileVersion(version);
}

bool DD_DragUtil::StoreDragObjectToStore(CPersistentStore& store, const DD_DragObject& drag, const DD_DropMode& mode)
{
    store << mode;
    const int32_t dataVersion = drag.GetDataVersion();
    store << dataVersion;
    DD_FileVersionScope scope(store);
    if (dataVersion != 0)
        scope.Switch(dataVersion);
    if (store.GetFileVersion() > kLastVersionWithoutBitmaps) {
        const DD_DragBmpList* bitmaps = drag.GetDragBmpList();
        store << (bitmaps != nullptr);
        if (bitmaps)
            store.StoreObject(bitmaps);
    }
    store.StoreObject(drag.GetDragObjectDescriptor());
    store.StoreObject(drag.GetDragDataObject());
    return true;
}

DD_DragObject* DD_DragUtil::GetDragObjectFromStore(CPersistentStore& store, DD_DropMode& mode, bool keepCallerMode)
{
    DD_DropMode stored;
    store >> stored;
    int32_t dataVersion = 0;
    store >> dataVersion;
    DD_FileVersionScope scope(store);
    if (dataVersion == 0)
        dataVersion = store.GetFileVersion();
    if (!DD_IsKnownDataVersion(dataVersion))
        store.ThrowUnexpectedData();
    scope.Switch(dataVersion);
    std::unique_ptr<DD_DragBmpList> bitmaps;
    if (static_cast<uint32_t>(dataVersion) > kLastVersionWithoutBitmaps) {
        bool hasBitmaps = false;
        store >> hasBitmaps;
        if (hasBitmaps)
            bitmaps = DD_LoadTyped<DD_DragBmpList>(store);
    }
    std::unique_ptr<DD_DragObjectDescriptor> descriptor = DD_LoadTyped<DD_DragObjectDescriptor>(store);
    std::unique_ptr<CPersistentObjBase> data(DD_LoadDragData(store));
    if (!IsShapeConsistent(descriptor.get(), data.get()))
        store.ThrowUnexpectedData();
    MergeStoredMode(mode, stored, keepCallerMode);
    return new DD_DragObject(data.release(), descriptor.release(), bitmaps.release(), dataVersion);
}

bool DD_DragUtil::IsShapeConsistent(const DD_DragObjectDescriptor* descriptor, const CPersistentObjBase* data)
{
    const auto* columns = dynamic_cast<const DD_DragLevelDescriptorList*>(descriptor);
    const auto* levels = dynamic_cast<const DD_DragLevelList*>(data);
    if (!columns && !levels)
        return true;
    if (!columns || !levels || columns->CountObjectDescriptor() != levels->CountLevel())
        return false;
    for (uint32_t i = 0; i < levels->CountLevel(); ++i) {
        const auto* column = dynamic_cast<const DD_DragLevelDescriptor*>(columns->GetObjectDescriptor(i));
        if (!column)
            return false;
        const DD_DragLevel* level = levels->GetLevel(i);
        const uint32_t sequences = level ? level->CountSequences() : 0;
        if (sequences != column->CountSequences())
            return false;
    }
    return true;
}
