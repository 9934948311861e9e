/*
 * Gathers the levels that share the current cell's frame and draws them into the given context,
 * leaving out the current cell itself. Draw works in two passes: a local cell iterator walks the
 * levels into a list, then the list is drawn backwards. Playback decides which walk is used, how
 * the current cell is recognised and whether the wash can apply.
 */
#include "CAutoLightTableControl.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetCellIterator.h"
#include "AS_DopeSheetLevelObj.h"
#include "CGraphicOps.h"
#include "GR_GraphicOpsColorTransform.h"
#include "KVOAppRenderInterface.h"
#include "PR_Preferences.h"

#include <optional>
#include <vector>

CAutoLightTableControl::~CAutoLightTableControl() = default;

void CAutoLightTableControl::Draw(CGraphicOps& ops)
{
    KVOAppRenderInterface* app = KVOAppRenderInterface::_instance;
    if (!app)
        return;
    const bool playing = app->InPlayback();
    if (!playing && !app->AutoLightTableEnabled())
        return;

    AS_DopeSheetCellIterator cells(AS_GlobalCellIteratorObservable());
    const CSelection remembered = cells.GetCurrentPos();
    const int32_t frame = remembered.GetFrame();

    std::vector<AS_DopeSheetLevelObj*> levels;
    auto collect = [&] {
        const CSelection at = cells.GetCurrentPos();
        // During playback frame and index alone identify the current cell; otherwise the whole
        // selection must match.
        const bool same = playing ? at.GetFrame() == frame && at.GetIndex() == remembered.GetIndex() : at == remembered;
        if (!same)
            if (AS_DopeSheetLevelObj* level = cells.GetCurrentLevelPtr())
                levels.push_back(level);
    };
    if (playing) {
        for (bool more = cells.FirstLevel(); more; more = cells.NextLevel())
            collect();
    } else {
        for (bool more = cells.FirstLevelUnBounded(); more; more = cells.NextLevelUnbounded())
            collect();
    }

    std::optional<GR_GraphicOpsWashColorTransform> wash;
    GR_GraphicOpsColorTransform* previous = nullptr;
    if (!playing && PR_Preferences::GetInstance().m_enableALTShade) {
        wash.emplace(kWash);
        previous = ops.SetColorTransform(&*wash);
    }
    // Declared after wash and so destroyed before it: the context gets its former transform back
    // while the wash object still exists, even if a level's Draw throws.
    struct Restore
    {
        CGraphicOps& m_ops;
        bool m_installed;
        GR_GraphicOpsColorTransform* m_previous;
        ~Restore()
        {
            if (m_installed)
                m_ops.SetColorTransform(m_previous);
        }
    } restore {ops, wash.has_value(), previous};
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        (*it)->Draw(ops, frame);
}
