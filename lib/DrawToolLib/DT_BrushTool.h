#pragma once

#include "BM_PixelMap.h"
#include "CDrawTool.h"
#include "DT_FreehandRecorder.h"
#include "PL_Keyboard.h"
#include "UT_Point.h"
#include "UT_Rect.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"

#include <memory>
#include <vector>

class CGraphicOps;
class GR_StrokeData;
class VS_Canvas;

// The brush family: records a pressure-sensitive gesture, draws it capsule
// by capsule onto the view's canvas while the pointer moves, and turns the
// drawn ink into filled outlines: drawn once more in one colour into the
// one-bit vectorisation canvas, traced, smoothed, fitted and mapped back to
// drawing coordinates. The brush, the eraser and the brush selection differ
// in colour and in what they do with the outlines.
class DT_BrushTool : public CDrawTool
{
public:
    explicit DT_BrushTool(DT_ToolContext& context);
    ~DT_BrushTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;

    void SetColor(const VS_RGBA& colour) { m_colour = colour; }
    const VS_RGBA& GetColor() const { return m_colour; }
    void ResetRecorder() { m_recorder.reset(); }
    const DT_FreehandRecorder* GetRecorder() const { return m_recorder.get(); }
    void DrawLastSegment(CGraphicOps& ops);
    void DrawAllSegments(CGraphicOps& ops);

    // The gesture as outline strokes appended to `strokes` (the caller's).
    // False without a vector context, a gesture or a vectorisation bitmap.
    bool Vectorize(std::vector<GR_StrokeData*>& strokes, double smoothing, bool smoothPressure);
    // A copy of ops drawing into `canvas`, whose projection is ops' drawing
    // to device matrix followed by `toCanvas`.
    static CGraphicOps GetAppropriatelyScaledGraphicOps(
        VS_Canvas& canvas, const CGraphicOps& ops, const VS_Matrix& toCanvas);
    // The mapping between a device box and the vectorisation canvas, each
    // axis scaled on its own: up to three times when it fits, down by the
    // smallest whole factor that fits when it is larger than the canvas.
    // The box becomes the one the content takes on the canvas.
    static void CalculateTransformationMatrix(UT_Rect& box, VS_Matrix& toCanvas, VS_Matrix& fromCanvas);
    // Smooths, fits (tolerance in canvas pixels, kept within [0.7, 4]) and
    // maps traced outlines back to drawing coordinates, moving them from
    // `traced` to `out`.
    static void ProcessVectorizedStrokes(std::vector<GR_StrokeData*>& out, std::vector<GR_StrokeData*>& traced,
        const VS_Matrix& fromCanvas, const CGraphicOps& ops, double tolerance);

protected:
    void InvalidateCanvas() const;
    // Empties the manager's selection when it holds anything; true when it
    // did.
    bool FlushSelection() const;

    std::unique_ptr<DT_FreehandRecorder> m_recorder;
    VS_RGBA m_colour {0, 0, 0, 0};
    std::unique_ptr<BM_PixelMap<BM_Pixel2>> m_traceMap;
    PL_Keyboard::Flags m_downFlags {0};
    UT_Point m_downPoint;
    float m_downPressure = 1.0f;
    bool m_dotPending = false;
    // Between the press and the release.
    bool m_stroking = false;
};

// The brush: ink of the pen's colour, added to the drawing as a new brush
// layer on top, one undo step.
class CFreehandTool : public DT_BrushTool
{
public:
    using DT_BrushTool::DT_BrushTool;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
};

// Deletes the strokes of a list and empties it.
void DT_DeleteStrokes(std::vector<GR_StrokeData*>& strokes);
