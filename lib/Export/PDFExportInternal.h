#pragma once

#include "AS_DopeSheetId.h"
#include "CM_Types.h"
#include "GR_Matrix2x3.h"
#include "PDF_Sink.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class CM_PaletteList;
class GR_BezierPath2d;
class GR_Contour;
class GR_Layer;
class GR_LineStyle;
class GR_VectorDrawingObj;

// Walks a vector drawing's layers and writes its filled areas, line strokes
// and text outlines, with their colours and gradients, into a PDF sink.
class PDFExportInternal
{
public:
    using SinkFactory = std::function<std::unique_ptr<PDF_Sink>()>;

    // Writes through QPdfWriter unless a factory says otherwise.
    explicit PDFExportInternal(SinkFactory createSink = {});
    ~PDFExportInternal();

    void setPaletteList(CM_PaletteList* palettes) { m_palettes = palettes; }
    void setSceneId(const AS_DopeSheetId& scene) { m_scene = scene; }

    // One document with one page of `size` inches across, the field from
    // (-2500, -1875) to (2500, 1875) filling it at size 12. True once the
    // file is complete; false, leaving no file, otherwise.
    bool ExportArt(GR_VectorDrawingObj* drawing, const QString& path, double size);

    // The drawing-to-page transform of the document being written.
    const GR_Matrix2x3& GetPageTransform() const { return m_page; }
    double GetScale() const { return m_scale; }

private:
    void ExportArt(GR_VectorDrawingObj* drawing);
    void ExportLayer(const GR_Layer* layer, const GR_Matrix2x3* transform);
    void ExportPath(const GR_BezierPath2d& path);
    void ExportLineStyle(const GR_LineStyle& style);
    // Sets the fill or line colour; for a gradient, defines it once per
    // document and answers its name instead.
    QString ExportColor(const CM_ColorId_t& id, bool fill);
    void SetColor(bool fill, int red, int green, int blue, int alpha);
    // The contour's boundary, walked by right turns from its first
    // extremity.
    GR_BezierPath2d ContourPath(const GR_Contour& contour) const;

    SinkFactory m_createSink;
    std::map<QString, bool> m_definedGradients;
    std::unique_ptr<PDF_Sink> m_sink;
    CM_PaletteList* m_palettes = nullptr;
    GR_Matrix2x3 m_page;
    GR_Matrix2x3 m_pageInverse;
    double m_scale = 1.0;
    AS_DopeSheetId m_scene {-1};
};
