/*
 * Checks how a sound's playback settings are edited, stored, repaired and shown as a wave form. An
 * MMX_SoundBufferDesc holds the in and out points, frames, loops, volume and envelope;
 * MMX_SoundBuffer adds these to a shared MMX_SoundData. Records are written to a memory file and
 * read back through CPersistentStore, whose file version selects the current or the older layout.
 * Reading refuses damaged records and repairs values that are merely out of range. The live
 * buffers form one global list, so a buffer left over from another test would upset the checks on
 * it.
 */
#include "MMX_SoundBuffer.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "MMX_TestSupport.h"
#include "UT_Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

using namespace mmx_test;
using Point = MMX_EnvelopeDesc::TimeAndLevels;
using Points = MMX_EnvelopeDesc::Points;

namespace {

// A sound whose samples come from a raw scratch file of 22050 Hz stereo
// frames.
UT_SharedPtr<MMX_SoundData> ScratchSound(uint32_t frames, const char16_t* name = u"scratch.wav")
{
    // The imported content is a single dummy byte, since the samples are to come from the scratch
    // file set at the end. The name still matters: the tests below use "notes.txt" for a sound
    // that cannot be decoded.
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    PL_FileSpec file;
    EXPECT_EQ(file.InitTempFile(), 0);
    const auto samples = Tone16(frames, 2, 22050);
    FILE* out = std::fopen(file.GetUTF8Path().c_str(), "wb");
    std::fwrite(samples.data(), 2, samples.size(), out);
    // Closing flushes the buffered samples, which must be on disk before the sound reads the file.
    std::fclose(out);
    sound->ImportFile_priv(reinterpret_cast<const unsigned char*>("x"), 1, UT_String(name));
    sound->SetScratchFile(file);
    return sound;
}

// Runs the writer, then rewinds the file, so that the caller can read from the first byte and
// Remaining() gives the size of the whole record.
std::unique_ptr<DB_MemFile> Record(const std::function<void(CPersistentStore&)>& write)
{
    auto file = std::make_unique<DB_MemFile>();
    CPersistentStore store(*file, true);
    write(store);
    file->Reset();
    return file;
}

// Counts the steps of a long operation and reports a cancel once m_cancelAfter of them are done.
// The default of 1000 lies far above the three steps used here, so such a run completes.
class CancellingProgress : public UT_Progress
{
public:
    void SetRange(unsigned, unsigned upper, unsigned) override { m_upper = upper; }
    void NextStep() override { ++m_steps; }
    bool Cancelled() const override { return m_steps >= m_cancelAfter; }
    void SetPos(unsigned) override { }
    void PeekAndPump() override { }
    void SetMsg(const UT_String& text) override { m_message = text; }
    void setCaption(const UT_String&) override { }
    void Show() override { }
    unsigned m_upper = 0;
    unsigned m_steps = 0;
    unsigned m_cancelAfter = 1000;
    UT_String m_message;
};

} // namespace

TEST(MMXEnvelopeDesc, PointsInsertByTimeWithInterpolatedLevels)
{
    MMX_EnvelopeDesc envelope;
    // With no neighbour to take levels from, the first point gets full level on both channels.
    EXPECT_TRUE(envelope.AddPoint(2.0f));
    EXPECT_EQ(envelope.GetPoints(), (Points {{2.0f, 1.0f, 1.0f}}));

    envelope.GetPoints() = {{0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}};
    // Time 1 lies halfway between levels 0 and 1 and gets 0.5. Time 3 lies past the last point and
    // takes that point's levels.
    EXPECT_TRUE(envelope.AddPoint(1.0f));
    EXPECT_TRUE(envelope.AddPoint(3.0f));
    EXPECT_EQ(envelope.GetPoints(),
        (Points {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.5f}, {2.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 1.0f}}));
    // A time equal to a point's goes before it; a zero span takes that
    // point's levels.
    EXPECT_TRUE(envelope.AddPoint(0.0f));
    EXPECT_EQ(envelope.GetPoints()[0], (Point {0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(envelope.GetPoints().size(), 5u);

    EXPECT_FALSE(envelope.AddPoint(-0.5f));
    // Fills the envelope to its limit of 8 points. From then on both forms of AddPoint return
    // false and change nothing, even for a valid time such as 4.
    while (envelope.GetPoints().size() < 8)
        EXPECT_TRUE(envelope.AddPoint(Point {9.0f, 1.0f, 1.0f}));
    const Points full = envelope.GetPoints();
    EXPECT_FALSE(envelope.AddPoint(4.0f));
    EXPECT_FALSE(envelope.AddPoint(Point {}));
    EXPECT_EQ(envelope.GetPoints(), full);
}

TEST(MMXEnvelopeDesc, MovePointStaysBetweenNeighboursAndLevelsClamp)
{
    MMX_EnvelopeDesc envelope;
    envelope.GetPoints() = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.5f}, {2.0f, 1.0f, 1.0f}};
    // The time 5 is held at the next point's 2 and the level 1.5 at 1. The flag picks the channel:
    // true sets the first level, and the second keeps its 0.5.
    envelope.MovePoint(1, 5.0f, 1.5f, true);
    EXPECT_EQ(envelope.GetPoints()[1], (Point {2.0f, 1.0f, 0.5f}));
    // The last point has no later neighbour, so 100 stands; false sets the second level, which is
    // held at 0.
    envelope.MovePoint(2, 100.0f, -1.0f, false);
    EXPECT_EQ(envelope.GetPoints()[2], (Point {100.0f, 1.0f, 0.0f}));
    envelope.MovePoint(0, -3.0f, 0.25f, true);
    EXPECT_EQ(envelope.GetPoints()[0], (Point {0.0f, 0.25f, 0.0f}));
    // Indexes past the end are ignored by both calls, so three points remain.
    envelope.MovePoint(3, 1.0f, 1.0f, true);
    envelope.RemovePoint(7);
    EXPECT_EQ(envelope.GetPoints().size(), 3u);
    envelope.RemovePoint(0);
    EXPECT_EQ(envelope.GetPoints().size(), 2u);

    // Replaces whatever points there were: up from 0 to full level at 1, level until 2, back to 0
    // at 3.
    envelope.FadeInAndFadeOut(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(envelope.GetPoints(),
        (Points {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 1.0f}, {3.0f, 0.0f, 0.0f}}));
}

TEST(MMXSoundBufferDesc, CurrentRecordRoundTripsAtItsSize)
{
    MMX_SoundBufferDesc desc;
    desc.m_inPoint = 0.5f;
    desc.m_outPoint = 4.5f;
    desc.m_startFrame = 3;
    desc.m_endFrame = 40;
    desc.m_loopCount = 2;
    desc.m_volume = 0.75f;
    desc.m_envelope.GetPoints() = {{0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 0.9f}, {2.0f, 0.5f, 0.5f}};
    auto file = Record([&](CPersistentStore& store) { store << desc; });
    // Six 4-byte fields and the 4-byte point count make 28 bytes, and three points of 12 bytes add
    // 36, which gives 64.
    EXPECT_EQ(file->Remaining(), 64u);
    CPersistentStore store(*file, true);
    MMX_SoundBufferDesc read;
    store >> read;
    EXPECT_EQ(read.m_inPoint, 0.5f);
    EXPECT_EQ(read.m_outPoint, 4.5f);
    EXPECT_EQ(read.m_startFrame, 3u);
    EXPECT_EQ(read.m_endFrame, 40u);
    EXPECT_EQ(read.m_loopCount, 2u);
    EXPECT_EQ(read.m_volume, 0.75f);
    EXPECT_EQ(read.m_envelope.GetPoints(), desc.m_envelope.GetPoints());
    // Reading must restore the points without lowering the limit to the number stored.
    EXPECT_EQ(read.m_envelope.GetMaxPoints(), 8u);
}

TEST(MMXSoundBufferDesc, HostileRecordsAreRefusedOrRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last three columns are the values expected after reading and count only where throws is
    // false.
    struct Case
    {
        const char* name;
        float in, out;
        uint32_t start, end, loops;
        float volume;
        uint32_t count;
        bool throws;
        float inRead;
        uint32_t endRead, loopsRead;
    };
    // Non-finite numbers, and counts that need more bytes than follow, are refused; the rest is
    // repaired. An end before the start becomes start + 1, so 10 and 4 give 11, while an end equal
    // to the start stays. A loop count of 0 becomes 1, but a huge one is kept.
    const Case cases[] = {
        {"huge count", 0, 1, 0, 5, 1, 1, 0xFFFFFFFFu, true, 0, 0, 0},
        {"count beyond bytes", 0, 1, 0, 5, 1, 1, 2, true, 0, 0, 0},
        {"nan in point", nan, 1, 0, 5, 1, 1, 0, true, 0, 0, 0},
        {"infinite out point", 0, inf, 0, 5, 1, 1, 0, true, 0, 0, 0},
        {"nan volume", 0, 1, 0, 5, 1, nan, 0, true, 0, 0, 0},
        {"negative in point", -2, 1, 0, 5, 1, 1, 0, false, 0, 5, 1},
        {"end before start", 0, 1, 10, 4, 1, 1, 0, false, 0, 11, 1},
        {"end equal start", 0, 1, 10, 10, 1, 1, 0, false, 0, 10, 1},
        {"loop count 0", 0, 1, 0, 5, 0, 1, 0, false, 0, 5, 1},
        {"huge loop count", 0, 1, 0, 5, 0xFFFFFFFFu, 1, 0, false, 0, 5, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        auto file = Record([&](CPersistentStore& store) {
            // The order and width of these fields must match what the reading operator expects.
            store << c.in << c.out << c.start << c.end << c.loops << c.volume << c.count;
            // One point follows whatever the count says.
            store << 0.0f << 1.0f << 1.0f;
        });
        CPersistentStore store(*file, true);
        MMX_SoundBufferDesc read;
        // A marker that differs from every volume written: if it is still there after a throw, the
        // reader did not store values before checking the record.
        read.m_volume = 0.25f;
        if (c.throws) {
            EXPECT_THROW(store >> read, DB_Exception) << c.name;
            EXPECT_EQ(read.m_volume, 0.25f) << c.name << ": a refused record changes nothing";
            continue;
        }
        EXPECT_NO_THROW(store >> read) << c.name;
        EXPECT_EQ(read.m_inPoint, c.inRead) << c.name;
        EXPECT_EQ(read.m_endFrame, c.endRead) << c.name;
        EXPECT_EQ(read.m_loopCount, c.loopsRead) << c.name;
    }
}

namespace {

// The 112-byte record of files before version 32.
std::unique_ptr<DB_MemFile> OldRecord(double in, double out, uint32_t start, uint32_t end, uint32_t loops, int8_t a,
    int8_t b, const std::vector<std::pair<int32_t, uint16_t>>& fades)
{
    // The size adds up as 16 bytes for the two doubles, 12 for the three counts, 4 single bytes, 8
    // fades of 8 bytes and 16 bytes of zeros, which is 112.
    return Record([&](CPersistentStore& store) {
        store << in << out << start << end << loops;
        store << static_cast<unsigned char>(0) << static_cast<signed char>(a) << static_cast<unsigned char>(0)
              << static_cast<signed char>(b);
        // The layout has room for exactly eight fades, so a shorter list is filled up with zeros.
        for (int i = 0; i < 8; ++i) {
            const auto fade = i < int(fades.size()) ? fades[i] : std::pair<int32_t, uint16_t> {0, 0};
            store << static_cast<int>(fade.first) << static_cast<unsigned short>(fade.second)
                  << static_cast<unsigned short>(0);
        }
        for (int i = 0; i < 4; ++i)
            store << 0u;
    });
}

} // namespace

TEST(MMXSoundBufferDesc, OldRecordFadeKinds)
{
    struct Case
    {
        const char* name;
        int8_t a, b;
        std::vector<std::pair<int32_t, uint16_t>> fades;
        int32_t fadeIn, fadeOut;
    };
    // Every row fits the larger of the two signed bytes being the kind: 2 and 1 act as kind 2, -1
    // and 3 as kind 3. Kind 1 looks at the first fade's level: 0 gives a fade-in ending at the
    // second position, 1 a fade-out starting at the first, and other levels give none. Kind 2 uses
    // the second position for both, and kind 3 takes the second and third. -1 means no fade.
    const Case cases[] = {
        {"kind 1 level 0", 1, 0, {{10, 0}, {20, 0}}, 20, -1},
        {"kind 1 level 1", 0, 1, {{10, 1}, {20, 0}}, -1, 10},
        {"kind 1 other level", 1, 1, {{10, 7}, {20, 0}}, -1, -1},
        {"kind 2", 2, 1, {{10, 0}, {20, 0}, {30, 0}}, 20, 20},
        {"kind 3", -1, 3, {{10, 0}, {20, 0}, {30, 0}}, 20, 30},
        {"kind 4 is none", 4, 0, {{10, 0}, {20, 0}, {30, 0}}, -1, -1},
        {"negative kind", -5, -2, {{10, 0}, {20, 0}}, -1, -1},
        {"no fades", 0, 0, {}, -1, -1},
    };
    for (const Case& c : cases) {
        auto file = OldRecord(0.5, 4.5, 2, 30, 1, c.a, c.b, c.fades);
        EXPECT_EQ(file->Remaining(), MMX_SoundBufferDesc::kOldRecordSize) << c.name;
        CPersistentStore store(*file, true);
        MMX_SoundBufferDesc desc;
        // Starts at 0, which no row expects, so LoadOldFormat has to write both results even when
        // there is no fade.
        int32_t fadeIn = 0;
        int32_t fadeOut = 0;
        desc.LoadOldFormat(store, fadeIn, fadeOut);
        EXPECT_EQ(fadeIn, c.fadeIn) << c.name;
        EXPECT_EQ(fadeOut, c.fadeOut) << c.name;
        EXPECT_EQ(desc.m_inPoint, 0.5f) << c.name;
        EXPECT_EQ(desc.m_endFrame, 30u) << c.name;
        // The whole record must be consumed, including the unused tail, or the next object in a
        // file would be read from the wrong place.
        EXPECT_EQ(file->Remaining(), 0u) << c.name;
    }
}

TEST(MMXSoundBufferDesc, OldFadesBecomeAnEnvelopeAndOldRecordsAreRepairedOnLoad)
{
    auto file = OldRecord(0.5, 4.5, 0, 48, 1, 0, 3, {{0, 0}, {22050, 0}, {88200, 0}});
    CPersistentStore store(*file, true);
    MMX_SoundBufferDesc desc;
    int32_t fadeIn = 0;
    int32_t fadeOut = 0;
    desc.LoadOldFormat(store, fadeIn, fadeOut);
    // Fade positions are samples from the start of the sound, while envelope times count from the
    // in point. At 22050 Hz the fade-in ends at 1.0 - 0.5 = 0.5 and the fade-out starts at 4.0 -
    // 0.5 = 3.5. It ends with the played length, 4.5 - 0.5 = 4.
    desc.FixForOldFormat(fadeIn, fadeOut, 22050);
    EXPECT_EQ(desc.m_envelope.GetPoints(),
        (Points {{0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 1.0f}, {3.5f, 1.0f, 1.0f}, {4.0f, 0.0f, 0.0f}}));

    MMX_SoundBufferDesc only;
    only.m_inPoint = 1.0f;
    only.m_outPoint = 3.0f;
    only.m_loopCount = 2;
    // Without a fade-in the envelope opens at the start of the fade-out, 44100 / 22050 - 1 = 1.
    // Two loops of 2 seconds put its end at 4.
    only.FixForOldFormat(-1, 44100, 22050);
    EXPECT_EQ(only.m_envelope.GetPoints(), (Points {{1.0f, 1.0f, 1.0f}, {4.0f, 0.0f, 0.0f}}));
    // With no fades at all, or with a sample rate of 0 that positions cannot be divided by, the
    // envelope keeps its two points.
    only.FixForOldFormat(-1, -1, 22050);
    only.FixForOldFormat(44100, 44100, 0);
    EXPECT_EQ(only.m_envelope.GetPoints().size(), 2u);

    // Through the stream operator: loop count 0 and end before start come
    // back repaired, a non-finite point is refused.
    auto bad = OldRecord(-1.0, 2.0, 10, 4, 0, 0, 0, {});
    CPersistentStore badStore(*bad, true);
    // Any version below 32 makes the operator read the older layout; it has to be set before
    // reading.
    badStore.SetFileVersion(31);
    MMX_SoundBufferDesc repaired;
    badStore >> repaired;
    EXPECT_EQ(repaired.m_inPoint, 0.0f);
    EXPECT_EQ(repaired.m_endFrame, 11u);
    EXPECT_EQ(repaired.m_loopCount, 1u);
    auto nan = OldRecord(std::nan(""), 2.0, 0, 4, 1, 0, 0, {});
    CPersistentStore nanStore(*nan, true);
    nanStore.SetFileVersion(31);
    EXPECT_THROW(nanStore >> repaired, DB_Exception);
    // Two doubles are only 16 of the 112 bytes, so the read runs out of data and must throw.
    auto shortRecord = Record([](CPersistentStore& s) { s << 1.0 << 2.0; });
    CPersistentStore shortStore(*shortRecord, true);
    shortStore.SetFileVersion(20);
    EXPECT_THROW(shortStore >> repaired, DB_Exception);
}

TEST(MMXSoundBuffer, SetPropertiesRepairsAndBuffersAreListedInCreationOrder)
{
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(reinterpret_cast<const unsigned char*>("x"), 1, UT_String(u"n.wav"));
    MMX_SoundBufferDesc desc;
    desc.m_inPoint = -1.0f;
    desc.m_startFrame = 10;
    desc.m_endFrame = 4;
    desc.m_loopCount = 0;
    desc.m_envelope.GetPoints() = {{1.0f, 0.5f, 0.5f}};
    // Create applies the same repairs as reading a record, so a buffer cannot start with an end
    // before its start or with no loops.
    std::unique_ptr<MMX_SoundBuffer> first(MMX_SoundBuffer::Create(sound, desc));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_inPoint, 0.0f);
    EXPECT_EQ(first->m_endFrame, 11u);
    EXPECT_EQ(first->m_loopCount, 1u);
    EXPECT_EQ(first->m_envelope.GetPoints(), desc.m_envelope.GetPoints());
    std::unique_ptr<MMX_SoundBuffer> second(MMX_SoundBuffer::Clone(first.get()));
    EXPECT_EQ(second->m_endFrame, 11u);
    // The clone shares the sound instead of copying it: the local pointer and the two buffers make
    // three.
    EXPECT_EQ(sound.UseCount(), 3);
    EXPECT_EQ(MMX_SoundBuffer::GetSoundBufferList(), (std::vector<MMX_SoundBuffer*> {first.get(), second.get()}));
    // Several buffers can carry the same sound name; the lookup returns the oldest one still alive
    // and distinguishes upper and lower case.
    EXPECT_EQ(MMX_SoundBuffer::GetSoundBuffer(UT_String(u"n.wav")), first.get());
    EXPECT_EQ(MMX_SoundBuffer::GetSoundBuffer(UT_String(u"N.wav")), nullptr);
    // Destroying a buffer takes it off the list, so the lookup moves on to the clone and never
    // returns a dead pointer.
    first.reset();
    EXPECT_EQ(MMX_SoundBuffer::GetSoundBuffer(UT_String(u"n.wav")), second.get());
    EXPECT_EQ(MMX_SoundBuffer::Create(UT_SharedPtr<MMX_SoundData>(), desc), nullptr);
    EXPECT_EQ(MMX_SoundBuffer::Clone(nullptr), nullptr);
    EXPECT_EQ(second->GetSize(), 60u);
}

TEST(MMXSoundBuffer, CreateCoversTheWholeSound)
{
    auto sound = ScratchSound(55125); // 2.5 s
    // The second argument is the frame rate: 55125 / 22050 = 2.5 seconds, which is 30 frames at 12
    // per second, and the end frame is one more.
    std::unique_ptr<MMX_SoundBuffer> buffer(MMX_SoundBuffer::Create(sound, 12));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->m_outPoint, 2.5f);
    EXPECT_EQ(buffer->m_endFrame, 31u);
    MMX_SoundData::SoundFormat format;
    ASSERT_TRUE(buffer->GetSoundFormat(format));
    EXPECT_EQ(format.sampleRate, 22050u);
    EXPECT_EQ(format.channels, 2u);
    EXPECT_EQ(format.sampleCount, 55125u);

    UT_SharedPtr<MMX_SoundData> text(new MMX_SoundData);
    text->ImportFile_priv(reinterpret_cast<const unsigned char*>("x"), 1, UT_String(u"notes.txt"));
    // A sound that cannot be decoded throws, whereas a null sound just gives a null buffer, so
    // callers have to handle both.
    EXPECT_THROW(MMX_SoundBuffer::Create(text, 12), std::runtime_error);
    EXPECT_EQ(MMX_SoundBuffer::Create(UT_SharedPtr<MMX_SoundData>(), 12), nullptr);
}

TEST(MMXSoundBuffer, WaveFormAmplitudeRanges)
{
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    MMX_SoundBuffer buffer(sound);
    MMX_SoundBuffer::Range range;
    // Preset to values the call must overwrite: even when it fails, the span becomes 0 and stereo
    // false.
    float span = -1.0f;
    bool stereo = true;
    EXPECT_FALSE(buffer.GetWaveFormAmplitude(range, 0.0f, 1.0f, span, stereo));
    EXPECT_EQ(span, 0.0f);
    EXPECT_FALSE(stereo);
    MMX_SoundData::SoundFormat format;
    format.sampleRate = 22050;
    format.channels = 2;
    format.duration = 10.0f;
    format.sampleCount = 220500;
    sound->SetSoundFormat(format);
    // 15000 entries for 10 seconds are 1500 per second, so the range from 2 to 4 seconds covers
    // entries 3000 to 6000.
    sound->SetWFFData(new MMX_SoundData::WaveForm(15000));
    EXPECT_TRUE(buffer.IsDisplayable());
    ASSERT_TRUE(buffer.GetWaveFormAmplitude(range, 2.0f, 4.0f, span, stereo));
    EXPECT_EQ(range.first, 3000u);
    EXPECT_EQ(range.last, 6000u);
    EXPECT_EQ(span, 2.0f);
    EXPECT_TRUE(stereo);
    // Only 8 to 10 seconds exist, so the span is 2 instead of 4 and the range ends at the last
    // entry. A start before 0 is cut in the same way.
    ASSERT_TRUE(buffer.GetWaveFormAmplitude(range, 8.0f, 12.0f, span, stereo));
    EXPECT_EQ(span, 2.0f);
    EXPECT_EQ(range.last, 15000u);
    ASSERT_TRUE(buffer.GetWaveFormAmplitude(range, -1.0f, 1.0f, span, stereo));
    EXPECT_EQ(range.first, 0u);
}

TEST(MMXSoundBuffer, WaveFormIsComputedOnceAndACancelLeavesNone)
{
    auto sound = ScratchSound(70000);
    MMX_SoundBuffer buffer(sound);
    CancellingProgress cancel;
    // Cancelled after the first of three steps. No partial wave form may be stored, or the buffer
    // would later show it as complete.
    cancel.m_cancelAfter = 1;
    EXPECT_FALSE(buffer.ComputeWaveForm(&cancel));
    EXPECT_EQ(sound->GetWFFData(), nullptr);
    // The message must be the text belonging to this key, not the bare key.
    EXPECT_NE(cancel.m_message, UT_String(u"IDS_MMX_WAVE_FORM_SAMPLING"));

    CancellingProgress progress;
    // The same buffer is used again, so a cancelled run must not block a later one.
    ASSERT_TRUE(buffer.ComputeWaveForm(&progress));
    ASSERT_NE(sound->GetWFFData(), nullptr);
    // The scratch decoder delivers its own 22050 Hz frames.
    EXPECT_EQ(sound->GetWFFData()->size(), 70000u);
    EXPECT_EQ(progress.m_upper, 3u);
    EXPECT_EQ(progress.m_steps, 3u);
    const auto tone = Tone16(2, 2, 22050);
    // Samples 2 and 3 are the left and right of frame 1. An entry keeps the high byte of each
    // 16-bit sample.
    EXPECT_EQ((*sound->GetWFFData())[1], (MMX_SoundData::WaveFormEntry {int8_t(tone[2] >> 8), int8_t(tone[3] >> 8)}));

    // A sound that cannot be decoded is reported, never thrown.
    RecordingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    UT_SharedPtr<MMX_SoundData> text(new MMX_SoundData);
    text->ImportFile_priv(reinterpret_cast<const unsigned char*>("x"), 1, UT_String(u"notes.txt"));
    MMX_SoundBuffer bad(text);
    // Also runs without a progress object. The failure shows as a false result and one message to
    // the handler, which has to be installed before the call.
    EXPECT_FALSE(bad.ComputeWaveForm(nullptr));
    EXPECT_EQ(handler.m_texts.size(), 1u);
}

// A cache file that does not fit the sound's length is computed again.
TEST(MMXSoundBuffer, CachedOverviewOfTheWrongLengthIsRecomputed)
{
    auto sound = ScratchSound(30000);
    MMX_SoundData::SoundFormat format;
    format.sampleRate = 22050;
    format.channels = 2;
    format.bitsPerSample = 16;
    format.sampleCount = 30000;
    // The length ties the overview to the sound: 30000 / 22050 seconds at 1500 entries per second
    // are 2040.8, cut to 2040.
    format.duration = 30000.0f / 22050;
    sound->SetSoundFormat(format);
    MMX_SoundBuffer buffer(sound);
    sound->SetWFFData(new MMX_SoundData::WaveForm(2040)); // 30000 frames at 1500 Hz
    EXPECT_TRUE(buffer.ComputeWaveForm(nullptr));
    // An overview of the fitting length is kept. Computing it from the scratch file would give one
    // entry per frame, 30000, as in the test before.
    EXPECT_EQ(sound->GetWFFData()->size(), 2040u);
}
