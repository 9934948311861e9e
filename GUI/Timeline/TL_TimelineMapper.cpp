/*
 * Converts between frames and cells by a fixed ratio. The wider results are computed in 64 bits
 * and clamped to int.
 */
#include "TL_TimelineMapper.h"

#include <algorithm>
#include <cstdint>

TL_TimelineMapper::~TL_TimelineMapper() = default;

void TL_TimelineMapper::SetFramesPerCell(int count)
{
    m_framesPerCell = std::max(count, 1);
}

int TL_TimelineMapper::GetMappedIndex(int frame) const
{
    return frame / m_framesPerCell;
}

int TL_TimelineMapper::GetMappedIndexCeil(int frame) const
{
    // Rounds up: at 3 frames per cell, frame 7 gives 9 / 3 = 3, where GetMappedIndex gives 2.
    return int((int64_t(frame) + m_framesPerCell - 1) / m_framesPerCell);
}

int TL_TimelineMapper::GetReverseMappedIndex(int cell) const
{
    return int(std::clamp<int64_t>(int64_t(cell) * m_framesPerCell, INT32_MIN, INT32_MAX));
}

int TL_TimelineMapper::GetMappedFrame(int cell) const
{
    // Last frame of the cell: cell 2 at 3 frames per cell gives 8, while GetReverseMappedIndex
    // gives its first, 6.
    return int(std::clamp<int64_t>((int64_t(cell) + 1) * m_framesPerCell - 1, INT32_MIN, INT32_MAX));
}
