/*
 * Serves a movie writer that pulls one frame at a time. GetProperty answers duration and size
 * itself and passes the other selectors it knows on to the stored settings. GetData makes the
 * canvas and renderer at the first request, renders the wanted frame and hands out pointers to the
 * pixels and their description. Both stay the property of the source, and the next frame is drawn
 * over the same pixels.
 */
#include "MMX_VideoTrackSource.h"

#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "MMX_BitmapExporter.h"
#include "MMX_QuickTimeCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_DrawingView.h"

namespace {

// Each frame lasts this many units of the track's time scale.
constexpr int64_t kVideoFrameDuration = 100;

} // namespace

// The sequence and the view are kept as plain pointers and have to outlive the source.
MMX_VideoTrackSource::MMX_VideoTrackSource(const MMX_MovieExportSettings* exporter, int width, int height, int depth,
    AS_SceneExportIterator& sequence, VL_DrawingView* view)
    : MMX_TrackSource(exporter)
    , m_sequence(&sequence)
    , m_view(view)
    , m_width(width)
    , m_height(height)
    , m_depth(depth)
{ }

// The exporter goes first: it renders through the rasteriser and the canvas.
MMX_VideoTrackSource::~MMX_VideoTrackSource()
{
    m_exporter.reset();
    m_renderer.reset();
    m_canvas.reset();
    m_description.reset();
}

// Without an animation set the rate is 0, which makes GetProperty refuse the duration.
int32_t MMX_VideoTrackSource::FrameRate() const
{
    const CAnimationSetObj* set = m_sequence->GetAnimationSet();
    return set ? set->GetFrameRate() : 0;
}

int32_t MMX_VideoTrackSource::GetProperty(uint32_t selector, void* value) const
{
    if (!value)
        return kParamErr;
    switch (selector) {
    case MMX_FourCC("dura"): {
        const int32_t rate = FrameRate();
        if (rate <= 0)
            return kParamErr;
        auto* time = static_cast<MMX_TimeRecord*>(value);
        // Ten frames give 999, not 1000, so the last unit still falls in frame 9 when GetData
        // divides by 100.
        time->m_value = m_sequence->GetTotalNbOfFrames() * kVideoFrameDuration - 1;
        // At 24 frames a second the scale is 2400, so the 100 units of a frame last 1/24 second.
        time->m_scale = rate * int32_t(kVideoFrameDuration);
        time->m_base = nullptr;
        return kNoErr;
    }
    case MMX_FourCC("ucfg"):
        *static_cast<uint8_t*>(value) = 1;
        return kNoErr;
    // A width of 640 becomes 640 x 65536 = 41943040. The shift is done unsigned, which keeps large
    // values from overflowing a signed one.
    case MMX_FourCC("wdth"):
        *static_cast<int32_t*>(value) = int32_t(uint32_t(m_width) << 16);
        return kNoErr;
    case MMX_FourCC("hegt"):
        *static_cast<int32_t*>(value) = int32_t(uint32_t(m_height) << 16);
        return kNoErr;
    default:
        break;
    }
    SettingLayout layout;
    // This switch only chooses the layout; the value itself comes from the settings.
    switch (selector) {
    case MMX_FourCC("ksim"):
    case MMX_FourCC("pref"):
    case MMX_FourCC("sequ"):
    case MMX_FourCC("cmfr"):
        layout = {SettingKind::kFields, 4, {{0, 4}}};
        break;
    case MMX_FourCC("cflg"):
        layout = {SettingKind::kFields, 2, {{0, 2}}};
        break;
    case MMX_FourCC("wndw"):
        // Two fields of 16 bits: turned as a single one of 32 they would change places on a
        // little-endian host.
        layout = {SettingKind::kFields, 4, {{0, 2}, {2, 2}}};
        break;
    case MMX_FourCC("tprl"):
        layout = {SettingKind::kFields, 12, {{0, 4}, {4, 4}, {8, 4}}};
        break;
    case MMX_FourCC("drat"):
        layout = {SettingKind::kFields, 16, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}};
        break;
    case MMX_FourCC("sptl"):
        // Bytes 4 to 7 belong to no field and go out in the order they came in.
        layout = {SettingKind::kFields, 14, {{0, 4}, {8, 2}, {10, 4}}};
        break;
    case MMX_FourCC("xprc"):
        layout = {SettingKind::kFields, 44, {{8, 4}}};
        break;
    case MMX_FourCC("clut"):
    case MMX_FourCC("cdec"):
    case MMX_FourCC("iflt"):
    case MMX_FourCC("ctyl"):
    case MMX_FourCC("ssta"):
        // No fixed size applies here, so the caller's value has to be a byte vector.
        layout = {SettingKind::kBytes, 0, {}};
        break;
    default:
        return kParamErr;
    }
    return AnswerFromSettings(MMX_FourCC("vide"), selector, layout, value);
}

int32_t MMX_VideoTrackSource::MakeRenderer()
{
    // Kept in a local until it is made: after a failure m_canvas is still null and the next
    // GetData tries again.
    auto canvas = std::make_unique<MMX_QuickTimeCanvas>();
    if (m_width <= 0 || m_height <= 0 || !canvas->Create(unsigned(m_width), unsigned(m_height), 32))
        return kMemFullErr;
    canvas->SetWindowPos(0, 0, unsigned(m_width), unsigned(m_height));
    m_canvas = std::move(canvas);
    // The canvas is asked for at 32 bits whatever m_depth is; the depth only decides the last flag
    // here.
    m_renderer = std::make_unique<SR_BitMapRenderer>(true, true, true, true, true, true, m_depth == 32);
    m_exporter = std::make_unique<MMX_BitmapExporter>(m_renderer.get(), m_canvas.get(), *m_sequence, m_view);
    m_description = std::make_unique<MMX_ImageDescription>();
    m_description->width = m_width;
    m_description->height = m_height;
    m_description->depth = m_canvas->GetPixDepth();
    // Taken from the canvas rather than computed from the width, so the description matches how
    // the rows really lie.
    m_description->rowBytes = m_canvas->GetRowBytes();
    m_description->pixelFormat = m_description->depth == 24 ? MMX_FourCC("RGB ") : MMX_FourCC("ARGB");
    m_description->dataSize = int64_t(m_canvas->GetDataSize());
    return kNoErr;
}

int32_t MMX_VideoTrackSource::GetData(MovieExportGetDataParams* params)
{
    if (!params)
        return kParamErr;
    params->trackID = m_trackId;
    if (!m_canvas) {
        if (const int32_t error = MakeRenderer(); error != kNoErr)
            return error;
    }
    // Tested before the division, which rounds toward zero and would turn a time of -50 into frame
    // 0.
    if (params->requestedTime < 0)
        return kParamErr;
    // A time inside a frame gives that frame: 250 / 100 is 2, and the actual time is reported as
    // 200.
    const int64_t index = params->requestedTime / kVideoFrameDuration;
    // The limit keeps the cast to int from changing the index. A false from RenderFrame counts as
    // the end of the track.
    if (index > INT32_MAX || !m_exporter->RenderFrame(int(index)))
        return kEndOfFile;
    params->actualTime = index * kVideoFrameDuration;
    params->dataPtr = m_canvas->GetPixMap();
    params->dataSize = m_description->dataSize;
    params->desc = m_description.get();
    params->descType = MMX_FourCC("vide");
    // The description is filled once, together with the canvas, so the seed stays the same for
    // each sample.
    params->descSeed = 1;
    params->actualSampleCount = 1;
    params->durationPerSample = int32_t(kVideoFrameDuration);
    params->sampleFlags = 0;
    return kNoErr;
}
