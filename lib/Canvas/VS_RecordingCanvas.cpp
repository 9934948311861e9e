#include "VS_RecordingCanvas.h"

#include "VS_PaintedPixels.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

QColor ToQColor(const VS_RGBA& c)
{
    return QColor(c.m_red, c.m_green, c.m_blue, c.m_alpha);
}

} // namespace

namespace {

uint64_t Mix(uint64_t key, uint64_t value)
{
    key ^= value + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
    return key;
}

uint64_t Bits(qreal value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The outlines of wide strokes, kept while every paint strokes them again
// with the same device points and pen: filled with the painter's brush, the
// outline covers the pixels the pen covers, since the painter strokes a
// wide pen by filling the outline its stroker makes, as this one does. A
// stroke gets its outline when painted a second time in a row, so a paint
// that moves everything makes none; outlines not painted in the last paint
// are let go.
//
// Painted over an opaque background and blended in, a kept outline also
// keeps its picture: the premultiplied pixels its fill leaves on a clear
// buffer of the canvas's size, at the same device points. The painter blends
// a solid colour's span of a coverage over a pixel d as c + d * (255 -
// alpha of c), c the colour scaled by the coverage, the same c its fill
// leaves on a clear pixel: copying the picture's pixels over the buffer in
// that blend paints the pixels filling it paints.
class StrokeOutlines
{
public:
    // The outline of the path stroked with the pen's width and round or flat
    // ends, or none where it is stroked as it comes.
    const QPainterPath* Outline(const QPainterPath& path, qreal width, bool round)
    {
        const int n = path.elementCount();
        uint64_t key = Mix(Mix(Bits(width), uint64_t(n)), uint64_t(round));
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            key = Mix(Mix(Mix(key, Bits(e.x)), Bits(e.y)), uint64_t(e.type));
        }
        m_strokedNow.insert(key);
        m_current = nullptr;
        const auto found = m_entries.find(key);
        if (found != m_entries.end()) {
            if (SameSource(found->second, path, width, round)) {
                found->second.m_paint = m_paint;
                m_current = &found->second;
                return &found->second.m_outline;
            }
            Forget(found);
        }
        if (m_strokedBefore.count(key) == 0 || m_entries.size() >= kMostEntries)
            return nullptr;
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
        stroker.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
        QPainterPath outline = stroker.createStroke(path);
        const std::size_t elements = std::size_t(n) + std::size_t(outline.elementCount());
        if (m_elements + elements > kMostElements)
            return nullptr;
        Entry& entry = m_entries[key];
        VS_PaintedPixels::KeepElements(entry.m_source, path);
        entry.m_width = width;
        entry.m_round = round;
        entry.m_outline = std::move(outline);
        entry.m_paint = m_paint;
        m_elements += elements;
        m_current = &entry;
        return &entry.m_outline;
    }

    // Paints the picture of the outline Outline gave last, filled with the
    // colour, over the premultiplied pixels of a buffer of the size, blended
    // in and unclipped; made first where it has none of that colour and
    // smoothing. False where it does not fit the bounds: the outline is then
    // filled.
    bool PaintPicture(uchar* bits, qsizetype stride, const QSize& size, const QColor& colour, bool smoothing)
    {
        if (!m_current)
            return false;
        Entry& entry = *m_current;
        const QRgb rgba = colour.rgba();
        if (!entry.m_picture.m_made || entry.m_picture.m_colour != rgba || entry.m_picture.m_smoothing != smoothing) {
            m_pixels -= entry.m_picture.m_pixels.size();
            entry.m_picture = Picture();
            if (!MakePicture(entry, size, colour, smoothing))
                return false;
        }
        PaintOver(entry.m_picture, bits, stride);
        return true;
    }

    // Lets go of the outlines and strokes this paint did not paint.
    void EndPaint()
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.m_paint != m_paint)
                it = Forget(it);
            else
                ++it;
        }
        m_strokedBefore.swap(m_strokedNow);
        m_strokedNow.clear();
        ++m_paint;
    }

    void Clear()
    {
        m_entries.clear();
        m_strokedBefore.clear();
        m_strokedNow.clear();
        m_elements = 0;
        m_pixels = 0;
        m_current = nullptr;
        m_scratch = QImage();
    }

    std::size_t Size() const { return m_entries.size(); }

private:
    // Bounds: outlines and their sources of this many path elements (24
    // bytes each) at most, in this many entries.
    static constexpr std::size_t kMostElements = std::size_t(1) << 17;
    static constexpr std::size_t kMostEntries = 4096;
    // And pictures of this many pixels at most.
    static constexpr std::size_t kMostPixels = std::size_t(1) << 20;

    // A row's run of pixels a picture inks, all opaque or none, its pixels
    // from the first.
    struct Run
    {
        int m_y;
        int m_x;
        int m_length;
        std::size_t m_first;
        bool m_opaque;
    };
    struct Picture
    {
        bool m_made = false;
        QRgb m_colour = 0;
        bool m_smoothing = false;
        std::vector<Run> m_runs;
        std::vector<uint32_t> m_pixels;
    };
    struct Entry
    {
        std::vector<QPainterPath::Element> m_source;
        qreal m_width = 0.0;
        bool m_round = false;
        QPainterPath m_outline;
        uint32_t m_paint = 0;
        Picture m_picture;
    };
    using Entries = std::unordered_map<uint64_t, Entry>;

    static bool SameSource(const Entry& entry, const QPainterPath& path, qreal width, bool round)
    {
        return Bits(entry.m_width) == Bits(width) && entry.m_round == round
            && VS_PaintedPixels::SameElements(entry.m_source, path);
    }

    Entries::iterator Forget(Entries::iterator it)
    {
        m_elements -= it->second.m_source.size() + std::size_t(it->second.m_outline.elementCount());
        m_pixels -= it->second.m_picture.m_pixels.size();
        if (m_current == &it->second)
            m_current = nullptr;
        return m_entries.erase(it);
    }

    // Fills the outline on the clear scratch buffer as the canvas's painter
    // fills it and takes the pixels it inks, clearing them after.
    bool MakePicture(Entry& entry, const QSize& size, const QColor& colour, bool smoothing)
    {
        if (m_scratch.size() != size) {
            m_scratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
            if (m_scratch.isNull())
                return false;
            m_scratch.fill(0);
        }
        const QRect whole(QPoint(0, 0), size);
        {
            QPainter painter(&m_scratch);
            painter.setClipRect(whole);
            painter.setRenderHint(QPainter::Antialiasing, smoothing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPath(entry.m_outline);
        }
        // The fill stays within a pixel of the outline's points; the bounds
        // are clamped to the buffer before they are made whole, since the
        // points may lie anywhere.
        const QRectF bounds = entry.m_outline.controlPointRect();
        if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right())
            || !std::isfinite(bounds.bottom()))
            return false;
        const auto clamp = [](qreal v, int most) { return int(std::clamp(v, qreal(0), qreal(most))); };
        const QRect rows = QRect(QPoint(clamp(std::floor(bounds.left()) - 2, size.width() - 1),
                                     clamp(std::floor(bounds.top()) - 2, size.height() - 1)),
            QPoint(clamp(std::ceil(bounds.right()) + 2, size.width() - 1),
                clamp(std::ceil(bounds.bottom()) + 2, size.height() - 1)))
                               .intersected(whole);
        Picture& picture = entry.m_picture;
        for (int y = rows.top(); y <= rows.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(m_scratch.scanLine(y));
            for (int x = rows.left(); x <= rows.right();) {
                while (x <= rows.right() && row[x] == 0)
                    ++x;
                const int first = x;
                const bool opaque = x <= rows.right() && row[x] >= 0xff000000u;
                while (x <= rows.right() && row[x] != 0 && (row[x] >= 0xff000000u) == opaque) {
                    picture.m_pixels.push_back(row[x]);
                    row[x] = 0;
                    ++x;
                }
                if (x > first)
                    picture.m_runs.push_back(
                        {y, first, x - first, picture.m_pixels.size() - std::size_t(x - first), opaque});
            }
        }
        if (m_pixels + picture.m_pixels.size() > kMostPixels) {
            picture = Picture();
            return false;
        }
        m_pixels += picture.m_pixels.size();
        picture.m_made = true;
        picture.m_colour = colour.rgba();
        picture.m_smoothing = smoothing;
        return true;
    }

    // Blends the picture's runs over the pixels as the painter blends them.
    static void PaintOver(const Picture& picture, uchar* bits, qsizetype stride)
    {
        for (const Run& run : picture.m_runs) {
            auto* to = reinterpret_cast<uint32_t*>(bits + qsizetype(run.m_y) * stride) + run.m_x;
            const uint32_t* from = picture.m_pixels.data() + run.m_first;
            if (run.m_opaque) {
                std::memcpy(to, from, std::size_t(run.m_length) * sizeof *to);
                continue;
            }
            for (int i = 0; i < run.m_length; ++i)
                to[i] = VS_PaintedPixels::Over(from[i], to[i]);
        }
    }

    Entries m_entries;
    // The keys of the wide strokes painted in this paint and the last one.
    std::unordered_set<uint64_t> m_strokedNow;
    std::unordered_set<uint64_t> m_strokedBefore;
    std::size_t m_elements = 0;
    std::size_t m_pixels = 0;
    uint32_t m_paint = 1;
    // The entry Outline gave last.
    Entry* m_current = nullptr;
    QImage m_scratch;
};

} // namespace

struct VS_RecordingCanvas::Painting
{
    QImage m_image;
    // The image's pixels seen as premultiplied ones.
    QImage m_premultiplied;
    std::vector<QPointF> m_points;
    // A smoothed list's triangles on their way to the painter.
    VS_PaintedPixels::TriangleGroups m_groups;
    // The record the image shows, once the canvas has been cleared for the
    // next one: a frame recorded the same is not painted again.
    bool m_kept = false;
    VS_RGBA m_background;
    std::vector<Event> m_events;
    std::vector<Matrices> m_matrices;
    std::vector<VS_Matrix> m_projections;
    std::vector<std::vector<std::vector<VS_Vector>>> m_paths;
    // The outlines of wide strokes painted unchanged since the last paint,
    // filled instead of stroking them again.
    StrokeOutlines m_outlines;
};

namespace {

// Bit for bit: a NaN or a signed zero anywhere makes the records differ
// rather than alike.
template <typename T> bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameBits(const VS_RGBA& a, const VS_RGBA& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameMatrix(const VS_Matrix& a, const VS_Matrix& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// What painting reads of the events: the drawn ones whole (the sub-paths and
// matrices they point to by value), the stencil brackets and their kind; the
// rest by their type and whether they copy colours (which sets the pixels
// painted in).
bool VS_RecordingCanvas::ShowsRecord() const
{
    const Painting& kept = *m_painting;
    if (!kept.m_kept || !SameBits(kept.m_background, m_background) || kept.m_events.size() != m_events.size())
        return false;
    const auto sameMatrices = [&](uint32_t was, uint32_t is) {
        const bool wasKnown = was < kept.m_matrices.size();
        if (wasKnown != (is < m_matrices.size()))
            return false;
        if (!wasKnown)
            return true;
        const Matrices& a = kept.m_matrices[was];
        const Matrices& b = m_matrices[is];
        return SameMatrix(a.m_model, b.m_model)
            && SameMatrix(kept.m_projections[a.m_projection], m_projections[b.m_projection]);
    };
    const auto samePath = [&](uint32_t was, uint32_t is) {
        static const std::vector<std::vector<VS_Vector>> s_none;
        const auto& a = was > 0 && was <= kept.m_paths.size() ? kept.m_paths[was - 1] : s_none;
        const auto& b = is > 0 && is <= m_paths.size() ? m_paths[is - 1] : s_none;
        if (a.size() != b.size())
            return false;
        for (size_t r = 0; r < a.size(); ++r)
            if (!SameBits(a[r], b[r]))
                return false;
        return true;
    };
    for (size_t i = 0; i < m_events.size(); ++i) {
        const Event& a = kept.m_events[i];
        const Event& b = m_events[i];
        if (a.m_type != b.m_type || a.m_transparency != b.m_transparency)
            return false;
        if (a.m_type == kBeginStencil && a.m_flag != b.m_flag)
            return false;
        if (a.m_type != kPrimitive && a.m_type != kFillPath && a.m_type != kStrokePath)
            continue;
        if (a.m_kind != b.m_kind || std::memcmp(&a.m_lineWidth, &b.m_lineWidth, sizeof a.m_lineWidth) != 0
            || a.m_smoothing != b.m_smoothing || a.m_depthTest != b.m_depthTest || !SameBits(a.m_vertices, b.m_vertices)
            || !SameBits(a.m_colours, b.m_colours) || !sameMatrices(a.m_matrices, b.m_matrices)
            || !samePath(a.m_path, b.m_path))
            return false;
    }
    return true;
}

VS_RecordingCanvas::VS_RecordingCanvas(unsigned width, unsigned height)
    : m_width(width)
    , m_height(height)
{ }

VS_RecordingCanvas::~VS_RecordingCanvas() = default;

bool VS_RecordingCanvas::Create(unsigned width, unsigned height, unsigned)
{
    m_width = width;
    m_height = height;
    m_created = true;
    m_imageValid = false;
    return true;
}

void VS_RecordingCanvas::SetBackground(const VS_RGBA& colour)
{
    // The picture already painted has the background it was painted on.
    if (!SameBits(colour, m_background))
        m_imageValid = false;
    m_background = colour;
}

void VS_RecordingCanvas::SetWindowPos(int, int, unsigned width, unsigned height)
{
    m_width = width;
    m_height = height;
    m_imageValid = false;
}

void VS_RecordingCanvas::GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const
{
    x = 0;
    y = 0;
    width = m_width;
    height = m_height;
}

bool VS_RecordingCanvas::BeginDraw(bool, bool clear, bool)
{
    if (m_refuseDraw)
        return false;
    ++m_drawCounter;
    if (clear)
        ClearEvents();
    return true;
}

void VS_RecordingCanvas::EndDraw(bool)
{
    ++m_endDraws;
}

float VS_RecordingCanvas::GetZProjected()
{
    return Transform().TransformVector(VS_Vector()).m_z;
}

void VS_RecordingCanvas::ClearEvents()
{
    // The painted record is kept for the next frame to be compared with;
    // what it replaces is let go as the record always was.
    if (m_imageValid && m_painting) {
        Painting& kept = *m_painting;
        kept.m_events.swap(m_events);
        kept.m_matrices.swap(m_matrices);
        kept.m_projections.swap(m_projections);
        kept.m_paths.swap(m_paths);
        kept.m_background = m_background;
        kept.m_kept = true;
    }
    // The arrays of the events let go are kept, emptied, for the next
    // primitives; one too large to be worth keeping is let go.
    constexpr std::size_t kLargestKept = 4096;
    for (Event& e : m_events) {
        if (e.m_vertices.capacity() != 0 && e.m_vertices.capacity() <= kLargestKept) {
            e.m_vertices.clear();
            m_spareVertices.push_back(std::move(e.m_vertices));
        }
        if (e.m_colours.capacity() != 0 && e.m_colours.capacity() <= kLargestKept) {
            e.m_colours.clear();
            m_spareColours.push_back(std::move(e.m_colours));
        }
    }
    m_events.clear();
    m_matrices.clear();
    m_matricesCount = 0;
    m_projections.clear();
    m_paths.clear();
    m_products.clear();
    m_matricesStale = true;
    m_projectionStale = true;
    m_imageValid = false;
}

const VS_Matrix& VS_RecordingCanvas::Transform()
{
    if (m_transformStale) {
        m_transform = m_model * m_projection;
        m_transformStale = false;
    }
    return m_transform;
}

void VS_RecordingCanvas::AppendMatrices()
{
    if (m_projectionStale) {
        m_lastProjection = uint32_t(m_projections.size());
        m_projections.push_back(m_projection);
        m_projectionStale = false;
    }
    // Built in place from the canvas's own model matrix; the indices are
    // counted rather than worked out from the sizes.
    m_matrices.emplace_back(m_model, m_lastProjection);
    m_lastMatrices = m_matricesCount++;
    m_matricesStale = false;
}

inline uint32_t VS_RecordingCanvas::CurrentMatrices()
{
    if (m_matricesStale)
        AppendMatrices();
    return m_lastMatrices;
}

const VS_Matrix& VS_RecordingCanvas::GetTransform(const Event& e) const
{
    static const VS_Matrix s_identity = VS_Matrix::CreateIdentity();
    if (e.m_matrices >= m_matrices.size())
        return s_identity;
    while (m_products.size() <= e.m_matrices) {
        const Matrices& m = m_matrices[m_products.size()];
        m_products.push_back(m.m_model * m_projections[m.m_projection]);
    }
    return m_products[e.m_matrices];
}

inline VS_RecordingCanvas::Stamp VS_RecordingCanvas::CurrentStamp()
{
    m_imageValid = false;
    Stamp stamp {CurrentMatrices(), 0, 0};
    if (!m_groups.empty()) {
        stamp.m_group = m_groups.back().first;
        stamp.m_mask = m_groups.back().second;
    }
    return stamp;
}

inline VS_RecordingCanvas::Event& VS_RecordingCanvas::Push(EventType type, const Stamp& stamp)
{
    return m_events.emplace_back(
        type, stamp.m_matrices, stamp.m_group, stamp.m_mask, m_lineWidth, m_smoothing, m_transparency, m_depthTest);
}

inline VS_RecordingCanvas::Event& VS_RecordingCanvas::Push(EventType type)
{
    return Push(type, CurrentStamp());
}

inline VS_RecordingCanvas::Event& VS_RecordingCanvas::PushPrimitive(unsigned kind)
{
    Event& e = Push(kPrimitive);
    e.m_kind = kind;
    if (!m_spareVertices.empty()) {
        e.m_vertices = std::move(m_spareVertices.back());
        m_spareVertices.pop_back();
    }
    if (!m_spareColours.empty()) {
        e.m_colours = std::move(m_spareColours.back());
        m_spareColours.pop_back();
    }
    return e;
}

void VS_RecordingCanvas::PushState(bool matrixOnly)
{
    // The matrices are copied into the state only when they change while it
    // is on the stack (SetModelMatrixImpl, SetProjectionMatrixImpl): most
    // saves are undone with the matrices as they were.
    GraphicState& state = m_states.emplace_back();
    m_modelShared = true;
    m_projectionShared = true;
    state.m_matrixOnly = matrixOnly;
    if (!matrixOnly) {
        state.m_depthMode = m_depthMode;
        state.m_depthClipping = m_depthClipping;
        state.m_transparency = m_transparency;
        state.m_depthTest = m_depthTest;
        state.m_smoothing = m_smoothing;
    }
}

void VS_RecordingCanvas::KeepSavedModel()
{
    for (size_t i = m_modelKeptFrom, n = m_states.size(); i < n; ++i)
        m_states[i].m_model = m_model;
    m_modelKeptFrom = m_states.size();
    m_modelShared = false;
}

void VS_RecordingCanvas::KeepSavedProjection()
{
    for (size_t i = m_projectionKeptFrom, n = m_states.size(); i < n; ++i)
        m_states[i].m_projection = m_projection;
    m_projectionKeptFrom = m_states.size();
    m_projectionShared = false;
}

void VS_RecordingCanvas::RestoreSavedMatrices(const GraphicState& state, size_t depth)
{
    if (depth < m_modelKeptFrom) {
        SetModelMatrixImpl(state.m_model);
        m_modelKeptFrom = depth;
    }
    if (depth < m_projectionKeptFrom) {
        SetProjectionMatrixImpl(state.m_projection);
        m_projectionKeptFrom = depth;
    }
}

void VS_RecordingCanvas::PopState()
{
    // The builder's order of setters, without its calls through the hooks;
    // none of them touches the stack, so the state is read where it lies.
    if (m_states.empty())
        return;
    const size_t top = m_states.size() - 1;
    const GraphicState& state = m_states[top];
    // A matrix that has not changed since the save is left as it is.
    if (top < m_modelKeptFrom || top < m_projectionKeptFrom)
        RestoreSavedMatrices(state, top);
    if (!state.m_matrixOnly) {
        // The two events a restore records, appended together; each keeps
        // the state it was drawn in, as if set one after the other.
        const Stamp stamp = CurrentStamp();
        m_depthMode = state.m_depthMode;
        m_depthClipping = state.m_depthClipping;
        Event& mode = Push(kDepthMode, stamp);
        mode.m_flag = state.m_depthMode;
        mode.m_flag2 = state.m_depthClipping;
        m_transparency = state.m_transparency;
        m_depthTest = state.m_depthTest;
        Push(kDepthTest, stamp);
        m_smoothing = state.m_smoothing;
    }
    m_states.pop_back();
    // Both depths are at most top now.
    m_modelShared = m_modelKeptFrom < top;
    m_projectionShared = m_projectionKeptFrom < top;
}

void VS_RecordingCanvas::BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&)
{
    m_stencilModes.push_back(maskOnly ? kWriteMaskOnly : kWriteVisible);
    Push(kBeginStencil).m_flag = maskOnly;
}

void VS_RecordingCanvas::EndStencil()
{
    if (!m_stencilModes.empty())
        m_stencilModes.back() = kTest;
    Push(kEndStencil);
}

void VS_RecordingCanvas::ClearStencil()
{
    if (!m_stencilModes.empty())
        m_stencilModes.pop_back();
    Push(kClearStencil);
}

void VS_RecordingCanvas::BeginFlatten(CGraphicOps& ops, bool flag)
{
    Push(kBeginFlatten);
    VS_Canvas::BeginFlatten(ops, flag);
}

void VS_RecordingCanvas::EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour)
{
    VS_Canvas::EndFlatten(ops, flag, colour);
    Push(kEndFlatten);
}

void VS_RecordingCanvas::SetOverlaySupport(bool overlay, bool partialRedraw)
{
    m_supportsOverlay = overlay;
    m_supportsPartialRedraw = partialRedraw;
}

void VS_RecordingCanvas::SetDepthMode(bool depthMode, bool depthClipping)
{
    m_depthMode = depthMode;
    m_depthClipping = depthClipping;
    Event& e = Push(kDepthMode);
    e.m_flag = depthMode;
    e.m_flag2 = depthClipping;
}

void VS_RecordingCanvas::ClearDepthBuffer()
{
    Push(kClearDepthBuffer);
}

void VS_RecordingCanvas::SetDepthTestImpl(DepthMode mode)
{
    m_depthTest = mode;
    Push(kDepthTest).m_depthTest = mode;
}

void VS_RecordingCanvas::SetArrays(const VS_Vector* vertices, const VS_RGBA* colours)
{
    m_arrayVertices = vertices;
    m_arrayColours = colours;
    m_colourPerVertex = colours != nullptr;
}

void VS_RecordingCanvas::SetArray(const VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    m_arrayVertices = vertices;
    m_arrayColours = nullptr;
    m_arrayColour = colour;
    m_colourPerVertex = false;
}

void VS_RecordingCanvas::SetColor(VS_RGBA colour)
{
    m_arrayColour = colour;
    m_colourPerVertex = false;
}

void VS_RecordingCanvas::ClearArrays()
{
    m_arrayVertices = nullptr;
    m_arrayColours = nullptr;
}

void VS_RecordingCanvas::RenderVertices(
    unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*, const VS_CanvasTextureObj*)
{
    if (!m_arrayVertices)
        return;
    if (kind == kPath || kind == kSubPath) {
        if (kind == kPath)
            m_path.clear();
        m_path.emplace_back(m_arrayVertices + first, m_arrayVertices + first + count);
        return;
    }
    Event& e = PushPrimitive(kind);
    e.m_vertices.assign(m_arrayVertices + first, m_arrayVertices + first + count);
    if (m_colourPerVertex)
        e.m_colours.assign(m_arrayColours + first, m_arrayColours + first + count);
    else
        e.m_colours.push_back(m_arrayColour);
}

void VS_RecordingCanvas::RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices)
{
    if (!m_arrayVertices || !indices)
        return;
    Event& e = PushPrimitive(kind);
    for (unsigned i = 0; i < count; ++i) {
        e.m_vertices.push_back(m_arrayVertices[indices[i]]);
        if (m_colourPerVertex)
            e.m_colours.push_back(m_arrayColours[indices[i]]);
    }
    if (!m_colourPerVertex)
        e.m_colours.push_back(m_arrayColour);
}

void VS_RecordingCanvas::SetProjectionMatrixImpl(const VS_Matrix& matrix)
{
    // Restoring a saved state sets both matrices again, mostly unchanged:
    // the events after it share the matrices of those before.
    if (std::memcmp(&matrix, &m_projection, sizeof matrix) == 0)
        return;
    if (m_projectionShared)
        KeepSavedProjection();
    m_projection = matrix;
    m_transformStale = true;
    m_projectionStale = true;
    m_matricesStale = true;
    InvalidateWorld2NormalizedDevice();
}

void VS_RecordingCanvas::SetModelMatrixImpl(const VS_Matrix& matrix)
{
    // Once the matrices have changed since the last event, the next one
    // takes them whatever they are: only a change after an event is looked
    // for, which a drawing's matrix being set and set back is not.
    if (!m_matricesStale && std::memcmp(&matrix, &m_model, sizeof matrix) == 0)
        return;
    if (m_modelShared)
        KeepSavedModel();
    m_model = matrix;
    m_transformStale = true;
    m_matricesStale = true;
    InvalidateWorld2NormalizedDevice();
}

void VS_RecordingCanvas::FillPathImpl()
{
    RecordPath(kFillPath, KeepPath(), m_fillColour);
}

void VS_RecordingCanvas::StrokePathImpl()
{
    RecordPath(kStrokePath, KeepPath(), m_strokeColour);
}

void VS_RecordingCanvas::FillAndStrokePathImpl()
{
    // Both events share the one copy of the sub-paths.
    const uint32_t path = KeepPath();
    RecordPath(kFillPath, path, m_fillColour);
    RecordPath(kStrokePath, path, m_strokeColour);
}

uint32_t VS_RecordingCanvas::KeepPath()
{
    m_paths.push_back(std::move(m_path));
    m_path.clear();
    return uint32_t(m_paths.size());
}

void VS_RecordingCanvas::RecordPath(EventType type, uint32_t path, const VS_RGBA& colour)
{
    Event& e = Push(type);
    e.m_path = path;
    e.m_colours.push_back(colour);
}

const std::vector<std::vector<VS_Vector>>& VS_RecordingCanvas::GetRings(const Event& e) const
{
    static const std::vector<std::vector<VS_Vector>> s_none;
    return e.m_path > 0 && e.m_path <= m_paths.size() ? m_paths[e.m_path - 1] : s_none;
}

void VS_RecordingCanvas::FlatObjectEntered(unsigned id, unsigned char mask)
{
    m_groups.emplace_back(id, mask);
}

void VS_RecordingCanvas::FlatObjectLeft()
{
    if (!m_groups.empty())
        m_groups.pop_back();
}

std::vector<const VS_RecordingCanvas::Event*> VS_RecordingCanvas::GetPrimitives() const
{
    std::vector<const Event*> result;
    for (const Event& e : m_events)
        if (e.m_type == kPrimitive)
            result.push_back(&e);
    return result;
}

const QImage& VS_RecordingCanvas::GetImage()
{
    if (!m_imageValid)
        Rasterise();
    return m_painting->m_image;
}

VS_RGBA VS_RecordingCanvas::GetPixel(unsigned x, unsigned y)
{
    const QImage& image = GetImage();
    if (x >= unsigned(image.width()) || y >= unsigned(image.height()))
        return VS_RGBA(0, 0, 0, 0);
    const QRgb p = image.pixel(int(x), int(y));
    return VS_RGBA(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(qAlpha(p)));
}

std::size_t VS_RecordingCanvas::GetKeptOutlineCount() const
{
    return m_painting ? m_painting->m_outlines.Size() : 0;
}

void VS_RecordingCanvas::Rasterise()
{
    const int w = int(std::max(1u, m_width));
    const int h = int(std::max(1u, m_height));
    // The buffer is painted again in place while the window keeps its size.
    if (!m_painting)
        m_painting = std::make_unique<Painting>();
    QImage& image = m_painting->m_image;
    QImage& premultiplied = m_painting->m_premultiplied;
    if (image.width() == w && image.height() == h && ShowsRecord()) {
        m_imageValid = true;
        return;
    }
    m_painting->m_kept = false;
    if (image.width() != w || image.height() != h) {
        image = QImage(w, h, QImage::Format_ARGB32);
        premultiplied = QImage();
        m_painting->m_outlines.Clear();
    }
    // The painter blends in premultiplied pixels: a buffer of those spares it
    // converting every span. Blending over an opaque background leaves every
    // pixel opaque, and an opaque pixel reads the same straight or
    // premultiplied: the image's own pixels are then painted as premultiplied
    // ones. Colours copied without blending, or blended over a translucent
    // background, are painted straight, as painting each primitive alone
    // would leave them.
    const bool copies = std::any_of(m_events.begin(), m_events.end(), [](const Event& e) { return !e.m_transparency; });
    const bool straight = copies || m_background.m_alpha != 255;
    if (!straight) {
        // The image leaves any copy a caller keeps before it is painted.
        uchar* bits = image.bits();
        if (premultiplied.constBits() != bits)
            premultiplied = QImage(bits, w, h, image.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    }
    QImage& target = straight ? image : premultiplied;
    target.fill(ToQColor(m_background));
    // Kept pictures are blended straight into the pixels.
    uchar* const targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    QPainter painter(&target);
    // Clipped to a rectangle, even the whole buffer, the painter writes the
    // pixels of one-pixel lines straight into the buffer rather than
    // handing each to its span blending: the same pixels, sooner.
    const QRect whole(0, 0, w, h);
    painter.setClipRect(whole);

    // Each stencil level: whether its mask is being drawn, and the mask.
    struct Level
    {
        bool m_writing = true;
        bool m_maskOnly = false;
        QPainterPath m_mask;
    };
    std::vector<Level> levels;

    // The painter's state, set only where an event needs another one.
    bool smoothing = false;
    bool transparency = true;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    bool clipStale = false;
    // Whether the painter holds a pen (for strokes) or a brush (for fills),
    // and their colour and shape.
    enum class Tool
    {
        kNone,
        kPen,
        kBrush
    };
    Tool tool = Tool::kNone;
    QColor toolColour;
    QPen pen(Qt::black);
    pen.setWidthF(1.0);

    auto useBrush = [&](const QColor& colour) {
        if (tool != Tool::kBrush || toolColour != colour) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            tool = Tool::kBrush;
            toolColour = colour;
        }
    };
    auto usePen = [&](const QColor& colour, qreal width, bool round) {
        const Qt::PenCapStyle cap = round ? Qt::RoundCap : Qt::FlatCap;
        const Qt::PenJoinStyle join = round ? Qt::RoundJoin : Qt::MiterJoin;
        if (tool == Tool::kPen && toolColour == colour && pen.widthF() == width && pen.capStyle() == cap
            && pen.joinStyle() == join)
            return;
        pen.setColor(colour);
        pen.setWidthF(width);
        pen.setCapStyle(cap);
        pen.setJoinStyle(join);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        tool = Tool::kPen;
        toolColour = colour;
    };

    // Opaque triangles drawn without smoothing are gathered into one path
    // while their colour stays: filled together they cover the pixels the
    // triangles cover one by one. Translucent unsmoothed ones are filled
    // one at a time, since their overlaps would blend once; smoothed ones
    // of one colour are filled a primitive at a time (see below). Opaque thin
    // lines, smoothed or not, are gathered the same way, one sub-path each:
    // the painter strokes every sub-path of a one-pixel pen on its own, over
    // the pixels it would cover painted alone, blended in turn.
    enum class Batch
    {
        kNone,
        kTriangles,
        kLines
    };
    QPainterPath batch;
    batch.setFillRule(Qt::WindingFill);
    QColor batchColour;
    Batch batched = Batch::kNone;
    auto flush = [&] {
        if (batched == Batch::kNone)
            return;
        if (batched == Batch::kTriangles)
            useBrush(batchColour);
        else
            usePen(batchColour, 1.0, false);
        painter.drawPath(batch);
        batch.clear();
        batch.setFillRule(Qt::WindingFill);
        batched = Batch::kNone;
    };
    // Starts or goes on with a batch of the kind and colour.
    auto gather = [&](Batch kind, const QColor& colour) {
        if (batched != kind || colour != batchColour)
            flush();
        batchColour = colour;
        batched = kind;
    };

    // The points of the event being painted, in device coordinates.
    std::vector<QPointF>& points = m_painting->m_points;
    // The first two coordinates of VS_Matrix::TransformVector worked out here,
    // operation for operation (so bit for bit), without the third, which
    // painting does not read, nor its division.
    auto toDevice = [&](const VS_Matrix& t, const VS_Vector& v) {
        const auto& m = t.m;
        const float pw = v.m_x * m[0][3] + v.m_y * m[1][3] + v.m_z * m[2][3] + m[3][3];
        float px = v.m_x * m[0][0] + v.m_y * m[1][0] + v.m_z * m[2][0] + m[3][0];
        float py = v.m_x * m[0][1] + v.m_y * m[1][1] + v.m_z * m[2][1] + m[3][1];
        if (pw != 1.0f) {
            px = px / pw;
            py = py / pw;
        }
        return QPointF((px + 1.0) * 0.5 * w, (1.0 - py) * 0.5 * h);
    };
    auto colourOf = [&](const Event& e, size_t vertex) {
        return ToQColor(e.m_colours.size() > vertex ? e.m_colours[vertex] : e.m_colours.front());
    };
    QPainterPath path;
    std::vector<QPointF> outline;
    VS_PaintedPixels::TriangleGroups& groups = m_painting->m_groups;
    StrokeOutlines& outlines = m_painting->m_outlines;
    // Strokes the path with a pen of the colour and width, round or flat at
    // its ends; a wide stroke painted unchanged before is filled from its
    // kept outline. A single flat-capped segment is drawn by the painter's
    // own line drawing, not by filling an outline: it is always stroked.
    auto stroke = [&](const QColor& colour, float width, bool round) {
        if (width > 1.0f && (round || path.elementCount() > 2)) {
            if (const QPainterPath* outline = outlines.Outline(path, qreal(width), round)) {
                if (!straight && transparency && levels.empty()
                    && outlines.PaintPicture(targetBits, targetStride, target.size(), colour, smoothing))
                    return;
                useBrush(colour);
                painter.drawPath(*outline);
                return;
            }
        }
        usePen(colour, width, round);
        painter.drawPath(path);
    };

    for (const Event& e : m_events) {
        switch (e.m_type) {
        case kBeginStencil:
            levels.push_back({true, e.m_flag, {}});
            continue;
        case kEndStencil:
            if (!levels.empty()) {
                levels.back().m_writing = false;
                clipStale = true;
            }
            continue;
        case kClearStencil:
            if (!levels.empty()) {
                clipStale = clipStale || !levels.back().m_writing;
                levels.pop_back();
            }
            continue;
        case kPrimitive:
        case kFillPath:
        case kStrokePath:
            break;
        default:
            continue;
        }
        if (e.m_depthTest == kNever || e.m_colours.empty())
            continue;

        const VS_Matrix& transform = GetTransform(e);
        const bool isPath = e.m_type == kFillPath || e.m_type == kStrokePath;
        const bool fan = e.m_kind == kTriangleFan || e.m_kind == kIndexedTriangleFan;
        const bool triangles = !isPath
            && (e.m_kind == kIndexedTriangleSet || e.m_kind == kTriangleList || fan || e.m_kind == kTriangleStrip
                || e.m_kind == kIndexedTriangleStrip);
        const bool polyline = !isPath && (e.m_kind == kPolyline || e.m_kind == kIndexedPolylineSet);
        const bool lines = !isPath && (e.m_kind == kLineList || e.m_kind == kIndexedLineSet);
        if (!isPath && !triangles && !polyline && !lines)
            continue;
        const size_t n = e.m_vertices.size();
        points.clear();
        if (isPath) {
            path.clear();
            path.setFillRule(Qt::WindingFill);
            for (const auto& ring : GetRings(e)) {
                if (ring.empty())
                    continue;
                path.moveTo(toDevice(transform, ring.front()));
                for (size_t i = 1; i < ring.size(); ++i)
                    path.lineTo(toDevice(transform, ring[i]));
                if (e.m_type == kFillPath)
                    path.closeSubpath();
            }
        } else {
            for (const VS_Vector& v : e.m_vertices)
                points.push_back(toDevice(transform, v));
        }
        // The corners of the event's i-th triangle.
        auto corners = [&](size_t t, QPointF* out) {
            if (fan) {
                out[0] = points[0];
                out[1] = points[t + 1];
                out[2] = points[t + 2];
            } else {
                const size_t first = e.m_kind == kTriangleStrip || e.m_kind == kIndexedTriangleStrip ? t : 3 * t;
                out[0] = points[first];
                out[1] = points[first + 1];
                out[2] = points[first + 2];
            }
        };
        const size_t triangleCount = !triangles || n < 3                             ? 0
            : fan || e.m_kind == kTriangleStrip || e.m_kind == kIndexedTriangleStrip ? n - 2
                                                                                     : n / 3;
        auto triangleColour = [&](size_t t) {
            if (fan)
                return colourOf(e, 0);
            return colourOf(e, e.m_kind == kTriangleStrip || e.m_kind == kIndexedTriangleStrip ? t : 3 * t);
        };
        const float width = std::max(1.0f, e.m_lineWidth);
        // Whether the points from the first on, count of them, are all one:
        // a wide line through them, with its flat caps, covers no pixel.
        auto onePoint = [&](size_t first, size_t count) {
            for (size_t i = first + 1; i < first + count; ++i)
                if (points[i].x() != points[first].x() || points[i].y() != points[first].y())
                    return false;
            return true;
        };
        // Whether a line of the colour joins the batch of thin lines.
        auto thin = [&](const QColor& colour) { return width == 1.0f && (colour.alpha() == 255 || !transparency); };

        // A mask being drawn takes the shapes instead of the picture; one
        // drawn with colour output on takes them and shows them too.
        bool visible = true;
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            if (!it->m_writing)
                continue;
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            if (isPath) {
                it->m_mask.addPath(e.m_type == kFillPath ? path : stroker.createStroke(path));
            } else if (triangles) {
                for (size_t t = 0; t < triangleCount; ++t) {
                    QPointF c[3];
                    corners(t, c);
                    QPainterPath p;
                    p.addPolygon(QPolygonF({c[0], c[1], c[2]}));
                    it->m_mask.addPath(p);
                }
            } else if (polyline) {
                if (n >= 1) {
                    QPainterPath p;
                    p.moveTo(points[0]);
                    for (size_t i = 1; i < n; ++i)
                        p.lineTo(points[i]);
                    it->m_mask.addPath(stroker.createStroke(p));
                }
            } else {
                for (size_t i = 0; i + 1 < n; i += 2) {
                    QPainterPath p;
                    p.moveTo(points[i]);
                    p.lineTo(points[i + 1]);
                    it->m_mask.addPath(stroker.createStroke(p));
                }
            }
            if (it->m_maskOnly)
                visible = false;
            break;
        }
        if (!visible)
            continue;

        if (clipStale || e.m_smoothing != smoothing || e.m_transparency != transparency)
            flush();
        if (clipStale) {
            bool clipped = false;
            for (const Level& level : levels) {
                if (level.m_writing)
                    continue;
                painter.setClipPath(level.m_mask, clipped ? Qt::IntersectClip : Qt::ReplaceClip);
                clipped = true;
            }
            if (!clipped)
                painter.setClipRect(whole);
            clipStale = false;
        }
        if (e.m_smoothing != smoothing) {
            smoothing = e.m_smoothing;
            painter.setRenderHint(QPainter::Antialiasing, smoothing);
        }
        if (e.m_transparency != transparency) {
            transparency = e.m_transparency;
            painter.setCompositionMode(
                transparency ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
        }

        if (isPath) {
            flush();
            const QColor colour = ToQColor(e.m_colours.front());
            if (e.m_type == kFillPath) {
                useBrush(colour);
                painter.drawPath(path);
            } else {
                stroke(colour, width, true);
            }
        } else if (triangles && smoothing && e.m_colours.size() == 1) {
            // A primitive's smoothed triangles of one colour are filled as
            // one shape, each turning the same way: their shared edges
            // cancel in the painter's coverage, so no seam shows between
            // them, and where they overlap a half-transparent colour is
            // blended once. One of no area or with a corner not finite is
            // filled on its own, as before.
            // A strip or fan whose shared edges all cancel is filled as the
            // outline they leave, fewer edges for the same coverage (one of
            // four or five points as a path: the painter fills a polygon
            // that is a rectangle its own way).
            flush();
            useBrush(ToQColor(e.m_colours.front()));
            path.clear();
            path.setFillRule(Qt::WindingFill);
            const bool strip = e.m_kind == kTriangleStrip || e.m_kind == kIndexedTriangleStrip;
            if ((fan || strip) && VS_PaintedPixels::UnionOutline(points.data(), n, fan, outline)) {
                if (outline.size() > 5) {
                    painter.drawPolygon(outline.data(), int(outline.size()), Qt::WindingFill);
                    continue;
                }
                path.moveTo(outline[0]);
                for (size_t i = 1; i < outline.size(); ++i)
                    path.lineTo(outline[i]);
                path.closeSubpath();
                painter.drawPath(path);
                continue;
            }
            // A list's triangles in groups whose pixels cannot meet, each
            // filled on its own: the same pixels, without the painter
            // sweeping the space between them.
            for (size_t t = 0; t < triangleCount; ++t) {
                QPointF c[3];
                corners(t, c);
                if (!(fan || strip ? VS_PaintedPixels::AddTriangle(path, c) : groups.Add(c)))
                    painter.drawPolygon(c, 3, Qt::WindingFill);
            }
            if (fan || strip)
                painter.drawPath(path);
            groups.Fill(
                path, [&](const QPainterPath& group) { painter.drawPath(group); },
                [&](const QPointF* c) { painter.drawPolygon(c, 3, Qt::WindingFill); });
        } else if (triangles) {
            for (size_t t = 0; t < triangleCount; ++t) {
                QPointF c[3];
                corners(t, c);
                const QColor colour = triangleColour(t);
                if (!smoothing && (colour.alpha() == 255 || !transparency)) {
                    // Each turning the same way: two turning opposite
                    // ways would leave their overlap out.
                    gather(Batch::kTriangles, colour);
                    if (!VS_PaintedPixels::AddTriangle(batch, c)) {
                        batch.moveTo(c[0]);
                        batch.lineTo(c[1]);
                        batch.lineTo(c[2]);
                        batch.closeSubpath();
                    }
                } else {
                    flush();
                    useBrush(colour);
                    painter.drawPolygon(c, 3, Qt::WindingFill);
                }
            }
        } else if (polyline) {
            if (n >= 2 && thin(colourOf(e, 0))) {
                gather(Batch::kLines, colourOf(e, 0));
                batch.moveTo(points[0]);
                for (size_t i = 1; i < n; ++i)
                    batch.lineTo(points[i]);
            } else if (n >= 1) {
                flush();
                if (width > 1.0f && onePoint(0, n))
                    continue;
                path.clear();
                path.moveTo(points[0]);
                for (size_t i = 1; i < n; ++i)
                    path.lineTo(points[i]);
                stroke(colourOf(e, 0), width, false);
            }
        } else {
            for (size_t i = 0; i + 1 < n; i += 2) {
                const QColor colour = colourOf(e, i);
                if (thin(colour)) {
                    gather(Batch::kLines, colour);
                    batch.moveTo(points[i]);
                    batch.lineTo(points[i + 1]);
                    continue;
                }
                flush();
                if (width > 1.0f && onePoint(i, 2))
                    continue;
                path.clear();
                path.moveTo(points[i]);
                path.lineTo(points[i + 1]);
                stroke(colour, width, false);
            }
        }
    }
    flush();
    painter.end();
    outlines.EndPaint();
    m_imageValid = true;
}
