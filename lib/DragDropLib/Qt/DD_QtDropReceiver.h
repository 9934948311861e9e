#pragma once

#include "DD_DropMode.h"
#include "DD_DropReceiver.h"
#include "UT_Id.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

class DD_DragBmpList;
class DD_DragMessage;
class DD_DragObjectDescriptor;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QWidget;

// The toolkit's drop target: filters the drag events of a widget, decodes
// the descriptor when a drag enters, chooses the drop action from the
// modifier keys and what both sides allow, and on the drop hands its owner
// a drag object whose data is decoded only when asked for. A payload that
// cannot be read refuses the drag.
class DD_QtDropReceiver : public QObject, public DD_NativeDropReceiver
{
public:
    explicit DD_QtDropReceiver(DD_DropReceiver& owner);
    ~DD_QtDropReceiver() override;

    void ConnectTo(const DD_Component& component) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // 4 (link) for the drag-link keys, else 1 (copy) for the drag-copy key,
    // else 2 (move).
    static int GetActionFromKeyboard();
    // The keyboard's action when both modes allow it, else the first of
    // move, copy and link both allow; 0 for none.
    static int ChooseAction(int keyboardAction, const DD_DropMode& source, const DD_DropMode& receiver);

private:
    bool OnDragEnter(QDragEnterEvent* event);
    bool OnDragMove(QDragMoveEvent* event);
    bool OnDrop(QDropEvent* event);
    bool OnDragLeave();
    void BuildMessage(const QDropEvent& event, DD_DragMessage& message) const;
    // Forgets the current drag after an error.
    void Refuse(QEvent* event);

    std::unique_ptr<DD_DragObjectDescriptor> m_descriptor;
    std::unique_ptr<DD_DragBmpList> m_bitmaps;
    bool m_connected = false;
    int32_t m_dataVersion = 0;
    int m_renderAnswer = 0;
    DD_DropMode m_receiverMode;
    DD_DropMode m_sourceMode;
    QPointer<QWidget> m_widget;
    bool m_messageFlag = false;
    bool m_inDrag = false;
    std::array<float, 6> m_previewSize {};
    UT_Id m_dragId;
};
