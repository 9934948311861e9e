#pragma once

#include "DC_UpdatePegCommand.h"

#include <memory>

class AS_PegLevelBase;
class C3DFunction;
class CAnimationSetObj;
class CFunctionBase;
class UT_ComplexCommand;

// Keyframe operations on the curves of a peg (or an element's own peg):
// add a key at a frame, delete one, make the value uniform around a key,
// or mark a segment constant. Each operation edits copies of the curves it
// touches and installs them through peg update commands, so that undo gives
// back the very curve objects the peg held.
//
// `frame` is a scene frame unless said otherwise; curves count frames from
// the peg's start. The results of AddKeyFrame, DeleteKeyframe and
// UniformKeyframe are already applied and hold their reverses (record them
// with UT_UndoRedoManager::AddUndo); null when nothing was done.
class SP_Keyframe
{
public:
    // `index`: the level's visible position among all levels (group 1).
    // `atFrame`, `left`, `right`: the key at the frame, a hold key one
    // frame before it (the previous key's value until then) and one frame
    // after it (the next key's value from then). `constant`: the constant
    // flag of new motion-path and pivot keys.
    static std::unique_ptr<UT_ComplexCommand> AddKeyFrame(CAnimationSetObj* set, int frame, int index, bool atFrame,
        bool left, bool right, bool motion, bool rotation, bool scale, bool skew, bool velocity, bool pivot,
        bool constant);
    // `index`: the level's position in the current composition order. A
    // deleted first or last key trims the peg to its remaining keys.
    static std::unique_ptr<UT_ComplexCommand> DeleteKeyframe(CAnimationSetObj* set, int frame, int index, bool motion,
        bool rotation, bool scale, bool skew, bool velocity, bool pivot);
    // The value is made the key's own from the neighbouring differing key
    // on each chosen side. Skew follows only with motion, rotation and scale.
    static std::unique_ptr<UT_ComplexCommand> UniformKeyframe(
        CAnimationSetObj* set, int frame, int index, bool left, bool right, bool motion, bool rotation, bool scale);
    // Adds to `group`, unexecuted, the commands that set (or clear) the
    // constant flag of the key starting the segment at `frame` (peg time).
    static int SetConstantInterval(CAnimationSetObj* set, AS_PegLevelBase* peg, int frame, bool constant, bool motion,
        bool rotation, bool scale, bool skew, UT_ComplexCommand* group);

    // In place, `frame` in the curve's time; the 1-D form reads the
    // "useLinearSpline" and "CreateConstantKeyFrame" preferences itself.
    static void AddKeyframeToFunction(CFunctionBase* function, int frame, bool left, bool right, bool constant);
    static void UniformKeyframeToFunction(CFunctionBase* function, int frame, bool left, bool right);
    static void UniformKeyframeTo3DFunction(C3DFunction* function, int frame, bool left, bool right);
};

// The 3-D form of SP_Keyframe::AddKeyframeToFunction: keys locked in time.
void AddKeyframeToFunction(C3DFunction* function, int frame, bool left, bool right, bool constant);

// Installs `function` (an edited copy) on the peg by a peg update command
// of `kind`, executed at once; its reverse goes to `group`.
void Execute(CAnimationSetObj* set, AS_PegLevelBase* peg, std::unique_ptr<C3DFunction> function,
    DC_UpdatePegCommand::enPegDataType kind, bool noSnapping, UT_ComplexCommand* group);
void Execute(CAnimationSetObj* set, AS_PegLevelBase* peg, std::unique_ptr<CFunctionBase> function,
    DC_UpdatePegCommand::enPegDataType kind, bool noSnapping, UT_ComplexCommand* group);

// The 1-D part of SP_Keyframe::SetConstantInterval.
int SetConstantInterval(CAnimationSetObj* set, AS_PegLevelBase* peg, CFunctionBase* function,
    DC_UpdatePegCommand::enPegDataType kind, int frame, bool constant, UT_ComplexCommand* group);
