/*
 * Copies the payload bytes at construction, so that ConvertNativeData can decode them later
 * without the toolkit's MIME data.
 */
#include "DD_QtDragObject.h"

#include "DD_DragObjectDataList.h"
#include "DD_QtUtility.h"

#include <QMimeData>

#include <memory>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

DD_QtDragObject::DD_QtDragObject(const QMimeData* source, int32_t dataVersion)
    : m_dataVersion(dataVersion)
{
    if (!source)
        return;
    if (source->hasFormat(DD_QtUtility::MimeType()))
        m_payload = source->data(DD_QtUtility::MimeType());
    // A list that is offered but empty counts as none; without a payload, conversion then gives
    // null.
    m_hasUris = source->hasFormat(kUriList) && !source->data(kUriList).isEmpty();
}

CPersistentObjBase* DD_QtDragObject::ConvertNativeData()
{
    std::unique_ptr<CPersistentObjBase> result;
    if (!m_payload.isEmpty())
        result.reset(DD_QtUtility::ReadPayloadData(m_payload, m_dataVersion));
    if (m_hasUris)
        result = std::make_unique<DD_DragObjectDataList>();
    // The caller becomes the owner of the object.
    return result.release();
}
