/*
 * Supplies what all kinds of level share: the saved record, neutral answers for the optional
 * operations, and the writing and reading of drag properties. The saved record and the drag
 * properties are separate layouts, but both end with the scene-planning lock only when the store's
 * file version is at least 57, so each writer and its reader must make the same test. On a drop,
 * reading is kept apart from applying. A kind that has cells, files or a transformation of its own
 * must override the neutral answers.
 */
#include "AS_DopeSheetLevelObj.h"

#include "CPersistentStore.h"
#include "DD_DragDataStore.h"
#include "VS_Matrix.h"

namespace {
// The scene-planning lock joined the level record with this file version.
constexpr int32_t kLockVersion = 57;
} // namespace

AS_DopeSheetLevelObj::AS_DopeSheetLevelObj(DopeSheetLevelId id, AS_DopeSheetLevelType type)
    : m_levelId(id)
    , m_levelType(type)
{ }

AS_DopeSheetLevelObj::~AS_DopeSheetLevelObj() = default;

void AS_DopeSheetLevelObj::Load(CPersistentStore& store)
{
    DopeSheetLevelId id;
    UT_String annotation;
    // Starts from the present lock, so a version 56 record, which holds none, leaves it as it was.
    bool locked = m_scenePlanningLock;
    store >> id >> annotation;
    if (store.GetFileVersion() >= kLockVersion)
        store >> locked;
    // Assigned only after the last read, so a read that throws leaves all three members untouched.
    m_levelId = id;
    m_annotation = annotation;
    m_scenePlanningLock = locked;
}

void AS_DopeSheetLevelObj::Store(CPersistentStore& store) const
{
    store << m_levelId << m_annotation;
    if (store.GetFileVersion() >= kLockVersion)
        store << m_scenePlanningLock;
}

std::unique_ptr<CPersistentObjBase> AS_DopeSheetLevelObj::CreateSequence(
    int32_t, int32_t, DB_RegisterObjList&, const DD_DragMode&, const AS_DopeSheetId&, DD_DragBmpList*)
{
    return nullptr;
}

bool AS_DopeSheetLevelObj::DropSequence(int32_t, int32_t, CPersistentObjBase&, const DD_DropMode&,
    DD_SharedCellsBankList&, DB_RegisterObjList&, bool, const AS_DopeSheetId&, AS_SPCompositionOrder&,
    CAnimationSetObj*, UT_ComplexCommand*)
{
    return false;
}

int32_t AS_DopeSheetLevelObj::ComputeDropSequenceRange(int32_t, int32_t count, const DD_DropMode&)
{
    // The frames are taken one for one: a drop of 12 frames touches 12, whatever the mode.
    return count;
}

void AS_DopeSheetLevelObj::CreateDragProperties(DD_DragDataStore* data) const
{
    if (!data)
        return;
    CPersistentStore& store = data->GetStore();
    // The order is fixed by the drop side: ReadDroppedProperties starts at the annotation, after
    // the first three values have been consumed.
    store << m_levelId << GetLevelName() << GetCommonLevelId() << m_annotation;
    if (store.GetFileVersion() >= kLockVersion)
        store << m_scenePlanningLock;
}

std::unique_ptr<DD_DragDataStore> AS_DopeSheetLevelObj::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(data.get());
    return data;
}

// The store must already stand just past the level id, the name and the shared data id; otherwise
// the annotation is read from the wrong bytes.
AS_DopeSheetLevelObj::DroppedProperties AS_DopeSheetLevelObj::ReadDroppedProperties(CPersistentStore& store)
{
    DroppedProperties properties;
    store >> properties.m_annotation;
    properties.m_hasLock = store.GetFileVersion() >= kLockVersion;
    if (properties.m_hasLock)
        store >> properties.m_locked;
    return properties;
}

void AS_DopeSheetLevelObj::ApplyDroppedProperties(const DroppedProperties& properties, bool apply)
{
    // With `apply` false, a version 57 store still changes the lock, while a version 56 store
    // changes nothing.
    if (apply)
        m_annotation = properties.m_annotation;
    if (properties.m_hasLock)
        m_scenePlanningLock = properties.m_locked;
}

void AS_DopeSheetLevelObj::DropProperties(DD_DragDataStore* data, bool apply)
{
    if (data)
        ApplyDroppedProperties(ReadDroppedProperties(data->GetStore()), apply);
}

bool AS_DopeSheetLevelObj::IsEditable(int32_t, int32_t)
{
    return true;
}

bool AS_DopeSheetLevelObj::IsEmpty(int32_t, int32_t)
{
    // Reports content for any range, so a caller does not take the cells for free unless the kind
    // says so.
    return false;
}

int AS_DopeSheetLevelObj::LastDrawableFrame() const
{
    return -1;
}

void AS_DopeSheetLevelObj::SetRootDir(const PL_FileSpec& folder)
{
    m_rootDir = folder;
}

PL_FileSpec AS_DopeSheetLevelObj::GetRootDir() const
{
    return m_rootDir;
}

UT_String AS_DopeSheetLevelObj::GetExtension() const
{
    return UT_String();
}

UT_String AS_DopeSheetLevelObj::GetSubDir() const
{
    return UT_String();
}

void AS_DopeSheetLevelObj::PurgeForDelete() { }

void AS_DopeSheetLevelObj::DeleteAllFiles() { }

void AS_DopeSheetLevelObj::CloneCore(AS_DopeSheetLevelObj* target) const
{
    if (!target)
        return;
    // The level id, the kind and the scene-planning lock of the target stay its own.
    target->m_annotation = m_annotation;
    target->m_rootDir = m_rootDir;
}

void AS_DopeSheetLevelObj::CloneData(AS_DopeSheetLevelObj*) const { }

void AS_DopeSheetLevelObj::GetMatrix(VS_Matrix& matrix, double)
{
    matrix.IdentityMatrix();
}
