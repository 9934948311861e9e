// SWF ADPCM: encoding and decoding ten minutes of 22,050 Hz stereo beside
// FFmpeg's adpcm_swf encoder and decoder, called as its users call them. Our
// streams are cut as the export cuts them (one block of a frame's samples at
// 12 frames per second); FFmpeg's in its own packets of 4096. Each decoder's
// output is checked against the other decoder on the same bytes.
#include "BenchSmoke.h"

#include "FL_Adpcm.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kBenchAdpcmRate = 22050;
// 22,050 / 12 is 1,837.5 samples a channel, rounded down.
constexpr unsigned kBenchAdpcmBlock = 1837;

// Counts sample pairs, one value for each channel: 13,230,000 for a measured run, 44,100 for a
// smoke run.
unsigned BenchAdpcmFrames()
{
    return BenchSize(10u * 60u * kBenchAdpcmRate, 2u * kBenchAdpcmRate);
}

// Built on the first call and then shared. The benchmarks call it before their timed loops, so
// making the signal is not measured.
const std::vector<short>& BenchAdpcmSignal()
{
    static const std::vector<short> samples = [] {
        const unsigned frames = BenchAdpcmFrames();
        std::vector<short> out(size_t(frames) * 2);
        // A fixed seed gives the same signal in every run, which keeps the byte and SNR counters
        // comparable.
        uint32_t noise = 1;
        for (unsigned i = 0; i < frames; ++i) {
            const double t = double(i) / kBenchAdpcmRate;
            for (int c = 0; c < 2; ++c) {
                noise = noise * 1664525u + 1013904223u;
                // The left channel carries 220 Hz and the right 330 Hz, both with a 3,100 Hz tone
                // on top. The upper ten bits of the noise less 512 give -512 to 511, so the sum
                // stays within about 13,512 and fits a short.
                const double v = 9000 * std::sin(2 * M_PI * (220 + 110 * c) * t) + 4000 * std::sin(2 * M_PI * 3100 * t)
                    + int(noise >> 22) - 512;
                out[size_t(i) * 2 + c] = short(std::lround(v));
            }
        }
        return out;
    }();
    return samples;
}

using BenchAdpcmPackets = std::vector<std::vector<unsigned char>>;

BenchAdpcmPackets BenchAdpcmEncodeOurs(const std::vector<short>& samples)
{
    BenchAdpcmPackets blocks;
    const unsigned frames = unsigned(samples.size() / 2);
    for (unsigned start = 0; start < frames; start += kBenchAdpcmBlock) {
        // The last block takes what is left: 44,100 pairs make 24 full blocks and one of 12.
        const unsigned n = std::min(kBenchAdpcmBlock, frames - start);
        // A new coder for each block, so that no state carries over and BenchAdpcmDecodeOurs can
        // start afresh at each one.
        FL_Adpcm coder(true, 5);
        std::vector<unsigned char> bytes(coder.BoundBytes(n));
        // Sized for the worst case above, then cut to the length Compress reports.
        bytes.resize(coder.Compress(samples.data() + size_t(start) * 2, bytes.data(), n));
        blocks.push_back(std::move(bytes));
    }
    return blocks;
}

// Holds one opened FFmpeg encoder or decoder with the packet and frame it works through, and frees
// all three. If the codec is not in the FFmpeg build, the find call gives null, opening fails and
// `ok` stays false.
struct BenchAdpcmCodec
{
    BenchAdpcmCodec(bool encoder)
    {
        const AVCodec* codec
            = encoder ? avcodec_find_encoder(AV_CODEC_ID_ADPCM_SWF) : avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
        context = avcodec_alloc_context3(codec);
        // The encoder reads rate, format and layout when it is opened, so they are set before
        // avcodec_open2.
        context->sample_rate = kBenchAdpcmRate;
        context->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&context->ch_layout, 2);
        ok = avcodec_open2(context, codec, nullptr) == 0;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~BenchAdpcmCodec()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    bool ok = false;
};

BenchAdpcmPackets BenchAdpcmEncodeFfmpeg(const std::vector<short>& samples)
{
    BenchAdpcmPackets packets;
    BenchAdpcmCodec enc(true);
    if (!enc.ok)
        return packets;
    const unsigned frames = unsigned(samples.size() / 2);
    // The encoder sets its frame size on opening. With 4,096, a smoke run's 44,100 pairs give 10
    // frames and leave out 3,140 pairs.
    const unsigned size = unsigned(enc.context->frame_size);
    // The encoder takes whole frames only: the tail is left out.
    for (unsigned start = 0; start + size <= frames; start += size) {
        // The unref below resets the frame, so count, format and layout are set again on each
        // pass; av_frame_get_buffer needs them to size the buffer.
        enc.frame->nb_samples = int(size);
        enc.frame->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_copy(&enc.frame->ch_layout, &enc.context->ch_layout);
        av_frame_get_buffer(enc.frame, 0);
        // Four bytes a pair: two channels of 16 bits.
        std::memcpy(enc.frame->data[0], samples.data() + size_t(start) * 2, size_t(size) * 4);
        avcodec_send_frame(enc.context, enc.frame);
        av_frame_unref(enc.frame);
        while (avcodec_receive_packet(enc.context, enc.packet) == 0) {
            packets.emplace_back(enc.packet->data, enc.packet->data + enc.packet->size);
            av_packet_unref(enc.packet);
        }
    }
    return packets;
}

// Each packet decoded on its own: its first bits give the code size.
std::vector<short> BenchAdpcmDecodeOurs(const BenchAdpcmPackets& packets, unsigned perPacket)
{
    // Room for full packets throughout; `at` counts the shorts really decoded, and the resize at
    // the end drops the rest after a short last block.
    std::vector<short> out(size_t(packets.size()) * perPacket * 2);
    size_t at = 0;
    for (const auto& bytes : packets) {
        FL_Adpcm coder(true, 0);
        at += size_t(coder.Decompress(bytes.data(), bytes.size(), out.data() + at, perPacket)) * 2;
    }
    out.resize(at);
    return out;
}

std::vector<short> BenchAdpcmDecodeFfmpeg(const BenchAdpcmPackets& packets, unsigned perPacket)
{
    std::vector<short> out;
    out.reserve(size_t(packets.size()) * perPacket * 2);
    BenchAdpcmCodec dec(false);
    for (const auto& bytes : packets) {
        // Copied into a packet of FFmpeg's own because the decoder may read past the data, and
        // av_new_packet adds the zeroed padding for that.
        av_new_packet(dec.packet, int(bytes.size()));
        std::memcpy(dec.packet->data, bytes.data(), bytes.size());
        avcodec_send_packet(dec.context, dec.packet);
        av_packet_unref(dec.packet);
        while (avcodec_receive_frame(dec.context, dec.frame) == 0) {
            const short* s = reinterpret_cast<const short*>(dec.frame->data[0]);
            // A code read out of the last byte's padding is not a sample.
            const unsigned n = std::min(unsigned(dec.frame->nb_samples), perPacket);
            out.insert(out.end(), s, s + size_t(n) * 2);
            av_frame_unref(dec.frame);
        }
    }
    return out;
}

// Signal-to-noise ratio of `b` against `a` in decibels: a signal energy of 1,000,000 over a noise
// energy of 100 gives 40. Only the common length counts, so the tail FFmpeg's encoder leaves out
// does not weigh as noise. The floor of 1 avoids a division by zero when both are equal.
double BenchAdpcmSnr(const std::vector<short>& a, const std::vector<short>& b)
{
    double signal = 0, noise = 0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        signal += double(a[i]) * a[i];
        noise += double(a[i] - b[i]) * (a[i] - b[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

void BM_AdpcmEncodeOurs(benchmark::State& state)
{
    const std::vector<short>& samples = BenchAdpcmSignal();
    size_t bytes = 0;
    for (auto _ : state) {
        BenchAdpcmPackets blocks = BenchAdpcmEncodeOurs(samples);
        // Reset on each pass, so the counter reports the size of one encoding and not the sum over
        // all iterations.
        bytes = 0;
        for (const auto& b : blocks)
            bytes += b.size();
        benchmark::DoNotOptimize(blocks);
    }
    // Encodes once more outside the timed loop, just to measure the quality.
    const std::vector<short> back = BenchAdpcmDecodeOurs(BenchAdpcmEncodeOurs(samples), kBenchAdpcmBlock);
    state.counters["bytes"] = double(bytes);
    state.counters["snr_db"] = BenchAdpcmSnr(samples, back);
}
BENCHMARK(BM_AdpcmEncodeOurs)->Unit(benchmark::kMillisecond);

void BM_AdpcmEncodeFfmpeg(benchmark::State& state)
{
    const std::vector<short>& samples = BenchAdpcmSignal();
    size_t bytes = 0;
    for (auto _ : state) {
        BenchAdpcmPackets packets = BenchAdpcmEncodeFfmpeg(samples);
        if (packets.empty()) {
            state.SkipWithError("FFmpeg has no adpcm_swf encoder");
            return;
        }
        bytes = 0;
        for (const auto& p : packets)
            bytes += p.size();
        benchmark::DoNotOptimize(packets);
    }
    // 4,096 has to match the frame size the packets were cut to, since the decoder cuts off
    // anything beyond it.
    const std::vector<short> back = BenchAdpcmDecodeFfmpeg(BenchAdpcmEncodeFfmpeg(samples), 4096);
    state.counters["bytes"] = double(bytes);
    state.counters["snr_db"] = BenchAdpcmSnr(samples, back);
}
BENCHMARK(BM_AdpcmEncodeFfmpeg)->Unit(benchmark::kMillisecond);

// Decodes our blocks (arg 0) or FFmpeg's packets (arg 1); both decoders
// must give the same samples.
void BM_AdpcmDecodeOurs(benchmark::State& state)
{
    const bool theirs = state.range(0) == 1;
    const BenchAdpcmPackets packets
        = theirs ? BenchAdpcmEncodeFfmpeg(BenchAdpcmSignal()) : BenchAdpcmEncodeOurs(BenchAdpcmSignal());
    const unsigned per = theirs ? 4096 : kBenchAdpcmBlock;
    std::vector<short> out;
    for (auto _ : state) {
        out = BenchAdpcmDecodeOurs(packets, per);
        benchmark::DoNotOptimize(out.data());
    }
    // Compares lengths as well as values, so a missing sample fails the run like a wrong one.
    if (out != BenchAdpcmDecodeFfmpeg(packets, per))
        state.SkipWithError("our decoder and FFmpeg's differ");
}
BENCHMARK(BM_AdpcmDecodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The mirror of BM_AdpcmDecodeOurs, with the same packets and the same check but FFmpeg's decoder
// under the clock. Opening and closing the codec happens inside the timed call, as setting up our
// coders does there.
void BM_AdpcmDecodeFfmpeg(benchmark::State& state)
{
    const bool theirs = state.range(0) == 1;
    const BenchAdpcmPackets packets
        = theirs ? BenchAdpcmEncodeFfmpeg(BenchAdpcmSignal()) : BenchAdpcmEncodeOurs(BenchAdpcmSignal());
    const unsigned per = theirs ? 4096 : kBenchAdpcmBlock;
    std::vector<short> out;
    for (auto _ : state) {
        out = BenchAdpcmDecodeFfmpeg(packets, per);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != BenchAdpcmDecodeOurs(packets, per))
        state.SkipWithError("our decoder and FFmpeg's differ");
}
BENCHMARK(BM_AdpcmDecodeFfmpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
