#pragma once

#include "GR_Point2d.h"
#include "SP_Cube.h"
#include "VL_ViewType.h"
#include "VS_Matrix.h"

#include <cstdint>

class AS_CameraLevelObj;
class AS_CompositionOrder;
class CGraphicOps;
class UT_Rect;
struct UT_Point;

// How one view looks at the world: through which camera, at which zoom step,
// pan offset and rotation, with which aspect ratio. It turns that state into
// a projection, a view matrix and a grabber matrix (the user's pan, zoom and
// rotation, applied after the projection) and loads them into a graphic
// context before a frame is drawn. It owns nothing: the camera and the
// composition order belong to the scene.
class VL_View
{
public:
    // Pan, zoom steps and rotation.
    struct ViewPoint
    {
        // Normalised device units before the zoom.
        GR_Point2d m_offset;
        // The camera's field of view is kept within these, in degrees.
        double m_minFov = 1.0;
        double m_maxFov = 150.0;
        int32_t m_minZoomStep = -14;
        int32_t m_maxZoomStep = 14;
        int32_t m_zoomStep = 0;
        // The zoom factor at step 0.
        double m_baseZoom = 0.99;
        // Degrees.
        double m_rotation = 0.0;
    };

    VL_View() = default;
    VL_View(const VL_View&) = default;
    VL_View& operator=(const VL_View&) = default;
    virtual ~VL_View();

    virtual VL_ViewType::ViewType GetViewType() const = 0;
    // A colour reference: red in the low byte, then green and blue.
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual VS_Matrix GetProjectionMatrix(double frame) const = 0;
    virtual VS_Matrix GetViewMatrix(double frame) const = 0;
    // Uses the cached zoom factor as it stands.
    virtual VS_Matrix GetGrabberMatrix() const = 0;
    virtual void ZoomOut();
    virtual void ZoomIn();

    // Brings the zoom up to date, binds this view to the context and loads
    // its projection and view matrices; the model matrix is left alone.
    void SetupGraphicOps(CGraphicOps& context, int frame);

    void SetCamera(AS_CameraLevelObj* camera) { m_camera = camera; }
    AS_CameraLevelObj* GetCamera() const { return m_camera; }
    void SetAspectRatio(double ratio) { m_aspectRatio = ratio; }
    double GetAspectRatio() const { return m_aspectRatio; }

    const GR_Point2d& GetViewOffset() const { return m_current.m_offset; }
    void SetViewOffset(const GR_Point2d& offset) { m_current.m_offset = offset; }
    void SetViewOffset(double x, double y) { m_current.m_offset = GR_Point2d(x, y); }
    void ResetViewPosition() { SetViewOffset(0.0, 0.0); }
    void MoveViewPosition(double dx, double dy);
    double GetRotation() const { return m_current.m_rotation; }
    void SetRotation(double degrees) { m_current.m_rotation = degrees; }

    void ResetZoom();
    void SwitchViews();
    // Clamps the step into its range (storing it back) and recomputes the
    // factor, when the zoom changed since.
    void CalcZoomFactor() const;
    double GetCurrentZoomFactor() const;
    // Whole 4/3 steps towards the factor; a factor that is not a positive
    // number changes nothing.
    void ZoomByFactor(double factor);
    // Centres the view on a device rectangle and zooms so it fills the window.
    void ZoomToRect(CGraphicOps* context, const UT_Rect& rect);
    // Zooms one step keeping the world point under the device point in place.
    void ZoomWithFixedPoint(CGraphicOps* context, const UT_Point& point, bool zoomIn, int frame);
    void ZoomInWithFixedPoint(CGraphicOps* context, const UT_Point& point, int frame);
    void ZoomOutWithFixedPoint(CGraphicOps* context, const UT_Point& point, int frame);

    const ViewPoint& GetCurrentViewPoint() const { return m_current; }

    // Written by the scene drawer before each SetupGraphicOps of a scene view.
    SP_Cube m_sceneCube;
    AS_CompositionOrder* m_compositionOrder = nullptr;
    // Width over height of the frame the view must show whole.
    double m_targetAspectRatio = 1.0;

protected:
    // The camera and drawing views' grabber: pan, zoom, rotation, aspect
    // and the fit of the target frame.
    VS_Matrix FramedGrabberMatrix() const;
    // The side and top views' grabber: pan and zoom.
    VS_Matrix PlainGrabberMatrix() const;

    AS_CameraLevelObj* m_camera = nullptr;
    double m_aspectRatio = 1.0;
    mutable bool m_zoomDirty = true;
    mutable double m_zoomFactor = 1.0;
    // The step is clamped where the factor is computed, also on reads.
    mutable ViewPoint m_current;
    ViewPoint m_other;
};
