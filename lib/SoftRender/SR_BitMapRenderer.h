#pragma once

#include "GR_Point2d.h"
#include "GR_RendererAdaptor.h"
#include "SR_Matrix.h"
#include "SR_TextureManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GR_Contour;
class GR_VectorStroke;
class SR_LayerContainer;
class SR_Polygon;
class SR_Shader;
class VS_Matrix;

// Where one stroke's discretised points lie in the layer's shared array.
struct SR_DiscretizedVectorStrokeInfo
{
    int32_t m_start = 0;
    int32_t m_count = 0;
};

using SR_StrokeInfoMap = std::map<GR_VectorStroke*, SR_DiscretizedVectorStrokeInfo>;

// The renderer adaptor of the software canvas: it collects the filled
// regions and strokes of a frame as polygons and polylines in a tree of
// layers, and renders the tree into the canvas, row by row, front to back,
// when the image is finished.
class SR_BitMapRenderer : public GR_RendererAdaptor
{
public:
    // The flags, in order: texture anti-aliasing, exact transparency, two
    // without effect, coverage anti-aliasing, edge anti-aliasing, alpha output.
    SR_BitMapRenderer(bool textureAntiAliasing, bool exactTransparency, bool unused3, bool unused4,
        bool coverageAntiAliasing, bool edgeAntiAliasing, bool alphaOutput);
    ~SR_BitMapRenderer() override;

    void StartNewImage() override;
    void FinishImage() override;
    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override;
    void DrawImage(CGraphicOps& ops, BM_QYRBitmap* bitmap) override;
    void DrawImageBoundingBox(CGraphicOps& ops, BM_QYRBitmap* bitmap, VS_RGBA colour) override;
    void DrawText(CGraphicOps& ops, const GR_TextLayer* textLayer) override;
    void BeginStencil(bool maskOnly) override;
    void EndStencil() override;
    void ClearStencil() override;
    void BeginFlatten(CGraphicOps& ops, bool flag) override;
    void EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour) override;

    void FreeTextureMemory() { m_textures.Purge(); }
    SR_TextureManager& GetTextureManager() { return m_textures; }
    std::size_t GetLayerStackDepth() const { return m_layers.size(); }

    // The software-render option that asks for filtered textures.
    // TODO(MultimediaExLib): read MMX_SoftRenderOptions_TextureUseAA() once
    // the multimedia layer holds it; until then this stand-in answers, true
    // unless replaced.
    using OptionFunction = bool (*)();
    static void SetTextureUseAAOption(OptionFunction option);

private:
    SR_LayerContainer* Top();
    void AddToTop(class SR_Layer* layer);
    void DeleteStack();

    std::vector<SR_LayerContainer*> m_layers;
    bool m_textureAntiAliasing;
    bool m_exactTransparency;
    bool m_coverageAntiAliasing;
    bool m_edgeAntiAliasing;
    bool m_alphaOutput;
    SR_TextureManager m_textures;
};

// The world-to-pixel transformation of the drawing being added: the
// orientation of the view, the scale and position of the model-to-device
// transformation; false when the drawing is not to be drawn.
bool SetTransformation(const CGraphicOps& ops, const VS_Matrix& model, SR_Matrix& out);
// The polygon with its shader for one contour, or none.
SR_Polygon* CreatePolygon(CGraphicOps& ops, const GR_Contour* contour, SR_StrokeInfoMap& map,
    std::vector<GR_Point2d>& points, const SR_Matrix& m, const SR_Matrix& inverse, bool filtered,
    SR_TextureManager* manager, bool mirrored, bool ignored, bool textures);
// Adds one contour as an outline; false when its walk gives too few points
// or does not come back to its start within `maxSteps` steps.
bool FeedContourPointsToPolygon(const GR_Contour* contour, SR_StrokeInfoMap& map, std::vector<GR_Point2d>& points,
    SR_Polygon* polygon, const SR_Matrix& m, std::size_t maxSteps);
void SetShaderColourTransform(CGraphicOps& ops, SR_Shader& shader);
