#pragma once

#include "DD_DragObjectDescriptorList.h"

#include <cstdint>
#include <string>
#include <vector>

// The descriptor of dragged cells: one level descriptor per dragged column,
// left to right, and the (gap, run) entries of the columns that carry
// cells, kept for the drop.
class DD_DragLevelDescriptorList : public DD_DragObjectDescriptorList
{
public:
    // The parts, then the count of values and the values.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The parts' kind codes one after another; a part that is no level
    // descriptor counts as "UNK".
    virtual std::string GetDragCompareInfo() const;
    void AddSequence(long gap, long length);
    const std::vector<int32_t>& GetSequences() const { return m_sequences; }

private:
    std::vector<int32_t> m_sequences;
};
