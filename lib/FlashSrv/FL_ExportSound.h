#pragma once

#include "AS_SoundCol.h"

#include "UT_SharedPtr.h"

#include <cstdint>
#include <map>

class AS_CellIterator;
class AS_SoundLevel;
class FL_FlashExport;
class FL_SizeReporter;
class MMX_SoundBuffer;
class MMX_SoundBufferDesc;
class MMX_SoundData;
class MMX_SoundDataIterator;
class flaBuffer;
class flaFrame;
class flaMovie;
class flaSound;
class flaSoundInfo;

// Brings the sound of the exported scenes into the SWF movie: streamed sound
// levels (and, when media links are flattened, the sounds inside them) mixed
// into one 22,050 Hz 16-bit stereo ADPCM stream, one block a frame; every
// other sound level as event sounds, each sound defined once and started at
// the first frame of each of its clips.
class FL_ExportSound
{
public:
    FL_ExportSound(FL_FlashExport& exporter, flaMovie& movie, FL_SizeReporter& reporter);
    ~FL_ExportSound();
    FL_ExportSound(const FL_ExportSound&) = delete;
    FL_ExportSound& operator=(const FL_ExportSound&) = delete;

    // Adds one scene's streamed sounds, starting at that movie frame.
    void CollectStreamedSounds(const AS_CellIterator& iterator, unsigned firstMovieFrame, bool includeMediaLinks);
    bool AlreadyExportAsStream(const MMX_SoundBuffer* buffer) const;
    FL_FlashExport& GetExport() const { return *m_export; }
    // Writes the streamed sound into the first frames of the movie; frames
    // where nothing sounds get no block.
    void ExportAllStreams(int frames);
    // The event sound of a sound level at a frame: its start at the clip's
    // first frame, its stop at the last frame of a looping clip.
    void ExportLevel(flaFrame& frame, unsigned frameIndex, AS_SoundLevel* level, unsigned costCode);

    // Samples per channel of one streamed block at a movie frame rate.
    static unsigned SamplesPerFrame(int frameRate);
    // The start record of a clip at its first frame: in and out points in
    // 44 kHz samples, loops, envelope scaled by the volume.
    static void SetClipStart(flaSoundInfo& start, const MMX_SoundBufferDesc& clip, int32_t firstFrame,
        int32_t lastFrame, int sceneFrameRate);
    // Whether a looping clip still sounds past its last frame and must be
    // stopped there.
    static bool StopsAtLastFrame(
        const MMX_SoundBufferDesc& clip, int32_t firstFrame, int32_t lastFrame, int sceneFrameRate);

protected:
    AS_SoundCol m_streamed;
    unsigned m_topFrame = 0;
    bool m_haveTopFrame = false;

private:
    std::map<const MMX_SoundData*, flaSound*> m_definedSounds;
    FL_FlashExport* m_export;
    flaMovie* m_movie;
    FL_SizeReporter* m_sizeReporter;
};

// The sound data converted to one 5-bit ADPCM block at its SWF rate class,
// 16 bits, mono or stereo; null (after telling the user) when it cannot be
// read.
flaSound* ConvertSoundADPCM(UT_SharedPtr<MMX_SoundData> sound);

// Encodes block samples per channel (channels 1 or 2, interleaved) as one
// 5-bit ADPCM stream into buffer; a shorter input is padded with silence, a
// longer one cut at block. Other channel counts leave the buffer untouched.
void MakeADPCMBuffer(const short* samples, unsigned count, unsigned block, int channels, flaBuffer& buffer);

// A new sound (owned by the caller) with those values.
flaSound* SoundFilePartialConvert(int channels, unsigned long rate, unsigned long count, int sampleSize);

// The SWF rate class of a sample rate: 5,500, 11,025, 22,050 or 44,100 Hz.
unsigned SwfRateClass(uint32_t rate);

// Restarts the iterator at the SWF rate class of the sound's own rate, in 16
// bits when asked (else the sound's own sample size), with its own channels.
void ResetSoundFile(MMX_SoundDataIterator& iterator, bool to16Bits);
