/*
 * Carries one frame's data, texts and ids through a store. The data sits behind a raw pointer with
 * an ownership flag, and both the destructor and Load drop the old data through DeleteData. Store
 * and Load must keep the same field order: a no-data flag, the data if there is any, then label
 * and annotation.
 */
#include "DD_DragFrame.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "DD_DataVersion.h"

#include <memory>

namespace {

constexpr int32_t kDrawingIdAfter = 10001;
constexpr int32_t kTemplateIdsAfter = 10003;

} // namespace

DD_DragFrame::DD_DragFrame() = default;

DD_DragFrame::DD_DragFrame(CPersistentObjBase* data, bool ownsData, const UT_String& label, const UT_Id& drawingId,
    const UT_Id& templateId, const UT_Id& templateVersionId, const UT_String& annotation)
    : m_label(label)
    , m_annotation(annotation)
    , m_drawingId(drawingId)
    , m_templateId(templateId)
    , m_templateVersionId(templateVersionId)
    , m_data(data)
    , m_ownsData(data && ownsData)
{ }

DD_DragFrame::~DD_DragFrame()
{
    DeleteData();
}

void DD_DragFrame::DeleteData()
{
    if (m_ownsData)
        delete m_data;
    m_data = nullptr;
    m_ownsData = false;
}

void DD_DragFrame::Store(CPersistentStore& store) const
{
    store << (m_data == nullptr);
    if (m_data)
        store.StoreObject(m_data);
    store << m_label << m_annotation;
}

void DD_DragFrame::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    bool noData = true;
    store >> noData;
    // Holds the loaded object until all reads are done, so a later read that throws frees it and
    // leaves m_data untouched.
    std::unique_ptr<CPersistentObjBase> data;
    if (!noData)
        data.reset(store.LoadDynamic());
    UT_String label;
    UT_String annotation;
    DD_LoadText(store, label);
    DD_LoadText(store, annotation);
    const int32_t version = store.GetFileVersion();
    // Both limits are exclusive: version 10001 has no ids, 10002 and 10003 have the drawing id,
    // and 10004 has all three.
    if (version > kDrawingIdAfter)
        store >> m_drawingId;
    if (version > kTemplateIdsAfter)
        store >> m_templateId >> m_templateVersionId;
    DeleteData();
    m_label = std::move(label);
    m_annotation = std::move(annotation);
    m_data = data.release();
    m_ownsData = m_data != nullptr;
}
