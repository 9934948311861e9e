#pragma once

#include <QRect>

#include <cstdint>

// A rectangle of (x, y, width, height) whose edges are brought into the
// 16-bit range the painter accepts, so that controls far along a long,
// scrolled timeline never overflow the platform's drawing coordinates.
class QSafeRect : public QRect
{
public:
    QSafeRect(int x, int y, int width, int height);

    // Values of 32767 and above become 32766, values of -32768 and below
    // become -32768.
    static int ClipCoordinate(int64_t value);
};
