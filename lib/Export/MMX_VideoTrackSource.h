#pragma once

#include "MMX_TrackSource.h"

#include <memory>

class AS_SceneExportIterator;
class MMX_BitmapExporter;
class MMX_QuickTimeCanvas;
class SR_BitMapRenderer;
class VL_DrawingView;

// What a video sample holds: the picture's size and how its pixels lie.
struct MMX_ImageDescription
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    uint32_t rowBytes = 0;
    // 'ARGB' at 32 bits, 'RGB ' at 24.
    uint32_t pixelFormat = 0;
    int64_t dataSize = 0;
};

// The video track of a movie export: frame n of the export sequence at
// time n x 100, in a time scale of the frame rate x 100. The frame is
// rendered into an off-screen canvas that the writer reads in place; the
// rendering objects are made at the first request.
class MMX_VideoTrackSource : public MMX_TrackSource
{
public:
    MMX_VideoTrackSource(const MMX_MovieExportSettings* exporter, int width, int height, int depth,
        AS_SceneExportIterator& sequence, VL_DrawingView* view);
    ~MMX_VideoTrackSource() override;

    // 'dura' (an MMX_TimeRecord), 'ucfg' (a byte), 'wdth' and 'hegt' (16.16
    // fixed point in an int32_t); other selectors from the writer's 'vide'
    // settings. kParamErr for a frame rate that is not positive.
    int32_t GetProperty(uint32_t selector, void* value) const override;
    // kEndOfFile past the last frame, kMemFullErr when the canvas cannot be
    // made.
    int32_t GetData(MovieExportGetDataParams* params) override;

    const MMX_QuickTimeCanvas* GetCanvas() const { return m_canvas.get(); }

private:
    int32_t FrameRate() const;
    int32_t MakeRenderer();

    AS_SceneExportIterator* m_sequence;
    VL_DrawingView* m_view;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
    std::unique_ptr<MMX_QuickTimeCanvas> m_canvas;
    std::unique_ptr<MMX_BitmapExporter> m_exporter;
    std::unique_ptr<MMX_ImageDescription> m_description;
    int m_width;
    int m_height;
    int m_depth;
};
