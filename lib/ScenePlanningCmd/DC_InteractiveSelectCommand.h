#pragma once

#include "C3DFunction.h"
#include "C3DPoint.h"
#include "CFunctionBase.h"
#include "DC_InteractiveCommand.h"
#include "DopeSheetLevelId.h"

#include <memory>

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_PegLevelBase;
class C3DFunctionPoint;
class UT_ComplexCommand;

// The select tool's drag of the level it picked: positions are in the
// level's parent space, computed by the tool. Finalize records only when a
// move happened. A command still interactive when it is deleted (the view
// closed, the grab was lost) puts the level back as it was at button down.
class DC_InteractiveSelectCommand : public DC_InteractiveCommand
{
public:
    explicit DC_InteractiveSelectCommand(SPO_SettingsMgr* settings);

    virtual void ChangePosition(const C3DPoint& position);
    virtual bool CanMoveFB();

    bool HasMoved() const { return m_moved; }
    // The position Initialize found, in the level's parent space.
    const C3DPoint& GetStartPosition() const { return m_startPosition; }
    // Front-to-back drags (Alt in the camera view).
    void SetDepthMode(bool on) { m_depthMode = on; }
    bool IsDepthMode() const { return m_depthMode; }

protected:
    C3DPoint m_startPosition;
    // The starting offsets or position as the level holds them.
    double m_exactStart[3] = {};
    // The element command's starting peg ghost.
    C3DPoint m_secondStart;
    bool m_moved = false;
    bool m_depthMode = false;
    bool m_noKeyAtStart = false;
    bool m_keyAdded = false;
};

// An element's offsets.
class DC_InteractiveSelectElementCommand : public DC_InteractiveSelectCommand
{
public:
    explicit DC_InteractiveSelectElementCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveSelectElementCommand() override;
    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& position) override;
    void Finalize(SP_ToolContext& context) override;

private:
    AS_BaseLevelElement* m_element = nullptr;
};

// A peg's offsets; or, with a ghost element, the element's peg ghost kept
// inside the element's box, or (move-element mode) the element itself
// following its ghost.
class DC_InteractiveSelectPegCommand : public DC_InteractiveSelectCommand
{
public:
    DC_InteractiveSelectPegCommand(SPO_SettingsMgr* settings, bool moveElement, AS_BaseLevelElement* ghostElement);
    ~DC_InteractiveSelectPegCommand() override;
    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& position) override;
    void Finalize(SP_ToolContext& context) override;

private:
    void PutBack();

    AS_DopeSheetLevelObj* m_level = nullptr;
    AS_PegLevelBase* m_peg = nullptr;
    AS_BaseLevelElement* m_ghostElement;
    bool m_moveElement;
    C3DPoint m_offsetDifference;
    C3DPoint m_startGhost;
    // The ghost element's offsets at button down.
    double m_elementStart[3] = {};
};

// A camera's position, or its field of view by its handle (handle 0).
class DC_InteractiveSelectCameraCommand : public DC_InteractiveSelectCommand
{
public:
    explicit DC_InteractiveSelectCameraCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveSelectCameraCommand() override;
    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& position) override;
    // Degrees.
    void ChangeFOV(double angle);
    void Finalize(SP_ToolContext& context) override;
    void SetSelectedHandle(int handle) override { m_fovMode = handle == 0; }
    bool CanMoveFB() override { return !m_fovMode; }

private:
    void PutBack();

    AS_CameraLevelObj* m_camera = nullptr;
    double m_startFB = 0.0;
    bool m_fovMode = false;
    std::unique_ptr<CFunctionBase> m_fovCopy;
    double m_startFOV = 30.0;
};

// One key of a peg's motion path: the selected point, or the key at the
// current frame, added on the first move when there is none.
class DC_InteractiveSelectSplinePointCommand : public DC_InteractiveSelectCommand
{
public:
    DC_InteractiveSelectSplinePointCommand(SPO_SettingsMgr* settings, C3DFunctionPoint* point);
    ~DC_InteractiveSelectSplinePointCommand() override;
    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& position) override;
    void Finalize(SP_ToolContext& context) override;
    // The key at the current frame, added when there is none.
    int16_t GetKeyFrame();

private:
    // The path as it was at button down, again.
    void ResetPath();

    AS_PegLevelBase* m_peg = nullptr;
    AS_DopeSheetLevelObj* m_level = nullptr;
    C3DPoint m_newPosition;
    int16_t m_keyIndex;
    std::unique_ptr<C3DFunction> m_pathCopy;
    std::unique_ptr<UT_ComplexCommand> m_group;
};

// The current peg's motion-path key at the frame, dragged through one of
// its children (an element or a camera).
class DC_InteractiveSelectSplinePointByChildCommand : public DC_InteractiveSelectCommand
{
public:
    explicit DC_InteractiveSelectSplinePointByChildCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveSelectSplinePointByChildCommand() override;
    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& position) override;
    void Finalize(SP_ToolContext& context) override;

private:
    void ResetPath();

    AS_DopeSheetLevelObj* m_level = nullptr;
    AS_PegLevelBase* m_peg = nullptr;
    C3DPoint m_keyPosition;
    C3DPoint m_newKeyPosition;
    int16_t m_keyIndex = -1;
    int m_frame;
    bool m_addKey = false;
    std::unique_ptr<C3DFunction> m_pathCopy;
    std::unique_ptr<UT_ComplexCommand> m_group;
};
