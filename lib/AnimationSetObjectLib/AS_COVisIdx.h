#pragma once

#include <cstdint>
#include <vector>

// A visible index: a position within one of the four visibility groups of a
// scene's level tree.
class AS_COVisIdx
{
public:
    enum eVisGroup : int32_t
    {
        // Every level; the group's "shown" flag is the scene-visible flag.
        kSceneGroup = 0,
        // Every level in tree order.
        kAllGroup = 1,
        // The shown drawing levels less the automatically extended
        // backgrounds.
        kDrawingGroup = 2,
        // The shown drawing, sound and media-link levels: the exposure
        // sheet's columns.
        kColumnGroup = 3,
    };

    AS_COVisIdx() = default;
    AS_COVisIdx(eVisGroup group, int32_t index)
        : m_group(group)
        , m_index(index)
    { }
    AS_COVisIdx(int32_t group, int32_t index)
        : m_group(static_cast<eVisGroup>(group))
        , m_index(index)
    { }

    eVisGroup GetGroup() const { return m_group; }
    int32_t GetIndex() const { return m_index; }
    void SetGroup(eVisGroup group) { m_group = group; }
    void SetIndex(int32_t index) { m_index = index; }

    friend bool operator==(const AS_COVisIdx&, const AS_COVisIdx&) = default;

private:
    eVisGroup m_group = kAllGroup;
    int32_t m_index = -1;
};

// A selection of levels by visible index.
class AS_COVisIdxCol : public std::vector<AS_COVisIdx>
{
public:
    using std::vector<AS_COVisIdx>::vector;
};
