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
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragObjectDescriptorList)

    // The parts, then the count of values and the values. A part that is no
    // level descriptor is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The parts' kind codes one after another; a part that is no level
    // descriptor counts as "UNK".
    virtual std::string GetDragCompareInfo() const;
    void AddSequence(long gap, long length);
    const std::vector<int32_t>& GetSequences() const { return m_sequences; }

    // Columns are part indices, rows frames of the source: left 0, right the
    // last part, top and bottom the reach of the runs, taken from the first
    // part and widened by the others; all 0 when the first part has no run.
    // A part that is no level descriptor is std::bad_cast.
    void GetDragRectangle(long& left, long& top, long& right, long& bottom) const;

private:
    std::vector<int32_t> m_sequences;
};
