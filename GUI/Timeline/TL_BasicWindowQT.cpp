/*
 * Backs a timeline pane with a Qt widget that may not exist yet or may already be gone. Native
 * controls, drag kinds and excluded windows gather in members until CreateQTWindow makes the
 * widget and hands them over. The widget is reached through a QPointer, which turns null when Qt
 * deletes it, so the methods test it before calling it. Contextual menus are built from the pane's
 * menu model into QMenus that live for one popup, and entries with a command id report back
 * through the widget.
 */
#include "TL_BasicWindowQT.h"

#include "GUT_Action.h"
#include "GUT_ModalDialogs.h"
#include "RM_CursorManagerInterface.h"
#include "TL_BasicWindow.h"
#include "TL_BitmapQT.h"
#include "TL_ButtonQT.h"
#include "TL_DDDragObjectTypes.h"
#include "TL_DragObject.h"
#include "TL_Menu.h"
#include "TL_MenuSeparator.h"
#include "TL_QTWindowWidget.h"
#include "TL_ScrollBarQT.h"
#include "TL_SimpleMenuItem.h"
#include "UI_Accelerators.h"
#include "UT_String.h"

#include <QAction>
#include <QIntValidator>
#include <QMenu>

#include <stdexcept>
#include <string>

namespace {

// Shared by all Qt panes. While it is null, every menu entry that names an action counts as
// unknown and makes CreateQTMenu throw.
const UI_Accelerators* s_actionTable = nullptr;

// The cursor table's left-right arrow ("tl_left_right.png").
constexpr int kLeftRightCursorId = 63;

} // namespace

TL_BasicWindowQT::TL_BasicWindowQT() = default;

TL_BasicWindowQT::~TL_BasicWindowQT()
{
    // The widget belongs to its Qt parent and may outlive this object.
    if (m_widget)
        m_widget->SetImplementation(nullptr);
}

void TL_BasicWindowQT::SetActionTable(const UI_Accelerators* table)
{
    s_actionTable = table;
}

void* TL_BasicWindowQT::GetNativeWindow()
{
    return m_widget.data();
}

int TL_BasicWindowQT::GetWidth() const
{
    return m_widget ? m_widget->width() : 0;
}

int TL_BasicWindowQT::GetHeight() const
{
    return m_widget ? m_widget->height() : 0;
}

void TL_BasicWindowQT::StartTimer()
{
    if (m_widget)
        m_widget->StartTimer();
}

void TL_BasicWindowQT::StopTimer()
{
    if (m_widget)
        m_widget->StopTimer();
}

TL_BitmapImplementation* TL_BasicWindowQT::CreateBitmapImplementation(TL_BitmapImplementation::Predefined id)
{
    return new TL_BitmapQT(id);
}

TL_VisualControlImplementation* TL_BasicWindowQT::CreateScrollBarImplementation()
{
    auto* bar = new TL_ScrollBarQT;
    // The list only watches the bar: its QPointer turns null when the owner deletes the bar, so
    // nothing has to be removed here. CreateQTWindow later walks the list to make the native
    // parts.
    m_nativeControls.emplace_back(bar);
    return bar;
}

TL_VisualControlImplementation* TL_BasicWindowQT::CreateButtonImplementation()
{
    auto* button = new TL_ButtonQT;
    m_nativeControls.emplace_back(button);
    return button;
}

TL_ScrollBarQT* TL_BasicWindowQT::FindScrollBar(bool vertical) const
{
    const TL_ScrollBarImplementation::Orientation wanted
        = vertical ? TL_ScrollBarImplementation::kVertical : TL_ScrollBarImplementation::kHorizontal;
    for (const QPointer<QObject>& control : m_nativeControls) {
        // The cast gives null for a button as well as for a deleted control, so one test skips
        // both.
        auto* bar = qobject_cast<TL_ScrollBarQT*>(control.data());
        if (bar && bar->GetOrientation() == wanted)
            return bar;
    }
    return nullptr;
}

void TL_BasicWindowQT::Invalidate(const UT_Rect& rectangle)
{
    if (m_widget)
        m_widget->Invalidate(rectangle);
}

void TL_BasicWindowQT::Update()
{
    // QWidget::update only schedules a repaint; the painting happens when control returns to the
    // event loop, and several calls may merge into one.
    if (m_widget)
        m_widget->update();
}

void TL_BasicWindowQT::ChangeCursor(Cursor cursor)
{
    if (cursor != kLeftRightCursor || !m_widget || !RM_CursorManagerInterface::m_instance)
        return;
    RM_CursorManagerInterface::m_instance->ChangeCursor(
        RM_CursorManagerInterface::Cursor(kLeftRightCursorId), m_widget.data());
}

TL_VisualControl* TL_BasicWindowQT::GetCaptureControl()
{
    return m_widget ? m_widget->GetCapture() : nullptr;
}

void TL_BasicWindowQT::StartMouseCapture()
{
    // Qt keeps sending the mouse to the widget while a button is held.
}

void TL_BasicWindowQT::StartDrag(TL_DragObject* object)
{
    // This method owns the object, so without a widget to take it the object must be deleted here
    // or it would leak.
    if (m_widget)
        m_widget->StartDrag(object);
    else
        delete object;
}

void TL_BasicWindowQT::SetDragObjectTypes(TL_DragObjectTypes& types)
{
    // The list is copied, so the caller's may go away before the widget exists. A second call
    // replaces the first copy.
    if (const auto* program = dynamic_cast<const TL_DDDragObjectTypes*>(&types))
        m_pendingDragTypes = std::make_unique<TL_DDDragObjectTypes>(*program);
}

void TL_BasicWindowQT::SetDragSupport(uint32_t mask)
{
    // Unlike the drag kinds, the mask is not kept for later: without a widget it is dropped.
    if (m_widget)
        m_widget->SetDragSupport(mask);
}

TL_DragObject* TL_BasicWindowQT::GetDragObject()
{
    return m_widget ? m_widget->GetDragObject() : nullptr;
}

DD_DropMode* TL_BasicWindowQT::GetDropMode()
{
    return m_widget ? m_widget->GetDropMode() : nullptr;
}

void TL_BasicWindowQT::AddDragExcludeWindow(TL_BasicWindow* window)
{
    // Only collected here; CreateQTWindow passes the list on.
    m_pendingExcludeWindows.push_back(window);
}

bool TL_BasicWindowQT::ShowIntegerInputDialog(
    const UT_String& title, const UT_String& prompt, int minimum, int maximum, int& value)
{
    // Both bounds are accepted: with a minimum of 1 and a maximum of 10, the validator allows 1
    // and 10 themselves.
    auto* validator = new QIntValidator(minimum, maximum, m_widget.data());
    return GUT_ModalDialogs::AskForOneNumber(m_widget.data(), title, prompt, value, validator);
}

void TL_BasicWindowQT::ShowToolTip(const UT_String* text)
{
    // An empty string is how Qt removes a tooltip.
    if (m_widget)
        m_widget->setToolTip(text ? text->ToQString() : QString());
}

void TL_BasicWindowQT::ShowContextualMenu(int x, int y)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window || !m_widget)
        return;
    TL_Menu menu;
    // The model is filled before the closer exists, so CloseMenu runs only for a menu whose
    // FillMenu has returned.
    window->FillMenu(menu, x, y);
    // Whatever happens, the menus go and the window learns that its menu
    // is closed.
    struct Closer
    {
        TL_BasicWindowQT& self;
        TL_BasicWindow& window;
        ~Closer()
        {
            window.CloseMenu();
            self.m_openMenus.clear();
        }
    } closer {*this, *window};

    m_openMenus.push_back(std::make_unique<QMenu>(m_widget.data()));
    // Submenus are added to the same vector and may make it grow. That moves the unique_ptrs but
    // not the menus, so this plain pointer stays valid.
    QMenu* root = m_openMenus.back().get();
    CreateQTMenu(menu, root);
    // The point is in widget coordinates while exec wants screen ones: with the widget at (100,
    // 50), the point (20, 30) opens the menu at (120, 80). The call returns only when the popup
    // has closed, which keeps the menus alive while they are in use.
    root->exec(m_widget->mapToGlobal(QPoint(x, y)));
}

// Walks the items in order and calls itself for submenus. An item of none of the three kinds adds
// nothing. An exception from any depth leaves through ShowContextualMenu, whose closer discards
// what was built.
void TL_BasicWindowQT::CreateQTMenu(const TL_Menu& menu, QMenu* popup)
{
    for (int i = 0; i < menu.GetNumberOfItems(); ++i) {
        const TL_MenuItem* item = menu.GetItem(i);
        if (const auto* simple = dynamic_cast<const TL_SimpleMenuItem*>(item)) {
            if (!simple->m_actionName.empty()) {
                // An action name takes precedence: the item's own text and command id are then not
                // used.
                GUT_Action* action
                    = s_actionTable ? s_actionTable->GetAction(simple->m_actionName.ToQString()) : nullptr;
                if (!action)
                    throw std::runtime_error(
                        "Menu element with undefined action \"" + simple->m_actionName.utf8() + "\"");
                // The application's action validates its own state when
                // the menu shows; it is shared with the menu bar, so the
                // item's flags are not forced on it.
                action->addTo(popup, false);
                continue;
            }
            const QString text
                = simple->m_text.empty() ? QStringLiteral("***Missing text***") : simple->m_text.ToQString();
            QAction* entry = popup->addAction(text);
            // Checkable must be set before checked, because Qt does not show a check on an action
            // that cannot have one. Unchecked items stay plain entries.
            entry->setCheckable(simple->m_checked);
            entry->setChecked(simple->m_checked);
            entry->setEnabled(!simple->IsDisabled());
            const int id = simple->m_commandId;
            // The widget is the connection's context, so Qt drops the connection if the widget is
            // destroyed. The id is captured by value and does not depend on the menu model.
            QObject::connect(entry, &QAction::triggered, m_widget.data(),
                [widget = m_widget.data(), id] { widget->menuCommand(id); });
        } else if (dynamic_cast<const TL_MenuSeparator*>(item)) {
            popup->addSeparator();
        } else if (const auto* submenu = dynamic_cast<const TL_Menu*>(item)) {
            // QMenu::addMenu does not take ownership of the child, so m_openMenus has to keep it
            // until the popup is over.
            m_openMenus.push_back(std::make_unique<QMenu>());
            QMenu* child = m_openMenus.back().get();
            CreateQTMenu(*submenu, child);
            QAction* entry = popup->addMenu(child);
            entry->setText(submenu->GetItemName().ToQString());
            // A disabled submenu is still built in full, so an unknown action inside it throws all
            // the same.
            entry->setEnabled(!submenu->IsDisabled());
        }
    }
}

void TL_BasicWindowQT::OnMenuCommand(int id)
{
    // The back pointer is null once the pane is destroyed; a late command is then ignored.
    if (TL_BasicWindow* window = GetBasicWindow())
        window->ExecuteMenuCommand(id);
}

void TL_BasicWindowQT::CreateQTWindow(QWidget* parent, int)
{
    auto* widget = new TL_QTWindowWidget(parent, "Window");
    m_widget = widget;
    // The widget now points back at this object; the destructor clears that pointer because the
    // widget may live longer.
    widget->SetImplementation(this);
    widget->SetExcludeWindows(std::move(m_pendingExcludeWindows));
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before any reuse.
    m_pendingExcludeWindows.clear();
    if (m_pendingDragTypes) {
        for (int i = 0; i < m_pendingDragTypes->GetNumberOfObjectTypes(); ++i)
            widget->AddSupportedObject(*m_pendingDragTypes->GetDragObjectType(i));
        m_pendingDragTypes.reset();
    }
    // TODO(Timeline): connect the drop receiver to the widget once drops
    // arrive as the timeline's drag objects.
    // Controls made after this point get no widget.
    for (size_t i = 0; i < m_nativeControls.size(); ++i) {
        // Deleted controls fail both casts and are skipped, but they still count in the index:
        // with a bar, a deleted button and a live button, the live ones get 0 and 2.
        QObject* control = m_nativeControls[i].data();
        if (auto* bar = qobject_cast<TL_ScrollBarQT*>(control))
            bar->CreateQTVisualControl(widget, int(i));
        else if (auto* button = qobject_cast<TL_ButtonQT*>(control))
            button->CreateQTVisualControl(widget, int(i));
    }
    // An explicit hide keeps Qt from showing the widget along with its parent.
    if (m_createHidden)
        widget->setVisible(false);
}
