#pragma once

#include "DD_DragObjectDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

// One dragged level: its nesting depth among the dragged levels (1 when its
// parent is not dragged with it) and its runs of cells as (gap, length)
// pairs in frame order, each gap counted from the end of the previous run.
// The subclasses tell the level's kind by their class and kind code.
class CPersistentStore;

// A list of 32-bit values as the descriptors store it: an unsigned count,
// then the values; the count is checked against the bytes left and each
// value against DD_DragLevelDescriptor::kMaxFrameValue.
void DD_StoreValueList(CPersistentStore& store, const std::vector<int32_t>& values);
std::vector<int32_t> DD_LoadValueList(CPersistentStore& store);

class DD_DragLevelDescriptor : public DD_DragObjectDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragObjectDescriptor)

    // Largest magnitude of a stored gap or length: a run cannot reach
    // beyond the longest scene, and sums of them cannot overflow.
    static constexpr int32_t kMaxFrameValue = 1 << 20;

    DD_DragLevelDescriptor() = default;
    explicit DD_DragLevelDescriptor(int32_t depth)
        : m_depth(depth)
    { }

    // The depth, the count of values and the values, then (from file
    // version 57) a flag written true and ignored when read. A count beyond
    // the bytes left or a value beyond kMaxFrameValue is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The three-letter kind code of the level.
    virtual std::string GetDragCompareInfo() const { return "LEV"; }

    void AddSequence(long gap, long length);
    // 0 while fewer than two values are held.
    uint32_t CountSequences() const;
    // The first frame of run `index` in the source's numbering and its
    // length; both 0 for an index at or beyond CountSequences().
    void GetSequence(uint32_t index, long& start, long& length) const;
    int32_t GetDepth() const { return m_depth; }

private:
    int32_t m_depth = 0;
    std::vector<int32_t> m_sequences;
};

class DD_DragVectorLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "VEC"; }
};

class DD_DragBitmapLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "BMP"; }
};

class DD_DragSoundLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "SND"; }
};

class DD_DragPegLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "PEG"; }
};

class DD_DragCameraLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "CAM"; }
};

class DD_DragMediaLinkLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "MML"; }
};

class DD_DragEffectLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "EFF"; }
};

class DD_DragParamGroupLevelDescriptor : public DD_DragLevelDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor)
    using DD_DragLevelDescriptor::DD_DragLevelDescriptor;
    std::string GetDragCompareInfo() const override { return "PRM"; }
};
