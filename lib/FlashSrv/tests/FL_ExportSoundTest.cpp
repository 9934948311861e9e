/*
 * Checks how sounds reach a movie by two routes: streamed sounds cut into one ADPCM block per
 * frame, and event sounds defined once and started by frame records. Test tones are synthesised as
 * WAVE bytes or encoded to MP3 by the ffmpeg tool, imported as MMX_SoundData and passed through
 * FL_ExportSound or ConvertSoundADPCM. The ADPCM output is decoded again, in one test also by
 * FFmpeg for comparison. On the streamed route the clips have to be collected before
 * ExportAllStreams writes the blocks.
 */
#include "FL_ExportSound.h"
#include "AS_CellIterator.h"
#include "AS_SoundTestSupport.h"
#include "AdpcmFfmpeg.h"
#include "CDopeSheetObj.h"
#include "FL_Adpcm.h"
#include "FL_SizeReporter.h"
#include "FlashSrvTestSupport.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDesc.h"
#include "MMX_SoundData.h"
#include "flaBuffer.h"
#include "flaFrame.h"
#include "flaMovie.h"
#include "flaSoundInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// A 16-bit PCM WAVE file of a tone.
std::vector<unsigned char> ToneWave(uint32_t rate, int channels, uint32_t frames)
{
    // WAVE fields are little-endian, so the two helpers emit the low byte first and do not depend
    // on the byte order of the machine.
    std::vector<unsigned char> out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    // Two bytes per sample: 22050 stereo frames make 88200 bytes. The RIFF size adds 36, which is
    // the 44-byte header less the 8 bytes of the RIFF tag and the size field itself.
    const uint32_t data = frames * channels * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(rate);
    u32(rate * channels * 2);
    u16(uint16_t(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // Samples are interleaved by channel. The first channel carries 440 Hz and the second 660 Hz,
    // so swapped or mixed channels would not go unnoticed by a comparison. The amplitude of 8000
    // stays well inside 16 bits.
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            u16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * (440 + 220 * c) * i / rate))));
    return out;
}

// The streamed collection filled directly, as a scene's sound levels would.
class StreamExport : public FL_ExportSound
{
public:
    using FL_ExportSound::FL_ExportSound;
    // Takes the place of CollectStreamedSounds: it appends the element at the given movie frame
    // and sets the accompanying flag, after which ExportAllStreams can run without a scene.
    void AddClip(const MMX_SoundBuffer* buffer, int32_t movieFrame)
    {
        AS_SoundColElem elem(buffer);
        elem.m_frameOffset = movieFrame;
        m_streamed.push_back(elem);
        m_haveTopFrame = true;
    }
};
} // namespace

TEST(FL_ExportSound, StreamedBlockSizeFollowsTheFrameRate)
{
    struct Case
    {
        int rate;
        unsigned samples;
    };
    // The block size is 22050 divided by the frame rate with the fraction dropped: at 12 it is
    // 1837.5, giving 1837, and at 24 it is 918.75, giving 918. A rate of 0 gives 0 instead of a
    // division by zero.
    const Case cases[] = {{12, 1837}, {25, 882}, {24, 918}, {10, 2205}, {1, 22050}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FL_ExportSound::SamplesPerFrame(c.rate), c.samples) << c.rate;
}

TEST(FL_ExportSound, ClipStartCarriesPointsLoopsAndTheScaledEnvelope)
{
    struct Case
    {
        const char* name;
        float in, out, volume;
        uint32_t loops;
        std::vector<MMX_EnvelopeDesc::TimeAndLevels> envelope;
        bool hasIn;
        uint32_t inPoint, outPoint;
        std::vector<uint16_t> levels; // left, right per point
        bool stopped;
    };
    // Exposed from frame 10 to frame 22 at 12 frames per second: one second.
    const Case cases[] = {
        {"half volume, no envelope", 0, 0, 0.5f, 1, {}, false, 0, 44100, {16383, 16383}, false},
        {"single clip cut at its exposure", 0.5f, 5, 1, 1, {}, true, 22050, 66150, {}, false},
        {"single clip ending early", 0, 0.25f, 1, 1, {}, false, 0, 11025, {}, false},
        {"looping clip keeps its out point", 0, 0.5f, 1, 3, {}, false, 0, 22050, {}, true},
        {"looping clip done in time", 0, 0.25f, 1, 4, {}, false, 0, 11025, {}, false},
        {"envelope scaled", 0, 0, 0.5f, 1, {{0.5f, 1, 0.25f}, {1, 0, 1}}, false, 0, 44100, {16383, 4095, 0, 16383},
            false},
    };
    for (const Case& c : cases) {
        MMX_SoundBufferDesc clip;
        clip.m_inPoint = c.in;
        clip.m_outPoint = c.out;
        clip.m_volume = c.volume;
        clip.m_loopCount = c.loops;
        for (const auto& p : c.envelope)
            clip.m_envelope.AddPoint(p);
        flaSoundInfo start;
        FL_ExportSound::SetClipStart(start, clip, 10, 22, 12);
        EXPECT_EQ(start.HasInPoint(), c.hasIn) << c.name;
        EXPECT_EQ(start.GetInPoint(), c.inPoint) << c.name;
        EXPECT_EQ(start.GetOutPoint(), c.outPoint) << c.name;
        // A loop count is recorded only when it differs from 1.
        EXPECT_EQ(start.HasLoops(), c.loops != 1) << c.name;
        std::vector<uint16_t> levels;
        for (unsigned i = 0; i < start.GetEnvelopePointCount(); ++i) {
            levels.push_back(start.GetEnvelopePoint(i).leftLevel);
            levels.push_back(start.GetEnvelopePoint(i).rightLevel);
        }
        EXPECT_EQ(levels, c.levels) << c.name;
        EXPECT_EQ(FL_ExportSound::StopsAtLastFrame(clip, 10, 22, 12), c.stopped) << c.name;
    }
}

TEST(FL_ExportSound, StreamedSoundGivesOneDecodableBlockPerSoundingFrame)
{
    UT_SharedPtr<MMX_SoundData> data(new MMX_SoundData);
    // One second of stereo at the stream's own rate of 22050.
    const std::vector<unsigned char> wave = ToneWave(22050, 2, 22050);
    ASSERT_TRUE(data->ImportFile_priv(wave.data(), uint32_t(wave.size()), UT_String("tone.wav")));
    std::unique_ptr<MMX_SoundBuffer> buffer(MMX_SoundBuffer::Create(data, 12));
    ASSERT_NE(buffer, nullptr);

    flaMovie movie;
    // Has to be set before the export, because the rate fixes how many samples a block holds.
    movie.SetFrameRate(12);
    FL_SizeReporter reporter(flTestExport());
    StreamExport exporter(flTestExport(), movie, reporter);
    exporter.AddClip(buffer.get(), 3);
    EXPECT_TRUE(exporter.AlreadyExportAsStream(buffer.get()));
    exporter.ExportAllStreams(30);

    EXPECT_TRUE(movie.IsStreamedSoundExportActive());
    ASSERT_EQ(movie.GetFrameCount(), 30);
    // Twelve blocks of 1837 use up 22044 of the 22050 samples. The 6 left over may or may not take
    // a further frame, so the checks accept a small range, with frame 3 fixed as the first.
    std::vector<int> sounding;
    for (int i = 0; i < 30; ++i)
        if (movie.GetFrame(i)->GetStreamedSound())
            sounding.push_back(i);
    ASSERT_FALSE(sounding.empty());
    EXPECT_EQ(sounding.front(), 3);
    EXPECT_GE(sounding.size(), 12u);
    EXPECT_LE(sounding.back(), 15);

    // Each block is a stereo 5-bit stream of a frame's samples that FFmpeg
    // decodes as we do.
    const flaBuffer& block = *movie.GetFrame(5)->GetStreamedSound();
    EXPECT_EQ(block.GetSampleCount(), 1837u);
    FL_Adpcm decoder(true, 0);
    // The count of 1837 is per channel, so the interleaved stereo buffer needs twice as many
    // values.
    std::vector<short> ours(1837 * 2);
    ASSERT_EQ(decoder.Decompress(block.GetData(), block.GetSize(), ours.data(), 1837), 1837u);
    EXPECT_EQ(decoder.GetCodeSize(), 5);
    std::vector<short> theirs = adpcmTestDecodeWithFfmpeg(block.GetData(), block.GetSize(), 2);
    // FFmpeg may return more samples than the block's count; the surplus is cut off so that the
    // vectors can be compared whole.
    ASSERT_GE(theirs.size(), ours.size());
    theirs.resize(ours.size());
    EXPECT_EQ(theirs, ours);
    // Two decoders would also agree on silence. Half of the tone's amplitude of 8000 shows that
    // the sound itself came through.
    int peak = 0;
    for (short s : ours)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 4000);
}

// Half a second of sound is converted to a lower movie rate: 4000 samples at 8000 become about
// 2750 at 5500, and 16000 at 32000 become about 11025 at 22050.
TEST(FL_ExportSound, EventSoundsAreConvertedToOneAdpcmBlockAtTheirRateClass)
{
    struct Case
    {
        uint32_t rate;
        int channels;
        unsigned expectedRate;
    };
    const Case cases[] = {{8000, 1, 5500}, {32000, 2, 22050}};
    for (const Case& c : cases) {
        UT_SharedPtr<MMX_SoundData> data(new MMX_SoundData);
        const std::vector<unsigned char> wave = ToneWave(c.rate, c.channels, c.rate / 2);
        ASSERT_TRUE(data->ImportFile_priv(wave.data(), uint32_t(wave.size()), UT_String("tone.wav")));
        std::unique_ptr<flaSound> sound(ConvertSoundADPCM(data));
        ASSERT_NE(sound, nullptr) << c.rate;
        EXPECT_EQ(sound->GetCompressFormat(), flaSound::eADPCM);
        EXPECT_EQ(sound->GetSampleRate(), c.expectedRate);
        EXPECT_EQ(sound->GetChannels(), c.channels);
        EXPECT_EQ(sound->GetSampleSize(), 16);
        // A margin of 2 samples allows for rounding at the ends of the resampled sound.
        EXPECT_NEAR(double(sound->GetSampleCount()), c.expectedRate / 2.0, 2.0) << c.rate;
        FL_Adpcm decoder(c.channels == 2, 0);
        // GetSampleCount counts per channel, as does the decoder's return value, while the buffer
        // holds the channels interleaved.
        std::vector<short> samples(size_t(sound->GetSampleCount()) * c.channels);
        EXPECT_EQ(decoder.Decompress(sound->GetSamplePtr(), sound->GetSize(), samples.data(), sound->GetSampleCount()),
            sound->GetSampleCount());
    }

    UT_SharedPtr<MMX_SoundData> junk(new MMX_SoundData);
    // Import accepts these 11 bytes although they are no sound, so the failure has to show in the
    // conversion, which returns null.
    ASSERT_TRUE(junk->ImportFile_priv(reinterpret_cast<const unsigned char*>("not a sound"), 11, UT_String("j.wav")));
    EXPECT_EQ(ConvertSoundADPCM(junk), nullptr);
}

namespace {
// Adds a movie, a reporter, an exporter and one sound level to the sound project. The exporter
// follows the two members it is constructed from.
class FLExportSoundLevel : public as_sound_test::SoundProject
{
protected:
    // Registers a mono tone with the project's sounds; the name given here is the one that later
    // appears in the size report.
    UT_SharedPtr<MMX_SoundData> Tone(const char* name, uint32_t rate, uint32_t frames)
    {
        const std::vector<unsigned char> wave = ToneWave(rate, 1, frames);
        return Sounds().CreateWithPtr(UT_String(name), wave.data(), uint32_t(wave.size()));
    }

    flaMovie m_movie;
    FL_SizeReporter m_reporter {flTestExport()};
    FL_ExportSound m_exporter {flTestExport(), m_movie, m_reporter};
    std::unique_ptr<AS_SoundLevel> m_level {AS_SoundLevel::BuildLevel(UT_String(u"Voice"), 2001)};
};
} // namespace

// Two clips of one sound must lead to one definition and two starts. A frame inside a clip adds
// nothing, and the last frame of a clip whose loops outlast it gets a stop.
TEST_F(FLExportSoundLevel, EachSoundIsDefinedOnceAndStartedAtEachClip)
{
    UT_SharedPtr<MMX_SoundData> beep = Tone("beep.wav", 16000, 16000);
    ASSERT_TRUE(beep);
    ASSERT_GT(m_level->Import(beep, 10), 0);
    ASSERT_GT(m_level->Import(beep, 40), 0);
    MMX_SoundBufferDesc looping;
    // The description is read, changed in two fields and written back, so the clip's other
    // settings are kept.
    m_level->GetSoundDesc(40, looping);
    looping.m_loopCount = 4;
    looping.m_volume = 0.5f;
    ASSERT_TRUE(m_level->SetSoundDesc(40, looping));
    int32_t first = 0, last = 0;
    ASSERT_TRUE(m_level->GetSoundRangeAt(40, first, last));
    ASSERT_EQ(first, 40);
    ASSERT_GT(last, first);

    const unsigned levelItem = m_reporter.AddItem(UT_String("Voice"), 0);
    flaFrame at10(640, 4.0 / 3.0), at11(640, 4.0 / 3.0), at40(640, 4.0 / 3.0), atLast(640, 4.0 / 3.0);
    m_exporter.ExportLevel(at10, 10, m_level.get(), levelItem);
    // Frame 11 is the one after the first clip's start, where the sound is already playing.
    m_exporter.ExportLevel(at11, 11, m_level.get(), levelItem);
    m_exporter.ExportLevel(at40, 40, m_level.get(), levelItem);
    m_exporter.ExportLevel(atLast, unsigned(last), m_level.get(), levelItem);

    ASSERT_EQ(m_movie.GetSounds().size(), 1u);
    const flaSound& sound = *m_movie.GetSounds().front();
    EXPECT_EQ(sound.GetCompressFormat(), flaSound::eADPCM);
    // The source rate of 16000 is brought down to 11025.
    EXPECT_EQ(sound.GetSampleRate(), 11025u);
    // Item 0 exists beforehand, the level is item 1 and the sound item 2. The second clip reuses
    // the sound and adds no item.
    EXPECT_EQ(m_reporter.GetItemCount(), 3u);
    EXPECT_EQ((m_reporter.BeginItems() + 2)->GetName().utf8(), "beep.wav");

    ASSERT_EQ(at10.GetSoundCount(), 1u);
    EXPECT_EQ(at10.GetSound(0)->GetSoundId(), sound.GetId());
    EXPECT_FALSE(at10.GetSound(0)->HasLoops());
    EXPECT_EQ(at11.GetSoundCount(), 0u);
    // Asserted rather than expected, because the lines that follow read entry 0.
    ASSERT_EQ(at40.GetSoundCount(), 1u);
    EXPECT_EQ(at40.GetSound(0)->GetLoopCount(), 4u);
    ASSERT_EQ(at40.GetSound(0)->GetEnvelopePointCount(), 1u);
    EXPECT_EQ(at40.GetSound(0)->GetEnvelopePoint(0).leftLevel, 16383);
    // Four passes of a second outlast the clip's exposure: stopped at its end.
    ASSERT_EQ(atLast.GetSoundCount(), 1u);
    EXPECT_EQ(atLast.GetSound(0)->GetSyncFlags(), flaSoundInfo::kSyncStop);
}

// The movie format has 22050 among its rates, so that MP3 is kept; 48000 is not one of them, so
// that file is decoded and stored as ADPCM at 44100.
TEST_F(FLExportSoundLevel, Mp3AtAMovieRateIsCarriedAsItIsOthersAreConverted)
{
    struct Case
    {
        int rate;
        flaSound::CompressFormat_e format;
        unsigned swfRate;
    };
    const Case cases[] = {{22050, flaSound::eMP3, 22050}, {48000, flaSound::eADPCM, 44100}};
    int32_t frame = 0;
    for (const Case& c : cases) {
        // A real MP3 file, as FFmpeg's LAME encoder writes it.
        const std::filesystem::path path = SoundFolder().parent_path() / ("tone" + std::to_string(c.rate) + ".mp3");
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate="
            + std::to_string(c.rate) + ":duration=1 -c:a libmp3lame -b:a 64k '" + path.string() + "'";
        // The test needs an ffmpeg with the LAME encoder on the search path; without one it stops
        // here and prints the command.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<unsigned char> bytes = as_sound_test::ReadFile(path);
        const std::string name = path.filename().string();
        UT_SharedPtr<MMX_SoundData> mp3
            = Sounds().CreateWithPtr(UT_String(name.c_str()), bytes.data(), uint32_t(bytes.size()));
        ASSERT_TRUE(mp3);
        ASSERT_GT(m_level->Import(mp3, frame), 0);
        flaFrame start(640, 4.0 / 3.0);
        m_exporter.ExportLevel(start, unsigned(frame), m_level.get(), 0);
        ASSERT_EQ(start.GetSoundCount(), 1u) << c.rate;
        // The sound exported last is at the back, so each pass looks at its own definition.
        const flaSound& sound = *m_movie.GetSounds().back();
        EXPECT_EQ(sound.GetCompressFormat(), c.format) << c.rate;
        EXPECT_EQ(sound.GetSampleRate(), c.swfRate) << c.rate;
        if (c.format == flaSound::eMP3) {
            // From the first frame sync on, byte for byte.
            ASSERT_GT(sound.GetSize(), 0u);
            // Keeps the subtraction from the end of the file inside the vector. Comparing with the
            // file's tail leaves room for leading bytes, such as a tag, to have been dropped.
            ASSERT_LE(sound.GetSize(), bytes.size());
            EXPECT_TRUE(std::equal(sound.GetSamplePtr(), sound.GetSamplePtr() + sound.GetSize(),
                bytes.end() - std::ptrdiff_t(sound.GetSize())));
        }
        // Moves the second clip to a start frame of its own on the shared level.
        frame += 30;
    }
    EXPECT_EQ(m_movie.GetSounds().size(), 2u);
}

// Of the two levels only the one marked as streamed may give blocks. The click starts at frame 0,
// so a first sounding frame of 2 also shows that it was left out.
TEST_F(FLExportSoundLevel, StreamedLevelsOfASceneAreCollectedAndWrittenAsBlocks)
{
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
    // The scene goes to the animation set and the levels to the scene as plain pointers; the test
    // keeps using them but does not delete them.
    m_set.AddDopeSheet(scene, -1);
    m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    AS_SoundLevel* streamed = AS_SoundLevel::BuildLevel(UT_String(u"Music"), 3001);
    AS_SoundLevel* event = AS_SoundLevel::BuildLevel(UT_String(u"Click"), 3002);
    scene->AddLevel(streamed);
    scene->AddLevel(event);
    streamed->SetStreamed(true);
    UT_SharedPtr<MMX_SoundData> music = Tone("music.wav", 22050, 11025);
    ASSERT_GT(streamed->Import(music, 2), 0);
    ASSERT_GT(event->Import(Tone("click.wav", 22050, 2205), 0), 0);

    m_movie.SetFrameRate(12);
    const AS_CellIterator cells(scene, scene->GetSPCompositionOrder());
    // Fills the list that both AlreadyExportAsStream and ExportAllStreams work from, so it has to
    // come first.
    m_exporter.CollectStreamedSounds(cells, 0, false);
    EXPECT_TRUE(m_exporter.AlreadyExportAsStream(streamed->GetBufferAt(2)));
    EXPECT_FALSE(m_exporter.AlreadyExportAsStream(event->GetBufferAt(0)));
    m_exporter.ExportAllStreams(20);

    std::vector<int> sounding;
    for (int i = 0; i < m_movie.GetFrameCount(); ++i)
        if (m_movie.GetFrame(i)->GetStreamedSound())
            sounding.push_back(i);
    // Half a second from frame 2 at 12 frames a second.
    ASSERT_FALSE(sounding.empty());
    EXPECT_EQ(sounding.front(), 2);
    // Six blocks of 1837 cover 11022 of the 11025 samples, frames 2 to 7; the remaining 3 may
    // spill into frame 8.
    EXPECT_GE(sounding.back(), 7);
    EXPECT_LE(sounding.back(), 8);
    // Frames 2 to n are n - 1 frames, so equality here means that there is no gap: ending at 7
    // gives 6 blocks.
    EXPECT_EQ(sounding.size(), size_t(sounding.back() - 1));
}
