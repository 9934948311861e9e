// A movie pulled through the track sources into a ".mov" file by a small
// FFmpeg writer of the test's own, checked with ffprobe and framemd5.
#include "MMX_AudioTrackSource.h"
#include "MMX_SoundTrackExporter.h"
#include "MMX_VideoTrackSource.h"

#include "AS_SceneExportIterator.h"
#include "AS_SoundCol.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_TestScenes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// The video source and the encoder both take this size. They must agree, because the encoder reads
// the source's pixels without any scaling.
constexpr int kMovieWidth = 64;
constexpr int kMovieHeight = 48;

// Writes the video source as qtrle ('ARGB' pixels read in place) and the
// audio source's big-endian samples as pcm_s16be packets into a mov file.
class MovWriter
{
public:
    // Frees whatever Write had set up by the time it returned, which is why its early returns need
    // no cleanup. The streams belong to the format context and go with it; the file handle does
    // not and is closed first.
    ~MovWriter()
    {
        avcodec_free_context(&m_video);
        if (m_format) {
            if (!(m_format->oformat->flags & AVFMT_NOFILE))
                avio_closep(&m_format->pb);
            avformat_free_context(m_format);
        }
    }

    // The steps must keep their order: the encoder is opened before its parameters are copied to
    // the stream, both streams exist before the header, and the packets come between header and
    // trailer. Use a writer for one movie, since the contexts are stored in members that the
    // destructor frees once.
    bool Write(const std::string& path, MMX_VideoTrackSource& video, MMX_AudioTrackSource& audio, int rate)
    {
        if (avformat_alloc_output_context2(&m_format, nullptr, "mov", path.c_str()) < 0)
            return false;
        const AVCodec* qtrle = avcodec_find_encoder(AV_CODEC_ID_QTRLE);
        if (!qtrle)
            return false;
        AVStream* videoStream = avformat_new_stream(m_format, nullptr);
        m_video = avcodec_alloc_context3(qtrle);
        m_video->width = kMovieWidth;
        m_video->height = kMovieHeight;
        m_video->pix_fmt = AV_PIX_FMT_ARGB;
        // One frame lasts 100 ticks: at 12 frames a second a tick is 1/1200 s. WriteVideo steps
        // its time by the same 100.
        m_video->time_base = AVRational {1, rate * 100};
        m_video->framerate = AVRational {rate, 1};
        if (avcodec_open2(m_video, qtrle, nullptr) < 0
            || avcodec_parameters_from_context(videoStream->codecpar, m_video) < 0)
            return false;
        videoStream->time_base = m_video->time_base;
        AVStream* audioStream = avformat_new_stream(m_format, nullptr);
        audioStream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audioStream->codecpar->codec_id = AV_CODEC_ID_PCM_S16BE;
        audioStream->codecpar->sample_rate = 44100;
        av_channel_layout_default(&audioStream->codecpar->ch_layout, 2);
        audioStream->codecpar->bits_per_coded_sample = 16;
        // One sample for both channels takes 2 x 2 = 4 bytes.
        audioStream->codecpar->block_align = 4;
        // With a tick of one sample, WriteAudio can use sample counts as time stamps.
        audioStream->time_base = AVRational {1, 44100};
        if (avio_open(&m_format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(m_format, nullptr) < 0)
            return false;
        // A failure in one step skips the rest, so the trailer is written only after two complete
        // tracks. The trailer call also writes out packets the muxer still holds for interleaving.
        return WriteVideo(video, videoStream) && WriteAudio(audio, audioStream) && av_write_trailer(m_format) == 0;
    }

private:
    // Asks the source for one frame every 100 ticks until it answers kEndOfFile; another nonzero
    // code is a failure. For 24 frames the times run from 0 to 2300 and the request at 2400 ends
    // the loop.
    bool WriteVideo(MMX_VideoTrackSource& source, AVStream* stream)
    {
        // The same AVFrame serves all the frames. The lambda is needed because av_frame_free takes
        // the address of the pointer.
        std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
        for (int64_t time = 0;; time += 100) {
            MovieExportGetDataParams params;
            params.requestedTime = time;
            const int32_t code = source.GetData(&params);
            if (code == MMX_TrackSource::kEndOfFile)
                break;
            if (code != 0)
                return false;
            const auto* description = static_cast<const MMX_ImageDescription*>(params.desc);
            frame->format = AV_PIX_FMT_ARGB;
            frame->width = kMovieWidth;
            frame->height = kMovieHeight;
            // The frame only points at the source's buffer and holds no counted reference to it,
            // so freeing the frame leaves the pixels to the source. The cast is there because
            // AVFrame's data pointers are not const.
            frame->data[0] = const_cast<uint8_t*>(static_cast<const uint8_t*>(params.dataPtr));
            // The row length comes from the source's description, not from width x 4, so padded
            // rows are read correctly.
            frame->linesize[0] = int(description->rowBytes);
            frame->pts = params.actualTime;
            if (avcodec_send_frame(m_video, frame.get()) < 0 || !Drain(stream))
                return false;
        }
        // A null frame tells the encoder that no more will come, and the last Drain collects the
        // packets it kept back.
        return avcodec_send_frame(m_video, nullptr) >= 0 && Drain(stream);
    }

    // Passes on the packets the encoder has ready. The loop ends at the first nonzero code, be it
    // a need for more input or the end of the stream. A failed write is remembered in ok, and the
    // remaining packets are still taken from the encoder.
    bool Drain(AVStream* stream)
    {
        AVPacket* packet = av_packet_alloc();
        bool ok = true;
        while (avcodec_receive_packet(m_video, packet) == 0) {
            // avformat_write_header may replace the time base a stream asked for, so the ticks are
            // converted to the one it now has.
            av_packet_rescale_ts(packet, m_video->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = ok && av_interleaved_write_frame(m_format, packet) == 0;
        }
        av_packet_free(&packet);
        return ok;
    }

    // The source decides how many samples each chunk holds, and the next request starts where that
    // chunk ended. The function succeeds only through kEndOfFile.
    bool WriteAudio(MMX_AudioTrackSource& source, AVStream* stream)
    {
        for (int64_t time = 0;;) {
            MovieExportGetDataParams params;
            params.requestedTime = time;
            const int32_t code = source.GetData(&params);
            if (code == MMX_TrackSource::kEndOfFile)
                return true;
            if (code != 0)
                return false;
            AVPacket* packet = av_packet_alloc();
            av_new_packet(packet, int(params.dataSize));
            // The samples are copied because the muxer may hold a packet for interleaving until
            // after the next GetData call.
            std::memcpy(packet->data, params.dataPtr, std::size_t(params.dataSize));
            packet->pts = packet->dts = time;
            packet->duration = params.actualSampleCount;
            packet->stream_index = stream->index;
            const bool ok = av_interleaved_write_frame(m_format, packet) == 0;
            av_packet_free(&packet);
            if (!ok)
                return false;
            time += params.actualSampleCount;
        }
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
};

// Returns what the command prints to standard output, or an empty string when it cannot be
// started. The exit status is dropped, so callers must judge by the text.
std::string MovieRunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// "key=value" lines of ffprobe.
std::map<std::string, std::string> MovieProbe(const std::string& arguments, const std::string& path)
{
    std::map<std::string, std::string> values;
    // The path stands in single quotes for the shell and must contain none itself.
    const std::string text = MovieRunCommand("ffprobe -v error " + arguments + " -of default=nw=1 '" + path + "'");
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // For a last line without a newline, end is npos and substr stops at the end of the text.
        // A line such as "width=64" is stored as key width with value 64; a key that comes again
        // keeps its last value.
        const std::string line = text.substr(start, end - start);
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return values;
}

// Two seconds at 12 frames a second: a line crossing the stage, and a sound
// from the first frame past the last.
class MovieExport : public ::testing::Test
{
protected:
    MovieExport()
    {
        AS_VectorGraphicLevelObj& level = m_project.AddLevel(m_project.Scene());
        // Each frame gets a line of its own, 150 units further right: from -2400 to -1800 at frame
        // 0 and from 1050 to 1650 at frame 23.
        for (unsigned frame = 0; frame < 24; ++frame)
            mmx::test::AddLine(level, -2400.0 + 150 * frame, 0, -1800.0 + 150 * frame, frame, 1);
        // Three seconds of sound against two of picture, so the export has to cut it at the last
        // frame.
        m_project.AddSoundLevel(m_project.Scene(), m_project.MakeSound(3.0), {0});
        m_sequence.InitIterator(&m_project.Set());
    }

    // The path of a movie exported afresh from the sources.
    std::string Export(const std::string& name)
    {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        AS_SoundCol track;
        MMX_SoundTrackExporter().DoExport(m_sequence, track);
        const int frames = int(m_sequence.GetTotalNbOfFrames());
        const int rate = m_project.Set().GetFrameRate();
        MMX_VideoTrackSource video(nullptr, kMovieWidth, kMovieHeight, 32, m_sequence, nullptr);
        // The audio source takes the index of the last frame, not the count: 23 for 24 frames.
        MMX_AudioTrackSource audio(nullptr, track, frames - 1, rate);
        // The writer is destroyed when Export returns, which closes the file before the caller's
        // tools open it.
        MovWriter writer;
        EXPECT_TRUE(writer.Write(path, video, audio, rate)) << path;
        return path;
    }

    mmx::test::Project m_project;
    AS_SceneExportIterator m_sequence;
    QTemporaryDir m_folder;
};

TEST_F(MovieExport, ATwoSecondMovieHoldsEveryFrameAndAllItsSound)
{
    // The shell prints nothing for a program it cannot find, so an empty answer skips the test.
    if (MovieRunCommand("command -v ffprobe").empty())
        GTEST_SKIP() << "ffprobe is not installed";
    ASSERT_EQ(m_sequence.GetTotalNbOfFrames(), 24);
    const std::string path = Export("strip.mov");

    auto video = MovieProbe(
        "-count_frames -select_streams v:0 -show_entries stream=codec_name,width,height,nb_read_frames", path);
    EXPECT_EQ(video["codec_name"], "qtrle");
    EXPECT_EQ(video["width"], "64");
    EXPECT_EQ(video["height"], "48");
    EXPECT_EQ(video["nb_read_frames"], "24");
    auto audio
        = MovieProbe("-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,duration_ts", path);
    EXPECT_EQ(audio["codec_name"], "pcm_s16be");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    // 24 frames at 12 a second are 2 s, or 2 x 44100 = 88200 samples; leaving out the last frame
    // would give 84525.
    EXPECT_EQ(audio["duration_ts"], "88200") << "the last frame's sound included";
    auto format = MovieProbe("-show_entries format=duration", path);
    EXPECT_NEAR(std::stod(format["duration"]), 2.0, 0.01);

    // The framemd5 output lists a checksum for each decoded frame, so two exports are compared by
    // content and not by the bytes of their files.
    const std::string first = MovieRunCommand("ffmpeg -v error -i '" + path + "' -f framemd5 -");
    const std::string again = MovieRunCommand("ffmpeg -v error -i '" + Export("again.mov") + "' -f framemd5 -");
    // Two failed runs would both give empty text and compare equal, so one of them must be shown
    // to hold something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, again) << "the same project exports the same movie";
}

} // namespace
