/*
 * Supplies the tests with byte builders, memory-stream helpers and the load and store code of
 * small persistent classes. Those classes cover nested objects, shared references, failing loads
 * and the context a store passes to loaders. Wherever a class both loads and stores here, the two
 * methods must keep the same field order, since the stream holds no field names.
 */
#include "DB_TestSupport.h"

#include "CPersistentType.h"
#include "DB_Exception.h"
#include "DB_UtilitiesStream.h"

#include <new>

#include <cstdlib>
#include <string>

using namespace dbtest;

template <> const uint16_t CPersistentType<TestValue>::s_id = kValueId;
template <> const uint16_t CPersistentType<TestDuplicate>::s_id = kValueId;
template <> const uint16_t CPersistentType<TestTree>::s_id = kTreeId;
template <> const uint16_t CPersistentType<TestShared>::s_id = kSharedId;
template <> const uint16_t CPersistentType<TestHolder>::s_id = kHolderId;
template <> const uint16_t CPersistentType<TestFailing>::s_id = kFailingId;
template <> const uint16_t CPersistentType<TestContext>::s_id = kContextId;

namespace {
// Objects at namespace scope in one source file are constructed from top to bottom. TestValue's
// type object must therefore stay above TestDuplicate's, which carries the same id and name;
// swapped, the duplicate would come first.
CPersistentType<TestValue> s_valueType("TestValue");
CPersistentType<TestDuplicate> s_duplicateType("TestValue");
CPersistentType<TestTree> s_treeType("TestTree");
CPersistentType<TestShared> s_sharedType("TestShared");
CPersistentType<TestHolder> s_holderType(nullptr);
CPersistentType<TestFailing> s_failingType("TestFailing");
CPersistentType<TestContext> s_contextType("TestContext");
} // namespace

namespace dbtest {

int TestShared::s_alive = 0;
int TestFailing::s_alive = 0;
bool TestFailing::s_outOfMemory = false;

// Spaces are skipped even within a pair, and a last digit without a partner is dropped: "02 6"
// gives {0x02}.
Bytes Hex(std::string_view text)
{
    Bytes out;
    std::string digits;
    for (const char c : text) {
        if (c == ' ')
            continue;
        digits.push_back(c);
        if (digits.size() == 2) {
            out.push_back(static_cast<uint8_t>(std::strtoul(digits.c_str(), nullptr, 16)));
            digits.clear();
        }
    }
    return out;
}

Bytes Text(std::string_view text, bool nul)
{
    Bytes out(text.begin(), text.end());
    if (nul)
        out.push_back(0);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes U16(uint16_t v)
{
    // Low byte first, whatever the host's byte order: 0x1234 becomes {0x34, 0x12}.
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

Bytes U32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
        static_cast<uint8_t>(v >> 24)};
}

Bytes Contents(const DB_MemFile& file)
{
    const unsigned char* data = file.GetBuffer();
    return data ? Bytes(data, data + file.GetLength()) : Bytes();
}

std::unique_ptr<DB_MemFile> MemFileOf(const Bytes& bytes)
{
    auto file = std::make_unique<DB_MemFile>();
    file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return file;
}

void TestTree::Load(CPersistentStore& store)
{
    int32_t count = 0;
    store >> count;
    // Asks for two bytes per child, the size of a class id, before any child is created. The
    // product is taken in 64 bits because twice a large int32_t would overflow. A negative count
    // asks for 0 bytes, and the loop then reads no children.
    store.RequireRemaining(uint64_t(count > 0 ? count : 0) * 2);
    // Children gather in a local vector, so when one fails to load, those already read are freed
    // and m_children keeps its former content.
    std::vector<std::unique_ptr<CPersistentObjBase>> children;
    for (int32_t i = 0; i < count; ++i)
        children.emplace_back(store.LoadDynamic());
    m_children = std::move(children);
}

void TestTree::Store(CPersistentStore& store) const
{
    store << static_cast<int32_t>(m_children.size());
    for (const auto& child : m_children)
        store.StoreObject(child.get());
}

void TestHolder::Load(CPersistentStore& store)
{
    store >> m_a >> m_b >> m_c;
}

void TestHolder::Store(CPersistentStore& store) const
{
    store << m_a << m_b << m_c;
}

void TestFailing::Load(CPersistentStore& store)
{
    int32_t value = 0;
    // Reading first moves the stream position before the throw, so a caller that wants to read
    // again has to rewind.
    store >> value;
    if (s_outOfMemory)
        throw std::bad_alloc();
    throw DB_Exception("failing on purpose");
}

void TestContext::Load(CPersistentStore& store)
{
    // TestContext inherits TestValue's Store, so its record has only the number and text; the
    // three context fields are taken from the store itself and add no bytes.
    TestValue::Load(store);
    m_scene = store.GetDopeSheetId();
    m_palettes = store.GetPalettes();
    m_selfContained = store.IsStream1File();
}

} // namespace dbtest
