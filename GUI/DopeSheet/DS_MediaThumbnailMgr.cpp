/*
 * Renders one frame of a linked animation into a small square picture. A background-filled image
 * is made first and is the answer at every early exit, so the caller gets a filled pixmap even
 * when nothing can be rendered. Otherwise the linked scene gets its default levels, its default
 * camera is borrowed at thumbnail size, and the rendered canvas image replaces the fill.
 */
#include "DS_MediaThumbnailMgr.h"

#include "AS_CameraLevelObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_FrameRenderer.h"
#include "MMX_RenderUtil.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_CameraView.h"
#include "VS_RGBA.h"

#include <QImage>

namespace {

// Frames the linked animation through its default camera at the picture's
// size, and puts the camera and the animation's current camera back however
// the render ends.
class CameraFraming
{
public:
    // The initialisers save the current camera and the size before the body overwrites them. Scene
    // and camera are held by reference, so both must outlive this object.
    CameraFraming(CDopeSheetObj& scene, AS_CameraLevelObj& camera)
        : m_scene(scene)
        , m_camera(camera)
        , m_current(scene.GetCurrentCamera())
        , m_width(camera.GetWidth())
        , m_height(camera.GetHeight())
    {
        m_scene.SetCurrentCamera(&m_camera);
        m_camera.SetWidth(DS_MediaThumbnailMgr::kSize);
        m_camera.SetHeight(DS_MediaThumbnailMgr::kSize);
    }
    ~CameraFraming()
    {
        m_camera.SetWidth(m_width);
        m_camera.SetHeight(m_height);
        m_scene.SetCurrentCamera(m_current);
    }
    CameraFraming(const CameraFraming&) = delete;
    CameraFraming& operator=(const CameraFraming&) = delete;

private:
    CDopeSheetObj& m_scene;
    AS_CameraLevelObj& m_camera;
    AS_CameraLevelObj* m_current;
    double m_width;
    double m_height;
};

} // namespace

QPixmap DS_MediaThumbnailMgr::GetPixmap(const AS_MediaLinkLevelObj* level, int frame, unsigned long background)
{
    const VS_RGBA fill {static_cast<uint32_t>(background)};
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(VS_RGBA::COLORREFToQColor(uint32_t(background)));
    const AS_MediaSequence* sequence = level ? level->GetMediaSequenceUnderSeq(frame, 1) : nullptr;
    AS_MediaObj* media = sequence ? sequence->GetMediaObj() : nullptr;
    if (!media || !media->Load() || !media->IsLoaded())
        return QPixmap::fromImage(image);
    CDopeSheetObj* linked = media->GetDopeSheet();
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // This has to come before the default camera is asked for. Without a current animation set the
    // step is skipped, and only a camera the linked scene already has can be used.
    if (set)
        linked->AddDefaultLevels(set->GetSceneWidth(), set->GetSceneHeight());
    AS_CameraLevelObj* camera = linked->GetDefaultCamera();
    if (!camera)
        return QPixmap::fromImage(image);

    SR_BitMapCanvasQImage canvas;
    canvas.SetBackground(fill);
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    VL_CameraView view;
    MMX_FrameRenderer frames;
    // Declared last, so it is destroyed first: the camera is restored while the canvas, view and
    // renderer still exist, also when Setup fails.
    CameraFraming framing(*linked, *camera);
    if (!frames.Setup(true, kSize, kSize, &canvas, &view, &renderer, 32))
        return QPixmap::fromImage(image);
    const int64_t linkedFrame = sequence->GetFrameInMediaObj(frame);
    // The sign is tested before the cast, as -1 would become a huge unsigned frame. The copy gives
    // the image its own pixels, because the canvas ends with this function; if rendering fails,
    // the background stays.
    if (linkedFrame >= 0 && MMX_RenderUtil::RenderMedia(frames, media, unsigned(linkedFrame)) && canvas.GetImage())
        image = canvas.GetImage()->copy();
    return QPixmap::fromImage(image);
}
