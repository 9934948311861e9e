#pragma once

#include "Vector.h"

#include <cstdint>

namespace LipSync {

// Parameter kinds: a base kind in the low 6 bits and qualifier bits.
enum ParmKind : short
{
    WAVEFORM = 0,
    LPC = 1,
    LPREFC = 2,
    LPCEPSTRA = 3,
    LPDELCEP = 4,
    IREFC = 5,
    MFCC = 6,
    FBANK = 7,
    MELSPEC = 8,
    ANON = 9,
    HASENERGY = 64, // _E
    HASNULLE = 128, // _N
    HASDELTA = 256, // _D
    HASACCS = 512, // _A
    BASEMASK = 077,
};

constexpr short MFCC_E = MFCC | HASENERGY;
constexpr short MFCC_E_D_A = MFCC | HASENERGY | HASDELTA | HASACCS;
constexpr int kMaxStreams = 4;

// The parameter kind of a name such as "MFCC_E_D_A"; unknown names are fatal.
short Str2SampKind(const char* name);

// An observation record: vectors of 4-byte floats one after another in an
// arena area.
struct DataFile
{
    int32_t nSamples = 0; // number of vectors
    int32_t sampPeriod = 0; // in 100 ns units
    int32_t sampSize = 0; // vector size in bytes
    int32_t hdrSize = 12;
    short format = 2;
    short kind = 0;
    int32_t capacity = 0; // bytes of the data area
    unsigned char* data = nullptr;
};

// The decoder's observation split into the models' streams.
struct Streams
{
    short numStreams = 0;
    Vector* stream[kMaxStreams] = {}; // streams 1 ... numStreams
    Vector* whole = nullptr; // the unsplit vector
};

void SpCreate(int samplePeriod, int vectorBytes, short kind, DataFile* file);
// Copies one vector to position `index` (from 0), extending the record.
void PutSample(DataFile* file, int index, const void* vector);
void GetSample(const DataFile* file, int index, void* out);
// Checks the record and converts it to the target kind (differences and
// second differences appended).
void SpOp(DataFile* file);
// Appends the differences, then the second differences, that the target
// kind has and the record lacks; the data area must have room for them.
void ConvertHMMData(DataFile* file, short target);
// The record must match the loaded models' vector size and parameter kind.
void CheckData(const DataFile* file, const char* name);
void SpClose(DataFile* file);
// Appends the differences of components first ... last with a regression
// window, widening every vector in place.
void DoRegression(DataFile* file, int first, int last, int window);

// widths[0] is the number of streams, widths[1 ... ] their widths.
void MakeStreams(Streams* holder, const short* widths);
// Splits a vector of the given kind into the holder's streams (the energy
// terms moved to the end first).
void V2Streams(Vector& vector, Streams& holder, short kind);
void GetStreams(const DataFile* file, int index, Streams& holder);

} // namespace LipSync
