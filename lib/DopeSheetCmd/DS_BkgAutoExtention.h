#pragma once

#include "AS_DrawingKey.h"
#include "DopeSheetLevelId.h"

#include <vector>

class CDopeSheetObj;

// The background levels whose exposure follows the scene's length.
// TODO(DopeSheet): the list belongs to the exposure sheet, which extends the
// levels when the scene grows.
class DS_BkgAutoExtention
{
public:
    static DS_BkgAutoExtention* GetInstance();

    // Follows the current animation set from now on.
    // TODO(DopeSheet): observe its scene notices and stretch the listed
    // levels to the scene's length.
    void Register() { m_registered = true; }
    bool IsRegistered() const { return m_registered; }
    // Lists afresh the scene's (the current scene's when null) backgrounds:
    // with `addImages` its bitmap levels up to its first other drawing level,
    // without it none.
    void AllImageLevelsAsBkg(CDopeSheetObj* scene, bool addImages);

    const std::vector<DopeSheetLevelId>& GetLevels() const { return m_levels; }
    void SetLevels(const std::vector<DopeSheetLevelId>& levels) { m_levels = levels; }
    void Clear() { m_levels.clear(); }
    void AddLevel(DopeSheetLevelId level) { m_levels.push_back(level); }

private:
    DS_BkgAutoExtention() = default;
    std::vector<DopeSheetLevelId> m_levels;
    bool m_registered = false;
};

// The static light table the exposure-sheet view keeps: drawings shown
// beneath the one being drawn.
// TODO(DopeSheet): implemented by the exposure-sheet view.
class DC_STLComponent
{
public:
    virtual ~DC_STLComponent() = default;
    virtual void Add2Slt(const AS_DrawingKey& key) = 0;
    virtual void RemoveFromSlt(const AS_DrawingKey& key) = 0;
};
