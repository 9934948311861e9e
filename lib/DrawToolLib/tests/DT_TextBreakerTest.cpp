#include "DT_TextBreaker.h"
#include "DT_DrawingFixture.h"
#include "DT_TextTestWorld.h"
#include "GR_Matrix2x3.h"
#include "GUT_CmdUI.h"

#include <string>
#include <vector>

namespace {

// A text object typed through the view, then placed by a turned and
// scaled transform, the text tool put away.
class DT_TextBreakerTest : public DT_TextTest
{
protected:
    GR_TextLayer& Typed(const char* text)
    {
        Click(QPoint(50, 100));
        Type(text);
        m_manager->SelectTool(DT_DrawingToolManager::kSelectTool);
        GR_TextLayer& layer = *TopLayer();
        layer.setTransform(GR_Matrix2x3::CreateScale({1.5, 1.5}) * GR_Matrix2x3::CreateRotate(0.3)
            * GR_Matrix2x3::CreateTranslate({-200, 100}));
        return layer;
    }
    DT_DrawingSelection& Selected() { return m_manager->GetSelection().GetPaintedZoneSelection(); }
    bool Enabled()
    {
        GUT_CmdUI state;
        m_manager->OnUpdateBreakTextApart(&state);
        return state.IsEnabled();
    }
    // Where each character's pen position shows in the drawing.
    static std::vector<GR_Point2d> Places(const GR_TextLayer& layer)
    {
        std::vector<GR_Point2d> places;
        layer.compCharPos(&places);
        for (GR_Point2d& p : places)
            p = layer.getTransform().Transform(p);
        return places;
    }
    std::vector<GR_TextLayer*> TextLayers()
    {
        std::vector<GR_TextLayer*> layers;
        for (GR_TextNode* node = Drawing()->GetBottomTextNode(); node; node = node->GetNextTextNode())
            layers.push_back(node->m_textLayer);
        return layers;
    }
};

// Stroke points are kept on a grid of 2^-10 units.
void ExpectNear(const GR_Point2d& a, const GR_Point2d& b, const std::string& what)
{
    EXPECT_NEAR(a.m_x, b.m_x, 2e-3) << what;
    EXPECT_NEAR(a.m_y, b.m_y, 2e-3) << what;
}

// Each visible character becomes a text object of its own, where it stood
// and in its own format; spaces give none, an empty object goes, selected
// stroke layers stay selected, and one undo puts everything back.
TEST_F(DT_TextBreakerTest, SeveralCharactersGiveOneObjectEachInOneUndoStep)
{
    GR_TextLayer& text = Typed("AB C");
    const uint32_t typedSize = text.getState().m_size;
    // B bold, C at 48 points.
    text.goToFirstChar();
    text.goToNextChar();
    text.incrementSelection();
    text.setBold(true);
    text.selectToLastChar();
    text.goToLastChar();
    text.goToPrevChar();
    text.incrementSelection();
    text.setSize(48);
    const std::vector<GR_Point2d> places = Places(text);
    ASSERT_EQ(places.size(), 4u);
    // The source object is deleted by the break.
    const GR_Matrix2x3 transform = text.getTransform();

    GR_DrawingAccess& access = SafeCurrentDrawingAccess(*m_manager->GetVectorContext());
    GR_TextLayer* empty = access.CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr));
    ASSERT_NE(empty, nullptr);
    dttest::Edits {access}.Add(1);
    const GR_Layer* strokes = Drawing()->GetTopLayer();
    Selected().AddToSelection(text);
    Selected().AddToSelection(*empty);
    Selected().AddToSelection(*strokes);
    m_manager->GetSelection().Backup(*m_manager->GetVectorContext());
    const unsigned layerCount = Drawing()->GetLayerCount();

    // Refused on a locked drawing: nothing recorded.
    const UT_String before = Undo().GetUndoLabel();
    Level(kInk).LockDrawing(Level(kInk).GetDrawing(0u)->GetDrawingId(), true);
    EXPECT_FALSE(Enabled());
    m_manager->OnBreakTextApart();
    EXPECT_EQ(TextCount(), 2);
    EXPECT_EQ(Undo().GetUndoLabel(), before);
    Level(kInk).LockDrawing(Level(kInk).GetDrawing(0u)->GetDrawingId(), false);

    ASSERT_TRUE(Enabled());
    m_manager->OnBreakTextApart();
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Break Text Apart"));
    const std::vector<GR_TextLayer*> pieces = TextLayers();
    ASSERT_EQ(pieces.size(), 3u);
    const std::u16string expected[] = {u"A", u"B", u"C"};
    const size_t at[] = {0, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
        const GR_TextLayer& piece = *pieces[i];
        EXPECT_EQ(TextOf(&piece), expected[i]);
        ExpectNear(Places(piece).at(0), places[at[i]], "place of " + std::to_string(i));
        EXPECT_TRUE(Selected().FindTextLayer(piece)) << i;
    }
    const auto formatOf = [](GR_TextLayer& piece) {
        piece.goToFirstChar();
        piece.goToNextChar();
        return piece.getState();
    };
    EXPECT_FALSE(formatOf(*pieces[0]).m_bold);
    EXPECT_TRUE(formatOf(*pieces[1]).m_bold);
    EXPECT_EQ(formatOf(*pieces[2]).m_size, 48u);
    EXPECT_EQ(formatOf(*pieces[0]).m_size, typedSize);
    EXPECT_NE(Selected().FindLayer(*strokes), nullptr);
    EXPECT_EQ(Drawing()->GetLayerCount(), layerCount);
    EXPECT_EQ(Access().GetCurrentTextLayer(), nullptr);

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Undo().GetUndoLabel(), before);
    const std::vector<GR_TextLayer*> back = TextLayers();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(TextOf(back[0]), u"AB C");
    EXPECT_EQ(TextOf(back[1]), u"");
    EXPECT_EQ(back[0]->getTransform(), transform);
    m_manager->IsSelectionEmpty();
    EXPECT_TRUE(Selected().FindTextLayer(*back[0]));
    EXPECT_TRUE(Selected().FindTextLayer(*back[1]));

    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(TextCount(), 3);
}

// A character outside the basic plane, two UTF-16 units, is one character.
TEST_F(DT_TextBreakerTest, ASurrogatePairStaysWhole)
{
    Click(QPoint(50, 100));
    Commit(QString::fromUtf8("A\xF0\x9F\x98\x80"));
    m_manager->SelectTool(DT_DrawingToolManager::kSelectTool);
    ASSERT_EQ(Text(), u"A\U0001F600");
    Selected().AddToSelection(*TopLayer());
    m_manager->OnBreakTextApart();
    const std::vector<GR_TextLayer*> pieces = TextLayers();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(TextOf(pieces[0]), u"A");
    EXPECT_EQ(TextOf(pieces[1]), u"\U0001F600");

    // Alone, it is a single character: its outlines, whatever they are.
    Selected().Clear();
    Selected().AddToSelection(*pieces[1]);
    m_manager->OnBreakTextApart();
    EXPECT_EQ(TextCount(), 1);
    EXPECT_EQ(Text(), u"A");
}

// A single character becomes its outlines in a new top layer, placed by the
// text's transform; that is no text any more, so a second break does
// nothing.
TEST_F(DT_TextBreakerTest, OneCharacterBecomesStrokesOnTop)
{
    GR_TextLayer& text = Typed("A");
    const GR_Box2d shown = text.getTransfoDrawing()->GetBox();
    ASSERT_FALSE(shown.IsEmpty());
    const unsigned layerCount = Drawing()->GetLayerCount();
    Selected().AddToSelection(text);

    m_manager->OnBreakTextApart();
    EXPECT_EQ(TextCount(), 0);
    ASSERT_EQ(Drawing()->GetLayerCount(), layerCount + 1);
    const GR_Layer* outlines = Drawing()->GetTopLayer();
    EXPECT_GT(outlines->GetNumStrokes(), 0u);
    const GR_Box2d box = outlines->GetBox();
    ExpectNear(box.m_min, shown.m_min, "box min");
    ExpectNear(box.m_max, shown.m_max, "box max");
    EXPECT_NE(Selected().FindLayer(*outlines), nullptr);
    EXPECT_FALSE(Selected().HasText());

    EXPECT_FALSE(Enabled());
    const UT_String label = Undo().GetUndoLabel();
    m_manager->OnBreakTextApart();
    EXPECT_EQ(Drawing()->GetLayerCount(), layerCount + 1);
    EXPECT_EQ(Undo().GetUndoLabel(), label);

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(TextCount(), 1);
    EXPECT_EQ(Text(), u"A");
    EXPECT_EQ(Drawing()->GetLayerCount(), layerCount);
}

} // namespace
