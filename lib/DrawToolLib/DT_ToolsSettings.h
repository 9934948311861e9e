#pragma once

#include <cstdint>

// The options the drawing tools share. Snap to contour, merge with top
// layer and the gap value persist in the preferences section
// "DrawingTools"; the others start afresh with every run.
class DT_ToolsSettings
{
public:
    enum enGapValues : int32_t
    {
        kGapDisabled = 0,
        kGapSmall = 1,
        kGapMedium = 2,
        kGapLarge = 3,
    };

    // Defaults, then the stored options (a stored gap value outside 0 to 3
    // is taken as the nearest end), then draw on top from the product.
    DT_ToolsSettings();

    void SetSnapToContour(bool on);
    void SetMergeWithTopLayer(bool on);
    void SetGapValue(enGapValues value);
    void SetDrawBehindLayer(bool on) { m_drawBehindLayer = on; }
    void SetShowStrokes(bool on) { m_showStrokes = on; }
    void SetDrawOnTop(bool on) { m_drawOnTop = on; }
    bool GetDrawOnTop() const { return m_drawOnTop; }

    bool m_snapToContour = false;
    bool m_mergeWithTopLayer = false;
    bool m_drawBehindLayer = false;
    bool m_showStrokes = false;
    enGapValues m_gapValue = kGapDisabled;
    // The tool id the manager starts with (the brush).
    int32_t m_initialTool = 7;
    bool m_drawOnTop = false;
};
