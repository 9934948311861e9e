/*
 * Holds an effect with the length of its animation and carries the pair through level records and
 * drag data, which share PropertyStore and PropertyLoad. Reading is split in two:
 * ReadDroppedEffect parses without touching the level, then ApplyDroppedEffect commits the result.
 * Writer and reader must keep one order: shared-data record, duration, effect.
 */
#include "AS_CommonEffect.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DD_DragDataStore.h"
#include "FX_Base.h"

template <> const uint16_t CPersistentType<AS_CommonEffect>::s_id = DB_ClassId::AS_CommonEffect;
static CPersistentType<AS_CommonEffect> s_commonEffectType(DB_ClassName::AS_CommonEffect);

AS_CommonEffect::AS_CommonEffect() = default;

AS_CommonEffect::AS_CommonEffect(const UT_String& name, AS_CommonLevelId id, FX_Base* effect)
    : AS_CommonLevel(name, id)
    , m_effect(effect)
{ }

AS_CommonEffect::~AS_CommonEffect() = default;

void AS_CommonEffect::Load(CPersistentStore& store)
{
    AS_CommonLevel::Load(store);
    PropertyLoad(store);
}

void AS_CommonEffect::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    PropertyStore(store);
}

bool AS_CommonEffect::IsEffectDynamic() const
{
    return m_effect && m_effect->IsEffectDynamic();
}

bool AS_CommonEffect::IsKeyFrame(int frame) const
{
    return m_effect && m_effect->IsKeyFrame(frame);
}

void AS_CommonEffect::PropertyStore(CPersistentStore& store) const
{
    store << m_effectDuration;
    // The record has no marker for a missing effect.
    store.StoreObject(m_effect.get());
}

void AS_CommonEffect::PropertyLoad(CPersistentStore& store)
{
    ApplyDroppedEffect(ReadDroppedEffect(store));
}

AS_CommonEffect::DroppedEffect AS_CommonEffect::ReadDroppedEffect(CPersistentStore& store)
{
    DroppedEffect dropped;
    store >> dropped.m_duration;
    // Both ends are allowed: 0 and 1048576 pass, -1 and 1048577 are refused before the effect is
    // read.
    if (dropped.m_duration < 0 || dropped.m_duration > kMaxEffectDuration)
        store.ThrowUnexpectedData();
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    // Only an effect is kept.
    if (auto* effect = dynamic_cast<FX_Base*>(object.get())) {
        // Ownership moves to the result; without the release both pointers would delete the
        // effect. An object of another class is deleted on return.
        object.release();
        dropped.m_effect.reset(effect);
    }
    return dropped;
}

void AS_CommonEffect::ApplyDroppedEffect(DroppedEffect&& dropped)
{
    // The duration is taken even when no effect came with it.
    m_effectDuration = dropped.m_duration;
    if (dropped.m_effect)
        m_effect = std::move(dropped.m_effect);
}

void AS_CommonEffect::CreateLevelProperties(DD_DragDataStore* store) const
{
    if (!store)
        return;
    StoreLevelProperties(store->GetStore());
    PropertyStore(store->GetStore());
}

void AS_CommonEffect::DropLevelProperties(DD_DragDataStore* store)
{
    if (!store)
        return;
    AS_CommonLevel::LoadLevelProperties(store->GetStore());
    PropertyLoad(store->GetStore());
}
