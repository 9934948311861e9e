#pragma once

#include "DopeSheetLevelId.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

#include <cstdint>
#include <memory>
#include <optional>

class CAnimationSetObj;

// Sets one field, or all, of the drop shadow of an effect level.
class FX_UpdateDropShadowCommand : public UT_Command
{
public:
    // Which fields of the shadow the command sets.
    enum enDSDataType : int32_t
    {
        kAxis1X = 0,
        kAxis1Y = 1,
        kAxis2X = 2,
        kAxis2Y = 3,
        kOriginX = 4,
        kOriginY = 5,
        // Both axes, the origin, the opacity, the colour and shadow only.
        kAll = 6,
        kOpacity = 7,
        kColor = 8,
        kShadowOnly = 9
    };

    struct DropShadowData
    {
        double m_originX = 0.0;
        double m_originY = 0.0;
        double m_axis1X = 0.0;
        double m_axis1Y = 0.0;
        double m_axis2X = 0.0;
        double m_axis2Y = 0.0;
        // The opacity in 0 to 255.
        int32_t m_alpha = 0;
        // Red in the lowest byte, then green, blue and alpha.
        uint32_t m_color = 0;
        bool m_shadowOnly = false;
    };

    FX_UpdateDropShadowCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enDSDataType dataType,
        const DropShadowData& data, const AS_DopeSheetId& scene);
    ~FX_UpdateDropShadowCommand() override;

    // Sets the fields of the data kind and sends a scene-planning notice.
    // Returns the command that sets them back; null, changing nothing, when
    // the current scene has no drop-shadow effect level of that id.
    UT_Command* Execute() override;
    void RestoreContext() override;

    // The shadow's current fields under the same data kind. The reverse
    // also keeps the exact opacity, which the 0 to 255 alpha would round.
    std::unique_ptr<FX_UpdateDropShadowCommand> GetReverseCommand() const;

    enDSDataType GetDataType() const { return m_dataType; }
    const DropShadowData& GetData() const { return m_data; }
    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

private:
    // The opacity the command sets: the exact one when it has it, else the
    // alpha over 255.
    float Opacity() const;

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    GUT_CommandContext m_context;
    enDSDataType m_dataType;
    DropShadowData m_data;
    std::optional<float> m_exactOpacity;
};
