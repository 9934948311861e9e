#pragma once

#include "AS_DopeSheetId.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>

class AS_BaseLevelElement;
class CAnimationSetObj;

// Offsets, rotation, pivots, flips, static scales, element type,
// proportional scaling, name and skew of one element level of the current
// scene. Sends one scene-planning notice of a changed element.
class DC_UpdateElementCommand : public UT_Command
{
public:
    enum enElementDataType : int32_t
    {
        kMove = 0,
        kRotate = 1,
        kRotationPivotY = 2,
        kRotationPivotX = 3,
        kRotationPivotZ = 4,
        kRotationPivot = 5,
        kScalingPivotY = 6,
        kScalingPivotX = 7,
        kScalingPivotZ = 8,
        kScalingPivot = 9,
        kPegGhost = 10,
        kFlipVertical = 11,
        kFlipHorizontal = 12,
        kScaleNS = 13,
        kScaleEW = 14,
        kElementType = 15,
        kKeepProportions = 16,
        kRename = 17,
        kSkew = 18,
        kKindCount = 19
    };

    struct stElementData_t
    {
        // Offsets (0); x, y, z of a pivot or of the peg ghost (5, 9, 10).
        double m_value1 = 0.0;
        double m_value2 = 0.0;
        double m_value3 = 0.0;
        // Rotation (1), one coordinate (2 to 4, 6 to 8), north-south scale
        // (13), east-west scale (14), east-west scale to restore (16), skew
        // (18).
        double m_value4 = 0.0;
        int32_t m_integer1 = 0;
        // Keep proportions (16).
        bool m_flag = false;
        // Element type (15).
        int32_t m_integer2 = 0;
        // The new name (17).
        UT_String m_name;
    };

    DC_UpdateElementCommand(CAnimationSetObj* set, DopeSheetLevelId element, enElementDataType kind,
        const stElementData_t& data, const AS_DopeSheetId& scene);
    ~DC_UpdateElementCommand() override;

    // Null, changing nothing, when the current scene has no element of the
    // id, a rename is refused or a value is out of bounds.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

    // Whether no level of the current scene has the name, ignoring case.
    bool ValidName(const UT_String& name) const;

private:
    bool DataFits() const;
    // A scale change with proportional scaling on sets both scales.
    UT_Command* ScaleProportionally(AS_BaseLevelElement& element);

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    enElementDataType m_kind;
    stElementData_t m_data;
    AS_DopeSheetId m_sceneId;
};
