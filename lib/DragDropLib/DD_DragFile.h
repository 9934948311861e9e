#pragma once

#include "CPersistentObjBase.h"
#include "UT_Id.h"
#include "UT_String.h"

// The data of a library-file drag: the library node's unique id and the
// file's name.
class DD_DragFile : public CPersistentObjBase
{
public:
    DD_DragFile() = default;
    DD_DragFile(const UT_Id& guid, const UT_String& name)
        : m_guid(guid)
        , m_name(name)
    { }

    // The id, then the name.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const UT_Id& GetGuid() const { return m_guid; }
    const UT_String& GetName() const { return m_name; }

private:
    UT_Id m_guid;
    UT_String m_name;
};
