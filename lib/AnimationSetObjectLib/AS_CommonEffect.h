#pragma once

#include "AS_CommonLevel.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class DD_DragDataStore;
class FX_Base;

// Shared data of effect levels: the effect and the length of its animation.
class AS_CommonEffect : public AS_CommonLevel
{
public:
    static constexpr int32_t kDefaultEffectDuration = 20;
    // Longest effect animation a record may declare, in frames.
    static constexpr int32_t kMaxEffectDuration = 1048576;

    AS_CommonEffect();
    // Takes the effect.
    AS_CommonEffect(const UT_String& name, AS_CommonLevelId id, FX_Base* effect);
    ~AS_CommonEffect() override;
    AS_CommonEffect* AsCommonEffect() override { return this; }

    // The shared-data record, the duration and the effect framed by its
    // class id.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    FX_Base* GetEffect() const { return m_effect.get(); }
    int GetEffectDuration() const { return m_effectDuration; }
    // Held to what the record may carry.
    void SetEffectDuration(int duration) { m_effectDuration = std::clamp(duration, 0, kMaxEffectDuration); }
    bool IsEffectDynamic() const;
    bool IsKeyFrame(int frame) const;

    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store);
    // Drag data carries the shared-data record, the duration and the effect.
    void CreateLevelProperties(DD_DragDataStore* store) const;
    // The shared-data part is read and dropped; the duration and the effect
    // replace this data's.
    void DropLevelProperties(DD_DragDataStore* store);

    // What PropertyLoad reads, held until all of a drop is read.
    struct DroppedEffect
    {
        int32_t m_duration = kDefaultEffectDuration;
        // Null when the record held no effect: the data keeps its own.
        std::unique_ptr<FX_Base> m_effect;
    };
    static DroppedEffect ReadDroppedEffect(CPersistentStore& store);
    void ApplyDroppedEffect(DroppedEffect&& dropped);

private:
    int32_t m_effectDuration = kDefaultEffectDuration;
    std::unique_ptr<FX_Base> m_effect;
};
