/*
 * Reads the leading fields of a dragged level's properties, setting the outputs only after the
 * last read.
 */
#include "DD_CellItrDragUtil.h"

#include "CPersistentStore.h"
#include "DD_DragDataStore.h"

namespace {

constexpr int32_t kLastNamedCommonVersion = 40;

} // namespace

bool DD_CellItrDragUtil::ExtractProperty(CPersistentObjBase* properties, UT_String& name, int32_t& sourceCommon)
{
    auto* data = dynamic_cast<DD_DragDataStore*>(properties);
    if (!data)
        return false;
    CPersistentStore& store = data->GetStore();
    store.Rewind();
    int32_t levelId = -1;
    UT_String levelName;
    store >> levelId >> levelName;
    int32_t common = levelId;
    if (store.GetFileVersion() > kLastNamedCommonVersion) {
        store >> common;
    } else {
        // Read only to move past it, so that the next reader starts at the right byte.
        UT_String oldName;
        store >> oldName;
    }
    name = std::move(levelName);
    sourceCommon = common;
    return true;
}
