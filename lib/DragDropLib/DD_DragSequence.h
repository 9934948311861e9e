#pragma once

#include "CPersistentObjBase.h"

#include <cstdint>
#include <memory>
#include <vector>

// One run of dragged cells: a frame object per cell (null for an empty
// cell) and an optional offset object (a DD_DragOffset).
class DD_DragSequence : public CPersistentObjBase
{
public:
    DD_DragSequence();
    ~DD_DragSequence() override;
    DD_DragSequence(const DD_DragSequence&) = delete;
    DD_DragSequence& operator=(const DD_DragSequence&) = delete;

    // The count, each entry behind an absent flag, then (from file version
    // 54) the offset. A count beyond the bytes left is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // A null frame is never owned.
    virtual void AddFrame(CPersistentObjBase* frame, bool owned);
    virtual uint32_t CountFrames() const;
    // Null beyond the frames.
    virtual CPersistentObjBase* GetFrame(uint32_t index) const;
    virtual CPersistentObjBase* ChangeFrameOwnership(uint32_t index, bool owned);

    // Takes `offset` (normally a DD_DragOffset).
    void SetOffset(CPersistentObjBase* offset);
    CPersistentObjBase* GetOffset() const { return m_offset.get(); }

private:
    void Clear();

    std::vector<CPersistentObjBase*> m_frames;
    std::vector<bool> m_owned;
    std::unique_ptr<CPersistentObjBase> m_offset;
};
