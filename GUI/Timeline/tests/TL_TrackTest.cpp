/*
 * Tests the timeline's track model, its frame-to-cell mapping, the cursors that classify frames of
 * a curve, and the symbols drawn in cells. The cursor tests build a curve or a small peg
 * hierarchy, walk a cursor frame by frame and compare the result as a string of digits, one per
 * frame. The symbol tests draw on a small canvas and look at pixels, or record which key images
 * the symbol requests from its window. The track's default background colour is static state, so
 * the test that changes it puts it back.
 */
#include "TL_Track.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "C3DInterpolation.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CInterpolation.h"
#include "GUT_TestApp.h"
#include "TL_DrawingSymbol.h"
#include "TL_ExposureSymbol.h"
#include "TL_FrameTypeChildPegCursor.h"
#include "TL_FrameTypeCursor.h"
#include "TL_KeyFrameSymbol.h"
#include "TL_PegSymbol.h"
#include "TL_TestCanvas.h"
#include "TL_TestWindow.h"
#include "TL_TimelineMapper.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using FrameTypes = std::vector<int>;

// A key on a curve: its frame and whether the value is held after it.
struct Key
{
    int frame;
    bool constant;
};

// Builds a curve with a point of value 1.0 at each key's frame. The constant flags are set by
// index in a second pass, so the keys must be listed in the order of the curve's own point list;
// the cases below give them by ascending frame.
std::unique_ptr<CInterpolation> CurveWith(const std::vector<Key>& keys)
{
    auto curve = std::make_unique<CInterpolation>();
    for (const Key& key : keys)
        curve->AddPoint(false, false, key.frame, 1.0, false);
    for (size_t i = 0; i < keys.size(); ++i)
        curve->GetPointList()[i]->SetConstantKeyFrame(keys[i].constant);
    return curve;
}

// Asks the cursor for the given number of successive symbols. This moves the caller's cursor on,
// so a second walk would continue where the first stopped; the tests build a new cursor for each
// walk.
template <typename Cursor> FrameTypes Walk(Cursor& cursor, int frames)
{
    FrameTypes types;
    for (int i = 0; i < frames; ++i)
        types.push_back(cursor.NextSymbol());
    return types;
}

// Turns types into text so that a failed comparison shows the whole sequence. It gives one
// readable digit per frame only for types 0 to 9.
std::string Show(const FrameTypes& types)
{
    std::string text;
    for (const int type : types)
        text += char('0' + type);
    return text;
}

// Reads the static default colour when constructed and writes it back when destroyed, even if an
// assertion leaves the test early. It must therefore be constructed before the test sets a default
// of its own.
class DefaultBackgroundRestorer
{
public:
    ~DefaultBackgroundRestorer() { TL_Track::SetDefaultBackgroundColor(m_kept); }

private:
    uint32_t m_kept = TL_Track::GetDefaultBackgroundColor();
};

} // namespace

TEST(TimelineTrack, LengthAndExposureAndTheirSymbols)
{
    TL_Track empty(4, 0, 0x123456, false, 0);
    EXPECT_EQ(empty.GetNumberOfFrameSymbols(), 0);
    EXPECT_EQ(empty.GetNumberOfExposureSymbols(), 0);
    EXPECT_EQ(empty.GetFrameSymbol(0), nullptr) << "no slot to read";

    TL_Track track(2, 5, 0x123456, false, 0);
    EXPECT_EQ(track.GetExposureStartFrame(), 2);
    EXPECT_EQ(track.GetExposureNumberOfFrames(), 5);
    ASSERT_EQ(track.GetNumberOfFrameSymbols(), 5);
    TL_DrawingSymbol mark(TL_DrawingSymbol::kNewDrawing);
    TL_ExposureSymbol bracket(TL_ExposureSymbol::kFirst);
    // With five slots, 0 to 4, index 4 is the last that takes a symbol. The calls with 5 and -1
    // must be ignored, and the track must hand back the very pointers it was given.
    track.SetFrameSymbol(4, &mark);
    track.SetFrameSymbol(5, &mark);
    track.SetFrameSymbol(-1, &mark);
    track.SetExposureSymbol(0, &bracket);
    track.AddBackgroundBox(2, 3);
    EXPECT_EQ(track.GetFrameSymbol(4), &mark) << "relative to the bar's start";
    EXPECT_EQ(track.GetFrameSymbol(5), nullptr) << "past the bar";
    EXPECT_EQ(track.GetExposureSymbol(0), &bracket);

    // The second argument decides whether the exposure follows the bar. With false, the bar grows
    // to 8 frames and the exposure stays at 5; with true, both become 3. SetStartFrame below makes
    // the same distinction.
    track.SetNumberOfFrames(8, false);
    EXPECT_EQ(track.GetNumberOfFrames(), 8);
    EXPECT_EQ(track.GetExposureNumberOfFrames(), 5) << "the exposure stays";
    EXPECT_EQ(track.GetNumberOfFrameSymbols(), 8);
    EXPECT_EQ(track.GetFrameSymbol(4), nullptr) << "a new length drops the symbols";
    EXPECT_EQ(track.GetExposureSymbol(0), nullptr);
    EXPECT_TRUE(track.GetBackgroundBoxes().empty());
    track.SetNumberOfFrames(3, true);
    EXPECT_EQ(track.GetExposureNumberOfFrames(), 3);

    track.SetStartFrame(7, false);
    EXPECT_EQ(track.GetStartFrame(), 7);
    EXPECT_EQ(track.GetExposureStartFrame(), 2);
    track.SetStartFrame(9, true);
    EXPECT_EQ(track.GetExposureStartFrame(), 9);
}

TEST(TimelineTrack, BackgroundFollowsTheDefaultUntilItHasItsOwn)
{
    const DefaultBackgroundRestorer restorer;
    TL_Track::SetDefaultBackgroundColor(0x00AA00);
    TL_Track plain(0, 3, 0, false, 0x0000FF);
    TL_Track own(0, 3, 0, true, 0x0000FF);
    EXPECT_EQ(plain.GetBackgroundColor(), 0x00AA00u);
    EXPECT_EQ(own.GetBackgroundColor(), 0x0000FFu);
    TL_Track::SetDefaultBackgroundColor(0x112233);
    EXPECT_EQ(plain.GetBackgroundColor(), 0x112233u) << "a later default shows";
    plain.SetBackgroundColor(0x445566);
    EXPECT_EQ(plain.GetBackgroundColor(), 0x445566u);
    // Giving up its own colour brings back the default in force now, 0x112233, and not the one
    // that was set when the track was built.
    own.ResetBackgroundColor();
    EXPECT_EQ(own.GetBackgroundColor(), 0x112233u);
}

TEST(TimelineMapper, FramesAndCells)
{
    struct Case
    {
        int perCell;
        int frame;
        int cell;
        int ceiling;
        int firstOfCell;
        int lastOfCell;
    };
    // With 3 frames per cell, frame 7 falls in cell 2, which spans frames 6 to 8, and rounding up
    // gives cell 3. Frame 6 starts a cell, so both roundings give 2. Counts of 0 and -4 must act
    // like 1, where cell and frame numbers are equal.
    const Case cases[] = {
        {3, 7, 2, 3, 6, 8},
        {3, 6, 2, 2, 6, 8},
        {3, 0, 0, 0, 0, 2},
        {1, 7, 7, 7, 7, 7},
        // At least one frame per cell: no division by zero.
        {0, 7, 7, 7, 7, 7},
        {-4, 5, 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        TL_TimelineMapper mapper;
        mapper.SetFramesPerCell(c.perCell);
        const TL_IndexMapper& mapping = mapper;
        EXPECT_EQ(mapping.GetMappedIndex(c.frame), c.cell) << c.perCell << " per cell, frame " << c.frame;
        EXPECT_EQ(mapping.GetMappedIndexCeil(c.frame), c.ceiling) << c.perCell << " per cell, frame " << c.frame;
        EXPECT_EQ(mapping.GetReverseMappedIndex(c.cell), c.firstOfCell) << c.perCell << " per cell, cell " << c.cell;
        EXPECT_EQ(mapping.GetMappedFrame(c.cell), c.lastOfCell) << c.perCell << " per cell, cell " << c.cell;
    }
}

TEST(TimelineFrameTypeCursor, ClassifiesEachFrameOfACurve)
{
    struct Case
    {
        const char* what;
        std::vector<Key> keys;
        int firstFrame;
        const char* expected;
    };
    // In the expected text, 2 is a frame with a key, 1 a frame between two keys and 0 any other
    // frame. Keys at 1 and 4 give 021120 from frame 0; if the key at 1 is constant, frames 2 and 3
    // are held and become 0. Starting at frame 2 gives the same classification without the first
    // two digits.
    const Case cases[] = {
        {"no keys", {}, 0, "000000"},
        {"a key on the first frame", {{0, false}}, 0, "200000"},
        {"keys between", {{1, false}, {4, false}}, 0, "021120"},
        {"held after a constant key", {{1, true}, {4, false}}, 0, "020020"},
        {"held after the last key", {{1, false}, {2, false}}, 0, "022000"},
        {"started between two keys", {{1, false}, {4, false}}, 2, "1120"},
        {"started on the last key", {{1, false}, {3, false}}, 3, "2000"},
        {"started after every key", {{1, false}, {3, false}}, 5, "000"},
        {"before the first key", {{3, false}}, 0, "00020"},
    };
    for (const Case& c : cases) {
        const auto curve = CurveWith(c.keys);
        TL_FrameTypeCursor2D cursor(curve.get(), c.firstFrame);
        const std::string expected = c.expected;
        // The length of the expected text also sets how many frames are walked.
        EXPECT_EQ(Show(Walk(cursor, int(expected.size()))), expected) << c.what;
    }
    TL_FrameTypeCursor2D none(nullptr, 0);
    EXPECT_EQ(Show(Walk(none, 3)), "000") << "no curve";
}

TEST(TimelineFrameTypeCursor, OnlyPointsLockedInTimeAreKeysOfAPath)
{
    C3DInterpolation path;
    struct Point
    {
        double frame;
        bool locked;
        bool constant;
    };
    // The unlocked points at 0, 2 and 5 must not count as keys. The locked ones at 1, 4 and 6 give
    // the 2s. Frames 2 and 3 lie between keys and are 1, while frame 5 is 0 because the point at 4
    // is constant.
    for (const Point p : {Point {0, false, false}, Point {1, true, false}, Point {2, false, false},
             Point {4, true, true}, Point {5, false, false}, Point {6, true, false}}) {
        auto point = std::make_unique<C3DFunctionPoint>(false, p.locked);
        point->m_frame = p.frame;
        point->m_constant = p.constant;
        path.GetPointList().push_back(std::move(point));
    }
    TL_FrameTypeCursor3D cursor(&path, 0);
    EXPECT_EQ(Show(Walk(cursor, 9)), "021120200");
    TL_FrameTypeCursor3D later(&path, 3);
    EXPECT_EQ(Show(Walk(later, 5)), "12020");
}

TEST(TimelineFrameTypeCursor, ChildPegKeysCountInTheParentsTime)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    auto* parent = AS_PegLevelObj::BuildLevel(UT_String(u"Parent"), scene->GetNextLevelId());
    scene->AddLevel(parent);
    auto* child = AS_PegLevelObj::BuildLevel(UT_String(u"Child"), scene->GetNextLevelId());
    scene->AddLevel(child);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    ASSERT_TRUE(order->ChangeParent(
        order->GetIdxFromLevelId(child->GetLevelId()), order->GetIdxFromLevelId(parent->GetLevelId())));
    // Shifts the child's time against the parent's, so that child frame 3 falls on parent frame 2
    // + 3 = 5.
    child->SetStartFrame(2);
    TL_FrameTypeChildPegCursor before(order, parent);
    // Walked before the rotation key exists, to serve as a baseline. The expected result then
    // differs from it in slot 5 alone, whatever an unkeyed child gives by itself.
    const FrameTypes unkeyed = Walk(before, 8);

    CFunctionBase* rotation = child->GetPegRotationAngle();
    ASSERT_NE(rotation, nullptr);
    rotation->AddPoint(false, false, 3, 45.0, false);
    TL_FrameTypeChildPegCursor cursor(order, parent);
    FrameTypes expected = unkeyed;
    expected[5] = TL_PegSymbol::kKey;
    EXPECT_EQ(Show(Walk(cursor, 8)), Show(expected)) << "the child's frame 3 is the parent's frame 5";

    TL_FrameTypeChildPegCursor leaf(order, child);
    EXPECT_EQ(Show(Walk(leaf, 3)), "000") << "no peg below";
    TL_FrameTypeChildPegCursor nothing(nullptr, parent);
    EXPECT_EQ(Show(Walk(nothing, 2)), "00");
}

namespace {

// A window implementation that records which key images are asked for.
class BitmapRecorder : public tltest::RecordingImplementation
{
public:
    // Notes the requested image and supplies none, so the test sees the symbol's choice of image
    // without any bitmap being loaded.
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined id) override
    {
        m_asked.push_back(id);
        return nullptr;
    }
    std::vector<int> m_asked;
};

class SymbolPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
};

} // namespace

TEST(TimelineSymbols, PegSymbolDrawsTheKeyImageOfItsOwnKeysOnly)
{
    using P = TL_PegSymbol;
    struct Case
    {
        P symbol;
        bool selected;
        bool enabled;
        std::vector<int> expected;
    };
    const std::vector<int> none;
    // A key in any of the first three arguments asks for one image, while a key in the fourth
    // alone asks for none. Selection picks the dark image, but the third case is both selected and
    // disabled and must get the light one.
    const Case cases[] = {
        {P(P::kKey, P::kNoKey, P::kNoKey, P::kNoKey), false, true, {TL_BitmapImplementation::kSimpleKeyFrame}},
        {P(P::kNoKey, P::kKey, P::kNoKey, P::kNoKey), true, true, {TL_BitmapImplementation::kSimpleKeyFrameDark}},
        {P(P::kNoKey, P::kNoKey, P::kKey, P::kNoKey), true, false, {TL_BitmapImplementation::kSimpleKeyFrameLight}},
        {P(P::kNoKey, P::kNoKey, P::kNoKey, P::kKey), false, true, none},
        {P(P::kInterpolated, P::kInterpolated, P::kInterpolated, P::kKey), false, true, none},
    };
    guttest::Application();
    for (const Case& c : cases) {
        auto* recorder = new BitmapRecorder;
        SymbolPane pane;
        pane.SetImplementation(recorder);
        P symbol(c.symbol);
        symbol.SetSelectMode(c.selected);
        symbol.SetEnabledMode(c.enabled);
        const P copy(symbol);
        EXPECT_EQ(copy.IsSelected(), c.selected);
        EXPECT_EQ(copy.GetScaleType(), c.symbol.GetScaleType());
        // The symbol gets its key images through its window, so without this link the recorder
        // would see no request.
        symbol.SetBasicWindow(&pane);
        tltest::Canvas canvas(20, 20);
        symbol.Draw(&canvas.Toolbox(), 0, 0, 0, 0, 12, 19);
        EXPECT_EQ(recorder->m_asked, c.expected) << &c - cases;
    }
}

TEST(TimelineSymbols, MarksAreDrawnInTheirCell)
{
    guttest::Application();
    const uint32_t white = 0xFFFFFF;
    {
        // A repeated drawing: a line through the middle, off both sides.
        tltest::Canvas canvas(40, 30);
        TL_DrawingSymbol repeat(TL_DrawingSymbol::kRepeatedDrawing);
        repeat.SetPosition(10, 0);
        // Position and offset add up: the cell starts at x 10 + 0 and y 0 + 5. It is 12 wide and
        // 20 tall, so the line runs at y 5 + 10 = 15 from x 11 to 20, which makes the 10 pixels
        // counted below.
        repeat.Draw(&canvas.Toolbox(), 0, 5, 0, 0, 12, 20);
        EXPECT_EQ(canvas.At(10, 15), white) << "left edge of the cell";
        EXPECT_NE(canvas.At(11, 15), white);
        EXPECT_NE(canvas.At(20, 15), white);
        EXPECT_EQ(canvas.At(21, 15), white) << "right edge of the cell";
        EXPECT_EQ(canvas.CountNot(white), 10);
    }
    {
        tltest::Canvas canvas(40, 30);
        TL_DrawingSymbol none;
        none.Draw(&canvas.Toolbox(), 0, 0, 0, 0, 12, 20);
        for (int type = 0; type <= 5; ++type) {
            TL_ExposureSymbol bracket {TL_ExposureSymbol::SymbolType(type)};
            bracket.Draw(&canvas.Toolbox(), 0, 0, 0, 0, 12, 20);
        }
        EXPECT_EQ(canvas.CountNot(white), 0) << "no drawing, and hidden brackets";
    }
    {
        tltest::Canvas canvas(40, 30);
        TL_KeyFrameSymbol key;
        // The mark is 8 by 7 pixels, centred in the 12 by 20 cell: columns 2 to 9 and rows 6 to
        // 12. The four checks take two of its corners and two pixels just outside.
        key.Draw(&canvas.Toolbox(), 0, 0, 0, 0, 12, 20);
        EXPECT_EQ(canvas.At(2, 6), 0u);
        EXPECT_EQ(canvas.At(9, 12), 0u);
        EXPECT_EQ(canvas.At(10, 12), white);
        EXPECT_EQ(canvas.At(2, 13), white);
        EXPECT_EQ(canvas.CountNot(white), 8 * 7);
    }
}
