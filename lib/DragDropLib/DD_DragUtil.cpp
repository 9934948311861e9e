/*
 * Writes a drag object with its drop mode to a store, reads it back, and sorts a drag's descriptor
 * and data into typed parts. The mode and data version travel at the stream's own file version;
 * what follows is written and read at the data version, which DD_FileVersionScope puts in force
 * and takes back. The reader checks that descriptor and data agree before it changes the caller's
 * mode or builds the object. Writer and reader must therefore change together, field for field.
 */
#include "DD_DragUtil.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"
#include "DD_DragBmpList.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDataList.h"
#include "DD_DropMode.h"

#include <memory>

namespace {

// Version 57 payloads go straight from the data version to the descriptor; from 58 on a bitmap
// flag comes between them. Writer and reader both test this constant, so they agree on the layout.
constexpr int32_t kLastVersionWithoutBitmaps = 57;

// When the caller's mode is kept, kNewDrawings is the one drawing mode that gives way to the
// stored one; any other choice stands. Otherwise the fields listed below are overwritten, and a
// field not listed keeps the caller's value.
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

// The version is saved at construction, so the destructor restores it even when Switch was not
// called, was called several times, or a read threw. The store must outlive the scope.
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
    // The mode and data version go out before the switch, because the reader needs them before it
    // knows which version to switch to.
    store << mode;
    const int32_t dataVersion = drag.GetDataVersion();
    store << dataVersion;
    DD_FileVersionScope scope(store);
    // A version of 0 is written as it is and leaves the stream's version in force.
    if (dataVersion != 0)
        scope.Switch(dataVersion);
    // Asks the store rather than dataVersion, which may be 0 here.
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
    // Resolves 0 to the stream's version, so the checks below and the new drag object get a real
    // number: 0 in a version 60 stream becomes 60.
    if (dataVersion == 0)
        dataVersion = store.GetFileVersion();
    // Checked before the switch, so that nothing is read at a version the loaders do not know.
    if (!DD_IsKnownDataVersion(dataVersion))
        store.ThrowUnexpectedData();
    scope.Switch(dataVersion);
    // The parts stay in unique_ptrs until the end, so a storage error in a later read frees the
    // earlier ones.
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
    // Runs after all reads and checks, so a storage error leaves the caller's mode unchanged.
    MergeStoredMode(mode, stored, keepCallerMode);
    return new DD_DragObject(data.release(), descriptor.release(), bitmaps.release(), dataVersion);
}

bool DD_DragUtil::IsShapeConsistent(const DD_DragObjectDescriptor* descriptor, const CPersistentObjBase* data)
{
    const auto* columns = dynamic_cast<const DD_DragLevelDescriptorList*>(descriptor);
    const auto* levels = dynamic_cast<const DD_DragLevelList*>(data);
    // With neither a level descriptor list nor a level list there is nothing to compare; with just
    // one of them the shapes cannot match.
    if (!columns && !levels)
        return true;
    if (!columns || !levels || columns->CountObjectDescriptor() != levels->CountLevel())
        return false;
    for (uint32_t i = 0; i < levels->CountLevel(); ++i) {
        const auto* column = dynamic_cast<const DD_DragLevelDescriptor*>(columns->GetObjectDescriptor(i));
        if (!column)
            return false;
        const DD_DragLevel* level = levels->GetLevel(i);
        // A null level counts as having no sequences, so it matches only a descriptor with 0 runs.
        const uint32_t sequences = level ? level->CountSequences() : 0;
        if (sequences != column->CountSequences())
            return false;
    }
    return true;
}

void DD_DragUtil::GetDragInfo(const DD_DragObject& drag, DD_DragLevelDescriptorList*& levelDescriptors,
    DD_DragLevelList*& levels, DD_DragExternalFileDescriptor*& externalFiles, DD_DragFileDescriptor*& fileDescriptor,
    DD_DragFile*& file, DD_DragObjectDescriptorList*& descriptors, DD_DragObjectDataList*& dataList,
    DD_DragBmpList*& bitmaps)
{
    DD_DragObjectDescriptor* descriptor = drag.GetDragObjectDescriptor();
    CPersistentObjBase* data = drag.GetDragDataObject();
    levelDescriptors = dynamic_cast<DD_DragLevelDescriptorList*>(descriptor);
    levels = dynamic_cast<DD_DragLevelList*>(data);
    externalFiles = dynamic_cast<DD_DragExternalFileDescriptor*>(descriptor);
    fileDescriptor = dynamic_cast<DD_DragFileDescriptor*>(descriptor);
    file = dynamic_cast<DD_DragFile*>(data);
    descriptors = dynamic_cast<DD_DragObjectDescriptorList*>(descriptor);
    dataList = dynamic_cast<DD_DragObjectDataList*>(data);
    bitmaps = drag.GetDragBmpList();
    // The parts are searched only when both halves are lists and the descriptor is not itself a
    // level descriptor list.
    if (!descriptors || !dataList || levelDescriptors)
        return;
    // A multi-part drag: the first pair of each kind wins.
    bool levelsSought = true;
    // A file half found at the top level is kept; the loop would otherwise overwrite it.
    bool filesSought = !fileDescriptor && !file;
    // Stops at the shorter list: with 3 descriptors and 2 data entries, the third descriptor is
    // not looked at.
    for (uint32_t i = 0; i < descriptors->CountObjectDescriptor() && i < dataList->CountData(); ++i) {
        DD_DragObjectDescriptor* part = descriptors->GetObjectDescriptor(i);
        CPersistentObjBase* partData = dataList->GetData(i);
        if (levelsSought) {
            levelDescriptors = dynamic_cast<DD_DragLevelDescriptorList*>(part);
            levels = dynamic_cast<DD_DragLevelList*>(partData);
            // Either half ends the search, so both results come from the same index and one may be
            // null. Until then each pass overwrites them with null, which is what remains if
            // nothing matches.
            levelsSought = !levelDescriptors && !levels;
        }
        if (filesSought) {
            fileDescriptor = dynamic_cast<DD_DragFileDescriptor*>(part);
            file = dynamic_cast<DD_DragFile*>(partData);
            filesSought = !fileDescriptor && !file;
        }
    }
}

// The descriptor-only counterpart of GetDragInfo, needing no drag data. External files are
// recognised only as the descriptor itself, not among the parts of a list.
void DD_DragUtil::GetDragDescriptorInfo(const DD_DragObjectDescriptor& descriptor,
    const DD_DragLevelDescriptorList*& levelDescriptors, const DD_DragExternalFileDescriptor*& externalFiles,
    const DD_DragFileDescriptor*& fileDescriptor, const DD_DragObjectDescriptorList*& descriptors)
{
    levelDescriptors = dynamic_cast<const DD_DragLevelDescriptorList*>(&descriptor);
    externalFiles = dynamic_cast<const DD_DragExternalFileDescriptor*>(&descriptor);
    fileDescriptor = dynamic_cast<const DD_DragFileDescriptor*>(&descriptor);
    descriptors = dynamic_cast<const DD_DragObjectDescriptorList*>(&descriptor);
    if (!descriptors || levelDescriptors)
        return;
    bool levelsSought = true;
    bool filesSought = !fileDescriptor;
    for (uint32_t i = 0; i < descriptors->CountObjectDescriptor(); ++i) {
        const DD_DragObjectDescriptor* part = descriptors->GetObjectDescriptor(i);
        if (levelsSought) {
            levelDescriptors = dynamic_cast<const DD_DragLevelDescriptorList*>(part);
            levelsSought = !levelDescriptors;
        }
        if (filesSought) {
            fileDescriptor = dynamic_cast<const DD_DragFileDescriptor*>(part);
            filesSought = !fileDescriptor;
        }
    }
}
