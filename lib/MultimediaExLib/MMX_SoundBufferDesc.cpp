/*
 * Stores one use of a sound and reads it back from either of two record layouts, chosen by the
 * store's file version. The current layout is read into a local object that is checked, repaired
 * and only then assigned. The old layout holds fades as sample positions, so LoadOldFormat hands
 * them out, and FixForOldFormat makes an envelope of them once the sample rate is known.
 */
#include "MMX_SoundBufferDesc.h"

#include "CPersistentStore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kBytesPerPoint = 12;

float FiniteOrThrow(CPersistentStore& store, float value)
{
    if (!std::isfinite(value))
        store.ThrowUnexpectedData();
    return value;
}

} // namespace

void MMX_SoundBufferDesc::Repair()
{
    if (m_inPoint < 0.0f)
        m_inPoint = 0.0f;
    // Equal frames stay as they are; start 10 with end 4 gives end 11. At UINT32_MAX the end is
    // set equal to the start, since adding one would wrap to 0.
    if (m_endFrame < m_startFrame)
        m_endFrame = m_startFrame == UINT32_MAX ? m_startFrame : m_startFrame + 1;
    if (m_loopCount == 0)
        m_loopCount = 1;
}

void MMX_SoundBufferDesc::LoadOldFormat(CPersistentStore& store, int32_t& fadeInEnd, int32_t& fadeOutStart)
{
    // One test covers the whole record: 28 bytes of points, frames and loops, 4 single bytes, 64
    // of positions with levels and 16 skipped at the end make 112.
    store.RequireRemaining(kOldRecordSize);
    double inPoint = 0.0;
    double outPoint = 0.0;
    store >> inPoint >> outPoint >> m_startFrame >> m_endFrame >> m_loopCount;
    m_inPoint = FiniteOrThrow(store, static_cast<float>(inPoint));
    m_outPoint = FiniteOrThrow(store, static_cast<float>(outPoint));
    unsigned char unused = 0;
    signed char fadeCountA = 0;
    signed char fadeCountB = 0;
    store >> unused >> fadeCountA >> unused >> fadeCountB;
    int32_t positions[8];
    uint16_t levels[8];
    for (int i = 0; i < 8; ++i) {
        unsigned short level = 0;
        unsigned short padding = 0;
        int position = 0;
        store >> position >> level >> padding;
        positions[i] = position;
        levels[i] = level;
    }
    for (int i = 0; i < 4; ++i) {
        unsigned int word = 0;
        store >> word;
    }
    int kind = std::max(fadeCountA, fadeCountB);
    if (kind >= 4)
        kind = 0;
    fadeInEnd = -1;
    fadeOutStart = -1;
    switch (kind) {
    case 1:
        // A first level of 0 means a rise that ends at the second point, 1 a fall that starts at
        // the first. Other levels leave both results at -1.
        if (levels[0] == 0)
            fadeInEnd = positions[1];
        else if (levels[0] == 1)
            fadeOutStart = positions[0];
        break;
    case 2:
        fadeInEnd = positions[1];
        fadeOutStart = positions[1];
        break;
    case 3:
        fadeInEnd = positions[1];
        fadeOutStart = positions[2];
        break;
    default:
        break;
    }
}

void MMX_SoundBufferDesc::FixForOldFormat(int32_t fadeInEnd, int32_t fadeOutStart, uint32_t sampleRate)
{
    if (sampleRate == 0)
        return;
    const float rate = static_cast<float>(sampleRate);
    // At 44100 samples a second, a fade-in end of 88200 with an in point of 0.5 gives 2.0 - 0.5 =
    // 1.5 seconds.
    const float g = static_cast<float>(fadeInEnd) / rate - m_inPoint;
    const float h = static_cast<float>(fadeOutStart) / rate - m_inPoint;
    // Covers all passes: 0.5 to 2.5 seconds played 3 times gives 6 seconds.
    const float e = (m_outPoint - m_inPoint) * static_cast<float>(m_loopCount);
    const bool fadeIn = fadeInEnd != -1;
    const bool fadeOut = fadeOutStart != -1;
    if (fadeIn && fadeOut)
        m_envelope.FadeInAndFadeOut(g, h, e);
    else if (fadeIn)
        m_envelope.FadeIn(g);
    else if (fadeOut)
        m_envelope.FadeOut(h, e);
}

CPersistentStore& operator<<(CPersistentStore& store, const MMX_SoundBufferDesc& desc)
{
    const MMX_EnvelopeDesc::Points& points = desc.m_envelope.GetPoints();
    store << desc.m_inPoint << desc.m_outPoint << desc.m_startFrame << desc.m_endFrame << desc.m_loopCount
          << desc.m_volume << static_cast<unsigned int>(points.size());
    for (const MMX_EnvelopeDesc::TimeAndLevels& point : points)
        store << point.time << point.left << point.right;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, MMX_SoundBufferDesc& desc)
{
    if (store.GetFileVersion() < MMX_SoundBufferDesc::kCurrentRecordVersion) {
        int32_t fadeInEnd = -1;
        int32_t fadeOutStart = -1;
        desc.LoadOldFormat(store, fadeInEnd, fadeOutStart);
        desc.Repair();
        return store;
    }
    // A throw while reading leaves desc untouched. The new envelope takes over desc's point limit.
    MMX_SoundBufferDesc read;
    read.m_envelope = MMX_EnvelopeDesc(desc.m_envelope.GetMaxPoints());
    unsigned int count = 0;
    store >> read.m_inPoint >> read.m_outPoint >> read.m_startFrame >> read.m_endFrame >> read.m_loopCount
        >> read.m_volume >> count;
    for (float value : {read.m_inPoint, read.m_outPoint, read.m_volume})
        FiniteOrThrow(store, value);
    // The product is formed in 64 bits, so a huge count cannot wrap to a small size, and the test
    // precedes the allocation in resize.
    store.RequireRemaining(count * kBytesPerPoint);
    MMX_EnvelopeDesc::Points& points = read.m_envelope.GetPoints();
    points.resize(count);
    for (MMX_EnvelopeDesc::TimeAndLevels& point : points) {
        store >> point.time >> point.left >> point.right;
        for (float value : {point.time, point.left, point.right})
            FiniteOrThrow(store, value);
    }
    read.Repair();
    desc = std::move(read);
    return store;
}
