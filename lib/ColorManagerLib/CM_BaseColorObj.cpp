/*
 * Keeps a palette entry's name and colour id and persists them; Load has to read the name before
 * the id because Store writes them in that order.
 */
#include "CM_BaseColorObj.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"

CM_BaseColorObj::CM_BaseColorObj()
    : m_colorId(-1)
{ }

CM_BaseColorObj::CM_BaseColorObj(const UT_String& name, long long id, bool keepId)
    : m_name(name)
    , m_colorId(keepId ? UT_Id::FromValue(id) : UT_Id())
{ }

CM_BaseColorObj::~CM_BaseColorObj() = default;

void CM_BaseColorObj::Load(CPersistentStore& store)
{
    store >> m_name >> m_colorId;
}

void CM_BaseColorObj::Store(CPersistentStore& store) const
{
    store << m_name << m_colorId;
}
