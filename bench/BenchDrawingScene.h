#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DT_DrawingToolManager.h"
#include "GR_VectorDrawingObj.h"

#include <memory>

// The drawing tools' benches draw into one empty vector drawing: a scene of
// `set` holding the level "Ink" (id 3001) with that drawing exposed at
// frame 0, the cell current, and a drawing tool manager told about it.
inline std::unique_ptr<DT_DrawingToolManager> BenchOneDrawingScene(CAnimationSetObj& set)
{
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String("Scene"), set.GetMainPaletteList());
    set.AddDopeSheet(scene, -1);
    set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    CAnimationSetObj::s_pAS = &set;
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 3001));
    auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(3001));
    const DopeSheetDrawingId id = level.CreateDrawing(UT_String("1"));
    level.GetDrawing(id)->SetDrawingObj(new GR_VectorDrawingObj);
    level.SetCellDrawingId(id, 0, 1);
    const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, 3001);
    AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
    cells.SetSelection(0, column, 0, column);
    cells.SetCurrentPos(0, column);
    auto manager = std::make_unique<DT_DrawingToolManager>(&set);
    cells.UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
    return manager;
}
