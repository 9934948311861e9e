#pragma once

#include "TL_BasicWindowImplementation.h"
#include "UT_Rect.h"

#include <QPointer>

#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TL_DDDragObjectTypes;
class TL_Menu;
class TL_QTWindowWidget;
class TL_ScrollBarQT;
class UI_Accelerators;

// The Qt back end of a timeline pane. It exists before its widget: bitmaps,
// native controls, drag types and exclude windows may be asked for first
// and are realised when CreateQTWindow makes the widget.
class TL_BasicWindowQT : public TL_BasicWindowImplementation
{
public:
    TL_BasicWindowQT();
    ~TL_BasicWindowQT() override;

    void* GetNativeWindow() override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SetRectangleMask(const UT_Rect& mask) override { m_rectangleMask = mask; }
    UT_Rect GetRectangleMask() const override { return m_rectangleMask; }
    void StartTimer() override;
    void StopTimer() override;
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined id) override;
    TL_VisualControlImplementation* CreateScrollBarImplementation() override;
    TL_VisualControlImplementation* CreateButtonImplementation() override;
    void Invalidate(const UT_Rect& rectangle) override;
    void Update() override;
    void ChangeCursor(Cursor cursor) override;
    TL_VisualControl* GetCaptureControl() override;
    void StartMouseCapture() override;
    void StartDrag(TL_DragObject* object) override;
    // A copy of the program's drag kinds, accepted once the widget exists;
    // other kinds of list are ignored.
    void SetDragObjectTypes(TL_DragObjectTypes& types) override;
    void SetDragSupport(uint32_t mask) override;
    TL_DragObject* GetDragObject() override;
    DD_DropMode* GetDropMode() override;
    void AddDragExcludeWindow(TL_BasicWindow* window) override;
    bool ShowIntegerInputDialog(
        const UT_String& title, const UT_String& prompt, int minimum, int maximum, int& value) override;
    void ShowToolTip(const UT_String* text) override;
    // Builds the menu for the point from the basic window and runs it. An
    // entry naming an action the table does not know throws
    // std::runtime_error before anything shows.
    void ShowContextualMenu(int x, int y) override;

    // Makes the widget inside `parent`.
    void CreateQTWindow(QWidget* parent, int index);
    TL_QTWindowWidget* GetWidget() const { return m_widget; }
    // The first scroll bar of that orientation made through this window, or
    // null (the wheel scrolls it).
    TL_ScrollBarQT* FindScrollBar(bool vertical) const;
    void OnMenuCommand(int id);
    // Fills `popup` from the menu model; submenus join the open menus.
    void CreateQTMenu(const TL_Menu& menu, QMenu* popup);
    // Set by the owner before the widget is made.
    void SetCreateHidden(bool hidden) { m_createHidden = hidden; }

    // The application's actions, which menu entries name; not owned.
    static void SetActionTable(const UI_Accelerators* table);

private:
    QPointer<TL_QTWindowWidget> m_widget;
    // Buttons and scroll bars in creation order; each belongs to its control,
    // which may go first.
    std::vector<QPointer<QObject>> m_nativeControls;
    std::vector<TL_BasicWindow*> m_pendingExcludeWindows;
    std::unique_ptr<TL_DDDragObjectTypes> m_pendingDragTypes;
    UT_Rect m_rectangleMask;
    std::vector<std::unique_ptr<QMenu>> m_openMenus;
    bool m_createHidden = false;
};
