#pragma once

#include "QT_Handle.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Keyed parameter storage for exporter settings: one byte block per (outer
// atom type, inner atom type), both with id 1.
class QT_AtomContainer
{
public:
    using Key = std::pair<uint32_t, uint32_t>;

    void Insert(uint32_t outer, uint32_t inner, const void* data, std::size_t size);
    const std::vector<uint8_t>* Find(uint32_t outer, uint32_t inner) const;
    std::vector<uint8_t>* Find(uint32_t outer, uint32_t inner);

    const std::map<Key, std::vector<uint8_t>>& Atoms() const { return m_atoms; }

private:
    std::map<Key, std::vector<uint8_t>> m_atoms;
};

// Copies the atom's data into `handle`; true when the atom exists.
bool QT_AtomContainerGetParameter(const QT_AtomContainer& container, uint32_t outer, uint32_t inner, QT_Handle handle);
// Copies exactly `size` bytes; false when the atom is missing or holds fewer.
bool QT_AtomContainerGetParameter(
    const QT_AtomContainer& container, uint32_t outer, uint32_t inner, std::size_t size, void* destination);
// Replaces the atom's data; throws QT_Exception 'nilp' when it does not exist.
void QT_AtomContainerSetParameter(
    QT_AtomContainer& container, uint32_t outer, uint32_t inner, std::size_t size, const void* source);
