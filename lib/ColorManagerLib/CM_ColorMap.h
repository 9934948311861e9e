#pragma once

#include "CM_Types.h"

#include <cstddef>
#include <unordered_map>

class CM_BaseColorObj;

// The lookup from colour id to colour entry; it owns nothing. Hashed, since
// every stroke and zone drawn resolves its colour through it.
class CM_ColorMap
{
public:
    // Inserts when the id is not present yet; an existing entry stays.
    bool AddColor(CM_BaseColorObj* colour);
    // Removes the entry of the colour's id when it is this very object, so
    // that removing one of two entries sharing an id never hides the other.
    // Returns the number removed (0 or 1).
    size_t RemoveColor(const CM_BaseColorObj* colour);
    CM_BaseColorObj* GetColor(const CM_ColorId_t& id) const
    {
        auto it = m_map.find(id);
        return it == m_map.end() ? nullptr : it->second;
    }
    size_t GetCount() const { return m_map.size(); }
    void Clear() { m_map.clear(); }

private:
    std::unordered_map<CM_ColorId_t, CM_BaseColorObj*> m_map;
};
