/*
 * Forwards framed storing and loading to the store, which handles the class id and then calls the
 * object's virtual Store or Load.
 */
#include "CPersistentObjBase.h"

#include "CPersistentStore.h"

CPersistentObjBase::~CPersistentObjBase() = default;

void CPersistentObjBase::StoreObject(CPersistentStore& store) const
{
    store.StoreObject(this);
}

void CPersistentObjBase::LoadObject(CPersistentStore& store)
{
    store.LoadObject(this);
}

CPersistentObjBase* CPersistentObjBase::LoadDynamic(CPersistentStore& store)
{
    return store.LoadDynamic();
}
