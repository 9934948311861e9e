/*
 * Looks up the clip effect's localised texts, its name and the label of its one parameter level,
 * and defines the class id it is stored under.
 */
#include "FX_ClipEffect.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "UT_LoadString.h"

template <> const uint16_t CPersistentType<FX_ClipEffect>::s_id = DB_ClassId::FX_ClipEffect;
static CPersistentType<FX_ClipEffect> s_clipEffectType(DB_ClassName::FX_ClipEffect);

std::vector<UT_String> FX_ClipEffect::GetParamList()
{
    return {UT_LoadString(UT_String("IDS_FX_CLIP_PARAM_DEFAULT"), kEffectStringTable)};
}

UT_String FX_ClipEffect::GetStaticEffectName()
{
    return UT_LoadString(UT_String("IDS_FX_CLIP_MASK_DEFAULT"), kEffectStringTable);
}
