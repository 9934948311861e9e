/*
 * Turns QMovie's frame changes into loop and replacement reports. Both constructors go through
 * setUp(), which connects frameChanged to OnFrameChanged(); that slot compares each frame with the
 * previous one to find the end of a loop. ConnectTo() and Disconnect() attach and detach the
 * receiver of the reports.
 */
#include "VYX_Animation.h"

namespace {
// Handling one movie's frame change can make another movie (or the same one)
// change frame; those nested changes are ignored.
bool s_handlingFrameChange = false;
} // namespace

VYX_Animation::VYX_Animation(
    QObject* parent, const QString& fileName, bool cacheAll, bool replaceAfterLoop, int speedPercent)
    : QMovie(fileName, QByteArray(), parent)
    , m_replaceAfterLoop(replaceAfterLoop)
{
    setUp(cacheAll, speedPercent);
}

VYX_Animation::VYX_Animation(QIODevice* device, const QByteArray& format, QObject* parent, bool cacheAll,
    bool replaceAfterLoop, int speedPercent)
    : QMovie(device, format, parent)
    , m_replaceAfterLoop(replaceAfterLoop)
{
    setUp(cacheAll, speedPercent);
}

void VYX_Animation::setUp(bool cacheAll, int speedPercent)
{
    connect(this, &QMovie::frameChanged, this, &VYX_Animation::OnFrameChanged);
    setCacheMode(cacheAll ? QMovie::CacheAll : QMovie::CacheNone);
    setSpeed(speedPercent);
}

// A paused movie does not count as running. A single-frame movie is paused after its first loop,
// so stopOnNextLoop() then asks for replacement at once.
bool VYX_Animation::isRunning() const
{
    return isValid() && state() == QMovie::Running;
}

void VYX_Animation::ConnectTo(QObject* receiver)
{
    // Forgets the previous frame, so that a first frame 0 is not taken for the end of a loop.
    m_lastFrame = -1;
    connect(this, SIGNAL(LoopFinished()), receiver, SLOT(OnCurrentMovieLoopFinished()));
    connect(this, SIGNAL(NeedsReplacement()), receiver, SLOT(OnCurrentMovieNeedsReplacement()));
    connect(this, SIGNAL(finished()), receiver, SLOT(OnCurrentMovieNeedsReplacement()));
}

void VYX_Animation::Disconnect()
{
    // Only the three reporting signals are cut; the frameChanged connection from setUp() must
    // survive for a later ConnectTo().
    disconnect(this, SIGNAL(LoopFinished()), nullptr, nullptr);
    disconnect(this, SIGNAL(NeedsReplacement()), nullptr, nullptr);
    disconnect(this, SIGNAL(finished()), nullptr, nullptr);
    stop();
    m_lastFrame = -1;
}

void VYX_Animation::stopOnNextLoop()
{
    m_stopRequested = true;
    if (!isRunning())
        Q_EMIT NeedsReplacement();
}

void VYX_Animation::OnFrameChanged(int frame)
{
    if (s_handlingFrameChange)
        return;
    s_handlingFrameChange = true;
    const int count = frameCount();
    // A loop ends when frame 0 follows the last frame: with four frames, 3 and then 0. A frame
    // count of 0 never reports a loop.
    if (count > 0 && m_lastFrame == count - 1 && frame == 0) {
        if (count == 1)
            setPaused(true);
        Q_EMIT LoopFinished();
        if (m_replaceAfterLoop || m_stopRequested)
            Q_EMIT NeedsReplacement();
    }
    m_lastFrame = frame;
    s_handlingFrameChange = false;
}
