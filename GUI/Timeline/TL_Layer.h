#pragma once

#include "TL_CellsSelection.h"
#include "TL_CollapseExpandControl.h"
#include "TL_GenericVisualControl.h"
#include "TL_RadioButton.h"
#include "TL_Track.h"
#include "UT_String.h"

#include <memory>

class QWidget;

class GUT_RenameLineEdit;
class TL_Bitmap;
class TL_IndexMapper;

// One row of the timeline: its name area in the layers pane (show box,
// tree expander, name, note icon) and its track in the tracks pane. The
// layer list makes, refreshes and owns the rows; while a bar is dragged or
// stretched the row keeps a ghost of where it will land.
class TL_Layer : public TL_GenericVisualControl
{
public:
    static constexpr int TL_LAYER_HEIGHT = 19;
    // Line mode 0 and 2 mark an insertion point above or below the row.
    enum LineMode : int
    {
        kLineTop = 0,
        kLineNone = 1,
        kLineBottom = 2,
    };
    static constexpr uint32_t kGhostOrange = 0x000094DD; // (221, 148, 0)
    static constexpr uint32_t kGhostGreen = 0x00008000; // (0, 128, 0)
    static constexpr uint32_t kGhostNavy = 0x00800000; // (0, 0, 128)
    static constexpr uint32_t kLockedNameColor = 0x004040FF; // (255, 64, 64)
    static constexpr uint32_t kChildSelectedColor = 0x00A5E09C; // (156, 224, 165)

    TL_Layer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren, bool collapsed,
        bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool special, bool excluded,
        bool locked);
    TL_Layer(const TL_Layer&) = delete;
    TL_Layer& operator=(const TL_Layer&) = delete;
    ~TL_Layer() override;

    static int GetLayerHeight() { return TL_LAYER_HEIGHT; }
    static int GetLayerIndent() { return 20; }
    static int GetRadioButtonExtent();
    int GetMinimalWidth() { return 10; }

    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) override;
    // Only hit-tests the show box and the expander: the pane commits a
    // change of the shown state itself.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    // On the name: renames the current level in place; on the note icon:
    // the application's "insertElementAnnotation".
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;

    // x is the left of cell 0, y the top of the row; cells [firstCell,
    // firstCell + cellCount) are visible.
    virtual void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
        bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper);
    virtual TL_Bitmap* GetLayerImage() = 0;
    virtual bool CanBeParent() const = 0;
    virtual bool CanBeChild() const = 0;
    virtual bool IsMoveable() const { return true; }
    virtual bool IsPreviousLayerFixed() const { return false; }
    virtual bool IsNextLayerFixed() const { return false; }
    virtual bool SupportsCellSelection() const { return false; }
    virtual void DragBar(int offset, int frame, const TL_CellsSelection& cells, PL_Keyboard::Flags flags);
    virtual void DropBar(int offset, int frame, const TL_CellsSelection& cells, PL_Keyboard::Flags flags);
    virtual bool CanDragBar(const TL_CellsSelection& cells) const { return cells.IsCell(); }
    virtual void DragStretchBarFromStart(int delta, PL_Keyboard::Flags flags);
    virtual void DragStretchBarFromEnd(int last, PL_Keyboard::Flags flags);
    virtual void DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags);
    virtual void DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags);
    virtual bool CanStretchBarFromStart() const { return false; }
    virtual bool CanStretchBarFromEnd() const { return false; }
    virtual void DragOverwrite(int first, int count);
    virtual void ClearOverwrite();
    virtual void DragHandle(int last, PL_Keyboard::Flags flags);
    virtual void DropHandle(int frame, PL_Keyboard::Flags flags);
    virtual int GetMinimumNumberOfFrames() const { return 1; }
    virtual bool GetToolTip(int frame, UT_String& text);
    virtual int GetMaximumFrame(bool includeGhost) const;
    virtual void CancelGhostSelection();
    virtual int GetHandleFrame() const { return -1; }
    virtual bool DoCellsSelection() const { return true; }
    virtual void DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
        bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount, const TL_IndexMapper& mapper);
    virtual bool ShouldDrawTopSelectionBar() const { return true; }
    virtual bool ShouldDrawBottomSelectionBar() const { return true; }
    virtual bool CanShowImplicitPeg() const { return false; }

    TL_Track& GetTrack() { return m_track; }
    const TL_Track& GetTrack() const { return m_track; }
    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    int GetDepth() const { return m_depth; }
    void SetDepth(int depth);
    const UT_String& GetAnnotation() const { return m_annotation; }
    void SetAnnotation(const UT_String& annotation) { m_annotation = annotation; }
    bool IsShown() const { return m_showBox.GetState(); }
    void SetVisibility(bool shown) { m_showBox.SetState(shown); }
    void SetSelectedMode(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    void SetChildSelectedMode(bool selected) { m_childSelected = selected; }
    bool IsChildSelected() const { return m_childSelected; }
    void SetLineMode(LineMode mode) { m_lineMode = mode; }
    LineMode GetLineMode() const { return m_lineMode; }
    void SetCurrentMode(bool current);
    bool IsCurrent() const { return m_current; }
    void SetSpecialFlag(bool special) { m_special = special; }
    bool IsSpecial() const { return m_special; }
    void SetExcluded(bool excluded) { m_excluded = excluded; }
    bool IsExcluded() const { return m_excluded; }
    void SetLock(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    void SetNameAlignment(int alignment) { m_nameAlignment = alignment; }
    void SetGhostColor(uint32_t colour) { m_ghostColor = colour; }
    int GetGhostFirstFrame() const { return m_ghostFirst; }
    int GetGhostNumberOfFrames() const { return m_ghostCount; }
    uint32_t GetGhostColor() const { return m_ghostColor; }
    bool HasChild() const { return m_expander.GetState() != TL_CollapseExpandControl::kNoChildren; }
    bool IsCollapsed() const { return m_expander.GetState() == TL_CollapseExpandControl::kCollapsed; }
    void SetCollapsed(bool collapsed);
    void SetShowChildElements(bool show);
    bool IsShowingChildElements() const
    {
        return m_expander.GetChildState() == TL_CollapseExpandControl::kShowChildren;
    }
    void SetHasChildsAndCollapsed(bool hasChildren, bool collapsed, bool hasChildElements, bool showChildElements);
    // (x, y) in the row's coordinates.
    bool TestCollapseControlHit(int x, int y) const;
    TL_RadioButton& GetShowBox() { return m_showBox; }
    TL_CollapseExpandControl& GetExpander() { return m_expander; }
    // Null until the row first needs it inside a Qt window.
    GUT_RenameLineEdit* GetRenameField() const { return m_renameField.get(); }

    void DrawTrackSymbols(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
        bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount, const TL_IndexMapper& mapper);
    void DrawTrackGhost(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, const TL_IndexMapper& mapper);
    void DrawTrackSelectedCells(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, const TL_CellsSelection& cells,
        const TL_IndexMapper& mapper);
    void DrawMiniBar(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int firstCell, int cellCount,
        const TL_IndexMapper& mapper, int firstFrame, int frameCount);

protected:
    void SetGhost(int first, int count, uint32_t colour);
    void ClearGhost() { m_ghostCount = 0; }
    // The visible part [c0, c1] of the bar's cells cut to the visible cells;
    // false when nothing of it shows.
    bool CutBarCells(int firstCell, int cellCount, const TL_IndexMapper& mapper, int& barFirst, int& barLast, int& c0,
        int& c1) const;
    // The class-wide icon of a kind, made once through a window's bitmaps.
    TL_Bitmap* GetKindImage(TL_Bitmap*& image, int id);

private:
    void PlaceChildControls();
    QWidget* GetWindowWidget() const;
    int GetAnnotationIconWidth() const;

    UT_String m_name;
    int m_depth;
    bool m_locked;
    int m_nameAlignment = 1;
    TL_Track m_track;
    TL_RadioButton m_showBox;
    TL_CollapseExpandControl m_expander;
    bool m_selected = false;
    LineMode m_lineMode = kLineNone;
    bool m_current = false;
    bool m_childSelected = false;
    int m_ghostFirst = 0;
    int m_ghostCount = 0;
    uint32_t m_ghostColor = kGhostOrange;
    int m_lastOriginX = 0;
    int m_lastOriginY = 0;
    UT_String m_annotation;
    bool m_special;
    bool m_excluded;
    // Made on first use: a scene of many rows would otherwise carry a
    // widget per row that is rarely opened.
    std::unique_ptr<GUT_RenameLineEdit> m_renameField;
};
