/*
 * Starts a drag and reports what the drop did. The generic source forwards to the native source it
 * owns; the toolkit's one writes mode and drag object into a MIME payload and runs a QDrag. The
 * outcome is read from the static m_actionTaken, which receivers in this process set while exec
 * runs, and not from exec's return value.
 */
#include "DD_DragSource.h"

#include "DD_QtUtility.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

DD_DragSource::~DD_DragSource() = default;

void DD_DragSource::SetNativeDragSource(DD_NativeDragSource* native)
{
    m_native.reset(native);
}

DD_DropMode DD_DragSource::DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& drag)
{
    return m_native ? m_native->DoDragAndDrop(mode, drag) : DD_DropMode();
}

DD_QtDragSource::DD_QtDragSource(DD_DragSource& owner, QWidget* widget)
    : DD_NativeDragSource(owner)
    , m_widget(widget)
{ }

int DD_QtDragSource::AllowedActions(const DD_DropMode& mode)
{
    // Copy and link without move give 1 | 4 = 5.
    return (mode.m_copy ? Qt::CopyAction : 0) | (mode.m_move ? Qt::MoveAction : 0) | (mode.m_link ? Qt::LinkAction : 0);
}

DD_DropMode DD_QtDragSource::ResultOf(int action)
{
    DD_DropMode result;
    result.m_move = action == Qt::MoveAction;
    result.m_link = action == Qt::LinkAction;
    result.m_copy = action == Qt::CopyAction;
    return result;
}

DD_DropMode DD_QtDragSource::DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& drag)
{
    const QByteArray payload = DD_QtUtility::WritePayload(mode, drag, m_previewMin, m_previewMax, m_dragId);
    auto* data = new QMimeData;
    data->setData(DD_QtUtility::MimeType(), payload);
    QDrag* run = new QDrag(m_widget.data());
    run->setMimeData(data);
    if (!m_pixmap.isNull())
        run->setPixmap(m_pixmap);
    // Cleared before exec, so a cancelled drag, or a drop in another process, yields a mode with
    // copy, move and link clear.
    m_actionTaken = 0;
    run->exec(Qt::DropActions(AllowedActions(mode)));
    return ResultOf(m_actionTaken);
}
