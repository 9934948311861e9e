/*
 * Holds the frames of one dragged run, with an ownership flag per frame, and the run's optional
 * offset object. Empty cells stay in the list as null entries, so an index is also the cell's
 * position in the run. Storing and loading follow the same order, frames first and offset last,
 * and loading replaces the contents only after everything has been read.
 */
#include "DD_DragSequence.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"

DD_DragSequence::DD_DragSequence() = default;

DD_DragSequence::~DD_DragSequence()
{
    Clear();
}

void DD_DragSequence::Clear()
{
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (m_owned[i])
            delete m_frames[i];
    }
    m_frames.clear();
    m_owned.clear();
}

void DD_DragSequence::AddFrame(CPersistentObjBase* frame, bool owned)
{
    m_frames.push_back(frame);
    m_owned.push_back(frame && owned);
}

uint32_t DD_DragSequence::CountFrames() const
{
    return static_cast<uint32_t>(m_frames.size());
}

CPersistentObjBase* DD_DragSequence::GetFrame(uint32_t index) const
{
    return index < m_frames.size() ? m_frames[index] : nullptr;
}

CPersistentObjBase* DD_DragSequence::ChangeFrameOwnership(uint32_t index, bool owned)
{
    if (index >= m_frames.size())
        return nullptr;
    // A null entry keeps its false flag, as in AddFrame.
    if (m_frames[index])
        m_owned[index] = owned;
    return m_frames[index];
}

// Takes ownership and deletes any previous offset; null removes it.
void DD_DragSequence::SetOffset(CPersistentObjBase* offset)
{
    m_offset.reset(offset);
}

void DD_DragSequence::Store(CPersistentStore& store) const
{
    store << CountFrames();
    for (CPersistentObjBase* frame : m_frames) {
        // The flag keeps empty cells in place: frame, null, frame writes false, true, false, with
        // an object after each false.
        store << (frame == nullptr);
        if (frame)
            store.StoreObject(frame);
    }
    DD_StoreOptionalOffset(store, m_offset.get());
}

void DD_DragSequence::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    uint32_t count = 0;
    store >> count;
    // Each entry holds at least its absent flag.
    store.RequireRemaining(count);
    std::vector<std::unique_ptr<CPersistentObjBase>> frames;
    for (uint32_t i = 0; i < count; ++i) {
        bool absent = true;
        store >> absent;
        frames.emplace_back(absent ? nullptr : store.LoadDynamic());
    }
    // The offset is also read into a local, so a failure here still leaves the old frames and
    // offset intact.
    std::unique_ptr<CPersistentObjBase> offset = DD_LoadOptionalOffset(store);
    Clear();
    for (auto& frame : frames) {
        // Must be taken before release(), which leaves the pointer null.
        const bool owned = frame != nullptr;
        m_frames.push_back(frame.release());
        m_owned.push_back(owned);
    }
    m_offset = std::move(offset);
}
