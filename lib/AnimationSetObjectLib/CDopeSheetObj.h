#pragma once

#include "AS_DopeSheetId.h"
#include "AS_SoundCol.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"

#include <map>
#include <memory>
#include <set>

class AS_DopeSheetLevelObj;

// One scene. This is the stand-in the lower layers are built and tested
// against: it carries the scene id, its levels by id and the sound clips.
class CDopeSheetObj : public CPersistentObjBase
{
public:
    CDopeSheetObj();
    explicit CDopeSheetObj(const AS_DopeSheetId& id);
    ~CDopeSheetObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const AS_DopeSheetId& GetId() const { return m_id; }
    bool IsLevelIdExist(DopeSheetLevelId id) const { return m_levelIds.count(id) != 0; }
    void AddLevelId(DopeSheetLevelId id) { m_levelIds.insert(id); }
    // Takes the level under its id; a level already there under that id is
    // replaced.
    bool AddLevel(AS_DopeSheetLevelObj* level);
    // The level with that id, or null.
    AS_DopeSheetLevelObj* GetLevelPtr(DopeSheetLevelId id) const;
    // The clips of the scene's visible sound levels, in level order (the
    // stand-in has no levels to hold them).
    const AS_SoundCol& GetSoundClips() const { return m_soundClips; }
    void AddSoundClip(const AS_SoundColElem& clip) { m_soundClips.push_back(clip); }

    AS_DopeSheetId m_id;

private:
    std::set<int32_t> m_levelIds;
    std::map<int32_t, std::unique_ptr<AS_DopeSheetLevelObj>> m_levels;
    AS_SoundCol m_soundClips;
};
