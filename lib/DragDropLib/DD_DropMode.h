#pragma once

#include "UT_Id.h"

#include <cstdint>

// How a drop or a paste applies to the cells, drawings and animation it
// reaches, and how a deletion of cells treats what follows them.
class DD_DropMode
{
public:
    // The first mode integer.
    enum WriteKind : int32_t
    {
        kInsertCells = 1,
        kOverwriteCells = 2,
        kDrawingsOnly = 3,
        kMergeDrawings = 4,
    };
    // The second mode integer: 0 removes the cells and moves the later ones
    // up, any other value clears them in place.
    enum EraseKind : int32_t
    {
        kRemoveCells = 0,
        kClearCells = 1,
        // Cell levels without their own deletion leave the cells alone.
        kKeepCells = 2,
    };

    bool m_copy = false;
    bool m_move = false;
    bool m_link = false;
    int32_t m_writeKind = kInsertCells;
    int32_t m_eraseKind = kClearCells;
    int32_t m_thirdMode = 0;
    // 1 replaces drawings of the same name, 2 adds new ones.
    int32_t m_drawingFlag = 2;
    // 0 none, 1 the mode's two ids, 2 the frames' ids.
    int32_t m_templateSource = 0;
    UT_Id m_templateId {0};
    UT_Id m_templateVersionId {0};
    bool m_velocity = true;
    bool m_motion = true;
    bool m_scaling = true;
    bool m_rotation = true;
    bool m_skew = true;
    bool m_pivotPath = true;
    bool m_createKeyFrame = false;
    bool m_drawingTiming = true;
    bool m_autoExtendExposure = false;
    bool m_keyFrameMode = false;
    bool m_updateColors = false;

    int32_t GetWriteKind() const { return m_writeKind; }
    int32_t GetEraseKind() const { return m_eraseKind; }
    bool IsDrawingTiming() const { return m_drawingTiming; }
    bool IsAutoExtendExposure() const { return m_autoExtendExposure; }
    bool IsKeyFrameMode() const { return m_keyFrameMode; }
    bool IsAllPegFunctions() const { return m_motion && m_scaling && m_rotation && m_skew; }
    bool IsAnyPegFunction() const { return m_velocity || m_motion || m_scaling || m_rotation || m_skew || m_pivotPath; }
};
