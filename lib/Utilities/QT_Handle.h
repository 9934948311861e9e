#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A relocatable block of bytes as the media layers pass them around: its
// bytes and a lock flag (bit 7 of its state), which keeps a block that is
// being read from being resized.
struct QT_MemoryBlock
{
    std::vector<uint8_t> bytes;
    bool locked = false;
};

using QT_Handle = QT_MemoryBlock*;

// Owns one memory block (or none). Allocation failure throws QT_Exception
// with the memory-full code (-108).
class auto_handle
{
public:
    auto_handle() = default;
    explicit auto_handle(std::size_t size);
    auto_handle(const void* data, std::size_t size);
    ~auto_handle();
    auto_handle(const auto_handle&) = delete;
    auto_handle& operator=(const auto_handle&) = delete;

    QT_Handle get() const { return m_handle; }
    void reset(QT_Handle handle = nullptr);
    QT_Handle release();
    std::size_t size() const { return m_handle ? m_handle->bytes.size() : 0; }

private:
    QT_Handle m_handle = nullptr;
};

// Locks a block for the lifetime of the locker; a block that was already
// locked is left locked when the locker goes.
class QT_HandleLocker
{
public:
    explicit QT_HandleLocker(auto_handle& handle);
    explicit QT_HandleLocker(QT_Handle handle);
    ~QT_HandleLocker();
    QT_HandleLocker(const QT_HandleLocker&) = delete;
    QT_HandleLocker& operator=(const QT_HandleLocker&) = delete;

    void Adopt(QT_Handle handle);
    QT_Handle Release();

private:
    QT_Handle m_handle = nullptr;
    bool m_locked = false;
};
