/*
 * Pickables that stand for whole levels, one class per kind of level, behind the shared
 * GetLevelObj. Each keeps a plain pointer to a level it does not own, so the level must outlive
 * the pickable. A tool meets the level through PerformSelection and GetHoverCursor, in the level's
 * own type where the class holds that type.
 */
#pragma once

#include "SP_PickableObject.h"

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_EffectLevel;

// A pickable that stands for a whole level.
class SP_PickableLevelObj : public SP_PickableObject
{
public:
    ~SP_PickableLevelObj() override;
    virtual AS_DopeSheetLevelObj* GetLevelObj() = 0;

    // The level a level, frame-point or spline-point pickable names; null
    // for any other pickable.
    static AS_DopeSheetLevelObj* LevelOf(SP_PickableObject* picked);
};

class SP_PickableCameraLevelObj : public SP_PickableLevelObj
{
public:
    explicit SP_PickableCameraLevelObj(AS_CameraLevelObj* camera)
        : m_camera(camera)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    // Defined in the source file because turning a camera pointer into its base needs the full
    // class, which is only declared here. The element and effect versions are kept out of line for
    // the same reason.
    AS_DopeSheetLevelObj* GetLevelObj() override;
    AS_CameraLevelObj* GetCamera() const { return m_camera; }

private:
    AS_CameraLevelObj* m_camera;
};

// A peg's motion path, or its pivot path.
class SP_PickablePegLevelObj : public SP_PickableLevelObj
{
public:
    SP_PickablePegLevelObj(AS_DopeSheetLevelObj* peg, bool pivot)
        : m_peg(peg)
        , m_pivot(pivot)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetPickingPriority() const override;
    AS_DopeSheetLevelObj* GetLevelObj() override { return m_peg; }
    bool IsPivot() const { return m_pivot; }

private:
    AS_DopeSheetLevelObj* m_peg;
    // PerformSelection ignores this, so both paths select the same peg; GetHoverCursor passes it
    // on, so the cursor may differ.
    bool m_pivot;
};

// A drawing or media-link element.
class SP_PickableBaseLevelObj : public SP_PickableLevelObj
{
public:
    explicit SP_PickableBaseLevelObj(AS_BaseLevelElement* element)
        : m_element(element)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    AS_DopeSheetLevelObj* GetLevelObj() override;
    AS_BaseLevelElement* GetElement() const { return m_element; }

private:
    AS_BaseLevelElement* m_element;
};

class SP_PickableEffectLevelObj : public SP_PickableLevelObj
{
public:
    explicit SP_PickableEffectLevelObj(AS_EffectLevel* effect)
        : m_effect(effect)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    AS_DopeSheetLevelObj* GetLevelObj() override;
    AS_EffectLevel* GetEffect() const { return m_effect; }

private:
    AS_EffectLevel* m_effect;
};
