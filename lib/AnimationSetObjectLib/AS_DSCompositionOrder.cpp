/*
 * Gives the second level tree its class id and registers its type by name.
 */
#include "AS_DSCompositionOrder.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<AS_DSCompositionOrder>::s_id = DB_ClassId::AS_DSCompositionOrder;
static CPersistentType<AS_DSCompositionOrder> s_dsCompositionOrderType(DB_ClassName::AS_DSCompositionOrder);
