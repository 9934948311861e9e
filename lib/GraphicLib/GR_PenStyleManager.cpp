/*
 * Keeps a brush and an eraser preset and points the observable's current pen at one of them.
 * Switching goes through MakeCurrent, which publishes the preset, copies it and notifies the
 * observers. Edits made elsewhere come back through OnUpdatePenstyleEditor, which copies the
 * current pen into the preset that bears its name. InitPenStyles has to run first, because it
 * registers the manager for those notices.
 */
#include "GR_PenStyleManager.h"

#include "GR_PenStyleObservable.h"

GR_PenStyleManager::GR_PenStyleManager(GR_PenStyleObservable& observable)
    : m_observable(observable)
{ }

GR_PenStyleManager::~GR_PenStyleManager()
{
    m_observable.RemoveObserver(this);
    // The observable must not point into a manager that is gone.
    CPenStyle* current = m_observable.GetCurrentPen();
    // Compared by address, so a current pen that belongs to someone else stays in place.
    if (current == &m_brushStyle || current == &m_eraserStyle)
        m_observable.SetCurrentPen(nullptr);
}

void GR_PenStyleManager::InitPenStyles()
{
    // A repeated call resets the presets without adding the observer twice.
    if (!m_registered) {
        m_observable.AddObserver(this);
        m_registered = true;
    }
    m_brushStyle.m_maxSize = 12;
    m_brushStyle.m_minSize = 3;
    m_brushStyle.m_smooth = 2;
    // The eraser starts as a copy of the brush, so the current pen stands for both presets, as the
    // two flags below record.
    m_eraserStyle = m_brushStyle;
    m_currentIsBrush = true;
    m_currentIsEraser = true;
    m_brushMode = true;
    MakeCurrent(m_brushStyle, OB_PenStyleUpdateData::kPenEdited, true);
}

void GR_PenStyleManager::switchToBrushStyle()
{
    // Already in brush mode, so the current pen is left alone and no notice goes out.
    if (m_brushMode)
        return;
    m_brushMode = true;
    MakeCurrent(m_brushStyle, OB_PenStyleUpdateData::kBrushEraserSwitched, false);
}

void GR_PenStyleManager::switchToEraserStyle()
{
    if (!m_brushMode)
        return;
    m_brushMode = false;
    MakeCurrent(m_eraserStyle, OB_PenStyleUpdateData::kBrushEraserSwitched, false);
}

void GR_PenStyleManager::MakeCurrent(CPenStyle& preset, int32_t kind, bool applyToSelection)
{
    m_observable.SetCurrentPen(&preset);
    // Copied here because the notice below goes to the other observers, not back to this manager.
    m_currentStyle = preset;
    m_observable.UpdateAllObserver(
        this, OB_PenStyleUpdateData(kind, applyToSelection, true, OB_PenStyleUpdateData::kSingle, 1));
}

bool GR_PenStyleManager::isBrushPenStyle(const CPenStyle& pen) const
{
    return pen.m_name == m_brushStyle.m_name;
}

bool GR_PenStyleManager::isEraserPenStyle(const CPenStyle& pen) const
{
    return pen.m_name == m_eraserStyle.m_name;
}

void GR_PenStyleManager::styleWasDelete(const CPenStyle& pen)
{
    if (isBrushPenStyle(pen))
        m_brushStyle = m_eraserStyle;
    else if (isEraserPenStyle(pen))
        m_eraserStyle = m_brushStyle;
}

void GR_PenStyleManager::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    const CPenStyle* pen = m_observable.GetCurrentPen();
    if (pen) {
        switch (data.m_kind) {
        case OB_PenStyleUpdateData::kColorChanged:
            // A colour change reaches both presets, whichever mode is on.
            m_brushStyle.m_colorId = pen->m_colorId;
            m_eraserStyle.m_colorId = pen->m_colorId;
            break;
        case OB_PenStyleUpdateData::kPenRenamed:
            // The pen already carries its new name, so comparing names would no longer match. The
            // flags from the last selection or edit notice tell which presets must follow.
            if (m_currentIsBrush && pen != &m_brushStyle)
                m_brushStyle.m_name = pen->m_name;
            if (m_currentIsEraser && pen != &m_eraserStyle)
                m_eraserStyle.m_name = pen->m_name;
            break;
        case OB_PenStyleUpdateData::kPenEdited:
        case OB_PenStyleUpdateData::kSelectionChanged:
        case OB_PenStyleUpdateData::kBrushEraserSwitched:
        case OB_PenStyleUpdateData::kSelectionOrPressure:
            m_currentIsBrush = isBrushPenStyle(*pen);
            m_currentIsEraser = isEraserPenStyle(*pen);
            // When the current pen is the preset itself, the edit is already in it and there is
            // nothing to copy.
            if (m_currentIsBrush && pen != &m_brushStyle)
                m_brushStyle = *pen;
            if (m_currentIsEraser && pen != &m_eraserStyle)
                m_eraserStyle = *pen;
            break;
        default:
            break;
        }
    }
    // Runs for every notice, even without a current pen, so the copy keeps up with the preset of
    // the active mode.
    m_currentStyle = m_brushMode ? m_brushStyle : m_eraserStyle;
}

GR_ProcessPenStyleManager::GR_ProcessPenStyleManager()
    : GR_PenStyleManager(GR_GlobalPenStyleObservable)
{ }

// After the observable (priority 1000), so that the observable outlives the
// manager, whose destructor unregisters from it.
__attribute__((init_priority(1001))) GR_ProcessPenStyleManager GR_GlobalPenStyleManager;
