/*
 * Ties each drag payload class to a numeric id and a class name. The ids are static members of
 * CPersistentType, defined once per class at namespace scope; the names are handed over when
 * DD_InstallPersistentClasses constructs one CPersistentType object per class. Both halves list
 * the same classes in the same order, which makes a missing entry easy to spot. Ids and names come
 * from DB_ClassId and DB_ClassName, so no literal value is kept here.
 */
#include "DD_PersistentClasses.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragObjectDescriptor.h"
#include "DD_DragObjectDescriptorList.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"

// These are explicit specialisations of a static data member, so each is an ordinary definition
// that may appear in just one source file of the program; moved to a header, it would be defined
// again by each file that includes it. They also stand ahead of the function below because a
// specialisation has to be declared before a use that would instantiate the member from the
// template.
template <> const uint16_t CPersistentType<DD_DragDataStore>::s_id = DB_ClassId::DD_DragDataStore;
template <> const uint16_t CPersistentType<DD_DragFrame>::s_id = DB_ClassId::DD_DragFrame;
template <> const uint16_t CPersistentType<DD_DragSequence>::s_id = DB_ClassId::DD_DragSequence;
template <> const uint16_t CPersistentType<DD_DragOffset>::s_id = DB_ClassId::DD_DragOffset;
template <> const uint16_t CPersistentType<DD_DragBmpList>::s_id = DB_ClassId::DD_DragBmpList;
template <> const uint16_t CPersistentType<DD_DragObjectDescriptor>::s_id = DB_ClassId::DD_DragObjectDescriptor;
// A list class has an id of its own, apart from that of the descriptor class it is named after.
template <> const uint16_t CPersistentType<DD_DragObjectDescriptorList>::s_id = DB_ClassId::DD_DragObjectDescriptorList;
template <> const uint16_t CPersistentType<DD_DragLevelDescriptor>::s_id = DB_ClassId::DD_DragLevelDescriptor;
// s_id belongs to one template argument only. The id given to DD_DragLevelDescriptor therefore
// does not carry over to the vector, bitmap or other level descriptors, and each needs its own
// definition.
template <>
const uint16_t CPersistentType<DD_DragVectorLevelDescriptor>::s_id = DB_ClassId::DD_DragVectorLevelDescriptor;
template <>
const uint16_t CPersistentType<DD_DragBitmapLevelDescriptor>::s_id = DB_ClassId::DD_DragBitmapLevelDescriptor;
template <> const uint16_t CPersistentType<DD_DragSoundLevelDescriptor>::s_id = DB_ClassId::DD_DragSoundLevelDescriptor;
template <> const uint16_t CPersistentType<DD_DragPegLevelDescriptor>::s_id = DB_ClassId::DD_DragPegLevelDescriptor;
template <>
const uint16_t CPersistentType<DD_DragCameraLevelDescriptor>::s_id = DB_ClassId::DD_DragCameraLevelDescriptor;
template <>
const uint16_t CPersistentType<DD_DragMediaLinkLevelDescriptor>::s_id = DB_ClassId::DD_DragMediaLinkLevelDescriptor;
template <>
const uint16_t CPersistentType<DD_DragEffectLevelDescriptor>::s_id = DB_ClassId::DD_DragEffectLevelDescriptor;
template <>
const uint16_t CPersistentType<DD_DragParamGroupLevelDescriptor>::s_id = DB_ClassId::DD_DragParamGroupLevelDescriptor;
template <> const uint16_t CPersistentType<DD_DragLevelDescriptorList>::s_id = DB_ClassId::DD_DragLevelDescriptorList;
template <> const uint16_t CPersistentType<DD_DragLevel>::s_id = DB_ClassId::DD_DragLevel;
template <> const uint16_t CPersistentType<DD_DragLevelList>::s_id = DB_ClassId::DD_DragLevelList;
// As with the level descriptors, the general file descriptor and each specific kind are separate
// entries with separate ids.
template <> const uint16_t CPersistentType<DD_DragFileDescriptor>::s_id = DB_ClassId::DD_DragFileDescriptor;
template <> const uint16_t CPersistentType<DD_DragImageFileDescriptor>::s_id = DB_ClassId::DD_DragImageFileDescriptor;
template <> const uint16_t CPersistentType<DD_DragSoundFileDescriptor>::s_id = DB_ClassId::DD_DragSoundFileDescriptor;
template <> const uint16_t CPersistentType<DD_DragMovieFileDescriptor>::s_id = DB_ClassId::DD_DragMovieFileDescriptor;
template <>
const uint16_t CPersistentType<DD_DragTemplateFileDescriptor>::s_id = DB_ClassId::DD_DragTemplateFileDescriptor;
template <>
const uint16_t CPersistentType<DD_DragCatalogFileDescriptor>::s_id = DB_ClassId::DD_DragCatalogFileDescriptor;
template <> const uint16_t CPersistentType<DD_DragObjectDataList>::s_id = DB_ClassId::DD_DragObjectDataList;
template <> const uint16_t CPersistentType<DD_DragFile>::s_id = DB_ClassId::DD_DragFile;
template <>
const uint16_t CPersistentType<DD_DragExternalFileDescriptor>::s_id = DB_ClassId::DD_DragExternalFileDescriptor;

// The type objects are function-local statics: they are constructed in the order written when
// control first passes through, and a later call skips them. They then live until the program
// ends, so a pointer to one stays good after this function returns. Should a constructor throw,
// the next call tries that object again and goes on from there, without repeating those already
// built.
void DD_InstallPersistentClasses()
{
    // The constructor receives only the name; the id is the s_id defined above for the same
    // template argument. Name and argument must be kept in step by hand, since a name belonging to
    // another class would still compile.
    static CPersistentType<DD_DragDataStore> dataStoreType(DB_ClassName::DD_DragDataStore);
    static CPersistentType<DD_DragFrame> frameType(DB_ClassName::DD_DragFrame);
    static CPersistentType<DD_DragSequence> sequenceType(DB_ClassName::DD_DragSequence);
    static CPersistentType<DD_DragOffset> offsetType(DB_ClassName::DD_DragOffset);
    static CPersistentType<DD_DragBmpList> bmpListType(DB_ClassName::DD_DragBmpList);
    static CPersistentType<DD_DragObjectDescriptor> dragObjectDescriptorType(DB_ClassName::DD_DragObjectDescriptor);
    static CPersistentType<DD_DragObjectDescriptorList> dragObjectDescriptorListType(
        DB_ClassName::DD_DragObjectDescriptorList);
    static CPersistentType<DD_DragLevelDescriptor> dragLevelDescriptorType(DB_ClassName::DD_DragLevelDescriptor);
    // The variable names serve no lookup. They only have to differ within this function, which is
    // why the longer ones spell out the full class.
    static CPersistentType<DD_DragVectorLevelDescriptor> dragVectorLevelDescriptorType(
        DB_ClassName::DD_DragVectorLevelDescriptor);
    static CPersistentType<DD_DragBitmapLevelDescriptor> dragBitmapLevelDescriptorType(
        DB_ClassName::DD_DragBitmapLevelDescriptor);
    static CPersistentType<DD_DragSoundLevelDescriptor> dragSoundLevelDescriptorType(
        DB_ClassName::DD_DragSoundLevelDescriptor);
    static CPersistentType<DD_DragPegLevelDescriptor> dragPegLevelDescriptorType(
        DB_ClassName::DD_DragPegLevelDescriptor);
    static CPersistentType<DD_DragCameraLevelDescriptor> dragCameraLevelDescriptorType(
        DB_ClassName::DD_DragCameraLevelDescriptor);
    static CPersistentType<DD_DragMediaLinkLevelDescriptor> dragMediaLinkLevelDescriptorType(
        DB_ClassName::DD_DragMediaLinkLevelDescriptor);
    static CPersistentType<DD_DragEffectLevelDescriptor> dragEffectLevelDescriptorType(
        DB_ClassName::DD_DragEffectLevelDescriptor);
    static CPersistentType<DD_DragParamGroupLevelDescriptor> dragParamGroupLevelDescriptorType(
        DB_ClassName::DD_DragParamGroupLevelDescriptor);
    static CPersistentType<DD_DragLevelDescriptorList> dragLevelDescriptorListType(
        DB_ClassName::DD_DragLevelDescriptorList);
    static CPersistentType<DD_DragLevel> dragLevelType(DB_ClassName::DD_DragLevel);
    static CPersistentType<DD_DragLevelList> dragLevelListType(DB_ClassName::DD_DragLevelList);
    static CPersistentType<DD_DragFileDescriptor> dragFileDescriptorType(DB_ClassName::DD_DragFileDescriptor);
    // Sound occurs twice among these objects, once as a level descriptor and once as a file
    // descriptor; the two are unrelated template arguments with their own names and ids.
    static CPersistentType<DD_DragImageFileDescriptor> dragImageFileDescriptorType(
        DB_ClassName::DD_DragImageFileDescriptor);
    static CPersistentType<DD_DragSoundFileDescriptor> dragSoundFileDescriptorType(
        DB_ClassName::DD_DragSoundFileDescriptor);
    static CPersistentType<DD_DragMovieFileDescriptor> dragMovieFileDescriptorType(
        DB_ClassName::DD_DragMovieFileDescriptor);
    static CPersistentType<DD_DragTemplateFileDescriptor> dragTemplateFileDescriptorType(
        DB_ClassName::DD_DragTemplateFileDescriptor);
    static CPersistentType<DD_DragCatalogFileDescriptor> dragCatalogFileDescriptorType(
        DB_ClassName::DD_DragCatalogFileDescriptor);
    static CPersistentType<DD_DragObjectDataList> dragObjectDataListType(DB_ClassName::DD_DragObjectDataList);
    static CPersistentType<DD_DragFile> dragFileType(DB_ClassName::DD_DragFile);
    // A further class needs two additions: its s_id definition in the upper half and a static
    // object here.
    static CPersistentType<DD_DragExternalFileDescriptor> dragExternalFileDescriptorType(
        DB_ClassName::DD_DragExternalFileDescriptor);
}
