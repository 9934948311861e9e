// A copied motion-path key from any process, pasted onto the middle key of a
// peg's path (the peg offset far out) with the motion-path tool chosen; the
// input is the clipboard body as it stands. Rule: the paste is refused (the
// path and the undo history stay as they were) or every key of the path
// holds finite values and one undo gives the path back.
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CAnimationSetObj.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "DB_MemFile.h"
#include "PL_Clipboard.h"
#include "PR_Preferences.h"
#include "SPO_SettingsMgr.h"
#include "SP_ScenePlanningToolManager.h"
#include "UT_UndoRedoManager.h"

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kPeg = 3000;

struct World
{
    World()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_spline_point";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        PR_Preferences::GetInstance().m_shouldSnapLastFrame = false;
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), set.GetMainPaletteList());
        set.AddDopeSheet(scene, -1);
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &set;
        scene->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), kPeg, 12));
        AS_PegLevelBase& peg = *scene->GetLevelPtr(kPeg)->AsPegLevel();
        auto* path = new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(0, 0, 0), 11, C3DPoint(40, 20, 0), peg.GetPegVelocityBox(), false);
        int16_t number = 0;
        path->AddPoint(false, C3DPoint(10, 5, 0), 5, number, true, false, 0.0);
        peg.SetPegMotionPath(path);
        // Offsets far out, so that a copied position near the end of the
        // float range leaves it once they are taken off.
        peg.SetOffsetEW(-1.0e38);
        peg.SetOffsetNS(1.0e38);
        AS_GlobalCellIteratorObservable().Initialize(scene, scene->GetSPCompositionOrder());
        settings = std::make_unique<SPO_SettingsMgr>(&set);
        manager = std::make_unique<SP_ScenePlanningToolManager>(&set, settings.get());
        manager->SelectTool(SP_ScenePlanningToolManager::kMotionTool);
    }

    C3DFunction& Path() { return *set.GetCurrentDopeSheet()->GetLevelPtr(kPeg)->AsPegLevel()->GetPegMotionPath(); }

    std::vector<float> Keys()
    {
        std::vector<float> values;
        for (const auto& key : std::as_const(Path()).GetPointList())
            values.insert(values.end(), {key->m_position.GetX(), key->m_position.GetY(), key->m_position.GetZ()});
        return values;
    }

    CAnimationSetObj set;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<SP_ScenePlanningToolManager> manager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    AS_GlobalCellIteratorObservable().SelectSplinePoint(world.set.GetCurrentDopeSheet()->GetLevelPtr(kPeg), 1);
    const std::vector<float> before = world.Keys();
    DB_MemFile body;
    body.Write(data, uint32_t(size));
    body.Reset();
    PL_Clipboard::SetData(body, PL_Clipboard::GetSplinePointClipboardFormat());
    world.manager->paste();
    const std::vector<float> after = world.Keys();
    UT_UndoRedoManager& undo = *world.set.GetUndoRedoManager();
    if (after == before) {
        if (undo.Undo())
            std::abort(); // a refused paste filed a step
        return 0;
    }
    for (float value : after)
        if (!std::isfinite(value))
            std::abort();
    if (!undo.Undo() || world.Keys() != before)
        std::abort();
    while (undo.Undo()) { }
    return 0;
}
