/*
 * Checks that results kept between compositions never outlive an edit. Small scenes are built from
 * pegs, elements, a drawing or a colour effect, composed into a render list and flattened into
 * plain vectors that can be compared. In the edit tests one scene is composed, changed and
 * composed again, while a second has the same end state before its first composition; the two must
 * agree. A comparison with an unedited scene shows that the change is visible at all. Because
 * SP_AnimationRevision is asked through a static call and not per scene, the order in which scenes
 * are built, edited and composed matters.
 */
#include "AS_CommonLevel.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "AS_TestTree.h"
#include "AS_VectorGraphicLevelObj.h"
#include "C3DFunctionAdapter.h"
#include "C3DFunctionBox.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CFunctionAdapter.h"
#include "CFunctionBox.h"
#include "CInterpolation.h"
#include "CScaleFunctionAdapter.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "CVelocityFunctionAdapter.h"
#include "DB_MemFile.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragDataStore.h"
#include "FX_ColorTransform.h"
#include "GR_VectorDrawingObj.h"
#include "SP_AnimationRevision.h"
#include "SP_Cube.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// Levels keep the matrices of the frames they were last asked for as long
// as nothing of the animation changed. Every way of changing it must show at
// the next composition: a scene composed, edited and composed again equals
// a scene built with the same edit.

namespace {

// Only the first id is given, so the rest run on from it: 11 for T up to 15 for C. The same ids go
// to the level constructors and to the tree list at the end of the Strip constructor, and the two
// must match.
enum : int32_t
{
    P = 10,
    T,
    A,
    B,
    Q,
    C
};

// A peg with every kind of curve and a clone of it that loops, each with an
// element below it.
struct Strip
{
    // Gives each level its curves first, then adds it to the scene, and arranges the tree last,
    // when the ids named in it exist. The table of edits relies on the kinds of curve and key
    // indices chosen here, so a change to a curve can break a row far below.
    Strip()
        : scene(AS_DopeSheetId(1))
    {
        p = AS_PegLevelObj::BuildLevel(UT_String(u"P"), P);
        p->SetOffsetEW(10);
        p->SetPegDuration(9);
        // Keys at frames 0 and 8 run from 0 to 100, and the one added at frame 4 holds 30, well
        // under the 50 halfway. Motion governed by this curve is therefore uneven. The added key
        // becomes index 1, which the velocity rows of the table change.
        p->SetPegVelocity(new CSpline(0.0f, 0, 0.0, 8, 100.0, true));
        p->GetPegVelocity()->AddPoint(true, false, 4.0, 30.0, false);
        // The path receives the peg's velocity box and not the curve inside it. Rows that change a
        // velocity key never touch the path, yet their effect must still reach the composed
        // matrices.
        p->SetPegMotionPath(
            new CCatmullCurve(C3DPoint(), 0, C3DPoint(0, 0, 0), 8, C3DPoint(16, 4, 0), p->GetPegVelocityBox(), false));
        p->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 8, 80.0, true));
        p->SetPegScaleEW(new CSpline(1.0f, 0, 1.0, 8, 2.0, true));
        p->SetPegScaleNS(new CSpline(1.0f, 0, 1.0, 8, 0.5, true));
        // Must follow SetPegScaleNS, since it converts the curve now in the box. The table later
        // casts this curve to CVelocityBased, which is valid only because of this switch.
        CScaleFunctionAdapter(p->GetPegScaleNSBox(), p->GetPegVelocityBox()).ChangeCurveType(eSPCurveVelocityBased);
        p->SetPegSkewingAngle(new CSpline(0.0f, 0, 0.0, 8, 10.0, true));
        p->SetPegPivotPoint(new C3DInterpolation(C3DPoint(), 0, C3DPoint(1, 0, 0), 8, C3DPoint(3, 2, 0), false));
        scene.AddLevel(p);

        // Copied from the first peg once its curves are complete. The offset and loop settings are
        // then given to the clone only, so the two differ: with a duration of 9, frame 12 lies
        // past the first run, and just this one is set to loop.
        twin = new AS_PegLevelObj(p, T);
        twin->SetOffsetNS(20);
        twin->SetLoopType(AS_PegLevelBase::kLoopCycles);
        twin->SetLoopValue(2);
        twin->SetLoopFlag(true);
        scene.AddLevel(twin);

        // Gets a rotation curve but no scale or path keys. The rows that set the default value of
        // a keyless curve or path use this element, and would lose their point if keys were added
        // here.
        a = new AS_TestElement(new AS_CommonLevel(UT_String(u"A")), A);
        a->SetOffsetEW(1);
        a->SetElementScaleEW(2.0);
        a->SetPivotPoint(C3DPoint(1, 1, 0));
        a->SetPegDuration(9);
        a->SetPegRotationAngle(new CSpline(0.0f, 0, 30.0, 8, 0.0, true));
        scene.AddLevel(a);

        // Rotates by a CInterpolation where the other element under a moving peg has a CSpline, so
        // that both kinds of curve are edited. Its parent is the looping clone.
        b = new AS_TestElement(new AS_CommonLevel(UT_String(u"B")), B);
        b->SetOffsetFB(1);
        b->SetPegRotationAngle(new CInterpolation(0.0f, 0, 0.0, 8, 40.0));
        scene.AddLevel(b);

        // A peg and an element whose curves all hold one value over the
        // frames (flat keys, handles and paths): each has one matrix for
        // every frame until an edit moves something.
        q = AS_PegLevelObj::BuildLevel(UT_String(u"Q"), Q);
        q->SetPegDuration(9);
        q->SetPegRotationAngle(new CSpline(0.0f, 0, 25.0, 8, 25.0, false));
        q->SetPegSkewingAngle(new CInterpolation(0.0f, 0, 5.0, 8, 5.0));
        q->SetPegMotionPath(
            new CCatmullCurve(C3DPoint(), 0, C3DPoint(3, 3, 0), 8, C3DPoint(3, 3, 0), q->GetPegVelocityBox(), false));
        q->SetPegPivotPoint(new C3DInterpolation(C3DPoint(), 0, C3DPoint(1, 2, 0), 8, C3DPoint(1, 2, 0), false));
        scene.AddLevel(q);

        // The flat rotation of 10 degrees here comes on top of the still peg above it, so this
        // branch stands still as a whole until a row edits one of the two.
        c = new AS_TestElement(new AS_CommonLevel(UT_String(u"C")), C);
        c->SetOffsetEW(-2);
        c->SetPegDuration(9);
        c->SetPegRotationAngle(new CSpline(0.0f, 0, 10.0, 8, 10.0, false));
        scene.AddLevel(c);

        // Each pair is a level id and its depth, listed from top to bottom. A level at depth 2
        // belongs to the nearest depth 1 entry before it, which puts A under P, B under T and C
        // under Q.
        AS_SetTestTree(*scene.GetSPCompositionOrder(), {{P, 1}, {A, 2}, {T, 1}, {B, 2}, {Q, 1}, {C, 2}});
    }

    // Both matrices of every entry at each frame, in the order asked, and
    // the frame's cube (its corners in the first two rows of one more).
    std::vector<VS_Matrix> Compose(const std::vector<int>& frames)
    {
        // The result is a flat list whose order is fixed by the frames asked and the render list.
        // With n entries a frame adds 2n + 1 matrices, so an entry that appears or vanishes
        // changes the length and shows in Same. The compositor and the data are members, so they
        // stay the same from one call to the next.
        std::vector<VS_Matrix> matrices;
        for (const int frame : frames) {
            compositor.Compose(&data, scene.GetSPCompositionOrder(), frame, -1, nullptr, true, false, false, false, 0);
            for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
                matrices.push_back(entry.m_matrix);
                matrices.push_back(entry.m_pegMatrix);
            }
            SP_Cube cube;
            data.GetBoundingCube(cube);
            VS_Vector corners[2];
            cube.GetMinCorner(corners[0]);
            cube.GetMaxCorner(corners[1]);
            // Starts from the identity so that the cells not written below have a defined value
            // and cannot cause a chance difference. Row 0 takes the minimum corner and row 1 the
            // maximum.
            VS_Matrix box = VS_Matrix::CreateIdentity();
            for (int row = 0; row < 2; ++row) {
                box.m[row][0] = corners[row].m_x;
                box.m[row][1] = corners[row].m_y;
                box.m[row][2] = corners[row].m_z;
            }
            // Marks an empty cube with 0 and any other with 1, so the two differ even if their
            // corners happen to read alike.
            box.m[3][3] = cube.IsEmpty() ? 0.0f : 1.0f;
            matrices.push_back(box);
        }
        return matrices;
    }

    // Members are destroyed in reverse order, so the render data and the compositor go before the
    // scene they worked on. The level pointers are bare: the strip never deletes them, and they
    // serve only to reach the levels for edits.
    CDopeSheetObj scene;
    AS_DopeSheetCompositor compositor;
    AS_DopeSheetRenderData data;
    AS_PegLevelObj* p = nullptr;
    AS_PegLevelObj* twin = nullptr;
    AS_TestElement* a = nullptr;
    AS_TestElement* b = nullptr;
    AS_PegLevelObj* q = nullptr;
    AS_TestElement* c = nullptr;
};

// The four frames of a strip, the last one beyond the animation (where the
// loops show), and the same asked again starting with the one asked last.
const std::vector<int> kStripFrames = {0, 3, 5, 12};
// Frame 12 ends the earlier passes and begins this one, so a result held just for the latest frame
// is asked for straight after the edit, before another frame can replace it. Lists are compared by
// position, hence both sides of a comparison must use this same order.
const std::vector<int> kStripFramesAgain = {12, 0, 3, 5};

// Compares by position with the matrices' own operator and treats lists of different length as
// different. Two empty lists count as the same, which is one reason the tests also demand a
// difference from an unedited scene.
bool Same(const std::vector<VS_Matrix>& x, const std::vector<VS_Matrix>& y)
{
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] == y[i]))
            return false;
    }
    return true;
}

// Drops onto `peg` the drag record of a peg placed and turned otherwise.
void DropOtherPeg(AS_PegLevelObj& peg, bool apply)
{
    // The other peg lives only for this call; its state travels in the record. If ExtractProperty
    // fails, ASSERT_TRUE leaves this helper alone and not the calling test, so the peg stays
    // untouched while the test runs on marked as failed. The table calls this with `apply` false
    // to prepare a later RestoreDroppedPeg, and with true as the edit itself.
    std::unique_ptr<AS_PegLevelObj> other(AS_PegLevelObj::BuildPeg(UT_String(u"O"), 99, 9));
    other->SetPegRotationAngle(new CSpline(0.0f, 0, 90.0, 8, 0.0, true));
    other->SetOffsetEW(-20);
    other->SetStartFrame(1);
    const std::unique_ptr<DD_DragDataStore> record = other->CreateLevelProperties();
    UT_String name;
    int32_t common = 0;
    ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(record.get(), name, common));
    peg.DropProperties(record.get(), apply);
}

// An unchecked cast: the caller must know the real kind of the curve, and the pointer must not be
// null. It gives access to members that the base class lacks.
template <class Curve> Curve& As(CFunctionBase* curve)
{
    return *static_cast<Curve*>(curve);
}

} // namespace

TEST(AnimationEdit, ComposingAgainChangesNothingAndReadsKeptMatrices)
{
    Strip strip;
    const std::vector<VS_Matrix> first = strip.Compose(kStripFrames);
    // Read after the first composition, so whatever that pass and the building of the strip did to
    // the counter is left out. Only the second pass over the same frames is measured.
    const uint64_t revision = SP_AnimationRevision::Current();
    EXPECT_TRUE(Same(strip.Compose(kStripFrames), first));
    // Reading samples, timings and kept results again is no edit: were it
    // one, nothing would stay kept.
    EXPECT_EQ(SP_AnimationRevision::Current(), revision);
}

TEST(AnimationEdit, EveryEditShowsAtTheNextComposition)
{
    using Edit = std::function<void(Strip&)>;
    // A row has a name for failure messages, the edit under test and, where needed, a preparation.
    // An omitted preparation is an empty function, which is why the loop tests it before the call.
    // Keeping the preparation apart leaves one change to be noticed: the loop value of 2 is set
    // beforehand, so that row's edit is the loop flag alone.
    const struct
    {
        const char* name;
        Edit edit;
        // Run on both scenes before anything is composed.
        Edit prepare = nullptr;
    } edits[] = {
        // Keys, handles and key lists handed out writable, and the keys' own
        // members.
        {"a key's value through GetKeyPoint",
            [](Strip& s) { s.p->GetPegRotationAngle()->GetKeyPoint(1)->SetValue(20); }},
        {"a key through GetSegmentKeyPoint",
            [](Strip& s) { s.p->GetPegScaleEW()->GetSegmentKeyPoint(5.0)->SetPoint(8.0, 3.0); }},
        {"a key through GetFunctionPoint",
            [](Strip& s) { s.p->GetPegSkewingAngle()->GetFunctionPoint(1)->SetValue(-10); }},
        {"a key through the writable key list",
            [](Strip& s) { s.p->GetPegRotationAngle()->GetPointList()[1]->SetFrame(6.0); }},
        {"a key through the read-only key list",
            [](Strip& s) { std::as_const(*s.p->GetPegRotationAngle()).GetPointList()[1]->SetValue(10.0); }},
        {"a key made constant on the key",
            [](Strip& s) { std::as_const(*s.p->GetPegRotationAngle()).GetPointList()[0]->SetConstantKeyFrame(true); }},
        {"a handle through GetControlPoint",
            [](Strip& s) { s.p->GetPegRotationAngle()->GetControlPoint(1)->SetPoint(3.0, 60.0); }},
        {"a handle's point by reference",
            [](Strip& s) { s.p->GetPegRotationAngle()->GetKeyPoint(1)->GetLeftControlPoint()->GetPoint().SetNS(5.0); }},
        {"a spline key's handle by reference",
            [](Strip& s) {
                // The const reference selects the read-only key list, and the write then goes
                // through the key it hands out. Key 0 can be cast to CSplinePoint because this
                // rotation is built as a CSpline.
                const CFunctionBase& curve = *s.p->GetPegRotationAngle();
                static_cast<CSplinePoint&>(*curve.GetPointList()[0]).Right().SetNS(70.0);
            }},
        {"a default value of a keyless curve", [](Strip& s) { s.a->GetPegScaleNS()->setDefaultValue(2.0f); }},
        // The curves' own members, each kind.
        {"a spline key moved",
            [](Strip& s) {
                // Key 1 stays at frame 8 and only its value drops, from 80 to 40. The other
                // MovePoint rows on moving curves likewise leave the key at its frame.
                double value = 40.0;
                double frame = 8.0;
                s.p->GetPegRotationAngle()->MovePoint(1, value, frame);
            }},
        {"an interpolation key moved",
            [](Strip& s) {
                double value = 20.0;
                double frame = 8.0;
                s.b->GetPegRotationAngle()->MovePoint(1, value, frame);
            }},
        {"a velocity-based key moved",
            [](Strip& s) {
                double value = 2.0;
                double frame = 8.0;
                s.p->GetPegScaleNS()->MovePoint(1, value, frame);
            }},
        {"a velocity-based curve's reference",
            [](Strip& s) {
                // Ties the scale to the rotation box in place of the velocity box given in the
                // constructor. None of the scale's keys change, so the edit can be noticed only
                // through the new reference.
                As<CVelocityBased>(s.p->GetPegScaleNS()).SetReferenceFunction(s.p->GetPegRotationAngleBox());
            }},
        {"a velocity key moved", [](Strip& s) { s.p->GetPegVelocity()->GetKeyPoint(1)->SetValue(80.0); }},
        {"a segment reshaped", [](Strip& s) { s.p->GetPegSkewingAngle()->ReshapeOneSegment(0, 2); }},
        {"keys shifted in time", [](Strip& s) { s.p->GetPegRotationAngle()->shiftAllKeyFrames(2); }},
        // The editor's adapters and the boxes.
        {"a key moved through the rotation adapter",
            [](Strip& s) {
                double value = 10.0;
                double frame = 8.0;
                CRotationFunctionAdapter(s.p->GetPegRotationAngleBox()).MovePoint(1, value, frame);
            }},
        {"a velocity key moved through its adapter",
            [](Strip& s) {
                // Raises the middle velocity key from 30 to 85 at frame 4. The curve then rises
                // early where it used to rise late, which shows at the frames between the keys,
                // such as 3 and 5.
                double value = 85.0;
                double frame = 4.0;
                CVelocityFunctionAdapter(s.p->GetPegVelocityBox()).MovePoint(1, value, frame);
            }},
        {"a scale switched to a spline through its adapter",
            [](Strip& s) {
                CScaleFunctionAdapter(s.p->GetPegScaleNSBox(), s.p->GetPegVelocityBox())
                    .ChangeCurveType(eSPCurveSpline);
            }},
        {"a path key moved through its axis adapter",
            [](Strip& s) {
                // Works on one axis of a path key: the y of the last key goes from 4 to 9 at its
                // old frame 8.
                double value = 9.0;
                double frame = 8.0;
                C3DFunctionAdapter(s.p->GetPegMotionPathBox(), false, C3DFunctionAdapter::eY)
                    .MovePoint(1, value, frame);
            }},
        {"a box handed another curve",
            [](Strip& s) { s.p->GetPegSkewingAngleBox()->SetFunction(new CSpline(0.0f, 0, 5.0, 8, -5.0, true)); }},
        {"a path box handed another path",
            [](Strip& s) {
                s.p->GetPegPivotPointBox()->SetFunction(
                    new C3DInterpolation(C3DPoint(), 0, C3DPoint(0, 4, 0), 8, C3DPoint(2, 0, 0), false));
            }},
        // Motion and pivot paths: their keys' public fields written after a
        // hand-out, and their own members.
        // A path is sampled again once told its keys changed.
        {"a path's last key placed through the key list",
            [](Strip& s) {
                // Writing the public field bypasses the path's own members, so the MakeDirty call
                // has to come after it. The pivot rows that follow write key fields without such a
                // call; their curve is a C3DInterpolation, not a CCatmullCurve.
                s.p->GetPegMotionPath()->GetPointList()[1]->m_position = C3DPoint(0, 16, 0);
                s.p->GetPegMotionPath()->MakeDirty();
            }},
        {"a pivot key placed through the key list",
            [](Strip& s) { s.p->GetPegPivotPoint()->GetPointList()[1]->m_position = C3DPoint(9, 9, 0); }},
        {"a pivot key's frame through GetFunctionPoint",
            [](Strip& s) { s.p->GetPegPivotPoint()->GetFunctionPoint(1)->m_frame = 4.0; }},
        {"a pivot key made constant through GetSegmentKeyPoint",
            [](Strip& s) { s.p->GetPegPivotPoint()->GetSegmentKeyPoint(3)->m_constant = true; }},
        {"a path key's tension",
            [](Strip& s) {
                // The new key at frame 4 falls between those at 0 and 8 and so has index 1, the
                // key whose tension is set next. The casts hold because the strip builds this path
                // as a CCatmullCurve. MakeDirty comes last so that it covers the tension too.
                CCatmullCurve& path = static_cast<CCatmullCurve&>(*s.p->GetPegMotionPath());
                int16_t number = 0;
                path.AddPoint(false, C3DPoint(4, 8, 0), 4.0, number, true, false, 0.0);
                static_cast<CCatmullPoint*>(path.GetFunctionPoint(1))->SetTension(0.9f);
                path.MakeDirty();
            }},
        {"a path key moved",
            [](Strip& s) {
                double frame = 8.0;
                s.p->GetPegMotionPath()->MovePoint(1, C3DPoint(-4, 0, 0), frame);
            }},
        {"a path offset", [](Strip& s) { s.p->GetPegMotionPath()->OffsetFunction(C3DPoint(1, 2, 0)); }},
        {"a keyless path's default", [](Strip& s) { s.a->GetPegMotionPath()->setDefaultValue(C3DPoint(3, 3, 0)); }},
        // Each peg's and element's own setters.
        {"a peg's offset across", [](Strip& s) { s.p->SetOffsetEW(12); }},
        {"a peg's offset up", [](Strip& s) { s.p->SetOffsetNS(1); }},
        {"a peg's offset in depth", [](Strip& s) { s.p->SetOffsetFB(2); }},
        {"a start frame", [](Strip& s) { s.p->SetStartFrame(2); }},
        {"a loop switched on", [](Strip& s) { s.p->SetLoopFlag(true); }, [](Strip& s) { s.p->SetLoopValue(2); }},
        {"a loop type", [](Strip& s) { s.twin->SetLoopType(AS_PegLevelBase::kLoopFrames); }},
        {"a loop value", [](Strip& s) { s.twin->SetLoopValue(1); }},
        {"a duration", [](Strip& s) { s.p->SetPegDuration(6); }},
        {"a static rotation", [](Strip& s) { s.p->SetPegStaticRotation(15.0); }},
        {"a static skew", [](Strip& s) { s.p->SetPegStaticSkewing(5.0); }},
        {"a static scale across", [](Strip& s) { s.p->SetPegStaticScaleEW(3.0); }},
        {"a static scale up", [](Strip& s) { s.p->SetPegStaticScaleNS(3.0); }},
        {"the pivot applied to scaling", [](Strip& s) { s.p->SetPivotAppliesToScaling(true); }},
        {"a constant pivot", [](Strip& s) { s.p->SetConstantPivot(C3DPoint(5, 5, 0)); }},
        {"a rotation curve set", [](Strip& s) { s.p->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 8, -90.0, true)); }},
        {"a velocity curve set", [](Strip& s) { s.p->SetPegVelocity(new CSpline(0.0f, 0, 0.0, 8, 100.0, false)); }},
        {"a pivot path set",
            [](Strip& s) {
                s.p->SetPegPivotPoint(
                    new C3DInterpolation(C3DPoint(), 0, C3DPoint(3, 0, 0), 8, C3DPoint(0, 9, 0), false));
            }},
        {"an element's pivot", [](Strip& s) { s.a->SetPivotPoint(C3DPoint(4, 0, 0)); }},
        {"an element's scale pivot", [](Strip& s) { s.a->SetScalePivotPoint(C3DPoint(4, 0, 0)); }},
        {"an element's rotation", [](Strip& s) { s.a->SetElementRotationAngle(20.0); }},
        {"an element's skew", [](Strip& s) { s.a->SetElementSkewAngle(20.0); }},
        {"an element's scale", [](Strip& s) { s.a->SetElementScaleNS(0.5); }},
        {"an element's offset", [](Strip& s) { s.b->SetElementOffsetEW(-3.0); }},
        {"an element's rotation key", [](Strip& s) { s.a->GetPegRotationAngle()->GetKeyPoint(0)->SetValue(45.0); }},
        // Shared data: an edit through one clone reaches the other, and
        // the undo restore swaps in the dropped animation and properties.
        // Curves that held one value over the frames made to move.
        {"a flat spline key's value", [](Strip& s) { s.q->GetPegRotationAngle()->GetKeyPoint(1)->SetValue(60.0); }},
        {"a flat spline's handle",
            [](Strip& s) { s.q->GetPegRotationAngle()->GetControlPoint(1)->SetPoint(3.0, 40.0); }},
        {"a flat interpolation key moved",
            [](Strip& s) {
                // Raises the first key from 5 to 9 while the one at frame 8 keeps 5. A curve that
                // gave one skew for all frames now runs from 9 to 5, so a single matrix kept for
                // the whole range would be wrong.
                double value = 9.0;
                double frame = 0.0;
                s.q->GetPegSkewingAngle()->MovePoint(0, value, frame);
            }},
        {"a path standing still moved",
            [](Strip& s) {
                // Both keys lay at (3, 3, 0). Moving the second to (-4, 0, 0) gives the path a
                // real course, and frames that shared one matrix must now part.
                double frame = 8.0;
                s.q->GetPegMotionPath()->MovePoint(1, C3DPoint(-4, 0, 0), frame);
            }},
        {"a pivot standing still moved",
            [](Strip& s) {
                // The same step for the pivot: the keys were both at (1, 2, 0), and the last one
                // goes to (5, 0, 0).
                double frame = 8.0;
                s.q->GetPegPivotPoint()->MovePoint(1, C3DPoint(5, 0, 0), frame);
            }},
        {"a still element's key", [](Strip& s) { s.c->GetPegRotationAngle()->GetKeyPoint(0)->SetValue(70.0); }},
        {"a still element's scale keyed",
            [](Strip& s) { s.c->GetPegScaleEW()->AddPoint(true, false, 4.0, 3.0, false); }},
        {"an edit through the clone", [](Strip& s) { s.twin->SetPegStaticRotation(30.0); }},
        {"a peg restored from a dropped record", [](Strip& s) { s.p->RestoreDroppedPeg(); },
            [](Strip& s) { DropOtherPeg(*s.p, false); }},
        {"a peg's properties read from a record", [](Strip& s) { DropOtherPeg(*s.p, true); }},
    };
    // The unedited baseline is composed once and serves all rows, which works because no row edits
    // this strip.
    Strip plain;
    const std::vector<VS_Matrix> unedited = plain.Compose(kStripFramesAgain);
    for (const auto& row : edits) {
        // Each row gets new strips, so edits do not add up and a row's result does not depend on
        // its place in the table.
        Strip kept;
        if (row.prepare)
            row.prepare(kept);
        // The first pass produces the results and the second asks for the same frames again, so
        // the edit meets matrices that have been kept and also read back.
        kept.Compose(kStripFrames);
        kept.Compose(kStripFrames);
        row.edit(kept);
        const std::vector<VS_Matrix> ours = kept.Compose(kStripFramesAgain);

        // Built only after `ours` is composed. Building a scene raises the counter, and doing so
        // between the edit and that composition could refresh the kept matrices and hide an edit
        // that failed to announce itself.
        Strip fresh;
        if (row.prepare)
            row.prepare(fresh);
        row.edit(fresh);
        const std::vector<VS_Matrix> expected = fresh.Compose(kStripFramesAgain);

        // Equality alone would also hold for an edit without any visible effect. The second check
        // rules that out, so a new row must pick values that alter at least one of the four
        // frames.
        EXPECT_TRUE(Same(ours, expected)) << row.name;
        EXPECT_FALSE(Same(expected, unedited)) << row.name << ": the edit changed nothing composed";
    }
}

// A peg that turns about the pivot of its first drawing depends on the
// drawing, which is no part of the animation: the pivot it read names its
// kept matrix.
TEST(AnimationEdit, APegFollowingItsDrawingsPivotShowsTheDrawingsNewPivot)
{
    enum : int32_t
    {
        Peg = 10,
        Drawing
    };
    struct Scene
    {
        // Scenes differ only in the pivot's x and in whether the peg turns; the pivot's y is 2
        // throughout. A rotation that is not zero is needed in both cases, as turning by 0 degrees
        // would look the same about any pivot.
        Scene(double pivotX, bool turning)
            : scene(AS_DopeSheetId(1))
        {
            peg = AS_PegLevelObj::BuildPeg(UT_String(u"P"), Peg, 9);
            // Turning, or standing at one angle (one matrix for every frame).
            peg->SetPegRotationAngle(
                turning ? new CSpline(0.0f, 0, 0.0, 8, 80.0, true) : new CSpline(0.0f, 0, 30.0, 8, 30.0, false));
            peg->SetUseDrawingPivot(true);
            scene.AddLevel(peg);
            AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"V"), Drawing);
            // Fills the cells of frames 0 to 12 inclusive, 13 in all, because 12 is the highest
            // frame composed. A frame without a drawing would have no drawing pivot to follow.
            for (unsigned frame = 0; frame <= 12; ++frame)
                level->SetCellDrawingId(DopeSheetDrawingId(1002), frame);
            level->CreateDrawing(UT_String(u"1"));
            content = new GR_VectorDrawingObj;
            content->SetPivot(pivotX, 2.0);
            // Uses the result of GetDrawing unchecked, so the drawing just created must carry the
            // id 1002 that was written into the cells. The content pointer is kept so the test can
            // move the pivot later without going through the level or the peg.
            level->GetDrawing(DopeSheetDrawingId(1002))->SetDrawingObj(content);
            scene.AddLevel(level);
            AS_SetTestTree(*scene.GetSPCompositionOrder(), {{Peg, 1}, {Drawing, 2}});
        }
        std::vector<VS_Matrix> Compose(const std::vector<int>& frames)
        {
            std::vector<VS_Matrix> matrices;
            for (const int frame : frames) {
                compositor.Compose(
                    &data, scene.GetSPCompositionOrder(), frame, -1, nullptr, true, false, false, false, 0);
                for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList())
                    matrices.push_back(entry.m_matrix);
            }
            return matrices;
        }
        CDopeSheetObj scene;
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        AS_PegLevelObj* peg = nullptr;
        GR_VectorDrawingObj* content = nullptr;
    };
    for (const bool turning : {true, false}) {
        SCOPED_TRACE(turning ? "turning" : "standing");
        // Built first: building raises the animation's counter.
        Scene fresh(5.0, turning);
        Scene unmoved(1.0, turning);
        Scene kept(1.0, turning);
        // Expected values come from a scene that had its pivot at x = 5 from the start. The scene
        // left at x = 1 must differ from it, otherwise the final comparison would prove nothing.
        const std::vector<VS_Matrix> expected = fresh.Compose(kStripFramesAgain);
        EXPECT_FALSE(Same(unmoved.Compose(kStripFramesAgain), expected)) << "the pivot moves nothing";
        kept.Compose(kStripFrames);
        kept.Compose(kStripFrames);
        // Moves x from 1 to 5 and leaves y at 2, which makes this scene equal to the one built
        // with 5. No peg, curve or level is touched, so the new pivot has to be noticed when the
        // peg is composed.
        kept.content->SetPivot(5.0, 2.0);
        EXPECT_TRUE(Same(kept.Compose(kStripFramesAgain), expected));
    }
}

// A colour transform's factors read at a frame, or told the same at every
// frame, are kept while the counter stands: every way of changing them shows
// at the next composition, whether they moved over the frames before or not.
TEST(AnimationEdit, EveryColourEditShowsAtTheNextComposition)
{
    enum : int32_t
    {
        Colours = 10,
        Element
    };
    // Holds one colour effect above one element. The spare curve is made along with the scene, so
    // the row that uses it consists of the hand-over alone; release() gives the curve away, which
    // allows that edit once per scene.
    struct Tinted
    {
        explicit Tinted(bool flat)
            : scene(AS_DopeSheetId(1))
        {
            colours = new FX_ColorTransform;
            // With `flat` both keys hold the same value: red stays at 0.5 and green at 20.
            // Otherwise red goes from 0.5 to 0.25 and green from 20 to 40 between frames 0 and 9,
            // so the frames composed have differing factors.
            colours->UpdateRedMultiplicative(new CInterpolation(0.5f, 0, 0.5, 9, flat ? 0.5 : 0.25));
            colours->UpdateGreenAdditive(new CInterpolation(20.0f, 0, 20.0, 9, flat ? 20.0 : 40.0));
            scene.AddLevel(AS_EffectLevel::BuildLevel(UT_String(u"C"), Colours, colours));
            scene.AddLevel(new AS_TestElement(new AS_CommonLevel(UT_String(u"A")), Element));
            AS_SetTestTree(*scene.GetSPCompositionOrder(), {{Colours, 1}, {Element, 2}});
        }
        // The colour factors of every entry at each frame.
        std::vector<float> Compose(const std::vector<int>& frames)
        {
            std::vector<float> factors;
            for (const int frame : frames) {
                compositor.Compose(
                    &data, scene.GetSPCompositionOrder(), frame, -1, nullptr, false, false, false, false, 0);
                for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
                    factors.insert(factors.end(), std::begin(entry.m_colorMul), std::end(entry.m_colorMul));
                    factors.insert(factors.end(), std::begin(entry.m_colorAdd), std::end(entry.m_colorAdd));
                }
            }
            return factors;
        }
        CDopeSheetObj scene;
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        FX_ColorTransform* colours = nullptr;
        // Made before anything is composed.
        std::unique_ptr<CInterpolation> spare = std::make_unique<CInterpolation>(0.1f, 0, 0.1, 9, 0.1);
    };
    // Writes an effect whose red factor is 0.125 into a memory file. The file is returned as a
    // shared pointer because it must outlive the local effect and store. The file version set here
    // has to match the one set before loading.
    const auto recorded = [] {
        FX_ColorTransform other;
        other.UpdateRedMultiplicative(new CInterpolation(0.125f, 0, 0.125, 9, 0.125));
        auto memory = std::make_shared<DB_MemFile>();
        CPersistentStore out(memory.get(), true);
        out.SetFileVersion(58);
        other.Store(out);
        return memory;
    };
    const struct
    {
        const char* name;
        std::function<void(Tinted&)> edit;
    } edits[] = {
        {"a key's value",
            [](Tinted& t) { t.colours->GetFunction(FX_ColorTransform::kRedMul)->GetKeyPoint(0)->SetValue(0.75); }},
        {"a function made earlier put in place",
            [](Tinted& t) { t.colours->UpdateRedMultiplicative(t.spare.release()); }},
        {"a key added through the effect",
            [](Tinted& t) {
                // Adding a key at frame 4 puts it between those at 0 and 9, so index 1 is the new
                // key. Without this call index 1 would be the end key at frame 9. Frame 4 is among
                // those composed, so the 90 is met directly.
                t.colours->AddKeyFrame(4);
                t.colours->GetFunction(FX_ColorTransform::kGreenAdd)->GetKeyPoint(1)->SetValue(90.0);
            }},
        {"the factors read from a record",
            [&](Tinted& t) {
                const std::shared_ptr<DB_MemFile> memory = recorded();
                // The file has just been written to, so it is reset before the second store reads
                // the same record from it.
                memory->Reset();
                CPersistentStore in(memory.get(), true);
                in.SetFileVersion(58);
                t.colours->Load(in);
            }},
    };
    // The frame composed last is composed first again after the edit.
    const std::vector<int> frames = {0, 4, 8};
    // Starts with frame 8, which the passes before the edit composed last, so a result held for
    // the latest frame is put to the test first.
    const std::vector<int> framesAgain = {8, 0, 4};
    for (const bool flat : {false, true}) {
        Tinted plain(flat);
        const std::vector<float> unedited = plain.Compose(framesAgain);
        for (const auto& row : edits) {
            // Both built before composing: building raises the counter.
            Tinted kept(flat);
            Tinted fresh(flat);
            // Edited before `kept` is composed. Done later, this edit could raise the counter on
            // its own and refresh what `kept` holds, even if the edit made to `kept` went
            // unnoticed.
            row.edit(fresh);
            kept.Compose(frames);
            kept.Compose(frames);
            row.edit(kept);
            const std::vector<float> expected = fresh.Compose(framesAgain);
            // The factors are compared as exact floats without a tolerance: both scenes must
            // arrive at the same values, not merely close ones.
            EXPECT_EQ(kept.Compose(framesAgain), expected) << row.name << (flat ? ", flat" : "");
            EXPECT_NE(expected, unedited)
                << row.name << (flat ? ", flat" : "") << ": the edit changed nothing composed";
        }
    }
}
