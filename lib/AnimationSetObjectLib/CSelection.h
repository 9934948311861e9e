#pragma once

#include "AS_COVisIdx.h"

#include <cstdint>

class CPersistentStore;

// A cell position: a frame and a visible index. Two cells are equal when
// frame and index are; the visibility group does not take part.
class CSelection
{
public:
    CSelection() = default;
    CSelection(int32_t frame, const AS_COVisIdx& visIdx)
        : m_frame(frame)
        , m_visIdx(visIdx)
    { }

    int32_t GetFrame() const { return m_frame; }
    void SetFrame(int32_t frame) { m_frame = frame; }
    const AS_COVisIdx& GetVisIdx() const { return m_visIdx; }
    void SetVisIdx(const AS_COVisIdx& visIdx) { m_visIdx = visIdx; }
    int32_t GetIndex() const { return m_visIdx.GetIndex(); }
    AS_COVisIdx::eVisGroup GetGroup() const { return m_visIdx.GetGroup(); }

    friend bool operator==(const CSelection& a, const CSelection& b)
    {
        return a.m_frame == b.m_frame && a.m_visIdx.GetIndex() == b.m_visIdx.GetIndex();
    }

    // Frame, index, group. A group outside the four is the storage error.
    void Load(CPersistentStore& store);
    void Store(CPersistentStore& store) const;

private:
    int32_t m_frame = 0;
    AS_COVisIdx m_visIdx {AS_COVisIdx::kAllGroup, 0};
};
