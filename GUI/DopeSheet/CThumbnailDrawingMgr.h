#pragma once

#include "AS_DopeSheetLevelType.h"
#include "AS_DrawingKey.h"
#include "CThumbnail.h"
#include "GR_DrawingObjModif.h"

#include <map>
#include <memory>

class AS_DopeSheetDrawingObj;
class CM_PaletteList;
class DS_DopeSheetGrid;
class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;
class QWidget;

// The exposure sheet's drawing thumbnails, one per drawing, each kept with
// the modification stamp of the drawing it shows: a thumbnail is rendered
// again only when its drawing changed. Keyed by scene, common level and
// drawing, so clone levels share their thumbnails.
class CThumbnailDrawingMgr
{
public:
    CThumbnailDrawingMgr();
    ~CThumbnailDrawingMgr();
    CThumbnailDrawingMgr(const CThumbnailDrawingMgr&) = delete;
    CThumbnailDrawingMgr& operator=(const CThumbnailDrawingMgr&) = delete;

    // The grid whose base colour is the thumbnails' background; before the
    // first UpdateThumbnail.
    void Initialize(DS_DopeSheetGrid* grid);

    // The drawing's thumbnail, rendered when its drawing changed since;
    // owned here until its entry goes. Null for a drawing never rendered
    // that has no content.
    CThumbnail* UpdateThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
        AS_DopeSheetDrawingObj* drawing, const CM_PaletteList* palettes);
    // True for a null drawing, an uncached one, and one whose content has
    // the stamp its thumbnail was rendered from.
    bool IsSynchronizedThumbnail(
        const AS_DopeSheetId& scene, const AS_CommonLevelId& level, AS_DopeSheetDrawingObj* drawing);
    // Marks a cached thumbnail stale until it is rendered again.
    void UnSynchronizeThumbnail(
        const AS_DopeSheetId& scene, const AS_CommonLevelId& level, AS_DopeSheetDrawingObj* drawing);
    void DestroyThumbnailsForLevel(const AS_DopeSheetId& scene, const AS_CommonLevelId& level);
    void DestroyAllThumbnails();

    // How many times a thumbnail was rendered, for the cache's tests and
    // benchmark.
    int RenderCount() const { return m_renders; }
    // The thumbnail size: the configured one for sized cell thumbnails,
    // else 50 by 50.
    static QSize ThumbnailSize();

private:
    // The stamp a thumbnail was rendered from; a new entry takes a fresh
    // stamp so that it matches no drawing, and a copy has no picture.
    struct ModifiedDrawing
    {
        ModifiedDrawing() = default;
        ModifiedDrawing(const ModifiedDrawing& other)
            : m_modif(other.m_modif)
        { }
        ModifiedDrawing& operator=(const ModifiedDrawing&) = delete;
        GR_DrawingObjModif m_modif;
        CThumbnail m_thumbnail;
    };

    static AS_DrawingKey Key(
        const AS_DopeSheetId& scene, const AS_CommonLevelId& level, const AS_DopeSheetDrawingObj& drawing);
    unsigned long Background() const;
    void Render(ModifiedDrawing& entry, AS_DopeSheetDrawingObj* drawing, const CM_PaletteList* palettes);

    std::map<AS_DrawingKey, ModifiedDrawing> m_thumbnails;
    QWidget* m_grid = nullptr;
    std::unique_ptr<SR_BitMapCanvasQImage> m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
    int m_renders = 0;
};
