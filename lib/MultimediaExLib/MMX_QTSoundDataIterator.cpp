/*
 * Decodes a sound held in memory with FFmpeg and delivers interleaved 8-bit or 16-bit samples in
 * the format chosen by Begin. Filling drains a buffer of converted bytes and, when that is empty,
 * pulls packets through the demuxer, the decoder and the converter until more arrive. Reopening
 * the bytes from the start is the way to rewind, in Begin and after a counting pass. A seek sets a
 * source frame before which decoded sound is thrown away. Nothing here is locked, so calls on one
 * iterator must not overlap.
 */
#include "MMX_QTSoundDataIterator.h"

#include "MMX_SoundData.h"
#include "QT_Exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kIoBlock = 1 << 18;
// Limits the output rate in Begin as well as the source rates accepted, and keeps the later casts
// of a rate to int exact.
constexpr uint32_t kMaxRate = 768000;
// No recording is sampled slower; resampling from a rate far below the
// output's would cost minutes for a few samples.
constexpr int kMinRate = 1000;
// Also the size of the plane pointer array in ConvertFrame, so a frame's channel count has to be
// checked before that array is filled.
constexpr int kMaxChannels = 64;
// Corrupt packets in a row that are skipped before decoding gives up.
constexpr int kMaxBadPackets = 64;

bool IsPcm(AVCodecID id)
{
    // FFmpeg numbers its PCM codecs as one run that starts at the first audio id and ends before
    // the first ADPCM id.
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

} // namespace

// The decoding chain and its state. FFmpeg's reader keeps a raw pointer to this object for its
// callbacks, so it must stay at one address while open. Open rebuilds the chain but leaves the
// bytes, the name and the output format as they are.
struct MMX_QTSoundDataIterator::Impl
{
    ~Impl() { Close(); }

    // Works on a chain that is only partly built and may be repeated, since the FFmpeg free
    // functions used here accept null and reset the pointers they are given.
    void Close()
    {
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        // A reader supplied by the caller is not released with the demuxer, so it is freed here,
        // after the demuxer that uses it. The buffer is taken from the context because FFmpeg may
        // have replaced the one allocated in Open.
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<Impl*>(opaque);
        const int64_t left = static_cast<int64_t>(self->bytes->size()) - self->offset;
        // The end has to be told with this code; FFmpeg does not take a count of zero as the end
        // of the data.
        if (left <= 0)
            return AVERROR_EOF;
        const int n = static_cast<int>(std::min<int64_t>(left, size));
        std::memcpy(buffer, self->bytes->data() + self->offset, n);
        self->offset += n;
        return n;
    }

    static int64_t SeekBytes(void* opaque, int64_t where, int whence)
    {
        auto* self = static_cast<Impl*>(opaque);
        const int64_t size = static_cast<int64_t>(self->bytes->size());
        int64_t target;
        // AVSEEK_FORCE is a flag that may be combined with the origin, so it is masked off before
        // the origin is compared. AVSEEK_SIZE only asks for the length and moves nothing.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            target = where;
            break;
        case SEEK_CUR:
            target = self->offset + where;
            break;
        case SEEK_END:
            target = size + where;
            break;
        default:
            return -1;
        }
        // The position just past the last byte is valid, and the next Read there reports the end.
        // A refused seek leaves the position as it was.
        if (target < 0 || target > size)
            return -1;
        self->offset = target;
        return target;
    }

    // Opens the bytes as a file named `url` and its first audio stream.
    void Open()
    {
        // Closing first makes Open a complete rewind from whatever state the chain is in.
        Close();
        offset = 0;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBlock));
        io = buffer ? avio_alloc_context(buffer, kIoBlock, 0, this, &Read, nullptr, &SeekBytes) : nullptr;
        // Without a context nobody else owns the buffer; av_free also accepts null.
        if (!io)
            av_free(buffer);
        format = avformat_alloc_context();
        if (!packet || !frame || !io || !format)
            throw QT_Exception(kCannotOpen);
        // Set before the input is opened, so that the demuxer reads through Read and SeekBytes.
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // The name only hints the probe (by its extension); nothing is opened.
        if (avformat_open_input(&format, url.c_str(), nullptr, nullptr) < 0)
            throw QT_Exception(kCannotOpen);
        if (avformat_find_stream_info(format, nullptr) < 0)
            throw QT_Exception(kNoStreamInfo);
        stream = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            // The first audio stream is kept; the others, further audio streams included, are
            // marked so that the demuxer can skip their packets.
            if (stream < 0 && format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                stream = static_cast<int>(i);
            else
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        if (stream < 0)
            throw QT_Exception(QT_Exception::kNullPointer);
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (!decoder)
            throw QT_Exception(kNoDecoder);
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, parameters) < 0)
            throw QT_Exception(kNoDecoder);
        // The decoder needs the unit of the packet timestamps to correct them when it skips
        // samples.
        codec->pkt_timebase = format->streams[stream]->time_base;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            throw QT_Exception(kNoDecoder);
        // Checked after opening because a decoder may settle its rate and channels only then.
        if (!PlausibleFormat(codec->sample_rate, codec->ch_layout.nb_channels))
            throw QT_Exception(kBadFormat);
        ResetDecoding();
    }

    static bool PlausibleFormat(int rate, int channels)
    {
        return rate >= kMinRate && static_cast<uint32_t>(rate) <= kMaxRate && channels > 0 && channels <= kMaxChannels;
    }

    // Forgets converted output (and the converter's memory of it).
    void DropConverted()
    {
        // A resampler holds back samples for its filter. Kept across a seek, they would come out
        // ahead of the sound at the new place. ConvertFrame makes a new converter when it next
        // needs one.
        swr_free(&swr);
        pending.clear();
        pendingOffset = 0;
    }

    void ResetDecoding()
    {
        // Moves neither the demuxer nor the decoder: the caller must just have reopened them, or
        // sought and flushed them. Both source positions become zero, so a seek sets its own
        // afterwards.
        DropConverted();
        demuxEnd = false;
        flushSent = false;
        decoderEnd = false;
        swrFlushed = false;
        badPackets = 0;
        nextSource = 0;
        targetSource = 0;
    }

    // Source frames of one pass over the whole stream.
    int64_t CountByDecoding()
    {
        int64_t frames = 0;
        for (;;) {
            // The decoder is asked for frames first and fed only when it says it needs input, so
            // it is not handed a packet while its output is still full. The pass uses up the
            // stream, and the caller has to reopen it.
            const int result = avcodec_receive_frame(codec, frame);
            if (result == 0) {
                frames += frame->nb_samples;
                av_frame_unref(frame);
            } else if (result == AVERROR_EOF) {
                return frames;
            } else if (result == AVERROR(EAGAIN)) {
                FeedPacket();
            } else {
                SkipBadData(result);
            }
        }
    }

    void SkipBadData(int error)
    {
        // Errors other than invalid data end decoding at once. FeedPacket sets the count back to
        // zero when the decoder accepts a packet, so with a limit of 64 the 65th failure since
        // then throws.
        if (error != AVERROR_INVALIDDATA || ++badPackets > kMaxBadPackets)
            throw QT_Exception(kDecodeFailed);
    }

    void FeedPacket()
    {
        // The call that meets the end of the input only notes it. If the decoder then asks again,
        // a single null packet makes it hand out the frames it still holds and afterwards report
        // its own end.
        if (demuxEnd) {
            if (flushSent)
                throw QT_Exception(kDecodeFailed); // the decoder asks for more after its flush
            flushSent = true;
            avcodec_send_packet(codec, nullptr);
            return;
        }
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            // The end, or bytes that stop short: what was decoded stands.
            demuxEnd = true;
            return;
        }
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(codec, packet);
            if (sent < 0)
                SkipBadData(sent);
            else
                badPackets = 0;
        }
        // Each packet read holds a reference that must be given back, also when it belongs to
        // another stream.
        av_packet_unref(packet);
    }

    int64_t FramePosition(const AVFrame* decoded) const
    {
        // Compressed sound is decoded without gaps from the first frame, so counting gives the
        // position. PCM may be entered anywhere by a seek, and there the timestamp tells where the
        // frame lies. It is taken relative to the stream's start, so that the first frame is at
        // zero.
        if (compressed || decoded->best_effort_timestamp == AV_NOPTS_VALUE)
            return nextSource;
        const AVStream* st = format->streams[stream];
        int64_t pts = decoded->best_effort_timestamp;
        if (st->start_time != AV_NOPTS_VALUE)
            pts -= st->start_time;
        return av_rescale_q(pts, st->time_base, AVRational {1, codec->sample_rate});
    }

    void MakeConverter(const AVFrame* decoded)
    {
        AVChannelLayout in {};
        // A layout that names no speakers or is inconsistent gives the mixer nothing to work with,
        // so the default one for the same number of channels is used, such as stereo for two.
        if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&decoded->ch_layout) == 0)
            av_channel_layout_default(&in, decoded->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &decoded->ch_layout);
        AVChannelLayout out {};
        av_channel_layout_default(&out, convertChannels);
        const int result = swr_alloc_set_opts2(&swr, &out, outBits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16,
            static_cast<int>(outRate), &in, static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0,
            nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (result < 0 || !swr)
            throw QT_Exception(kConverterFailed);
        // Remembered so that ConvertFrame notices a later frame this converter cannot read.
        swrRate = decoded->sample_rate;
        swrFormat = decoded->format;
        swrChannels = decoded->ch_layout.nb_channels;
        // The very-high-quality engine keeps resampled sound within the
        // noise floor of 16-bit samples; the built-in one when it is absent.
        // It works in floating point here: fed and asked for 16-bit samples
        // it would add its own random dither, seeded from the clock and its
        // address, and the same sound would decode differently each time.
        if (av_opt_set(swr, "resampler", "soxr", 0) >= 0) {
            av_opt_set_int(swr, "precision", 20, 0);
            if (decoded->sample_rate != static_cast<int>(outRate)
                && av_get_bytes_per_sample(static_cast<AVSampleFormat>(decoded->format)) <= 2)
                av_opt_set_sample_fmt(swr, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
        }
        if (swr_init(swr) < 0)
            throw QT_Exception(kConverterFailed);
    }

    // Converts `n` input frames (null: the converter's tail) into pending.
    void Convert(const uint8_t** input, int n)
    {
        // An upper bound that includes what the converter still holds from earlier input. The
        // target grows to this size and is cut afterwards to the frames really produced.
        const int capacity = swr_get_out_samples(swr, n);
        if (capacity < 0)
            throw QT_Exception(kConverterFailed);
        const std::size_t convertBytes = static_cast<std::size_t>(outBits / 8) * convertChannels;
        std::vector<uint8_t>& target = duplicateMono ? scratch : pending;
        // Output is appended to pending because one ConvertFrame call can convert twice: the old
        // converter's tail, then the new frame.
        const std::size_t start = duplicateMono ? 0 : pending.size();
        target.resize(start + convertBytes * capacity);
        uint8_t* out = target.data() + start;
        const int produced = swr_convert(swr, &out, capacity, input, n);
        if (produced < 0)
            throw QT_Exception(kConverterFailed);
        target.resize(start + convertBytes * produced);
        if (duplicateMono) {
            const std::size_t sampleBytes = outBits / 8;
            const std::size_t base = pending.size();
            // Each mono sample is copied unchanged to both channels. With 16 bits, 100 frames take
            // 200 bytes in scratch and 400 in pending, where sample i goes to bytes 4i and 4i + 2
            // after the base.
            pending.resize(base + 2 * sampleBytes * produced);
            for (int i = 0; i < produced; ++i) {
                std::memcpy(&pending[base + 2 * sampleBytes * i], &scratch[sampleBytes * i], sampleBytes);
                std::memcpy(&pending[base + 2 * sampleBytes * i + sampleBytes], &scratch[sampleBytes * i], sampleBytes);
            }
        }
    }

    void ConvertFrame(AVFrame* decoded)
    {
        const int64_t position = FramePosition(decoded);
        // Moved on before the early return, so that frames dropped whole still count towards the
        // position.
        nextSource = position + decoded->nb_samples;
        // With a target of 1000, a frame of 1024 samples at position 512 loses its first 488 and
        // keeps 536. A frame that ends at or before the target is dropped whole, and one that
        // starts after it loses nothing.
        const int drop = static_cast<int>(std::clamp<int64_t>(targetSource - position, 0, decoded->nb_samples));
        const int n = decoded->nb_samples - drop;
        if (n <= 0)
            return;
        // A frame may change format in mid-stream: it is checked like the
        // stream, and the converter made for the frames before gives up
        // what it holds and makes way for one that reads this frame.
        if (!PlausibleFormat(decoded->sample_rate, decoded->ch_layout.nb_channels))
            throw QT_Exception(kBadFormat);
        if (swr
            && (decoded->sample_rate != swrRate || decoded->format != swrFormat
                || decoded->ch_layout.nb_channels != swrChannels)) {
            // The old converter's tail must reach pending before the new frame's sound to keep the
            // order.
            Convert(nullptr, 0);
            swr_free(&swr);
        }
        if (!swr)
            MakeConverter(decoded);
        const AVSampleFormat sampleFormat = static_cast<AVSampleFormat>(decoded->format);
        const int sampleBytes = av_get_bytes_per_sample(sampleFormat);
        const int channels = decoded->ch_layout.nb_channels;
        const bool planar = av_sample_fmt_is_planar(sampleFormat);
        const uint8_t* input[kMaxChannels];
        // Planar sound has one pointer for each channel, packed sound a single one whose skip
        // spans all channels. Dropping 488 frames of 16-bit stereo skips 976 bytes in each plane,
        // or 1952 bytes when packed. The extended array is used because the frame's plain data
        // array has room for only eight planes.
        for (int c = 0; c < (planar ? channels : 1); ++c)
            input[c]
                = decoded->extended_data[c] + static_cast<std::size_t>(drop) * sampleBytes * (planar ? 1 : channels);
        Convert(input, n);
    }

    // Adds converted frames to pending; false at the very end.
    bool DecodeMore()
    {
        // Repeats because a decoded frame may yield nothing, either dropped before the target or
        // held back by the resampler. The tests for output expect pending to be empty on entry, as
        // FillNextBuffer leaves it.
        for (;;) {
            if (decoderEnd) {
                // The converter's tail is drawn once. The call after that finds the flag set and
                // reports the end, as does a stream that never needed a converter.
                if (swrFlushed || !swr)
                    return false;
                swrFlushed = true;
                Convert(nullptr, 0);
                return !pending.empty();
            }
            const int result = avcodec_receive_frame(codec, frame);
            if (result == 0) {
                ConvertFrame(frame);
                av_frame_unref(frame);
                if (!pending.empty())
                    return true;
            } else if (result == AVERROR_EOF) {
                decoderEnd = true;
            } else if (result == AVERROR(EAGAIN)) {
                FeedPacket();
            } else {
                SkipBadData(result);
            }
        }
    }

    // Shared ownership keeps the data alive for as long as the reader points into it.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::string url;
    int64_t offset = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    int swrRate = 0; // the input the converter was made for
    int swrFormat = -1;
    int swrChannels = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool compressed = false;

    uint32_t outRate = 0;
    int outBits = 16;
    int outChannels = 2;
    // The channels asked of the converter: one when a mono source is to be duplicated, otherwise
    // the output's own number.
    int convertChannels = 2;
    bool duplicateMono = false;

    int64_t nextSource = 0; // source frame where the next decoded frame starts
    int64_t targetSource = 0; // source frames before this one are dropped
    bool demuxEnd = false;
    bool flushSent = false;
    bool decoderEnd = false;
    bool swrFlushed = false;
    int badPackets = 0;
    // Converted bytes in the output format; those before pendingOffset have already been
    // delivered.
    std::vector<uint8_t> pending;
    std::size_t pendingOffset = 0;
    std::vector<uint8_t> scratch;
};

MMX_QTSoundDataIterator::MMX_QTSoundDataIterator(UT_SharedPtr<MMX_SoundData> sound)
    : m_impl(std::make_unique<Impl>())
{
    std::shared_ptr<const std::vector<uint8_t>> bytes = sound ? sound->ShareSoundData() : nullptr;
    if (!bytes || bytes->empty())
        throw QT_Exception(kFileNotFound);
    m_name = sound->GetName();
    Impl& d = *m_impl;
    d.bytes = std::move(bytes);
    d.url = m_name.utf8();
    d.Open();
    const AVCodecParameters* parameters = d.format->streams[d.stream]->codecpar;
    d.compressed = !IsPcm(parameters->codec_id);
    m_sourceRate = static_cast<uint32_t>(d.codec->sample_rate);
    // Sources with more than two channels are presented as stereo, and sample sizes other than
    // 8-bit PCM as 16 bits.
    m_sourceChannels = std::min(d.codec->ch_layout.nb_channels, 2);
    m_sourceBits = parameters->codec_id == AV_CODEC_ID_PCM_U8 || parameters->codec_id == AV_CODEC_ID_PCM_S8 ? 8 : 16;

    int64_t frames = -1;
    MMX_SoundData::SoundFormat known;
    const AVStream* st = d.format->streams[d.stream];
    // A length guessed from the bit rate (a stream without a size) is no
    // count: such sources are counted by decoding like compressed ones.
    const bool exactDuration = st->duration != AV_NOPTS_VALUE && st->duration > 0
        && d.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    // The length comes from the cheapest source that can be relied on: the container's duration
    // for PCM, then the count stored with the sound if its rate agrees, and last a full decoding
    // pass, after which the stream is reopened.
    if (!d.compressed && exactDuration) {
        frames = av_rescale_q(st->duration, st->time_base, AVRational {1, d.codec->sample_rate});
    } else if (sound->GetSoundFormat(known) && known.sampleRate == m_sourceRate) {
        frames = known.sampleCount;
    } else {
        frames = d.CountByDecoding();
        d.Open();
    }
    // Checked while still 64 bits wide, before the count is narrowed.
    if (frames < 0 || frames > static_cast<int64_t>(UINT32_MAX))
        throw QT_Exception(kTooLong);
    m_sourceSampleCount = static_cast<uint32_t>(frames);
    UseSourceFormat();
    d.outRate = m_rate;
    d.outBits = m_bits;
    d.outChannels = m_channels;
}

MMX_QTSoundDataIterator::~MMX_QTSoundDataIterator() = default;

bool MMX_QTSoundDataIterator::IsCompressed() const
{
    return m_impl->compressed;
}

void MMX_QTSoundDataIterator::Begin(uint32_t rate, int bits, int channels)
{
    Impl& d = *m_impl;
    // A rate of zero selects the source's rate. Bit sizes other than 8 become 16, and channel
    // counts other than 1 become 2.
    m_rate = rate ? std::min(rate, kMaxRate) : m_sourceRate;
    m_bits = bits == 8 ? 8 : 16;
    m_channels = channels == 1 ? 1 : 2;
    // The converter reads these settings when it is made. The reopening below discards the old
    // one, so the next decoded frame gets one that fits.
    d.outRate = m_rate;
    d.outBits = m_bits;
    d.outChannels = m_channels;
    d.duplicateMono = m_channels == 2 && d.codec->ch_layout.nb_channels == 1;
    d.convertChannels = d.duplicateMono ? 1 : m_channels;
    // A fresh demuxer and decoder give exactly the first pass's samples.
    d.Open();
    m_position = 0;
}

void MMX_QTSoundDataIterator::Seek(uint32_t sample)
{
    Impl& d = *m_impl;
    // Turns an output position into a source frame: sample 22050 at 22050 Hz is frame 44100 of a
    // 44100 Hz source. The product is 64 bits wide, as it can exceed 32.
    const int64_t target = m_rate ? static_cast<int64_t>(uint64_t(sample) * m_sourceRate / m_rate) : 0;
    // With decoding at source frame 5000, a target of 8000 goes on from there and drops 3000
    // frames, while 2000 starts again from the first byte. So does any target once the input has
    // ended, since the decoder may already be flushed.
    if (d.compressed) {
        // Compressed frames cannot be entered in the middle: decode from
        // the start (or from here, when the target lies ahead) and drop.
        if (target < d.nextSource || d.demuxEnd)
            d.Open();
        else
            d.DropConverted();
    } else {
        const AVStream* st = d.format->streams[d.stream];
        int64_t ts = av_rescale_q(target, AVRational {1, d.codec->sample_rate}, st->time_base);
        // The reverse of the subtraction in FramePosition.
        if (st->start_time != AV_NOPTS_VALUE)
            ts += st->start_time;
        // The backward flag lands at or before the target, and ConvertFrame drops the surplus. If
        // the demuxer cannot seek, reading from the start and dropping reaches the same place more
        // slowly.
        if (av_seek_frame(d.format, d.stream, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            d.Open();
        } else {
            // The decoder must forget frames from the old place, and flushing also lets it take
            // packets again after its end.
            avcodec_flush_buffers(d.codec);
            d.ResetDecoding();
            // The position assumed for a frame that carries no timestamp.
            d.nextSource = target;
        }
    }
    // Set last because both Open and ResetDecoding put it back to zero.
    d.targetSource = target;
    m_position = sample;
}

bool MMX_QTSoundDataIterator::FillNextBuffer(void* buffer, uint32_t& count)
{
    // Asking for nothing is not the end of the sound, so it succeeds without decoding.
    if (count == 0)
        return true;
    Impl& d = *m_impl;
    const std::size_t frameBytes = GetFrameBytes();
    const std::size_t wanted = std::size_t(count) * frameBytes;
    std::size_t delivered = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (delivered < wanted) {
        if (d.pendingOffset < d.pending.size()) {
            const std::size_t n = std::min(wanted - delivered, d.pending.size() - d.pendingOffset);
            std::memcpy(out + delivered, d.pending.data() + d.pendingOffset, n);
            delivered += n;
            d.pendingOffset += n;
            continue;
        }
        // Emptied before decoding on, because DecodeMore takes a non-empty buffer as proof of new
        // output.
        d.pending.clear();
        d.pendingOffset = 0;
        if (!d.DecodeMore())
            break;
    }
    // Less than the wanted count is delivered only at the end. Of 1000 16-bit stereo frames, 2400
    // of the 4000 bytes give a count of 600 and true; the next call gives zero and false.
    count = static_cast<uint32_t>(delivered / frameBytes);
    m_position += count;
    return count > 0;
}

uint32_t MMX_QTSoundDataIterator::GetSampleCount() const
{
    if (m_sourceRate == 0)
        return 0;
    // 100000 source frames at 44100 Hz count as 50000 at 22050 Hz, rounded down. A higher output
    // rate can push the result past 32 bits, so it is capped instead of wrapping.
    const uint64_t frames = uint64_t(m_sourceSampleCount) * m_rate / m_sourceRate;
    return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
}
