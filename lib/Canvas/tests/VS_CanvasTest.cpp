/*
 * Checks the drawing library's matrices, colours, object cache, display lists and stencil state
 * with small cases worked out by hand. A list is recorded through a canvas between Begin and End,
 * then either read back record by record or replayed with Draw into the same canvas, whose
 * primitives and pixels are inspected. Replay and flattening take a graphic context, so the tests
 * using them install the two link functions first. End hands the finished list to its caller, who
 * must free it. The object cache is one shared instance, so its test works under an id of its own.
 */
#include "VS_CanvasObj.h"
#include "VS_CanvasObjManager.h"
#include "VS_ColorTransform.h"
#include "VS_GraphicOpsLink.h"
#include "VS_RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <memory>
#include <vector>

// The graphic context lives above this library; the tests stand in for it
// with a context that only holds a canvas and the flatten flag.
class CGraphicOps
{
public:
    // Borrowed, not owned: the tests point it at a canvas on their own stack, which must outlive
    // the context.
    VS_Canvas* m_canvas = nullptr;
    bool m_flattening = false;
};

namespace {

// Must run before a test passes a CGraphicOps to the library. The lambdas capture nothing, so
// installing them again from another test changes nothing.
void InstallLink()
{
    VS_GraphicOpsLink::Install(
        [](CGraphicOps& ops) { return ops.m_canvas; }, [](CGraphicOps& ops, bool on) { ops.m_flattening = on; });
}

// A unit square as one flat object with one indexed triangle set.
void RecordSquare(VS_CanvasObjBuilder& b, unsigned id, unsigned char mask, VS_RGBA colour, float x0 = -0.5f)
{
    // The bounds must match the vertices added below, since culling goes by this box: with x0 = 5
    // it spans x from 5 to 6, wholly beyond the view's right edge at 1.
    b.BeginFlatObject({x0, -0.5f, 0.0f}, {x0 + 1.0f, 0.5f, 0.0f}, id, mask);
    b.BeginGroupOfIndexedPrimitives();
    b.BeginIndexedTriangleSet();
    b.AddColor(colour);
    // Two triangles sharing the diagonal from corner 0 to corner 2. The indices count from the
    // group's first vertex, so each square can use 0 to 3 whatever was recorded before it.
    for (int i : {0, 1, 2, 0, 2, 3})
        b.AddIndex(i);
    // Closes only the triangle set; the group stays open, so the vertices that follow still belong
    // to it and the indices may name them before they exist.
    b.EndObject();
    b.AddVertice({x0, -0.5f, 0.0f});
    b.AddVertice({x0 + 1.0f, -0.5f, 0.0f});
    b.AddVertice({x0 + 1.0f, 0.5f, 0.0f});
    b.AddVertice({x0, 0.5f, 0.0f});
    b.EndGroupOfIndexedPrimitives();
    b.EndFlatObject();
}

// Makes the reference visible in the output: red and green pass through, while blue becomes the
// reference set last. A pixel or primitive colour then tells which group was current when it was
// transformed.
class Recorder : public VS_ColorTransform
{
public:
    bool ShadeTexture() const override { return false; }
    void ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) override
    {
        for (; first != last; ++first, ++out)
            *out = ApplyColorTransform(*first);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override
    {
        // The cast keeps the low eight bits of the reference, so only ids below 256 can be told
        // apart; the tests use 7 and 8.
        return VS_RGBA(c.m_red, c.m_green, uint8_t(m_reference), 255);
    }
    // Asks the replay to announce each group through SetReference; without it blue would stay at
    // the initial 0.
    bool NeedReference() const override { return true; }
    void SetReference(unsigned int r) override
    {
        m_reference = r;
        m_references.push_back(r);
    }
    uint32_t GetColorId() const override { return 0; }

    unsigned m_reference = 0;
    std::vector<unsigned> m_references;
};

TEST(VSMatrix, ProductsInversesAndTransforms)
{
    VS_Matrix t = VS_Matrix::CreateIdentity();
    t.Translate(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(t.GetTranslation(), VS_Vector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.TransformVector(VS_Vector()), VS_Vector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.TransformFloatingVector(VS_Vector(1.0f, 0.0f, 0.0f)), VS_Vector(1.0f, 0.0f, 0.0f))
        << "a direction ignores the translation";
    VS_Matrix s = t;
    // The scale multiplies the translation already held: (1, 2, 3) becomes (2, 4, 6). Scaling
    // first would have left it at (1, 2, 3).
    s.Scale(2.0f, 2.0f, 2.0f);
    EXPECT_EQ(s.GetTranslation(), VS_Vector(2.0f, 4.0f, 6.0f)) << "the scale acts after the translation";

    VS_Matrix r;
    // A positive quarter turn takes the x axis to negative y, which fixes the sign convention. The
    // cosine of a float near pi/2 is not quite zero, hence the tolerance.
    r.RotateZMatrix(float(M_PI / 2));
    const VS_Vector p = r.TransformVector(VS_Vector(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.m_x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.m_y, -1.0f, 1e-6f);

    VS_Matrix inverse;
    // Going there and back through a combined scale, translation and rotation must return the
    // starting point, within the rounding of float arithmetic.
    ASSERT_TRUE(inverse.MatrixInverse(s * r));
    const VS_Vector back = inverse.TransformVector((s * r).TransformVector(VS_Vector(3.0f, -7.0f, 0.5f)));
    EXPECT_NEAR(back.m_x, 3.0f, 1e-4f);
    EXPECT_NEAR(back.m_y, -7.0f, 1e-4f);
    EXPECT_NEAR(back.m_z, 0.5f, 1e-4f);

    VS_Matrix singular = VS_Matrix::CreateIdentity();
    singular.m[2][0] = singular.m[2][1] = singular.m[2][2] = singular.m[2][3] = 1e-19f;
    // Starts as a copy of t rather than the identity, so that a partial write by the failed
    // inverse would show.
    VS_Matrix untouched = t;
    EXPECT_FALSE(untouched.MatrixInverse(singular)) << "a row below 1e-18 has no inverse";
    EXPECT_EQ(untouched, t) << "a failed inverse leaves the target";

    VS_Matrix view;
    // From z = 10 towards the origin with y up, the origin ends ten units ahead, and ahead is
    // negative z.
    view.ViewMatrix({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f);
    EXPECT_EQ(view.TransformVector(VS_Vector()), VS_Vector(0.0f, 0.0f, -10.0f));
}

TEST(VSMatrix, InPlaceProductsEqualTheFullProduct)
{
    // A matrix with every element set, the projective column included.
    VS_Matrix a;
    // No element comes out as zero (the nearest is 0.12, at row 1, column 2), so a term dropped by
    // an in-place shortcut changes the result.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a.m[r][c] = 0.37f * float(r * 4 + c) - 2.1f + (r == c ? 1.5f : 0.0f);
    // Covers no turn, a small one, a negative one beyond a quarter turn and a half turn. The
    // comparisons are exact, so the shortcuts must round just as the full product does.
    for (float angle : {0.0f, 0.3f, -2.2f, float(M_PI)}) {
        VS_Matrix t;
        VS_Matrix got = a;
        t.RotateZMatrix(angle);
        got.RotateZ(angle);
        EXPECT_EQ(got, a * t) << "rotation " << angle;
        got = a;
        // t still holds the rotation here, so the equality also requires SkewingXMatrix to replace
        // the whole matrix. TranslateMatrix below is held to the same after the scale.
        t.SkewingXMatrix(angle);
        got.SkewX(angle);
        EXPECT_EQ(got, a * t) << "skew " << angle;
    }
    VS_Matrix t;
    VS_Matrix got = a;
    t.ScaleMatrix(2.0f, -0.5f, 3.0f);
    got.Scale(2.0f, -0.5f, 3.0f);
    EXPECT_EQ(got, a * t);
    got = a;
    t.TranslateMatrix(1.25f, -7.0f, 0.5f);
    got.Translate(1.25f, -7.0f, 0.5f);
    EXPECT_EQ(got, a * t);
}

TEST(VSRGBA, ToolkitConversions)
{
    // Red sits in the lowest byte and blue in the third: 17, 34 and 51 are red, green and blue.
    const uint32_t colorref = 51u << 16 | 34u << 8 | 17u;
    EXPECT_EQ(VS_RGBA(colorref), VS_RGBA(17, 34, 51, 255));
    EXPECT_EQ(VS_RGBA::QColorToCOLORREF(VS_RGBA::COLORREFToQColor(colorref)), colorref);
    // A QRgb has the opposite order, with alpha on top: 0x11, 0x22 and 0x33 are 17, 34 and 51
    // again, and the 0x80 is lost.
    EXPECT_EQ(VS_RGBA::QRgbToCOLORREF(0x80112233u), colorref) << "alpha dropped";
    // Dividing by zero yields the zero vector instead of infinities.
    EXPECT_EQ(VS_Vector(1.0f, 2.0f, 3.0f) / 0.0f, VS_Vector());
}

TEST(VSCanvasObjManager, LookupWithinTolerance)
{
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    // A fresh id keeps these entries apart from whatever else the shared cache holds.
    const VS_CanvasObjId id = cache.GetUniqueId();
    SmPtr<VS_Shader> a(new VS_CanvasObj(false)), b(new VS_CanvasObj(false)), c(new VS_CanvasObj(false)),
        zero(new VS_CanvasObj(false));
    EXPECT_TRUE(cache.AddCanvasObj(id, a, 0.4f));
    EXPECT_TRUE(cache.AddCanvasObj(id, b, 1.0f));
    EXPECT_TRUE(cache.AddCanvasObj(id, c, 2.0f));
    EXPECT_FALSE(cache.AddCanvasObj(id, zero, 2.0f)) << "a taken key keeps its entry";
    // Scales 1.0 and 2.0 both lie 0.5 away from 1.5, and tolerance 3 admits them, so only the tie
    // rule decides.
    EXPECT_EQ(cache.GetCanvasObj(id, 1.5f, 3.0f).Get(), b.Get()) << "a tie goes to the smaller scale";
    // The tolerance is no plain distance: 1.0 and 2.0 are within 1 of 1.5, yet tolerance 1 finds
    // neither. It accepts an exact scale only, as the next line shows.
    EXPECT_EQ(cache.GetCanvasObj(id, 1.5f, 1.0f).Get(), nullptr);
    EXPECT_EQ(cache.GetCanvasObj(id, 2.0f, 1.0f).Get(), c.Get());
    // NaN compares false with everything, so it must end as a miss and not as an arbitrary entry.
    EXPECT_EQ(cache.GetCanvasObj(id, NAN, 3.0f).Get(), nullptr);
    EXPECT_EQ(cache.GetCanvasObj(id, 0.0f, 2.0f).Get(), nullptr);
    // The object refused above is still free to be stored under another key.
    cache.AddCanvasObj(id, zero, 0.0f);
    EXPECT_EQ(cache.GetCanvasObj(id, 0.0f, 2.0f).Get(), zero.Get()) << "scale 0 selects only scale 0";
    cache.MarkAllCanvasObjAsDirty(id);
    EXPECT_TRUE(b->IsDirty());
    cache.RemoveCanvasObj(id);
    EXPECT_EQ(cache.GetCanvasObj(id, 1.0f, 3.0f).Get(), nullptr);
}

TEST(VSCanvasObjBuilder, IndicesAndColourCompletion)
{
    VS_RecordingCanvas canvas;
    canvas.Begin(true);
    canvas.AddColor(VS_RGBA(9, 9, 9, 255));
    canvas.BeginTriangleList();
    canvas.AddColor(VS_RGBA(1, 2, 3, 255));
    for (int i = 0; i < 3; ++i)
        canvas.AddVertice({float(i), 0.0f, 0.0f});
    canvas.EndObject();
    // These five follow the list's three, so the group below begins at vertex 8 and its index 2 is
    // stored as 8 + 2 = 10.
    for (int i = 0; i < 5; ++i)
        canvas.AddVertice({});
    canvas.BeginGroupOfIndexedPrimitives();
    canvas.BeginIndexedTriangleSet();
    canvas.AddIndex(2);
    canvas.EndObject();
    canvas.EndGroupOfIndexedPrimitives();
    VS_CanvasObj* list = canvas.End();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->m_colours.size(), 3u);
    EXPECT_EQ(list->m_colours[2], VS_RGBA(1, 2, 3, 255)) << "one colour per vertex: the current colour fills up";
    EXPECT_EQ(list->m_indices, VS_ArrayType<uint32_t> {10}) << "inside a group begun at vertex 8";
    delete list;
}

// Hundreds of records take the stream far past its first room; the second
// recording starts with the room the first one used. Every record reads back
// with its own fields, and both recordings hold the same bytes.
TEST(VSCanvasObjBuilder, RecordsSurviveTheStreamsGrowthAndARecordingAgain)
{
    VS_RecordingCanvas canvas;
    const auto record = [&] {
        canvas.Begin(false);
        // Every third record is an indexed set and the others are fans, so records of two layouts
        // alternate in the stream. Each adds three vertices and one colour, which puts record i at
        // vertex 3i and colour i.
        for (int i = 0; i < 300; ++i) {
            if (i % 3 == 0) {
                canvas.BeginGroupOfIndexedPrimitives();
                canvas.BeginIndexedTriangleSet();
                for (int k : {0, 1, 2})
                    canvas.AddIndex(k);
            } else {
                canvas.BeginTriangleFan();
            }
            // The cast wraps from i = 256 on, so record 299 holds red 43; the check further down
            // wraps in the same way.
            canvas.AddColor(VS_RGBA(uint8_t(i), 0, 0, 255));
            for (int k = 0; k < 3; ++k)
                canvas.AddVertice({float(i), float(k), 0.0f});
            canvas.EndObject();
            if (i % 3 == 0)
                canvas.EndGroupOfIndexedPrimitives();
        }
        return std::unique_ptr<VS_CanvasObj>(canvas.End());
    };
    const std::unique_ptr<VS_CanvasObj> first = record();
    const std::unique_ptr<VS_CanvasObj> second = record();
    ASSERT_TRUE(first && second);
    ASSERT_GT(first->PrimitiveEnd(), 4096u);

    int i = 0;
    uint32_t indices = 0;
    // NextPrimitive must step by the size of the record at hand. One wrong step would land inside
    // a record and fail the type check, and the final count of 300 catches a walk that ends early.
    for (size_t at = 0; at < first->PrimitiveEnd(); at = first->NextPrimitive(at), ++i) {
        const uint32_t vertex = 3 * uint32_t(i);
        if (i % 3 == 0) {
            ASSERT_EQ(first->TypeAt(at), uint32_t(VS_CanvasObjBuilder::kIndexedTriangleSet)) << i;
            const auto r = first->Read<VS_CanvasObj::IndexedShapeRecord>(at);
            EXPECT_EQ(r.m_count, 3u) << i;
            EXPECT_EQ(r.m_first, indices) << i;
            EXPECT_EQ(r.m_firstColour, uint32_t(i)) << i;
            EXPECT_EQ(r.m_colourCount, 1u) << i;
            // The padding must be written as zero, or leftover bytes could make the two recordings
            // differ in the comparison at the end.
            EXPECT_EQ(r.m_pad[0] | r.m_pad[1], 0u) << i;
            EXPECT_EQ(first->m_indices[indices], vertex) << i;
            indices += 3;
        } else {
            ASSERT_EQ(first->TypeAt(at), uint32_t(VS_CanvasObjBuilder::kTriangleFan)) << i;
            const auto r = first->Read<VS_CanvasObj::ShapeRecord>(at);
            EXPECT_EQ(r.m_count, 3u) << i;
            EXPECT_EQ(r.m_first, vertex) << i;
            EXPECT_EQ(r.m_firstTexCoord, 0u) << i;
            EXPECT_EQ(r.m_texture, 0u) << i;
            EXPECT_EQ(r.m_firstColour, uint32_t(i)) << i;
            EXPECT_EQ(r.m_colourCount, 1u) << i;
        }
        EXPECT_EQ(first->m_colours[size_t(i)], VS_RGBA(uint8_t(i), 0, 0, 255)) << i;
    }
    EXPECT_EQ(i, 300);

    ASSERT_EQ(second->PrimitiveEnd(), first->PrimitiveEnd());
    for (size_t at = 0; at < first->PrimitiveEnd(); ++at)
        ASSERT_EQ(second->Read<uint8_t>(at), first->Read<uint8_t>(at)) << "byte " << at;
}

TEST(VSCanvasObj, ReplaySkipsMaskedAndCulledObjectsAndTellsReferences)
{
    InstallLink();
    VS_RecordingCanvas canvas(100, 100);
    // The replay draws into the canvas that made the recording, found through the context.
    CGraphicOps ops {&canvas};
    canvas.Begin(false);
    RecordSquare(canvas, 7, 4, VS_RGBA(200, 0, 0, 255));
    RecordSquare(canvas, 8, 1, VS_RGBA(0, 200, 0, 255));
    RecordSquare(canvas, 9, 1, VS_RGBA(0, 0, 200, 255), 5.0f);
    VS_CanvasObj* list = canvas.End();

    Recorder transform;
    canvas.BeginDraw(true, true, false);
    // Pass mask 5 shares bit 4 with the first square and bit 1 with the other two, so only culling
    // can remove the third.
    list->Draw(ops, &transform, false, {}, {}, 5);
    const auto primitives = canvas.GetPrimitives();
    ASSERT_EQ(primitives.size(), 2u) << "the object beyond the view's right edge is culled";
    EXPECT_EQ(primitives[0]->m_group, 7u);
    EXPECT_EQ(primitives[1]->m_group, 8u);
    EXPECT_EQ(primitives[0]->m_colours.front(), VS_RGBA(200, 0, 7, 255)) << "each run takes its group's transform";
    EXPECT_EQ(canvas.GetPixel(50, 50), VS_RGBA(0, 200, 8, 255)) << "the later square lies on top";

    // Starting a new drawing drops the primitives of the previous pass; otherwise the count below
    // would include them.
    canvas.BeginDraw(true, true, false);
    list->Draw(ops, nullptr, false, {}, {}, 4);
    EXPECT_EQ(canvas.GetPrimitives().size(), 1u) << "masks sharing no bit with the pass are skipped";

    VS_ArrayType<VS_ColorRef> refs {VS_ColorRef(8, VS_RGBA(1, 2, 3, 255), 0)};
    // Recolours group 8 inside the recorded list, so the next replay shows the new colour without
    // recording again.
    list->ChangeColors(refs, false);
    canvas.BeginDraw(true, true, false);
    list->Draw(ops, nullptr, false, {}, {}, 1);
    EXPECT_EQ(canvas.GetPixel(50, 50), VS_RGBA(1, 2, 3, 255));
    // Three squares hold 12 vertices of 12 bytes, three colours of 4 bytes and 18 indices of 4
    // bytes.
    EXPECT_EQ(list->UsedMemory(), 12 * 12 + 4 * 3 + 4 * 18 + 4);
    list->SetDirty(false);
    EXPECT_EQ(list->PrimitiveEnd(), 0u) << "releasing empties the list";
    delete list;
}

TEST(VSCanvas, StencilMasksAndClippedPixels)
{
    InstallLink();
    VS_RecordingCanvas canvas(100, 100);
    CGraphicOps ops {&canvas};
    canvas.BeginDraw(true, true, false);
    // Flattening takes the first stencil level, so the clipping mask opened next gets the second,
    // whose bit is 2.
    canvas.BeginFlatten(ops, false);
    EXPECT_TRUE(ops.m_flattening);
    canvas.BeginClippingMask(true);
    EXPECT_EQ(canvas.GetStencilWriteMask(), 2u) << "the mask level being drawn, above the flatten level";
    canvas.AddColor(VS_RGBA(255, 255, 255, 255));
    canvas.BeginTriangleFan();
    for (VS_Vector v :
        {VS_Vector(-0.5f, -0.5f, 0), VS_Vector(0.5f, -0.5f, 0), VS_Vector(0.5f, 0.5f, 0), VS_Vector(-0.5f, 0.5f, 0)})
        canvas.AddVertice(v);
    canvas.EndObject();
    canvas.EndClippingMask();
    // Content is now tested against the mask's bit 2 while writing goes back to the flatten
    // level's bit 1, so drawing inside the mask cannot alter it.
    EXPECT_EQ(canvas.GetStencilFunctionValue(), 2u);
    EXPECT_EQ(canvas.GetStencilWriteMask(), 1u);
    canvas.AddColor(VS_RGBA(0, 0, 255, 255));
    // The strip covers the whole view, so only the stencil can keep pixel (5, 5) at the background
    // colour. The mask reaches from -0.5 to 0.5, about pixels 25 to 75.
    canvas.BeginTriangleStrip();
    for (VS_Vector v : {VS_Vector(-1, -1, 0), VS_Vector(1, -1, 0), VS_Vector(-1, 1, 0), VS_Vector(1, 1, 0)})
        canvas.AddVertice(v);
    canvas.EndObject();
    // The levels are undone in reverse order, mask before flatten, and the stencil count must be
    // back at zero afterwards.
    canvas.ClearClippingMask({}, {});
    canvas.EndFlatten(ops, false, VS_RGBA());
    EXPECT_FALSE(ops.m_flattening);
    EXPECT_EQ(canvas.GetStencilCount(), 0u);
    EXPECT_EQ(canvas.GetPixel(50, 50), VS_RGBA(0, 0, 255, 255)) << "inside the mask";
    EXPECT_EQ(canvas.GetPixel(5, 5), VS_RGBA(0, 0, 0, 255)) << "outside the mask; the mask itself is not shown";
}

TEST(VSCanvasObjBuilder, FlatObjectVisibilityByOutcodes)
{
    VS_RecordingCanvas canvas;
    EXPECT_TRUE(canvas.BeginFlatObject({0.5f, 0.5f, 0}, {3, 3, 0}, 1, 1)) << "one corner inside";
    // An outcode holds one bit for each view edge a corner lies beyond. A bit shared by all four
    // corners means the whole box is past that edge and cannot be seen.
    EXPECT_FALSE(canvas.BeginFlatObject({-5, 0.5f, 0}, {-2, 3, 0}, 1, 1))
        << "left of the view and across its top: outcodes 1, 5, 1, 5 share bit 1";
    // No corner is inside, yet the box crosses the view, so testing for a corner inside would
    // wrongly hide it.
    EXPECT_TRUE(canvas.BeginFlatObject({-5, -0.5f, 0}, {5, 0.5f, 0}, 1, 1))
        << "from left of the view to right of it: outcodes 1, 1, 2, 2 share none";
}

} // namespace

// A recording cut short by an exception leaves its flat objects open: End
// closes them, so that a replay that skips one ends at its end record.
TEST(VSCanvasObjBuilder, EndClosesOpenFlatObjects)
{
    VS_RecordingCanvas canvas;
    canvas.Begin(false);
    // Neither flat object is ended here, while the triangle list is, so End has just the two
    // nested objects left to close.
    canvas.BeginFlatObject({0, 0, 0}, {1, 1, 0}, 3, 1);
    canvas.BeginFlatObject({0, 0, 0}, {1, 1, 0}, 4, 1);
    canvas.BeginTriangleList();
    for (int i = 0; i < 3; ++i)
        canvas.AddVertice({float(i), 0.0f, 0.0f});
    canvas.EndObject();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    const auto outer = list->Read<VS_CanvasObj::BeginFlatObjectRecord>(0);
    ASSERT_GT(outer.m_endOffset, 0);
    // The end record takes four bytes, so an outer end offset four short of the stream's end means
    // the inner object was closed first.
    EXPECT_EQ(size_t(outer.m_endOffset) + 4, list->PrimitiveEnd()) << "the outer end record comes last";
    EXPECT_EQ(list->TypeAt(size_t(outer.m_endOffset)), uint32_t(VS_CanvasObj::kEndFlatObject));
}
