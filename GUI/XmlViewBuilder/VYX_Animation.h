#pragma once

#include <QMovie>

// A movie of an animated element's state that reports the end of each loop
// and, for transient states or once asked to stop, that it wants replacing.
class VYX_Animation : public QMovie
{
    Q_OBJECT
public:
    VYX_Animation(QObject* parent, const QString& fileName, bool cacheAll, bool replaceAfterLoop, int speedPercent);
    VYX_Animation(QIODevice* device, const QByteArray& format, QObject* parent, bool cacheAll, bool replaceAfterLoop,
        int speedPercent);

    bool isRunning() const;
    // Reports loops and replacement requests to the receiver's
    // "OnCurrentMovieLoopFinished()" and "OnCurrentMovieNeedsReplacement()".
    void ConnectTo(QObject* receiver);
    // Cuts those reports from every receiver and stops the movie.
    void Disconnect();
    // Asks for replacement after the loop that plays now (at once when the
    // movie does not run).
    void stopOnNextLoop();

Q_SIGNALS:
    void LoopFinished();
    void NeedsReplacement();

private Q_SLOTS:
    void OnFrameChanged(int frame);

private:
    void setUp(bool cacheAll, int speedPercent);

    bool m_replaceAfterLoop;
    int m_lastFrame = -1;
    bool m_stopRequested = false;
};
