/*
 * Delivers a trimmed, looped and volume-shaped stretch of a sound by wrapping a decoder. Begin
 * hands the requested format to the decoder and moves it to the in point; FillNextBuffer then
 * pulls frames, returns to the in point when a pass is over, and runs ApplyEnvelope on what it
 * gathered. Lengths are counted in frames at m_rate, so a Begin at another rate changes them.
 * m_clipPosition runs on across passes, while the decoder's position is a place in the source.
 */
#include "MMX_SoundBufferDataIterator.h"

#include "MMX_SoundBuffer.h"
#include "MMX_SoundDataIterator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// rate x seconds, clamped at 0 and truncated.
uint64_t Frames(uint32_t rate, float seconds)
{
    const double frames = static_cast<double>(rate) * seconds;
    // Written as a negated comparison so that NaN also gives 0.
    if (!(frames > 0.0))
        return 0;
    // Avoids the undefined cast of a value too big for 64 bits; half the maximum leaves room for
    // adding an offset.
    return frames >= 1.8e19 ? std::numeric_limits<uint64_t>::max() / 2 : static_cast<uint64_t>(frames);
}

} // namespace

MMX_SoundBufferDataIterator::MMX_SoundBufferDataIterator(const MMX_SoundBuffer* buffer, int frameRate)
    : MMX_SoundBufferDataIterator(buffer ? buffer->GetSoundData() : UT_SharedPtr<MMX_SoundData>(),
        buffer ? buffer->GetProperties() : MMX_SoundBufferDesc(), frameRate)
{ }

MMX_SoundBufferDataIterator::MMX_SoundBufferDataIterator(
    UT_SharedPtr<MMX_SoundData> sound, const MMX_SoundBufferDesc& desc, int frameRate)
    : m_desc(desc)
    , m_frameRate(frameRate)
    , m_decoder(MMX_SoundDataIterator::CreateSoundIterator(sound))
{
    if (!m_decoder)
        throw std::runtime_error("nil pointer");
    // Until Begin is called, lengths are computed in the decoder's own format.
    m_rate = m_decoder->GetRate();
    m_channels = m_decoder->GetChannels();
    m_bits = m_decoder->GetBits();
}

MMX_SoundBufferDataIterator::~MMX_SoundBufferDataIterator() = default;

uint64_t MMX_SoundBufferDataIterator::InSample() const
{
    return Frames(m_rate, m_desc.m_inPoint);
}

uint64_t MMX_SoundBufferDataIterator::OutSample() const
{
    return Frames(m_rate, m_desc.m_outPoint);
}

uint64_t MMX_SoundBufferDataIterator::PassLength() const
{
    const uint64_t in = InSample();
    const uint64_t out = OutSample();
    return out > in ? out - in : 0;
}

uint64_t MMX_SoundBufferDataIterator::GetLength() const
{
    const uint64_t pass = PassLength();
    const uint64_t loops = std::max<uint32_t>(m_desc.m_loopCount, 1);
    // A loop count of 0 plays once, and a product that would overflow is held at the maximum.
    uint64_t length
        = pass > std::numeric_limits<uint64_t>::max() / loops ? std::numeric_limits<uint64_t>::max() : pass * loops;
    if (m_frameRate > 0) {
        const uint64_t frames = m_desc.m_endFrame > m_desc.m_startFrame ? m_desc.m_endFrame - m_desc.m_startFrame : 0;
        // The scene frame range may cut a loop short. At 22050 Hz, two passes of 55125 frames make
        // 110250, but 76 scene frames at 30 a second allow 55860, so the second pass stops after
        // 735.
        length = std::min(length, frames * m_rate / static_cast<uint64_t>(m_frameRate));
    }
    return length;
}

uint32_t MMX_SoundBufferDataIterator::GetSampleCount() const
{
    return static_cast<uint32_t>(std::min<uint64_t>(GetLength(), UINT32_MAX));
}

void MMX_SoundBufferDataIterator::Begin(uint32_t rate, int bits, int channels)
{
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
    m_decoder->Begin(rate, bits, channels);
    // Must follow the decoder's Begin, which may rewind to the start of the sound.
    m_decoder->Seek(m_desc.m_inPoint);
    m_position = 0;
    m_clipPosition = 0;
    m_currentPass = 0;
    m_ended = false;
}

void MMX_SoundBufferDataIterator::Seek(uint32_t sample)
{
    const uint64_t length = GetLength();
    // This also protects the divisions below: a pass length of 0 makes the total length 0, so
    // every sample returns here.
    if (sample >= length) {
        m_ended = true;
        return;
    }
    const uint64_t pass = PassLength();
    m_position = sample;
    m_clipPosition = sample;
    // With passes of 55125 frames, sample 60000 falls in pass 1, 4875 frames after the in point.
    m_currentPass = sample / pass;
    m_decoder->Seek(static_cast<uint32_t>(std::min<uint64_t>(InSample() + sample % pass, UINT32_MAX)));
    m_ended = false;
}

bool MMX_SoundBufferDataIterator::FillNextBuffer(void* buffer, uint32_t& count)
{
    const uint32_t wanted = count;
    count = 0;
    if (m_ended)
        return false;
    const uint64_t length = GetLength();
    const uint64_t in = InSample();
    const uint64_t out = OutSample();
    const uint32_t frameBytes = GetFrameBytes();
    bool deliveredNothing = false;
    while (m_clipPosition < length && count < wanted) {
        uint64_t available;
        // A pass ends at the out point, or earlier when the decoder has run dry because the source
        // is shorter than that.
        if (m_decoder->GetPosition() >= out || deliveredNothing) {
            m_decoder->Seek(m_desc.m_inPoint);
            ++m_currentPass;
            // Each restart counts as a pass, so a decoder that delivers nothing still ends the
            // loop.
            if (m_currentPass >= std::max<uint32_t>(m_desc.m_loopCount, 1)) {
                m_ended = true;
                break;
            }
            available = out - in;
        } else {
            available = out - m_decoder->GetPosition();
        }
        // Bounded by the rest of the pass, the room in the buffer and the rest of the clip; the
        // room is a 32-bit value, so the cast loses nothing.
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({available, wanted - count, length - m_clipPosition}));
        m_decoder->FillNextBuffer(static_cast<unsigned char*>(buffer) + std::size_t(count) * frameBytes, n);
        deliveredNothing = n == 0;
        count += n;
        m_clipPosition += n;
    }
    m_position = static_cast<uint32_t>(std::min<uint64_t>(m_clipPosition, UINT32_MAX));
    if (count == 0)
        return false;
    // Envelope times run from the start of the clip, so the curve spans all loops instead of
    // restarting with each pass.
    ApplyEnvelope(buffer, m_clipPosition - count, m_clipPosition);
    return true;
}

void MMX_SoundBufferDataIterator::ApplyEnvelope(void* buffer, uint64_t first, uint64_t last) const
{
    MMX_EnvelopeDesc::Points points = m_desc.m_envelope.GetPoints();
    const double volume = m_desc.m_volume;
    if (points.empty()) {
        if (volume == 1.0)
            return;
        // A single point of unit gain lets the loop below apply the plain volume.
        points.push_back({0.0f, 1.0f, 1.0f});
    }
    const int stride = m_channels == 2 ? 2 : 1;
    double startTime = 0.0;
    double startLeft = volume * points.front().left;
    double startRight = volume * points.front().right;
    // The extra turn after the last point holds its level for the rest of the clip. Before the
    // first point, that point's level applies from time 0.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const bool flat = i == points.size();
        const uint64_t a = Frames(m_rate, static_cast<float>(startTime));
        if (a > last)
            break;
        const uint64_t b = flat ? std::numeric_limits<uint64_t>::max() : Frames(m_rate, points[i].time);
        const double endLeft = flat ? startLeft : volume * points[i].left;
        const double endRight = flat ? startRight : volume * points[i].right;
        // Segments without length are skipped, which avoids dividing by zero and makes points at
        // the same time an instant jump in level.
        if (b > first && a < b) {
            const double span = static_cast<double>(b - a);
            const double slopeLeft = flat ? 0.0 : (endLeft - startLeft) / span;
            const double slopeRight = flat ? 0.0 : (endRight - startRight) / span;
            // Aligns segment and block. For block 1000 to 1500 and segment 800 to 1200, offset is
            // 200, blockOffset 0 and n 200, with the level advanced by 200 steps; a next segment
            // from 1200 starts at blockOffset 200.
            const uint64_t offset = a < first ? first - a : 0;
            const uint64_t blockOffset = a > first ? a - first : 0;
            const uint64_t n = std::min(last - first - std::min(blockOffset, last - first), b - a - offset);
            const double left = startLeft + slopeLeft * static_cast<double>(offset);
            const double right = startRight + slopeRight * static_cast<double>(offset);
            if (m_bits == 8) {
                auto* samples = static_cast<unsigned char*>(buffer) + blockOffset * stride;
                ApplyRamp8(samples, n, slopeLeft, left, stride);
                if (stride == 2)
                    ApplyRamp8(samples + 1, n, slopeRight, right, stride);
            } else {
                auto* samples = static_cast<short*>(buffer) + blockOffset * stride;
                ApplyRamp16(samples, n, slopeLeft, left, stride);
                if (stride == 2)
                    ApplyRamp16(samples + 1, n, slopeRight, right, stride);
            }
        }
        if (flat)
            break;
        startTime = points[i].time;
        startLeft = endLeft;
        startRight = endRight;
    }
}

void MMX_SoundBufferDataIterator::ApplyRamp8(
    unsigned char* samples, uint64_t count, double step, double level, int stride)
{
    for (uint64_t i = 0; i < count; ++i, level += step) {
        unsigned char& s = samples[i * stride];
        // 8-bit samples are unsigned around 128: 200 at level 0.5 becomes 72 * 0.5 + 128 = 164,
        // and at level 2 it is clamped to 255.
        const double v = std::trunc((static_cast<int>(s) - 128) * level);
        s = static_cast<unsigned char>(std::clamp(v, -128.0, 127.0) + 128.0);
    }
}

void MMX_SoundBufferDataIterator::ApplyRamp16(short* samples, uint64_t count, double step, double level, int stride)
{
    for (uint64_t i = 0; i < count; ++i, level += step) {
        short& s = samples[i * stride];
        // Truncation rounds both signs toward silence, and the clamp stops wrap-around: 20000 at
        // level 2 gives 32767.
        const double v = std::trunc(s * level);
        s = static_cast<short>(std::clamp(v, -32768.0, 32767.0));
    }
}
