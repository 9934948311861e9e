/*
 * Holds observation vectors in a growable arena area, widens them with regression differences and
 * splits them into streams for the decoder. A record goes through SpCreate, PutSample for its
 * vectors, SpOp, CheckData, GetStreams for the frames and finally SpClose. SpOp has to come before
 * CheckData, because it changes the vector size and kind that are compared with the models.
 * DoRegression widens in place and does not grow the area, so SpOp first moves the record into one
 * that is large enough.
 */
#include "DataFile.h"

#include "LipSyncException.h"
#include "LipSyncState.h"

#include <cstring>
#include <limits>
#include <string>

namespace LipSync {

namespace {

constexpr int32_t kAreaStep = 10000;

const char* const kBaseNames[]
    = {"WAVEFORM", "LPC", "LPREFC", "LPCEPSTRA", "LPDELCEP", "IREFC", "MFCC", "FBANK", "MELSPEC", "ANON"};

// Sizes are computed in 64 bits and pass through here before they are stored in the record's
// 32-bit fields.
int32_t CheckedBytes(int64_t bytes)
{
    if (bytes < 0 || bytes > std::numeric_limits<int32_t>::max())
        Error(1000, "Observation data too large");
    return static_cast<int32_t>(bytes);
}

// Basic components of a record of n components.
int BasicComponents(int n, short kind)
{
    // A suppressed energy term is counted back in so that the division comes out even: 38
    // components with _N, _D and _A give 39 / 3 = 13. HASACCS is tested before HASDELTA because a
    // record with second differences has three parts, not two.
    if (kind & HASNULLE)
        ++n;
    if (kind & HASACCS)
        return n / 3;
    if (kind & HASDELTA)
        return n / 2;
    return n;
}

// Moves the 1-based component `from` to position `to`, shifting those in
// between one place towards the front.
void MoveComponent(float* v, int from, int to)
{
    // Needs from <= to. Moving 2 to 4 turns {1, 2, 3, 4} into {1, 3, 4, 2}.
    const float moved = v[from - 1];
    for (int i = from; i < to; ++i)
        v[i - 1] = v[i];
    v[to - 1] = moved;
}

} // namespace

// Strips two-character qualifiers from the end until none is left, then looks up the remaining
// base name, so the order of the qualifiers does not matter. "MFCC_E_D" loses _D and _E and gives
// 6 | 64 | 256 = 326. LPDELCEP is returned as LPCEPSTRA with differences, and ANON drops its
// qualifiers.
short Str2SampKind(const char* name)
{
    std::string base(name ? name : "");
    short qualifiers = 0;
    for (;;) {
        const std::size_t n = base.size();
        if (n < 2 || base[n - 2] != '_')
            break;
        switch (base[n - 1]) {
        case 'A':
            qualifiers |= HASACCS;
            break;
        case 'D':
            qualifiers |= HASDELTA;
            break;
        case 'E':
            qualifiers |= HASENERGY;
            break;
        case 'N':
            qualifiers |= HASNULLE;
            break;
        default:
            Error(18, "Str2SampKind: unknown sampkind qualifier %s", base.c_str() + n - 2);
        }
        base.resize(n - 2);
    }
    if (base == "ANON")
        return ANON;
    for (short k = WAVEFORM; k < ANON; ++k) {
        if (base == kBaseNames[k]) {
            if (k == LPDELCEP)
                return static_cast<short>(LPCEPSTRA | HASDELTA | qualifiers);
            return static_cast<short>(k | qualifiers);
        }
    }
    Error(1, "Str2SampKind: Unknown Sample Kind %s", name ? name : "");
    return 0;
}

void SpCreate(int samplePeriod, int vectorBytes, short kind, DataFile* file)
{
    *file = DataFile {};
    file->sampPeriod = samplePeriod;
    file->sampSize = vectorBytes;
    file->kind = kind;
    file->format = 2;
    file->hdrSize = 12;
    // The first area has a fixed size whatever the vector size; PutSample enlarges it on demand.
    file->capacity = kAreaStep;
    file->data = static_cast<unsigned char*>(ArenaMalloc(kAreaStep));
}

void PutSample(DataFile* file, int index, const void* vector)
{
    if (index < 0 || file->sampSize <= 0)
        Error(1000, "PutSample: bad vector index %d", index);
    if (index >= file->nSamples) {
        // With 52-byte vectors, index 191 needs 9984 bytes and still fits the first 10000; index
        // 192 needs 10036 and grows the area to 20000. An index far past the end gets exactly the
        // size it needs, and the positions skipped on the way are counted in nSamples but not
        // written.
        const int32_t needed = CheckedBytes((static_cast<int64_t>(index) + 1) * file->sampSize);
        if (needed > file->capacity) {
            const int32_t grown = CheckedBytes(static_cast<int64_t>(file->capacity) + kAreaStep);
            file->capacity = grown >= needed ? grown : needed;
            file->data = static_cast<unsigned char*>(ArenaRealloc(file->data, file->capacity));
        }
        file->nSamples = index + 1;
    }
    std::memcpy(file->data + static_cast<int64_t>(index) * file->sampSize, vector, file->sampSize);
}

void GetSample(const DataFile* file, int index, void* out)
{
    if (index < 0 || index >= file->nSamples)
        Error(1000, "GetSample: vector %d is not in the data", index);
    std::memcpy(out, file->data + static_cast<int64_t>(index) * file->sampSize, file->sampSize);
}

void DoRegression(DataFile* file, int first, int last, int window)
{
    const int a = file->sampSize / 4;
    const int w = last - first + 1;
    const int width = a + w;
    const int T = file->nSamples;
    if (static_cast<int64_t>(T) * width * 4 > file->capacity)
        Error(1000, "DoRegression: data area too small for %d vectors", T);
    float* base = reinterpret_cast<float*>(file->data);
    // Runs from the last vector to the first because each one moves towards the end; going
    // forwards would overwrite vectors not yet moved. Vector 0 stays where it is. With a = 13 and
    // width = 26, vector 2 moves from float 26 to float 52.
    for (int t = T - 1; t >= 1; --t)
        std::memmove(base + static_cast<int64_t>(t) * width, base + static_cast<int64_t>(t) * a, sizeof(float) * a);
    file->sampSize = 4 * width;

    auto x = [&](int t, int j) { return base[static_cast<int64_t>(t) * width + first + j]; };
    auto out = [&](int t, int j) -> float& { return base[static_cast<int64_t>(t) * width + a + j]; };
    if (T <= window) {
        // The rules below refer to vectors before the first or after the
        // last; such short records get zero differences.
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < w; ++j)
                out(t, j) = 0.0f;
        return;
    }
    // For a window of 2 the divisor is 2 * (1 + 4) = 10. A ramp rising by 1 per vector then gives
    // (1 * 2 + 2 * 4) / 10 = 1, its slope.
    float denominator = 0.0f;
    for (int theta = 1; theta <= window; ++theta)
        denominator += static_cast<float>(theta * theta);
    denominator *= 2;
    // The full window would reach before the first vector here, so the step to the next vector is
    // used.
    for (int t = 0; t < window; ++t)
        for (int j = 0; j < w; ++j)
            out(t, j) = x(t + 1, j) - x(t, j);
    for (int t = window; t < T - window; ++t) {
        for (int j = 0; j < w; ++j) {
            float sum = 0.0f;
            for (int theta = 1; theta <= window; ++theta)
                sum += static_cast<float>(theta) * (x(t + theta, j) - x(t - theta, j));
            out(t, j) = sum / denominator;
        }
    }
    // The last vectors use the step from the previous one. When T is below twice the window, this
    // overwrites some results of the first loop.
    for (int t = T - window; t < T; ++t)
        for (int j = 0; j < w; ++j)
            out(t, j) = x(t, j) - x(t - 1, j);
}

void SpOp(DataFile* file)
{
    const ObservationSettings& settings = LipsyncMemoryManager::Current().State().observations;
    file->format = settings.format;
    const short target = Str2SampKind(settings.targetKind);
    if (file->sampSize <= 0 || file->nSamples < 0 || file->kind < 0 || (file->kind & BASEMASK) > MELSPEC
        || file->sampPeriod < 1 || file->sampPeriod > 1000000)
        Error(19, "GetHMMHeaderInfo: Bad Numbers in HMM format header");
    // Waveforms have no components to take differences of, so they keep their area and size.
    if ((file->kind & BASEMASK) == WAVEFORM)
        return;
    const int n = file->sampSize / 4;
    const int b = BasicComponents(n, file->kind);
    const int64_t T = file->nSamples;
    const short both = static_cast<short>(file->kind | target);
    // Room for the finished record: 100 vectors of 13 basic components take 5200 bytes, doubled to
    // 10400 for differences, plus 5200 for second differences. The present size is the lower
    // limit, so the copy below fits.
    int64_t bytes = T * b * 4;
    if (both & HASDELTA)
        bytes *= 2;
    if (both & HASACCS)
        bytes += T * b * 4;
    const int32_t capacity = CheckedBytes(bytes > T * file->sampSize ? bytes : T * file->sampSize);
    auto* area = static_cast<unsigned char*>(ArenaMalloc(capacity));
    std::memcpy(area, file->data, static_cast<std::size_t>(T * file->sampSize));
    ArenaFree(file->data);
    file->data = area;
    file->capacity = capacity;

    ConvertHMMData(file, target);
}

void ConvertHMMData(DataFile* file, short target)
{
    // Only the front end's MFCC_E records are converted.
    const int b = BasicComponents(file->sampSize / 4, file->kind);
    // b was taken before any widening and remains the basic width in both steps. With b = 13 the
    // first step reads components 0 to 12 and appends 13 to 25.
    if ((target & HASDELTA) && !(file->kind & HASDELTA)) {
        DoRegression(file, 0, b - 1, 2);
        file->kind = static_cast<short>(file->kind | HASDELTA);
    }
    // Second differences are the differences of the differences: with b = 13 this reads 13 to 25
    // and appends 26 to 38. It therefore relies on the first differences being in place.
    if ((target & HASACCS) && !(file->kind & HASACCS)) {
        DoRegression(file, b, 2 * b - 1, 2);
        file->kind = static_cast<short>(file->kind | HASACCS);
    }
}

// Kinds are compared whole, qualifier bits included.
void CheckData(const DataFile* file, const char* name)
{
    const ModelShape& models = LipsyncMemoryManager::Current().State().models;
    if (file->sampSize / 4 != models.vecSize)
        Error(24, "CheckData: Incompatible Vec Size in file %s", name);
    if (file->kind != models.parmKind)
        Error(24, "CheckData: Incompatible Sample Kind in file %s", name);
}

void SpClose(DataFile* file)
{
    ArenaFree(file->data);
    file->data = nullptr;
    file->capacity = 0;
}

void MakeStreams(Streams* holder, const short* widths)
{
    const int S = widths[0];
    if (S < 1 || S > kMaxStreams)
        Error(1000, "MakeStreams: %d streams requested (Max is %d)", S, kMaxStreams);
    holder->numStreams = static_cast<short>(S);
    int total = 0;
    for (int s = 1; s <= S; ++s) {
        holder->stream[s - 1] = new Vector(widths[s]);
        total += widths[s];
    }
    // GetStreams reads a full vector into this one, so its size must equal the sum of the stream
    // widths.
    holder->whole = new Vector(total);
}

// Reorders the vector in place before cutting it up, so it must be given a freshly read vector; a
// second call on the same data would move the wrong components.
void V2Streams(Vector& vector, Streams& holder, short kind)
{
    const int n = vector.Size();
    const int S = holder.numStreams;
    float* v = vector.Data();
    // For 39 components with _E_D_A the energies sit at 13, 26 and 39. Moving 26 to 38 and then 13
    // to 37 leaves them together as the last three, in their old order, behind the 36 other
    // values.
    if ((S == 4 || (S == 3 && !(kind & HASACCS))) && (kind & HASENERGY)) {
        const int b = BasicComponents(n, kind);
        int end = n - 1;
        if (kind & HASACCS) {
            MoveComponent(v, n - b, n - 1);
            end = n - 2;
        }
        if (!(kind & HASNULLE))
            MoveComponent(v, b, end);
    }
    int total = 0;
    for (int s = 0; s < S; ++s)
        total += holder.stream[s]->Size();
    if (total != n)
        Error(999, "Vec2Streams: vec size=%d, total stream size=%d", n, total);
    int at = 0;
    for (int s = 0; s < S; ++s) {
        Vector& out = *holder.stream[s];
        std::memcpy(out.Data(), v + at, sizeof(float) * out.Size());
        at += out.Size();
    }
}

void GetStreams(const DataFile* file, int index, Streams& holder)
{
    // Checked before GetSample, which copies sampSize bytes into the whole vector without knowing
    // its length.
    if (file->sampSize != 4 * holder.whole->Size())
        Error(999, "Vec2Streams: vec size=%d, total stream size=%d", file->sampSize / 4, holder.whole->Size());
    GetSample(file, index, holder.whole->Data());
    V2Streams(*holder.whole, holder, file->kind);
}

} // namespace LipSync
