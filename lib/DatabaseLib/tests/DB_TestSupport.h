#pragma once

#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbtest {

using Bytes = std::vector<uint8_t>;

// "02 00 61" -> {0x02, 0x00, 0x61}.
Bytes Hex(std::string_view text);
// The characters of `text`, then a NUL when asked.
Bytes Text(std::string_view text, bool nul = true);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes U16(uint16_t v);
Bytes U32(uint32_t v);

// The bytes written into a memory stream so far.
Bytes Contents(const DB_MemFile& file);
// A memory stream holding `bytes`, read position 0.
std::unique_ptr<DB_MemFile> MemFileOf(const Bytes& bytes);

// Persistent classes of the tests, with ids outside the file format's range.
inline constexpr uint16_t kValueId = 9001;
inline constexpr uint16_t kTreeId = 9002;
inline constexpr uint16_t kSharedId = 9003;
inline constexpr uint16_t kHolderId = 9004;
inline constexpr uint16_t kFailingId = 9005;
inline constexpr uint16_t kContextId = 9006;
inline constexpr uint16_t kUnregisteredId = 9099;

// An int and a string.
class TestValue : public CPersistentObjBase
{
public:
    TestValue() = default;
    TestValue(int32_t number, const UT_String& text)
        : m_number(number)
        , m_text(text)
    { }
    void Load(CPersistentStore& store) override { store >> m_number >> m_text; }
    void Store(CPersistentStore& store) const override { store << m_number << m_text; }

    int32_t m_number = 0;
    UT_String m_text;
};

// Remembers the colour context it was read with.
class TestContext : public TestValue
{
public:
    using TestValue::TestValue;
    void Load(CPersistentStore& store) override;

    int32_t m_scene = -2;
    CM_PaletteList* m_palettes = nullptr;
    bool m_selfContained = false;
};

// Registered under TestValue's id after it: the registry must ignore it.
class TestDuplicate : public TestValue
{
};

// Derives from a registered class without registering itself.
class TestUnregistered : public TestValue
{
};

// A node owning child objects of any class, each framed by its class id.
class TestTree : public CPersistentObjBase
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    std::vector<std::unique_ptr<CPersistentObjBase>> m_children;
};

class TestShared : public CPersistentObjBase, public UT_ShareBase
{
public:
    TestShared() { ++s_alive; }
    explicit TestShared(int32_t value)
        : m_value(value)
    {
        ++s_alive;
    }
    ~TestShared() override { --s_alive; }
    void Load(CPersistentStore& store) override { store >> m_value; }
    void Store(CPersistentStore& store) const override { store << m_value; }

    int32_t m_value = 0;
    static int s_alive;
};

// Three shared references.
class TestHolder : public CPersistentObjBase
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    UT_SharedPtr<TestShared> m_a, m_b, m_c;
};

// Reads an int, then fails.
class TestFailing : public CPersistentObjBase
{
public:
    TestFailing() { ++s_alive; }
    ~TestFailing() override { --s_alive; }
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override { store << int32_t(7); }

    static int s_alive;
    // Loading then runs out of memory instead of failing as storage.
    static bool s_outOfMemory;
};

} // namespace dbtest
