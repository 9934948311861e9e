/*
 * Edits the animation curves of a peg: adding, deleting and evening out keys, and making intervals
 * constant. Each operation finds the peg, duplicates a wanted curve, changes the copy and hands it
 * to a peg update command, so the live curve is not edited in place. Add, delete and uniform run
 * their commands at once and return a group holding the reverse steps. SetConstantInterval instead
 * adds commands that have not run yet to the caller's group. The curve helpers work on frames
 * counted from the peg's start, while the public add, delete and uniform methods take scene
 * frames.
 */
#include "SP_Keyframe.h"

#include "AS_CommonPegLevel.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CFunctionBase.h"
#include "DC_SceneCommandUtils.h"
#include "SPO_ScenePreferences.h"
#include "UT_ComplexCommand.h"

#include <algorithm>
#include <utility>

namespace {

using Kind = DC_UpdatePegCommand::enPegDataType;

CDopeSheetObj* CurrentScene(CAnimationSetObj* set)
{
    return set ? set->GetCurrentDopeSheet() : nullptr;
}

AS_SPCompositionOrder* CurrentOrder(CAnimationSetObj* set)
{
    CDopeSheetObj* scene = CurrentScene(set);
    return scene ? scene->GetSPCompositionOrder() : nullptr;
}

// The level at a position of the current composition order.
AS_DopeSheetLevelObj* LevelAt(CAnimationSetObj* set, int index)
{
    AS_SPCompositionOrder* order = CurrentOrder(set);
    // The index is checked here against the size of the order, so a bad one gives null.
    if (!order || index < 0 || index >= order->GetSize())
        return nullptr;
    return order->GetLevelPtr(index);
}

// The level at a visible position among all levels.
AS_DopeSheetLevelObj* VisibleLevelAt(CAnimationSetObj* set, int index)
{
    AS_SPCompositionOrder* order = CurrentOrder(set);
    return order ? order->GetLevelVisiblePtr(AS_COVisIdx::kAllGroup, index) : nullptr;
}

void NotifyKeyframes(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    DC_SceneCommandUtils::SendNotice(set, level, AS_DopeSheetUpdateData::kPegChanged);
}

void CollapseLeft(CFunctionPoint& key)
{
    // A handle placed on its own key no longer bends the curve on that side. Keys without a handle
    // are left alone.
    if (CUIControlPoint* handle = key.GetLeftControlPoint())
        handle->SetPoint(key.GetFrame(), key.GetValue());
}

void CollapseRight(CFunctionPoint& key)
{
    if (CUIControlPoint* handle = key.GetRightControlPoint())
        handle->SetPoint(key.GetFrame(), key.GetValue());
}

CFunctionPoint* KeyAtIndex(CFunctionBase& function, int index)
{
    // The const overload of GetPointList is chosen on purpose, as this lookup does not change the
    // list.
    const CFunctionBase::PointList& keys = std::as_const(function).GetPointList();
    if (index < 0 || index >= static_cast<int>(keys.size()))
        return nullptr;
    return keys[static_cast<size_t>(index)].get();
}

int KeyCount(const CFunctionBase& function)
{
    return static_cast<int>(function.GetPointList().size());
}

// The key at `frame` (added on the curve when there is none); its index,
// or -1 when the curve cannot take one there.
int MakeKey(CFunctionBase& function, int frame)
{
    if (!function.IsKeyPoint(frame)) {
        // A constant key needs both the preference and a curve that can take one. A key already at
        // the frame is left untouched.
        const bool constant = SPO_ScenePreferences::CreateConstantKeyFrame() && function.CanCreateConstantKeyFrame();
        function.AddPoint(SPO_ScenePreferences::UseLinearSpline(), constant, frame, function.ValueAt(frame), true);
    }
    return function.GetKeyPointNumber(frame);
}

// A key at `frame` holding `value`, both handles on the key; its index.
int AddHoldKey(CFunctionBase& function, int frame, double value)
{
    // Unlike MakeKey this does not look for a key first, so the callers make sure that the frame
    // lies strictly between two neighbouring keys.
    const bool constant = SPO_ScenePreferences::CreateConstantKeyFrame() && function.CanCreateConstantKeyFrame();
    function.AddPoint(SPO_ScenePreferences::UseLinearSpline(), constant, frame, value, true);
    const int index = function.GetKeyPointNumber(frame);
    if (CFunctionPoint* key = KeyAtIndex(function, index)) {
        CollapseLeft(*key);
        CollapseRight(*key);
    }
    return index;
}

void SetKeyValue(CFunctionBase& function, CFunctionPoint& key, double value)
{
    double frame = 0.0;
    function.MovePoint(key.GetPointNumber(), value, frame);
}

using PathKeys = C3DFunction::PointList;

const PathKeys& Keys(const C3DFunction& path)
{
    return path.GetPointList();
}

C3DFunctionPoint* PathKeyAt(const C3DFunction& path, int index)
{
    const PathKeys& keys = Keys(path);
    if (index < 0 || index >= static_cast<int>(keys.size()))
        return nullptr;
    return keys[static_cast<size_t>(index)].get();
}

int PathKeyIndex(const C3DFunction& path, double frame)
{
    // The lower bound can land on a later key, so the frame is compared as well: with keys at 0
    // and 10, frame 5 finds the key at 10 and gives -1.
    const int index = path.LowerBound(frame);
    const C3DFunctionPoint* key = PathKeyAt(path, index);
    return key && key->m_frame == frame ? index : -1;
}

bool SamePosition(const C3DPoint& a, const C3DPoint& b)
{
    // The comparison is exact, so positions that differ by a rounding error count as different.
    return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}

// A key locked in time at `frame`, unless one is there already.
void AddPathKey(C3DFunction& path, bool constant, const C3DPoint& position, int frame)
{
    if (path.IsKeyPoint(frame))
        return;
    int16_t number = -1;
    path.AddPoint(constant, position, frame, number, true, false, 0.0);
}

template <class Function> std::unique_ptr<Function> Copy(Function* function)
{
    // A null curve gives a null copy; otherwise the caller owns the duplicate.
    return std::unique_ptr<Function>(function ? function->Duplicate(true) : nullptr);
}

// Runs a peg update of `kind` with `data` at once; its reverse goes to the group.
void Run(CAnimationSetObj* set, AS_PegLevelBase* peg, Kind kind, DC_UpdatePegCommand::stPegData_t data,
    UT_ComplexCommand* group)
{
    // The set and its current scene are used without a test, so callers must have checked both.
    // Because the command runs here, later steps see the peg as this one left it.
    DC_UpdatePegCommand command(set, peg->GetLevelId(), kind, std::move(data), CurrentScene(set)->GetId());
    group->AddCommand(command.Execute());
}

} // namespace

// Adds a key and, on the wanted sides, a second key one frame away that holds the neighbour's
// value. The change is then confined to about one frame. With linear keys of 0 at frame 0 and 100
// at frame 20, adding frame 10 on both sides gives 0 at 9, 50 at 10 and 100 at 11.
void SP_Keyframe::AddKeyframeToFunction(CFunctionBase* function, int frame, bool left, bool right, bool)
{
    if (!function)
        return;
    const int k = MakeKey(*function, frame);
    if (k < 0)
        return;
    if (right) {
        CFunctionPoint* next = KeyAtIndex(*function, k + 1);
        // A hold key needs a free frame in between: with the next key at frame + 1 there is no
        // room and nothing to hold.
        if (next && next->GetFrame() > frame + 1) {
            const double value = next->GetValue();
            if (AddHoldKey(*function, frame + 1, value) >= 0) {
                // The hold key now sits at k + 1 and the old neighbour at k + 2. Collapsing the
                // handles that face it keeps the held stretch flat.
                CollapseRight(*KeyAtIndex(*function, k));
                CollapseLeft(*KeyAtIndex(*function, k + 2));
            }
        }
    }
    // The right side was done first and inserted after k, so k is still the key at the frame.
    if (left && k > 0) {
        CFunctionPoint* previous = KeyAtIndex(*function, k - 1);
        if (previous->GetFrame() < frame - 1) {
            const double value = previous->GetValue();
            if (AddHoldKey(*function, frame - 1, value) >= 0) {
                // The new key sits between the previous key and the key at the frame.
                CollapseRight(*KeyAtIndex(*function, k - 1));
                CollapseLeft(*KeyAtIndex(*function, k + 1));
            }
        }
    }
}

// The path version of the same scheme. Path keys have no handles to collapse here; instead a hold
// key takes over the constant flag of the neighbour it copies.
void AddKeyframeToFunction(C3DFunction* path, int frame, bool left, bool right, bool constant)
{
    if (!path)
        return;
    AddPathKey(*path, constant, path->ValueAt(frame), frame);
    const int k = PathKeyIndex(*path, frame);
    if (k < 0)
        return;
    if (right) {
        const C3DFunctionPoint* next = PathKeyAt(*path, k + 1);
        if (next && next->m_frame > frame + 1) {
            // The neighbour is copied before the insertion, so its values do not depend on the
            // list staying as it is.
            const C3DFunctionPoint hold(*next);
            AddPathKey(*path, hold.m_constant, hold.m_position, frame + 1);
        }
    }
    if (left && k > 0) {
        const C3DFunctionPoint* previous = PathKeyAt(*path, k - 1);
        if (previous->m_frame < frame - 1) {
            const C3DFunctionPoint hold(*previous);
            AddPathKey(*path, hold.m_constant, hold.m_position, frame - 1);
        }
    }
}

// Spreads the key's value to the nearest key that differs on each wanted side. With values 3, 3,
// 7, 9 and the key first, going right removes the second key, sets the third to 3 and leaves the 9
// alone.
void SP_Keyframe::UniformKeyframeToFunction(CFunctionBase* function, int frame, bool left, bool right)
{
    if (!function)
        return;
    int k = MakeKey(*function, frame);
    if (k < 0)
        return;
    const double v = KeyAtIndex(*function, k)->GetValue();
    if (right) {
        for (int i = k + 1; i < KeyCount(*function);) {
            CFunctionPoint* key = KeyAtIndex(*function, i);
            if (key->GetValue() == v) {
                // An equal key at the end of the curve stays, so the curve keeps its extent.
                if (i == KeyCount(*function) - 1)
                    break;
                function->RemovePoint(key->GetPointNumber());
                // The index stays put because the removal moved the next key into this place.
                continue;
            }
            SetKeyValue(*function, *key, v);
            // Both keys now hold the same value, and with the facing handles collapsed the curve
            // between them is flat.
            CollapseLeft(*KeyAtIndex(*function, i));
            CollapseRight(*KeyAtIndex(*function, k));
            break;
        }
    }
    if (left) {
        for (int i = k - 1; i >= 0; --i) {
            CFunctionPoint* key = KeyAtIndex(*function, i);
            if (key->GetValue() == v) {
                if (i == 0)
                    break;
                function->RemovePoint(key->GetPointNumber());
                // A key before k has gone, so k moves down by one to stay on the same key. The
                // loop's own step then reaches the next earlier key.
                --k;
                continue;
            }
            SetKeyValue(*function, *key, v);
            CollapseRight(*KeyAtIndex(*function, i));
            // The equal keys in between have been removed, so i + 1 is the key at the frame.
            CollapseLeft(*KeyAtIndex(*function, i + 1));
            break;
        }
    }
}

void SP_Keyframe::UniformKeyframeTo3DFunction(C3DFunction* path, int frame, bool left, bool right)
{
    if (!path)
        return;
    ::AddKeyframeToFunction(path, frame, false, false, false);
    int k = PathKeyIndex(*path, frame);
    if (k < 0)
        return;
    // Taken by value, because the removals below change the list it came from.
    const C3DPoint v = PathKeyAt(*path, k)->m_position;
    // The first key that differs takes the key's position when its frame is
    // fixed, and goes otherwise; equal keys go, except the path's ends.
    auto differing = [&](C3DFunctionPoint& key) {
        if (key.GetLockedInTime()) {
            double at = key.m_frame;
            path->MovePoint(key.GetPointNumber(), v, at);
        } else {
            path->RemovePoint(key.GetPointNumber());
        }
    };
    // The same walk as for the simple curves: equal keys are removed on the way, and the first
    // different one ends it.
    if (right) {
        for (int i = k + 1; i < static_cast<int>(Keys(*path).size());) {
            C3DFunctionPoint* key = PathKeyAt(*path, i);
            if (SamePosition(key->m_position, v)) {
                if (i == static_cast<int>(Keys(*path).size()) - 1)
                    break;
                path->RemovePoint(key->GetPointNumber());
                continue;
            }
            differing(*key);
            break;
        }
    }
    if (left) {
        for (int i = k - 1; i >= 0; --i) {
            C3DFunctionPoint* key = PathKeyAt(*path, i);
            if (SamePosition(key->m_position, v)) {
                if (i == 0)
                    break;
                path->RemovePoint(key->GetPointNumber());
                --k;
                continue;
            }
            differing(*key);
            break;
        }
    }
}

// Takes over the edited path, runs the update at once and leaves the reverse in the group. A null
// argument or a set without a current scene makes it do nothing, which also meets the needs of
// Run.
void Execute(CAnimationSetObj* set, AS_PegLevelBase* peg, std::unique_ptr<C3DFunction> function, Kind kind,
    bool noSnapping, UT_ComplexCommand* group)
{
    if (!set || !peg || !function || !group || !CurrentScene(set))
        return;
    DC_UpdatePegCommand::stPegData_t data;
    data.m_3DFunction = std::move(function);
    data.m_noSnapping = noSnapping;
    Run(set, peg, kind, std::move(data), group);
}

void Execute(CAnimationSetObj* set, AS_PegLevelBase* peg, std::unique_ptr<CFunctionBase> function, Kind kind,
    bool noSnapping, UT_ComplexCommand* group)
{
    if (!set || !peg || !function || !group || !CurrentScene(set))
        return;
    DC_UpdatePegCommand::stPegData_t data;
    data.m_function = std::move(function);
    data.m_flag1 = false;
    data.m_noSnapping = noSnapping;
    Run(set, peg, kind, std::move(data), group);
}

// Here index is a visible position among all groups, whereas DeleteKeyframe and UniformKeyframe
// take a position in the composition order. Returns null when there is no peg or nothing to add;
// otherwise the changes have been made and the group is for undoing them.
std::unique_ptr<UT_ComplexCommand> SP_Keyframe::AddKeyFrame(CAnimationSetObj* set, int frame, int index, bool atFrame,
    bool left, bool right, bool motion, bool rotation, bool scale, bool skew, bool velocity, bool pivot, bool constant)
{
    AS_DopeSheetLevelObj* level = VisibleLevelAt(set, index);
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    if (!peg)
        return nullptr;
    const int start = peg->GetStartFrame();
    const int duration = peg->GetPegDuration();
    bool atEnd = false;
    // At or before the start there is nothing on the left to hold, and likewise on the right at or
    // after the last frame. Either case also marks the key as an end key for the velocity step.
    if (frame <= start) {
        left = false;
        atEnd = true;
    }
    if (frame >= peg->LastPegFrame()) {
        right = false;
        atEnd = true;
    }
    // Tested after the sides were trimmed, so a request for the left side alone on the first frame
    // ends here.
    if (!atFrame && !left && !right)
        return nullptr;
    // A key on the frame that ends the first cycle must not snap that frame.
    const bool noSnapping = frame == start + duration - 1;
    // Curves count from the peg's start: with a start of 10, scene frame 29 is curve frame 19.
    int t = frame - start;
    auto group = std::make_unique<UT_ComplexCommand>();
    // A frame before the start has the peg's start and duration adjusted first. With a start of 10
    // and frame 7 the offset is -3, and the key then goes to curve frame 0.
    if (t < 0) {
        group->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, t, set).release());
        t = 0;
    }
    // The lambdas capture by reference, so they use the trimmed sides and the corrected t. A curve
    // that is not wanted or not there is passed over.
    auto oneD = [&](bool wanted, CFunctionBase* function, Kind kind) {
        if (!wanted || !function)
            return;
        std::unique_ptr<CFunctionBase> copy = Copy(function);
        AddKeyframeToFunction(copy.get(), t, left, right, constant);
        Execute(set, peg, std::move(copy), kind, noSnapping, group.get());
    };
    auto threeD = [&](bool wanted, C3DFunction* function, Kind kind) {
        if (!wanted || !function)
            return;
        std::unique_ptr<C3DFunction> copy = Copy(function);
        ::AddKeyframeToFunction(copy.get(), t, left, right, constant);
        Execute(set, peg, std::move(copy), kind, noSnapping, group.get());
    };
    oneD(rotation, peg->GetPegRotationAngle(), DC_UpdatePegCommand::kRotation);
    oneD(scale, peg->GetPegScaleEW(), DC_UpdatePegCommand::kScaleEW);
    oneD(scale, peg->GetPegScaleNS(), DC_UpdatePegCommand::kScaleNS);
    threeD(motion, peg->GetPegMotionPath(), DC_UpdatePegCommand::kMotion);
    oneD(skew, peg->GetPegSkewingAngle(), DC_UpdatePegCommand::kSkew);
    // An end key touches the velocity even when it was not asked for, but no velocity key is added
    // in that case; at most an existing one has its segment reshaped.
    if ((velocity || atEnd) && peg->GetPegVelocity()) {
        std::unique_ptr<CFunctionBase> copy = Copy(peg->GetPegVelocity());
        if (velocity)
            AddKeyframeToFunction(copy.get(), t, left, right, constant);
        if (atEnd && !SPO_ScenePreferences::UseLinearSpline()) {
            const int k = copy->GetKeyPointNumber(t);
            // The segment before the key is the one reshaped: key 3 gives segment 2, and key 0 is
            // held at segment 0.
            if (k >= 0)
                copy->ReshapeOneSegment(static_cast<int16_t>(std::max(k - 1, 0)), 1);
        }
        Execute(set, peg, std::move(copy), DC_UpdatePegCommand::kVelocity, noSnapping, group.get());
    }
    threeD(pivot, peg->GetPegPivotPoint(), DC_UpdatePegCommand::kPivot);
    // Runs after the curves were replaced, so the peg's start and duration are settled against the
    // new keys. The group takes over the released command.
    group->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, t, set).release());
    NotifyKeyframes(set, level);
    return group;
}

std::unique_ptr<UT_ComplexCommand> SP_Keyframe::DeleteKeyframe(CAnimationSetObj* set, int frame, int index, bool motion,
    bool rotation, bool scale, bool skew, bool velocity, bool pivot)
{
    AS_DopeSheetLevelObj* level = LevelAt(set, index);
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    if (!peg)
        return nullptr;
    const int first = peg->FirstPegFrame();
    const int last = peg->LastPegFrame();
    // Frames outside the peg have no key to delete, and null tells the caller that nothing was
    // done.
    if (frame < first || frame > last)
        return nullptr;
    const int start = peg->GetStartFrame();
    const int t = frame - start;
    auto group = std::make_unique<UT_ComplexCommand>();
    auto oneD = [&](bool wanted, CFunctionBase* function, Kind kind) {
        if (!wanted || !function)
            return;
        std::unique_ptr<CFunctionBase> copy = Copy(function);
        copy->ClearKeyPoint(t);
        Execute(set, peg, std::move(copy), kind, false, group.get());
    };
    if (motion && peg->GetPegMotionPath()) {
        std::unique_ptr<C3DFunction> copy = Copy(peg->GetPegMotionPath());
        copy->ClearKeyPoint(t);
        int lastKey = 0;
        // Only the motion path gets this extra step after the key is cleared; the pivot is also a
        // path but goes without it.
        copy->fixMotionPathLooseKeys(lastKey, start);
        Execute(set, peg, std::move(copy), DC_UpdatePegCommand::kMotion, false, group.get());
    }
    oneD(rotation, peg->GetPegRotationAngle(), DC_UpdatePegCommand::kRotation);
    oneD(scale, peg->GetPegScaleEW(), DC_UpdatePegCommand::kScaleEW);
    oneD(scale, peg->GetPegScaleNS(), DC_UpdatePegCommand::kScaleNS);
    oneD(skew, peg->GetPegSkewingAngle(), DC_UpdatePegCommand::kSkew);
    oneD(velocity, peg->GetPegVelocity(), DC_UpdatePegCommand::kVelocity);
    if (pivot && peg->GetPegPivotPoint()) {
        std::unique_ptr<C3DFunction> copy = Copy(peg->GetPegPivotPoint());
        copy->ClearKeyPoint(t);
        Execute(set, peg, std::move(copy), DC_UpdatePegCommand::kPivot, false, group.get());
    }
    // A deleted end key trims the peg to the keys that are left.
    const AS_CommonPegLevel* common = peg->GetCommonPegLevel();
    auto startAndDuration = [&](int newStart, int newDuration) {
        DC_UpdatePegCommand::stPegData_t data;
        data.m_startFrame = newStart;
        data.m_duration = newDuration;
        Run(set, peg, DC_UpdatePegCommand::kStartAndDuration, std::move(data), group.get());
    };
    if (common && frame == first) {
        const int o = common->getRelativeFirstFrameWithKeyFrame(true);
        // A negative offset means no key is left on the peg, so its start and duration both become
        // 0. An offset of 0 means another curve still has a key on this frame, and the peg is not
        // trimmed.
        if (o < 0) {
            startAndDuration(0, 0);
        } else if (o > 0) {
            DC_UpdatePegCommand::stPegData_t data;
            // With a peg on frames 10 to 29 and the first remaining key at offset 5, the start
            // becomes 15 and the duration 29 - 10 - 5 + 1 = 15. The offset passed along is -5.
            data.m_startFrame = first + o;
            data.m_duration = last - first - o + 1;
            data.m_value1 = peg->GetLoopFlag() ? peg->GetLoopValue() : data.m_duration;
            data.m_loopType = AS_PegLevelBase::kLoopFrames;
            data.m_value2 = -o;
            data.m_flag1 = false;
            data.m_flag2 = true;
            Run(set, peg, DC_UpdatePegCommand::kRetime, std::move(data), group.get());
        }
    } else if (common && frame == last) {
        // With the same peg and the last remaining key at offset 12, frame 22 becomes the last one
        // and the duration is 13. The start does not move, so this needs no retiming.
        const int o = common->getRelativeLastFrameWithKeyFrame(true);
        if (o < 0)
            startAndDuration(0, 0);
        else if (first + o < last)
            startAndDuration(first, o + 1);
    }
    NotifyKeyframes(set, level);
    return group;
}

std::unique_ptr<UT_ComplexCommand> SP_Keyframe::UniformKeyframe(
    CAnimationSetObj* set, int frame, int index, bool left, bool right, bool motion, bool rotation, bool scale)
{
    AS_DopeSheetLevelObj* level = LevelAt(set, index);
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    if (!peg)
        return nullptr;
    const int first = peg->FirstPegFrame();
    const int last = peg->LastPegFrame();
    if (frame < first || frame > last)
        return nullptr;
    // A side without frames is dropped: on the first frame there is no left and on the last no
    // right. If neither remains, no group is made.
    left = left && first < frame;
    right = right && frame < last;
    if (!left && !right)
        return nullptr;
    const bool noSnapping = frame == peg->GetStartFrame() + peg->GetPegDuration() - 1;
    const int t = frame - first;
    auto group = std::make_unique<UT_ComplexCommand>();
    auto oneD = [&](bool wanted, CFunctionBase* function, Kind kind) {
        if (!wanted || !function)
            return;
        std::unique_ptr<CFunctionBase> copy = Copy(function);
        UniformKeyframeToFunction(copy.get(), t, left, right);
        Execute(set, peg, std::move(copy), kind, noSnapping, group.get());
    };
    oneD(rotation, peg->GetPegRotationAngle(), DC_UpdatePegCommand::kRotation);
    oneD(scale, peg->GetPegScaleEW(), DC_UpdatePegCommand::kScaleEW);
    oneD(scale, peg->GetPegScaleNS(), DC_UpdatePegCommand::kScaleNS);
    if (motion && peg->GetPegMotionPath()) {
        std::unique_ptr<C3DFunction> copy = Copy(peg->GetPegMotionPath());
        UniformKeyframeTo3DFunction(copy.get(), t, left, right);
        Execute(set, peg, std::move(copy), DC_UpdatePegCommand::kMotion, noSnapping, group.get());
    }
    // There is no flag of its own for skew, so it follows only when motion, rotation and scale are
    // all asked for.
    oneD(motion && rotation && scale, peg->GetPegSkewingAngle(), DC_UpdatePegCommand::kSkew);
    NotifyKeyframes(set, level);
    return group;
}

// Returns how many commands it added, 0 or 1, so the caller can sum them. Unlike Execute it queues
// the command without running it, and the peg changes when the group is executed.
int SetConstantInterval(CAnimationSetObj* set, AS_PegLevelBase* peg, CFunctionBase* function, Kind kind, int frame,
    bool constant, UT_ComplexCommand* group)
{
    if (!set || !peg || !function || !group || !CurrentScene(set))
        return 0;
    // The constant flag belongs to the key that governs the segment around the frame, so the frame
    // need not hold a key itself.
    const CFunctionPoint* key = function->GetSegmentKeyPoint(frame);
    if (!key || key->GetPointNumber() < 0)
        return 0;
    std::unique_ptr<CFunctionBase> copy = Copy(function);
    copy->SetConstantKeyFrame(key->GetPointNumber(), constant);
    DC_UpdatePegCommand::stPegData_t data;
    data.m_function = std::move(copy);
    group->AddCommand(
        new DC_UpdatePegCommand(set, peg->GetLevelId(), kind, std::move(data), CurrentScene(set)->GetId()));
    return 1;
}

// The frame goes to the curves as given, with no peg start subtracted. The result is the number of
// commands added, at most five, and 0 means the group was left as it was.
int SP_Keyframe::SetConstantInterval(CAnimationSetObj* set, AS_PegLevelBase* peg, int frame, bool constant, bool motion,
    bool rotation, bool scale, bool skew, UT_ComplexCommand* group)
{
    if (!set || !peg || !group || !CurrentScene(set))
        return 0;
    int added = 0;
    C3DFunction* path = peg->GetPegMotionPath();
    if (motion && path && frame >= 0) {
        const C3DFunctionPoint* key = path->GetSegmentKeyPoint(frame);
        // The key found belongs to the live path, so the copy's key with the same number is the
        // one changed. No copy is made when there is no usable key.
        std::unique_ptr<C3DFunction> copy = key && key->GetPointNumber() >= 0 ? Copy(path) : nullptr;
        if (C3DFunctionPoint* same = copy ? copy->GetFunctionPoint(key->GetPointNumber()) : nullptr) {
            same->m_constant = constant;
            // The flag was written straight into the key, past the path's own methods, so the path
            // has to be told that it changed.
            copy->MakeDirty();
            DC_UpdatePegCommand::stPegData_t data;
            data.m_3DFunction = std::move(copy);
            group->AddCommand(new DC_UpdatePegCommand(
                set, peg->GetLevelId(), DC_UpdatePegCommand::kMotion, std::move(data), CurrentScene(set)->GetId()));
            ++added;
        }
    }
    if (rotation)
        added += ::SetConstantInterval(
            set, peg, peg->GetPegRotationAngle(), DC_UpdatePegCommand::kRotation, frame, constant, group);
    // Scale is kept in two curves, so one request can add two commands.
    if (scale) {
        added += ::SetConstantInterval(
            set, peg, peg->GetPegScaleNS(), DC_UpdatePegCommand::kScaleNS, frame, constant, group);
        added += ::SetConstantInterval(
            set, peg, peg->GetPegScaleEW(), DC_UpdatePegCommand::kScaleEW, frame, constant, group);
    }
    if (skew)
        added += ::SetConstantInterval(
            set, peg, peg->GetPegSkewingAngle(), DC_UpdatePegCommand::kSkew, frame, constant, group);
    return added;
}
