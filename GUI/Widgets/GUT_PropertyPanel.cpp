/*
 * Turns cell iterator and dope sheet notices into calls of the panel's refresh hooks. Scene and
 * level changes that can affect the selection go through UpdateForCurrentSelection, which builds a
 * selection notice and passes it to OnUpdateCellIterator, so an override of that method sees them
 * as well.
 */
#include "GUT_PropertyPanel.h"

GUT_PropertyPanel::GUT_PropertyPanel(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{
    AS_GlobalCellIteratorObservable().AddObserver(this);
}

GUT_PropertyPanel::~GUT_PropertyPanel()
{
    // Pairs with AddObserver in the constructor, so that no notice reaches a destroyed panel.
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
}

void GUT_PropertyPanel::UpdateForCurrentSelection()
{
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    OnUpdateCellIterator(data);
}

void GUT_PropertyPanel::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (!isVisible())
        return;
    switch (data.m_kind) {
    case AS_CellIteratorObserverData::kCurrentCellMoved:
    case AS_CellIteratorObserverData::kSelectionChanged:
    case AS_CellIteratorObserverData::kNewDocument:
    case AS_CellIteratorObserverData::kPlaybackStopped:
        Refresh();
        break;
    case AS_CellIteratorObserverData::kPlaybackAdvanced:
    case AS_CellIteratorObserverData::kPlaybackJumped:
        // While playback runs the panel gets just the frame hook, which does nothing by default;
        // the full Refresh follows with kPlaybackStopped.
        RefreshForFrameChange();
        break;
    default:
        break;
    }
}

void GUT_PropertyPanel::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    using Data = AS_DopeSheetUpdateData;
    // This notice comes before the scene is switched; the panel waits for kCurrentSceneChanged and
    // then reads the new scene.
    if (!isVisible() || data.m_kind == Data::kBeforeCurrentSceneChanged)
        return;
    switch (data.m_category) {
    case Data::kSceneCategory:
        if (data.m_kind == Data::kFramesDeepCopied || data.m_kind == 2 || data.m_kind == Data::kCurrentSceneChanged)
            UpdateForCurrentSelection();
        break;
    case Data::kLevelCategory:
        // Added or removed levels can change what is current, while a rename matters only for the
        // current level. The null test on m_level keeps a notice without a level from matching
        // when there is no current level.
        if (data.m_kind == Data::kLevelRemoved || data.m_kind == Data::kLevelsAdded
            || data.m_kind == Data::kLevelCreated)
            UpdateForCurrentSelection();
        else if (data.m_kind == Data::kLevelRenamed && data.m_level
            && data.m_level == AS_GlobalCellIteratorObservable().GetCurrentLevelPtr())
            Refresh();
        break;
    case Data::kDrawingCategory:
    case Data::kTimingCategory:
    case Data::kPreferencesCategory:
    case Data::kEffectCategory:
        Refresh();
        break;
    case Data::kScenePlanningCategory:
        if (data.m_kind == Data::kMotionPathPointDeleted)
            UpdateForCurrentSelection();
        else
            Refresh();
        break;
    default:
        break;
    }
}

void GUT_PropertyPanel::showEvent(QShowEvent* event)
{
    Refresh();
    GUT_BasePanelDlg::showEvent(event);
}
