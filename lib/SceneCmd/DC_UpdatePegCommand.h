#pragma once

#include "AS_DopeSheetId.h"
#include "C3DFunction.h"
#include "CFunctionBase.h"
#include "DopeSheetLevelId.h"
#include "SP_FunctionType.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class AS_PegLevelBase;
class CAnimationSetObj;

// The one undoable change of everything that animates a level's
// transformation: offsets, loop, start and duration, the seven curves, the
// static values and the flags of a peg or an element level. Execute builds
// the reverse from the level as it stands, applies the change, sends one
// scene-planning notice and returns the reverse.
//
// Curves have one owner at every step: the data owns the curves it carries
// (copying the data copies them), executing hands them to the level, and
// the curves the level gives up travel to the reverse.
class DC_UpdatePegCommand : public UT_Command
{
public:
    enum enPegDataType : int32_t
    {
        kMove = 0,
        kLoop = 1,
        kLoopType = 2,
        kLoopValue = 3,
        kExtend = 4,
        kRestoreExtend = 5,
        kRotation = 6,
        kSkew = 7,
        kScaleNS = 8,
        kScaleEW = 9,
        kVelocity = 10,
        kPivot = 11,
        kRestoreRotation = 12,
        kRestoreSkew = 13,
        kRestoreScaleNS = 14,
        kRestoreScaleEW = 15,
        kRestorePivot = 16,
        kMotion = 17,
        kRestoreMotion = 18,
        kTransform = 19,
        kRestoreTransform = 20,
        kStaticScaleEW = 21,
        kStaticScaleNS = 22,
        kStaticRotation = 23,
        kStaticSkew = 24,
        kKeepProportions = 25,
        kRetime = 26,
        kRestoreRetime = 27,
        kStartAndDuration = 28,
        kNothing = 29,
        kPivotAppliesToScaling = 30,
        kReset = 31,
        kRestoreReset = 32,
        kClearKeys = 33,
        kRestoreClearKeys = 34,
        kGroupOnExport = 35,
        kAddCompositeForGroup = 36,
        kAddRemoveExposure = 37,
        kRestoreExposure = 38,
        kConstantZ = 39,
        kKindCount = 40
    };

    // The seven curves of a level, owned. A copy holds copies of the curves.
    struct FunctionSet
    {
        FunctionSet() = default;
        FunctionSet(const FunctionSet& other);
        FunctionSet& operator=(const FunctionSet& other);
        FunctionSet(FunctionSet&&) = default;
        FunctionSet& operator=(FunctionSet&&) = default;

        bool IsComplete() const;
        int32_t GetSize() const;

        std::unique_ptr<C3DFunction> m_motionPath;
        std::unique_ptr<C3DFunction> m_pivot;
        std::unique_ptr<CFunctionBase> m_rotation;
        std::unique_ptr<CFunctionBase> m_skew;
        std::unique_ptr<CFunctionBase> m_scaleEW;
        std::unique_ptr<CFunctionBase> m_scaleNS;
        std::unique_ptr<CFunctionBase> m_velocity;
    };

    struct stPegData_t
    {
        stPegData_t() = default;
        stPegData_t(const stPegData_t& other);
        stPegData_t& operator=(const stPegData_t& other);
        stPegData_t(stPegData_t&&) = default;
        stPegData_t& operator=(stPegData_t&&) = default;

        // Loop value (3, 26, 27), static scale (21, 22), static rotation
        // (23, 32), static skew (24).
        double m_value1 = 0.0;
        // Static skew (32); key shift in frames (26).
        double m_value2 = 0.0;
        int32_t m_loopType = 2;
        // Start frame (32); frame of the keys to clear (33); frame where
        // frames are added or removed (37).
        int32_t m_frame = 0;
        // Duration (4, 5, 26, 27, 28); frames added (positive) or removed
        // (negative) (37); start frame (38); proportional scaling 0 or 1 (32).
        int32_t m_duration = 0;
        // Start frame (5, 26, 27, 28); duration (32, 38).
        int32_t m_startFrame = 0;
        // The new one-dimensional curve (6 to 10, 12 to 15).
        std::unique_ptr<CFunctionBase> m_function;
        // The new pivot (11, 16) or motion path (17, 18).
        std::unique_ptr<C3DFunction> m_3DFunction;
        bool m_flag1 = false;
        bool m_flag2 = false;
        // Loop flag to restore (27); clear scale keys (33); the start frame
        // and loop settings travel too (5, 38).
        bool m_flag3 = false;
        double m_staticScaleEW = 1.0;
        double m_staticScaleNS = 1.0;
        double m_offsetEW = 0.0;
        double m_offsetNS = 0.0;
        double m_offsetFB = 0.0;
        // Suppresses the last-frame snapping of kinds 6 to 9, 11, 17 and 19.
        bool m_noSnapping = false;
        // What a reverse restores, or the new curves of kinds 19 and 20.
        FunctionSet m_functions;
    };

    DC_UpdatePegCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enPegDataType kind, stPegData_t data,
        const AS_DopeSheetId& scene);
    ~DC_UpdatePegCommand() override;

    // Null, changing nothing, when the current scene has no peg or element
    // of the id, or the data lacks what the kind needs or holds values out
    // of bounds.
    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

    enPegDataType GetKind() const { return m_kind; }
    const stPegData_t& GetData() const { return m_data; }
    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetId GetSceneId() const { return m_sceneId; }

    // Makes the peg cover the frame `offset` frames after its start, by
    // executing a re-time or a start-and-duration command; that command's
    // reverse, or null when the peg already covers the frame or is null.
    static std::unique_ptr<UT_Command> fixPegStartNDuration(AS_PegLevelBase* peg, int offset, CAnimationSetObj* set);

    // Copies of the peg's seven curves (the paths without their samples).
    static void BackupAllFunctions(stPegData_t& data, AS_PegLevelBase* peg);
    static void BackupVeloFunction(stPegData_t& data, AS_PegLevelBase* peg);
    // The set's curves replace the peg's; the curves replaced are deleted.
    static void RestoreAllFunctions(stPegData_t& data, AS_PegLevelBase* peg);
    static void RestoreVeloFunction(stPegData_t& data, AS_PegLevelBase* peg);
    static void makePegDirty(AS_PegLevelBase* peg);

private:
    bool DataFits(AS_PegLevelBase& peg) const;
    // Applies the change, filling the reverse's kind and data.
    void Apply(AS_PegLevelBase& peg, enPegDataType& reverseKind, stPegData_t& reverse);
    void Retime(AS_PegLevelBase& peg);
    void AddRemoveExposure(AS_PegLevelBase& peg);
    // Replaces a curve through `install`, snapping the new curve's last key
    // when the curve replaced ended on a hold.
    template <class Install> void WithSnapping(AS_PegLevelBase& peg, enSPFunctionType type, Install install);

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    enPegDataType m_kind;
    stPegData_t m_data;
    AS_DopeSheetId m_sceneId;
};
