#pragma once

#include "CPersistentObjBase.h"

#include <cstdint>
#include <vector>

// One dragged column: the level's properties object and one sequence per
// run of cells, in the order of its descriptor's runs. Entries may be null;
// each keeps an ownership flag.
class DD_DragLevel : public CPersistentObjBase
{
public:
    DD_DragLevel() = default;
    DD_DragLevel(const DD_DragLevel&) = delete;
    DD_DragLevel& operator=(const DD_DragLevel&) = delete;
    ~DD_DragLevel() override;

    // A no-properties flag and the properties, the count and each sequence
    // behind an absent flag; what is read is owned. A count beyond the
    // bytes left is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The first argument is not used; a null sequence is never owned.
    virtual void AddSequence(long, CPersistentObjBase* sequence, bool owned);
    // Null beyond the sequences.
    virtual CPersistentObjBase* GetSequence(uint32_t index) const;
    uint32_t CountSequences() const { return static_cast<uint32_t>(m_sequences.size()); }
    // Forgets properties it does not own, deletes those it owns (unless
    // they are `properties` again).
    void SetProperties(CPersistentObjBase* properties, bool owned);
    CPersistentObjBase* GetProperties() const { return m_properties; }

private:
    void Clear();

    std::vector<CPersistentObjBase*> m_sequences;
    std::vector<bool> m_owned;
    CPersistentObjBase* m_properties = nullptr;
    bool m_ownsProperties = false;
};
