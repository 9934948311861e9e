/*
 * Feeds the sound of each cell to a speech recogniser block by block and writes one mouth shape
 * per frame back to the cell. The CoreLipSyncCompute overloads all end in the one that names a
 * recogniser, which announces the block count, shows the progress, holds the recogniser's memory
 * for the whole run and calls ComputeCell for each cell with a sound. ComputeCell turns the
 * recognised times into frames and lets AppendBlock line the blocks up before it stores anything.
 * The installed recogniser is a single static that serves the computations naming none.
 */
#include "LipSyncAlgorithm.h"

#include "AS_DopeSheetSoundCell.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDataIterator.h"
#include "MMX_Util.h"
#include "QT_Exception.h"
#include "UT_MessageHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Hides the progress display however the computation ends.
class HideOnExit
{
public:
    explicit HideOnExit(CLipSyncProgressCallBack* progress)
        : m_progress(progress)
    { }
    ~HideOnExit() { m_progress->Hide(); }
    HideOnExit(const HideOnExit&) = delete;
    HideOnExit& operator=(const HideOnExit&) = delete;

private:
    // Not owned and used without a null test, so it must outlive this object.
    CLipSyncProgressCallBack* m_progress;
};

// The recogniser's arena for one computation. Starting afresh after a
// failed cell keeps a half-updated decoder from reaching the next cell.
class Recogniser
{
public:
    // If creating the arena throws, the destructor does not run, so a refused computation does not
    // call Dispose on the state the running one is using.
    Recogniser() { m_arena.emplace(); }
    ~Recogniser() { Release(); }
    Recogniser(const Recogniser&) = delete;
    Recogniser& operator=(const Recogniser&) = delete;

    void Restart()
    {
        Release();
        m_arena.emplace();
    }

private:
    void Release()
    {
        // The recogniser is disposed of while its arena still exists; the other order would take
        // the memory away first.
        LipSincer::Dispose();
        m_arena.reset();
    }
    std::optional<LipSync::LipsyncMemoryManager> m_arena;
};

// Places a block's frames at their own place in the cell's list: the short
// tail of the previous block that the analysis did not reach keeps that
// block's last shape, a block that gave no frames at all shows X.
void AppendBlock(std::vector<int>& cellFrames, const std::vector<int>& blockFrames, int64_t blockFirstFrame,
    bool previousGaveFrames)
{
    // A gap is filled only when a later block gives frames, so silent blocks at the clip's end add
    // nothing to the list.
    if (blockFrames.empty())
        return;
    const std::size_t first = static_cast<std::size_t>(std::max<int64_t>(blockFirstFrame, 0));
    // The new block wins where the two overlap. With 10 frames in the list, a block starting at
    // frame 8 replaces frames 8 and 9, while one starting at frame 12 first gets frames 10 and 11
    // filled, with the last shape or with 8, the X shape.
    if (cellFrames.size() > first) {
        cellFrames.resize(first);
    } else if (cellFrames.size() < first) {
        const int fill = previousGaveFrames && !cellFrames.empty() ? cellFrames.back() : 8;
        cellFrames.resize(first, fill);
    }
    cellFrames.insert(cellFrames.end(), blockFrames.begin(), blockFrames.end());
}

enum class CellOutcome
{
    // Also returned for a clip whose format was refused, because only a cancel ends the loop over
    // the cells.
    Done,
    Cancelled
};

// Shapes are collected for the whole clip and stored after the last block, so a cancel or an
// exception during recognition leaves nothing of this cell behind.
CellOutcome ComputeCell(AS_DopeSheetSoundCell* cell, float fps, std::vector<short>& samples,
    CLipSyncProgressCallBack* progress, const LipSyncAlgorithm::BlockRecogniser& recogniser)
{
    MMX_SoundBuffer* buffer = cell->GetSoundBuffer();
    std::unique_ptr<MMX_SoundBufferDataIterator> iterator;
    try {
        // Frame rate -1: the whole clip with all its passes, not cut at its
        // end frame.
        iterator = std::make_unique<MMX_SoundBufferDataIterator>(buffer, -1);
        iterator->Begin(LipSincer::kSampleRate, 16, 1);
    } catch (const QT_Exception& error) {
        MMX_Util::InvalidFormatError(buffer->GetSoundName(), error.GetCode());
        return CellOutcome::Done;
    } catch (const std::runtime_error&) {
        MMX_Util::InvalidFormatError(buffer->GetSoundName(), 0);
        return CellOutcome::Done;
    }

    std::vector<int> cellFrames;
    std::vector<int> blockFrames;
    std::vector<LipSincer::OneMouth_t> times;
    int64_t blockStart = 0; // in samples since the clip's start
    bool previousGaveFrames = false;
    for (;;) {
        // Holds the capacity on the way in and the delivered samples on the way out, so it is set
        // anew each round; otherwise a short block would shrink the next request.
        uint32_t count = static_cast<uint32_t>(samples.size());
        if (!iterator->FillNextBuffer(samples.data(), count) || count == 0)
            break;
        // The recogniser takes bytes, and a 16-bit mono sample has two: 4000 samples are passed as
        // 8000.
        if (recogniser(samples.data(), static_cast<unsigned long>(count) * 2, times, progress) != 0)
            return CellOutcome::Cancelled;
        // The time comes from the running sample total and not from the frames made so far, so
        // rounding to frames does not add up from block to block.
        const int64_t startTime = blockStart * LipSincer::kUnitsPerSample;
        blockFrames.clear();
        LipSincer::TimeList2FrameList(times, fps, blockFrames, startTime);
        AppendBlock(cellFrames, blockFrames, LipSincer::FrameOfTime(startTime, fps), previousGaveFrames);
        previousGaveFrames = !blockFrames.empty();
        blockStart += count;
    }

    const int64_t startFrame = cell->GetStartFrame();
    for (std::size_t k = 0; k < cellFrames.size(); ++k) {
        // Computed in 64 bits so that a cell near the top of the frame range stops at the test
        // below instead of overflowing.
        const int64_t frame = startFrame + static_cast<int64_t>(k);
        if (frame > INT32_MAX)
            break;
        cell->SetLipSyncInfo(static_cast<int32_t>(frame), cellFrames[k], false);
    }
    return CellOutcome::Done;
}

} // namespace

int LipSyncAlgorithm::CountBlocks(const std::vector<AS_DopeSheetSoundCell*>& cells)
{
    int64_t count = 0;
    for (const AS_DopeSheetSoundCell* cell : cells) {
        const MMX_SoundBuffer* buffer = cell ? cell->GetSoundBuffer() : nullptr;
        if (!buffer)
            continue;
        const MMX_SoundBufferDesc& desc = buffer->GetProperties();
        // The trimmed length times the passes: from 1 s to 3 s played twice is 4 s, or 32000
        // samples at 8000 Hz.
        const double seconds
            = (static_cast<double>(desc.m_outPoint) - static_cast<double>(desc.m_inPoint)) * desc.m_loopCount;
        // Written as a negation so that a NaN length is skipped along with zero and negative ones.
        if (!(seconds > 0.0))
            continue;
        const double blocks = std::ceil(seconds * LipSincer::kSampleRate / LipSincer::kBlockSamples);
        // The cap is applied before the cast, since converting a double beyond the integer's range
        // is undefined.
        count += blocks >= INT_MAX ? INT_MAX : static_cast<int64_t>(blocks);
        if (count >= INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(count);
}

namespace {

LipSyncAlgorithm::BlockRecogniser& InstalledRecogniser()
{
    // Starts empty, which CoreLipSyncCompute takes to mean the built-in recogniser.
    static LipSyncAlgorithm::BlockRecogniser recogniser;
    return recogniser;
}

} // namespace

void LipSyncAlgorithm::SetRecogniser(BlockRecogniser recogniser)
{
    InstalledRecogniser() = std::move(recogniser);
}

void LipSyncAlgorithm::CoreLipSyncCompute(
    std::vector<AS_DopeSheetSoundCell*>& cells, double framesPerSecond, CLipSyncProgressCallBack* progress)
{
    const BlockRecogniser& installed = InstalledRecogniser();
    if (installed)
        CoreLipSyncCompute(cells, framesPerSecond, progress, installed);
    else
        CoreLipSyncCompute(cells, framesPerSecond, progress, &LipSincer::DecodeSound);
}

void LipSyncAlgorithm::CoreLipSyncCompute(
    AS_DopeSheetSoundCell* cell, double framesPerSecond, CLipSyncProgressCallBack* progress)
{
    std::vector<AS_DopeSheetSoundCell*> cells {cell};
    CoreLipSyncCompute(cells, framesPerSecond, progress);
}

void LipSyncAlgorithm::CoreLipSyncCompute(std::vector<AS_DopeSheetSoundCell*>& cells, double framesPerSecond,
    CLipSyncProgressCallBack* progress, const BlockRecogniser& recogniser)
{
    if (cells.empty())
        return;
    progress->SetBuffNumber(CountBlocks(cells));
    progress->Show();
    // Declared before the recogniser state, so on return that state is released first and the
    // display is hidden last, also when the computation is refused.
    HideOnExit hide(progress);

    // Optional, so that construction can fail inside the try block while the object itself lives
    // until the function returns.
    std::optional<Recogniser> recogniserState;
    try {
        recogniserState.emplace();
    } catch (const std::exception& error) {
        // Another computation is running (the progress display lets events
        // through): this one is refused rather than sharing its state.
        UT_ErrorMessage(UT_String(error.what()));
        return;
    }
    // One buffer serves all cells, and its size is what sets the length of a block in ComputeCell.
    std::vector<short> samples(LipSincer::kBlockSamples);
    const float fps = static_cast<float>(framesPerSecond);

    for (AS_DopeSheetSoundCell* cell : cells) {
        if (!cell)
            continue;
        cell->ClearLipSync(true);
        if (!cell->GetSoundBuffer()) {
            cell->ClearLipSync(false);
            continue;
        }
        try {
            if (ComputeCell(cell, fps, samples, progress, recogniser) == CellOutcome::Cancelled)
                break;
        } catch (const std::exception& error) {
            // The failure may have come while shapes were being stored, so a partial result is
            // wiped.
            cell->ClearLipSync(true);
            UT_ErrorMessage(UT_String(error.what()));
            recogniserState->Restart();
        }
    }
}
