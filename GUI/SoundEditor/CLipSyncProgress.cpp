#include "CLipSyncProgress.h"

#include "GUT_ProgressWnd.h"
#include "LipSyncAlgorithm.h"
#include "PL_Window.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

namespace {

constexpr int64_t kLspUnitsPerBlock = 100;

} // namespace

CLipSyncProgress::CLipSyncProgress(int blockCount, QWidget* parent)
    : m_window(new GUT_ProgressWnd(parent, "", true))
{
    m_window->setCaption(UT_LoadString(UT_String("IDS_LS_LIPSYNC"), "LipSyncStrings"));
    m_window->SetMsg(UT_LoadString(UT_String("IDS_LS_COMPUTE"), "LipSyncStrings"));
    // A full bar stays full until the window goes, and a reset would also
    // forget a cancel.
    m_window->setAutoReset(false);
    SetBuffNumber(blockCount);
}

CLipSyncProgress::~CLipSyncProgress()
{
    delete m_window.data();
}

void CLipSyncProgress::Show()
{
    if (m_window)
        m_window->Show();
}

void CLipSyncProgress::Hide()
{
    // Hidden, not closed: closing the window would count as a cancel.
    if (m_window)
        m_window->hide();
}

void CLipSyncProgress::SetBuffNumber(int count)
{
    m_blockCount = count;
    const int64_t upper = std::clamp<int64_t>(int64_t {count} * kLspUnitsPerBlock, 0, INT_MAX);
    if (!m_window)
        return;
    m_window->SetRange(0, static_cast<unsigned>(upper), 1);
    m_window->PeekAndPump();
}

void CLipSyncProgress::SetMax(int steps)
{
    ++m_currentBlock;
    m_currentMax = steps;
}

bool CLipSyncProgress::StepTo(int step)
{
    if (CheckCancelled())
        return false;
    // Before the first block, or in a block of no steps, there is nothing
    // to divide by: the bar stays where it is.
    if (m_currentMax > 0 && m_window) {
        const int64_t position
            = int64_t {step} * kLspUnitsPerBlock / m_currentMax + int64_t {m_currentBlock} * kLspUnitsPerBlock;
        if (position >= 0 && position <= INT_MAX)
            m_window->SetPos(static_cast<unsigned>(position));
    }
    if (m_window)
        m_window->PeekAndPump();
    return !CheckCancelled();
}

bool CLipSyncProgress::CheckCancelled()
{
    // Once cancelled, always cancelled, whatever the window does later.
    if (!m_cancelled && m_window && m_window->Cancelled())
        m_cancelled = true;
    return m_cancelled;
}

void LipSyncAlgorithm::ComputeLipSync(AS_DopeSheetSoundCell* clip, double framesPerSecond, const PL_Window& window)
{
    if (!clip)
        return;
    // Reached from buttons: nothing may leave through the event loop.
    try {
        CLipSyncProgress progress(0, window.GetQWidget());
        CoreLipSyncCompute(clip, framesPerSecond, &progress);
    } catch (const std::exception& error) {
        UT_ErrorMessage(UT_String(error.what()));
    }
}
