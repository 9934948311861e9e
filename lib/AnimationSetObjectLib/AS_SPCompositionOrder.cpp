/*
 * Registers the level tree class with the storage layer, under its class id and name.
 */
#include "AS_SPCompositionOrder.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<AS_SPCompositionOrder>::s_id = DB_ClassId::AS_SPCompositionOrder;
static CPersistentType<AS_SPCompositionOrder> s_spCompositionOrderType(DB_ClassName::AS_SPCompositionOrder);
