#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_GradientData.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "FM_StubFontSource.h"
#include "GR_Layer.h"
#include "GR_PickingCanvas.h"
#include "GR_TextLayer.h"
#include "GR_TextLayerData.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr CM_Rgba kRed(255, 0, 0, 255);

// Model units 0..100 fill the 200 x 200 canvas: 2 pixels per unit, y up.
// The text layer is scaled by 0.2, so a stub glyph at 36 points covers
// about 0.6..9.8 by 0..29 units from the layer's origin (10, 10).
class TextDrawing : public ::testing::Test
{
protected:
    TextDrawing()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        auto* red = new CM_Color(style, UT_String(u"red"), CM_Color::kSolid, 100, true);
        red->AddColorMarker(style, CM_GradientData(0.0, kRed));
        palette->AddColor(red);
        m_list.Insert(palette.release(), 0);
        m_ops.AttachPalettes(&m_list, 0);
        m_ops.SetWindowCoord(0, 0, 200, 200);
        SetZoom(1.0f);
        m_ops.SetVisualCanvas(&m_canvas);
        m_canvas.BeginDraw(true, true, false);
        m_text.setTransform(GR_Matrix2x3(GR_Vector2d(0.2, 0), GR_Vector2d(0, 0.2), GR_Point2d(10, 10)));
        m_text.setFillColor(100);
    }
    void SetZoom(float zoom)
    {
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        projection.Scale(0.02f * zoom, 0.02f * zoom, 1.0f);
        projection.Translate(-1.0f, -1.0f, 0.0f);
        m_ops.SetProjectionMatrix(projection);
    }
    // The pixel over a model point.
    VS_RGBA At(double x, double y) { return m_canvas.GetPixel(unsigned(2 * x), unsigned(200 - 2 * y)); }

    FM_StubFontScope m_fonts;
    CM_PaletteList m_list {false};
    VS_RecordingCanvas m_canvas {200, 200};
    CGraphicOps m_ops;
    GR_TextLayer m_text;
};

size_t StrokeCount(const GR_VectorDrawingObj& drawing)
{
    return drawing.GetTopLayer() ? drawing.GetTopLayer()->GetNumStrokes() : 0;
}

} // namespace

TEST_F(TextDrawing, GlyphsAreFilledInTheRunColourThroughOneDisplayListPerScale)
{
    ASSERT_TRUE(m_text.insertString(UT_String(u"ab")));
    m_text.Draw(m_ops);
    EXPECT_EQ(At(15, 20), VS_RGBA(kRed.m_red, kRed.m_green, kRed.m_blue, 255));
    EXPECT_EQ(m_text.DisplayListCount(), 1u);
    const GR_VectorDrawingObj* glyphs = &m_text.getDrawing(&m_ops);
    EXPECT_EQ(StrokeCount(*glyphs), 2u);

    // Moving the text keeps the glyph drawing and the display list.
    m_text.translate(GR_Vector2d(20, 0));
    m_text.Draw(m_ops);
    EXPECT_EQ(&m_text.getDrawing(&m_ops), glyphs);
    EXPECT_EQ(m_text.DisplayListCount(), 1u);

    // Another sampling scale records again; the first one is kept.
    SetZoom(4.0f);
    m_text.Draw(m_ops);
    EXPECT_EQ(m_text.DisplayListCount(), 2u);
    SetZoom(1.0f);
    m_text.Draw(m_ops);
    EXPECT_EQ(m_text.DisplayListCount(), 2u);

    // A layout setting drops both caches.
    m_text.setIndent(1);
    EXPECT_FALSE(m_text.HasGlyphDrawing());
    EXPECT_EQ(m_text.DisplayListCount(), 0u);
}

// Saving reads the glyph drawing without a context: the one drawing kept is
// merged when a draw brings one.
TEST_F(TextDrawing, GlyphDrawingReadWithoutAContextIsMergedWhenDrawn)
{
    ASSERT_TRUE(m_text.insertString(UT_String(u"ab")));
    const GR_VectorDrawingObj* glyphs = &m_text.getDrawing(nullptr);
    EXPECT_NE(glyphs->GetMergeCode(), 0);
    m_text.Draw(m_ops);
    EXPECT_EQ(&m_text.getDrawing(nullptr), glyphs);
    EXPECT_EQ(glyphs->GetMergeCode(), 0);
    EXPECT_EQ(At(15, 20), VS_RGBA(kRed.m_red, kRed.m_green, kRed.m_blue, 255));
}

TEST_F(TextDrawing, PickingAnyGlyphNamesTheLayer)
{
    ASSERT_TRUE(m_text.insertString(UT_String(u"ab")));
    m_text.Draw(m_ops);
    GR_PickingCanvas picking;
    ASSERT_TRUE(picking.BeginDrawForPicking(&m_canvas, m_ops));
    m_ops.SetRenderPurpose(CGraphicOps::kDrawingPicking);
    m_text.Draw(m_ops);
    m_ops.SetRenderPurpose(CGraphicOps::kDisplay);
    picking.EndDraw();
    for (double x : {15.0, 25.0}) {
        auto* picked = dynamic_cast<GR_TextLayerData*>(picking.PickAt(unsigned(2 * x), unsigned(200 - 40), 0));
        ASSERT_NE(picked, nullptr) << x;
        EXPECT_EQ(picked->GetTextLayer(), &m_text);
    }
    picking.EndPicking();
}

TEST_F(TextDrawing, SpacesAndLineEndsDrawNothingUnlessTheFontIsMissing)
{
    ASSERT_TRUE(m_text.insertString(UT_String(u"  \n ")));
    EXPECT_EQ(StrokeCount(m_text.getDrawing(&m_ops)), 0u);
    m_text.selectAll();
    std::vector<GR_Box2d> boxes;
    EXPECT_EQ(m_text.createSelectionDrawing(&boxes, &m_ops), nullptr);

    // A listed font that is not installed draws the outlined box for every
    // character but line ends, spaces included: two contours each.
    GR_TextLayer missing;
    missing.setFont(1);
    ASSERT_TRUE(missing.insertString(UT_String(u" \nx")));
    EXPECT_EQ(StrokeCount(*missing.createDrawing(nullptr)), 4u);
}

TEST_F(TextDrawing, SelectionShowsWhiteOnBlack)
{
    ASSERT_TRUE(m_text.insertString(UT_String(u"ab")));
    m_text.goToFirstChar();
    m_text.incrementSelection();
    m_canvas.SetBackground(VS_RGBA(0, 0, 255, 255));
    m_text.DrawSelection(m_ops);
    EXPECT_EQ(At(15, 20), VS_RGBA(255, 255, 255, 255));
    // Above the glyph, below the ascent: the box.
    EXPECT_EQ(At(15, 10 + 0.2 * 160), VS_RGBA(0, 0, 0, 255));
    // The second character is not selected.
    EXPECT_EQ(At(25, 20), VS_RGBA(0, 0, 255, 255));
}

TEST_F(TextDrawing, TheTransformedDrawingBelongsToTheCallerAndIsPlaced)
{
    ASSERT_TRUE(m_text.insertString(UT_String(u"a")));
    std::unique_ptr<GR_VectorDrawingObj> placed = m_text.getTransfoDrawing();
    const GR_Box2d own = m_text.getDrawing(nullptr).GetBox();
    const GR_Box2d box = placed->GetBox();
    EXPECT_NEAR(box.m_min.m_x, 10 + 0.2 * own.m_min.m_x, 1e-2);
    EXPECT_NEAR(box.m_max.m_y, 10 + 0.2 * own.m_max.m_y, 1e-2);
    EXPECT_NE(placed.get(), &m_text.getDrawing(nullptr));
}

// A drawing's outline (onion skin, outlines of other drawings) shows a
// text as its glyphs' outlines inside the text's box.
TEST_F(TextDrawing, OutlineShowsEveryGlyphInsideTheTextBox)
{
    GR_VectorDrawingObj drawing;
    auto* text = new GR_TextLayer;
    text->setTransform(m_text.getTransform());
    text->setFillColor(100);
    ASSERT_TRUE(text->insertString(UT_String(u"ab")));
    ASSERT_TRUE(drawing.InsertTextNodeAt(UT_NodePosition {0, 0}, *new GR_TextNode(text)));
    const VS_Matrix model = m_ops.GetModelMatrix();
    m_canvas.ClearEvents();
    drawing.DrawOutline(m_ops, VS_RGBA(0, 160, 0, 255));
    EXPECT_TRUE(m_ops.GetModelMatrix() == model);

    const GR_VectorDrawingObj& glyphs = text->getDrawing(nullptr);
    const std::vector<const VS_RecordingCanvas::Event*> drawn = m_canvas.GetPrimitives();
    ASSERT_EQ(drawn.size(), StrokeCount(glyphs) + 1) << "one polyline a glyph contour, then the box";
    for (const auto* e : drawn)
        EXPECT_EQ(e->m_kind, VS_CanvasObjBuilder::kPolyline);

    // Where each was drawn, in the projection's space.
    const auto extent = [&](const VS_RecordingCanvas::Event& e) {
        GR_Box2d box;
        for (const VS_Vector& v : e.m_vertices) {
            const VS_Vector p = m_canvas.GetTransform(e).TransformVector(v);
            box.AddClosed(GR_Point2d(p.m_x, p.m_y));
        }
        return box;
    };
    GR_Box2d glyphsDrawn;
    for (size_t i = 0; i + 1 < drawn.size(); ++i)
        glyphsDrawn.Add(extent(*drawn[i]));
    const VS_RecordingCanvas::Event& boxEvent = *drawn.back();
    const GR_Box2d own = glyphs.GetBox();
    GR_Box2d expected;
    for (const GR_Point2d& corner : {own.m_min, own.m_max}) {
        const GR_Point2d placed = text->getTransform().Transform(corner);
        const VS_Vector p
            = m_canvas.GetTransform(boxEvent).TransformVector(VS_Vector(float(placed.m_x), float(placed.m_y), 0.0f));
        expected.AddClosed(GR_Point2d(p.m_x, p.m_y));
    }
    GR_Box2d textBox = extent(boxEvent);
    EXPECT_NEAR(glyphsDrawn.m_min.m_x, expected.m_min.m_x, 1e-3);
    EXPECT_NEAR(glyphsDrawn.m_min.m_y, expected.m_min.m_y, 1e-3);
    EXPECT_NEAR(glyphsDrawn.m_max.m_x, expected.m_max.m_x, 1e-3);
    EXPECT_NEAR(glyphsDrawn.m_max.m_y, expected.m_max.m_y, 1e-3);
    EXPECT_TRUE(textBox.Enlarge(1e-3).IsContaining(glyphsDrawn));
}

namespace {

// One edit of a drawn text, typed or erased a key at a time with a draw
// after each key.
struct Edit
{
    const char* what;
    std::u16string text;
    GR_TextLayer::BlockFormatStyle_ alignment;
    int at; // the caret before the first key
    std::u16string typed;
    int erased; // backspaces after the typing
};

// What the canvas recorded, where and in which colours.
void ExpectSameDrawing(VS_RecordingCanvas& a, VS_RecordingCanvas& b, const char* what)
{
    const std::vector<const VS_RecordingCanvas::Event*> left = a.GetPrimitives();
    const std::vector<const VS_RecordingCanvas::Event*> right = b.GetPrimitives();
    ASSERT_EQ(left.size(), right.size()) << what;
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i]->m_kind, right[i]->m_kind) << what << " " << i;
        EXPECT_EQ(left[i]->m_colours, right[i]->m_colours) << what << " " << i;
        ASSERT_EQ(left[i]->m_vertices.size(), right[i]->m_vertices.size()) << what << " " << i;
        const VS_Matrix& ma = a.GetTransform(*left[i]);
        const VS_Matrix& mb = b.GetTransform(*right[i]);
        for (size_t k = 0; k < left[i]->m_vertices.size(); ++k) {
            const VS_Vector p = ma.TransformVector(left[i]->m_vertices[k]);
            const VS_Vector q = mb.TransformVector(right[i]->m_vertices[k]);
            EXPECT_TRUE(p.m_x == q.m_x && p.m_y == q.m_y) << what << " " << i << " " << k;
        }
    }
}

} // namespace

// A drawn text keeps the lines an edit leaves as they were and builds the
// others again: after every key it draws what a text laid out and drawn
// anew draws, at line starts and ends, across wraps and line ends, aligned
// and justified.
TEST_F(TextDrawing, EditingDrawsWhatAFreshTextDraws)
{
    // Five glyphs of the stub font fit in a line of 280 units.
    const std::u16string words = u"aaa bb cccc d ee fff gg";
    const Edit edits[] = {
        {"typed at the end", words, GR_TextLayer::eLeft, int(words.size()), u"hh", 0},
        {"erased at the end", words, GR_TextLayer::eLeft, int(words.size()), u"", 3},
        {"typed at the text's start", words, GR_TextLayer::eLeft, 0, u"x", 0},
        {"typed at a line start", words, GR_TextLayer::eLeft, 7, u"yy", 0},
        {"erased at a line start, joining two lines", words, GR_TextLayer::eLeft, 7, u"", 1},
        {"typed at a line end, wrapping a word", words, GR_TextLayer::eLeft, 6, u"bbb", 0},
        {"a long word typed and erased again", words, GR_TextLayer::eLeft, 12, u"zzzzzzzz", 8},
        {"a line end typed and erased", words, GR_TextLayer::eLeft, 4, u"\r", 1},
        {"a line end erased", u"aaa\rbb cccc", GR_TextLayer::eLeft, 4, u"", 1},
        {"typed in the middle, centred", words, GR_TextLayer::eCenter, 9, u"q", 0},
        {"typed and erased in the middle, justified", words, GR_TextLayer::eJustify, 9, u"qq", 2},
        {"erased down to nothing", u"ab", GR_TextLayer::eLeft, 2, u"", 2},
    };
    for (const Edit& edit : edits) {
        GR_TextLayer text;
        text.setTransform(m_text.getTransform());
        text.setFillColor(100);
        text.setTextWidth(280);
        text.setFixedWidth(true);
        text.setAlignment(edit.alignment);
        ASSERT_TRUE(text.insertString(UT_String(edit.text))) << edit.what;
        text.goToFirstChar();
        for (int k = 0; k < edit.at; ++k)
            text.goToNextChar();
        text.Draw(m_ops);
        std::vector<std::function<void()>> keys;
        for (char16_t c : edit.typed)
            keys.push_back([&text, c] { text.insertCharacter(c); });
        for (int k = 0; k < edit.erased; ++k)
            keys.push_back([&text] { text.backSpace(); });
        for (const auto& key : keys) {
            key();
            m_canvas.ClearEvents();
            text.Draw(m_ops);

            GR_TextLayer fresh;
            fresh = text;
            VS_RecordingCanvas canvas(200, 200);
            canvas.BeginDraw(true, true, false);
            m_ops.SetVisualCanvas(&canvas);
            fresh.Draw(m_ops);
            m_ops.SetVisualCanvas(&m_canvas);
            ExpectSameDrawing(m_canvas, canvas, edit.what);
            EXPECT_EQ(text.DisplayListCount(), canvas.GetPrimitives().empty() ? 0u : 1u) << edit.what;
        }
    }
}

// A line is drawn in pieces, cut between words only where no glyph of one
// reaches another: it draws the triangles of the whole text merged as one
// drawing, whether the words stand apart or a kerned word overlaps the one
// before (then merged with it).
TEST_F(TextDrawing, WordsDrawnApartDrawWhatTheMergedLineDraws)
{
    auto placed = [](const VS_RecordingCanvas& canvas) {
        std::vector<std::pair<float, float>> points;
        for (const VS_RecordingCanvas::Event* e : canvas.GetPrimitives())
            for (const VS_Vector& v : e->m_vertices) {
                const VS_Vector p = canvas.GetTransform(*e).TransformVector(v);
                points.emplace_back(p.m_x, p.m_y);
            }
        std::sort(points.begin(), points.end());
        return points;
    };
    for (const int kerning : {0, -FM_StubFontSource::kAdvance * 3 / 2}) {
        m_fonts.stub().setKerning(u' ', u'c', kerning);
        GR_TextLayer text;
        text.setTransform(m_text.getTransform());
        text.setFillColor(100);
        ASSERT_TRUE(text.insertString(UT_String(u"ab cd")));
        m_canvas.ClearEvents();
        text.Draw(m_ops);
        const auto pieces = placed(m_canvas);
        m_canvas.ClearEvents();
        text.DrawImage(m_ops);
        const auto whole = placed(m_canvas);
        EXPECT_FALSE(pieces.empty());
        EXPECT_EQ(pieces, whole) << "kerning " << kerning;
    }
}
