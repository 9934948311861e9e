/*
 * Gives the vector its zeroed arena storage and fills it from a stream, stopping at the first
 * component that cannot be read in full.
 */
#include "Vector.h"

#include "LipSyncException.h"

#include <cstring>

namespace LipSync {

// A size of zero or less gives an empty vector that still owns one element of storage.
Vector::Vector(int size)
    : m_size(size > 0 ? size : 0)
    , m_data(static_cast<float*>(ArenaCalloc(m_size ? m_size : 1, sizeof(float))))
{ }

Vector::~Vector()
{
    ArenaFree(m_data);
}

void Vector::Zero()
{
    std::memset(m_data, 0, sizeof(float) * m_size);
}

void Vector::Read(std::istream& in)
{
    for (int i = 0; i < m_size; ++i) {
        if (!in.read(reinterpret_cast<char*>(m_data + i), sizeof(float)))
            Error(8, "ReadVector: Reading vector component %d", i + 1);
    }
}

} // namespace LipSync
