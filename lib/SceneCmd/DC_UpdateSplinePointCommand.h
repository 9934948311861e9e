#pragma once

#include "AS_DopeSheetId.h"
#include "C3DFunction.h"
#include "C3DPoint.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

class AS_PegLevelBase;
class CAnimationSetObj;

// One property of a key of a peg's motion path, or the bias, tension or
// continuity of all keys at once.
class DC_UpdateSplinePointCommand : public UT_Command
{
public:
    enum enSplinePointDataType : int32_t
    {
        kPosition = 0,
        kBias = 1,
        kTension = 2,
        kContinuity = 3,
        kLockInTime = 4,
        kLockInSpace = 5,
        kConstantInterval = 6
    };

    struct singleSplinePointData_t
    {
        int16_t m_pointNumber = 0;
        float m_value = 0.0f;
    };
    using AllPoints = std::vector<singleSplinePointData_t>;

    struct splinePointData_t
    {
        // Index of the key in the motion path.
        int16_t m_point = 0;
        // New position (0).
        C3DPoint m_position {0.0f, 0.0f, 0.0f};
        // New bias, tension or continuity of one key (1 to 3).
        float m_value = 0.0f;
        // Scene frame passed with kinds 4 to 6.
        double m_frame = 0.0;
        // New locked-in-time or locked-in-space state (4, 5).
        bool m_lock = false;
        // New constant-interval state (6).
        bool m_constant = false;
        // One entry per key, in key order (1 to 3 on all keys).
        AllPoints m_allPoints;
    };

    DC_UpdateSplinePointCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enSplinePointDataType kind,
        bool allPoints, const splinePointData_t& data, const AS_DopeSheetId& scene);
    ~DC_UpdateSplinePointCommand() override;

    // Null, changing nothing, without the peg, its motion path or the key,
    // with an all-points list shorter than the path or values out of bounds.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

    // On a motion path's keys; the kind selects the property: 2 tension,
    // 3 continuity, any other bias. Keys that are no Kochanek-Bartels keys
    // read 0 and take nothing.
    // The list becomes every key's point number and present value.
    static void CopyAllPointParams(const C3DFunction::PointList& points, AllPoints& list, int kind);
    // Key i takes the value of entry i (the stored point number is not
    // consulted); keys past the list's end keep theirs.
    static void ApplyAllPointParams(const C3DFunction::PointList& points, const AllPoints& list, int kind);
    // Applies the list, then makes it every key's point number with `value`.
    static void RestoreAndSetAllPointParams(
        const C3DFunction::PointList& points, AllPoints& list, int kind, float value);

private:
    bool DataFits(const C3DFunction& path) const;

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    enSplinePointDataType m_kind;
    bool m_allPointsFlag;
    splinePointData_t m_data;
    AS_DopeSheetId m_sceneId;
};
