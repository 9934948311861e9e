#pragma once

#include "LipsyncMemoryManager.h"

#include <cstdint>
#include <istream>

namespace LipSync {

// A vector of single-precision values addressed 1 to n, living in the
// current arena and zero-filled on creation.
class Vector : public virtual LipsyncMemoryManagerObject
{
public:
    explicit Vector(int size);
    ~Vector() override;
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    int Size() const { return m_size; }
    float& operator()(int i) { return m_data[i - 1]; }
    float operator()(int i) const { return m_data[i - 1]; }
    // The storage, element 1 first.
    float* Data() { return m_data; }
    const float* Data() const { return m_data; }

    void Zero();
    // Reads Size() four-byte floats in host byte order.
    void Read(std::istream& in);

private:
    int32_t m_size;
    float* m_data;
};

// A use count for structures the model reader may share.
class Shared : public virtual LipsyncMemoryManagerObject
{
public:
    ~Shared() override = default;
    void IncUse() { ++m_use; }
    int32_t GetUse() const { return m_use; }

private:
    int32_t m_use = 0;
};

class SVector : public Vector, public Shared
{
public:
    explicit SVector(int size)
        : Vector(size)
    { }
};

} // namespace LipSync
