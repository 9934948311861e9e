#pragma once

#include "AS_ClonableLevel.h"

#include <cstdint>

class AS_CommonEffect;
class FX_Base;

// A column that applies an effect to the levels below it during a run of
// frames: from its start frame for the effect's animation, or for a longer
// range in which the animation repeats and then holds.
class AS_EffectLevel : public AS_ClonableLevel
{
public:
    // For loading.
    AS_EffectLevel();
    AS_EffectLevel(AS_CommonEffect* common, DopeSheetLevelId id);
    ~AS_EffectLevel() override;

    // New shared data holding `effect`.
    static AS_EffectLevel* BuildLevel(const UT_String& name, const DopeSheetLevelId& id, FX_Base* effect);

    // The clonable level's record, then the start frame and the range.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    UT_String GetLevelName() const override;
    // The effect's name and the level's decorated name.
    UT_String GetDecoratedLevelName() const override;
    void ClearModifiedFlag(bool) override { }
    int Range() const override;
    int FirstFrame() const override;
    int LastFrame() const override;
    void Draw(CGraphicOps&, int) override { }
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    // Shares the effect and starts at frame 0.
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withContent) override;
    bool IsClonable() const override;

    AS_CommonEffect* GetCommonEffect() const;
    FX_Base* GetEffect() const;
    AS_EffectLevel* AsEffectLevel() override { return this; }
    const AS_EffectLevel* AsEffectLevel() const override { return this; }
    int GetStartFrame() const { return m_startFrame; }
    // Held to the frames the level record may carry.
    void SetStartFrame(int frame);
    bool IsEffectDynamic() const;
    // The effect's duration when it is animated, else 0.
    int GetFunctionDuration() const;
    // Sets the duration for every clone.
    void SetFunctionDuration(int duration);
    // A range longer than the animation is kept; one equal to it resets the
    // range to the animation's; a shorter one changes nothing.
    void SetRange(int range);
    int GetControlledFrameNumber(int frame) const;
    // The frame of the effect's animation shown at a scene frame: it repeats
    // within the range and holds its last frame after it.
    int GetEffectiveFrameNumber(const int& frame) const;
    bool IsKeyFrame(int frame) const;
    bool HasParameters() const;

    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store);
    // The base's drag properties, the shared effect data's, then the start
    // frame and range.
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    // The dropped duration, effect, start frame and range replace this
    // level's; the annotation is not taken.
    void DropProperties(DD_DragDataStore* store, bool apply) override;
    // A DD_DragOffset with the start relative to `first`; none for an undo
    // snapshot, whose level properties carry the start frame.
    std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps) override;
    // A drop with a start offset places the effect relative to the drop's
    // first frame; without one the effect moves by that frame. The start
    // stays within the frames a record carries.
    bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo) override;

private:
    struct Frames
    {
        int32_t m_start = 0;
        int32_t m_range = 0;
    };
    static Frames ReadFrames(CPersistentStore& store);

    int32_t m_startFrame = 0;
    int32_t m_range = 0;
};
