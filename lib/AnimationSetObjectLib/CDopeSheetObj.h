#pragma once

#include "AS_DopeSheetId.h"
#include "AS_SoundCol.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"

#include <set>

// One scene. This is the stand-in the lower layers are built and tested
// against: it carries the scene id, the level ids and the sound clips only.
class CDopeSheetObj : public CPersistentObjBase
{
public:
    CDopeSheetObj() = default;
    explicit CDopeSheetObj(const AS_DopeSheetId& id)
        : m_id(id)
    { }

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const AS_DopeSheetId& GetId() const { return m_id; }
    bool IsLevelIdExist(DopeSheetLevelId id) const { return m_levelIds.count(id) != 0; }
    void AddLevelId(DopeSheetLevelId id) { m_levelIds.insert(id); }
    // The clips of the scene's visible sound levels, in level order (the
    // stand-in has no levels to hold them).
    const AS_SoundCol& GetSoundClips() const { return m_soundClips; }
    void AddSoundClip(const AS_SoundColElem& clip) { m_soundClips.push_back(clip); }

    AS_DopeSheetId m_id;

private:
    std::set<int32_t> m_levelIds;
    AS_SoundCol m_soundClips;
};
