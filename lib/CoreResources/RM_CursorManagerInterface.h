#pragma once

#include <cstdint>
#include <memory>

class GUT_WaitCursorInterface;
class PL_Window;
class QWidget;

// The cursor service. The one cursor manager of the GUI implements it and
// installs itself as m_instance when constructed; lower layers reach it only
// through this interface.
class RM_CursorManagerInterface
{
public:
    // Cursor ids of the cursor table. 0 leaves the cursor unchanged, 1 is
    // the standard arrow; 51 to 62 are the resize cursors of the directions
    // 0, 15, ... 90 and -75, ... -15 degrees. Other ids belong to the table.
    enum Cursor : int32_t
    {
        kUnchanged = 0,
        kArrow = 1,
        kResize0 = 51,
        kResize15 = 52,
        kResize30 = 53,
        kResize45 = 54,
        kResize60 = 55,
        kResize75 = 56,
        kResize90 = 57,
        kResizeM15 = 58,
        kResizeM30 = 59,
        kResizeM45 = 60,
        kResizeM60 = 61,
        kResizeM75 = 62,
    };

    virtual ~RM_CursorManagerInterface();

    virtual void ChangeCursor(Cursor cursor, const PL_Window& window) = 0;
    virtual void ChangeCursor(Cursor cursor, QWidget* widget) = 0;
    // The wait cursor shows until the returned object is destroyed.
    virtual std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() = 0;

    // The resize cursor closest to a screen direction in degrees. Directions
    // 180 degrees apart share a cursor; the sector of 0 degrees is 22.5
    // degrees wide (-11.25 up to 11.25), the others 15.
    static Cursor GetClosestDirectionnalCursor(double angle);

    // The installed cursor manager; null until the GUI creates it.
    static RM_CursorManagerInterface* m_instance;
};
