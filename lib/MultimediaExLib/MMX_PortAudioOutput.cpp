#include "MMX_PortAudioOutput.h"

#include "QT_Exception.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kRing = 8;
// A flush waits this long for the callback to let go of the blocks before
// restarting the stream instead (a device that stopped calling back).
constexpr std::chrono::milliseconds kFlushWait(500);

// PortAudio guards none of its calls: its list of open streams and the JACK
// host's one shared stream queue break when two threads open, stop or close
// streams at once. Every PortAudio call outside the audio callback takes
// this lock; the callback never does.
std::mutex& LibraryLock()
{
    static std::mutex s_lock;
    return s_lock;
}

// A stream and the output playing on it: the stream's callback reaches the
// output through it, so that a stream can outlive the output that opened it.
struct StreamSlot
{
    PaStream* stream = nullptr;
    PaDeviceIndex device = paNoDevice;
    bool jack = false;
    // The output's state while one plays on the stream; null while the
    // stream waits, stopped, for the next output.
    std::atomic<void*> owner {nullptr};
};

// PortAudio is set up once per process, at the first Open, and stays set up
// until the process ends: players only open and close streams. Releasing the
// library closes its JACK client, and that can crash the process while the
// server still sends the client notifications, and aborts it once the server
// is gone; so a library holding a JACK client is never released, not even at
// exit (the client goes with the process). Used only under LibraryLock().
class Library
{
public:
    static Library& Get()
    {
        static Library s_library;
        return s_library;
    }

    // The device for `host`, setting the library up on first use; paNoDevice
    // when there is none. Throws when PortAudio cannot be set up at all.
    PaDeviceIndex FindDevice(MMX_PortAudioOutput::Host host)
    {
        if (!m_initialised) {
            const PaError error = Pa_Initialize();
            if (error != paNoError)
                throw QT_Exception(error);
            m_initialised = true;
        }
        if (host == MMX_PortAudioOutput::Host::Jack) {
            const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paJACK);
            return api >= 0 ? Pa_GetHostApiInfo(api)->defaultOutputDevice : paNoDevice;
        }
        return Pa_GetDefaultOutputDevice();
    }

    // PortAudio lists the devices once, when it is set up: a device that
    // appeared later (a sound card plugged in, a JACK server started) is only
    // found by setting it up again. Releases the library so that the next
    // FindDevice lists the devices anew, when that is safe: while no stream
    // is open (releasing would close them) and no JACK client is held.
    // Returns whether it did.
    bool Rescan()
    {
        if (!m_initialised || m_openStreams > 0 || !m_idle.empty() || Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0)
            return false;
        Pa_Terminate();
        m_initialised = false;
        return true;
    }

    void StreamOpened() { ++m_openStreams; }
    void StreamClosed() { --m_openStreams; }

    // JACK streams are never closed: closing one unregisters its ports, and
    // the JACK client's notification thread walks the client's list of ports
    // without a lock when the server reports a change of the graph (another
    // stream starting or stopping), so a port unregistered meanwhile crashes
    // the process. A stopped JACK stream waits here for the next output on
    // its device instead; there are never more than outputs played at once.
    StreamSlot* TakeIdle(PaDeviceIndex device)
    {
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if ((*it)->device == device) {
                StreamSlot* slot = *it;
                m_idle.erase(it);
                return slot;
            }
        }
        return nullptr;
    }
    void PutIdle(StreamSlot* slot) { m_idle.push_back(slot); }

private:
    Library() = default;

    bool m_initialised = false;
    int m_openStreams = 0;
    // Owned; kept, like the library, until the process ends.
    std::vector<StreamSlot*> m_idle;
};

} // namespace

struct MMX_PortAudioOutput::Impl
{
    struct Block
    {
        const int16_t* samples = nullptr;
        uint32_t frames = 0;
        int tag = 0;
    };

    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
        PaStreamCallbackFlags, void* user)
    {
        auto* out = static_cast<int16_t*>(output);
        if (void* owner = static_cast<StreamSlot*>(user)->owner.load(std::memory_order_acquire))
            static_cast<Impl*>(owner)->Fill(out, frames);
        else
            std::memset(out, 0, std::size_t(frames) * 2 * sizeof(int16_t));
        return paContinue;
    }

    // On the audio thread: the only reader of the ring and of `offset`.
    void Fill(int16_t* out, unsigned long frames)
    {
        if (flushRequest.load(std::memory_order_acquire)) {
            read.store(write.load(std::memory_order_acquire), std::memory_order_relaxed);
            offset = 0;
            flushRequest.store(false, std::memory_order_release);
        }
        while (frames > 0) {
            const uint64_t r = read.load(std::memory_order_relaxed);
            if (r == write.load(std::memory_order_acquire))
                break;
            const Block block = ring[r % kRing];
            const uint32_t n = uint32_t(std::min<unsigned long>(frames, block.frames - offset));
            std::memcpy(out, block.samples + std::size_t(offset) * 2, std::size_t(n) * 2 * sizeof(int16_t));
            out += std::size_t(n) * 2;
            frames -= n;
            offset += n;
            if (offset == block.frames) {
                offset = 0;
                read.store(r + 1, std::memory_order_release);
                done(block.tag);
            }
        }
        std::memset(out, 0, std::size_t(frames) * 2 * sizeof(int16_t));
    }

    // Starts a stream on `device`, a waiting one or a new one, under
    // LibraryLock().
    PaError OpenStream(PaDeviceIndex device)
    {
        if (device == paNoDevice)
            return paInvalidDevice;
        std::unique_ptr<StreamSlot> taken(Library::Get().TakeIdle(device));
        if (!taken) {
            auto fresh = std::make_unique<StreamSlot>();
            const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
            fresh->device = device;
            fresh->jack = info->hostApi == Pa_HostApiTypeIdToHostApiIndex(paJACK);
            PaStreamParameters parameters {};
            parameters.device = device;
            parameters.channelCount = kChannels;
            parameters.sampleFormat = paInt16;
            parameters.suggestedLatency = info->defaultLowOutputLatency;
            const PaError error = Pa_OpenStream(&fresh->stream, nullptr, &parameters, kRate,
                paFramesPerBufferUnspecified, paNoFlag, &Impl::Callback, fresh.get());
            if (error != paNoError)
                return error;
            taken = std::move(fresh);
        }
        taken->owner.store(this, std::memory_order_release);
        const PaError error = Pa_StartStream(taken->stream);
        if (error != paNoError) {
            // A stream that does not start is of no further use.
            Pa_CloseStream(taken->stream);
            return error;
        }
        stream = taken->stream;
        slot = taken.release();
        return paNoError;
    }

    // Stops the stream, under LibraryLock(); a JACK stream waits for the next
    // output, any other is closed.
    void CloseStream()
    {
        Pa_AbortStream(stream);
        slot->owner.store(nullptr, std::memory_order_release);
        if (slot->jack) {
            Library::Get().PutIdle(slot);
        } else {
            Pa_CloseStream(stream);
            delete slot;
        }
        stream = nullptr;
        slot = nullptr;
    }

    Host host;
    PaStream* stream = nullptr;
    StreamSlot* slot = nullptr;
    BlockDone done;
    // Queue, Flush and Close; never taken by the callback.
    std::mutex producer;
    Block ring[kRing];
    std::atomic<uint64_t> write {0};
    std::atomic<uint64_t> read {0};
    uint32_t offset = 0;
    std::atomic<bool> flushRequest {false};
};

MMX_PortAudioOutput::MMX_PortAudioOutput(Host host)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->host = host;
}

MMX_PortAudioOutput::~MMX_PortAudioOutput()
{
    Close();
}

void MMX_PortAudioOutput::Open(BlockDone done)
{
    Close();
    std::lock_guard<std::mutex> lock(m_impl->producer);
    std::lock_guard<std::mutex> library(LibraryLock());
    m_impl->read = 0;
    m_impl->write = 0;
    m_impl->offset = 0;
    m_impl->flushRequest = false;
    Library& portAudio = Library::Get();
    // A missing device, or one that no longer opens, may have changed since
    // the devices were listed: look once more before giving up.
    PaError error = m_impl->OpenStream(portAudio.FindDevice(m_impl->host));
    if (error != paNoError && portAudio.Rescan())
        error = m_impl->OpenStream(portAudio.FindDevice(m_impl->host));
    if (error != paNoError)
        throw QT_Exception(error);
    portAudio.StreamOpened();
    // The callback reports blocks done only once one is queued, and queueing
    // waits for the producer lock held here.
    m_impl->done = std::move(done);
}

void MMX_PortAudioOutput::Queue(const int16_t* samples, uint32_t frames, int tag)
{
    std::lock_guard<std::mutex> lock(m_impl->producer);
    if (!m_impl->stream || frames == 0)
        return;
    const uint64_t w = m_impl->write.load(std::memory_order_relaxed);
    if (w - m_impl->read.load(std::memory_order_acquire) >= kRing) {
        // Never happens with two slots; a block that cannot be queued is
        // reported done so that its player goes on.
        m_impl->done(tag);
        return;
    }
    m_impl->ring[w % kRing] = Impl::Block {samples, frames, tag};
    m_impl->write.store(w + 1, std::memory_order_release);
}

void MMX_PortAudioOutput::Flush()
{
    std::lock_guard<std::mutex> lock(m_impl->producer);
    if (!m_impl->stream)
        return;
    m_impl->flushRequest.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + kFlushWait;
    while (m_impl->flushRequest.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The callback no longer runs: stop the stream to be sure it
            // lets go of the blocks, drop them and start again.
            std::lock_guard<std::mutex> library(LibraryLock());
            Pa_AbortStream(m_impl->stream);
            m_impl->read.store(m_impl->write.load());
            m_impl->offset = 0;
            m_impl->flushRequest.store(false);
            Pa_StartStream(m_impl->stream);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void MMX_PortAudioOutput::Close()
{
    std::lock_guard<std::mutex> lock(m_impl->producer);
    if (!m_impl->stream)
        return;
    std::lock_guard<std::mutex> library(LibraryLock());
    m_impl->CloseStream();
    Library::Get().StreamClosed();
    m_impl->done = nullptr;
}

int64_t MMX_PortAudioOutput::NowNanoseconds() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
