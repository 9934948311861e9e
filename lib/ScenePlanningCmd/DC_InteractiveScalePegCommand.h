#pragma once

#include "C3DFunction.h"
#include "C3DPoint.h"
#include "CFunctionBase.h"
#include "DC_InteractiveScaleCommand.h"

#include <memory>

class AS_PegLevelBase;
class UT_ComplexCommand;

// The scale tool's drag of a peg or an element: its two scale curves keyed
// at the frame, or its scaling pivot (a key, the whole pivot path, or an
// element's own pivot).
class DC_InteractiveScalePegCommand : public DC_InteractiveScaleCommand
{
public:
    DC_InteractiveScalePegCommand(SPO_SettingsMgr* settings, AS_DopeSheetLevelObj* level);
    // A drag still running puts the level back as it was at button down.
    ~DC_InteractiveScalePegCommand() override;

    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void Finalize(SP_ToolContext& context) override;
    void Scale(double northSouth, double eastWest, int frame) override;
    void MovePivot(VS_Vector& point, int frame) override;
    AS_DopeSheetLevelObj* GetLevelObj() override { return m_level; }

protected:
    // Whether shift is held now; pivot moves read the keyboard itself.
    virtual bool IsShiftHeld() const;

private:
    void PutBack();

    AS_DopeSheetLevelObj* m_level;
    AS_PegLevelBase* m_peg = nullptr;
    std::unique_ptr<CFunctionBase> m_scaleEWCopy;
    std::unique_ptr<CFunctionBase> m_scaleNSCopy;
    std::unique_ptr<C3DFunction> m_pivotCopy;
    bool m_atLastFrame = false;
    C3DPoint m_elementPivot;
    std::unique_ptr<UT_ComplexCommand> m_group;
};
