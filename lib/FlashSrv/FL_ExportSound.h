#pragma once

#include <cstdint>

class MMX_SoundDataIterator;
class flaBuffer;
class flaSound;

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
