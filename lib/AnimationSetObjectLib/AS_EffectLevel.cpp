#include "AS_EffectLevel.h"

#include "AS_CommonEffect.h"
#include "AS_Strings.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "FX_Base.h"
#include "UT_FormatMessage.h"

#include <algorithm>
#include <cmath>

template <> const uint16_t CPersistentType<AS_EffectLevel>::s_id = DB_ClassId::AS_EffectLevel;
static CPersistentType<AS_EffectLevel> s_effectLevelType(DB_ClassName::AS_EffectLevel);

namespace {

// Frame numbers a record may carry.
constexpr int32_t kMaxFrame = 1048576;

int32_t StorableFrame(int64_t frame)
{
    return static_cast<int32_t>(std::clamp<int64_t>(frame, -kMaxFrame, kMaxFrame));
}

} // namespace

AS_EffectLevel::AS_EffectLevel()
    : AS_ClonableLevel(nullptr, DopeSheetLevelId(), kEffectLevel)
{ }

AS_EffectLevel::AS_EffectLevel(AS_CommonEffect* common, DopeSheetLevelId id)
    : AS_ClonableLevel(common, id, kEffectLevel)
{ }

AS_EffectLevel::~AS_EffectLevel() = default;

AS_EffectLevel* AS_EffectLevel::BuildLevel(const UT_String& name, const DopeSheetLevelId& id, FX_Base* effect)
{
    return new AS_EffectLevel(new AS_CommonEffect(name, AS_CommonLevelId(id), effect), id);
}

AS_CommonEffect* AS_EffectLevel::GetCommonEffect() const
{
    AS_CommonLevel* common = GetCommon();
    return common ? common->AsCommonEffect() : nullptr;
}

FX_Base* AS_EffectLevel::GetEffect() const
{
    const AS_CommonEffect* common = GetCommonEffect();
    return common ? common->GetEffect() : nullptr;
}

void AS_EffectLevel::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    PropertyLoad(store);
}

void AS_EffectLevel::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    PropertyStore(store);
}

void AS_EffectLevel::StoreWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    PropertyStore(store);
}

void AS_EffectLevel::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    PropertyLoad(store);
}

void AS_EffectLevel::PropertyStore(CPersistentStore& store) const
{
    store << m_startFrame << m_range;
}

AS_EffectLevel::Frames AS_EffectLevel::ReadFrames(CPersistentStore& store)
{
    Frames frames;
    store >> frames.m_start >> frames.m_range;
    if (frames.m_start < -kMaxFrame || frames.m_start > kMaxFrame || frames.m_range < 0 || frames.m_range > kMaxFrame)
        store.ThrowUnexpectedData();
    return frames;
}

void AS_EffectLevel::PropertyLoad(CPersistentStore& store)
{
    const Frames frames = ReadFrames(store);
    m_startFrame = frames.m_start;
    m_range = frames.m_range;
}

UT_String AS_EffectLevel::GetLevelName() const
{
    const AS_CommonEffect* common = GetCommonEffect();
    return common ? common->GetLevelName() : UT_String();
}

UT_String AS_EffectLevel::GetDecoratedLevelName() const
{
    FX_Base* effect = GetEffect();
    const UT_String effectName = effect ? effect->GetEffectName() : UT_String();
    return UT_FormatMessage(
        AS_LoadString("IDS_AS_NAME_COMPOSITOR"), effectName, AS_ClonableLevel::GetDecoratedLevelName());
}

bool AS_EffectLevel::IsEffectDynamic() const
{
    const AS_CommonEffect* common = GetCommonEffect();
    return common && common->IsEffectDynamic();
}

int AS_EffectLevel::GetFunctionDuration() const
{
    return IsEffectDynamic() ? GetCommonEffect()->GetEffectDuration() : 0;
}

void AS_EffectLevel::SetFunctionDuration(int duration)
{
    if (AS_CommonEffect* common = GetCommonEffect())
        common->SetEffectDuration(duration);
}

void AS_EffectLevel::SetStartFrame(int frame)
{
    m_startFrame = StorableFrame(frame);
}

void AS_EffectLevel::SetRange(int range)
{
    range = std::min(range, kMaxFrame);
    const int duration = GetFunctionDuration();
    if (range > duration)
        m_range = range;
    else if (range == duration)
        m_range = 0;
}

int AS_EffectLevel::Range() const
{
    if (!IsEffectDynamic())
        return 0;
    const int duration = GetFunctionDuration();
    return m_range == 0 ? duration : std::max(m_range, duration);
}

int AS_EffectLevel::FirstFrame() const
{
    return m_startFrame;
}

int AS_EffectLevel::LastFrame() const
{
    const int range = Range();
    return range == 0 ? m_startFrame : m_startFrame + range - 1;
}

int AS_EffectLevel::GetControlledFrameNumber(int frame) const
{
    return std::min(frame, Range() - 1);
}

int AS_EffectLevel::GetEffectiveFrameNumber(const int& frame) const
{
    int f = GetControlledFrameNumber(frame - FirstFrame());
    const AS_CommonEffect* common = GetCommonEffect();
    const int duration = common ? common->GetEffectDuration() : 0;
    // An effect without frames of its own shows its first frame throughout.
    if (duration <= 0)
        return std::min(f, 0);
    if (f > duration - 1)
        f = static_cast<int>(std::fmod(static_cast<float>(f), static_cast<float>(duration)));
    return f;
}

bool AS_EffectLevel::IsKeyFrame(int frame) const
{
    const AS_CommonEffect* common = GetCommonEffect();
    return common && common->IsKeyFrame(frame - m_startFrame);
}

bool AS_EffectLevel::HasParameters() const
{
    FX_Base* effect = GetEffect();
    return effect && !effect->GetParamList().empty();
}

bool AS_EffectLevel::IsClonable() const
{
    const FX_Base* effect = GetEffect();
    return effect && effect->IsClonable();
}

AS_ClonableLevel* AS_EffectLevel::Clone(const DopeSheetLevelId& id, bool)
{
    auto* level = new AS_EffectLevel(GetCommonEffect(), id);
    CloneCore(level);
    return level;
}

std::unique_ptr<DD_DragDataStore> AS_EffectLevel::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(data.get());
    if (const AS_CommonEffect* common = GetCommonEffect())
        common->CreateLevelProperties(data.get());
    PropertyStore(data->GetStore());
    return data;
}

void AS_EffectLevel::DropProperties(DD_DragDataStore* data, bool)
{
    if (!data)
        return;
    // Everything is read before anything changes, so a short store leaves
    // the level and its effect as they were.
    CPersistentStore& store = data->GetStore();
    const DroppedProperties base = ReadDroppedProperties(store);
    AS_CommonLevel::LoadLevelProperties(store);
    AS_CommonEffect::DroppedEffect effect = AS_CommonEffect::ReadDroppedEffect(store);
    const Frames frames = ReadFrames(store);
    ApplyDroppedProperties(base, false);
    if (AS_CommonEffect* common = GetCommonEffect())
        common->ApplyDroppedEffect(std::move(effect));
    m_startFrame = frames.m_start;
    m_range = frames.m_range;
}

std::unique_ptr<CPersistentObjBase> AS_EffectLevel::CreateSequence(
    int32_t first, int32_t, DB_RegisterObjList&, const DD_DragMode& mode, const AS_DopeSheetId&, DD_DragBmpList*)
{
    if (mode.IsUndoSnapshot())
        return nullptr;
    const int64_t offset = int64_t(m_startFrame) - first;
    return std::make_unique<DD_DragOffset>(static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)));
}

bool AS_EffectLevel::DropSequence(int32_t first, int32_t, CPersistentObjBase& sequence, const DD_DropMode&,
    DD_SharedCellsBankList&, DB_RegisterObjList&, bool, const AS_DopeSheetId&, AS_SPCompositionOrder&,
    CAnimationSetObj*, UT_ComplexCommand*)
{
    const auto* offset = dynamic_cast<const DD_DragOffset*>(&sequence);
    const int64_t start = int64_t(first) + (offset ? offset->GetStartOffset() : m_startFrame);
    m_startFrame = StorableFrame(start);
    return true;
}
