/*
 * Caches one picture per drawing and compares modification stamps to decide when to render.
 * UpdateThumbnail finds or adds the entry, calls Render when the stamps differ and then stores the
 * content's stamp. IsSynchronizedThumbnail only makes the comparison, and UnSynchronizeThumbnail
 * spoils the stored stamp so that the next update renders. All renders share one canvas and one
 * renderer, so they must not overlap.
 */
#include "CThumbnailDrawingMgr.h"

#include "AS_DopeSheetDrawingObj.h"
#include "DS_DopeSheetGrid.h"
#include "GR_DrawingObj.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "VS_RGBA.h"

#include <QPalette>

CThumbnailDrawingMgr::CThumbnailDrawingMgr()
    : m_canvas(std::make_unique<SR_BitMapCanvasQImage>())
    , m_renderer(std::make_unique<SR_BitMapRenderer>(false, false, false, false, true, true, false))
{
    m_canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
}

// Defined here because the header only forward-declares the canvas and renderer, and unique_ptr
// needs their full types to delete them.
CThumbnailDrawingMgr::~CThumbnailDrawingMgr() = default;

void CThumbnailDrawingMgr::Initialize(DS_DopeSheetGrid* grid)
{
    m_grid = grid;
}

QSize CThumbnailDrawingMgr::ThumbnailSize()
{
    const UT_Config* config = UT_Config::Instance();
    if (config && config->GetConfig(UT_ConfigKey::kSizedCellThumbnails))
        return QSize(config->GetConfig(UT_ConfigKey::kCellThumbnailWidth),
            config->GetConfig(UT_ConfigKey::kCellThumbnailHeight));
    return QSize(50, 50);
}

AS_DrawingKey CThumbnailDrawingMgr::Key(
    const AS_DopeSheetId& scene, const AS_CommonLevelId& level, const AS_DopeSheetDrawingObj& drawing)
{
    AS_DrawingKey key;
    key.m_sceneId = scene;
    key.m_levelId = DopeSheetLevelId(level);
    key.m_drawingId = drawing.GetDrawingId();
    return key;
}

unsigned long CThumbnailDrawingMgr::Background() const
{
    const QColor base = m_grid ? m_grid->palette().color(QPalette::Base) : QColor(Qt::white);
    return VS_RGBA::QColorToCOLORREF(base);
}

void CThumbnailDrawingMgr::Render(
    ModifiedDrawing& entry, AS_DopeSheetDrawingObj* drawing, const CM_PaletteList* palettes)
{
    // Size and background are read at each render but belong to neither the key nor the stamp. A
    // change in either reaches a cached picture only when it is next rendered;
    // DestroyAllThumbnails forces that for all.
    const QSize size = ThumbnailSize();
    entry.m_thumbnail.CreateThumbnail(
        m_canvas.get(), m_renderer.get(), drawing, Background(), size.width(), size.height(), palettes);
    ++m_renders;
}

CThumbnail* CThumbnailDrawingMgr::UpdateThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
    AS_DopeSheetDrawingObj* drawing, const CM_PaletteList* palettes)
{
    if (!drawing)
        return nullptr;
    // A map keeps its nodes in place, so thumbnail pointers handed out earlier stay valid when
    // this adds an entry.
    const auto [it, added] = m_thumbnails.try_emplace(Key(scene, level, *drawing));
    ModifiedDrawing& entry = it->second;
    GR_DrawingObj* content = drawing->GetDrawingObj();
    if (!added) {
        if (!content) {
            // The drawing lost its content: a blank picture, still stale.
            Render(entry, drawing, palettes);
            return &entry.m_thumbnail;
        }
        if (content->GetModif() == entry.m_modif)
            return &entry.m_thumbnail;
    }
    if (!content)
        return nullptr;
    Render(entry, drawing, palettes);
    // Storing the stamp lets the next call with unchanged content return the picture without
    // rendering.
    entry.m_modif = content->GetModif();
    return &entry.m_thumbnail;
}

bool CThumbnailDrawingMgr::IsSynchronizedThumbnail(
    const AS_DopeSheetId& scene, const AS_CommonLevelId& level, AS_DopeSheetDrawingObj* drawing)
{
    if (!drawing)
        return true;
    const auto it = m_thumbnails.find(Key(scene, level, *drawing));
    // Nothing cached means nothing out of date, so true does not prove that a picture exists.
    if (it == m_thumbnails.end())
        return true;
    const GR_DrawingObj* content = drawing->GetDrawingObj();
    return content && content->GetModif() == it->second.m_modif;
}

void CThumbnailDrawingMgr::UnSynchronizeThumbnail(
    const AS_DopeSheetId& scene, const AS_CommonLevelId& level, AS_DopeSheetDrawingObj* drawing)
{
    if (!drawing)
        return;
    const auto it = m_thumbnails.find(Key(scene, level, *drawing));
    // The old picture stays in the entry, and pointers to it stay valid; only the stamp changes.
    if (it != m_thumbnails.end())
        it->second.m_modif.Renew();
}

void CThumbnailDrawingMgr::DestroyThumbnailsForLevel(const AS_DopeSheetId& scene, const AS_CommonLevelId& level)
{
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        // Erasing returns the next entry, since the erased iterator cannot be advanced. Pointers
        // to the erased thumbnails die here.
        if (it->first.m_sceneId == scene && int32_t(it->first.m_levelId) == level)
            it = m_thumbnails.erase(it);
        else
            ++it;
    }
}

void CThumbnailDrawingMgr::DestroyAllThumbnails()
{
    m_thumbnails.clear();
}
