/*
 * Hands out the mixed sound of an export in small blocks of big-endian samples, together with the
 * properties that describe the track. The constructor prepares the mixing iterator, and a failure
 * there is kept in m_error, which GetData checks before it touches the iterator. GetData follows
 * the requested sample time and seeks only when a request does not continue the previous one.
 * GetEndSample sets the limit for both the reported duration and the data.
 */
#include "MMX_AudioTrackSource.h"

#include "AS_SoundCol.h"
#include "MMX_SoundTrackDataIterator.h"
#include "QT_Exception.h"

#include <algorithm>
#include <new>

MMX_AudioTrackSource::MMX_AudioTrackSource(
    const MMX_MovieExportSettings* exporter, const AS_SoundCol& soundColumns, int lastFrame, int frameRate)
    : MMX_TrackSource(exporter)
    , m_lastFrame(lastFrame)
    , m_frameRate(frameRate)
{
    if (frameRate <= 0 || lastFrame < 0) {
        m_error = kParamErr;
        return;
    }
    try {
        m_iterator = std::make_unique<MMX_SoundTrackDataIterator>(true, uint32_t(kRate), 16, 2, frameRate);
        m_iterator->AddBuffers(soundColumns);
        m_iterator->Begin(uint32_t(kRate), 16, 2);
    } catch (const QT_Exception& e) {
        m_iterator.reset();
        m_error = e.GetCode();
    } catch (const std::bad_alloc&) {
        m_iterator.reset();
        m_error = kMemFullErr;
    }
}

MMX_AudioTrackSource::~MMX_AudioTrackSource() = default;

int64_t MMX_AudioTrackSource::GetEndSample() const
{
    // Multiplying in 64 bits before dividing keeps the precision and avoids overflow. A last frame
    // of 23 at 24 frames per second gives 24 * 44100 / 24 = 44100 samples; a last frame of 0 gives
    // 1837, rounded down from 1837.5.
    return m_frameRate > 0 ? (int64_t(m_lastFrame) + 1) * kRate / m_frameRate : 0;
}

int32_t MMX_AudioTrackSource::GetProperty(uint32_t selector, void* value) const
{
    if (!value)
        return kParamErr;
    switch (selector) {
    case MMX_FourCC("dura"): {
        if (m_frameRate <= 0)
            return kParamErr;
        // No size is passed along with value, so the caller has to supply storage that fits the
        // selector: an MMX_TimeRecord here, one byte for 'ucfg'.
        auto* time = static_cast<MMX_TimeRecord*>(value);
        time->m_value = GetEndSample();
        time->m_scale = kRate;
        time->m_base = nullptr;
        return kNoErr;
    }
    case MMX_FourCC("ucfg"):
        *static_cast<uint8_t*>(value) = 1;
        return kNoErr;
    case MMX_FourCC("ssct"):
    case MMX_FourCC("ssrt"):
        return AnswerFromSettings(MMX_FourCC("soun"), selector, {SettingKind::kFields, 4, {{0, 4}}}, value);
    case MMX_FourCC("ssss"):
    case MMX_FourCC("sscc"):
        return AnswerFromSettings(MMX_FourCC("soun"), selector, {SettingKind::kFields, 2, {{0, 2}}}, value);
    case MMX_FourCC("cdec"):
        return AnswerFromSettings(MMX_FourCC("soun"), selector, {SettingKind::kBytes, 0, {}}, value);
    default:
        return kParamErr;
    }
}

int32_t MMX_AudioTrackSource::GetData(MovieExportGetDataParams* params)
{
    if (!params)
        return kParamErr;
    if (m_error != kNoErr)
        return m_error;
    try {
        const int64_t t = params->requestedTime;
        // The track ends where the last frame ends, as its duration says.
        const int64_t end = std::min<int64_t>(m_iterator->GetSampleCount(), GetEndSample());
        if (t < 0 || t >= end)
            return kEndOfFile;
        params->trackID = m_trackId;
        // Requests in sequence go on from where the last fill stopped; only a jump needs a seek.
        if (t != m_position) {
            m_iterator->Seek(uint32_t(t));
            m_position = t;
        }
        // The last block may be shorter. With an end of 44100 and requests every 256 frames, the
        // one at 44032 gets 68.
        uint32_t frames = uint32_t(std::min<int64_t>(kFramesPerRequest, end - t));
        if (!m_iterator->FillNextBuffer(m_buffer.data(), frames) || frames == 0)
            return kEndOfFile;
        // Host order to the big-endian samples the description promises.
        for (uint32_t i = 0; i < frames * 4; i += 2) {
            // Each frame has two 16-bit channels, hence 4 bytes. Shifting the value rather than
            // swapping bytes works on any host order: 0x1234 is stored as 0x12, 0x34.
            int16_t sample = 0;
            std::copy_n(&m_buffer[i], 2, reinterpret_cast<uint8_t*>(&sample));
            m_buffer[i] = uint8_t(uint16_t(sample) >> 8);
            m_buffer[i + 1] = uint8_t(uint16_t(sample) & 0xff);
        }
        m_position += frames;
        params->actualTime = t;
        // The data and the description stay owned by this object. The next successful request
        // overwrites the buffer, so the caller has to use it before asking again.
        params->dataPtr = m_buffer.data();
        params->dataSize = int64_t(frames) * 4;
        params->desc = &m_description;
        params->descType = MMX_FourCC("soun");
        params->descSeed = 1;
        params->actualSampleCount = int32_t(frames);
        params->durationPerSample = 1;
        params->sampleFlags = 0;
        return kNoErr;
    } catch (const QT_Exception& e) {
        return e.GetCode();
    } catch (...) {
        return kMemFullErr;
    }
}
