/*
 * Keeps a column's sequences and properties as raw pointers, each with a flag that decides whether
 * this object deletes it. m_sequences and m_owned are parallel, so they must grow and be cleared
 * together. Load reads the whole stream into locals and only then replaces the contents through
 * Clear and SetProperties, so a read that throws leaves the level as it was.
 */
#include "DD_DragLevel.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"

#include <memory>

DD_DragLevel::~DD_DragLevel()
{
    Clear();
    SetProperties(nullptr, false);
}

void DD_DragLevel::Clear()
{
    for (size_t i = 0; i < m_sequences.size(); ++i) {
        if (m_owned[i])
            delete m_sequences[i];
    }
    m_sequences.clear();
    m_owned.clear();
}

void DD_DragLevel::AddSequence(long, CPersistentObjBase* sequence, bool owned)
{
    m_sequences.push_back(sequence);
    m_owned.push_back(sequence && owned);
}

CPersistentObjBase* DD_DragLevel::GetSequence(uint32_t index) const
{
    return index < m_sequences.size() ? m_sequences[index] : nullptr;
}

void DD_DragLevel::SetProperties(CPersistentObjBase* properties, bool owned)
{
    // Setting the same pointer again changes only the ownership flag; deleting it here would leave
    // m_properties pointing to a freed object.
    if (m_ownsProperties && m_properties != properties)
        delete m_properties;
    m_properties = properties;
    m_ownsProperties = owned;
}

void DD_DragLevel::Store(CPersistentStore& store) const
{
    store << (m_properties == nullptr);
    if (m_properties)
        store.StoreObject(m_properties);
    store << CountSequences();
    for (const CPersistentObjBase* sequence : m_sequences) {
        store << (sequence == nullptr);
        if (sequence)
            store.StoreObject(sequence);
    }
}

void DD_DragLevel::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    bool noProperties = true;
    store >> noProperties;
    std::unique_ptr<CPersistentObjBase> properties(noProperties ? nullptr : store.LoadDynamic());
    uint32_t count = 0;
    store >> count;
    // Each entry holds at least its absent flag.
    store.RequireRemaining(count);
    std::vector<std::unique_ptr<CPersistentObjBase>> sequences;
    for (uint32_t i = 0; i < count; ++i) {
        bool absent = true;
        store >> absent;
        sequences.emplace_back(absent ? nullptr : store.LoadDynamic());
    }
    Clear();
    for (auto& sequence : sequences) {
        // Noted before release() empties the pointer, after which this test would be false for a
        // real sequence too.
        const bool owned = sequence != nullptr;
        m_sequences.push_back(sequence.release());
        m_owned.push_back(owned);
    }
    // A separate step because the order in which a call's arguments are evaluated is not fixed:
    // release() could run before the null test.
    const bool owned = properties != nullptr;
    SetProperties(properties.release(), owned);
}
