#pragma once

#include <cstdint>
#include <vector>

// The four-character code of a selector, a format or a track kind, first
// character in the high byte.
constexpr uint32_t MMX_FourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8
        | uint32_t(uint8_t(code[3]));
}

// A time on a track: value units of 1/scale seconds.
struct MMX_TimeRecord
{
    int64_t m_value = 0;
    int32_t m_scale = 0;
    const void* m_base = nullptr;
};

// One data request of a movie writer to a track source and its answer.
struct MovieExportGetDataParams
{
    int32_t recordSize = int32_t(sizeof(MovieExportGetDataParams));
    int32_t trackID = 0;
    int32_t sourceTimeScale = 0;
    int64_t requestedTime = 0;
    int64_t actualTime = 0;
    const void* dataPtr = nullptr;
    int64_t dataSize = 0;
    const void* desc = nullptr;
    uint32_t descType = 0;
    int32_t descSeed = 0;
    int32_t requestedSampleCount = 0;
    int32_t actualSampleCount = 0;
    int32_t durationPerSample = 0;
    uint32_t sampleFlags = 0;
};

// The settings the movie writer keeps for the tracks it writes, as atoms of
// big-endian data under the track kind ('vide', 'soun').
class MMX_MovieExportSettings
{
public:
    virtual ~MMX_MovieExportSettings() = default;
    // False when the setting is absent; throws QT_Exception when the
    // settings cannot be read at all.
    virtual bool GetAtom(uint32_t trackKind, uint32_t selector, std::vector<uint8_t>& data) const = 0;
};

// A track's pull interface for a movie writer: property questions and data
// requests, answered with the movie toolbox's error codes.
class MMX_TrackSource
{
public:
    static constexpr int32_t kNoErr = 0;
    static constexpr int32_t kEndOfFile = -39;
    static constexpr int32_t kParamErr = -50;
    static constexpr int32_t kMemFullErr = -108;

    explicit MMX_TrackSource(const MMX_MovieExportSettings* exporter)
        : m_exporter(exporter)
    { }
    virtual ~MMX_TrackSource() = default;
    MMX_TrackSource(const MMX_TrackSource&) = delete;
    MMX_TrackSource& operator=(const MMX_TrackSource&) = delete;

    virtual int32_t GetProperty(uint32_t selector, void* value) const = 0;
    virtual int32_t GetData(MovieExportGetDataParams* params) = 0;

    // Given by the writer when it registers the source.
    void SetTrackId(int32_t id) { m_trackId = id; }
    int32_t GetTrackId() const { return m_trackId; }

protected:
    // How a setting's atom turns into the value handed out.
    enum class SettingKind
    {
        kNone,
        // Copied into a std::vector<uint8_t> given as the value.
        kBytes,
        // `size` bytes, the listed fields turned to host order, the rest
        // copied as they are.
        kFields,
    };
    struct SettingLayout
    {
        SettingKind kind = SettingKind::kNone;
        uint32_t size = 0;
        // Offset and width (2 or 4) of each big-endian field.
        struct Field
        {
            uint32_t offset;
            uint32_t width;
        };
        std::vector<Field> fields;
    };

    // The setting under the track kind, laid out as given: 0, kParamErr
    // when the writer has none (or too few bytes), or the code of the
    // QT_Exception the settings threw.
    int32_t AnswerFromSettings(uint32_t trackKind, uint32_t selector, const SettingLayout& layout, void* value) const;

    int32_t m_trackId = 0;
    const MMX_MovieExportSettings* m_exporter;
};
