#pragma once

#include "AS_DopeSheetId.h"
#include "CFunctionBase.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;

// Position, name, size, field of view, start and duration of one camera of
// the current scene. Sends one scene-planning notice of a moved camera.
class DC_UpdateCameraCommand : public UT_Command
{
public:
    enum enCameraDataType : int32_t
    {
        kMove = 0,
        kRename = 1,
        kHeight = 2,
        kWidth = 3,
        kFieldOfView = 4,
        kStartFrame = 5,
        kDuration = 6,
        kRestoreDuration = 7,
        kStartAndDuration = 8,
        kRestoreStartAndDuration = 9,
        kKindCount = 10
    };

    // A copy holds a copy of the curve.
    struct stCAMERA_DATA_t
    {
        stCAMERA_DATA_t() = default;
        stCAMERA_DATA_t(const stCAMERA_DATA_t& other);
        stCAMERA_DATA_t& operator=(const stCAMERA_DATA_t& other);
        stCAMERA_DATA_t(stCAMERA_DATA_t&&) = default;
        stCAMERA_DATA_t& operator=(stCAMERA_DATA_t&&) = default;

        // East-west, north-south and front-back position (0).
        double m_value1 = 0.0;
        double m_value2 = 0.0;
        double m_value3 = 0.0;
        // Height (2), width (3), constant field of view in degrees (4).
        double m_value4 = 0.0;
        // Start frame (5); duration in frames (6 to 9).
        int32_t m_integer1 = 0;
        // Start frame (8, 9).
        int32_t m_integer2 = 0;
        // The field of view is constant (4); stretch the curve (6, 8).
        bool m_flag1 = false;
        // Add or remove frames at the start of the curve (6, 8).
        bool m_flag2 = false;
        // The new name (1).
        UT_String m_name;
        // A field-of-view curve (4, 7, 9).
        std::unique_ptr<CFunctionBase> m_function;
    };

    DC_UpdateCameraCommand(CAnimationSetObj* set, DopeSheetLevelId camera, enCameraDataType kind, stCAMERA_DATA_t data,
        const AS_DopeSheetId& scene);
    ~DC_UpdateCameraCommand() override;

    // Null, changing nothing, when the current scene has no camera of the
    // id, a rename is refused or the data is out of bounds.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

    // Whether no level of the current scene has the name, ignoring case.
    bool ValidName(const UT_String& name) const;

    enCameraDataType GetKind() const { return m_kind; }
    const stCAMERA_DATA_t& GetData() const { return m_data; }

private:
    bool DataFits() const;

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    enCameraDataType m_kind;
    stCAMERA_DATA_t m_data;
    AS_DopeSheetId m_sceneId;
};
