#pragma once

#include "LipSync/CLipSyncProgressCallBack.h"

#include <QPointer>

#include <cstdint>

class GUT_ProgressWnd;
class QWidget;

// The modal window of a lip-sync analysis: one bar across every block the
// analysis decodes, each block a stretch of 100 units, and a Cancel button
// that stops the analysis at its next step.
class CLipSyncProgress : public CLipSyncProgressCallBack
{
public:
    CLipSyncProgress(int blockCount, QWidget* parent);
    ~CLipSyncProgress() override;
    CLipSyncProgress(const CLipSyncProgress&) = delete;
    CLipSyncProgress& operator=(const CLipSyncProgress&) = delete;

    void Show() override;
    void Hide() override;
    void SetBuffNumber(int count) override;
    void SetMax(int steps) override;
    // False once the user has cancelled, for every later step too.
    bool StepTo(int step) override;

    // Null once the parent has taken the window with it.
    GUT_ProgressWnd* Window() const { return m_window.data(); }

private:
    bool CheckCancelled();

    int32_t m_blockCount = 0;
    int32_t m_currentBlock = -1;
    int32_t m_currentMax = -1;
    bool m_cancelled = false;
    QPointer<GUT_ProgressWnd> m_window;
};
