#pragma once

#include "DT_SelectionManipulator.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CGraphicOps;
struct GR_Box2d;
struct UT_Point;

// A four-corner lattice around the selection: dragging its corners or side
// middles bends every selected point by bilinear interpolation between the
// undeformed rectangle and the deformed corners. Corners run 0 (left, top),
// 1 (left, bottom), 2 (right, bottom), 3 (right, top) in device terms.
class DT_SelectableLatticeManipulator : public DT_SelectionManipulator
{
public:
    // 0 none, 2i + 1 corner i, 2i + 2 the middle of the side from corner i to
    // corner (i + 1) mod 4.
    using Manipulator = std::uint32_t;

    struct PickedPoint
    {
        std::uint32_t m_corner = 0;
        bool m_sideMiddle = false;
    };

    DT_SelectableLatticeManipulator() = default;
    ~DT_SelectableLatticeManipulator() override;

    // The untransformed copies of the selection, then the current and the
    // reference lattice (a count each, then x and y of every point).
    bool StoreSelection(
        CPersistentStore& store, const DT_DrawingSelection& selection, DT_ToolContext& context) const override;
    // Resets first; lattices that are not four finite corners each are
    // dropped, counts beyond four are the storage error.
    bool RestoreSelection(CPersistentStore& store, DT_DrawingSelection& selection, DT_ToolContext& context) override;
    GR_Point2d TransformPoint(const GR_Point2d& point) const override;

    // Both lattices become the corners of the selection's enlarged box, taken
    // through device space.
    void Initialize(const CGraphicOps& ops, const DT_DrawingSelection& selection);
    // The same from a model box; an empty box resets.
    void Initialize(const CGraphicOps& ops, const GR_Box2d& box);
    void Reset();
    // Both lattices as read back from a stored record; anything but four
    // finite corners in each resets.
    void SetLattices(const std::vector<GR_Point2d>& reference, const std::vector<GR_Point2d>& current);

    // The handle closer than 7 device pixels, side middles before corners,
    // from corner 3 down; 0 when none.
    Manipulator IsOverAManipulator(const CGraphicOps& ops, const UT_Point& device) const;
    bool Select(Manipulator manipulator);
    void FlushSelection() { m_selected.clear(); }
    // `drag` is the whole vector from the press; false when nothing moved.
    bool MoveSelection(const GR_Vector2d& drag, bool mirror);
    void BackupCurrentLattice() { m_backupLattice = m_currentLattice; }
    void SwapBackupWithCurrentLattice() { std::swap(m_backupLattice, m_currentLattice); }

    // The parameters of the point in the reference lattice: u along corner
    // 0 to 1, v along corner 0 to 3.
    void CalculateVAndU(const GR_Point2d& point, double& v, double& u) const;

    const std::vector<GR_Point2d>& GetCurrentLattice() const { return m_currentLattice; }
    const std::vector<GR_Point2d>& GetReferenceLattice() const { return m_referenceLattice; }
    bool HasSelectedCorners() const { return !m_selected.empty(); }

    static PickedPoint GetPickedPoint(Manipulator manipulator);

    // The sides and the eight handles; nothing in a picking pass.
    void Draw(CGraphicOps& ops) const;
    // The copies as outlines in the tool colour.
    static void DrawStrokes(CGraphicOps& ops, const StrokeDataMap& strokes);

private:
    std::vector<GR_Point2d> m_currentLattice;
    std::vector<GR_Point2d> m_backupLattice;
    std::vector<GR_Point2d> m_referenceLattice;
    // Each selected corner with the part of the drag already applied to it.
    std::map<std::uint32_t, GR_Vector2d> m_selected;
};
