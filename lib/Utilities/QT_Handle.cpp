/*
 * Allocates memory blocks, owns them through auto_handle and marks them locked through
 * QT_HandleLocker. The locker owns nothing: it remembers whether it set the flag itself and clears
 * it only then. A block must therefore outlive its locker, whose destructor still writes to it.
 */
#include "QT_Handle.h"

#include "QT_Exception.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr int32_t kMemoryFull = -108;

QT_Handle NewBlock(std::size_t size)
{
    try {
        auto* block = new QT_MemoryBlock;
        try {
            block->bytes.resize(size);
        } catch (...) {
            // Nothing owns the block yet, so it is freed by hand when resize throws.
            delete block;
            throw;
        }
        return block;
    } catch (const std::bad_alloc&) {
        throw QT_Exception(kMemoryFull);
    } catch (const std::length_error&) {
        throw QT_Exception(kMemoryFull);
    }
}

} // namespace

auto_handle::auto_handle(std::size_t size)
    : m_handle(NewBlock(size))
{ }

auto_handle::auto_handle(const void* data, std::size_t size)
    : m_handle(NewBlock(size))
{
    if (size != 0)
        std::memcpy(m_handle->bytes.data(), data, size);
}

auto_handle::~auto_handle()
{
    delete m_handle;
}

void auto_handle::reset(QT_Handle handle)
{
    // Without this check, passing the block already held would delete it and keep its pointer.
    if (handle == m_handle)
        return;
    delete m_handle;
    m_handle = handle;
}

QT_Handle auto_handle::release()
{
    QT_Handle handle = m_handle;
    m_handle = nullptr;
    return handle;
}

QT_HandleLocker::QT_HandleLocker(auto_handle& handle)
{
    Adopt(handle.get());
}

QT_HandleLocker::QT_HandleLocker(QT_Handle handle)
{
    Adopt(handle);
}

QT_HandleLocker::~QT_HandleLocker()
{
    Release();
}

void QT_HandleLocker::Adopt(QT_Handle handle)
{
    // Unlocking the old block first lets the same block be adopted again and still count as locked
    // by this locker.
    if (m_handle && m_locked)
        m_handle->locked = false;
    m_handle = handle;
    m_locked = false;
    if (m_handle && !m_handle->locked) {
        m_handle->locked = true;
        m_locked = true;
    }
}

QT_Handle QT_HandleLocker::Release()
{
    QT_Handle handle = m_handle;
    if (m_handle && m_locked)
        m_handle->locked = false;
    m_handle = nullptr;
    m_locked = false;
    return handle;
}
