/*
 * Feeds one whole ADPCM stream to libavcodec as a single packet and joins the frames it returns,
 * giving the tests a second decoder to compare with.
 */
#include "AdpcmFfmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>

std::vector<short> adpcmTestDecodeWithFfmpeg(const unsigned char* bytes, unsigned length, int channels)
{
    std::vector<short> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
    if (!codec)
        return out;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = 22050;
    av_channel_layout_default(&context->ch_layout, channels);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // av_new_packet adds the padding that libavcodec's readers may touch past the end, so the
    // bytes are copied in rather than pointed at.
    if (avcodec_open2(context, codec, nullptr) == 0 && av_new_packet(packet, int(length)) == 0) {
        std::memcpy(packet->data, bytes, length);
        if (avcodec_send_packet(context, packet) == 0) {
            while (avcodec_receive_frame(context, frame) == 0) {
                if (frame->format == AV_SAMPLE_FMT_S16) {
                    const short* samples = reinterpret_cast<const short*>(frame->data[0]);
                    // nb_samples counts per channel: a stereo frame of 4096 gives 8192 shorts.
                    out.insert(out.end(), samples, samples + size_t(frame->nb_samples) * channels);
                }
                av_frame_unref(frame);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}
