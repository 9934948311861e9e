/*
 * Translates a widget's drag events into calls on a drop target. Entering turns the payload header
 * or the desktop's URLs into a descriptor and asks the owner whether it suits; a move asks for the
 * owner's mode again; the drop settles on one action, hands over a drag object and publishes the
 * outcome in DD_QtDragSource::m_actionTaken. The members hold the state of one drag, so moves and
 * drops count only after an enter that left m_inDrag set. Exceptions end in Refuse, which clears
 * that state.
 */
#include "DD_QtDropReceiver.h"

#include "DD_Component.h"
#include "DD_DragBmpList.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragMessage.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDescriptor.h"
#include "DD_DragSource.h"
#include "DD_QtDragObject.h"
#include "DD_QtUtility.h"
#include "PL_Keyboard.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QtGlobal>

#include <exception>
#include <vector>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

bool OffersPayload(const QMimeData* data)
{
    return data && (data->hasFormat(DD_QtUtility::MimeType()) || data->hasFormat(kUriList));
}

bool Allows(const DD_DropMode& mode, int action)
{
    switch (action) {
    case Qt::CopyAction:
        return mode.m_copy;
    case Qt::MoveAction:
        return mode.m_move;
    case Qt::LinkAction:
        return mode.m_link;
    default:
        return false;
    }
}

} // namespace

DD_QtDropReceiver::DD_QtDropReceiver(DD_DropReceiver& owner)
    : DD_NativeDropReceiver(owner)
{ }

DD_QtDropReceiver::~DD_QtDropReceiver()
{
    // The QPointer becomes null if the widget dies first, so the filter is only taken off a living
    // widget.
    if (m_connected && m_widget)
        m_widget->removeEventFilter(this);
}

void DD_QtDropReceiver::ConnectTo(const DD_Component& component)
{
    if (m_connected && m_widget)
        m_widget->removeEventFilter(this);
    m_connected = false;
    // A component of another kind, or one without a widget, leaves the receiver disconnected from
    // its former widget too.
    const auto* qt = dynamic_cast<const DD_QtComponent*>(&component);
    m_widget = qt ? qt->GetWidget() : nullptr;
    if (!m_widget)
        return;
    m_widget->installEventFilter(this);
    m_widget->setAcceptDrops(true);
    m_connected = true;
}

int DD_QtDropReceiver::GetActionFromKeyboard()
{
    const PL_Keyboard::Flags keys(true);
    if (keys.IsDragLinkKeyPressed())
        return Qt::LinkAction;
    if (keys.IsDragCopyKeyPressed())
        return Qt::CopyAction;
    return Qt::MoveAction;
}

int DD_QtDropReceiver::ChooseAction(int keyboardAction, const DD_DropMode& source, const DD_DropMode& receiver)
{
    if (Allows(source, keyboardAction) && Allows(receiver, keyboardAction))
        return keyboardAction;
    // With move asked for, a source allowing only copy and a receiver allowing copy and move, move
    // fails on the source and the loop goes on to return copy.
    for (int action : {Qt::MoveAction, Qt::CopyAction, Qt::LinkAction}) {
        if (Allows(source, action) && Allows(receiver, action))
            return action;
    }
    return 0;
}

bool DD_QtDropReceiver::eventFilter(QObject*, QEvent* event)
{
    // An exception must not leave an event handler of the toolkit: a payload
    // that cannot be read refuses the drag instead.
    try {
        switch (event->type()) {
        case QEvent::DragEnter:
            return OnDragEnter(static_cast<QDragEnterEvent*>(event));
        case QEvent::DragMove:
            return OnDragMove(static_cast<QDragMoveEvent*>(event));
        case QEvent::DragLeave:
            return OnDragLeave();
        case QEvent::Drop:
            return OnDrop(static_cast<QDropEvent*>(event));
        default:
            // False passes the event on to the widget's own handling.
            return false;
        }
    } catch (const std::exception& error) {
        qWarning("Drag refused: %s", error.what());
    } catch (...) {
        qWarning("Drag refused");
    }
    Refuse(event);
    return true;
}

void DD_QtDropReceiver::Refuse(QEvent* event)
{
    m_inDrag = false;
    m_renderAnswer = 0;
    m_descriptor.reset();
    m_bitmaps.reset();
    event->ignore();
    // A drop that fails halfway must not report an action to the source that reads the value after
    // its drag.
    if (event->type() == QEvent::Drop)
        DD_QtDragSource::m_actionTaken = 0;
}

void DD_QtDropReceiver::BuildMessage(const QDropEvent& event, DD_DragMessage& message) const
{
    const PL_Keyboard::Flags keys(true);
    message.m_copyKey = keys.IsDragCopyKeyPressed();
    message.m_linkKey = keys.IsDragLinkKeyPressed();
    message.m_shiftKey = keys.IsShiftPressed();
    const QPoint at = event.position().toPoint();
    message.m_x = at.x();
    message.m_y = at.y();
    message.m_flag = m_messageFlag;
    message.m_previewSize = m_previewSize;
    message.m_dragId = m_dragId;
}

bool DD_QtDropReceiver::OnDragEnter(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!OffersPayload(data)) {
        event->ignore();
        return true;
    }
    m_inDrag = true;
    m_renderAnswer = 0;
    // The desktop branch sets no bitmaps, so those of an earlier drag have to go here.
    m_bitmaps.reset();
    const QByteArray payload = data->data(DD_QtUtility::MimeType());
    if (!payload.isEmpty()) {
        DD_DragPayloadHeader header;
        DD_QtUtility::ReadPayloadHeader(payload, header);
        m_sourceMode = header.m_mode;
        // Kept for the drop, where the data part is decoded at this version.
        m_dataVersion = header.m_version;
        m_bitmaps = std::move(header.m_bitmaps);
        m_previewSize = header.m_previewSize;
        m_dragId = header.m_dragId;
        m_descriptor = std::move(header.m_descriptor);
    } else {
        // Desktop paths come through the toolkit's URL decoding: percent
        // escapes, "localhost" and lines without a carriage return all work.
        std::vector<UT_String> uris;
        for (const QUrl& url : data->urls())
            uris.emplace_back(url.toString(QUrl::FullyEncoded));
        if (uris.empty()) {
            m_inDrag = false;
            return true;
        }
        m_sourceMode = DD_DropMode();
        m_sourceMode.m_copy = true;
        auto files = std::make_unique<DD_DragExternalFileDescriptor>(std::move(uris));
        // If no path was kept, the source allows no action at all. The enter can still be
        // accepted, but ChooseAction then returns 0 on the first move and that move is ignored.
        if (files->GetFilePaths().empty())
            m_sourceMode.m_copy = m_sourceMode.m_move = m_sourceMode.m_link = false;
        m_descriptor = std::move(files);
        m_dataVersion = 0;
        m_previewSize = {};
        m_dragId = UT_Id();
    }
    // Asked once per drag; the move, leave and drop handlers rely on the stored answer.
    m_renderAnswer = m_owner.CanRenderWith(*m_descriptor);
    if (m_renderAnswer == 0) {
        event->ignore();
        return true;
    }
    DD_DragMessage message;
    BuildMessage(*event, message);
    m_receiverMode = m_owner.DragEnter(message, *m_descriptor);
    // This is only what the keys ask for; the modes of both sides are weighed from the first move
    // on.
    event->setDropAction(Qt::DropAction(GetActionFromKeyboard()));
    event->accept();
    return true;
}

bool DD_QtDropReceiver::OnDragMove(QDragMoveEvent* event)
{
    if (!m_inDrag || !OffersPayload(event->mimeData()) || m_renderAnswer == 0 || !m_descriptor) {
        event->ignore();
        return true;
    }
    DD_DragMessage message;
    BuildMessage(*event, message);
    // The stored mode is also the one OnDrop works with, since the owner is not asked again at the
    // drop.
    m_receiverMode = m_owner.DragOver(message, *m_descriptor);
    const int action = ChooseAction(GetActionFromKeyboard(), m_sourceMode, m_receiverMode);
    if (action == 0) {
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::DropAction(action));
    event->accept();
    return true;
}

bool DD_QtDropReceiver::OnDragLeave()
{
    if (!m_inDrag)
        return false;
    m_inDrag = false;
    // An owner that refused the drag never got an enter, so it gets no leave either.
    if (m_renderAnswer != 0)
        m_owner.DragLeave();
    return true;
}

bool DD_QtDropReceiver::OnDrop(QDropEvent* event)
{
    // The drop starts out refused with no action, so the early returns below need not undo
    // anything.
    event->ignore();
    DD_QtDragSource::m_actionTaken = 0;
    if (!m_inDrag || !OffersPayload(event->mimeData()) || !m_descriptor)
        return true;
    m_inDrag = false;
    // The descriptor and bitmaps pass to the drag object, which leaves both members empty until
    // the next enter.
    DD_DragObject drag(
        new DD_QtDragObject(event->mimeData(), m_dataVersion), m_descriptor.release(), m_bitmaps.release());
    if (m_renderAnswer == 0)
        return true;
    const int action = ChooseAction(GetActionFromKeyboard(), m_sourceMode, m_receiverMode);
    if (action == 0) {
        // The owner has seen an enter but will get no drop, so a leave closes the drag for it.
        m_owner.DragLeave();
        return true;
    }
    event->accept();
    DD_DropMode mode = m_receiverMode;
    // Exactly one of copy, move and link is set from here on. The drawing mode is the source's,
    // while each flag from velocity to pivot path needs both sides: a source with skew off and a
    // receiver with skew on give off.
    mode.m_copy = action == Qt::CopyAction;
    mode.m_move = action == Qt::MoveAction;
    mode.m_link = action == Qt::LinkAction;
    mode.m_drawingMode = m_sourceMode.m_drawingMode;
    mode.m_velocity = m_receiverMode.m_velocity && m_sourceMode.m_velocity;
    mode.m_motion = m_receiverMode.m_motion && m_sourceMode.m_motion;
    mode.m_scaling = m_receiverMode.m_scaling && m_sourceMode.m_scaling;
    mode.m_rotation = m_receiverMode.m_rotation && m_sourceMode.m_rotation;
    mode.m_skew = m_receiverMode.m_skew && m_sourceMode.m_skew;
    mode.m_pivotPath = m_receiverMode.m_pivotPath && m_sourceMode.m_pivotPath;
    m_receiverMode = mode;
    // The action is published only after the owner took the drop, so a source in this process sees
    // neither copy nor move after a rejected one.
    if (m_owner.DropObject(mode, drag)) {
        event->setDropAction(Qt::DropAction(action));
        DD_QtDragSource::m_actionTaken = action;
    }
    return true;
}
