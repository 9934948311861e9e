#pragma once

#include "CPersistentObjBase.h"

#include <cstdint>

// The start of a dragged sequence's animation in frames, relative to the
// first dragged frame.
class DD_DragOffset : public CPersistentObjBase
{
public:
    DD_DragOffset() = default;
    explicit DD_DragOffset(int32_t offset)
        : m_startOffset(offset)
    { }

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    void SetStartOffset(int32_t offset) { m_startOffset = offset; }
    int32_t GetStartOffset() const { return m_startOffset; }

private:
    int32_t m_startOffset = 0;
};
