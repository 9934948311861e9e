#pragma once

#include "VS_RGBA.h"
#include "VS_Shader.h"

#include <cstdint>

class CCanvas;
class CGraphicOps;
class GUT_CmdUI;
class VS_CanvasObjBuilder;

// The reference grid of an editor view: a 4:3 animation field guide of 12
// or 16 fields (frame, field lines, centre cross, diagonals, optional
// TV-safe and 16:9 lines, compass letters and field numbers), or a plain
// square pixel grid. The geometry is built once per scale band into the
// canvas-object cache and replayed at every repaint.
class CGridControl
{
public:
    enum GridType : int32_t
    {
        kPixelGrid = 0,
        kFieldGrid = 1,
    };

    CGridControl();
    CGridControl(const CGridControl&) = delete;
    CGridControl& operator=(const CGridControl&) = delete;
    virtual ~CGridControl();

    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    void SetWorldSize(int size);
    // 4/3 for the field grid, 1 for the pixel grid.
    double GetAspectRatio() const;

    void Draw(CGraphicOps& ops);
    // Draw, only while the grid lies under the drawing.
    void DrawUnderlay(CGraphicOps& ops);
    // Draw, only while it lies over the drawing.
    void DrawOverlay(CGraphicOps& ops);

    // Commands; those that change something repaint the canvas.
    void OnShowHideGrid();
    void OnUpdateShowHideGrid(GUT_CmdUI* state);
    void OnUpdateShowHideGridMenu(GUT_CmdUI* state);
    void OnOverlayGrid();
    void OnUpdateOverlayGrid(GUT_CmdUI* state);
    void OnUpdateOverlayGridMenu(GUT_CmdUI* state);
    void On12FieldGrid();
    void OnUpdate12FieldGrid(GUT_CmdUI* state);
    void On16FieldGrid();
    void OnUpdate16FieldGrid(GUT_CmdUI* state);
    void OnNormalGrid();
    void OnUpdateNormalGrid(GUT_CmdUI* state);
    void OnTVSafety();
    void OnUpdateTVSafety(GUT_CmdUI* state);
    void OnRatioField();
    void OnUpdateRatioField(GUT_CmdUI* state);

    bool IsShown() const { return m_shown; }
    int GetFieldCount() const { return m_fieldCount; }
    int GetGridType() const { return m_gridType; }
    int GetOverlay() const { return m_overlay; }
    VS_CanvasObjId GetCanvasObjId() const { return m_canvasObjId; }

    // The cache key of the geometry at discretisation scale `scale`: 0 for
    // the pixel grid; 64, 16, 4 or 1 for the field grid as its labels
    // thin out.
    float ScaleKey(double scale) const;
    // Records the current grid's geometry for cache key `key` into an open
    // recording of `builder`.
    void BuildGeometry(VS_CanvasObjBuilder& builder, float key) const;

    static constexpr VS_RGBA kDarkGrey {140, 140, 140, 255};
    static constexpr VS_RGBA kLightGrey {214, 214, 214, 255};

private:
    void BuildFieldGrid(VS_CanvasObjBuilder& builder, float key) const;
    void BuildPixelGrid(VS_CanvasObjBuilder& builder) const;
    void Changed();

    CCanvas* m_canvas = nullptr;
    int m_fieldCount = 12;
    int m_worldSize = 1;
    bool m_shown = false;
    int m_overlay = 0;
    int m_gridType = kFieldGrid;
    bool m_tvSafety = false;
    bool m_ratioField = false;
    float m_tvSafeMargin = 0.2f;
    float m_wideScreenRatio = 1.7777778f;
    VS_CanvasObjId m_canvasObjId;
    bool m_cacheValid = false;
};
