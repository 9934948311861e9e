#pragma once

#include "AS_CellIterator.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_DrawingKey.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"

#include <vector>

class CDopeSheetObj;

// The background levels whose last exposure follows the scene's length, and
// the scene-length questions the exposure sheet, the timeline and the
// frame commands ask. One object for the whole run: whenever the scene's
// timing or level list changes it stretches (or shrinks) every listed level
// to the scene's length, outside undo.
class DS_BkgAutoExtention : public CPersistentObjBase, public AS_DopeSheetObserverInterface
{
public:
    // Created and registered with the current animation set on first use;
    // never deleted.
    static DS_BkgAutoExtention* GetInstance();

    // Follows the current animation set's notices from now on (no set: none).
    void Register();
    // Stops following the current animation set's notices.
    void UnRegister();
    bool IsRegistered() const { return m_registered; }

    // Lists afresh the scene's (the current scene's when null) backgrounds:
    // with `addImages` its bitmap levels up to its first other drawing level,
    // stretched at once; without it none. The global current cell moves to
    // frame 0 of the first drawing level after them.
    void AllImageLevelsAsBkg(CDopeSheetObj* scene, bool addImages);

    // The length backgrounds follow: the product's fixed frame count when
    // scenes have one, else the last exposed frame of the scene's (the
    // current scene's when null) other shown drawing and media levels; 0
    // without an animation set.
    int GetMaxFrame(CDopeSheetObj* scene);
    // The scene's frame range ends; -1 without a scene.
    int GetFirstFrame(CDopeSheetObj* scene);
    int GetLastFrame(CDopeSheetObj* scene);
    // Makes the last exposure of every listed level of the current scene
    // GetMaxFrame + 2 frames long, without notices and outside undo.
    void ExtendLevels();

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;

    // The list in the order added; a level added twice is listed twice.
    // Every change of the list refreshes the current scene's shown drawing
    // levels, which leave the listed ones out.
    const std::vector<DopeSheetLevelId>& GetLevels() const { return m_levels; }
    void SetLevels(const std::vector<DopeSheetLevelId>& levels);
    void Clear();
    void AddLevel(DopeSheetLevelId level);
    bool IsListed(DopeSheetLevelId level) const;
    // Set when a rebuild left the list empty or a removal took a listed level
    // out; cleared by each extension.
    bool IsChanged() const { return m_changed; }

    // No store ever holds it: the list lives for the run only.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

private:
    DS_BkgAutoExtention();
    // The scene asked about, the current one for null; remembered.
    CDopeSheetObj* SceneWorkedOn(CDopeSheetObj* scene);
    void RefreshShownLevels();

    bool m_registered = false;
    bool m_changed = false;
    std::vector<DopeSheetLevelId> m_levels;
    CDopeSheetObj* m_scene = nullptr;
    AS_CellIterator m_iterator;
};

// Lets the scene model leave the listed backgrounds out of the shown drawing
// levels. Called once at start-up.
void DS_InstallBkgAutoExtention();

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
