/*
 * Writes sound into the movie along two separate paths. Streamed buffers are gathered scene by
 * scene, then mixed and encoded into one ADPCM block per sounding frame by ExportAllStreams, which
 * therefore has to run after the last CollectStreamedSounds. Event sounds go through ExportLevel,
 * which defines the sound data on first sight and places start or stop records in the frame. Both
 * paths encode with MakeADPCMBuffer, the stream in blocks of one frame, an event sound as a single
 * block of its full length.
 */
#include "FL_ExportSound.h"

#include "AS_CellIterator.h"
#include "AS_SoundLevel.h"
#include "FL_Adpcm.h"
#include "FL_SizeReporter.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDesc.h"
#include "MMX_SoundData.h"
#include "MMX_SoundDataIterator.h"
#include "MMX_SoundTrackDataIterator.h"
#include "MMX_Util.h"
#include "QT_Exception.h"
#include "flaBuffer.h"
#include "flaFrame.h"
#include "flaMovie.h"
#include "flaSound.h"
#include "flaSoundInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace {
constexpr unsigned flesStreamRate = 22050;
constexpr unsigned flesEnvelopeRate = 44100;
constexpr uint32_t flesConvertPiece = 8192;

// Truncation of a non-negative count of 44 kHz samples, clamped to 32 bits.
uint32_t flesSamples44(double seconds)
{
    const double samples = std::max(0.0, seconds) * flesEnvelopeRate;
    // An infinite or overlong time is held at the largest count, since casting it would be
    // undefined; 0.5 seconds gives 22050.
    if (!(samples < 4294967295.0))
        return std::isnan(samples) ? 0 : UINT32_MAX;
    return uint32_t(samples);
}

uint16_t flesLevel(float level, float volume)
{
    // Level 1 at volume 1 gives 32767 and at half volume 16383, so a louder product has room up to
    // the 16-bit limit. The negated test sends NaN to 0 together with negative values.
    const double value = double(level) * volume * 32767.0;
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : uint16_t(value);
}

bool flesIsMp3(const MMX_SoundData& sound)
{
    constexpr uint32_t kMpg3 = 0x4D504733; // 'MPG3'
    return sound.GetType() == kMpg3 || UT_CompareNoCase(sound.GetExtension(), UT_String("mp3")) == 0;
}
} // namespace

void MakeADPCMBuffer(const short* samples, unsigned count, unsigned block, int channels, flaBuffer& buffer)
{
    if (channels != 1 && channels != 2)
        return;
    FL_Adpcm coder(channels == 2, 5);
    std::vector<short> padded;
    // The coder is asked for block samples whatever count says, so shorter input is first copied
    // into a zeroed array; reading the caller's samples directly would run past their end.
    if (count < block) {
        padded.assign(size_t(block) * channels, 0);
        if (samples && count > 0)
            std::memcpy(padded.data(), samples, size_t(count) * channels * sizeof(short));
        samples = padded.data();
    }
    const uint64_t bound = std::max<uint64_t>(coder.BoundBytes(block), uint64_t(block) * channels + 6);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[bound]);
    const unsigned length = coder.Compress(samples, bytes.get(), block);
    buffer.SetData(bytes.release(), length);
}

flaSound* SoundFilePartialConvert(int channels, unsigned long rate, unsigned long count, int sampleSize)
{
    auto* sound = new flaSound;
    sound->SetChannels(static_cast<unsigned short>(channels));
    sound->SetSampleRate(static_cast<unsigned>(rate));
    sound->SetSampleCount(static_cast<unsigned>(count));
    sound->SetSampleSize(static_cast<unsigned short>(sampleSize));
    return sound;
}

unsigned SwfRateClass(uint32_t rate)
{
    // The limits lie midway between neighbouring classes, so the nearest one wins: 8000 Hz becomes
    // 5500 and 32000 Hz becomes 22050.
    if (rate <= 8250)
        return 5500;
    if (rate <= 16537)
        return 11025;
    if (rate <= 33075)
        return 22050;
    return 44100;
}

void ResetSoundFile(MMX_SoundDataIterator& iterator, bool to16Bits)
{
    iterator.Begin(
        SwfRateClass(iterator.GetSourceRate()), to16Bits ? 16 : iterator.GetSourceBits(), iterator.GetSourceChannels());
}

flaSound* ConvertSoundADPCM(UT_SharedPtr<MMX_SoundData> sound)
{
    if (!sound)
        return nullptr;
    try {
        std::unique_ptr<MMX_SoundDataIterator> iterator(MMX_SoundDataIterator::CreateSoundIterator(sound));
        if (!iterator)
            return nullptr;
        ResetSoundFile(*iterator, true);
        // SWF sounds are mono or stereo: wider sounds are mixed down to two.
        if (iterator->GetChannels() > 2)
            iterator->Begin(iterator->GetRate(), 16, 2);
        const int channels = iterator->GetChannels();
        if (channels < 1)
            return nullptr;
        const uint32_t total = iterator->GetSampleCount();
        std::vector<short> samples(size_t(total) * channels);
        uint32_t read = 0;
        while (read < total) {
            // count goes in as the room left and comes back as the samples delivered. A failed or
            // empty fill ends the loop, and what was read up to then is still converted.
            uint32_t count = std::min(flesConvertPiece, total - read);
            if (!iterator->FillNextBuffer(samples.data() + size_t(read) * channels, count) || count == 0)
                break;
            read += std::min(count, total - read);
        }
        if (read == 0)
            return nullptr;
        std::unique_ptr<flaSound> converted(SoundFilePartialConvert(channels, iterator->GetRate(), read, 16));
        converted->SetCompressFormat(flaSound::eADPCM);
        flaBuffer block;
        MakeADPCMBuffer(samples.data(), read, read, channels, block);
        if (block.GetSize() == 0)
            return nullptr;
        // The sound gets an array of its own, because block is local and ends with this scope.
        auto* bytes = new unsigned char[block.GetSize()];
        std::memcpy(bytes, block.GetData(), block.GetSize());
        converted->SetSoundBytes(bytes, block.GetSize());
        return converted.release();
    } catch (const QT_Exception& error) {
        // A library error is reported with its code, other standard exceptions with code 0, and
        // anything else is swallowed. Each of them ends in null, which makes ExportLevel leave the
        // sound out.
        MMX_Util::InvalidFormatError(sound->GetName(), error.GetCode());
    } catch (const std::exception&) {
        MMX_Util::InvalidFormatError(sound->GetName(), 0);
    } catch (...) { }
    return nullptr;
}

FL_ExportSound::FL_ExportSound(FL_FlashExport& exporter, flaMovie& movie, FL_SizeReporter& reporter)
    : m_export(&exporter)
    , m_movie(&movie)
    , m_sizeReporter(&reporter)
{ }

FL_ExportSound::~FL_ExportSound() = default;

unsigned FL_ExportSound::SamplesPerFrame(int frameRate)
{
    if (frameRate <= 0)
        return 0;
    // The fraction is cut off: 22050 / 24 is 918.75, giving blocks of 918 samples. A result of 0
    // makes ExportAllStreams write nothing.
    return unsigned(1.0 / frameRate * flesStreamRate);
}

void FL_ExportSound::CollectStreamedSounds(
    const AS_CellIterator& iterator, unsigned firstMovieFrame, bool includeMediaLinks)
{
    // Only the first scene collected sets the top frame. ExportAllStreams uses it as the mixer
    // frame that matches movie frame 0, so later scenes must not change it.
    if (!m_haveTopFrame) {
        m_topFrame = unsigned(std::max(0, iterator.GetTopFrame()));
        m_haveTopFrame = true;
    }
    AS_CellIterator copy(iterator);
    copy.BeginVisibleFullIteration(true);
    AS_CollectSound(copy, true, includeMediaLinks, m_streamed, int(firstMovieFrame));
}

bool FL_ExportSound::AlreadyExportAsStream(const MMX_SoundBuffer* buffer) const
{
    // Buffers are compared by address, so a second buffer holding the same sound doesn't count as
    // streamed.
    return std::any_of(m_streamed.begin(), m_streamed.end(),
        [buffer](const AS_SoundColElem& elem) { return elem.m_buffer == buffer; });
}

void FL_ExportSound::ExportAllStreams(int frames)
{
    if (m_streamed.empty() || frames <= 0)
        return;
    const unsigned perFrame = SamplesPerFrame(m_movie->GetFrameRate());
    if (perFrame == 0)
        return;
    MMX_SoundTrackDataIterator track(false, flesStreamRate, 16, 2, m_movie->GetFrameRate());
    track.AddBuffers(m_streamed);
    // The movie is told the block length before the first block arrives, and each block below
    // keeps to it.
    m_movie->ActivateStreamedSoundExport(int(perFrame));
    track.SetStopFrame(uint32_t(frames));
    track.Begin(flesStreamRate, 16, 2);
    track.SeekToFrame(m_topFrame);

    std::vector<short> samples(size_t(perFrame) * 2);
    m_movie->CreateFrameUpTo(frames);
    int i = 0;
    while (i < frames) {
        uint32_t count = perFrame;
        if (track.FillNextBuffer(samples.data(), count)) {
            auto block = std::make_unique<flaBuffer>();
            block->SetSampleCount(perFrame);
            // Every block covers a whole frame: if the mixer delivers fewer samples, the rest is
            // padded with silence so that later blocks stay in step with their frames.
            MakeADPCMBuffer(samples.data(), std::min<uint32_t>(count, perFrame), perFrame, 2, *block);
            if (flaFrame* frame = m_movie->GetFrame(i))
                frame->PlaceStreamedSoundInFrame(std::move(block));
            ++i;
            continue;
        }
        uint32_t next = 0;
        if (!track.GetNextInterrestingFrame(next))
            break;
        // The silent block moved the mixer on; never go back over frames
        // already written, whatever the mixer answers.
        const int64_t wanted = int64_t(next) - int64_t(m_topFrame);
        // With top frame 1 and the next sound at mixer frame 11, i jumps to 10. A sound beyond the
        // end is held at frames and finishes the loop; an answer at or before i moves on by one
        // frame, so the loop always ends.
        i = wanted > i ? int(std::min<int64_t>(wanted, frames)) : i + 1;
        track.SeekToFrame(uint32_t(m_topFrame + unsigned(i)));
    }
}

void FL_ExportSound::SetClipStart(
    flaSoundInfo& start, const MMX_SoundBufferDesc& clip, int32_t firstFrame, int32_t lastFrame, int sceneFrameRate)
{
    if (clip.m_inPoint != 0.0f)
        start.SetInPoint(flesSamples44(clip.m_inPoint));
    // The exposure sets the end: 24 frames at 24 a second from in point 0.5 end at 1.5 seconds. An
    // out point of 1.25 ends a single play earlier, at sample 55125. A looping clip takes its out
    // point even beyond the exposure, since each round must play whole; StopsAtLastFrame deals
    // with the overrun.
    double end = double(lastFrame - firstFrame) / std::max(1, sceneFrameRate) + clip.m_inPoint;
    if (clip.m_outPoint > 0.0f)
        end = clip.m_loopCount != 1 ? double(clip.m_outPoint) : std::min(end, double(clip.m_outPoint));
    start.SetOutPoint(flesSamples44(end));
    if (clip.m_loopCount != 1)
        start.SetLoopCount(clip.m_loopCount);

    // Volume travels only inside envelope levels, so a clip without points but with a volume other
    // than 1 gets a single full-level point to carry it.
    std::vector<MMX_EnvelopeDesc::TimeAndLevels> points = clip.m_envelope.GetPoints();
    if (points.empty() && clip.m_volume != 1.0f)
        points.push_back({0.0f, 1.0f, 1.0f});
    if (points.empty())
        return;
    std::vector<flaSoundInfo::EnvelopePoint> envelope;
    for (const auto& p : points) {
        flaSoundInfo::EnvelopePoint e;
        e.position = flesSamples44(p.time);
        e.leftLevel = flesLevel(p.left, clip.m_volume);
        e.rightLevel = flesLevel(p.right, clip.m_volume);
        envelope.push_back(e);
    }
    start.SetEnvelope(envelope.data(), envelope.data() + envelope.size());
}

bool FL_ExportSound::StopsAtLastFrame(
    const MMX_SoundBufferDesc& clip, int32_t firstFrame, int32_t lastFrame, int sceneFrameRate)
{
    if (clip.m_loopCount == 1 || lastFrame == firstFrame)
        return false;
    // Length of all rounds in scene frames. Three rounds of one second at 24 a second make 72, so
    // a clip from frame 10 to 50 would run to 82 and needs the stop. An infinite length always
    // needs it, NaN never.
    const double sounding
        = double(clip.m_outPoint - clip.m_inPoint) * double(clip.m_loopCount) * double(sceneFrameRate);
    if (!std::isfinite(sounding))
        return sounding > 0;
    return double(firstFrame) + std::trunc(sounding) > double(lastFrame);
}

void FL_ExportSound::ExportLevel(flaFrame& frame, unsigned frameIndex, AS_SoundLevel* level, unsigned costCode)
{
    if (!level)
        return;
    int32_t first = 0, last = 0;
    if (!level->GetSoundRangeAt(int32_t(frameIndex), first, last))
        return;
    UT_SharedPtr<MMX_SoundData> data = level->GetSoundData(int32_t(frameIndex));
    if (!data)
        return;

    flaSound* sound = nullptr;
    const auto known = m_definedSounds.find(data.Get());
    if (known != m_definedSounds.end()) {
        sound = known->second;
    } else {
        std::unique_ptr<flaSound> made;
        // An MP3 the movie can hold goes in as it is; one whose header can't be read or isn't
        // supported falls back to ADPCM like other sounds.
        if (flesIsMp3(*data)) {
            made = std::make_unique<flaSound>(data);
            if (!made->RipInfo() || !made->IsSupported())
                made.reset();
        }
        if (!made)
            made.reset(ConvertSoundADPCM(data));
        if (!made)
            return;
        made->SetCostCode(m_sizeReporter->AddItem(data->GetName(), costCode));
        sound = made.release();
        m_movie->AddSound(sound);
        m_definedSounds[data.Get()] = sound;
    }

    // The sound has been defined by now even if this frame lies inside the clip; only the first
    // and last frames carry a record. In a clip of one frame the start wins and no stop is
    // written.
    if (int32_t(frameIndex) != first && int32_t(frameIndex) != last)
        return;
    MMX_SoundBufferDesc clip;
    level->GetSoundDesc(int32_t(frameIndex), clip);
    flaSoundInfo start;
    start.SetSoundId(sound->GetId());
    const int rate = AS_SoundLevel::GetFrameRate();
    if (int32_t(frameIndex) == first) {
        SetClipStart(start, clip, first, last, rate);
        frame.PlaceSoundInFrame(start);
    } else if (StopsAtLastFrame(clip, first, last, rate)) {
        start.SetSyncFlags(flaSoundInfo::kSyncStop);
        frame.PlaceSoundInFrame(start);
    }
}
