#pragma once

#include "UT_Id.h"

#include <cstdint>

class CPersistentStore;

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
    enum DrawingMode : int32_t
    {
        // The drawings themselves are pasted: a dropped drawing replaces
        // the content of the target's drawing of the same name.
        kReplaceDrawings = 1,
        // Dropped drawings are added beside the target's drawings.
        kNewDrawings = 2,
    };

    bool m_copy = false;
    bool m_move = false;
    bool m_link = false;
    int32_t m_writeKind = kInsertCells;
    int32_t m_eraseKind = kClearCells;
    // The third mode integer. Some callers speak of it as the drawing flag.
    int32_t m_drawingMode = kNewDrawings;
    // 1 once SetTemplateSource gave the two ids below. No other value is
    // ever set, so drops never take template ids from the dropped frames
    // themselves: the levels' branches for that stay unreachable.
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

    // Bytes of the stored mode.
    static constexpr uint32_t kStoredSize = 46;

    // Copies, with write kind 2.
    static DD_DropMode GetClipBoardDefault();
    // Write kind 2; auto-extend and keyframe mode as the product sets them.
    static DD_DropMode GetSPDefault();

    // `out` becomes this mode, with the kinds that undo a drop made with
    // it: what was written is erased and what was erased is written.
    void Reverse(DD_DropMode& out) const;
    // `out` becomes this mode, with both kinds derived from the write kind.
    void ReflectWrite(DD_DropMode& out) const;

    bool IsDrop() const { return m_copy || m_move || m_link; }
    void SetTemplateSource(const UT_Id& templateId, const UT_Id& versionId)
    {
        m_templateId = templateId;
        m_templateVersionId = versionId;
        m_templateSource = 1;
    }

    int32_t GetWriteKind() const { return m_writeKind; }
    int32_t GetDrawingMode() const { return m_drawingMode; }
    int32_t GetEraseKind() const { return m_eraseKind; }
    bool IsDrawingTiming() const { return m_drawingTiming; }
    bool IsAutoExtendExposure() const { return m_autoExtendExposure; }
    bool IsKeyFrameMode() const { return m_keyFrameMode; }
    bool IsAllPegFunctions() const { return m_motion && m_scaling && m_rotation && m_skew; }
    bool IsAnyPegFunction() const { return m_velocity || m_motion || m_scaling || m_rotation || m_skew || m_pivotPath; }
};

// The stored mode: 46 bytes in field order, no version branch.
CPersistentStore& operator<<(CPersistentStore& store, const DD_DropMode& mode);
CPersistentStore& operator>>(CPersistentStore& store, DD_DropMode& mode);
