#include "QSafeRect.h"

QSafeRect::QSafeRect(int x, int y, int width, int height)
{
    // Each edge is clamped on its own: the part of a far-reaching rectangle
    // that lies in range keeps its place, whichever side overflows.
    const int64_t right = int64_t(x) + width;
    const int64_t bottom = int64_t(y) + height;
    setCoords(ClipCoordinate(x), ClipCoordinate(y), ClipCoordinate(right) - 1, ClipCoordinate(bottom) - 1);
}

int QSafeRect::ClipCoordinate(int64_t value)
{
    if (value >= 32767)
        return 32766;
    if (value <= -32768)
        return -32768;
    return int(value);
}
