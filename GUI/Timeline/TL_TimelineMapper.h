#pragma once

#include "TL_IndexMapper.h"

// A fixed number of frames per cell (at least 1). Integer division
// throughout, as the panes count in whole cells.
class TL_TimelineMapper : public TL_IndexMapper
{
public:
    TL_TimelineMapper() = default;
    ~TL_TimelineMapper() override;

    int GetMappedIndex(int frame) const override;
    int GetMappedIndexCeil(int frame) const override;
    int GetReverseMappedIndex(int cell) const override;
    int GetMappedFrame(int cell) const override;

    // A count below 1 is taken as 1: every mapping divides by it.
    void SetFramesPerCell(int count);
    int GetFramesPerCell() const { return m_framesPerCell; }

private:
    int m_framesPerCell = 1;
};
