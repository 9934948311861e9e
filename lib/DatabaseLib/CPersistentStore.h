#pragma once

#include "AS_DopeSheetId.h"
#include "DB_RegisterObjList.h"
#include "UT_String.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

class CM_PaletteList;
class CPersistentObjBase;
class DB_Stream;

// The object stream of the whole system, over any DB_Stream. Primitives are
// little-endian whatever the host, with no tags, lengths or checksums;
// objects are framed by their class's 16-bit id; objects shared within one
// store are written once and then referred to by index.
//
// A `long` in the file format is 32 bits: stored fields use int32_t / uint32_t, and
// `long long` for 64 bits. The host's `long` has no operator here on purpose.
class CPersistentStore
{
public:
    static constexpr int32_t kCurrentVersion = 58;
    // Longest text ReadStringNull() accepts, terminator included.
    static constexpr uint32_t kMaxStringNull = 1u << 20;
    // Deepest nesting of framed objects a reader follows.
    static constexpr int kMaxDepth = 256;

    CPersistentStore(DB_Stream* stream, bool selfContained);
    CPersistentStore(DB_Stream& stream, bool selfContained);
    // Continues on `other`'s stream with its own numbering of shared objects.
    CPersistentStore(const CPersistentStore& other);
    CPersistentStore& operator=(const CPersistentStore&) = delete;
    ~CPersistentStore();

    int32_t GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(int32_t version) { m_fileVersion = version; }
    // Whether records write inline what they otherwise keep in files of
    // their own (memory copies, undo snapshots, clipboard, drag data).
    bool IsStream1File() const { return m_selfContained; }
    void SetSystem(bool system) { m_system = system; }
    bool IsSystem() const { return m_system; }

    // Sets the colour context and returns the previous palette list.
    CM_PaletteList* SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    int32_t GetDopeSheetId() const { return m_sceneId; }

    void AddBitmapPathToList(const UT_String& key, const UT_String& value);
    UT_String GetStreamName() const;
    DB_Stream* GetStream() const { return m_stream; }
    DB_RegisterObjList& GetRegisterObjList() { return *m_registered; }

    // Rewinds the stream and forgets the shared objects; the version and the
    // context stay.
    void Rewind();

    // Bytes left in the stream (DB_Stream::kUnknownRemaining when it cannot
    // tell). Loaders of counted data call RequireRemaining(count x least
    // bytes per item) before they allocate.
    uint64_t Remaining() const;
    void RequireRemaining(uint64_t bytes) const;

    CPersistentStore& operator<<(char v) { return Put(v); }
    CPersistentStore& operator<<(signed char v) { return Put(v); }
    CPersistentStore& operator<<(unsigned char v) { return Put(v); }
    CPersistentStore& operator<<(bool v) { return Put(static_cast<uint8_t>(v ? 1 : 0)); }
    CPersistentStore& operator<<(short v) { return Put(v); }
    CPersistentStore& operator<<(unsigned short v) { return Put(v); }
    CPersistentStore& operator<<(int v) { return Put(v); }
    CPersistentStore& operator<<(unsigned int v) { return Put(v); }
    CPersistentStore& operator<<(long long v) { return Put(v); }
    CPersistentStore& operator<<(unsigned long long v) { return Put(v); }
    CPersistentStore& operator<<(float v) { return Put(std::bit_cast<uint32_t>(v)); }
    CPersistentStore& operator<<(double v) { return Put(std::bit_cast<uint64_t>(v)); }
    CPersistentStore& operator<<(const UT_String& s);
    CPersistentStore& operator<<(long) = delete;
    CPersistentStore& operator<<(unsigned long) = delete;

    CPersistentStore& operator>>(char& v) { return Get(v); }
    CPersistentStore& operator>>(signed char& v) { return Get(v); }
    CPersistentStore& operator>>(unsigned char& v) { return Get(v); }
    CPersistentStore& operator>>(bool& v);
    CPersistentStore& operator>>(short& v) { return Get(v); }
    CPersistentStore& operator>>(unsigned short& v) { return Get(v); }
    CPersistentStore& operator>>(int& v) { return Get(v); }
    CPersistentStore& operator>>(unsigned int& v) { return Get(v); }
    CPersistentStore& operator>>(long long& v) { return Get(v); }
    CPersistentStore& operator>>(unsigned long long& v) { return Get(v); }
    CPersistentStore& operator>>(float& v);
    CPersistentStore& operator>>(double& v);
    // Replaces the whole content; the target is unchanged when reading fails.
    CPersistentStore& operator>>(UT_String& s);
    CPersistentStore& operator>>(long&) = delete;
    CPersistentStore& operator>>(unsigned long&) = delete;

    // Exactly `length` bytes, no count.
    void StoreBuffer(const unsigned char* data, uint32_t length);
    void LoadBuffer(unsigned char* data, uint32_t length);

    // The bytes of `text` and its terminating NUL.
    void WriteStringNull(const char* text);
    // Bytes up to and including the first NUL, as a new array the caller
    // frees with delete[]. A text longer than kMaxStringNull is refused as
    // unexpected data.
    char* ReadStringNull();
    // At most `max` bytes into `buffer`: true once a NUL was stored, false
    // when `max` bytes came without one (the buffer is then unterminated).
    bool ReadStringNull(char* buffer, uint32_t max);

    void StoreObject(const CPersistentObjBase* object);
    // Throws "unexpected data" when the stream names another class.
    void LoadObject(CPersistentObjBase* object);
    // A new object of the class the stream names; the caller owns it.
    CPersistentObjBase* LoadDynamic();

    void StoreRegisteredObj(const CPersistentObjBase* object);
    CPersistentObjBase* LoadRegisteredObj();

    // The "unexpected data" error of this store, naming its stream.
    [[noreturn]] void ThrowUnexpectedData() const;

    // Set by the animation-set writer: records that keep parts in files of
    // their own write them again even when unchanged.
    bool m_rewriteAll = false;
    // Image-file paths recorded by bitmap records while storing.
    std::map<UT_String, UT_String> m_bitmapPaths;

private:
    template <class T> CPersistentStore& Put(T value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
        WriteRaw(bytes, sizeof(T));
        return *this;
    }

    template <class T> CPersistentStore& Get(T& value)
    {
        unsigned char bytes[sizeof(T)];
        ReadRaw(bytes, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
        return *this;
    }

    void WriteRaw(const void* data, uint32_t length);
    void ReadRaw(void* data, uint32_t length);
    // Reads `length` bytes into `out`, in pieces when the stream cannot tell
    // how much it holds, so a false count cannot force a huge allocation.
    void ReadBytes(std::string& out, uint64_t length);
    void ReadUnits(std::u16string& out, uint64_t count);

    class DepthGuard;

    DB_Stream* m_stream = nullptr;
    int32_t m_fileVersion = kCurrentVersion;
    bool m_selfContained = false;
    bool m_system = false;
    CM_PaletteList* m_palettes = nullptr;
    int32_t m_sceneId = -1;
    int m_depth = 0;
    std::unique_ptr<DB_RegisterObjList> m_registered;
};
