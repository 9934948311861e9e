#pragma once

#include "PL_FilePath.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// The content of one sound file as the project knows it: the file's bytes
// exactly as the file holds them (read on demand or imported), its name, the
// project folder that holds it, its format once known, and its waveform
// overview (1500 entries a second, the upper byte of each channel), cached
// beside the sound in a ".wff" file. Shared by every use of the sound through
// UT_SharedPtr.
class MMX_SoundData
{
public:
    struct SoundFormat
    {
        uint32_t sampleRate = 0;
        uint16_t bitsPerSample = 0;
        uint16_t channels = 0;
        float duration = 0.0f; // seconds
        uint32_t sampleCount = 0; // frames at the sound's own rate
    };
    // One entry per overview sample: left, then right.
    using WaveFormEntry = std::pair<int8_t, int8_t>;
    using WaveForm = std::vector<WaveFormEntry>;

    // Entries a second of sound in the overview.
    static constexpr uint32_t kWaveFormRate = 1500;
    // A cache file read before the sound's length is known may hold this many
    // entries at most (three hours of sound).
    static constexpr uint64_t kMaxWaveFormEntries = uint64_t(kWaveFormRate) * 3600 * 3;
    // The largest sound file kept in memory: its sizes travel in 32 bits.
    static constexpr uint64_t kMaxSoundBytes = UINT32_MAX - 1;

    MMX_SoundData();
    virtual ~MMX_SoundData();
    MMX_SoundData(const MMX_SoundData&) = delete;
    MMX_SoundData& operator=(const MMX_SoundData&) = delete;

    bool OpenFile_priv(const UT_String& name, const PL_FileSpec& folder);
    // False when the media back end cannot start or the file cannot be read.
    bool ImportFile_priv(const PL_FileSpec& file, const UT_String& name);
    bool ImportFile_priv(const unsigned char* bytes, uint32_t length, const UT_String& name);
    // Reads the whole file; false when it cannot be opened, is empty, too
    // large or reads short (the read-failed flag is then set), or when an
    // earlier read failed.
    bool ReadFile(const PL_FileSpec& file);

    // The sound bytes, read from the file first when needed; null and size 0
    // when there are none.
    const std::vector<uint8_t>* GetSoundDataHandle(uint32_t& size);
    const unsigned char* GetSoundDataPtr(uint32_t& size);
    // The same for callers that count the length in an unsigned long.
    const unsigned char* GetSoundDataPtr(unsigned long& length)
    {
        uint32_t size = 0;
        const unsigned char* bytes = GetSoundDataPtr(size);
        length = size;
        return bytes;
    }
    // The bytes for a reader that may outlive this object's current bytes
    // (a decoder on a player's thread); null when there are none.
    std::shared_ptr<const std::vector<uint8_t>> ShareSoundData();
    // The bytes are never moved while held: nothing to lock.
    void LockData() { }
    void UnlockData() { }
    // Appends to the bytes already held (nothing without bytes).
    void AddData(const unsigned char* bytes, uint32_t length);
    bool IsSameSound(const unsigned char* bytes, uint32_t length);

    bool GetFileSpec(PL_FileSpec& file) const;
    UT_String GetExtension() const;
    uint32_t GetType() const { return 0; }
    const UT_String& GetName() const { return m_name; }
    bool IsOpenedFromFile() const { return m_openedFromFile; }
    bool HasReadFailed() const { return m_readFailed; }

    bool GetSoundFormat(SoundFormat& format) const;
    void SetSoundFormat(const SoundFormat& format);

    // Deletes the current scratch file (only a regular file of the program's
    // own temporary folder) and takes the new one.
    void SetScratchFile(const PL_FileSpec& file);
    const PL_FileSpec& GetScratchFile() const { return m_scratchFile; }

    UT_String GetWffFileName() const;
    // The overview, read from the cache file first when none is in memory.
    WaveForm* LoadWFFData();
    WaveForm* GetWFFData() const { return m_waveForm.get(); }
    // Takes ownership.
    void SetWFFData(WaveForm* waveForm);
    // Binary form; false when a write fails.
    bool WriteWaveForm(FILE* file) const;
    // Either form; null for an unknown header, a garbled or odd-length body,
    // or more than `maxEntries` entries. The caller owns the result.
    static WaveForm* ReadWaveForm(FILE* file, uint64_t maxEntries = kMaxWaveFormEntries);

    // Writes the sound and its cache file into the project folder through
    // the save journal. A failed write aborts the journal and throws
    // DB_Exception, so the save rolls back instead of keeping a truncated
    // sound.
    bool DoSave(const PL_FileSpec& folder);
    // Journals the deletion of the sound file and its cache file.
    bool RemoveFile(const PL_FileSpec& folder);

private:
    template <class> friend class ::UT_SharedPtr;

    PL_FileSpec SoundPath(const PL_FileSpec& folder) const;
    PL_FileSpec CachePath(const PL_FileSpec& folder) const;

    // Shared with the decoders reading it; never changed while shared.
    std::shared_ptr<std::vector<uint8_t>> m_bytes;
    std::unique_ptr<WaveForm> m_waveForm;
    PL_FileSpec m_scratchFile;
    int32_t m_formatKnown = 0;
    SoundFormat m_format;
    UT_String m_name;
    bool m_openedFromFile = false;
    bool m_readFailed = false;
    PL_FileSpec m_folder;
    // Atomic, unlike most counted objects: the players of the clip table
    // may be stopped, and their decoders let go of the sound, on another
    // thread than the one starting players for it.
    struct Count
    {
        std::atomic<int32_t> value {0};
        operator int32_t() const { return value.load(); }
        int32_t operator++() { return ++value; }
        int32_t operator--() { return --value; }
    };
    Count m_refCount;
};
