#pragma once

#include <cstdint>

// Walks a glyph's outline records: a kind (0 move, 1 line, 2 quadratic,
// 3 cubic) followed by 2, 2, 4 or 6 coordinates in 1/64 point.
class FM_const_StrokeIterator
{
public:
    enum StrokeType
    {
        eMove = 0,
        eLine = 1,
        eConic = 2,
        eCubic = 3
    };

    FM_const_StrokeIterator() = default;
    // [pos, end) holds whole records.
    FM_const_StrokeIterator(const int32_t* pos, const int32_t* end);

    // -1 at the end.
    int kind() const { return m_kind; }
    // The record's coordinates, x then y for each point, its end point last.
    const int32_t* coords() const { return m_coords; }
    int pointCount() const;

    // A record of unknown kind is reported and ends the walk.
    FM_const_StrokeIterator& operator++();

    bool operator==(const FM_const_StrokeIterator& other) const { return m_pos == other.m_pos; }
    bool operator!=(const FM_const_StrokeIterator& other) const { return m_pos != other.m_pos; }

private:
    void load();

    const int32_t* m_pos = nullptr;
    const int32_t* m_end = nullptr;
    int m_kind = -1;
    int32_t m_coords[6] = {};
};
