/*
 * Checks how the timeline's rows answer mouse gestures, report what they allow and paint
 * themselves. Rows are built directly with null collaborators where possible, then driven through
 * drags and drops, and their frames, durations and ghosts are read back. The drawing tests paint a
 * row onto a small canvas or image and sample single pixels, so their coordinates follow from a
 * cell width of 10 and a row pitch of 19. Many tests run a table of cases and print the case's
 * index on failure. Each test that builds a row calls guttest::Application() first.
 */
#include "GUT_RenameLineEdit.h"
#include "GUT_TestApp.h"
#include "TL_BasicWindow.h"
#include "TL_BasicWindowQT.h"
#include "TL_Bitmap.h"
#include "TL_CameraLayer.h"
#include "TL_EffectLayer.h"
#include "TL_EffectPrmLayer.h"
#include "TL_ElementLayer.h"
#include "TL_ExposureSymbol.h"
#include "TL_GraphicToolbox.h"
#include "TL_MediaLayer.h"
#include "TL_PegLayer.h"
#include "TL_PegSymbol.h"
#include "TL_QTWindowWidget.h"
#include "TL_SoundLayer.h"
#include "TL_TestCanvas.h"
#include "TL_TimelineMapper.h"
#include "TL_WebQuibLayerList.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// Red goes in the lowest byte, green in the next and blue in the third, so LyRgb(80, 120, 200) is
// 0xC87850. Channels must stay within 0 to 255, because nothing is masked and a larger value would
// spill into the next channel.
constexpr uint32_t LyRgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

constexpr uint32_t kLyBar = LyRgb(80, 120, 200);
constexpr uint32_t kLyWhite = LyRgb(255, 255, 255);
constexpr uint32_t kLyBlack = LyRgb(0, 0, 0);

PL_Keyboard::Flags LyKeys(bool loop)
{
    // The command key is the toolkit's control modifier.
    return PL_Keyboard::Flags(loop ? int(Qt::ControlModifier) : 0);
}

enum class LyKind
{
    Element,
    Peg,
    Camera,
    Sound,
    Media,
    Effect,
    EffectPrm,
};

// The duration reaches only the peg and effect constructors; the other kinds ignore it. The bar
// covers frames first to first + count - 1, so (10, 8) gives frames 10 to 17, and a count of 0
// gives a row without a bar.
std::unique_ptr<TL_Layer> LyMakeRow(LyKind kind, int first, int count, int duration = 0)
{
    const UT_String name("row");
    const UT_String note;
    switch (kind) {
    case LyKind::Element:
        return std::make_unique<TL_ElementLayer>(nullptr, nullptr, name, 1, true, false, false, true, first, count, 0,
            kLyBar, false, 0, false, false, false, note);
    case LyKind::Peg:
        return std::make_unique<TL_PegLayer>(nullptr, name, 1, true, false, false, true, first, count, 0, kLyBar, false,
            0, note, false, false, duration, nullptr);
    case LyKind::Camera:
        return std::make_unique<TL_CameraLayer>(
            nullptr, name, 1, true, false, false, true, first, count, 0, kLyBar, false, 0, note, false, false, nullptr);
    case LyKind::Sound:
        return std::make_unique<TL_SoundLayer>(nullptr, name, 1, true, false, false, true, first, count, 0, kLyBar,
            false, 0, note, false, nullptr, nullptr);
    case LyKind::Media:
        return std::make_unique<TL_MediaLayer>(
            nullptr, name, 1, true, false, false, true, first, count, 0, kLyBar, false, 0, note, false, false);
    case LyKind::Effect:
        return std::make_unique<TL_EffectLayer>(nullptr, name, 1, true, false, false, true, first, count, 0, kLyBar,
            false, 0, note, false, nullptr, duration, false, false);
    case LyKind::EffectPrm:
        return std::make_unique<TL_EffectPrmLayer>(
            nullptr, name, 1, true, false, false, true, first, count, 0, kLyBar, false, 0, note, false, false, nullptr);
    }
    // Each enumerator returns from the switch, so only a value outside LyKind gets here.
    return nullptr;
}

// Only pegs and effects carry a duration. The peg is tried with a pointer cast, which yields null
// on a mismatch; the effect uses a reference cast, so a row of another kind throws std::bad_cast
// instead of returning a made-up number.
int LyDurationOf(TL_Layer& row)
{
    if (auto* peg = dynamic_cast<TL_PegLayer*>(&row))
        return peg->GetPegDuration();
    return dynamic_cast<TL_EffectLayer&>(row).GetEffectDuration();
}

} // namespace

// Each case starts a gesture so that a ghost exists, drops it, then reads the duration, the track
// length and the ghost. The bars begin at frame 10 and are 8 frames long, so a duration of 8 spans
// the whole bar and a duration of 4 means it already repeats.
TEST(TimelineLayer, DropsOfStretchesAndHandlesSetTheDuration)
{
    enum Op
    {
        End,
        Start,
        Handle
    };
    struct Case
    {
        LyKind kind;
        int duration;
        int count;
        Op op;
        // An offset within the bar. For End and Handle it counts from the first frame, so 11 means
        // 12 frames. For Start it counts back from the last frame: with the bar ending at 17, -11
        // puts the new start at frame 6, which again makes 12 frames.
        int argument;
        bool loop;
        int expectedDuration;
        // Stays at 8 for the stretches, since those drops change the row's duration and leave its
        // track length alone. Only the handle dropped past the bar's end changes it, from 8 to 12.
        int expectedCount;
    };
    // Two cases worth tracing are the effects stretched from the start. Dropping at -9 makes 10
    // frames, 2 more than before, so the duration goes from 4 to 6. Dropping at 0 leaves 1 frame,
    // 7 fewer, so 3 would become -4 and is raised to the minimum of 2.
    const Case cases[] = {
        // Without loop mode a duration that spans the bar follows its length.
        {LyKind::Peg, 8, 8, End, 11, false, 12, 8},
        {LyKind::Effect, 8, 8, End, 11, false, 12, 8},
        // Loop mode keeps the duration, capped at the new length.
        {LyKind::Peg, 8, 8, End, 11, true, 8, 8},
        {LyKind::Peg, 8, 8, End, 3, true, 4, 8},
        // A bar that already loops keeps its run even without the key.
        {LyKind::Peg, 4, 8, End, 11, false, 4, 8},
        // Never below 2.
        {LyKind::Peg, 8, 8, End, 0, false, 2, 8},
        {LyKind::Effect, 8, 8, End, 0, true, 2, 8},
        {LyKind::Effect, 3, 8, Start, 0, false, 2, 8},
        // From the start: loop mode caps a peg; an effect always shifts.
        {LyKind::Peg, 8, 8, Start, -11, false, 12, 8},
        {LyKind::Peg, 4, 8, Start, -9, true, 4, 8},
        {LyKind::Effect, 4, 8, Start, -9, true, 6, 8},
        // The handle beyond the bar lengthens it; inside it keeps it.
        {LyKind::Effect, 4, 8, Handle, 11, false, 12, 12},
        {LyKind::Effect, 4, 8, Handle, 2, false, 3, 8},
    };
    guttest::Application();
    for (const Case& c : cases) {
        const auto row = LyMakeRow(c.kind, 10, c.count, c.duration);
        if (c.op == Handle)
            row->DragHandle(c.argument, LyKeys(c.loop));
        else
            row->DragStretchBarFromEnd(c.count + 2, LyKeys(c.loop));
        // Without this the check for a cleared ghost at the end could pass on a row that never had
        // one.
        ASSERT_NE(row->GetGhostNumberOfFrames(), 0);
        if (c.op == End)
            row->DropStretchBarFromEnd(c.argument, LyKeys(c.loop));
        else if (c.op == Start)
            row->DropStretchBarFromStart(c.argument, LyKeys(c.loop));
        else
            row->DropHandle(c.argument, LyKeys(c.loop));
        // The index is the distance of c from the start of the array, which works only because the
        // loop binds c by reference. A copy would have an unrelated address.
        const int index = int(&c - cases);
        EXPECT_EQ(LyDurationOf(*row), c.expectedDuration) << index;
        EXPECT_EQ(row->GetTrack().GetNumberOfFrames(), c.expectedCount) << index;
        EXPECT_EQ(row->GetTrack().GetExposureNumberOfFrames(), c.expectedCount) << index;
        EXPECT_EQ(row->GetGhostNumberOfFrames(), 0) << "a drop clears the ghost " << index;
    }
}

// Only drags are made here, with no drop, so the ghost stays readable. Its colour tells the
// gestures apart: navy for the handle, green when a peg or effect keeps its duration and will
// repeat, and orange otherwise.
TEST(TimelineLayer, GhostsOfDragsStretchesAndHandles)
{
    enum Op
    {
        Bar,
        BarWithCells,
        StretchStart,
        StretchEnd,
        Handle
    };
    struct Case
    {
        LyKind kind;
        int duration;
        Op op;
        bool loop;
        int first;
        int count;
        uint32_t colour;
    };
    constexpr uint32_t orange = LyRgb(221, 148, 0);
    constexpr uint32_t green = LyRgb(0, 128, 0);
    constexpr uint32_t navy = LyRgb(0, 0, 128);
    // Every bar: frames 10 to 17.
    const Case cases[] = {
        {LyKind::Element, 0, Bar, false, 18, 8, orange},
        {LyKind::Element, 0, BarWithCells, false, 18, 3, orange},
        {LyKind::Element, 0, StretchStart, false, 14, 4, orange},
        {LyKind::Element, 0, StretchEnd, true, 10, 12, orange},
        {LyKind::Element, 0, Handle, false, 10, 6, navy},
        {LyKind::Peg, 8, StretchEnd, false, 10, 12, orange},
        {LyKind::Peg, 8, StretchEnd, true, 10, 12, green},
        {LyKind::Peg, 4, StretchEnd, false, 10, 12, green},
        {LyKind::Peg, 8, StretchStart, true, 14, 4, green},
        {LyKind::Effect, 8, StretchStart, true, 14, 4, orange},
        {LyKind::Effect, 4, StretchEnd, false, 10, 12, green},
    };
    guttest::Application();
    for (const Case& c : cases) {
        const auto row = LyMakeRow(c.kind, 10, 8, c.duration);
        switch (c.op) {
        case Bar:
            // The first argument is where the bar was grabbed and the second is the frame under
            // the pointer, so the ghost starts at 20 - 2 = 18 and keeps the bar's 8 frames.
            row->DragBar(2, 20, TL_CellsSelection(), LyKeys(c.loop));
            break;
        case BarWithCells:
            // With cells selected the ghost takes the selection's length, 3 frames, instead of the
            // bar's 8. It still starts at 20 - 2 = 18.
            row->DragBar(2, 20, TL_CellsSelection(12, 3), LyKeys(c.loop));
            break;
        case StretchStart:
            // The offset counts back from the last frame: 17 - 3 = 14, leaving the 4 frames 14 to
            // 17.
            row->DragStretchBarFromStart(-3, LyKeys(c.loop));
            break;
        case StretchEnd:
            row->DragStretchBarFromEnd(11, LyKeys(c.loop));
            break;
        case Handle:
            row->DragHandle(5, LyKeys(c.loop));
            break;
        }
        const int index = int(&c - cases);
        EXPECT_EQ(row->GetGhostFirstFrame(), c.first) << index;
        EXPECT_EQ(row->GetGhostNumberOfFrames(), c.count) << index;
        EXPECT_EQ(row->GetGhostColor(), c.colour) << index;
    }
}

// The bar ends at 10 + 8 - 1 = 17. Dragged from its first frame to frame 30, its ghost ends at 30
// + 8 - 1 = 37, and that counts only when the argument is true. Cancelling the ghost brings the
// answer back to 17.
TEST(TimelineLayer, MaximumFrameCountsTheGhostOnlyWhenAsked)
{
    guttest::Application();
    const auto row = LyMakeRow(LyKind::Element, 10, 8);
    EXPECT_EQ(row->GetMaximumFrame(true), 17);
    row->DragBar(0, 30, TL_CellsSelection(), LyKeys(false));
    EXPECT_EQ(row->GetMaximumFrame(false), 17);
    EXPECT_EQ(row->GetMaximumFrame(true), 37);
    row->CancelGhostSelection();
    EXPECT_EQ(row->GetMaximumFrame(true), 17);
}

TEST(TimelineLayer, KindsAnswerWhatTheyAllow)
{
    struct Case
    {
        LyKind kind;
        bool parent;
        bool child;
        bool stretch;
        // The kinds that can be stretched need at least 2 frames, in line with the lower limit on
        // durations; the others may shrink to 1.
        int minimum;
        bool moveable;
        bool special;
    };
    const Case cases[] = {
        {LyKind::Element, true, true, false, 1, true, false},
        {LyKind::Peg, true, true, true, 2, true, false},
        {LyKind::Camera, false, true, true, 2, true, false},
        {LyKind::Sound, false, false, false, 1, true, false},
        {LyKind::Media, false, true, false, 1, true, false},
        {LyKind::Effect, true, true, true, 2, true, false},
        {LyKind::EffectPrm, true, true, false, 1, false, true},
    };
    guttest::Application();
    for (const Case& c : cases) {
        const auto row = LyMakeRow(c.kind, 0, 5, 3);
        const int index = int(&c - cases);
        EXPECT_EQ(row->CanBeParent(), c.parent) << index;
        EXPECT_EQ(row->CanBeChild(), c.child) << index;
        EXPECT_EQ(row->CanStretchBarFromStart(), c.stretch) << index;
        EXPECT_EQ(row->CanStretchBarFromEnd(), c.stretch) << index;
        EXPECT_EQ(row->GetMinimumNumberOfFrames(), c.minimum) << index;
        EXPECT_EQ(row->IsMoveable(), c.moveable) << index;
        EXPECT_EQ(row->IsSpecial(), c.special) << index;
        EXPECT_EQ(row->CanShowImplicitPeg(), c.kind == LyKind::Element) << index;
        // An empty selection gives nothing to drag, whatever the kind. A selection of one cell is
        // enough, even for the parameter row that reports itself as not moveable.
        EXPECT_FALSE(row->CanDragBar(TL_CellsSelection())) << index;
        EXPECT_TRUE(row->CanDragBar(TL_CellsSelection(1, 1))) << index;
    }
    const auto effect = LyMakeRow(LyKind::Effect, 0, 5, 3);
    // The bar starts at frame 0 and its first run covers frames 0 to 2, so the handle sits on
    // frame 3. A peg with the same duration answers -1, meaning it has no handle.
    EXPECT_EQ(effect->GetHandleFrame(), 3) << "effect bars offer a duration handle";
    EXPECT_EQ(LyMakeRow(LyKind::Peg, 0, 5, 3)->GetHandleFrame(), -1);
}

TEST(TimelineLayer, SharedSymbolCatalogues)
{
    // The arguments are the states for motion, rotation and skew, scale and child pegs, in that
    // order, with 0 for no key, 1 for interpolated and 2 for a key. The pointers themselves are
    // compared below: equal states must give the same object and different states another one.
    const TL_PegSymbol* symbol = TL_PegLayer::GetKeyFrameSymbol(2, 1, 0, 1);
    EXPECT_EQ(symbol->GetMotionType(), TL_PegSymbol::kKey);
    EXPECT_EQ(symbol->GetRotationAndSkewType(), TL_PegSymbol::kInterpolated);
    EXPECT_EQ(symbol->GetScaleType(), TL_PegSymbol::kNoKey);
    EXPECT_EQ(symbol->GetChildPegsType(), TL_PegSymbol::kInterpolated);
    EXPECT_EQ(symbol, TL_PegLayer::GetKeyFrameSymbol(2, 1, 0, 1)) << "one shared instance";
    EXPECT_NE(symbol, TL_PegLayer::GetKeyFrameSymbol(2, 1, 0, 0));
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(TL_ElementLayer::GetExposureSymbol(type)->GetSymbolType(), type);
    // Types 0 to 4 have a symbol and the first value past them gives null, so a caller with an
    // unchecked type must test the result.
    EXPECT_EQ(TL_ElementLayer::GetExposureSymbol(5), nullptr);
    EXPECT_EQ(TL_EffectLayer::GetKeyFrameSymbol(), TL_EffectLayer::GetKeyFrameSymbol());
}

TEST(TimelineLayer, ExpanderFollowsChildrenAndCollapse)
{
    guttest::Application();
    const auto row = LyMakeRow(LyKind::Element, 0, 5);
    row->SetSize(200, TL_Layer::GetLayerHeight());
    // Held by reference, so the later reads of its state and position see what the row's setters
    // have changed.
    const TL_CollapseExpandControl& expander = row->GetExpander();
    // Six pixels in from the corner lies within the control, and the same point is hit before and
    // after children are set, so only the row's state can change the answer. Moving 13 pixels
    // further right leaves the control.
    const int ex = expander.GetPositionX() + 6;
    const int ey = expander.GetPositionY() + 6;
    EXPECT_FALSE(row->HasChild());
    EXPECT_FALSE(row->TestCollapseControlHit(ex, ey)) << "no expander without children";
    row->SetHasChildsAndCollapsed(true, true, false, true);
    EXPECT_TRUE(row->IsCollapsed());
    EXPECT_EQ(expander.GetChildState(), TL_CollapseExpandControl::kNoChildElements);
    EXPECT_TRUE(row->TestCollapseControlHit(ex, ey));
    EXPECT_FALSE(row->TestCollapseControlHit(ex + 13, ey));
    row->SetHasChildsAndCollapsed(true, false, true, false);
    EXPECT_FALSE(row->IsCollapsed());
    EXPECT_EQ(expander.GetChildState(), TL_CollapseExpandControl::kHideChildren);
    // Copied as a number before the depth changes, because the control itself moves. The expected
    // 40 pixels are two levels of 20, so the row counts as starting at depth 1.
    const int deeperX = expander.GetPositionX();
    row->SetDepth(3);
    EXPECT_EQ(row->GetExpander().GetPositionX(), deeperX + 40) << "20 pixels a level";
}

// The cases fix which state wins when several are set. Selected beats child-selected and excluded,
// and turns green when the row is also current; current without selected gives white even on an
// excluded row. Exclusion shows only on the child-selected fill, where it adds 32 to each channel
// up to 255: (156, 224, 165) becomes (188, 255, 197).
TEST(TimelineLayer, NameAreaColoursByState)
{
    struct Case
    {
        bool selected;
        bool current;
        bool childSelected;
        bool excluded;
        bool locked;
        uint32_t fill;
    };
    const Case cases[] = {
        {true, true, false, true, true, LyRgb(0, 128, 0)},
        {true, false, true, true, false, LyRgb(128, 128, 0)},
        {false, true, false, true, true, kLyWhite},
        {false, false, true, false, false, LyRgb(156, 224, 165)},
        {false, false, true, true, true, LyRgb(188, 255, 197)},
    };
    guttest::Application();
    for (const Case& c : cases) {
        const auto row = LyMakeRow(LyKind::Element, 0, 5);
        // Wide letters, together with the alignment set below, put plenty of text pixels in the
        // scanned columns 120 to 197 and leave column 100 free for reading the fill.
        row->SetName(UT_String("WWWWWWWW"));
        row->SetSize(200, TL_Layer::GetLayerHeight());
        row->SetSelectedMode(c.selected);
        row->SetCurrentMode(c.current);
        row->SetChildSelectedMode(c.childSelected);
        row->SetExcluded(c.excluded);
        row->SetLock(c.locked);
        row->SetNameAlignment(2);
        tltest::Canvas canvas(200, 19);
        row->Draw(&canvas.Toolbox(), 0, 0, 0, 0, 200, 19);
        const int index = int(&c - cases);
        EXPECT_EQ(canvas.At(100, 9), c.fill) << index;
        EXPECT_EQ(canvas.At(100, 18), kLyBlack) << "the line under the row " << index;
        int red = 0;
        for (int x = 120; x < 198; ++x)
            for (int y = 2; y < 17; ++y) {
                const uint32_t p = canvas.At(x, y);
                // Adds 1 for each mostly red pixel, with loose limits so that softened text edges
                // can count too. No fill in the table qualifies: only white has red above 200, and
                // its green is far over the limit.
                red += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 120 && ((p >> 16) & 0xFF) < 120;
            }
        EXPECT_EQ(red > 0, c.locked) << "a locked row's name is red " << index;
    }
}

namespace {

// A fresh white canvas and mapper for one drawing, so that nothing from an earlier shot shows
// through. At a cell width of 10 the 200 pixels hold cells 0 to 19.
struct LyTrackShot
{
    tltest::Canvas canvas {200, 19};
    TL_TimelineMapper mapper;
};

} // namespace

TEST(TimelineLayerTrack, BarEdgesAreOpenWhereTheVisibleCellsCutIt)
{
    struct Case
    {
        int first;
        int count;
        bool leftClosed;
        bool rightClosed;
    };
    // Cell width 10, visible cells 3 to 6 (pixels 30 to 69).
    const Case cases[] = {
        {3, 4, true, true},
        {0, 10, false, false},
        {0, 5, false, true},
        {5, 10, true, false},
    };
    guttest::Application();
    const uint32_t light = TL_GraphicToolbox::CreateLighterColor(kLyBar);
    const uint32_t dark = TL_GraphicToolbox::CreateDarkerColor(kLyBar);
    for (const Case& c : cases) {
        const auto row = LyMakeRow(LyKind::Camera, c.first, c.count);
        LyTrackShot shot;
        row->DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), false, 3, 4, shot.mapper);
        // The outermost columns of the part that is drawn, after clipping to cells 3 to 6. For
        // frames 5 to 14, left is 50 and right is min(15, 7) * 10 - 1 = 69. A true end of the bar
        // shows a light left or dark right edge, while a cut one shows the plain bar colour.
        const int left = std::max(c.first, 3) * 10;
        const int right = std::min(c.first + c.count, 7) * 10 - 1;
        const int index = int(&c - cases);
        EXPECT_EQ(shot.canvas.At(left, 9), c.leftClosed ? light : kLyBar) << index;
        EXPECT_EQ(shot.canvas.At(right, 9), c.rightClosed ? dark : kLyBar) << index;
        EXPECT_EQ(shot.canvas.At(left - 1, 9), kLyWhite) << "nothing outside the cut " << index;
    }
}

TEST(TimelineLayerTrack, EmptyTracksDrawNothing)
{
    guttest::Application();
    for (const LyKind kind : {LyKind::Element, LyKind::Peg, LyKind::Camera, LyKind::Sound, LyKind::Media,
             LyKind::Effect, LyKind::EffectPrm}) {
        // No frames, but a duration of 4 for the kinds that take one, and the ghost flag is set
        // when drawing. Neither may leave a pixel behind when there is no bar and no drag.
        const auto row = LyMakeRow(kind, 0, 0, 4);
        LyTrackShot shot;
        row->DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), true, 0, 20, shot.mapper);
        EXPECT_EQ(shot.canvas.CountNot(kLyWhite), 0) << int(kind);
    }
}

TEST(TimelineLayerTrack, PegRepeatsMarkEveryRunAfterTheFirst)
{
    guttest::Application();
    // Frames 0 to 9 with a run of 4: repeats start at cells 4 and 8.
    const auto row = LyMakeRow(LyKind::Peg, 0, 10, 4);
    LyTrackShot shot;
    row->DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), false, 0, 20, shot.mapper);
    const uint32_t light = TL_GraphicToolbox::CreateLighterColor(kLyBar);
    EXPECT_EQ(shot.canvas.At(25, 9), kLyBar) << "the first run is the plain bar";
    EXPECT_EQ(shot.canvas.At(45, 9), light);
    EXPECT_EQ(shot.canvas.At(40, 9), kLyBlack);
    EXPECT_EQ(shot.canvas.At(80, 9), kLyBlack);
    // Pixel 70 begins cell 7, still inside the second run of cells 4 to 7, so it has no black
    // line, unlike pixels 40 and 80 where runs begin.
    EXPECT_EQ(shot.canvas.At(70, 9), light) << "no line inside a run";
    EXPECT_EQ(shot.canvas.At(45, 0), light) << "the bar's top edge stays";
}

TEST(TimelineLayerTrack, ElementRowDrawsItsExposureRunsAndSelectedCells)
{
    guttest::Application();
    const auto row = LyMakeRow(LyKind::Element, 0, 6);
    // The second argument is a length, not an end frame: these boxes cover cells 0 to 1 and 3 to
    // 5, which leaves cell 2 empty.
    row->GetTrack().AddBackgroundBox(0, 2);
    row->GetTrack().AddBackgroundBox(3, 3);
    {
        LyTrackShot shot;
        row->DrawTrack(
            &shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), false, 0, 20, shot.mapper);
        EXPECT_EQ(shot.canvas.At(15, 9), LyRgb(128, 128, 0)) << "a run in the alternate exposure colour";
        EXPECT_EQ(shot.canvas.At(25, 9), kLyWhite) << "the empty cell between runs";
        EXPECT_EQ(shot.canvas.At(45, 9), LyRgb(128, 128, 0));
    }
    {
        LyTrackShot shot;
        // Cells 4 and 5 are selected. Cell 3 belongs to the same run but keeps the exposure
        // colour, and pixel 49, the last column of cell 4, is the white separator.
        row->DrawTrack(
            &shot.canvas.Toolbox(), nullptr, 0, 0, 10, true, TL_CellsSelection(4, 2), false, 0, 20, shot.mapper);
        EXPECT_EQ(shot.canvas.At(35, 9), LyRgb(0, 128, 0)) << "a selected row in the exposure colour";
        EXPECT_EQ(shot.canvas.At(45, 9), LyRgb(100, 100, 100)) << "the selected cells";
        EXPECT_EQ(shot.canvas.At(49, 9), kLyWhite) << "the line between selected cells";
    }
    {
        LyTrackShot shot;
        // The row is selected but the cell selection is empty, which stands for the whole row. The
        // marks run near the top and bottom edges, at heights 1 and 17.
        row->DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, true, TL_CellsSelection(), false, 0, 20, shot.mapper);
        EXPECT_EQ(shot.canvas.At(35, 1), kLyBlack) << "a whole-row selection's marks";
        EXPECT_EQ(shot.canvas.At(35, 17), kLyBlack);
    }
}

TEST(TimelineLayerTrack, GhostCoversItsFrames)
{
    guttest::Application();
    const auto row = LyMakeRow(LyKind::Media, 0, 4);
    // Grabbed at its first frame and moved to frame 6, the 4-frame bar has its ghost on cells 6 to
    // 9, pixels 60 to 99. Nothing is dropped, so the second drawing below differs from the first
    // only in asking for the ghost.
    row->DragBar(0, 6, TL_CellsSelection(), LyKeys(false));
    LyTrackShot shot;
    row->DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), false, 0, 20, shot.mapper);
    EXPECT_EQ(shot.canvas.At(75, 9), kLyWhite) << "not asked for";
    row->DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), true, 0, 20, shot.mapper);
    EXPECT_EQ(shot.canvas.At(65, 9), LyRgb(221, 148, 0));
    EXPECT_EQ(shot.canvas.At(95, 9), LyRgb(221, 148, 0));
    EXPECT_EQ(shot.canvas.At(105, 9), kLyWhite);
}

// Stacks the kinds in the order of the array, so the checks find a row by its index times 19.
// Changing the array means changing those indexes as well.
TEST(TimelineLayerTrack, ScreenshotOfEveryKind)
{
    guttest::Application();
    const LyKind kinds[] = {
        LyKind::Element, LyKind::Peg, LyKind::Camera, LyKind::Sound, LyKind::Media, LyKind::Effect, LyKind::EffectPrm};
    QImage image(200, 19 * 7, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TL_GraphicToolbox toolbox(&painter, nullptr);
        TL_TimelineMapper mapper;
        int y = 0;
        for (const LyKind kind : kinds) {
            const auto row = LyMakeRow(kind, 2, 14, 5);
            // Cells 2 to 4 and 6 to 11 are filled, so cell 5 is the gap sampled at pixel 55. The
            // peg and effect have runs of 5, which makes the first run cells 2 to 6 and the next
            // one start at cell 7.
            row->GetTrack().AddBackgroundBox(2, 3);
            row->GetTrack().AddBackgroundBox(6, 6);
            row->SetSelectedMode(kind == LyKind::Effect);
            // The same selection of cells 5 to 9 is passed for each kind, but only the effect row
            // is marked selected. That is why cell 5 stays white on the element row and is black
            // on the effect row.
            row->DrawTrack(
                &toolbox, nullptr, 0, y, 10, row->IsSelected(), TL_CellsSelection(5, 5), true, 0, 20, mapper);
            y += 19;
        }
    }
    // Saving is optional and its result is ignored; the pixel checks run whether or not the
    // variable is set.
    if (const char* shots = std::getenv("PELLAR_SHOTS_DIR"))
        image.save(QDir(QString::fromUtf8(shots)).filePath(QStringLiteral("timeline-rows.png")));
    // Rows with a plain bar show it at cell 3; rows drawn from exposure runs
    // leave the cell between their runs empty.
    auto at = [&image](int x, int y) { return TL_GraphicToolbox::FromQColor(image.pixelColor(x, y)); };
    EXPECT_EQ(at(55, 19 * 0 + 9), kLyWhite) << "element: between runs";
    EXPECT_EQ(at(35, 19 * 2 + 9), kLyBar) << "camera: bar";
    EXPECT_EQ(at(35, 19 * 3 + 9), kLyBar) << "sound: bar";
    EXPECT_EQ(at(55, 19 * 4 + 9), kLyWhite) << "media: between runs";
    EXPECT_EQ(at(55, 19 * 5 + 9), kLyBlack) << "effect: selected cells in the first run";
    EXPECT_EQ(at(95, 19 * 5 + 9), LyRgb(192, 192, 192)) << "effect: selected cells in a repeat";
    EXPECT_EQ(at(35, 19 * 6 + 9), kLyBar) << "parameters: bar";
}

namespace {

class LyRowPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
};

} // namespace

TEST(TimelineLayer, DoubleClickOnTheNameOpensTheRenameFieldInPlace)
{
    guttest::Application();
    // Declared before the pane and the row, so it is destroyed after both and the widgets made
    // inside it stay available to them.
    QWidget frame;
    frame.resize(300, 60);
    LyRowPane pane;
    auto* implementation = new TL_BasicWindowQT;
    // The pane gets its implementation before the window is created, and the widget is used only
    // after that.
    pane.SetImplementation(implementation);
    implementation->CreateQTWindow(&frame, 0);
    implementation->GetWidget()->setGeometry(0, 0, 300, 60);

    const auto row = LyMakeRow(LyKind::Element, 0, 5);
    row->SetSize(300, TL_Layer::GetLayerHeight());
    row->SetPosition(0, 19);
    row->SetBasicWindow(&pane);
    tltest::Canvas canvas(300, 60);
    row->Draw(&canvas.Toolbox(), 0, 0, 0, 0, 300, 60);

    row->OnLeftDoubleClick(4, 9, LyKeys(false));
    EXPECT_EQ(row->GetRenameField(), nullptr) << "on the show box";
    row->OnLeftDoubleClick(280, 9, LyKeys(false));
    EXPECT_EQ(row->GetRenameField(), nullptr) << "past the name";

    const TL_Bitmap* icon = row->GetLayerImage();
    // Adds up what stands left of the name. The icon may be null and then takes no width. The same
    // sum places the click 2 pixels into the name and gives the expected left edge of the field.
    const int nameStart = 20 + row->GetShowBox().GetWidth() + 13 + (icon ? icon->GetWidth() : 0) + 6;
    row->OnLeftDoubleClick(nameStart + 2, 9, LyKeys(false));
    GUT_RenameLineEdit* field = row->GetRenameField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsActive());
    EXPECT_EQ(field->parentWidget(), implementation->GetWidget());
    EXPECT_EQ(field->geometry().topLeft(), QPoint(nameStart, 19));
    EXPECT_EQ(field->height(), 18);

    // The row drawn lower takes the open field along.
    row->Draw(&canvas.Toolbox(), 0, 10, 0, 0, 300, 60);
    // The row sits at 19 and is drawn with a vertical offset of 10, so the open field moves to 29.
    EXPECT_EQ(field->y(), 29);
    // Ends the edit while the row, the pane and the parent widget all still exist.
    field->Desactivate();
}

namespace {

// Says every row has children on frames 5 to 8.
class LyChildrenList : public TL_WebQuibLayerList
{
public:
    int GetInternalIndexForLayer(const TL_Layer&) const override { return 0; }
    int GetChildsStartFrame(int) const override { return 5; }
    int GetChildsEndFrame(int) const override { return 8; }
};

} // namespace

TEST(TimelineLayerTrack, PegRowShowsItsChildrenOnlyWithABar)
{
    guttest::Application();
    LyChildrenList list;
    // Zero frames and then four, with the duration equal to the length so that no repeats are
    // drawn. The row is built here and not with LyMakeRow, which passes a null list and so could
    // not report children.
    for (const int frames : {0, 4}) {
        TL_PegLayer row(nullptr, UT_String("peg"), 1, true, true, false, true, 0, frames, 0, kLyBar, false, 0,
            UT_String(), false, false, frames, &list);
        LyTrackShot shot;
        row.DrawTrack(&shot.canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), false, 0, 20, shot.mapper);
        if (frames == 0) {
            EXPECT_EQ(shot.canvas.CountNot(kLyWhite), 0) << "no bar, no mini bar";
            continue;
        }
        // The peg's own bar ends at pixel 39, so colour at 65 can only come from the children on
        // frames 5 to 8, pixels 50 to 89. Pixel 95 lies in cell 9, just past them.
        EXPECT_EQ(shot.canvas.At(65, 8), kLyBar) << "the children's mini bar";
        EXPECT_EQ(shot.canvas.At(65, 3), kLyWhite) << "only 6 high";
        EXPECT_EQ(shot.canvas.At(95, 8), kLyWhite) << "ends with the children";
    }
}
