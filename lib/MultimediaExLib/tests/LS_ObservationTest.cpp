/*
 * Checks how a record of cepstral vectors is built, extended with differences and split into
 * streams. SpCreate and PutSample fill a DataFile, SpOp appends first and second differences and
 * updates the sample size and kind, and MakeStreams with GetStreams hands one vector to the
 * recogniser's streams. Each test first sets up a LipsyncMemoryManager, the arena that must be
 * alive before the recogniser allocates. Failures are compared by the status number that
 * LS_StatusOf takes from the exception.
 */
#include <gtest/gtest.h>

#include "LS_TestSupport.h"
#include "LipSync/DataFile.h"
#include "LipSync/LipSyncException.h"
#include "LipSync/LipSyncState.h"
#include "LipSync/LipsyncMemoryManager.h"

#include <vector>

using namespace LipSync;

namespace {

// An MFCC_E record of T vectors whose component j of vector t is value(t, j).
DataFile Record(int T, float (*value)(int t, int j))
{
    DataFile file;
    // 36 bytes are nine floats, the size of v below, so the two must change together. With T = 0
    // the record keeps its header and holds no vectors.
    SpCreate(100000, 36, MFCC_E, &file);
    for (int t = 0; t < T; ++t) {
        float v[9];
        for (int j = 0; j < 9; ++j)
            v[j] = value(t, j);
        PutSample(&file, t, v);
    }
    return file;
}

// Rises with the square of time, so its differences vary with t and a wrong neighbour shows up;
// the factor j + 1 does the same for mixed-up components. Vector 2, component 1 is 9 * 2 = 18.
float Squares(int t, int j)
{
    return static_cast<float>((t + 1) * (t + 1) * (j + 1));
}

// Takes the stride from the record, so the same helper reads 9-float vectors before SpOp and
// 27-float vectors after it.
const float* Vec(const DataFile& file, int t)
{
    return reinterpret_cast<const float*>(file.data) + t * (file.sampSize / 4);
}

} // namespace

TEST(LipSyncObservations, ParameterKindNames)
{
    LipsyncMemoryManager arena;
    // Qualifiers are bits on top of a base kind: MFCC_E_D_A is 6 + 64 + 256 + 512 = 838. Their
    // order in the name does not matter, as MELSPEC_A_D shows.
    const struct
    {
        const char* name;
        short kind;
    } cases[] = {{"MFCC_E_D_A", 838}, {"MFCC_E", 70}, {"MFCC", 6}, {"WAVEFORM", 0}, {"ANON", 9},
        {"LPDELCEP", LPCEPSTRA | HASDELTA}, {"FBANK_N_E", 7 | 128 | 64}, {"MELSPEC_A_D", 8 | 512 | 256}};
    for (const auto& c : cases)
        EXPECT_EQ(Str2SampKind(c.name), c.kind) << c.name;
    // An unknown qualifier and an unknown base name raise different statuses.
    EXPECT_EQ(LS_StatusOf([] { Str2SampKind("MFCC_X"); }), 18);
    EXPECT_EQ(LS_StatusOf([] { Str2SampKind("PLP"); }), 1);
    EXPECT_EQ(LS_StatusOf([] { Str2SampKind("???"); }), 1);
}

TEST(LipSyncObservations, RecordsGrowByStepsOrToTheNeededSize)
{
    LipsyncMemoryManager arena;
    DataFile file;
    SpCreate(100000, 36, MFCC_E, &file);
    EXPECT_EQ(file.capacity, 10000);
    float v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // 277 vectors take 9972 bytes and still fit; the 278th needs 10008, so the capacity grows by
    // another 10000.
    for (int t = 0; t < 278; ++t)
        PutSample(&file, t, v);
    EXPECT_EQ(file.nSamples, 278);
    EXPECT_EQ(file.capacity, 20000) << "278 vectors no longer fit in 10000 bytes";
    // Writing past the end is allowed and makes the count index + 1. It needs 1000 * 36 = 36000
    // bytes, while one more step would reach only 30000.
    PutSample(&file, 999, v);
    EXPECT_EQ(file.nSamples, 1000);
    EXPECT_EQ(file.capacity, 36000) << "a step is not enough: exactly the needed size";
    float back[9];
    GetSample(&file, 999, back);
    EXPECT_EQ(back[8], 9.0f);
    // Reading must stay below nSamples, whereas writing at that index would extend the record. A
    // negative index is refused even for writing.
    EXPECT_EQ(LS_StatusOf([&] { GetSample(&file, 1000, back); }), 1000);
    EXPECT_EQ(LS_StatusOf([&] { PutSample(&file, -1, v); }), 1000);
    SpClose(&file);
    EXPECT_EQ(file.data, nullptr);
}

TEST(LipSyncObservations, DifferencesOfFiveAndThreeVectors)
{
    LipsyncMemoryManager arena;
    DataFile five = Record(5, Squares);
    SpOp(&five);
    EXPECT_EQ(five.kind, MFCC_E_D_A);
    EXPECT_EQ(five.sampSize, 108);
    EXPECT_EQ(five.capacity, 5 * 108);
    // x(t) = (t + 1)^2 (j + 1): forward, regression at t = 2, backward.
    const float delta[5] = {3, 5, (16 - 4 + 2 * (25 - 1)) / 10.0f, 7, 9};
    // With x = 1, 4, 9, 16, 25 the deltas are 3, 5, 6, 7, 9. Only t = 2 has the two neighbours on
    // either side that the regression needs.
    for (int t = 0; t < 5; ++t) {
        for (int j = 0; j < 9; ++j) {
            EXPECT_EQ(Vec(five, t)[j], Squares(t, j)) << t << "/" << j;
            EXPECT_FLOAT_EQ(Vec(five, t)[9 + j], delta[t] * (j + 1)) << t << "/" << j;
        }
    }
    // The same rule applied to the deltas gives 2, 1, 1.4, 1, 2. Float 18 is the second difference
    // of component 0, whose factor is 1.
    const float acc[5] = {5 - 3, delta[2] - 5, (7 - 5 + 2 * (9 - 3)) / 10.0f, 7 - delta[2], 9 - 7};
    for (int t = 0; t < 5; ++t)
        EXPECT_FLOAT_EQ(Vec(five, t)[18], acc[t]) << t;

    DataFile three = Record(3, Squares);
    SpOp(&three);
    // Vector 1 takes the backward difference, which overrides the forward one.
    const float delta3[3] = {3, 3, 5};
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(Vec(three, t)[9], delta3[t]) << t;
}

TEST(LipSyncObservations, RecordsOfFewerThanThreeVectorsGetZeroDifferences)
{
    LipsyncMemoryManager arena;
    // Even the empty record must change its kind, since later checks compare the kind with the
    // models.
    for (int T = 0; T < 3; ++T) {
        DataFile file = Record(T, Squares);
        SpOp(&file);
        EXPECT_EQ(file.nSamples, T);
        EXPECT_EQ(file.kind, MFCC_E_D_A) << T;
        for (int t = 0; t < T; ++t) {
            for (int j = 0; j < 9; ++j)
                EXPECT_EQ(Vec(file, t)[j], Squares(t, j)) << T;
            for (int j = 9; j < 27; ++j)
                EXPECT_EQ(Vec(file, t)[j], 0.0f) << T << ":" << t << "/" << j;
        }
        SpClose(&file);
    }
}

TEST(LipSyncObservations, BadHeadersAndMismatchedModelsAreFatal)
{
    LipsyncMemoryManager arena;
    // Each row spoils one header field. SpCreate accepts them all; the error comes from SpOp.
    const struct
    {
        int32_t period, size;
        short kind;
    } bad[] = {{0, 36, MFCC_E}, {1000001, 36, MFCC_E}, {100000, 0, MFCC_E}, {100000, 36, -1}, {100000, 36, ANON}};
    for (const auto& c : bad) {
        DataFile file;
        SpCreate(c.period, c.size, c.kind, &file);
        EXPECT_EQ(LS_StatusOf([&] { SpOp(&file); }), 19) << c.period << " " << c.size << " " << c.kind;
    }

    DataFile file = Record(4, Squares);
    SpOp(&file);
    // CheckData wants both values to match: 108 bytes are 27 floats, and the kind must be the one
    // SpOp set.
    arena.State().models = {27, MFCC_E_D_A};
    EXPECT_EQ(LS_StatusOf([&] { CheckData(&file, "dummy"); }), 0);
    arena.State().models = {26, MFCC_E_D_A};
    EXPECT_EQ(LS_StatusOf([&] { CheckData(&file, "dummy"); }), 24);
    arena.State().models = {27, MFCC_E};
    EXPECT_EQ(LS_StatusOf([&] { CheckData(&file, "dummy"); }), 24);
}

TEST(LipSyncObservations, StreamsReceiveCepstraDifferencesAndTheEnergyTerms)
{
    LipsyncMemoryManager arena;
    DataFile file = Record(6, [](int t, int j) { return static_cast<float>(100 * t + j); });
    SpOp(&file);
    Streams holder;
    // The first number is the count of streams and the rest are their widths, which add up to the
    // 27 floats of a vector.
    const short widths[] = {4, 8, 8, 8, 3};
    MakeStreams(&holder, widths);
    GetStreams(&file, 3, holder);
    const float* v = Vec(file, 3);
    // Record layout: c1..c8 E, dc1..dc8 dE, ddc1..ddc8 ddE.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ((*holder.stream[0])(i), v[i - 1]) << i;
        EXPECT_EQ((*holder.stream[1])(i), v[9 + i - 1]) << i;
        EXPECT_EQ((*holder.stream[2])(i), v[18 + i - 1]) << i;
    }
    EXPECT_EQ((*holder.stream[3])(1), v[8]);
    EXPECT_EQ((*holder.stream[3])(2), v[17]);
    EXPECT_EQ((*holder.stream[3])(3), v[26]);

    const short five[] = {5, 1, 1, 1, 1, 1};
    Streams tooMany;
    EXPECT_EQ(LS_StatusOf([&] { MakeStreams(&tooMany, five); }), 1000);
    // MakeStreams takes these widths although they add up to 26; the mismatch shows only when
    // GetStreams meets a 27-float vector.
    const short narrow[] = {4, 8, 8, 8, 2};
    Streams mismatched;
    MakeStreams(&mismatched, narrow);
    EXPECT_EQ(LS_StatusOf([&] { GetStreams(&file, 0, mismatched); }), 999);
}
