/*
 * Forwards its calls to an internal exporter that it creates on construction, adding only a check
 * of the PDF framework.
 */
#include "PDFExport.h"

#include "PDFExportInternal.h"
#include "PDF_Framework.h"

#include <QString>

PDFExport::PDFExport()
    : m_internal(std::make_unique<PDFExportInternal>())
{ }

PDFExport::~PDFExport() = default;

void PDFExport::setPaletteList(CM_PaletteList* palettes)
{
    m_internal->setPaletteList(palettes);
}

void PDFExport::setSceneId(const AS_DopeSheetId& scene)
{
    m_internal->setSceneId(scene);
}

bool PDFExport::ExportXRV(GR_VectorDrawingObj* drawing, const QString& path, double size)
{
    // Without a valid framework the export fails here, before the internal exporter is asked.
    if (!PDF_Framework::frameworkIsValid())
        return false;
    return m_internal->ExportArt(drawing, path, size);
}
