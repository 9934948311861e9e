#pragma once

#include "AS_DopeSheetRenderData.h"
#include "GR_PickingColorTransform.h"
#include "VS_Matrix.h"

#include <cstdint>
#include <map>

class AS_CameraLevelObj;
class AS_CellIteratorObservable;
class AS_DopeSheetLevelObj;
class AS_EffectLevel;
class CCanvas;
class CGraphicOps;
class FX_DropShadow;
class GR_GraphicOpsColorTransform;
class VS_Canvas;

// Draws a composed frame into a graphic context, entry by entry in
// render-list order: each entry's level draws itself under the entry's
// matrix and colour factors. Effect levels and linked scenes draw their
// nested lists inside the brackets they need (a flatten group for colour
// transforms and drop shadows, a stencil for clip masks, the linked
// project's palettes and an outer matrix for linked scenes). It also keeps
// the canvas's depth test and clipping right for each kind of entry,
// highlights selected levels, washes onion-skin frames, reports the matrix
// of the level being edited and serves picking passes. Pegs and cameras are
// drawn by the scene-planning tools through the SPRendering hook.
//
// A renderer is built by its caller for one or a few draws and given its
// options through its public fields.
class AS_DopeSheetRenderer
{
public:
    using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

    // What the scene-planning tools draw and register for the renderer. The
    // tools install theirs once at start-up in m_spRendering; this base,
    // used while none is installed, registers nothing and draws nothing.
    class SPRendering
    {
    public:
        SPRendering() = default;
        SPRendering(const SPRendering&) = delete;
        SPRendering& operator=(const SPRendering&) = delete;
        virtual ~SPRendering();
        // Registers a pickable object for the level with the context's
        // picking transform; the context returned goes back to
        // EndPickableObj. Here: the no-object colour, nothing registered.
        virtual GR_PickingColorTransform::Context CreatePickingObject(CGraphicOps& ops, AS_DopeSheetLevelObj* level);
        virtual void DrawPeg(AS_DopeSheetRenderer& renderer, const LevelInfo& entry);
        virtual void DrawCamera(AS_DopeSheetRenderer& renderer, const LevelInfo& entry);
    };

    // The camera settings of one frame of a list that holds several.
    struct RenderFrameInfo
    {
        VS_Matrix m_projection = VS_Matrix::CreateIdentity();
        VS_Matrix m_view = VS_Matrix::CreateIdentity();
    };

    // The settings the scene views fill before drawing, under the views'
    // own names, each with the field it goes to. The views keep what is not
    // here: smooth tools and fill frame (their own drawing), and box
    // highlighting, which is the preference "useBoxHiliting" of section
    // "Scene" that the renderer reads itself.
    struct SceneViewSettings
    {
        AS_CameraLevelObj* m_viewCamera = nullptr; // -> m_currentCamera
        AS_CameraLevelObj* m_defaultCamera = nullptr; // -> m_markedCamera
        bool m_drawMotionPoints = true; // -> m_pegPath
        bool m_showPivotPath = false; // -> m_showPivotPath
        bool m_showPegGhosts = false; // -> m_showPegGhosts
        bool m_showPegTicks = true; // -> m_showPegTicks
        bool m_smoothPegs = true; // -> m_smoothPegs
        bool m_smoothDrawings = false; // -> m_smoothElements
        AS_DopeSheetLevelObj* m_currentLevel = nullptr; // -> m_editedLevel
        bool m_currentLevelVisible = true; // -> m_drawEditedLevel
        int32_t m_currentDrawingMode = 1; // -> m_editedLevelMode
        CCanvas* m_cameraViewCanvas = nullptr; // -> m_editedLevelCanvas
    };

    // The scene-planning tools' hook; null until they install theirs.
    static SPRendering* m_spRendering;
    // The installed hook, or the base one while none is.
    static SPRendering* GetSPRenderingImplementation();

    AS_DopeSheetRenderer();
    AS_DopeSheetRenderer(const AS_DopeSheetRenderer&) = delete;
    AS_DopeSheetRenderer& operator=(const AS_DopeSheetRenderer&) = delete;
    virtual ~AS_DopeSheetRenderer();

    void ApplySceneViewSettings(const SceneViewSettings& settings);

    // Draws one composed frame. editedMatrix, when given, receives the
    // edited level's composed matrix.
    void Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data, VS_Matrix* editedMatrix);
    // Draws a list that gathers several frames (the camera view's onion
    // skin): entries of other frames than the list's own are washed in the
    // onion-skin colours, each frame under its camera settings from the map,
    // which holds every frame of the list.
    void Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data, std::map<unsigned, RenderFrameInfo>& frames,
        VS_Matrix* editedMatrix);

    void DrawLevel(const LevelInfo& entry, VS_Matrix* editedMatrix, bool onionSkin);
    void DrawElement(const LevelInfo& entry);
    void DrawLinkLevel(const LevelInfo& entry, VS_Matrix* editedMatrix);
    void DrawColorTransformEffectLevel(const LevelInfo& entry, VS_Matrix* editedMatrix);
    void DrawClipEffectLevel(const LevelInfo& entry, VS_Matrix* editedMatrix);
    void DrawDropShadowEffectLevel(const LevelInfo& entry, VS_Matrix* editedMatrix);
    void DrawShadowForLevel(const LevelInfo& entry, FX_DropShadow* shadow, VS_Matrix* editedMatrix);

    // The context of the draw in progress; null before the first.
    CGraphicOps* GetGraphicOps() const { return m_ops; }
    // The current camera's entry of the last draw, or a camera met inside an
    // effect; the default entry when there was none. The caller draws it
    // last.
    const LevelInfo& GetPendingCameraEntry() const { return m_pendingCamera; }
    bool IsInsideLink() const { return m_insideLink; }
    bool IsShadowPass() const { return m_shadowPass; }

    // Options, handed to the hook where it draws pegs and cameras.
    bool m_pegPath = true;
    bool m_showPivotPath = false;
    bool m_showPegGhosts = false;
    bool m_showPegTicks = true;
    // Its entry is not drawn but kept as the pending camera entry.
    AS_CameraLevelObj* m_currentCamera = nullptr;
    AS_CameraLevelObj* m_markedCamera = nullptr;
    // The level whose matrix is reported and whose drawing the edited-level
    // mode controls.
    AS_DopeSheetLevelObj* m_editedLevel = nullptr;
    bool m_smoothPegs = true;
    // Elements drawn with smoothing and transparency on.
    bool m_smoothElements = false;
    // Elements drawn with transparency on.
    bool m_transparentElements = true;
    // While false, selected drawing levels are drawn highlighted.
    bool m_noSelectionHighlight = true;
    // 1 draws the edited vector drawing, 2 the edited-level canvas in its
    // place, anything else leaves it out.
    int32_t m_editedLevelMode = 1;
    // The live display list of the drawing being edited; not owned.
    CCanvas* m_editedLevelCanvas = nullptr;
    // Whether a draw that reports the edited matrix still draws the level.
    bool m_drawEditedLevel = true;

private:
    // The onion-skin preferences, read once per draw.
    struct OnionSkinColors
    {
        uint32_t m_before;
        uint32_t m_after;
        bool m_shade;
        bool m_outlineOnly;
    };

    // Starts a draw: the state of the previous one reset, the canvas's state
    // saved and depth mode on, with the canvas's clipping setting (given
    // back) deciding the first depth test unless it always passes. Null,
    // nothing begun, without a canvas.
    VS_Canvas* BeginFrame(CGraphicOps& ops, bool alwaysPass, bool& clipping);
    void PrepareDepth(const LevelInfo& entry, bool& depthCleared, bool& clipping);
    void ReportEditedMatrix(const LevelInfo& entry, VS_Matrix* editedMatrix) const;
    bool IsCurrentCamera(const LevelInfo& entry) const;
    bool IsEditedVectorDrawing(const LevelInfo& entry) const;
    // An entry of the list's own frame, by the edited-level mode.
    void DrawCurrentEntry(const LevelInfo& entry, VS_Matrix* editedMatrix);
    void DrawWashed(
        const LevelInfo& entry, int32_t currentFrame, const OnionSkinColors& onion, VS_Matrix* editedMatrix);
    // The nested list's entries that are neither pegs nor cameras, in list
    // order or in reverse while the context flattens; cameras become the
    // pending entry. Tells whether the list holds pegs, which the caller
    // draws after it.
    bool DrawNestedContent(const AS_DopeSheetRenderData& nested, bool reverseWhileFlattening, VS_Matrix* editedMatrix);
    void DrawNestedPegs(const AS_DopeSheetRenderData& nested, VS_Matrix* editedMatrix);
    // A camera becomes the pending entry, a peg waits for the pegs that
    // follow the content, anything else is drawn; the edited matrix is
    // reported in every case. True for a peg.
    bool DrawNestedEntry(const LevelInfo& entry, VS_Matrix* editedMatrix);
    // The colour factors the entry is drawn with, the link's folded in.
    void SetEntryColors(const LevelInfo& entry);
    void SetEntryColors(const float* mul, const float* add);
    // DrawElement under the matrix and colour factors given in place of the
    // entry's own (the shadow pass offsets and flattens them).
    void DrawElementAs(const LevelInfo& entry, const VS_Matrix& matrix, const float* mul, const float* add);
    // The same for a drawing that is picked or highlighted, or inside a
    // link.
    void DrawMarkedElementAs(const LevelInfo& entry, const VS_Matrix& matrix, const float* mul, const float* add);
    void DrawInOwnState(const LevelInfo& entry, VS_Canvas* canvas, bool picking);
    // What is begun around a drawing before it draws and undone after: a
    // picking object, or the selection highlight in place of the colour
    // transform before it.
    struct ElementMark
    {
        bool m_pickable = false;
        GR_PickingColorTransform::Context m_context {};
        GR_GraphicOpsColorTransform* m_beforeHighlight = nullptr;
    };
    bool BeginElementMark(const LevelInfo& entry, bool picking, ElementMark& mark);
    // A vector or bitmap drawing entry, with the selected level's peg.
    void DrawDrawingLevel(const LevelInfo& entry, bool onionSkin);
    // A drawing in the shadow pass: offset by its shadow matrix, in the
    // shadow's flat colour.
    void DrawShadowElement(const LevelInfo& entry);
    void SetPendingCamera(const LevelInfo& entry);
    // Whether the global cell iterator selects the level.
    bool IsSelected(const AS_DopeSheetLevelObj* level);
    void ResetColors();
    bool IsPicking() const;

    CGraphicOps* m_ops = nullptr;
    LevelInfo m_pendingCamera;
    // Whether the pending camera entry was set since it was last reset: a
    // frame without a camera leaves the default entry as it is.
    bool m_pendingCameraSet = false;
    bool m_insideLink = false;
    VS_Matrix m_linkMatrix = VS_Matrix::CreateIdentity();
    float m_linkAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_linkMult[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_flattenDepth = 0;
    bool m_pickAsEffect = false;
    AS_EffectLevel* m_shadowEffectLevel = nullptr;
    // The effect of the shadow effect level, whose flat colour the shadow
    // pass draws in.
    FX_DropShadow* m_shadowEffect = nullptr;
    bool m_shadowPass = false;
    // The shadow effect's flat colour at the frame it was asked for.
    bool m_shadowColorsValid = false;
    int32_t m_shadowColorsFrame = 0;
    float m_shadowMul[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_shadowAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const AS_CellIteratorObservable* m_cursor = nullptr;
};
