#pragma once

#include "GR_DrawingAccess.h"
#include "GR_StrokeData.h"
#include "SDK_ImporterSDK.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <memory>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class CGraphicOps;
class GR_Color;
class GR_VectorDrawingObj;
class PL_FileSpec;
class UT_Progress;

// Builds the vector drawings of one imported file for a plug-in, stroke by
// stroke, in the target project's colours.
class IM_DrawingFactoryImpl final : public SDK_DrawingFactory
{
public:
    // Longest path, in UTF-16 units, a plug-in can be handed (its buffer
    // holds one unit more for the terminating NUL).
    static constexpr size_t kMaxPluginPath = 1023;

    explicit IM_DrawingFactoryImpl(UT_Progress* progress);
    ~IM_DrawingFactoryImpl();
    IM_DrawingFactoryImpl(const IM_DrawingFactoryImpl&) = delete;
    IM_DrawingFactoryImpl& operator=(const IM_DrawingFactoryImpl&) = delete;

    void BeginDrawing() override;
    void EndDrawing() override;
    void SetCurrentColor(StrokeSide side, SDK_ColorID const* colour) override;
    void SetCurrentColor(StrokeSide side, SDK_GradientID const* gradient, SDK_Matrix2x3 const& matrix) override;
    void SetCurrentColor(StrokeSide side, SDK_TextureID const* texture, SDK_Matrix2x3 const& matrix) override;
    void SetCurrentStrokeStyle(StrokeStyle style) override;
    void SetCurrentStrokeColor(SDK_ColorID const* colour) override;
    void SetCurrentStrokeWidth(float width) override;
    SDK_StrokeID* AddStroke(SDK_LayerID* layer, int count, int const* onCurve, SDK_Point* points) override;
    SDK_StrokeID* copyStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) override;
    int getLayerType(SDK_LayerID* layer) override;
    void beginOperations() override;
    SDK_LayerID* createLayerAbove(int layerType) override;
    void endOperations() override;
    SDK_LayerID* getDrawingLayer(int index) override;
    int getNumLayer() override;
    SDK_StrokeID* getFirstStroke(SDK_LayerID* layer) override;
    SDK_StrokeID* getNextStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) override;
    SDK_ShaderID* createShaderWith(SDK_ColorID const* colour) override;
    SDK_ShaderID* createShaderWith(SDK_GradientID const* gradient, SDK_Matrix2x3 const& matrix) override;
    SDK_ShaderID* createShaderWith(SDK_TextureID const* texture, SDK_Matrix2x3 const& matrix) override;
    SDK_ShaderID* createEraser() override;
    SDK_Framework* GetFramework() override;
    double GetModelWidth() override { return 2500.0; }
    double GetRoundingQuantum() override { return 1.0 / 1024.0; }
    bool CancelImport() override;
    SDK_box getModelBox() override;
    void changeLineStyle(SDK_StrokeID* stroke, StrokeStyle style) override;
    void setShader(SDK_StrokeID* stroke, StrokeSide side, SDK_ShaderID* shader) override;
    SDK_ShaderID* getCurrentColor(StrokeSide side) override;
    void getStrokeData(SDK_StrokeID* stroke) override;
    SDK_StrokeID* InsertStroke(SDK_LayerID* layer) override;
    void setCurrentShader(StrokeSide side, SDK_ShaderID* shader) override;
    SDK_ShaderID* createClipShader() override;
    void clearStrokeData() override;
    void AppendPoint(SDK_Point const& point, bool onCurve) override;
    bool closePath() override;
    SDK_ShaderID* createShaderWith(CM_BaseColorObj const* colour, GR_Matrix2x3 const& matrix) override;

    // The drawings finished so far; taking them leaves the factory none.
    std::vector<std::unique_ptr<GR_VectorDrawingObj>> TakeDrawings();
    const GR_StrokeData& GetStrokeData() const { return m_strokeData; }

    // Imports the files at the cursor, one drawing a frame down the column:
    // Illustrator, FreeHand and PDF files through the built-in reader, the
    // others through the plug-in claiming their extension. What went wrong
    // is appended to `errors`. Whether any file was imported.
    static bool ImportDrawingsFromList(const AS_CellIterator& cursor, const std::vector<PL_FileSpec>& files,
        CAnimationSetObj* animationSet, UT_String& errors, UT_Progress* progress);
    // A new cell at the cursor showing the drawing, undoable as
    // "Import Drawing"; the drawing is taken in every case. Whether it was
    // placed.
    static bool InsertDrawingIntoCell(
        CAnimationSetObj* animationSet, AS_CellIterator& cursor, GR_VectorDrawingObj* drawing);
    // The same under another undo label.
    static bool InsertDrawingIntoCell(
        CAnimationSetObj* animationSet, AS_CellIterator& cursor, GR_VectorDrawingObj* drawing, const UT_String& label);
    // The cursor's next frame in the same column becomes its current cell
    // and its whole selection.
    static void MoveToNextFrame(AS_CellIterator& cursor);
    // Runs a plug-in on one file through a new factory and places what it
    // built from the cursor down; -1 when the importer failed or threw.
    static int RunImporter(SDK_DrawingImporter* importer, const PL_FileSpec& file, CAnimationSetObj* animationSet,
        AS_CellIterator& cursor, UT_Progress* progress);

private:
    // Edits outside a batch open one, which the next endOperations or
    // EndDrawing closes: closing it at once would drop a new empty layer.
    void EnsureBatch();
    UT_SharedPtr<GR_Color>& SideColor(StrokeSide side);
    SDK_ShaderID* KeepShader(const UT_SharedPtr<GR_Color>& shader);

    std::unique_ptr<CGraphicOps> m_ops;
    GR_DrawingAccess m_access;
    std::unique_ptr<GR_VectorDrawingObj> m_drawing;
    GR_StrokeData m_strokeData;
    UT_Progress* m_progress = nullptr;
    std::vector<std::unique_ptr<GR_VectorDrawingObj>> m_finished;
    std::vector<UT_SharedPtr<GR_Color>> m_shaders;
};
