/*
 * Turns numbers, strings and whole objects into the bytes of a stream and back. For an object, the
 * type repository handles the class id first; the object's own Store or Load then calls back into
 * this store for its fields, which may be objects again. String lengths found in a stream are
 * checked against what remains before memory is taken for them. The file version selects the
 * string layout, so it must be right before the first string is read.
 */
#include "CPersistentStore.h"

#include "CPersistentObjBase.h"
#include "CTypeInfoRepository.h"
#include "DB_Exception.h"
#include "DB_MacRoman.h"
#include "DB_Stream.h"

#include <algorithm>
#include <string_view>

namespace {

// Pieces in which data of a stream of unknown length is read.
constexpr uint32_t kReadPiece = 1u << 16;

} // namespace

// Counts the nesting of framed objects a reader is inside, so a stream that
// nests objects without end fails cleanly instead of exhausting the stack.
class CPersistentStore::DepthGuard
{
public:
    explicit DepthGuard(CPersistentStore& store)
        : m_store(store)
    {
        // Tested before counting: a constructor that throws gets no destructor call, so a count
        // already raised would never come down again.
        if (m_store.m_depth >= kMaxDepth)
            m_store.ThrowUnexpectedData();
        ++m_store.m_depth;
    }
    ~DepthGuard() { --m_store.m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    CPersistentStore& m_store;
};

CPersistentStore::CPersistentStore(DB_Stream* stream, bool selfContained)
    : m_stream(stream)
    , m_selfContained(selfContained)
    , m_registered(std::make_unique<DB_RegisterObjList>())
{ }

// Only the address is kept, so the stream must outlive the store and its copies.
CPersistentStore::CPersistentStore(DB_Stream& stream, bool selfContained)
    : CPersistentStore(&stream, selfContained)
{ }

// The copy works on the same stream, so reading or writing through either moves the position for
// both. It starts with an empty list of registered objects and does not take over the bitmap
// paths.
CPersistentStore::CPersistentStore(const CPersistentStore& other)
    : m_stream(other.m_stream)
    , m_palettes(other.m_palettes)
    , m_sceneId(other.m_sceneId)
    ,
    // A nested store continues inside the objects of its parent.
    m_depth(other.m_depth)
    , m_registered(std::make_unique<DB_RegisterObjList>())
{
    if (m_stream) {
        m_fileVersion = other.m_fileVersion;
        m_selfContained = other.m_selfContained;
    }
}

CPersistentStore::~CPersistentStore() = default;

// Only the former palettes are returned. A caller that wants to restore the whole context must
// remember the scene id itself.
CM_PaletteList* CPersistentStore::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    CM_PaletteList* previous = m_palettes;
    m_palettes = palettes;
    m_sceneId = scene;
    return previous;
}

void CPersistentStore::AddBitmapPathToList(const UT_String& key, const UT_String& value)
{
    m_bitmapPaths[key] = value;
}

UT_String CPersistentStore::GetStreamName() const
{
    return m_stream ? m_stream->GetStreamName() : UT_String();
}

void CPersistentStore::Rewind()
{
    if (m_stream)
        m_stream->Reset();
    // Registered objects belong to one pass over the stream; left in the list, those of the last
    // pass would carry over into the next.
    m_registered->Clear();
}

uint64_t CPersistentStore::Remaining() const
{
    return m_stream ? m_stream->Remaining() : 0;
}

void CPersistentStore::RequireRemaining(uint64_t bytes) const
{
    // Without a stream, asking for zero bytes is fine and asking for more counts as unexpected
    // data.
    if (!m_stream) {
        if (bytes)
            ThrowUnexpectedData();
        return;
    }
    m_stream->RequireRemaining(bytes);
}

void CPersistentStore::ThrowUnexpectedData() const
{
    throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA") + u' ' + GetStreamName());
}

void CPersistentStore::WriteRaw(const void* data, uint32_t length)
{
    if (!m_stream)
        throw DB_Exception("Unable to write to file");
    m_stream->Write(data, length);
}

void CPersistentStore::ReadRaw(void* data, uint32_t length)
{
    if (!m_stream)
        ThrowUnexpectedData();
    m_stream->Read(data, length);
}

CPersistentStore& CPersistentStore::operator>>(bool& v)
{
    // Read as a byte first, because a bool must not hold a bit pattern other than 0 or 1; any
    // nonzero byte becomes true.
    uint8_t byte = 0;
    Get(byte);
    v = byte != 0;
    return *this;
}

CPersistentStore& CPersistentStore::operator>>(float& v)
{
    uint32_t bits = 0;
    Get(bits);
    // The value travels as its bit pattern in an integer and comes back bit for bit.
    v = std::bit_cast<float>(bits);
    return *this;
}

CPersistentStore& CPersistentStore::operator>>(double& v)
{
    uint64_t bits = 0;
    Get(bits);
    v = std::bit_cast<double>(bits);
    return *this;
}

CPersistentStore& CPersistentStore::operator<<(const UT_String& s)
{
    // Keeps the byte count within 32 bits: at most 2147483647 units, which make 4294967294 bytes.
    if (s.size() > UINT32_MAX / 2)
        throw DB_Exception("Unable to write to file");
    const auto count = static_cast<uint32_t>(s.size());
    *this << count;
    // The stream holds each unit with its low byte first, so "A" is 41 00 in hexadecimal. A
    // little-endian machine has that order in memory already and writes the text in one go.
    if constexpr (std::endian::native == std::endian::little) {
        WriteRaw(s.data(), count * 2);
    } else {
        for (const char16_t unit : s)
            Put(static_cast<uint16_t>(unit));
    }
    return *this;
}

void CPersistentStore::ReadBytes(std::string& out, uint64_t length)
{
    // A length larger than the rest of the stream fails here, before any memory is taken for it.
    RequireRemaining(length);
    out.clear();
    if (Remaining() != DB_Stream::kUnknownRemaining) {
        out.resize(static_cast<size_t>(length));
        ReadRaw(out.data(), static_cast<uint32_t>(length));
        return;
    }
    // With the remaining size unknown, the length cannot be checked in advance, so memory grows
    // only as data really arrives. A length of 150000 is read as 65536, 65536 and 18928 bytes.
    while (length > 0) {
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length, kReadPiece));
        const size_t at = out.size();
        out.resize(at + piece);
        ReadRaw(out.data() + at, piece);
        length -= piece;
    }
}

void CPersistentStore::ReadUnits(std::u16string& out, uint64_t count)
{
    RequireRemaining(count * 2);
    out.clear();
    const bool known = Remaining() != DB_Stream::kUnknownRemaining;
    while (count > 0) {
        const uint64_t piece = known ? count : std::min<uint64_t>(count, kReadPiece);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(piece));
        ReadRaw(out.data() + at, static_cast<uint32_t>(piece * 2));
        count -= piece;
    }
    // The units arrive low byte first; on a big-endian machine "A" is read as 0x4100 and swapped
    // to 0x0041.
    if constexpr (std::endian::native == std::endian::big) {
        for (char16_t& unit : out)
            unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
    }
}

CPersistentStore& CPersistentStore::operator>>(UT_String& s)
{
    uint32_t count = 0;
    *this >> count;
    // Above version 40 the count is in 16-bit units; up to 40 it is in bytes.
    if (m_fileVersion > 40) {
        std::u16string units;
        ReadUnits(units, count);
        s = UT_String(std::move(units));
        return *this;
    }
    // Old layout: a byte count, then 8-bit text that ends at the first NUL.
    std::string bytes;
    // All counted bytes are consumed, including those after a NUL, so the stream stands at the
    // next field.
    ReadBytes(bytes, count);
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    // Version 31 alone uses UT_String's own reading of 8-bit text; the other old versions are
    // decoded as Mac Roman.
    s = m_fileVersion == 31 ? UT_String(bytes.c_str()) : DB_MacRomanToString(bytes);
    return *this;
}

void CPersistentStore::StoreBuffer(const unsigned char* data, uint32_t length)
{
    WriteRaw(data, length);
}

void CPersistentStore::LoadBuffer(unsigned char* data, uint32_t length)
{
    ReadRaw(data, length);
}

// The closing NUL is written too. A null pointer is stored as a single NUL and so reads back as an
// empty string, not as null.
void CPersistentStore::WriteStringNull(const char* text)
{
    const size_t length = std::string_view(text ? text : "").size() + 1;
    if (length > UINT32_MAX)
        throw DB_Exception("Unable to write to file");
    WriteRaw(text ? text : "", static_cast<uint32_t>(length));
}

char* CPersistentStore::ReadStringNull()
{
    std::string text;
    for (;;) {
        char c = 0;
        ReadRaw(&c, 1);
        if (c == '\0')
            break;
        // The limit includes the closing NUL: if it were 8, seven characters would pass and an
        // eighth would throw.
        if (text.size() + 1 >= kMaxStringNull)
            ThrowUnexpectedData();
        text.push_back(c);
    }
    // The caller owns the array and frees it with delete[].
    char* result = new char[text.size() + 1];
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

// False means `max` bytes were consumed without finding a NUL, and the buffer is then not
// terminated. The closing NUL counts towards `max`.
bool CPersistentStore::ReadStringNull(char* buffer, uint32_t max)
{
    for (uint32_t i = 0; i < max; ++i) {
        ReadRaw(buffer + i, 1);
        if (buffer[i] == '\0')
            return true;
    }
    return false;
}

void CPersistentStore::StoreObject(const CPersistentObjBase* object)
{
    // Writing an unregistered class would make a stream nobody can read.
    if (!object || !CTypeInfoRepository::MarkInstance(*this, object))
        ThrowUnexpectedData();
    object->Store(*this);
}

void CPersistentStore::LoadObject(CPersistentObjBase* object)
{
    if (!object || !CTypeInfoRepository::VerifyInstance(*this, object))
        ThrowUnexpectedData();
    // Counted only while the fields are read; the guard lowers the depth again even when Load
    // throws.
    DepthGuard guard(*this);
    object->Load(*this);
}

CPersistentObjBase* CPersistentStore::LoadDynamic()
{
    CPersistentTypeBase* type = CTypeInfoRepository::GetPersistentType(*this);
    if (!type)
        ThrowUnexpectedData();
    DepthGuard guard(*this);
    // Held by a smart pointer until Load has finished, so an object whose fields fail to load is
    // deleted and not leaked.
    std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
    object->Load(*this);
    return object.release();
}

void CPersistentStore::StoreRegisteredObj(const CPersistentObjBase* object)
{
    m_registered->StoreRegisteredObj(object, *this);
}

CPersistentObjBase* CPersistentStore::LoadRegisteredObj()
{
    return m_registered->LoadRegisteredObj(*this);
}

CPersistentStore& operator<<(CPersistentStore& store, const AS_DopeSheetId& id)
{
    return store << static_cast<int32_t>(id);
}

CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetId& id)
{
    // Read into a local first, so a failing read leaves the caller's id as it was.
    int32_t value = -1;
    store >> value;
    id = AS_DopeSheetId(value);
    return store;
}
