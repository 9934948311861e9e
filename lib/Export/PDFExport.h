#pragma once

#include "AS_DopeSheetId.h"

#include <memory>

class CM_PaletteList;
class GR_VectorDrawingObj;
class PDFExportInternal;
class QString;

// Writes one vector drawing as a one-page PDF document.
class PDFExport
{
public:
    PDFExport();
    ~PDFExport();
    PDFExport(const PDFExport&) = delete;
    PDFExport& operator=(const PDFExport&) = delete;

    // Colours are looked up here, in the scene's palette styles; without a
    // list every colour is red.
    void setPaletteList(CM_PaletteList* palettes);
    void setSceneId(const AS_DopeSheetId& scene);
    // `size` is the page width in inches (the exporter passes 12). True once
    // the complete file is written; false when the writer is not loaded or
    // the file could not be written, which then leaves no file behind.
    bool ExportXRV(GR_VectorDrawingObj* drawing, const QString& path, double size);

private:
    std::unique_ptr<PDFExportInternal> m_internal;
};
