#include "DD_PersistentClasses.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"

template <> const uint16_t CPersistentType<DD_DragDataStore>::s_id = DB_ClassId::DD_DragDataStore;
template <> const uint16_t CPersistentType<DD_DragFrame>::s_id = DB_ClassId::DD_DragFrame;
template <> const uint16_t CPersistentType<DD_DragSequence>::s_id = DB_ClassId::DD_DragSequence;
template <> const uint16_t CPersistentType<DD_DragOffset>::s_id = DB_ClassId::DD_DragOffset;
template <> const uint16_t CPersistentType<DD_DragBmpList>::s_id = DB_ClassId::DD_DragBmpList;

void DD_InstallPersistentClasses()
{
    static CPersistentType<DD_DragDataStore> dataStoreType(DB_ClassName::DD_DragDataStore);
    static CPersistentType<DD_DragFrame> frameType(DB_ClassName::DD_DragFrame);
    static CPersistentType<DD_DragSequence> sequenceType(DB_ClassName::DD_DragSequence);
    static CPersistentType<DD_DragOffset> offsetType(DB_ClassName::DD_DragOffset);
    static CPersistentType<DD_DragBmpList> bmpListType(DB_ClassName::DD_DragBmpList);
}
