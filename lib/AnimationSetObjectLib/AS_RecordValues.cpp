/*
 * Reads one double from a store and turns down NaN and infinity through the store's own error.
 */
#include "AS_RecordValues.h"

#include "CPersistentStore.h"

#include <cmath>

double AS_ReadFiniteDouble(CPersistentStore& store)
{
    double value = 0.0;
    store >> value;
    if (!std::isfinite(value))
        store.ThrowUnexpectedData();
    return value;
}
