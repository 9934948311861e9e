/*
 * Draws the canvas interface through fixed-function OpenGL 2.1 into the framebuffer of a
 * QOpenGLWidget. A frame runs from BeginDraw, which makes the context current and sends it the
 * remembered state, to EndDraw; many setters outside a frame just remember their value. Untextured
 * triangles and line lists are copied into one batch, and calls such as the matrix, blend and
 * stencil ones run Flush first, so that shapes are drawn under the state they were added with.
 * Nested clipping masks take one stencil bit a level. Textures that are let go pass through a
 * store shared by the canvases, from which later bitmaps of the same size and format take their
 * storage.
 */
#include "VS_CanvasGL.h"

#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_Util.h"
#include "PL_DeviceContext.h"
#include "PR_Preferences.h"
#include "VS_BitmapRenderGL.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// Stencil bits the canvas asks of every context.
constexpr unsigned kStencilBits = 8;

// Indexed by the depth mode, 0 to 5. GetDepthTest also searches it the other way, from the GL
// function back to the mode, so the order has to follow the enumeration.
const GLenum kDepthFunctions[6] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_ALWAYS, GL_NEVER};

// Indexed by the LogicOp value, 0 to 15, in SetLogicOp.
const GLenum kLogicOps[16] = {GL_CLEAR, GL_COPY, GL_NOOP, GL_SET, GL_COPY_INVERTED, GL_INVERT, GL_AND_REVERSE,
    GL_OR_REVERSE, GL_AND, GL_OR, GL_NAND, GL_NOR, GL_XOR, GL_EQUIV, GL_AND_INVERTED, GL_OR_INVERTED};

} // namespace

// Set by Current and cleared when the widget canvas ends its frame or a canvas is destroyed.
// Texture destructors read it to learn whether a frame is being drawn.
VS_CanvasGL* VS_CanvasGL::m_pCurrentCanvas = nullptr;
bool VS_CanvasGL::s_alternateDisableBackBuffer = true;

// Textures.

namespace {

// The fixed-function calls of the context current now, or null.
QOpenGLFunctions_2_1* CurrentGL()
{
    // Null comes back both without a current context and when the context cannot supply the 2.1
    // functions; callers then give up without touching GL.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context);
    return gl && gl->initializeOpenGLFunctions() ? gl : nullptr;
}

} // namespace

namespace {

// Texture storage kept for reuse: bitmaps drawn frame after frame upload
// into the same textures instead of allocating them again.
struct KeptTexture
{
    // Names are of one context group.
    const QOpenGLContextGroup* group;
    GLuint name;
    int width;
    int height;
    // Has to match exactly for reuse, as the size does: the new pixels are written into storage
    // that already has this format.
    int internalFormat;
};

// Textures let go but not deleted. They enter through the texture object's destructor and leave
// through TakeTexture, through eviction when the budget is short, or when their context group
// ends.
struct TextureStore
{
    // Oldest first: entries are added at the end, eviction starts at the front, and TakeTexture
    // searches from the end.
    std::vector<KeptTexture> ready;
    // Released during the frame being drawn: reused after it.
    std::vector<KeptTexture> released;
    // The sum of StorageBytes over both lists. Each entry added or removed must adjust it; moving
    // entries from released to ready leaves it as it is.
    size_t bytes = 0;
    // Groups whose end drops their textures from the store.
    std::vector<const QOpenGLContextGroup*> watched;
};

// Bytes of storage kept at most.
constexpr size_t kKeptTextureBytes = size_t(96) << 20;

// One store serves all contexts, which is why entries carry their group and have to be compared by
// it before their names are used.
TextureStore& Store()
{
    static TextureStore store;
    return store;
}

// Counts four bytes a pixel whatever the internal format, so it is an estimate. A 1024 by 1024
// texture counts as 4 MiB, and 24 of them fill the 96 MiB budget. Adding and removing must both
// use this formula or the total drifts.
size_t StorageBytes(int width, int height)
{
    return size_t(width) * size_t(height) * 4;
}

// Connects once to the end of a context group. GL frees the group's textures with it, so their
// entries are just dropped; a name left behind could later stand for another group's texture.
void Watch(QOpenGLContextGroup* group)
{
    TextureStore& store = Store();
    if (std::find(store.watched.begin(), store.watched.end(), group) != store.watched.end())
        return;
    store.watched.push_back(group);
    QObject::connect(group, &QObject::destroyed, [group] {
        // The group is being destroyed here: its pointer is compared, not followed, and no GL call
        // is made.
        TextureStore& s = Store();
        const auto drop = [&](std::vector<KeptTexture>& list) {
            for (auto it = list.begin(); it != list.end();) {
                if (it->group == group) {
                    s.bytes -= StorageBytes(it->width, it->height);
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        };
        drop(s.ready);
        drop(s.released);
        // Forgetting the group lets a later one allocated at the same address be watched afresh.
        s.watched.erase(std::remove(s.watched.begin(), s.watched.end(), group), s.watched.end());
    });
}

} // namespace

VS_CanvasTextureObjGL::VS_CanvasTextureObjGL(unsigned name)
    : m_name(name)
{ }

// With its size and format known, the destructor can put the texture into the store instead of
// deleting it.
VS_CanvasTextureObjGL::VS_CanvasTextureObjGL(unsigned name, int width, int height, int internalFormat)
    : m_name(name)
    , m_width(width)
    , m_height(height)
    , m_internalFormat(internalFormat)
{ }

// Hands the texture to the store if its size is known and the budget allows, after evicting older
// ones; otherwise deletes it.
VS_CanvasTextureObjGL::~VS_CanvasTextureObjGL()
{
    // The name belongs to the shared context group; without a context of
    // that group current there is nothing left to delete.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || m_name == 0)
        return;
    QOpenGLFunctions* f = context->functions();
    // Passes over a name that the current context's group does not know as a texture, such as one
    // already deleted.
    if (!f->glIsTexture(m_name))
        return;
    TextureStore& store = Store();
    QOpenGLContextGroup* group = context->shareGroup();
    const size_t bytes = StorageBytes(m_width, m_height);
    // The storage kept longest unused makes room.
    for (size_t i = 0;
         m_width > 0 && m_height > 0 && store.bytes + bytes > kKeptTextureBytes && i < store.ready.size();) {
        // Erasing leaves i on the next entry, so i moves on just for other groups' textures, which
        // this context cannot delete. With 96 MiB held and a 2048 by 2048 texture (16 MiB) coming
        // in, entries go from the front until at most 80 MiB remain.
        const KeptTexture oldest = store.ready[i];
        if (oldest.group != group) {
            ++i;
            continue;
        }
        store.ready.erase(store.ready.begin() + std::ptrdiff_t(i));
        store.bytes -= StorageBytes(oldest.width, oldest.height);
        if (f->glIsTexture(oldest.name))
            f->glDeleteTextures(1, &oldest.name);
    }
    // Checked again because eviction may not have freed enough: entries of other groups and those
    // released during this frame stay and still count. The texture is then deleted below.
    if (m_width > 0 && m_height > 0 && store.bytes + bytes <= kKeptTextureBytes) {
        // During a frame the texture goes to the released list, which TakeTexture does not search,
        // so a later bitmap in the same frame cannot take over its storage.
        const bool drawing = VS_CanvasGL::m_pCurrentCanvas && VS_CanvasGL::m_pCurrentCanvas->IsDrawing();
        Watch(group);
        (drawing ? store.released : store.ready).push_back({group, m_name, m_width, m_height, m_internalFormat});
        store.bytes += bytes;
        return;
    }
    f->glDeleteTextures(1, &m_name);
}

void VS_CanvasTextureObjGL::MakeCurrent() const
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glBindTexture(GL_TEXTURE_2D, m_name);
}

// Both sizes stay 0 when no context is current. The texture is left bound afterwards.
void VS_CanvasTextureObjGL::GetTextureSize(int& width, int& height) const
{
    width = height = 0;
    QOpenGLFunctions_2_1* gl = CurrentGL();
    if (!gl)
        return;
    gl->glBindTexture(GL_TEXTURE_2D, m_name);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
}

// The bytes of the top level, asked of GL once and then kept. Without a context the result is 0
// and is not kept, so a later call can still find the real size.
int VS_CanvasTextureObjGL::size() const
{
    if (m_size >= 0)
        return m_size;
    QOpenGLFunctions_2_1* gl = CurrentGL();
    if (!gl)
        return 0;
    GLint w = 0, h = 0, r = 0, g = 0, b = 0, a = 0;
    gl->glBindTexture(GL_TEXTURE_2D, m_name);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &r);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &g);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &b);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &a);
    // Bits per pixel over eight: 256 by 128 with four 8-bit channels gives 256 * 128 * 32 / 8 =
    // 131072. The product is taken in 64 bits, since 8192 by 8192 at 32 bits already passes the
    // range of int before the division.
    m_size = int(int64_t(w) * h * (r + g + b + a) / 8);
    return m_size;
}

// The canvas.

VS_CanvasGL::VS_CanvasGL()
    : m_zProjected(DBL_MAX)
{ }

VS_CanvasGL::~VS_CanvasGL()
{
    // Texture destructors and MakeCurrentForPixels look at this pointer, so it must not outlive
    // the canvas.
    if (m_pCurrentCanvas == this)
        m_pCurrentCanvas = nullptr;
}

VS_Canvas* VS_CanvasGL::CreateCanvas()
{
    // The new canvas is not kept here. It cannot begin a frame until Create has given it an OpenGL
    // widget.
    return new VS_CanvasGLQt();
}

// Plain and indexed kinds share a GL mode; they differ in whether the vertices are reached by
// position or through indices.
unsigned VS_CanvasGL::Primitive(unsigned kind) const
{
    switch (kind) {
    case kTriangleList:
    case kIndexedTriangleSet:
        return GL_TRIANGLES;
    case kTriangleFan:
    case kIndexedTriangleFan:
        return GL_TRIANGLE_FAN;
    case kTriangleStrip:
    case kIndexedTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case kLineList:
    case kIndexedLineSet:
        return GL_LINES;
    case kPolyline:
    case kIndexedPolylineSet:
        return GL_LINE_STRIP;
    default:
        // Marks an unknown kind. Zero would not do, as it is the value of GL_POINTS.
        return ~0u;
    }
}

// Outside a frame the two flags are just remembered, and ApplyDepth sends them when the next one
// begins. Within a frame GL is told about the changed ones alone.
void VS_CanvasGL::SetDepthMode(bool depthMode, bool depthClipping)
{
    Flush();
    // Compared before the members are overwritten just below.
    const bool modeChanged = depthMode != m_depthMode;
    const bool clippingChanged = depthClipping != m_depthClipping;
    m_depthMode = depthMode;
    m_depthClipping = depthClipping;
    if (!m_drawing || !m_gl)
        return;
    if (modeChanged) {
        if (depthMode)
            m_gl->glEnable(GL_DEPTH_TEST);
        else
            m_gl->glDisable(GL_DEPTH_TEST);
        m_gl->glDepthMask(depthMode ? GL_TRUE : GL_FALSE);
    }
    if (clippingChanged) {
        // Without depth clipping each fragment passes the test, while the depth mask still decides
        // whether depths are written.
        if (!depthClipping)
            m_gl->glDepthFunc(GL_ALWAYS);
        else if (m_depthTest >= 0 && m_depthTest <= 5)
            m_gl->glDepthFunc(kDepthFunctions[m_depthTest]);
    }
}

// Sends the whole depth state without comparing, because at the start of a frame the context may
// hold anything. It needs a current context and m_gl.
void VS_CanvasGL::ApplyDepth()
{
    if (m_depthMode)
        m_gl->glEnable(GL_DEPTH_TEST);
    else
        m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glDepthMask(m_depthMode ? GL_TRUE : GL_FALSE);
    if (!m_depthClipping)
        m_gl->glDepthFunc(GL_ALWAYS);
    else if (m_depthTest >= 0 && m_depthTest <= 5)
        m_gl->glDepthFunc(kDepthFunctions[m_depthTest]);
}

void VS_CanvasGL::SetDepthTestImpl(DepthMode mode)
{
    Flush();
    m_depthTest = mode;
    if (m_drawing && m_gl && mode >= 0 && mode <= 5)
        m_gl->glDepthFunc(kDepthFunctions[mode]);
}

VS_CanvasObjBuilder::DepthMode VS_CanvasGL::GetDepthTest()
{
    if (!m_drawing || !m_gl)
        return m_depthTest;
    GLint f = 0;
    m_gl->glGetIntegerv(GL_DEPTH_FUNC, &f);
    // Stands when GL reports a function that the table does not hold.
    DepthMode mode = kAlways;
    for (int i = 0; i < 6; ++i)
        if (GLenum(f) == kDepthFunctions[i])
            mode = DepthMode(i);
    m_depthTest = mode;
    return mode;
}

// Each mode pairs its blend factors with a colour mask: two modes write the colour channels alone
// and two write alpha alone. The factors act only while SetTransparencyImpl has blending enabled.
void VS_CanvasGL::SetBlendModeImpl(BlendMode mode)
{
    Flush();
    m_blendMode = mode;
    if (!m_drawing || !m_gl)
        return;
    switch (mode) {
    case kSourceOver:
        // The source is weighted by its own alpha: 200 at alpha 0.25 over 100 gives 50 + 75 = 125.
        // The mask keeps the alpha already in the buffer.
        m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_gl->glColorMask(1, 1, 1, 0);
        break;
    case kReplaceAlpha:
        m_gl->glBlendFunc(GL_ONE, GL_ZERO);
        m_gl->glColorMask(0, 0, 0, 1);
        break;
    case kBlendByDestinationAlpha:
        // Here the alpha already in the buffer is the weight, so what an earlier alpha-writing
        // mode left there decides how much of the new colour shows.
        m_gl->glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
        m_gl->glColorMask(1, 1, 1, 0);
        break;
    case kMultiplyAlpha:
        // The new alpha is the source's times the buffer's: 0.5 over 0.5 leaves 0.25.
        m_gl->glBlendFunc(GL_DST_ALPHA, GL_ZERO);
        m_gl->glColorMask(0, 0, 0, 1);
        break;
    }
}

// GL smoothing scales a fragment's alpha by its coverage, so the soft edges show only while
// blending is on.
void VS_CanvasGL::SetSmoothingImpl(bool on)
{
    Flush();
    m_smoothing = on;
    if (!m_drawing || !m_gl)
        return;
    if (on) {
        m_gl->glEnable(GL_LINE_SMOOTH);
        m_gl->glEnable(GL_POLYGON_SMOOTH);
    } else {
        m_gl->glDisable(GL_LINE_SMOOTH);
        m_gl->glDisable(GL_POLYGON_SMOOTH);
    }
}

void VS_CanvasGL::SetTransparencyImpl(bool on)
{
    Flush();
    m_transparency = on;
    if (!m_drawing || !m_gl)
        return;
    if (on)
        m_gl->glEnable(GL_BLEND);
    else
        m_gl->glDisable(GL_BLEND);
}

// With flat shading a triangle takes the colour of its last vertex, which is why Batch keeps that
// vertex last when it splits fans and strips. The setting needs a current context and is not
// remembered here.
void VS_CanvasGL::SetSmoothShading(bool on)
{
    Flush();
    if (m_gl && QOpenGLContext::currentContext())
        m_gl->glShadeModel(on ? GL_SMOOTH : GL_FLAT);
}

void VS_CanvasGL::SetLineWidthImpl(float width)
{
    Flush();
    if (m_gl && QOpenGLContext::currentContext())
        m_gl->glLineWidth(width);
}

void VS_CanvasGL::SetPointSizeImpl(float size)
{
    Flush();
    m_pointSize = size;
    if (m_gl && QOpenGLContext::currentContext()) {
        // Smooth points are drawn as discs instead of squares.
        m_gl->glEnable(GL_POINT_SMOOTH);
        m_gl->glPointSize(size);
    }
}

void VS_CanvasGL::SetLogicOp(LogicOp op)
{
    Flush();
    if (!m_gl || !QOpenGLContext::currentContext())
        return;
    // Plain copying is GL's normal state, and while a logic operation is enabled blending is not
    // applied, so the operation is switched off altogether.
    if (op == kCopy) {
        m_gl->glDisable(GL_COLOR_LOGIC_OP);
        m_gl->glLogicOp(GL_COPY);
        return;
    }
    m_gl->glEnable(GL_COLOR_LOGIC_OP);
    if (op >= 0 && op <= 15)
        m_gl->glLogicOp(kLogicOps[op]);
}

void VS_CanvasGL::ClearDepthBuffer()
{
    Flush();
    if (!m_gl || !QOpenGLContext::currentContext())
        return;
    m_gl->glClearDepth(1.0);
    m_gl->glClear(GL_DEPTH_BUFFER_BIT);
}

void VS_CanvasGL::SetProjectionMatrixImpl(const VS_Matrix& matrix)
{
    Flush();
    m_projection = matrix;
    // DBL_MAX marks the projected depth as out of date; GetZProjected works it out again when next
    // asked.
    m_zProjected = DBL_MAX;
    InvalidateWorld2NormalizedDevice();
    if (m_drawing && m_gl) {
        m_gl->glMatrixMode(GL_PROJECTION);
        m_gl->glLoadMatrixf(&m_projection.m[0][0]);
        // The model-view mode is the one in force between calls: SetModelMatrixImpl loads its
        // matrix without selecting a mode first.
        m_gl->glMatrixMode(GL_MODELVIEW);
    }
}

void VS_CanvasGL::SetModelMatrixImpl(const VS_Matrix& matrix)
{
    Flush();
    m_model = matrix;
    m_zProjected = DBL_MAX;
    InvalidateWorld2NormalizedDevice();
    if (m_drawing && m_gl)
        m_gl->glLoadMatrixf(&m_model.m[0][0]);
}

// The z of a default-constructed vector after the model matrix and then the projection, kept until
// either matrix changes.
float VS_CanvasGL::GetZProjected()
{
    if (m_zProjected == DBL_MAX) {
        VS_Matrix m;
        m.MatrixMult(m_model, m_projection);
        m_zProjected = m.TransformVector(VS_Vector()).m_z;
    }
    return float(m_zProjected);
}

// GL keeps the pointers and reads the vertices when it draws directly, so the arrays must stay
// alive until then. No Flush is needed: the batch holds copies of its own, and Flush puts back the
// pointers set here.
void VS_CanvasGL::SetArrays(const VS_Vector* vertices, const VS_RGBA* colours)
{
    if (!m_drawing || !m_gl) {
        m_vertexArray = vertices;
        m_colourArray = colours;
        return;
    }
    if (!m_vertexArrayOn) {
        m_gl->glEnableClientState(GL_VERTEX_ARRAY);
        m_vertexArrayOn = true;
        // Forgetting the old pointer makes the comparison below fail for any array given, so GL is
        // sure to be told after the array is enabled.
        m_vertexArray = nullptr;
    }
    if (vertices != m_vertexArray) {
        m_gl->glVertexPointer(3, GL_FLOAT, 0, vertices);
        m_vertexArray = vertices;
    }
    // Without colours the array is switched off and shapes take the flat colour from SetColor.
    if (!colours) {
        if (m_colourArrayOn) {
            m_gl->glDisableClientState(GL_COLOR_ARRAY);
            m_colourArrayOn = false;
        }
        return;
    }
    if (!m_colourArrayOn) {
        m_gl->glEnableClientState(GL_COLOR_ARRAY);
        m_colourArrayOn = true;
        m_colourArray = nullptr;
    }
    if (colours != m_colourArray) {
        m_gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
        m_colourArray = colours;
    }
}

void VS_CanvasGL::SetArray(const VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    SetArrays(vertices, nullptr);
    SetColor(colour);
}

void VS_CanvasGL::SetColor(VS_RGBA colour)
{
    if (!m_drawing || !m_gl)
        return;
    m_flatColour = colour;
    // While a colour array is enabled, GL takes the colours from it instead of the one set below.
    // The batch stores a colour for each vertex, so shapes already waiting keep theirs.
    if (m_colourArrayOn) {
        m_gl->glDisableClientState(GL_COLOR_ARRAY);
        m_colourArrayOn = false;
    }
    m_gl->glColor4ub(colour.m_red, colour.m_green, colour.m_blue, colour.m_alpha);
}

void VS_CanvasGL::ClearArrays()
{
    if (m_drawing && m_gl) {
        if (m_vertexArrayOn)
            m_gl->glDisableClientState(GL_VERTEX_ARRAY);
        if (m_colourArrayOn)
            m_gl->glDisableClientState(GL_COLOR_ARRAY);
    }
    // The pointers are dropped as well, so that no later comparison matches an array that may have
    // been freed.
    m_vertexArrayOn = m_colourArrayOn = false;
    m_vertexArray = nullptr;
    m_colourArray = nullptr;
}

namespace {

// Vertices a batch holds before it is drawn.
constexpr size_t kBatchVertices = size_t(1) << 18;

} // namespace

// Copies a shape's vertices into the batch, with `index` turning a position in the shape into a
// vertex number. False means that the kind cannot be batched, such as a line strip, and the caller
// must draw it directly; true means that nothing is left to do, even if nothing was added.
template <class Index> bool VS_CanvasGL::Batch(unsigned kind, unsigned count, Index index)
{
    const unsigned primitive = Primitive(kind);
    const bool lines = primitive == GL_LINES;
    if (primitive != GL_TRIANGLES && primitive != GL_TRIANGLE_FAN && primitive != GL_TRIANGLE_STRIP && !lines)
        return false;
    // Fans and strips become their triangles, in the order and with the
    // last (flat-shading) vertex the rasteriser gives them.
    size_t added = 0;
    // The number of vertices after splitting, with incomplete ends left out as GL does: 7 vertices
    // of a triangle list count as 6, and a strip of 5 makes 3 triangles, so 9.
    if (lines)
        added = count / 2 * 2;
    else if (primitive == GL_TRIANGLES)
        added = count / 3 * 3;
    else if (count >= 3)
        added = size_t(count - 2) * 3;
    if (added == 0 || !m_vertexArray)
        return true;
    const unsigned batchPrimitive = lines ? GL_LINES : GL_TRIANGLES;
    // A batch holds one primitive type. A shape larger than the limit is still added whole, after
    // the batch before it has been drawn.
    if (m_batchPrimitive != batchPrimitive || m_batchVertices.size() + added > kBatchVertices)
        Flush();
    m_batchPrimitive = batchPrimitive;
    const VS_Vector* vertices = m_vertexArray;
    // Colours are settled now, from the array if it is on and from the flat colour otherwise, so
    // later colour changes cannot reach these vertices.
    const VS_RGBA* colours = m_colourArrayOn ? m_colourArray : nullptr;
    const VS_RGBA flat = m_flatColour;
    const auto add = [&](size_t at) {
        m_batchVertices.push_back(vertices[at]);
        m_batchColours.push_back(colours ? colours[at] : flat);
    };
    if (primitive == GL_TRIANGLES || lines) {
        for (unsigned i = 0; i < added; ++i)
            add(index(i));
    } else if (primitive == GL_TRIANGLE_FAN) {
        // A fan of 5 vertices becomes 0 1 2, 0 2 3 and 0 3 4.
        for (unsigned i = 0; i + 2 < count; ++i) {
            add(index(0));
            add(index(i + 1));
            add(index(i + 2));
        }
    } else {
        for (unsigned i = 0; i + 2 < count; ++i) {
            // Each second triangle has its first two vertices swapped to keep the winding the
            // same: a strip of 5 becomes 0 1 2, 2 1 3 and 2 3 4.
            const unsigned odd = i & 1u;
            add(index(i + odd));
            add(index(i + 1 - odd));
            add(index(i + 2));
        }
    }
    return true;
}

// Draws the waiting shapes in one call and empties the batch. It must run before GL state that
// affects them changes, and before anything is drawn directly, or the painting order would be
// lost.
void VS_CanvasGL::Flush()
{
    if (m_batchVertices.empty())
        return;
    // Outside a frame the vertices are discarded undrawn.
    if (m_drawing && m_gl) {
        // The batch needs both arrays, so one that is off is enabled for this draw alone.
        if (!m_vertexArrayOn)
            m_gl->glEnableClientState(GL_VERTEX_ARRAY);
        if (!m_colourArrayOn)
            m_gl->glEnableClientState(GL_COLOR_ARRAY);
        m_gl->glVertexPointer(3, GL_FLOAT, 0, m_batchVertices.data());
        m_gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_batchColours.data());
        m_gl->glDrawArrays(m_batchPrimitive, 0, GLsizei(m_batchVertices.size()));
        // The arrays set before are put back; the current colour is
        // undefined after drawing from a colour array.
        if (m_vertexArrayOn)
            m_gl->glVertexPointer(3, GL_FLOAT, 0, m_vertexArray);
        else
            m_gl->glDisableClientState(GL_VERTEX_ARRAY);
        if (m_colourArrayOn)
            m_gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colourArray);
        else
            m_gl->glDisableClientState(GL_COLOR_ARRAY);
        m_gl->glColor4ub(m_flatColour.m_red, m_flatColour.m_green, m_flatColour.m_blue, m_flatColour.m_alpha);
    }
    m_batchVertices.clear();
    m_batchColours.clear();
    m_batchPrimitive = ~0u;
}

void VS_CanvasGL::RenderVertices(
    unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords, const VS_CanvasTextureObj* texture)
{
    const unsigned primitive = Primitive(kind);
    // An overflow level is a clipping level for which the stencil buffer has no bit; shapes under
    // it are left out.
    if (!m_drawing || !m_gl || !m_vertexArrayOn || !m_vertexArray || primitive == ~0u || count == 0
        || m_overflowLevels > 0)
        return;
    const bool textured = texCoords && texture;
    // A textured shape passes the batch by, since the batch holds no texture coordinates.
    if (!textured && Batch(kind, count, [first](unsigned i) { return size_t(first) + i; }))
        return;
    // Shapes still waiting came earlier and have to be painted beneath this one.
    Flush();
    if (textured) {
        texture->MakeCurrent();
        m_gl->glEnable(GL_TEXTURE_2D);
        // Wrapping and filtering belong to the texture object, so they are set at each draw, and
        // the filter follows the preference as it is now.
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        const GLint filter = PR_Preferences::GetInstance().m_smoothTextures ? GL_LINEAR : GL_NEAREST;
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // The texture's colour replaces the vertices' instead of being multiplied by it.
        m_gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        m_gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The coordinates of vertex `first` are the first given.
        m_gl->glTexCoordPointer(2, GL_FLOAT, 0, texCoords - first);
    }
    m_gl->glDrawArrays(primitive, GLint(first), GLsizei(count));
    if (textured) {
        m_gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        m_gl->glDisable(GL_TEXTURE_2D);
    }
}

void VS_CanvasGL::RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices)
{
    // Relies on the indexed kinds having consecutive values between these two.
    if (kind < kIndexedTriangleSet || kind > kIndexedPolylineSet)
        return;
    if (!m_drawing || !m_gl || !m_vertexArrayOn || !indices || count == 0 || m_overflowLevels > 0)
        return;
    if (Batch(kind, count, [indices](unsigned i) { return size_t(indices[i]); }))
        return;
    // Reached by the kinds that Batch turns down, such as the indexed polyline.
    Flush();
    m_gl->glDrawElements(Primitive(kind), GLsizei(count), GL_UNSIGNED_INT, indices);
}

void VS_CanvasGL::Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours)
{
    Flush();
    if (!m_drawing || !m_gl || !points || m_overflowLevels > 0)
        return;
    // The flat colour stands in when no colours are given.
    const VS_RGBA flat = GetCurrentColor();
    m_gl->glBegin(GL_POINTS);
    for (unsigned i = 0; i < count; ++i) {
        // When there are fewer colours than points, the rest take the first one: with 2 colours
        // and 4 points, points 2 and 3 get colours[0].
        const VS_RGBA c = colours && colourCount > 0 ? (i < colourCount ? colours[i] : colours[0]) : flat;
        m_gl->glColor4ub(c.m_red, c.m_green, c.m_blue, c.m_alpha);
        m_gl->glVertex3f(points[i].m_x, points[i].m_y, points[i].m_z);
        // Follows GL's current colour, which Flush sends again after drawing a batch.
        m_flatColour = c;
    }
    m_gl->glEnd();
}

void VS_CanvasGL::BeginClippingMaskImpl(bool maskOnly)
{
    VS_Canvas::BeginClippingMaskImpl(maskOnly);
}

void VS_CanvasGL::EndClippingMaskImpl()
{
    VS_Canvas::EndClippingMaskImpl();
}

void VS_CanvasGL::ClearClippingMaskImpl()
{
    VS_Canvas::ClearClippingMaskImpl();
}

void VS_CanvasGL::SetWindowPos(int x, int y, unsigned width, unsigned height)
{
    // Returning early for an unchanged place keeps the saved overlay usable.
    if (x == m_x && y == m_y && width == m_width && height == m_height)
        return;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    // The saved overlay no longer fits.
    m_overlay.reset();
}

void VS_CanvasGL::GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

// Opens or closes all four channels together and notes which, so that the stencil levels can save
// and restore it. Callers make sure that m_gl is set and that waiting shapes have been flushed.
void VS_CanvasGL::ColourWrites(bool on)
{
    m_colourWrites = on;
    m_gl->glColorMask(on, on, on, on);
}

bool VS_CanvasGL::BeginDraw(bool toBackBuffer, bool clear, bool)
{
    // Frames do not nest, and a false return leaves the frame state alone; EndDraw is what allows
    // the next one.
    if (m_drawing || !Current() || !m_gl)
        return false;
    // A window's own framebuffer, number 0, has front and back buffers to choose from. A
    // framebuffer object has none, and naming one there would be a GL error.
    const bool ownBuffers = FrameBuffer() == 0;
    if (ownBuffers)
        m_gl->glReadBuffer(GL_BACK);
    m_gl->glViewport(m_x, m_y, GLsizei(m_width), GLsizei(m_height));
    ++m_drawCounter;
    if (ownBuffers)
        m_gl->glDrawBuffer(toBackBuffer ? GL_BACK : GL_FRONT);
    // The client arrays of this context are not known: start from none.
    m_gl->glDisableClientState(GL_VERTEX_ARRAY);
    m_gl->glDisableClientState(GL_COLOR_ARRAY);
    m_vertexArrayOn = m_colourArrayOn = false;
    m_vertexArray = nullptr;
    m_colourArray = nullptr;
    // Set before the setters below, which otherwise would remember their value without telling GL.
    m_drawing = true;
    m_batchVertices.clear();
    m_batchColours.clear();
    m_batchPrimitive = ~0u;
    // Primitives without colours take the context's current one.
    GLfloat current[4] = {1, 1, 1, 1};
    m_gl->glGetFloatv(GL_CURRENT_COLOR, current);
    // Rounds to the nearest level: 0.5 gives 127.5, hence 128.
    const auto byte = [](GLfloat v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    m_flatColour = VS_RGBA(byte(current[0]), byte(current[1]), byte(current[2]), byte(current[3]));
    // Passing the members to their own setters sends the remembered state to a context that may
    // hold another.
    SetTransparencyImpl(m_transparency);
    SetSmoothingImpl(m_smoothing);
    // The last frame may have left colour writes off or limited to some
    // channels: the clear reaches all of them, alpha too, and the frame
    // starts blending over with every channel written.
    ColourWrites(true);
    if (clear) {
        m_gl->glClearDepth(1.0);
        // Clearing obeys the depth and stencil masks, so both are opened first. ApplyDepth, after
        // the clear, sets the depth mask back to what the mode asks for.
        m_gl->glDepthMask(GL_TRUE);
        m_gl->glClearColor(
            m_background.m_red / 255.0f, m_background.m_green / 255.0f, m_background.m_blue / 255.0f, 1.0f);
        m_gl->glClearStencil(0);
        m_gl->glStencilMask(0xFF);
        m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ApplyDepth();
    m_gl->glMatrixMode(GL_PROJECTION);
    m_gl->glLoadMatrixf(&m_projection.m[0][0]);
    m_gl->glMatrixMode(GL_MODELVIEW);
    m_gl->glLoadMatrixf(&m_model.m[0][0]);
    return true;
}

void VS_CanvasGL::EndDraw(bool swap)
{
    // Comes before m_drawing is reset, since Flush discards the batch outside a frame.
    Flush();
    m_drawing = false;
    // Textures released during the frame may be filled again.
    TextureStore& store = Store();
    // Added at the end, where TakeTexture looks first. The byte count covers both lists already.
    store.ready.insert(store.ready.end(), store.released.begin(), store.released.end());
    store.released.clear();
    VS_Canvas::EndDraw(swap);
}

// Once the widget canvas ends a frame no canvas is current, so reading or writing pixels between
// frames brings the context back here. Within the canvas's own frame there is nothing to do.
void VS_CanvasGL::MakeCurrentForPixels()
{
    if (m_pCurrentCanvas != this)
        Current();
}

// GL counts y from the bottom row. Without a context the answer is opaque black.
VS_RGBA VS_CanvasGL::GetPixel(unsigned x, unsigned y)
{
    Flush();
    MakeCurrentForPixels();
    if (!m_gl || !QOpenGLContext::currentContext())
        return VS_RGBA(0, 0, 0, 255);
    GLfloat f[4] = {0, 0, 0, 0};
    m_gl->glReadPixels(GLint(x), GLint(y), 1, 1, GL_RGBA, GL_FLOAT, f);
    const auto channel = [](GLfloat v) {
        // Clamps and then cuts off the fraction: 0.5 gives 127 here, whereas BeginDraw rounds it
        // to 128.
        const float c = v * 255.0f;
        return uint8_t(c > 0.0f ? (c < 255.0f ? c : 255.0f) : 0.0f);
    };
    return VS_RGBA(channel(f[0]), channel(f[1]), channel(f[2]), channel(f[3]));
}

void VS_CanvasGL::GetBuffer(int x, int y, unsigned width, unsigned height, bool withAlpha, unsigned char* out)
{
    Flush();
    MakeCurrentForPixels();
    if (!m_gl || !out || !QOpenGLContext::currentContext())
        return;
    // Each row takes a multiple of 4 bytes: 5 RGB pixels are 15 bytes and occupy 16. The caller's
    // buffer has to allow for that, and its first row is the bottom one.
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl->glReadPixels(x, y, GLsizei(width), GLsizei(height), withAlpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, out);
}

void VS_CanvasGL::PutBuffer(int x, int y, unsigned width, unsigned height, bool withAlpha, const unsigned char* data)
{
    Flush();
    MakeCurrentForPixels();
    if (!m_gl || !data || !QOpenGLContext::currentContext())
        return;
    // The image lands with its lower-left corner at (x, y) of the window.
    m_gl->glWindowPos2i(x, y);
    // The same row padding as in GetBuffer, so what that returns can be put back. The pixels still
    // pass through blending, the stencil test and the colour mask.
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl->glDrawPixels(GLsizei(width), GLsizei(height), withAlpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, data);
}

// Saves the colours drawn so far, waiting shapes included, for RestoreOverlay to copy back. The
// framebuffer for them is made at first use and serves until SetWindowPos drops it.
void VS_CanvasGL::CopyOverlay()
{
    Flush();
    MakeCurrentForPixels();
    if (!m_gl || !QOpenGLContext::currentContext() || m_width == 0 || m_height == 0)
        return;
    if (!m_overlay) {
        auto overlay = std::make_unique<QOpenGLFramebufferObject>(int(m_width), int(m_height));
        // Making it binds it: the frame goes on in the window's buffer.
        QOpenGLContext::currentContext()->extraFunctions()->glBindFramebuffer(GL_FRAMEBUFFER, FrameBuffer());
        if (!overlay->isValid())
            return;
        m_overlay = std::move(overlay);
    }
    Blit(FrameBuffer(), m_x, m_y, m_overlay->handle(), 0, 0);
}

// Copies the colours of an area the size of the canvas from one framebuffer to another, without
// scaling, and binds the earlier framebuffer again.
void VS_CanvasGL::Blit(unsigned from, int fromX, int fromY, unsigned to, int toX, int toY)
{
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    GLint previous = 0;
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    const GLint w = GLint(m_width), h = GLint(m_height);
    f->glBlitFramebuffer(
        fromX, fromY, fromX + w, fromY + h, toX, toY, toX + w, toY + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// Waiting shapes are drawn first so that the copy covers them instead of their appearing on top of
// it later. False says that nothing was copied.
bool VS_CanvasGL::RestoreOverlay()
{
    Flush();
    if (!m_overlay)
        return false;
    MakeCurrentForPixels();
    if (!QOpenGLContext::currentContext())
        return false;
    Blit(m_overlay->handle(), 0, 0, FrameBuffer(), m_x, m_y);
    return true;
}

void VS_CanvasGL::ApplyStencilFunction()
{
    m_gl->glStencilMask(GetStencilWriteMask());
    m_gl->glStencilFunc(GL_EQUAL, GLint(GetStencilFunctionValue()), GetStencilFunctionMask());
    // A pixel failing the stencil test keeps its value; one passing has the bits open in the write
    // mask flipped, whatever the depth test says. A second flip restores the first value, so
    // overlapping parts of a mask shape cancel out.
    m_gl->glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
}

// Opens a clipping level. The mask shape is drawn next, EndStencil turns to drawing inside it, and
// ClearStencil closes the level; levels close in the reverse of the order they were opened.
void VS_CanvasGL::BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max)
{
    Flush();
    if (!m_drawing || !m_gl)
        return;
    // The GL colour mask and m_colourWrites are saved side by side, before the overflow check, so
    // that ClearStencil can take back one of each for any level.
    m_gl->glPushAttrib(GL_COLOR_BUFFER_BIT);
    m_colourWriteStack.push_back(m_colourWrites);
    if (m_stencilModes.size() >= kStencilBits || m_overflowLevels > 0) {
        // The buffer has no bit left for this level: nothing is drawn
        // under it.
        ++m_overflowLevels;
        return;
    }
    // The outermost level turns the test on. Depth writes stop while the mask is made, so that its
    // shape leaves no depths behind.
    if (m_stencilMode == kNoStencil) {
        m_gl->glEnable(GL_STENCIL_TEST);
        m_gl->glDepthMask(GL_FALSE);
    }
    m_stencilMode = maskOnly ? kWriteMaskOnly : kWriteVisible;
    m_stencilModes.push_back(m_stencilMode);
    if (maskOnly)
        ColourWrites(false);
    // Each level has a bit of its own: the first uses 1, the third 1 << 2 = 4. The write mask set
    // from it keeps the clearing below off the outer levels' bits.
    const GLuint bit = 1u << (m_stencilModes.size() - 1);
    m_gl->glStencilMask(bit);
    VS_Vector lo, hi;
    // When the shader can tell the area concerned, a rectangle drawn there zeroes the bit;
    // otherwise it is cleared in the whole buffer.
    if (shader && shader->GetStencilRegion(min, max, lo, hi)) {
        // The rectangle must not show, so colour writes are closed around it unless a mask-only
        // level has already closed them.
        const bool writes = m_colourWrites;
        if (writes)
            ColourWrites(false);
        m_gl->glStencilFunc(GL_ALWAYS, GLint(bit), bit);
        // Zero in all three cases clears the bit whether or not the depth test passes.
        m_gl->glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        m_gl->glBegin(GL_QUADS);
        m_gl->glVertex2f(lo.m_x, lo.m_y);
        m_gl->glVertex2f(lo.m_x, hi.m_y);
        m_gl->glVertex2f(hi.m_x, hi.m_y);
        m_gl->glVertex2f(hi.m_x, lo.m_y);
        m_gl->glEnd();
        if (writes)
            ColourWrites(true);
    } else {
        m_gl->glClearStencil(0);
        m_gl->glClear(GL_STENCIL_BUFFER_BIT);
    }
    ApplyStencilFunction();
}

// Moves the innermost level from making its mask to testing against it, and gives back the colour
// and depth writes held off meanwhile. An overflow level has no bit and nothing to switch.
void VS_CanvasGL::EndStencil()
{
    Flush();
    if (!m_drawing || !m_gl || m_overflowLevels > 0 || m_stencilModes.empty())
        return;
    m_stencilModes.back() = kTest;
    m_stencilMode = kTest;
    m_gl->glDepthMask(m_depthMode ? GL_TRUE : GL_FALSE);
    ColourWrites(true);
    ApplyStencilFunction();
}

void VS_CanvasGL::ClearStencil()
{
    Flush();
    if (!m_drawing || !m_gl || m_colourWriteStack.empty())
        return;
    // Overflow levels lie innermost, so they are closed before any level that has a bit.
    if (m_overflowLevels > 0) {
        --m_overflowLevels;
    } else if (!m_stencilModes.empty()) {
        m_stencilModes.pop_back();
        // The enclosing level takes over again with its own mode; when none is left, the test is
        // switched off.
        if (!m_stencilModes.empty()) {
            m_stencilMode = m_stencilModes.back();
            ApplyStencilFunction();
        } else {
            m_stencilMode = kNoStencil;
            m_gl->glDisable(GL_STENCIL_TEST);
            m_gl->glStencilFunc(GL_ALWAYS, 0, 255);
        }
    }
    // Restores the colour mask that BeginStencil saved, and m_colourWrites has to follow it from
    // the parallel stack.
    m_gl->glPopAttrib();
    m_colourWrites = m_colourWriteStack.back();
    m_colourWriteStack.pop_back();
}

// Makes a texture and leaves it bound for the caller to fill. Its name waits in m_textureName
// until EndTexture or EndReusableTexture wraps it in an object.
bool VS_CanvasGL::BeginTexture()
{
    Flush();
    if (!m_gl || !QOpenGLContext::currentContext())
        return false;
    GLuint name = 0;
    m_gl->glGenTextures(1, &name);
    m_gl->glBindTexture(GL_TEXTURE_2D, name);
    m_textureName = name;
    return name != 0;
}

// Looks for stored storage of the same group, size and format, the newest first. On success it is
// bound as BeginTexture would leave a new one, still holding its old pixels; on false the caller
// needs a new texture.
bool VS_CanvasGL::TakeTexture(int width, int height, int internalFormat)
{
    if (!m_gl || !QOpenGLContext::currentContext())
        return false;
    TextureStore& store = Store();
    const QOpenGLContextGroup* group = QOpenGLContext::currentContext()->shareGroup();
    for (size_t i = store.ready.size(); i-- > 0;) {
        const KeptTexture kept = store.ready[i];
        if (kept.group != group || kept.width != width || kept.height != height
            || kept.internalFormat != internalFormat)
            continue;
        store.ready.erase(store.ready.begin() + std::ptrdiff_t(i));
        store.bytes -= StorageBytes(width, height);
        // The name may have been deleted since it was stored. Its entry is already gone, and the
        // search goes on downwards, where erasing has moved nothing.
        if (!m_gl->glIsTexture(kept.name))
            continue;
        m_gl->glBindTexture(GL_TEXTURE_2D, kept.name);
        m_textureName = kept.name;
        return true;
    }
    return false;
}

VS_CanvasTextureObj* VS_CanvasGL::EndReusableTexture(int width, int height, int internalFormat)
{
    if (!m_gl || !QOpenGLContext::currentContext())
        return nullptr;
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    // The size and format recorded here are what let the destructor keep the storage for
    // TakeTexture.
    auto* texture = new VS_CanvasTextureObjGL(m_textureName, width, height, internalFormat);
    m_textureName = 0;
    return texture;
}

VS_CanvasTextureObj* VS_CanvasGL::EndTexture()
{
    if (!m_gl || !QOpenGLContext::currentContext())
        return nullptr;
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    auto* texture = new VS_CanvasTextureObjGL(m_textureName);
    m_textureName = 0;
    return texture;
}

// Places a tile, given in a unit square with y downwards, on the square from -0.5 to 0.5 with y
// upwards. The tile from (0, 0) to (0.5, 1) covers x from -0.5 to 0 and y from 0.5 down to -0.5.
void VS_CanvasGL::RenderOneTile(
    VS_CanvasTextureObj* texture, float s0, float t0, float s1, float t1, float x0, float y0, float x1, float y1)
{
    BeginTriangleList();
    for (int i = 0; i < 6; ++i)
        AddColor(VS_RGBA(255, 255, 255, 255));
    AddVertice(VS_Vector(x0 - 0.5f, 0.5f - y0, 0.0f));
    AddVertice(VS_Vector(x1 - 0.5f, 0.5f - y0, 0.0f));
    AddVertice(VS_Vector(x1 - 0.5f, 0.5f - y1, 0.0f));
    AddVertice(VS_Vector(x0 - 0.5f, 0.5f - y0, 0.0f));
    AddVertice(VS_Vector(x1 - 0.5f, 0.5f - y1, 0.0f));
    AddVertice(VS_Vector(x0 - 0.5f, 0.5f - y1, 0.0f));
    // In the same order as the six vertices above: each corner must meet its own texture
    // coordinate.
    AddTextureCoord({s0, t0});
    AddTextureCoord({s1, t0});
    AddTextureCoord({s1, t1});
    AddTextureCoord({s0, t0});
    AddTextureCoord({s1, t1});
    AddTextureCoord({s0, t1});
    AddTexture(texture);
    EndObject();
}

void VS_CanvasGL::AddBitmapImpl(const BM_Bitmap& bitmap, int)
{
    Flush();
    // Textures are made in the shared context, also outside a frame.
    if (m_pCurrentCanvas != this || !QOpenGLContext::currentContext())
        Current();
    if (!m_gl || !QOpenGLContext::currentContext())
        return;
    // Compares exact types, so a class derived from one of these does not match, and a bitmap of
    // any other type draws nothing.
    const std::type_info& type = typeid(bitmap);
    if (type == typeid(BM_PixelMap<BM_PixelGray8>) || type == typeid(BM_RLECompressedGray8Bitmap)) {
        BM_PixelMap<BM_PixelGray8> grey(0, 0, BM_PixelMap<BM_PixelGray8>::OwnerPersData {true, true});
        if (type == typeid(BM_RLECompressedGray8Bitmap))
            BM_Util::Convert(grey, static_cast<const BM_RLECompressedGray8Bitmap&>(bitmap));
        else if (!BM_Util::Convert(grey, bitmap))
            return;
        // The stored levels are stretched onto the full range.
        BM_Bitmap::BufferRef ref;
        // The full range stands unless an annotation large enough to hold a value narrows it.
        uint8_t low = 0, high = 255;
        if (const AnnotationData_t* a = FindAnnotation(bitmap, ref, kMinimumPixelValueAnnotation))
            if (AnnotationSizeAt(a) >= sizeof(BM_PixelValueAnnotation))
                low = a->payload()[0];
        if (const AnnotationData_t* a = FindAnnotation(bitmap, ref, kMaximumPixelValueAnnotation))
            if (AnnotationSizeAt(a) >= sizeof(BM_PixelValueAnnotation))
                high = a->payload()[0];
        // With levels 50 to 150 stored, 50 becomes 0 and 150 becomes 255.
        if (low != 0 || high != 255)
            BM_Util::AdjustMinMaxScale(&grey, low, high, 0, 255);
        // The pixels come from the converted map, the tile information from the bitmap given.
        VS_BitmapRenderGL<BM_PixelMap<BM_PixelGray8>, true>(grey).RenderWithTileInfo(*this, bitmap);
    } else if (type == typeid(BM_PixelMap<BM_PixelRgb24>)) {
        VS_BitmapRenderGL<BM_PixelMap<BM_PixelRgb24>, false>(static_cast<const BM_PixelMap<BM_PixelRgb24>&>(bitmap))
            .Render(*this);
    } else if (type == typeid(BM_PixelMap<BM_PixelBgr24>)) {
        BM_PixelMap<BM_PixelRgb24> rgb(0, 0, BM_PixelMap<BM_PixelRgb24>::OwnerPersData {true, true});
        BM_Util::Convert(rgb, static_cast<const BM_PixelMap<BM_PixelBgr24>&>(bitmap));
        VS_BitmapRenderGL<BM_PixelMap<BM_PixelRgb24>, false>(rgb).Render(*this);
    } else if (type == typeid(BM_PixelMap<BM_PixelRgba32>)) {
        VS_BitmapRenderGL<BM_PixelMap<BM_PixelRgba32>, false>(static_cast<const BM_PixelMap<BM_PixelRgba32>&>(bitmap))
            .Render(*this);
    } else if (type == typeid(BM_PixelMap<BM_PixelBgra32>)) {
        BM_PixelMap<BM_PixelRgba32> rgba(0, 0, BM_PixelMap<BM_PixelRgba32>::OwnerPersData {true, true});
        if (BM_Util::Convert(rgba, bitmap))
            VS_BitmapRenderGL<BM_PixelMap<BM_PixelRgba32>, false>(rgba).Render(*this);
    }
}

// The widget canvas.

VS_CanvasGLQt::VS_CanvasGLQt()
{
    // Both depend on the widget keeping its last frame, which Create asks of it.
    m_supportsOverlay = true;
    m_supportsPartialRedraw = true;
}

VS_CanvasGLQt::~VS_CanvasGLQt() = default;

bool VS_CanvasGLQt::Create(const PL_Window& window)
{
    // Null when the window's widget is not an OpenGL one. Create still returns true, but Current
    // and with it BeginDraw then fail.
    m_widget = qobject_cast<QOpenGLWidget*>(window.GetQWidget());
    m_window = window;
    m_created = true;
    // The widget's framebuffer object keeps the last frame: partial redraws
    // and overlays draw over it.
    if (m_widget)
        m_widget->setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    return true;
}

bool VS_CanvasGLQt::Current()
{
    m_pCurrentCanvas = this;
    // The widget is not valid until its OpenGL resources have been set up, so a canvas created
    // early cannot draw yet.
    if (!m_widget || !m_widget->isValid())
        return false;
    m_widget->makeCurrent();
    QOpenGLContext* context = m_widget->context();
    // makeCurrent returns no result, so its success is checked by comparing contexts.
    if (!context || context != QOpenGLContext::currentContext())
        return false;
    // The functions are looked up at the first success and kept; after a failure the next call
    // tries again.
    if (!m_gl) {
        m_gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context);
        if (m_gl && !m_gl->initializeOpenGLFunctions())
            m_gl = nullptr;
    }
    return m_gl != nullptr;
}

// An OpenGL widget draws into a framebuffer object of its own, so code that binds another has to
// come back to this number, not to 0.
unsigned VS_CanvasGLQt::FrameBuffer() const
{
    return m_widget ? m_widget->defaultFramebufferObject() : 0;
}

bool VS_CanvasGLQt::BeginDraw(bool toBackBuffer, bool clear, bool copyFront)
{
    m_drawingToFront = !toBackBuffer;
    return VS_CanvasGL::BeginDraw(toBackBuffer, clear, copyFront);
}

void VS_CanvasGLQt::EndDraw(bool swap)
{
    VS_CanvasGL::EndDraw(swap);
    // The two buffers agree after a swap, or when the frame was drawn straight to the front.
    m_backEqFront = swap || m_drawingToFront;
    if (m_gl && QOpenGLContext::currentContext())
        m_gl->glFlush();
    // The toolkit shows the widget's framebuffer at its next paint.
    if (swap && m_widget)
        m_widget->update();
    // With no canvas current, the next pixel access or bitmap makes the context current again
    // through Current.
    m_pCurrentCanvas = nullptr;
}

bool VS_CanvasGLQt::GetDC(PL_DeviceContext& dc) const
{
    if (!m_widget)
        return false;
    dc.Create(PL_Window(m_widget));
    return true;
}
