/*
 * Turns the events of a Qt canvas widget into messages for the tool manager, and keeps the drawing
 * context, overlay window and view transform of that widget up to date. The environment must be
 * set first; AttachToFrame then installs the view as the widget's event filter, and the first
 * complete paint lets mouse, pen and key input through. Pen samples gather in two parallel lists,
 * and the mouse events that accompany them decide when a batch goes to the tool. Edit commands
 * pass to the tools and grid commands to the grid control, while view commands change the view
 * parameters, ask for a redraw and tell the zoom listeners.
 */
#include "CCanvasView.h"

#include "CAnimationSetObj.h"
#include "CAutoLightTableControl.h"
#include "CCanvas.h"
#include "CCanvasListener.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CGridControl.h"
#include "COnionSkinControl.h"
#include "CPasteSpecialDlg.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_ToolManager.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_Point2d.h"
#include "GUT_CmdUI.h"
#include "GUT_PasteRedirector.h"
#include "GUT_PopupMenu.h"
#include "KVOCanvasImplementation.h"
#include "KVOEditorEnvironment.h"
#include "PL_Clipboard.h"
#include "PR_Preferences.h"
#include "RM_GuiResource.h"
#include "TL_PasteSpecialDlg.h"
#include "UI_Accelerators.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_Rect.h"
#include "VL_View.h"
#include "VS_Canvas.h"
#include "VS_CanvasCG.h"
#include "VS_RGBA.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QResizeEvent>
#include <QTabletEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

// These describe the pen last seen entering or leaving the tablet's range. They are globals, so
// all canvas views share them, and they keep their values after the pen has left.
int64_t tabletUniqueId = 0;
// Set to 1 for a pen, 2 for a cursor, 3 for an eraser and 0 for anything else.
int currPointerType = 0;
int currTabletDevice = 0;
bool s_usingTabletMouse = false;
// Follows the space bar as seen by whichever view gets the key. While it is set, a right press
// goes to the tools and the context menu stays closed.
bool isSpacePressed = false;

namespace {

// A double click farther than this from the last press is a new press.
constexpr double kDoubleClickDistance = 10.0;
constexpr int kReservedSamples = 50;
constexpr double kRotationStep = 30.0;

// Rounds to the nearest pixel: 10.6 becomes 11 and 10.4 becomes 10.
UT_Point PointOf(const QPointF& position)
{
    const QPoint p = position.toPoint();
    return UT_Point(p.x(), p.y());
}

// Packs buttons and modifiers into the one integer that tool messages carry: the left button (0x1)
// with Shift (0x02000000) gives 0x02000001.
int StateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return int(buttons.toInt()) | int(modifiers.toInt());
}

// Some drivers report pressures outside 0 to 1, or no number at all.
float ClampedPressure(qreal pressure)
{
    // The test must come before the clamp: every comparison with NaN is false, so std::clamp would
    // hand it back unchanged.
    if (std::isnan(pressure))
        return 0.0f;
    return float(std::clamp<qreal>(pressure, 0.0, 1.0));
}

void Disable(GUT_CmdUI* state)
{
    if (state)
        state->SetEnabled(false);
}

} // namespace

CCanvasView::CCanvasView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name)
    : m_canvas(std::make_unique<CCanvas>())
    , m_grOps(std::make_unique<CGraphicOps>(CGraphicOps::DefaultRenderer()))
    , m_sceneBackgroundAllowed(sceneBackgroundAllowed)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    m_animationSet = set;
    m_strokePoints.reserve(kReservedSamples);
    m_strokePressures.reserve(kReservedSamples);
    // Every pen sample is its own event: the toolkit must not merge them
    // before the view batches them.
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    // Both attributes belong to the application, so they change event delivery for every widget
    // and not just for this view.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().AddObserver(this);
    AS_GlobalCellIteratorObservable().AddObserver(this);
    GUT_PasteRedirector::GetInstance()->RegisterPaster(this);
}

CCanvasView::~CCanvasView()
{
    GUT_PasteRedirector::GetInstance()->UnregisterPaster(this);
    // OnInitialUpdate joins this observable and OnDisconnect leaves it. Leaving it here as well
    // covers a view that is destroyed without having been disconnected.
    CM_GlobalColorEditorObservable::Instance().RemoveObserver(this);
    if (m_filtered)
        m_filtered->removeEventFilter(this);
    m_grid.reset();
    m_onionSkin.reset();
    m_autoLightTable.reset();
    m_overlay.reset();
    m_canvas.reset();
    m_grOps.reset();
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().RemoveObserver(this);
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
}

// Must run before AttachToFrame, which takes the widget and the visual canvas from the
// environment. With no environment or no view parameters the context gets a null view and type 0.
void CCanvasView::SetEnvironment(KVOEditorEnvironment* environment)
{
    m_environment = environment;
    m_grOps->SetView(environment ? environment->GetViewParameters() : nullptr,
        environment && environment->GetViewParameters() ? environment->GetViewParameters()->GetViewType() : 0,
        VS_Matrix::CreateIdentity());
}

// Does nothing until the environment has a canvas widget. It may be called again when the widget
// changes.
void CCanvasView::AttachToFrame()
{
    KVOCanvasImplementation* canvas = m_environment ? m_environment->GetCanvasWidget() : nullptr;
    if (!canvas)
        return;
    QWidget* widget = canvas->GetWidget();
    canvas->SetDelegate(this);
    // The filter leaves the former widget before it goes onto the new one, so a single widget at a
    // time feeds this view.
    if (m_filtered)
        m_filtered->removeEventFilter(this);
    m_filtered = widget;
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_InputMethodEnabled);
    // Every tool message carries m_window, so it has to be renewed together with the filtered
    // widget.
    m_window = PL_Window(widget);
    m_canvas->SetWindow(m_window, m_environment->GetVisualCanvas());
    if (VS_Canvas* visual = m_environment->GetVisualCanvas())
        visual->Create(m_window);
}

QWidget* CCanvasView::GetWidget() const
{
    KVOCanvasImplementation* canvas = m_environment ? m_environment->GetCanvasWidget() : nullptr;
    return canvas ? canvas->GetWidget() : nullptr;
}

VS_Canvas* CCanvasView::GetVisualCanvas() const
{
    return m_environment ? m_environment->GetVisualCanvas() : nullptr;
}

VS_Canvas* CCanvasView::GetVisualPickingCanvas()
{
    return m_environment ? m_environment->GetVisualPickingCanvas() : nullptr;
}

VL_View* CCanvasView::GetViewParameters()
{
    return m_environment ? m_environment->GetViewParameters() : nullptr;
}

// Palettes are attached on demand. While no scene is open the context is returned without them and
// the next call tries again; once a palette list is there, this method leaves it alone.
CGraphicOps* CCanvasView::GetGrOps()
{
    if (!m_grOps->GetPaletteList()) {
        const AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        if (CDopeSheetObj* scene = cells.GetDopeSheet())
            m_grOps->AttachPalettes(scene->GetPalList(), scene->GetId());
    }
    return m_grOps.get();
}

// Unlike InvalidateCanvas, this keeps what the overlay shows. The cursor pair leaves Qt's stack of
// override cursors as it was. The widget is only marked for painting, so several calls in a row
// can end in one paint.
void CCanvasView::Repaint()
{
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QGuiApplication::restoreOverrideCursor();
    if (QWidget* widget = GetWidget())
        widget->update();
}

void CCanvasView::InvalidateCanvas()
{
    if (m_overlay)
        m_overlay->Clear();
    if (QWidget* widget = GetWidget())
        widget->update();
}

// Listeners are not owned, and duplicates are not filtered: one added twice is told twice and has
// to be removed twice.
void CCanvasView::AddListener(CCanvasListener* listener)
{
    m_listeners.push_back(listener);
}

// Removes the first match only; an unknown listener is ignored.
void CCanvasView::RemoveListener(CCanvasListener* listener)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void CCanvasView::NotifyListenersOfZoomChanged()
{
    // A listener may leave while it is told.
    const std::vector<CCanvasListener*> listeners = m_listeners;
    // The loop runs over the copy, so a listener added during this round is first told in the next
    // one.
    for (CCanvasListener* listener : listeners)
        listener->OnZoomChanged();
}

namespace {

// One menu source serves all views. The table is not owned and must stay alive for as long as
// menus are loaded from it.
const UI_Accelerators* s_popupTable = nullptr;
// QPointer turns null by itself when the parent widget is destroyed, and menus loaded after that
// simply get no parent.
QPointer<QWidget> s_popupParent;

} // namespace

void CCanvasView::SetPopupMenuSource(const UI_Accelerators* table, QWidget* parent)
{
    s_popupTable = table;
    s_popupParent = parent;
}

// The result has one slot for each name, in the order of names, with null where no menu was found.
// Asking for "a" and "b" when only "b" exists gives a null and then the menu. A name listed twice
// fills its first slot only.
std::vector<std::unique_ptr<QMenu>> CCanvasView::LoadPopupMenus(const std::vector<const char*>& names)
{
    std::vector<std::unique_ptr<QMenu>> kept(names.size());
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    const UI_Accelerators empty;
    try {
        RM_GuiResource::RM_LoadMenus(
            UT_String(u"canvas_popup_menus.xml"), s_popupTable ? *s_popupTable : empty, nullptr, &menus);
    } catch (const std::exception& error) {
        // A failed load is logged and not passed on; the caller then finds null in the slots that
        // could not be filled.
        qWarning("canvas popup menus: %s", error.what());
    }
    for (auto& entry : menus) {
        const UT_String& name = entry.first;
        const auto wanted
            = std::find_if(names.begin(), names.end(), [&name](const char* n) { return name == UT_String(n); });
        // Ownership is taken before the name is checked, so a menu nobody asked for is deleted at
        // the end of its turn instead of leaking.
        std::unique_ptr<QMenu> menu(entry.second.m_menu);
        if (wanted == names.end() || !menu)
            continue;
        // The flags are passed along because setParent with a parent alone resets them, and the
        // menu would become an ordinary child widget instead of a popup.
        if (s_popupParent)
            menu->setParent(s_popupParent, menu->windowFlags());
        kept[size_t(wanted - names.begin())] = std::move(menu);
    }
    return kept;
}

// Until this has run m_grid is null: the grid commands do nothing and their menu items are
// disabled.
void CCanvasView::InitGridControl()
{
    m_grid = std::make_unique<CGridControl>();
    m_grid->SetWorldSize(5000);
}

void CCanvasView::InitOnionSkinControl()
{
    m_onionSkin = std::make_unique<COnionSkinControl>();
}

void CCanvasView::InitAutoLightTableControl()
{
    m_autoLightTable = std::make_unique<CAutoLightTableControl>();
}

void CCanvasView::SetupVisualCanvas()
{
    if (VS_Canvas* visual = GetVisualCanvas()) {
        visual->SetDepthMode(false, true);
        visual->SetModelMatrix(VS_Matrix::CreateIdentity());
    }
}

void CCanvasView::UpdateCanvasBackgroundColor()
{
    VS_Canvas* visual = GetVisualCanvas();
    VL_View* view = GetViewParameters();
    if (!visual || !view)
        return;
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    const int type = view->GetViewType();
    // The scene's colour needs a view that allows it, a camera or drawing view type, and the
    // preference for that type switched off. In all other cases, or without a current scene, the
    // view's own background colour is used.
    const bool sceneColour = m_sceneBackgroundAllowed
        && ((type == VL_ViewType::kCameraView && !preferences.m_useSceneBGColorInSV)
            || (type == VL_ViewType::kDrawingView && !preferences.m_useSceneBGColor));
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    if (sceneColour && scene)
        visual->SetBackground(scene->GetBackgroundColor());
    else
        visual->SetBackground(VS_RGBA(view->GetBackgroundColor()));
}

void CCanvasView::OnInitialUpdate()
{
    CM_GlobalColorEditorObservable::Instance().AddObserver(this);
    UpdateCanvasBackgroundColor();
}

void CCanvasView::OnDisconnect()
{
    // The window goes no matter who asked for it, so both flags are cleared with it. Otherwise a
    // later release of one kind would still count the other as a user.
    m_overlay.reset();
    m_temporaryOverlay = false;
    m_persistentOverlay = false;
    m_grOps->SetVisualCanvas(nullptr);
    CM_GlobalColorEditorObservable::Instance().RemoveObserver(this);
}

void CCanvasView::OnUpdateColorEditor(const CM_ColorUpdateData&)
{
    InvalidateCanvas();
}

// One overlay window serves two kinds of users, each with its own flag, and it lives while either
// flag is set. If both are set, EndOverlayGesture clears the temporary one and keeps the window,
// and ReleaseOverlayWindow then destroys it. The result is null when there is no widget to lie
// over.
DT_OverlayWindow* CCanvasView::CreateOverlayWindow()
{
    if (!m_overlay && GetWidget())
        m_overlay = std::make_unique<DT_OverlayWindow>(GetWidget());
    m_persistentOverlay = true;
    return m_overlay.get();
}

// Reuses a persistent window if there is one. The temporary claim lasts until the next mouse
// release, when FilterEvent calls EndOverlayGesture.
DT_OverlayWindow* CCanvasView::CreateTemporaryOverlayWindow()
{
    if (!m_overlay && GetWidget())
        m_overlay = std::make_unique<DT_OverlayWindow>(GetWidget());
    m_temporaryOverlay = true;
    return m_overlay.get();
}

void CCanvasView::ReleaseOverlayWindow()
{
    m_persistentOverlay = false;
    if (!m_temporaryOverlay)
        m_overlay.reset();
}

void CCanvasView::EndOverlayGesture()
{
    m_temporaryOverlay = false;
    if (!m_persistentOverlay)
        m_overlay.reset();
}

// Painting.

void CCanvasView::HandlePaintEvent()
{
    try {
        // The guard is a named object, so it lives until the end of the try block and spans the
        // scaling as well as the drawing.
        SetCurrentCGContext guard(GetWidget());
        if (SetCurrentCGContext::s_success <= 0)
            return;
        if (!SetWindowScale())
            return;
        OnDraw();
        // Set only after a complete draw. A paint that stops early, for want of a context or a
        // size, or because something threw, does not open the view for input.
        m_painted = true;
    } catch (const std::exception& error) {
        UT_ErrorMessage(UT_String(error.what()));
    }
}

void CCanvasView::OnDraw()
{
    // Named so that it lives until Draw has returned; an unnamed temporary would be destroyed at
    // the end of its own statement.
    GR_GraphicOpsCanvas bound(*GetGrOps(), m_canvas->GetSurface());
    m_canvas->InvalidateBuffers();
    Draw(*GetGrOps());
}

// Returns false, with nothing changed and no listener told, when there is no widget or it has no
// area. That check also keeps the height from being zero in the division below. Both painting and
// resizing come through here.
bool CCanvasView::SetWindowScale()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return false;
    const QRect geometry = widget->geometry();
    const int width = geometry.width();
    const int height = geometry.height();
    if (width <= 0 || height <= 0)
        return false;
    m_canvas->SetViewport(0, 0, unsigned(width), unsigned(height));
    // The far edges are computed from the size because QRect::right() is one less: a widget at 10,
    // 20 that measures 800 by 600 gives 10, 20, 810, 620.
    m_grOps->SetWindowCoord(geometry.left(), geometry.top(), geometry.left() + width, geometry.top() + height);
    if (VL_View* view = GetViewParameters()) {
        // Converted before dividing: 800 by 600 gives about 1.33, where integer division would
        // give 1.
        view->SetAspectRatio(double(width) / double(height));
        view->m_targetAspectRatio = GetTargetAspectRatio();
    }
    NotifyListenersOfZoomChanged();
    return true;
}

void CCanvasView::resizeEvent(QResizeEvent* event)
{
    // A default QSize measures -1 by -1, so a missing event skips the picking canvas but still
    // rescales the window.
    const QSize size = event ? event->size() : QSize();
    if (VS_Canvas* picking = GetVisualPickingCanvas())
        if (size.width() > 0 && size.height() > 0)
            picking->Create(unsigned(size.width()), unsigned(size.height()), 32);
    SetWindowScale();
}

// Input.

bool CCanvasView::InputReady() const
{
    // Mouse, pen and key events wait for the first complete paint, so no tool is handed a position
    // on a canvas that has never been drawn.
    return m_painted && GetWidget();
}

bool CCanvasView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GetWidget())
        return QObject::eventFilter(watched, event);
    // Nothing thrown by a tool may cross the event loop.
    try {
        return FilterEvent(event);
    } catch (const std::exception& error) {
        // The samples of the broken gesture are dropped. The button flag has to go too, because
        // mousePressEvent turns away a press while it is set.
        ClearStroke();
        m_buttonDown = false;
        UT_ErrorMessage(UT_String(error.what()));
        return true;
    }
}

// True means the event was dealt with here and the widget must not see it; false lets the widget
// process it as well. Most input is swallowed even while the view is not ready for it.
bool CCanvasView::FilterEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click makes this the drawing view at once, whether or not the keyboard focus moves.
        // focusInEvent does not read its argument, so null will do.
        focusInEvent(nullptr);
        // Tests for equality: Control alone, which Qt reports as Meta on macOS, asks for the menu,
        // while Control with Shift goes on to the tool. The pen case below tests single bits, so
        // there Shift makes no difference.
        if (mouse->modifiers() == Qt::MetaModifier && !isSpacePressed) {
            // A Control-click asks for the view's menu, as a right click
            // does; no window system here turns it into that request.
            if (mouse->button() == Qt::LeftButton) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, mouse->position().toPoint(),
                    mouse->globalPosition().toPoint(), mouse->modifiers());
                contextMenuEvent(&menu);
            }
            return true;
        }
        if (InputReady())
            mousePressEvent(mouse);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (InputReady())
            mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        // Comes after the release was handled, so the tool can still use its temporary overlay
        // while it finishes the gesture.
        EndOverlayGesture();
        return true;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Measured from the last press. After a press at 100, 100 a double click at 106, 108 is
        // exactly 10 away and still counts as one; at 107, 108 the distance is about 10.6 and it
        // becomes a new press.
        const QPointF delta = mouse->position() - QPointF(m_lastPress.x, m_lastPress.y);
        const bool far = std::hypot(delta.x(), delta.y()) > kDoubleClickDistance;
        if (InputReady() && far)
            mousePressEvent(mouse);
        else if (InputReady())
            mouseDoubleClickEvent(mouse);
        return true;
    }
    case QEvent::MouseMove:
        if (InputReady())
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!InputReady())
            return true;
        const bool press = event->type() == QEvent::KeyPress;
        // Holding a key makes Qt send repeated releases and presses. Without the auto-repeat test
        // the flag would flicker while the bar is held down.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
            isSpacePressed = press;
        if (press)
            keyPressEvent(key);
        else
            keyReleaseEvent(key);
        return true;
    }
    case QEvent::InputMethod: {
        // A composed text reaches the tools as a key without a code.
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        DT_ToolManager* tools = InputReady() ? GetToolManager() : nullptr;
        // The committed text is empty while a composition is still under way, so the tools hear
        // only finished text.
        if (tools && !text.isEmpty()) {
            tools->OnKeyDown(PL_Keyboard::Key(0), false, UT_String(text));
            tools->SetCurrentCursor(m_cursorPosition);
        }
        event->accept();
        return true;
    }
    // Focus and resize events are answered with false because the widget has its own work to do on
    // them.
    case QEvent::FocusIn:
        focusInEvent(static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::Enter:
        enterEvent(static_cast<QEnterEvent*>(event));
        return true;
    case QEvent::Leave:
        leaveEvent(event);
        return true;
    case QEvent::Resize:
        resizeEvent(static_cast<QResizeEvent*>(event));
        return false;
    case QEvent::ShortcutOverride:
        // While the drawing tools hold the keyboard (the text tool typing),
        // the key reaches the canvas instead of a shortcut.
        if (DT_DrawingToolManager* tools = EnvironmentDrawingTools(); tools && tools->isGrabbingKeyBoard())
            event->accept();
        return true;
    case QEvent::ContextMenu: {
        // With Control, Alt or Space held, mousePressEvent passes the right press to the tool, so
        // no menu may open on top of that gesture.
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        if (!(held & (Qt::ControlModifier | Qt::AltModifier)) && !isSpacePressed)
            contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    case QEvent::TabletPress: {
        auto* tablet = static_cast<QTabletEvent*>(event);
        // While a modal dialog is open, a pen press neither opens the menu nor starts a stroke.
        if (QApplication::activeModalWidget())
            return false;
        const Qt::KeyboardModifiers held = tablet->modifiers();
        if ((held & Qt::MetaModifier) && !(held & (Qt::ControlModifier | Qt::AltModifier)) && !isSpacePressed) {
            QContextMenuEvent menu(
                QContextMenuEvent::Mouse, tablet->position().toPoint(), tablet->globalPosition().toPoint(), held);
            contextMenuEvent(&menu);
            return true;
        }
        if (InputReady())
            tabletEvent(tablet);
        // False leaves the tablet event to the widget. If nobody accepts it, Qt sends a matching
        // mouse press, and mousePressEvent then hands the stored sample to the tool.
        return false;
    }
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        if (InputReady())
            tabletEvent(static_cast<QTabletEvent*>(event));
        return false;
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
        handleNativeTabletProximityEvent(event);
        return false;
    default:
        return false;
    }
}

// Entry i of both lists belongs to one sample, so they are filled and emptied together and always
// have the same length.
void CCanvasView::ClearStroke()
{
    m_strokePoints.clear();
    m_strokePressures.clear();
}

// Sends the whole batch as a single move message, so four waiting samples make one message with a
// count of 4. The lists are emptied whether or not the tool took them, so no sample is sent twice.
bool CCanvasView::SendCollected(DT_ToolManager& tools, int flags)
{
    const bool handled = tools.HandleToolMessage(DT_ToolManager::kMouseMove, PL_Keyboard::Flags(flags),
        m_strokePoints.data(), m_strokePressures.data(), int(m_strokePoints.size()), m_window);
    ClearStroke();
    return handled;
}

void CCanvasView::mousePressEvent(QMouseEvent* event)
{
    const UT_Point position = PointOf(event->position());
    // Recorded before the checks below, so even a press that is turned away counts as the last
    // press when a double click is measured.
    m_lastPress = position;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // A plain or Control right press belongs to the context menu. With other modifiers, or with
    // Space held, it goes to the tool.
    if (event->button() == Qt::RightButton && (modifiers == Qt::NoModifier || modifiers == Qt::MetaModifier)
        && !isSpacePressed)
        return;
    // A second button pressed during a gesture must not start another one.
    if (m_buttonDown)
        return;
    DT_ToolManager* tools = GetToolManager();
    if (!tools)
        return;
    const int flags = StateOf(event->button(), modifiers);
    bool handled = false;
    // Samples may already have piled up before the mouse press arrives. With three waiting, the
    // first becomes the button down and the other two follow as one move, so the stroke starts
    // where the pen touched, with its real pressure.
    if (m_tabletStroke && !m_strokePoints.empty()) {
        handled = tools->HandleToolMessage(DT_ToolManager::kLButtonDown, PL_Keyboard::Flags(flags),
            m_strokePoints.data(), m_strokePressures.data(), 1, m_window);
        if (m_strokePoints.size() > 1)
            handled = tools->HandleToolMessage(DT_ToolManager::kMouseMove, PL_Keyboard::Flags(flags),
                m_strokePoints.data() + 1, m_strokePressures.data() + 1, int(m_strokePoints.size() - 1), m_window);
        ClearStroke();
    } else {
        // A mouse has no pressure, so the tool is told full pressure.
        float pressure = 1.0f;
        handled = tools->HandleToolMessage(
            DT_ToolManager::kLButtonDown, PL_Keyboard::Flags(flags), &position, &pressure, 1, m_window);
    }
    if (handled)
        tools->SetCurrentCursor(position);
    // Set even if the tool did not take the press, so that moves are sent as drags and the release
    // still reaches the tool.
    m_buttonDown = true;
    NotifyListenersOfZoomChanged();
}

void CCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->spontaneous()) {
        m_cursorPosition = PointOf(event->position());
        // Qt 6 does not tell whether more input is queued: a move is posted
        // behind whatever is, and the samples collected until it arrives go
        // to the tool in one drag message.
        if (m_tabletStroke && !m_movePosted) {
            m_movePosted = true;
            QCoreApplication::postEvent(GetWidget(),
                new QMouseEvent(QEvent::MouseMove, event->position(), event->globalPosition(), Qt::NoButton,
                    event->buttons(), event->modifiers()));
        }
    } else if (m_movePosted) {
        // Our own move, posted above: its position is an old one.
        m_movePosted = false;
    } else {
        // A move a program sends (an accessibility or test tool) is where
        // the mouse is as much as the window system's.
        m_cursorPosition = PointOf(event->position());
    }
    DT_ToolManager* tools = GetToolManager();
    if (!tools)
        return;
    const int flags = StateOf(event->buttons(), event->modifiers());
    if (m_tabletStroke) {
        // Nothing was collected since the last batch, so there is no drag to report and only the
        // cursor moves.
        if (m_strokePoints.empty()) {
            tools->OnCursorMove(m_cursorPosition, m_window);
            NotifyListenersOfZoomChanged();
            return;
        }
        // A window system move has just set m_movePosted and does not pass; the posted move clears
        // it and does. If three samples come in before the posted move arrives, the tool gets one
        // message with all three. Until the mouse press has come, the samples stay for
        // mousePressEvent to send.
        if (m_buttonDown && !m_movePosted && SendCollected(*tools, flags)) {
            NotifyListenersOfZoomChanged();
            return;
        }
    } else if (m_buttonDown) {
        float pressure = 1.0f;
        if (tools->HandleToolMessage(
                DT_ToolManager::kMouseMove, PL_Keyboard::Flags(flags), &m_cursorPosition, &pressure, 1, m_window)) {
            NotifyListenersOfZoomChanged();
            return;
        }
    }
    // Reached by plain hovering, by pen moves whose batch is still waiting, and by drags the tool
    // did not take.
    tools->OnCursorMove(m_cursorPosition, m_window);
    tools->SetCurrentCursor(m_cursorPosition);
    NotifyListenersOfZoomChanged();
}

void CCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    // After a pen stroke tabletEvent has already sent the button up and cleared both flags, so a
    // mouse release that follows must not send a second one.
    if (!m_buttonDown && !m_tabletStroke)
        return;
    DT_ToolManager* tools = GetToolManager();
    const UT_Point position = PointOf(event->position());
    if (tools) {
        float pressure = 0.0f;
        // On a release buttons() no longer holds the button that went up, so button() is added to
        // let the tool see which one it was.
        if (tools->HandleToolMessage(DT_ToolManager::kLButtonUp,
                PL_Keyboard::Flags(StateOf(event->button() | event->buttons(), event->modifiers())), &position,
                &pressure, 1, m_window))
            tools->SetCurrentCursor(position);
    }
    // The gesture ends here even if there is no tool manager to tell.
    m_tabletStroke = false;
    m_buttonDown = false;
    ClearStroke();
}

// Leaves m_buttonDown as it is. After a mouse double click it is therefore still false: moves
// count as hovering and the release sends no button up.
void CCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    DT_ToolManager* tools = GetToolManager();
    if (!tools)
        return;
    const UT_Point position = PointOf(event->position());
    float pressure = 1.0f;
    if (tools->HandleToolMessage(DT_ToolManager::kLButtonDblClk,
            PL_Keyboard::Flags(StateOf(event->button(), event->modifiers())), &position, &pressure, 1, m_window))
        tools->SetCurrentCursor(position);
    NotifyListenersOfZoomChanged();
}

void CCanvasView::tabletEvent(QTabletEvent* event)
{
    QWidget* widget = GetWidget();
    DT_ToolManager* tools = GetToolManager();
    if (!widget || !tools)
        return;
    // A pen touching a canvas brings its window to the front.
    QWidget* window = widget->window();
    if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    switch (event->pointerType()) {
    case QPointingDevice::PointerType::Pen:
        tools->HandlerProximity(DT_ToolManager::kLeaveProximity, DT_ToolManager::kPenTip);
        break;
    case QPointingDevice::PointerType::Eraser:
        // Each eraser sample renews the eraser override.
        tools->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
        break;
    default:
        // Samples of other pointers, such as a puck, are not collected. m_tabletStroke is not set
        // for them, so their presses are treated as those of a mouse.
        return;
    }

    const QPoint global = event->globalPosition().toPoint();
    const QPoint local = widget->mapFromGlobal(global);
    const UT_Point point(local.x(), local.y());
    const float pressure = ClampedPressure(event->pressure());
    // Only a press opens a stroke. Moves of a hovering pen end here, and leftovers of an earlier
    // stroke are cleared.
    if (!m_tabletStroke) {
        ClearStroke();
        if (event->type() != QEvent::TabletPress)
            return;
        m_strokePoints.push_back(point);
        m_strokePressures.push_back(pressure);
        m_tabletStroke = true;
        return;
    }
    if (event->type() == QEvent::TabletMove) {
        // ClampedPressure turns negative and NaN readings into 0 as well, so those samples are
        // dropped along with the ones where the pen does not touch.
        if (pressure == 0.0f)
            return;
        // Points are whole pixels, so a slow pen repeats them. A repeat is kept only if its
        // pressure changed: 0.4 followed by 0.5 at the same pixel makes two samples.
        if (!m_strokePoints.empty() && m_strokePoints.back() == point && m_strokePressures.back() == pressure)
            return;
        m_strokePoints.push_back(point);
        m_strokePressures.push_back(pressure);
        return;
    }
    if (event->type() != QEvent::TabletRelease)
        return;
    // Samples still waiting for their drag message go before the release:
    // the pen may lift before the event loop comes round again.
    if (m_buttonDown && !m_strokePoints.empty())
        SendCollected(*tools, StateOf(Qt::LeftButton, Qt::NoModifier));
    ClearStroke();
    // Cleared before the release is sent, so a tool that throws on that message does not leave the
    // view inside a pen stroke.
    m_tabletStroke = false;
    const UT_Point position = PointOf(event->position());
    float releasePressure = 0.0f;
    if (tools->HandleToolMessage(
            DT_ToolManager::kLButtonUp, PL_Keyboard::Flags(0), &position, &releasePressure, 1, m_window))
        tools->SetCurrentCursor(position);
    m_buttonDown = false;
}

bool CCanvasView::handleNativeMouseEvent(QEvent*)
{
    return false;
}

// Records the pen for both entering and leaving, and tells the tools only about pen tips and
// erasers. Returns false for null and for other event types, true otherwise, even without a tool
// manager.
bool CCanvasView::handleNativeTabletProximityEvent(QEvent* event)
{
    const bool enter = event && event->type() == QEvent::TabletEnterProximity;
    if (!event || (!enter && event->type() != QEvent::TabletLeaveProximity))
        return false;
    auto* tablet = static_cast<QTabletEvent*>(event);
    const QPointingDevice* device = tablet->pointingDevice();
    tabletUniqueId = device ? device->uniqueId().numericId() : 0;
    const QPointingDevice::PointerType pointer = tablet->pointerType();
    switch (pointer) {
    case QPointingDevice::PointerType::Pen:
        currPointerType = 1;
        break;
    case QPointingDevice::PointerType::Cursor:
        currPointerType = 2;
        break;
    case QPointingDevice::PointerType::Eraser:
        currPointerType = 3;
        break;
    default:
        currPointerType = 0;
        break;
    }
    currTabletDevice = int(tablet->deviceType());
    s_usingTabletMouse = tablet->deviceType() == QInputDevice::DeviceType::Puck;
    DT_ToolManager* tools = GetToolManager();
    if (tools && (currPointerType == 1 || currPointerType == 3)) {
        const auto end = currPointerType == 1 ? DT_ToolManager::kPenTip : DT_ToolManager::kEraserEnd;
        tools->HandlerProximity(enter ? DT_ToolManager::kEnterProximity : DT_ToolManager::kLeaveProximity, end);
    }
    return true;
}

void CCanvasView::keyPressEvent(QKeyEvent* event)
{
    if (DT_ToolManager* tools = GetToolManager()) {
        tools->OnKeyDown(PL_Keyboard::Key(event->key()), event->isAutoRepeat(), UT_String(event->text()));
        // A key event has no usable position, so the cursor is renewed where the mouse was last
        // seen.
        tools->SetCurrentCursor(m_cursorPosition);
    }
}

void CCanvasView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key reaches the tool as repeated presses marked as such, followed by a single
    // release.
    if (event->isAutoRepeat())
        return;
    if (DT_ToolManager* tools = GetToolManager()) {
        tools->OnKeyUp(PL_Keyboard::Key(event->key()));
        tools->SetCurrentCursor(m_cursorPosition);
    }
}

void CCanvasView::focusInEvent(QFocusEvent*)
{
    if (DT_DrawingToolManager* tools = EnvironmentDrawingTools())
        tools->SetDrawingView(this);
}

// Null without an environment, and also when its tool manager is of another class, so callers have
// to check.
DT_DrawingToolManager* CCanvasView::EnvironmentDrawingTools() const
{
    return m_environment ? dynamic_cast<DT_DrawingToolManager*>(m_environment->GetDrawingToolManager()) : nullptr;
}

void CCanvasView::leaveEvent(QEvent*)
{
    // The tool's cursor must not stay once the pointer left the canvas.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QGuiApplication::restoreOverrideCursor();
}

// Edit commands and paste strategy.

void CCanvasView::paste()
{
    // The view has been registered with this shared redirector as a paster since its constructor.
    // paste and updatePaste ask the redirector, while pasteStrategy and updatePasteStrategy do
    // this view's own part through its tools.
    GUT_PasteRedirector::GetInstance()->paste();
}

void CCanvasView::updatePaste(GUT_CmdUI* state)
{
    GUT_PasteRedirector::GetInstance()->updatePaste(state);
}

bool CCanvasView::updatePasteStrategy(GUT_CmdUI* state)
{
    DT_ToolManager* tools = GetToolManager();
    if (!tools) {
        Disable(state);
        return false;
    }
    tools->updatePaste(state);
    // The answer is read back from what the tools set in state, so without a state it is false.
    return state && state->IsEnabled();
}

void CCanvasView::pasteStrategy()
{
    if (DT_ToolManager* tools = GetToolManager())
        tools->paste();
}

// Defines a command and its update method, both forwarded to tool manager methods of the same
// names. Without a tool manager the command does nothing and the update disables the menu item.
#define PELLAR_FORWARD_EDIT(command, update)                                                                           \
    void CCanvasView::command()                                                                                        \
    {                                                                                                                  \
        if (DT_ToolManager* tools = GetToolManager())                                                                  \
            tools->command();                                                                                          \
    }                                                                                                                  \
    void CCanvasView::update(GUT_CmdUI* state)                                                                         \
    {                                                                                                                  \
        if (DT_ToolManager* tools = GetToolManager())                                                                  \
            tools->update(state);                                                                                      \
        else                                                                                                           \
            Disable(state);                                                                                            \
    }

PELLAR_FORWARD_EDIT(cut, updateCut)
PELLAR_FORWARD_EDIT(copy, updateCopy)
PELLAR_FORWARD_EDIT(OnClear, OnUpdateClear)
PELLAR_FORWARD_EDIT(selectAll, updateSelectAll)
PELLAR_FORWARD_EDIT(deselect, updateDeselect)
#undef PELLAR_FORWARD_EDIT

void CCanvasView::OnEditPasteSpecial()
{
    DT_ToolManager* tools = GetToolManager();
    if (!tools)
        return;
    QWidget* widget = GetWidget();
    QWidget* window = widget ? widget->window() : nullptr;
    // Spline points on the clipboard get their own dialog. Either dialog lives on the stack, so
    // the tools may use it only during the call.
    if (PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat())) {
        CPasteSpecialDlg dialog(window);
        tools->OnEditPasteSpecial(&dialog);
    } else {
        TL_PasteSpecialDlg dialog(TL_PasteSpecialDlgIntr::kPasteSpecial, window);
        tools->OnEditPasteSpecial(&dialog);
    }
}

void CCanvasView::OnUpdateEditPasteSpecial(GUT_CmdUI* state)
{
    if (DT_ToolManager* tools = GetToolManager())
        tools->OnUpdateEditPasteSpecial(state);
    else
        Disable(state);
}

// Grid commands.

#define PELLAR_FORWARD_GRID(command, gridCommand, update, gridUpdate)                                                  \
    void CCanvasView::command()                                                                                        \
    {                                                                                                                  \
        if (m_grid)                                                                                                    \
            m_grid->gridCommand();                                                                                     \
    }                                                                                                                  \
    void CCanvasView::update(GUT_CmdUI* state)                                                                         \
    {                                                                                                                  \
        if (m_grid)                                                                                                    \
            m_grid->gridUpdate(state);                                                                                 \
        else                                                                                                           \
            Disable(state);                                                                                            \
    }

// The second and fourth names are the grid's own methods. The menu variants share a command with
// the plain ones but have a separate update.
PELLAR_FORWARD_GRID(OnShowHideGrid, OnShowHideGrid, OnUpdateShowHideGrid, OnUpdateShowHideGrid)
PELLAR_FORWARD_GRID(OnShowHideGridMenu, OnShowHideGrid, OnUpdateShowHideGridMenu, OnUpdateShowHideGridMenu)
PELLAR_FORWARD_GRID(OnNormalGrid, OnNormalGrid, OnUpdateNormalGrid, OnUpdateNormalGrid)
PELLAR_FORWARD_GRID(On12FieldGrid, On12FieldGrid, OnUpdate12FieldGrid, OnUpdate12FieldGrid)
PELLAR_FORWARD_GRID(On16FieldGrid, On16FieldGrid, OnUpdate16FieldGrid, OnUpdate16FieldGrid)
PELLAR_FORWARD_GRID(OnOverlayGrid, OnOverlayGrid, OnUpdateOverlayGrid, OnUpdateOverlayGrid)
PELLAR_FORWARD_GRID(OnOverlayGridMenu, OnOverlayGrid, OnUpdateOverlayGridMenu, OnUpdateOverlayGridMenu)
PELLAR_FORWARD_GRID(OnTVSafety, OnTVSafety, OnUpdateTVSafety, OnUpdateTVSafety)
PELLAR_FORWARD_GRID(OnRatioField, OnRatioField, OnUpdateRatioField, OnUpdateRatioField)
#undef PELLAR_FORWARD_GRID

// View commands.

bool CCanvasView::ViewCommandsDisabled()
{
    // Without a configuration the commands stay enabled. The zoom and rotation steps and centring
    // on the mouse ask this; the resets do not.
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(UT_ConfigKey::kZoomCommandsDisabled);
}

void CCanvasView::ViewChanged()
{
    // This only schedules the paint, so the listeners below run before the canvas is redrawn.
    InvalidateCanvas();
    NotifyListenersOfZoomChanged();
}

bool CCanvasView::CanRotate() const
{
    if (!m_environment)
        return false;
    // Compared with loaded window names, so the test depends on the display name using the same
    // string resources. Windows with other names cannot be rotated in steps.
    const UT_String& name = m_environment->GetDisplayName();
    return name == UT_LoadString(UT_String("IDS_WINDOWNAME_DRAWINGVIEW"))
        || name == UT_LoadString(UT_String("IDS_WINDOWNAME_CAMERAVIEW"));
}

void CCanvasView::OnCanvasZoomIn()
{
    VL_View* view = GetViewParameters();
    if (!view || ViewCommandsDisabled())
        return;
    view->ZoomIn();
    // The step is brought back within the view's limits at once.
    view->CalcZoomFactor();
    ViewChanged();
}

void CCanvasView::OnCanvasZoomOut()
{
    VL_View* view = GetViewParameters();
    if (!view || ViewCommandsDisabled())
        return;
    view->ZoomOut();
    // As when zooming in, the limits are applied after the step and before the listeners read the
    // zoom.
    view->CalcZoomFactor();
    ViewChanged();
}

void CCanvasView::OnResetCanvasZoom()
{
    if (VL_View* view = GetViewParameters()) {
        view->ResetZoom();
        ViewChanged();
    }
}

void CCanvasView::OnCanvasRotateClockwise()
{
    VL_View* view = GetViewParameters();
    if (!view || ViewCommandsDisabled() || !CanRotate())
        return;
    // Clockwise lowers the angle: from 0 one step gives -30, and one step the other way brings it
    // back to 0.
    view->SetRotation(view->GetRotation() - kRotationStep);
    ViewChanged();
}

void CCanvasView::OnCanvasRotateCounterClockwise()
{
    VL_View* view = GetViewParameters();
    if (!view || ViewCommandsDisabled() || !CanRotate())
        return;
    view->SetRotation(view->GetRotation() + kRotationStep);
    ViewChanged();
}

void CCanvasView::OnResetCanvasRotation()
{
    if (VL_View* view = GetViewParameters()) {
        view->SetRotation(0.0);
        ViewChanged();
    }
}

void CCanvasView::OnResetCanvasCenter()
{
    if (VL_View* view = GetViewParameters()) {
        view->SetViewOffset(0.0, 0.0);
        ViewChanged();
    }
}

void CCanvasView::OnResetCanvasTransform()
{
    // Everything is reset before the one ViewChanged, so listeners are told once and never see a
    // half reset view.
    if (VL_View* view = GetViewParameters()) {
        view->ResetViewPosition();
        view->ResetZoom();
        view->SetRotation(0.0);
        ViewChanged();
    }
}

void CCanvasView::OnCenterOnMouse()
{
    VL_View* view = GetViewParameters();
    if (!view || ViewCommandsDisabled() || !GetWidget())
        return;
    const UT_Point mouse = m_window.GetMouseLocation();
    UT_Rect client;
    m_window.GetClientRect(client);
    // With the mouse outside the canvas there is no point to centre on, and the view stays as it
    // is.
    if (!client.PtInRect(mouse))
        return;
    CGraphicOps& ops = *GetGrOps();
    // The context must hold the current view before the mouse position is converted, or the result
    // would belong to an earlier transform.
    view->SetupGraphicOps(ops, 0);
    GR_Point2d normalized;
    if (!ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(mouse.x, mouse.y), normalized))
        return;
    // The offset is the negated position, replacing the old offset: a mouse at 0.25, -0.5 gives
    // -0.25, 0.5.
    view->SetViewOffset(-normalized.m_x, -normalized.m_y);
    // Set up again so that the context matches the new offset by the time the listeners are told.
    view->SetupGraphicOps(ops, 0);
    ViewChanged();
}

void CCanvasView::OnSceneSwitchviews()
{
    // Like the resets, switching views works even while the zoom commands are disabled.
    if (VL_View* view = GetViewParameters()) {
        view->SwitchViews();
        ViewChanged();
    }
}
