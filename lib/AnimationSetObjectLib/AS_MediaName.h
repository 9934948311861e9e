#pragma once

#include "AS_MediaObj.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <vector>

// The names of a cell: its level's name, the names of the drawings (or
// media frames) it offers, and the linked animation they come from, if any.
class AS_MediaName
{
public:
    const UT_String& GetLevelName() const { return m_levelName; }
    void SetLevelName(const UT_String& name) { m_levelName = name; }
    const std::vector<UT_String>& GetNames() const { return m_names; }
    void AddName(const UT_String& name) { m_names.push_back(name); }
    // Empty when `index` is outside the list.
    UT_String GetName(int index) const
    {
        return index >= 0 && std::size_t(index) < m_names.size() ? m_names[std::size_t(index)] : UT_String();
    }
    std::vector<UT_String>& Names() { return m_names; }
    AS_MediaObj* GetMediaObj() const { return m_media.Get(); }
    void SetMediaObj(AS_MediaObj* media) { m_media = media; }
    void Reset()
    {
        m_levelName = UT_String();
        m_names.clear();
        m_media = nullptr;
    }

private:
    UT_String m_levelName;
    std::vector<UT_String> m_names;
    UT_SharedPtr<AS_MediaObj> m_media;
};
