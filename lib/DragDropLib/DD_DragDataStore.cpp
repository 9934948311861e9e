/*
 * Holds a block of bytes in a memory file and opens a stream on it only when asked. The block
 * travels inside another stream as length, bytes and optional offset, and the inner stream takes
 * over the version of its carrier, because the bytes are read by that version's rules.
 */
#include "DD_DragDataStore.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCopyPiece = 1u << 16;
constexpr uint32_t kSmallPiece = 4096;

} // namespace

DD_DragDataStore::DD_DragDataStore()
    : m_innerVersion(CPersistentStore::kCurrentVersion)
{ }

CPersistentStore& DD_DragDataStore::GetStore()
{
    if (!m_store) {
        m_store = std::make_unique<CPersistentStore>(&m_file, true);
        m_store->SetFileVersion(m_innerVersion);
    }
    return *m_store;
}

void DD_DragDataStore::SetInnerVersion(int32_t version) const
{
    m_innerVersion = version;
    // An open stream is told at once; otherwise GetStore() applies the remembered version when it
    // makes one.
    if (m_store)
        m_store->SetFileVersion(version);
}

DD_DragDataStore::DD_DragDataStore(const unsigned char* buffer, uint32_t length)
    : DD_DragDataStore()
{
    if (buffer && length)
        m_file.Write(buffer, length);
    // Back to the start, so that the first read meets the copied bytes.
    m_file.Reset();
}

DD_DragDataStore::~DD_DragDataStore()
{
    // The store refers to the file; it goes first.
    m_store.reset();
}

std::unique_ptr<unsigned char[]> DD_DragDataStore::CloneStoreBuffer() const
{
    const uint32_t size = GetStoreSize();
    // At least one byte, so that an empty block also gives a non-null pointer.
    auto copy = std::make_unique<unsigned char[]>(size ? size : 1);
    if (size)
        std::memcpy(copy.get(), m_file.GetBuffer(), size);
    if (m_store)
        m_store->Rewind();
    else
        m_file.Reset();
    return copy;
}

void DD_DragDataStore::SetOffset(CPersistentObjBase* offset)
{
    m_offset.reset(offset);
}

void DD_DragDataStore::Store(CPersistentStore& store) const
{
    const uint32_t length = m_file.GetLength();
    store << length;
    if (length) {
        store.StoreBuffer(m_file.GetBuffer(), length);
        // Only a block with bytes takes the carrier's version; an empty one keeps its own.
        SetInnerVersion(store.GetFileVersion());
    }
    DD_StoreOptionalOffset(store, m_offset.get());
}

void DD_DragDataStore::AppendBlock(CPersistentStore& store)
{
    uint32_t length = 0;
    store >> length;
    store.RequireRemaining(length);
    // Read in pieces, so that the bytes arrive before the block grows.
    std::vector<unsigned char> piece;
    unsigned char small[kSmallPiece];
    while (length > 0) {
        // A length of 150000 goes in pieces of 65536, 65536 and 18928 bytes. Blocks up to 4096
        // bytes use the stack buffer alone and need no vector.
        const uint32_t size = std::min(length, kCopyPiece);
        unsigned char* bytes = small;
        if (size > kSmallPiece) {
            piece.resize(size);
            bytes = piece.data();
        }
        store.LoadBuffer(bytes, size);
        m_file.Write(bytes, size);
        length -= size;
    }
}

void DD_DragDataStore::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    if (m_file.GetLength() == 0 && store.Remaining() != DB_Stream::kUnknownRemaining) {
        // Every byte is there already: the block takes exactly their size.
        m_file.Load(store);
    } else {
        // Also taken when the block already holds bytes: the new ones are added and the old ones
        // stay.
        AppendBlock(store);
    }
    // Read before the member is touched, so a failure here keeps the old offset, though the bytes
    // are already in.
    std::unique_ptr<CPersistentObjBase> offset = DD_LoadOptionalOffset(store);
    m_offset = std::move(offset);
    SetInnerVersion(store.GetFileVersion());
}
