#pragma once

#include "DD_DropMode.h"
#include "UT_Id.h"
#include "VS_Vector.h"

#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <memory>

class DD_DragObject;
class DD_DragSource;
class QWidget;

// The platform side of a drag source: the image under the pointer, the
// preview size and the drag's id, carried to the receivers.
class DD_NativeDragSource
{
public:
    explicit DD_NativeDragSource(DD_DragSource& owner)
        : m_owner(owner)
    { }
    DD_NativeDragSource(const DD_NativeDragSource&) = delete;
    DD_NativeDragSource& operator=(const DD_NativeDragSource&) = delete;
    virtual ~DD_NativeDragSource() = default;

    virtual DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& drag) = 0;
    virtual void SetPixmap(QPixmap pixmap) { m_pixmap = std::move(pixmap); }
    virtual QPixmap GetPixmap() { return m_pixmap; }
    virtual void SetPreviewSize(VS_Vector min, VS_Vector max)
    {
        m_previewMin = min;
        m_previewMax = max;
    }
    virtual void SetGUID(UT_Id id) { m_dragId = id; }

protected:
    DD_DragSource& m_owner;
    QPixmap m_pixmap;
    VS_Vector m_previewMin;
    VS_Vector m_previewMax;
    UT_Id m_dragId;
};

// A view that starts drags owns one; it runs them through its native source.
class DD_DragSource
{
public:
    DD_DragSource() = default;
    DD_DragSource(const DD_DragSource&) = delete;
    DD_DragSource& operator=(const DD_DragSource&) = delete;
    virtual ~DD_DragSource();

    // Replaces (and deletes) the native source installed before.
    void SetNativeDragSource(DD_NativeDragSource* native);
    DD_NativeDragSource* GetNativeDragSource() const { return m_native.get(); }

    // What the drop did: at most one of copy, move and link set. A mode
    // without flags when no native source is installed.
    virtual DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& drag);
    virtual bool GiveCursorFeedback(const DD_DropMode&) { return false; }

private:
    std::unique_ptr<DD_NativeDragSource> m_native;
};

// The toolkit's drag source: writes the payload under the product's MIME
// type and runs the toolkit's drag from its widget.
class DD_QtDragSource : public DD_NativeDragSource
{
public:
    DD_QtDragSource(DD_DragSource& owner, QWidget* widget);

    DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& drag) override;

    // The toolkit actions (1 copy, 2 move, 4 link) a mode allows.
    static int AllowedActions(const DD_DropMode& mode);
    // The mode telling what a drop action did.
    static DD_DropMode ResultOf(int action);

    // The action the last successful drop within this process performed; 0
    // for none. Written by the receivers during the drag, read after it.
    static inline int32_t m_actionTaken = 0;

private:
    QPointer<QWidget> m_widget;
};
