#pragma once

// Converts between frames and the display cells of a track, when several
// frames share one cell.
class TL_IndexMapper
{
public:
    virtual ~TL_IndexMapper();
    // The cell that holds `frame`.
    virtual int GetMappedIndex(int frame) const = 0;
    // The first cell at or after the end of `frame` frames.
    virtual int GetMappedIndexCeil(int frame) const = 0;
    // The first frame of `cell`.
    virtual int GetReverseMappedIndex(int cell) const = 0;
    // The last frame of `cell`.
    virtual int GetMappedFrame(int cell) const = 0;
};
