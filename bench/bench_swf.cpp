// The SWF bit stream: reading and tag-walking a long movie beside FFmpeg's SWF
// demuxer reading the same bytes packet by packet, and writing mixed bit
// fields with and without a size report.
#include "BenchSmoke.h"

#include "flaDump.h"
#include "flaMovie.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A movie of the given frames, each with a stream block of 200 bytes,
// a moved placement and a background colour: the tags of a long import.
std::vector<uint8_t> BenchSwfMovie(int frames)
{
    flaDump dump(550, nullptr);
    // The last four bytes are the file length, left zero until the end; the explicit size keeps
    // these zeros from ending the string.
    dump.ChunkDump("FWS\x06\0\0\0\0", 8);
    // The frame rectangle: a 5-bit field width, then four signed 15-bit values in twips (11000 /
    // 20 = 550 pixels, 8000 / 20 = 400). These 65 bits are padded to 9 bytes.
    dump.Bits(15, 5);
    for (uint32_t v : {0u, 11000u, 0u, 8000u})
        dump.Bits(v, 15);
    dump.PadLastByte();
    // The frame rate is 8.8 fixed point, so this is 24 frames a second.
    dump.DataU16(24 << 8);
    dump.DataU16(uint16_t(std::min(frames, 65535)));
    // SoundStreamHead2: ADPCM, 44 kHz, 16-bit stereo, 1837 samples a block
    // (FFmpeg's MP3 parser would merge blocks that are not real MP3).
    dump.DataU16(45 << 6 | 4);
    dump.DataU8(0x0F);
    dump.DataU8(0x1F);
    dump.DataU16(1837);
    std::vector<uint8_t> block(200);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    for (int f = 0; f < frames; ++f) {
        // A tag header holds the code above a 6-bit length. The value 0x3F says that a 32-bit
        // length follows, which a body of 200 bytes needs.
        dump.DataU16(19 << 6 | 0x3F);
        dump.DataU32(uint32_t(block.size()));
        dump.ChunkDump(block.data(), unsigned(block.size()));
        // The 8 bytes are one of flags, two of depth and five for the 35 matrix bits (2 + 5 + 14 +
        // 14) after padding.
        dump.DataU16(26 << 6 | 8);
        dump.DataU8(0x05);
        dump.DataU16(1);
        dump.Bits(0, 2);
        dump.Bits(14, 5);
        // The offsets are signed 14-bit values, at most 8191, so the remainder keeps a long
        // movie's placements from turning negative.
        dump.Bits(uint32_t(f % 8000), 14);
        dump.Bits(uint32_t(f % 4000), 14);
        dump.PadLastByte();
        dump.DataU16(9 << 6 | 3);
        dump.DataU8(uint8_t(f));
        dump.DataU8(0);
        dump.DataU8(0);
        dump.DataU16(1 << 6);
    }
    dump.DataU16(0);
    // The length can be filled in only after the end tag, when the position equals the file size.
    dump.FixU32(4, uint32_t(dump.GetCurrentPosition()));
    return {dump.GetData().begin(), dump.GetData().end()};
}

// Both readers build their movie from this count and check their result against it. Above 65535
// the 16-bit header field could no longer state it.
int BenchSwfFrames()
{
    return BenchSize(10000, 200);
}

void BM_SwfReadOurs(benchmark::State& state)
{
    const std::vector<uint8_t> file = BenchSwfMovie(BenchSwfFrames());
    for (auto _ : state) {
        flaMovie movie;
        if (!movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr)
            || movie.GetFrameCount() != BenchSwfFrames()) {
            state.SkipWithError("movie not read");
            return;
        }
        benchmark::DoNotOptimize(movie.GetFrame(movie.GetFrameCount() - 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_SwfReadOurs)->Unit(benchmark::kMillisecond);

// A read cursor over bytes it does not own; position stays between 0 and size.
struct BenchSwfMemory
{
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

// Gives what is left when less than size remains, and the end-of-file code rather than 0 once
// nothing does: with 100 bytes left, a request for 65536 returns 100 and the next one AVERROR_EOF.
int BenchSwfReadPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* m = static_cast<BenchSwfMemory*>(opaque);
    const int64_t n = std::min<int64_t>(size, m->size - m->position);
    if (n <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, m->data + m->position, std::size_t(n));
    m->position += n;
    return int(n);
}

int64_t BenchSwfSeek(void* opaque, int64_t offset, int whence)
{
    auto* m = static_cast<BenchSwfMemory*>(opaque);
    // A size query must not move the position, and its low two bits are zero, so the code below
    // would take it for a seek from the start.
    if (whence == AVSEEK_SIZE)
        return m->size;
    const int64_t base = (whence & 3) == SEEK_CUR ? m->position : (whence & 3) == SEEK_END ? m->size : 0;
    m->position = std::clamp<int64_t>(base + offset, 0, m->size);
    return m->position;
}

// Packets read, or -1 when the demuxer refused the file.
int BenchSwfReadLibav(const std::vector<uint8_t>& file)
{
    BenchSwfMemory memory {file.data(), int64_t(file.size()), 0};
    constexpr int bufferSize = 1 << 16;
    // The buffer comes from av_malloc because libavformat may free it and put another in its
    // place; hence io->buffer is freed below, not this pointer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, &memory, &BenchSwfReadPacket, nullptr, &BenchSwfSeek);
    AVFormatContext* format = avformat_alloc_context();
    // Setting pb before opening marks the I/O as the caller's, so closing the input leaves io to
    // be freed here.
    format->pb = io;
    int packets = -1;
    if (avformat_open_input(&format, nullptr, av_find_input_format("swf"), nullptr) == 0) {
        packets = 0;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
    } else {
        // A failed avformat_open_input has already freed the context and nulled the pointer, so
        // this does nothing then.
        avformat_free_context(format);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return packets;
}

void BM_SwfReadLibavformat(benchmark::State& state)
{
    const std::vector<uint8_t> file = BenchSwfMovie(BenchSwfFrames());
    for (auto _ : state) {
        // Only the stream blocks yield packets, one a frame, so the packet count must equal the
        // frame count.
        if (BenchSwfReadLibav(file) != BenchSwfFrames()) {
            state.SkipWithError("the demuxer did not give one packet a frame");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_SwfReadLibavformat)->Unit(benchmark::kMillisecond);

struct BenchSwfCounter : flaDump::SizeCallback
{
    // The cost code is added too, so total is at least the number of bits reported.
    void ReportBits(unsigned int costCode, unsigned int bits) override { total += bits + costCode; }
    uint64_t total = 0;
};

// Fields of 1, 5, 17, 3, 12 and 32 bits, and an aligned 16-bit word.
void BM_SwfWriteBits(benchmark::State& state)
{
    const bool report = state.range(0) != 0;
    const int fields = BenchSize(10000000, 100000);
    const int widths[] = {1, 5, 17, 3, 12, 32, 16};
    uint64_t bits = 0;
    // The aligned word is counted with the largest possible padding, 7 bits, so bits is an upper
    // estimate: 93 for each run of seven fields.
    for (int i = 0; i < fields; ++i)
        bits += uint64_t(widths[i % 7] == 16 ? 16 + 7 : widths[i % 7]);
    for (auto _ : state) {
        BenchSwfCounter counter;
        flaDump dump(550, report ? &counter : nullptr);
        for (int i = 0; i < fields; ++i) {
            const int width = widths[i % 7];
            if (width == 16)
                dump.DataU16(uint16_t(i));
            else
                dump.Bits(uint32_t(i) * 2654435761u, width);
        }
        dump.PadLastByte();
        // Half the estimate is enough to show that the callback was reached; without a report the
        // counter stays at zero and is not checked.
        if (report && counter.total < bits / 2) {
            state.SkipWithError("bits not reported");
            return;
        }
        benchmark::DoNotOptimize(dump.GetData().data());
        state.counters["bytes"] = double(dump.GetData().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits / 8));
}
BENCHMARK(BM_SwfWriteBits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
