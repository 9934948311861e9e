/*
 * Fills in what a sound's shared data lacks: its source format and a waveform overview of 8-bit
 * pairs, decoded at kWaveFormRate. Results are stored in the MMX_SoundData, so buffers on the same
 * sound share them, and GetWaveFormAmplitude only maps times onto an overview already present
 * there. ComputeWaveForm needs no earlier ComputeFormat call, since it sets the format itself when
 * it is unknown. The constructor and destructor keep sSoundBufferList matched to the live buffers,
 * and GetSoundBuffer and ComputeAllWaveForm walk it.
 */
#include "MMX_SoundBuffer.h"

#include "MMX_SoundDataIterator.h"
#include "MMX_Util.h"
#include "QT_Exception.h"
#include "UT_Command.h"
#include "UT_LoadString.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

std::vector<MMX_SoundBuffer*> MMX_SoundBuffer::sSoundBufferList;

namespace {

constexpr uint32_t kWaveFormBlock = 32768;

MMX_SoundData::SoundFormat SourceFormat(const MMX_SoundDataIterator& iterator)
{
    MMX_SoundData::SoundFormat format;
    format.sampleRate = iterator.GetSourceRate();
    format.bitsPerSample = static_cast<uint16_t>(iterator.GetSourceBits());
    format.channels = static_cast<uint16_t>(iterator.GetSourceChannels());
    format.sampleCount = iterator.GetSourceSampleCount();
    format.duration
        = format.sampleRate ? static_cast<float>(static_cast<double>(format.sampleCount) / format.sampleRate) : 0.0f;
    return format;
}

uint64_t ExpectedEntries(const MMX_SoundData::SoundFormat& format)
{
    if (format.sampleRate == 0)
        return 0;
    // Widened to 64 bits first, as the product of sample count and rate can exceed 32 bits.
    return uint64_t(format.sampleCount) * MMX_SoundData::kWaveFormRate / format.sampleRate;
}

// A cache file belongs to this sound only when its length fits the sound's:
// one written for another sound of the same name, or a garbled one, is
// computed again.
bool FitsSound(const MMX_SoundData::WaveForm& waveForm, const MMX_SoundData::SoundFormat& format)
{
    const uint64_t expected = ExpectedEntries(format);
    // The tolerance is one second of entries plus one percent of the expected length.
    const uint64_t slack = MMX_SoundData::kWaveFormRate + expected / 100;
    const uint64_t size = waveForm.size();
    // Slack is added to the size, not taken from the expected length, because the unsigned
    // subtraction would wrap for sounds shorter than the slack.
    return size <= expected + slack && size + slack >= expected;
}

} // namespace

MMX_SoundBuffer::MMX_SoundBuffer(UT_SharedPtr<MMX_SoundData> sound)
    : m_sound(std::move(sound))
{
    sSoundBufferList.push_back(this);
}

MMX_SoundBuffer::~MMX_SoundBuffer()
{
    // The constructor listed this buffer, so the search finds it; erasing end() would be
    // undefined.
    sSoundBufferList.erase(std::find(sSoundBufferList.begin(), sSoundBufferList.end(), this));
}

MMX_SoundBuffer* MMX_SoundBuffer::Create(UT_SharedPtr<MMX_SoundData> sound, int frameRate)
{
    if (!sound)
        return nullptr;
    auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
    MMX_SoundData::SoundFormat format;
    // Callers catch one error for every sound that cannot be read, whatever
    // the decoder said.
    try {
        buffer->ComputeFormat();
    } catch (const QT_Exception&) {
        throw std::runtime_error("can't open sound file");
    }
    if (!buffer->GetSoundFormat(format))
        throw std::runtime_error("can't open sound file");
    buffer->m_outPoint = format.duration;
    // The extra frame keeps the scene frame range from cutting off the sound's last partial frame.
    // At 30 frames a second, 2.51 s gives 76.3, stored as 76, and 76 frames last 2.53 s. The clamp
    // comes before the cast because converting an out-of-range double is undefined.
    const double end = static_cast<double>(format.duration) * frameRate + 1.0;
    buffer->m_endFrame = end > 0.0 ? static_cast<uint32_t>(std::min(end, 4294967295.0)) : 0;
    return buffer.release();
}

MMX_SoundBuffer* MMX_SoundBuffer::Create(UT_SharedPtr<MMX_SoundData> sound, const MMX_SoundBufferDesc& desc)
{
    if (!sound)
        return nullptr;
    try {
        auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
        buffer->SetProperties(desc);
        return buffer.release();
    } catch (...) {
        // Unlike the frame rate overload, this one turns every exception into null, and the
        // unique_ptr frees the half-made buffer.
        return nullptr;
    }
}

MMX_SoundBuffer* MMX_SoundBuffer::Clone(const MMX_SoundBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    auto copy = std::make_unique<MMX_SoundBuffer>(buffer->m_sound);
    // Only the properties are copied, and repaired again on the way; the clone refers to the same
    // sound data as the original.
    copy->SetProperties(*buffer);
    return copy.release();
}

MMX_SoundBuffer* MMX_SoundBuffer::GetSoundBuffer(const UT_String& name)
{
    for (MMX_SoundBuffer* buffer : sSoundBufferList)
        if (buffer->m_sound && buffer->m_sound->GetName() == name)
            return buffer;
    return nullptr;
}

void MMX_SoundBuffer::SetProperties(const MMX_SoundBufferDesc& desc)
{
    // Assigns the base part alone, so m_sound and the buffer's place in the list stay as they are.
    static_cast<MMX_SoundBufferDesc&>(*this) = desc;
    Repair();
}

UT_String MMX_SoundBuffer::GetSoundName() const
{
    return m_sound ? m_sound->GetName() : UT_String();
}

bool MMX_SoundBuffer::GetSoundFormat(MMX_SoundData::SoundFormat& format) const
{
    return m_sound && m_sound->GetSoundFormat(format);
}

bool MMX_SoundBuffer::IsDisplayable() const
{
    MMX_SoundData::SoundFormat format;
    return m_sound && m_sound->GetWFFData() && m_sound->GetSoundFormat(format);
}

bool MMX_SoundBuffer::ComputeFormat()
{
    MMX_SoundData::SoundFormat format;
    if (GetSoundFormat(format))
        return true;
    std::unique_ptr<MMX_SoundDataIterator> iterator(MMX_SoundDataIterator::CreateSoundIterator(m_sound));
    if (!iterator)
        throw QT_Exception(QT_Exception::kNullPointer);
    m_sound->SetSoundFormat(SourceFormat(*iterator));
    return true;
}

bool MMX_SoundBuffer::ComputeWaveForm(UT_Progress* progress)
{
    try {
        if (!m_sound)
            return false;
        MMX_SoundData::SoundFormat format;
        // The cached overview can be checked at once only if the format is already known, which
        // saves opening a decoder. Otherwise the check waits until the decoder has supplied the
        // format.
        MMX_SoundData::WaveForm* cached = m_sound->LoadWFFData();
        if (cached && m_sound->GetSoundFormat(format)) {
            if (FitsSound(*cached, format))
                return true;
            m_sound->SetWFFData(nullptr);
            // Cleared so that the second check below does not look at the overview just discarded.
            cached = nullptr;
        }
        std::unique_ptr<MMX_SoundDataIterator> iterator(MMX_SoundDataIterator::CreateSoundIterator(m_sound));
        if (!iterator)
            throw QT_Exception(QT_Exception::kNullPointer);
        if (!m_sound->GetSoundFormat(format)) {
            format = SourceFormat(*iterator);
            m_sound->SetSoundFormat(format);
        }
        if (cached) {
            if (FitsSound(*cached, format))
                return true;
            m_sound->SetWFFData(nullptr);
        }
        iterator->Begin(MMX_SoundData::kWaveFormRate, 16, 2);
        std::vector<int16_t> samples(size_t(kWaveFormBlock) * 2);
        if (progress) {
            progress->SetMsg(UT_LoadString(UT_String(u"IDS_MMX_WAVE_FORM_SAMPLING"), "MMX_Strings"));
            // Rounded up so that a partial last block counts as a step: 32769 frames make 2
            // blocks.
            const uint64_t blocks = (uint64_t(iterator->GetSampleCount()) + kWaveFormBlock - 1) / kWaveFormBlock;
            progress->SetRange(0, static_cast<unsigned>(blocks), 1);
            progress->SetPos(0);
        }
        auto waveForm = std::make_unique<MMX_SoundData::WaveForm>();
        // A decoder that keeps delivering past its announced length must not
        // grow the overview without end.
        const uint64_t limit = uint64_t(iterator->GetSampleCount()) + MMX_SoundData::kWaveFormRate;
        for (;;) {
            uint32_t count = kWaveFormBlock;
            if (!iterator->FillNextBuffer(samples.data(), count) || count == 0)
                break;
            // Samples are interleaved left and right, and the shift keeps the signed high byte of
            // each: 5000 becomes 19, -5000 becomes -20.
            for (uint32_t i = 0; i < count; ++i)
                waveForm->emplace_back(
                    static_cast<int8_t>(samples[2 * i] >> 8), static_cast<int8_t>(samples[2 * i + 1] >> 8));
            if (progress) {
                progress->NextStep();
                // Cancelling discards the partial overview, since nothing has been stored in the
                // sound yet.
                if (progress->Cancelled())
                    return false;
            }
            // Tested after a whole block, so the overview may pass the limit by up to one block;
            // what was gathered is still kept.
            if (waveForm->size() > limit)
                break;
        }
        m_sound->SetWFFData(waveForm.release());
        return true;
    } catch (const QT_Exception& error) {
        MMX_Util::InvalidFormatError(GetSoundName(), error.GetCode());
    } catch (const std::exception&) {
        MMX_Util::InvalidFormatError(GetSoundName(), 0);
    } catch (...) { }
    return false;
}

void MMX_SoundBuffer::ComputeAllWaveForm(UT_Progress* progress)
{
    // Computing may show messages whose handlers could create or drop
    // buffers: walk a copy.
    const std::vector<MMX_SoundBuffer*> buffers = sSoundBufferList;
    // A buffer dropped by an earlier turn is no longer in the live list and is skipped before it
    // is dereferenced. Results are ignored, so one failing sound does not stop the others.
    for (MMX_SoundBuffer* buffer : buffers)
        if (std::find(sSoundBufferList.begin(), sSoundBufferList.end(), buffer) != sSoundBufferList.end())
            buffer->ComputeWaveForm(progress);
}

bool MMX_SoundBuffer::GetWaveFormAmplitude(Range& range, float from, float to, float& span, bool& stereo) const
{
    span = 0.0f;
    stereo = false;
    MMX_SoundData::SoundFormat format;
    const MMX_SoundData::WaveForm* waveForm = m_sound ? m_sound->GetWFFData() : nullptr;
    if (!waveForm || !m_sound->GetSoundFormat(format))
        return false;
    const double n = static_cast<double>(waveForm->size());
    const double d = format.duration;
    const float t = std::min(format.duration, to);
    span = t - from;
    // Scales a time to an entry by its share of the duration: with 1000 entries over 2 s, 0.5 s
    // gives 250. Negative times give 0 and late ones are capped at n, which is one past the last
    // entry.
    auto index = [&](double time) -> uint32_t {
        const double i = d > 0.0 ? n * time / d : 0.0;
        return i > 0.0 ? static_cast<uint32_t>(std::min(i, n)) : 0;
    };
    const uint32_t end = index(t);
    const uint32_t start = index(from);
    // Keeps the range from running backwards when the start time lies beyond the end of the sound.
    range.first = std::min(start, end);
    range.last = end;
    stereo = format.channels == 2;
    return true;
}
