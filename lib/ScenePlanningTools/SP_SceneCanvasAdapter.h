#pragma once

#include "AS_DopeSheetRenderer.h"
#include "CCanvasObj.h"
#include "DopeSheetLevelId.h"
#include "VS_Matrix.h"

#include <cstdint>
#include <map>
#include <memory>

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_DopeSheetCompositor;
class AS_DopeSheetRenderData;
class AS_DrawingLevelObj;
class AS_EffectLevel;
class AS_MediaLinkLevelObj;
class COnionSkinControl;
class DT_DrawingToolManager;
class SPO_SettingsMgr;
class SP_CanvasTool;
class SP_ScenePlanningToolManager;
class VL_View;

// The first object of a camera, top or side view's display list: composes
// the scene at the current frame and draws it (the camera view through the
// frame renderer and the scene-planning hook, the top and side views level
// by level), then the selection highlights, the view's own camera and the
// current scene tool. The picking pass of the views comes here too.
class SP_SceneCanvasAdapter : public CCanvasObj
{
public:
    // The onion-skin control is only asked whether there is one.
    SP_SceneCanvasAdapter(SP_ScenePlanningToolManager* manager, DT_DrawingToolManager* drawingTools,
        SPO_SettingsMgr* settings, VL_View* view, COnionSkinControl* onionSkin);
    ~SP_SceneCanvasAdapter() override;

    // The drawing tools' draw-on-top setting, given before every draw.
    void SetCurrentDrawingOnTop(bool onTop) { m_currentDrawingOnTop = onTop; }
    // The onion-skin frames the application shows before and after the
    // current one, given before every draw.
    void SetOnionSkinFrames(int previous, int next)
    {
        m_onionPrevious = previous;
        m_onionNext = next;
    }

    void Draw(CGraphicOps& ops) override;

    // The current level's model matrix as last drawn (identity when it was
    // not drawn).
    const VS_Matrix& GetCurrentLevelMatrix() const { return m_currentLevelMatrix; }
    // What happens to the current vector drawing in the camera view: 1
    // drawn among the levels, 0 left to the view's current-drawing object,
    // 2 the camera view's display list drawn in its place.
    int32_t CurrentDrawingMode(CGraphicOps& ops) const;

    // The steps of Draw.
    void GetDisplayPrefs();
    void MatrixSetup(CGraphicOps& ops, int frame, DopeSheetLevelId& currentLevel, AS_DopeSheetRenderData& data,
        std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo>& frames);
    void DrawLevel(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected, const VS_Matrix& model,
        const VS_Matrix& second, AS_DopeSheetRenderData* data);
    void DrawElement(
        CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool highlighted, const VS_Matrix& model);
    void DrawLinkLevel(CGraphicOps& ops, AS_BaseLevelElement* link, bool selected, bool highlighted,
        const VS_Matrix& model, AS_DopeSheetRenderData* data);
    void DrawPeg(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected, const VS_Matrix& matrix);
    void DrawCamera(CGraphicOps& ops, AS_CameraLevelObj* camera, bool selected, const VS_Matrix& matrix);
    void DrawClipEffectLevel(
        CGraphicOps& ops, AS_EffectLevel* effect, bool selected, const VS_Matrix& matrix, AS_DopeSheetRenderData* data);
    void DrawSelectionOutline(CGraphicOps& ops, AS_BaseLevelElement* element, const VS_Matrix& model, bool highlighted);
    void DrawBoundingBoxHilite(
        CGraphicOps& ops, AS_BaseLevelElement* element, const VS_Matrix& model, bool highlighted);

private:
    void DrawElementBox(CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool highlighted,
        const VS_Matrix& model, bool rectangleFromData, AS_DopeSheetRenderData* data, bool setPass);
    void DrawTool(CGraphicOps& ops, bool hasCurrentLevel);
    bool OnionSkinShown(CGraphicOps& ops) const;
    int CurrentFrame() const;

    SP_CanvasTool* m_currentTool = nullptr;
    SP_ScenePlanningToolManager* m_manager;
    DT_DrawingToolManager* m_drawingTools;
    SPO_SettingsMgr* m_settings;
    VL_View* m_view;
    AS_CameraLevelObj* m_viewCamera = nullptr;
    AS_CameraLevelObj* m_defaultCamera = nullptr;
    VS_Matrix m_currentLevelMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix m_currentLevelSecondMatrix = VS_Matrix::CreateIdentity();
    AS_DopeSheetRenderData* m_currentLevelData = nullptr;
    // The last paint's composition and the compositor, kept so that the next
    // paint fills the same storage and finds the compositor's caches; a paint
    // inside a paint composes into storage of its own.
    AS_DopeSheetRenderData m_renderData;
    // An onion frame's composition before it is merged into the paint's.
    AS_DopeSheetRenderData m_onionData;
    std::unique_ptr<AS_DopeSheetCompositor> m_compositor;
    bool m_drawing = false;
    bool m_currentLevelDepthClipping = false;
    bool m_smoothPegs = true;
    bool m_smoothDrawings = false;
    bool m_smoothTools = true;
    bool m_fillFrame = true;
    bool m_boxHighlighting = true;
    bool m_drawMotionPoints = true;
    bool m_currentDrawingOnTop = true;
    COnionSkinControl* m_onionSkin;
    int m_onionPrevious = 0;
    int m_onionNext = 0;
};
