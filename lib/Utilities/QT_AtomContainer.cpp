/*
 * Stores byte blocks in a map keyed by the outer and inner type together, and copies them in and
 * out. Insert creates or overwrites a block, while the set function replaces only one that exists,
 * so Insert has to come first. The getters report a missing block by returning false, the setter
 * by throwing.
 */
#include "QT_AtomContainer.h"

#include "QT_Exception.h"

#include <cstring>

void QT_AtomContainer::Insert(uint32_t outer, uint32_t inner, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_atoms[{outer, inner}].assign(bytes, bytes + size);
}

const std::vector<uint8_t>* QT_AtomContainer::Find(uint32_t outer, uint32_t inner) const
{
    const auto it = m_atoms.find({outer, inner});
    return it == m_atoms.end() ? nullptr : &it->second;
}

std::vector<uint8_t>* QT_AtomContainer::Find(uint32_t outer, uint32_t inner)
{
    const auto it = m_atoms.find({outer, inner});
    return it == m_atoms.end() ? nullptr : &it->second;
}

bool QT_AtomContainerGetParameter(const QT_AtomContainer& container, uint32_t outer, uint32_t inner, QT_Handle handle)
{
    const std::vector<uint8_t>* atom = container.Find(outer, inner);
    // The assignment below may resize the block, which its lock forbids.
    if (!atom || !handle || handle->locked)
        return false;
    handle->bytes = *atom;
    return true;
}

bool QT_AtomContainerGetParameter(
    const QT_AtomContainer& container, uint32_t outer, uint32_t inner, std::size_t size, void* destination)
{
    const std::vector<uint8_t>* atom = container.Find(outer, inner);
    // Asking for 4 bytes of an 8-byte atom copies the first 4; of a 2-byte atom, nothing is
    // written.
    if (!atom || atom->size() < size || (size != 0 && !destination))
        return false;
    if (size != 0)
        std::memcpy(destination, atom->data(), size);
    return true;
}

void QT_AtomContainerSetParameter(
    QT_AtomContainer& container, uint32_t outer, uint32_t inner, std::size_t size, const void* source)
{
    std::vector<uint8_t>* atom = container.Find(outer, inner);
    if (!atom)
        throw QT_Exception(QT_Exception::kNullPointer);
    const auto* bytes = static_cast<const uint8_t*>(source);
    atom->assign(bytes, bytes + size);
}
