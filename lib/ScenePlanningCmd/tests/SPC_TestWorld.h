/*
 * Builds the small scene that the scene-planning command tests act on, together with the tool
 * context the commands receive. The constructor adds the levels, arranges their parents, points
 * the context at the fixture's own members, selects the peg and finally clears the recorder. Tests
 * then reach levels by id and compare Records before and after a command. The context must not
 * outlive the fixture.
 */
#pragma once

#include "SC_TestWorld.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_CommonVectorDrawingLevel.h"
#include "AS_EffectLevel.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CGraphicOps.h"
#include "FX_DropShadow.h"
#include "GR_Box2d.h"
#include "SPO_SettingsMgr.h"
#include "SP_ToolContext.h"

#include <string>
#include <vector>

// An ink level whose content is the box (-10, -10) to (10, 10).
class SPC_BoxedInk : public AS_VectorGraphicLevelObj
{
public:
    SPC_BoxedInk(const char* name, int32_t id)
        : AS_VectorGraphicLevelObj(id, new AS_CommonVectorDrawingLevel(UT_String(name), AS_CommonLevelId(id)))
    { }
    // Ignores the frame, so the box and its centre at the origin are the same at whatever frame a
    // test asks.
    GR_Box2d GetBBox(int) const override
    {
        GR_Box2d box;
        box.SetPoints(GR_Point2d(-10.0, -10.0), GR_Point2d(10.0, 10.0));
        return box;
    }
};

// The test world's peg with an ink element under it, a camera, a second
// element at the root and a drop-shadow effect level, and the tool context
// of a side view on the project.
class SPC_TestWorld : public SC_TestWorld
{
protected:
    static constexpr int32_t kCamera = 3100;
    static constexpr int32_t kElement = 3200;
    static constexpr int32_t kShadow = 3300;
    static constexpr int32_t kLoose = 3400;

    SPC_TestWorld()
        : m_settings(&m_set)
    {
        Scene()->AddLevel(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), kCamera, 10, 640, 480));
        Scene()->AddLevel(new SPC_BoxedInk("Ink", kElement));
        Scene()->AddLevel(new SPC_BoxedInk("Loose", kLoose));
        for (int32_t id : {kElement, kLoose}) {
            // Each ink element gets a peg of its own, 12 frames long, apart from the shared kPeg.
            Scene()->GetLevelPtr(id)->AsLevelElement()->InitializePeg();
            Scene()->GetLevelPtr(id)->AsLevelElement()->SetPegDuration(12);
        }
        auto* shadow = new FX_DropShadow;
        shadow->m_opacity = 0.5f;
        Scene()->AddLevel(AS_EffectLevel::BuildLevel(UT_String("Shadow"), kShadow, shadow));
        AS_SPCompositionOrder* order = Scene()->GetSPCompositionOrder();
        // Indices are looked up from the ids for each call, because a change of parent may reorder
        // the list.
        order->ChangeParent(order->GetIdxFromLevelId(kElement), order->GetIdxFromLevelId(kPeg));
        order->ChangeParent(order->GetIdxFromLevelId(kCamera), order->GetIdxFromLevelId(kPeg));
        m_context.m_animationSet = &m_set;
        m_context.m_undoManager = &Undo();
        m_context.m_graphicOps = &m_ops;
        m_context.m_viewType = 2;
        Select(kPeg, 4);
        // Comes last, so that a test sees only what its own commands record.
        m_recorder.Clear();
    }

    AS_DopeSheetLevelObj* Level(int32_t id) { return Scene()->GetLevelPtr(id); }
    // Dereferences without a check: the id must belong to a level that has a level element.
    AS_BaseLevelElement& Element(int32_t id = kElement) { return *Level(id)->AsLevelElement(); }
    // A cast to a reference throws std::bad_cast on a wrong level type instead of giving null.
    AS_CameraLevelObj& Camera() { return dynamic_cast<AS_CameraLevelObj&>(*Level(kCamera)); }
    FX_DropShadow& Shadow()
    {
        return dynamic_cast<FX_DropShadow&>(*dynamic_cast<AS_EffectLevel&>(*Level(kShadow)).GetEffect());
    }

    // The level alone selected and current, at the frame.
    void Select(int32_t id, int frame)
    {
        // This iterator is global, so the selection stays in force until the next Select.
        AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        global.SetSelection(Level(id));
        global.SetCurrentFrame(frame);
    }

    // Every level's record.
    std::vector<unsigned char> Records()
    {
        // The fixed order of ids lets two results be compared byte for byte.
        std::vector<unsigned char> all;
        for (int32_t id : {kPeg, kCamera, kElement, kShadow, kLoose}) {
            const std::vector<unsigned char> one = Record(id);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    }

    static VS_Matrix Translation(float x, float y) { return VS_Matrix::CreateTranslate(VS_Vector(x, y, 0.0f)); }

    SPO_SettingsMgr m_settings;
    CGraphicOps m_ops;
    SP_ToolContext m_context;
};
