#pragma once

#include "AS_DrawingKey.h"
#include "CPenStyle.h"
#include "DT_TextAccess.h"
#include "GR_DrawingAccess.h"
#include "GR_Vector2d.h"
#include "UT_Id.h"

#include <map>
#include <memory>
#include <utility>

class CCanvas;
class CGraphicOps;
class DT_DrawingToolManager;
class DT_Selection;
class DT_ToolsSettings;
class GR_DrawingObj;
class UT_UndoRedoManager;
class VS_Canvas;
class VS_VectorizationCanvas;

// What a drawing tool works on: the drawing view's graphic context and
// canvases, the undo manager, the settings and the pen style, and through
// the manager the drawing of the current cell. One per level kind.
class DT_ToolContext
{
public:
    DT_ToolContext(DT_DrawingToolManager& manager, DT_ToolsSettings& settings);
    DT_ToolContext(const DT_ToolContext&) = delete;
    DT_ToolContext& operator=(const DT_ToolContext&) = delete;
    virtual ~DT_ToolContext();

    virtual void SetGrOps(CGraphicOps* ops) { m_grOps = ops; }
    virtual CGraphicOps* GetGrOps() { return m_grOps; }

    // The drawing object of the current cell, or null.
    GR_DrawingObj* GetDrawingObj() const;
    // Makes sure the current cell has a drawing; `existed` tells whether it
    // had one before.
    void LoadDrawingObj(bool* existed);
    AS_DrawingKey GetCurrentDrawingId() const;
    bool IsInOverrideMode() const;
    bool IsLocked() const;
    int GetCurrentFrame() const { return 0; }
    DT_DrawingToolManager& GetToolManager() const { return m_manager; }

    DT_DrawingToolManager& m_manager;
    DT_ToolsSettings& m_settings;
    CGraphicOps* m_grOps = nullptr;
    CCanvas* m_canvas = nullptr;
    VS_Canvas* m_pickingCanvas = nullptr;
    UT_UndoRedoManager* m_undoRedo = nullptr;
    CPenStyle m_penStyle;
};

// The context of vector drawing levels: the drawing and text access of the
// current drawing, the painted-zone selection, a vectorisation canvas, the
// undo bracket and the paste bookkeeping.
class DT_VectorToolContext : public DT_ToolContext
{
public:
    using PasteOffsets = std::pair<GR_Vector2d, GR_Vector2d>;

    DT_VectorToolContext(DT_DrawingToolManager& manager, DT_ToolsSettings& settings, DT_Selection& selection);
    ~DT_VectorToolContext() override;

    void SetGrOps(CGraphicOps* ops) override;

    // Each call binds the access to the drawing of the current cell.
    GR_DrawingAccess& GetCurrentDrawingAccess();
    DT_TextAccess& GetCurrentTextAccess();
    // The embedded access as it is bound now.
    GR_DrawingAccess& GetDrawingAccess() { return m_drawingAccess; }
    DT_Selection& GetSelection() { return m_selection; }
    VS_VectorizationCanvas* GetVectCanvas() { return m_vectCanvas.get(); }

    void BeginUndo(const UT_String& label);
    void EndUndo();

    void SetPasteID(const UT_Id& id) { m_pasteId = id; }
    const UT_Id& GetPasteId() const { return m_pasteId; }
    // False, `out` unchanged, for a key without offsets.
    bool GetPasteInfo(const AS_DrawingKey& key, PasteOffsets& out) const;
    void SetPasteOffsetMap(const AS_DrawingKey& key, const PasteOffsets& offsets) { m_pasteOffsets[key] = offsets; }
    void ClearPasteOffsetMap() { m_pasteOffsets.clear(); }

    // After a tool added a layer: merge it with the layer below it, or move
    // it to the bottom, as the settings say.
    void MergeLastTwoLayersPolicy();

private:
    GR_DrawingAccess m_drawingAccess;
    DT_TextAccess m_textAccess;
    std::unique_ptr<VS_VectorizationCanvas> m_vectCanvas;
    DT_Selection& m_selection;
    UT_Id m_pasteId;
    std::map<AS_DrawingKey, PasteOffsets> m_pasteOffsets;
};

// The three plain contexts keep a distinct set of tools per level kind.
class DT_BitmapToolContext : public DT_ToolContext
{
public:
    using DT_ToolContext::DT_ToolContext;
};

class DT_SoundToolContext : public DT_ToolContext
{
public:
    using DT_ToolContext::DT_ToolContext;
};

class DT_MediaToolContext : public DT_ToolContext
{
public:
    using DT_ToolContext::DT_ToolContext;
};

class DT_UndoRedo;

// Short ways to the vector context's services; only vector tools call them.
GR_DrawingAccess& SafeCurrentDrawingAccess(DT_ToolContext& context);
DT_Selection& SafeSelectionForDrawing(DT_ToolContext& context);
DT_UndoRedo* SafeUndoRedo(DT_ToolContext& context);
GR_DrawingAccess& SafeCurrentDrawingAccessForDrawing(DT_ToolContext& context, GR_DrawingObj& drawing);
