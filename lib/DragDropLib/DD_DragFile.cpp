/*
 * Streams a library file's id and name, reading both into locals first so a failed load changes
 * nothing.
 */
#include "DD_DragFile.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "DD_DataVersion.h"

void DD_DragFile::Load(CPersistentStore& store)
{
    UT_Id guid;
    UT_String name;
    store >> guid;
    DD_LoadText(store, name);
    m_guid = guid;
    m_name = std::move(name);
}

void DD_DragFile::Store(CPersistentStore& store) const
{
    store << m_guid << m_name;
}
