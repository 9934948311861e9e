#pragma once

#include "DT_DrawingSelection.h"
#include "GR_Matrix2x3.h"
#include "UT_Node.h"
#include "UT_String.h"

#include <set>

class DT_Selection;
class DT_VectorToolContext;
class GR_DrawingAccess;
class UT_Node;

// The selection operations on the current vector drawing: transforming the
// selected parts, merging them, grouping and ungrouping, and changing their
// stacking order. Each works on a copy of the drawing selection, is one undo
// step of the context and leaves the selection holding the result, backed
// up. An empty selection, a locked drawing or a context without a vector
// drawing changes nothing and records nothing.
class DT_SelectionUtil
{
public:
    DT_SelectionUtil() = delete;

    // `m` about the centre of the selection's bounding box.
    static GR_Matrix2x3 BuildSelectionTransformationMatrix(DT_Selection& selection, const GR_Matrix2x3& m);
    // The selected parts moved by the matrix into new layers just above
    // their sources (copied when `move` is false), text layers included. A
    // singular or non-finite matrix changes nothing.
    static void TransformSelection(DT_VectorToolContext& context, DT_Selection& selection, const GR_Matrix2x3& matrix,
        bool move, const UT_String& label);

    // Into one layer just above the front-most selected object.
    static void MergeSelectionIntoOneLayer(DT_VectorToolContext& context, DT_Selection& selection);
    // Into as few layers as the stacking allows, on top of the drawing.
    static void MergeSelectionIntoNLayer(DT_VectorToolContext& context, DT_Selection& selection);

    // The grouping step without undo bracket; `node` is not used. False
    // with fewer than two primary objects.
    static bool Group(GR_DrawingAccess& access, DT_DrawingSelection& selection, UT_Node* node);
    static bool Group(DT_VectorToolContext& context, DT_Selection& selection);
    // Dissolves one level of grouping; false without a grouped layer.
    static bool Ungroup(DT_VectorToolContext& context, DT_Selection& selection);

    static void SendToFront(DT_VectorToolContext& context, DT_Selection& selection);
    static void SendToBack(DT_VectorToolContext& context, DT_Selection& selection);
    static void UpOneLayer(DT_VectorToolContext& context, DT_Selection& selection);
    static void DownOneLayer(DT_VectorToolContext& context, DT_Selection& selection);
};

// The top-level positions of the selected layers (text layers left out);
// the set is cleared first.
void Sg_GetAllPrimaryPositions(std::set<UT_NodePosition>& positions, const DT_DrawingSelection& selection);
