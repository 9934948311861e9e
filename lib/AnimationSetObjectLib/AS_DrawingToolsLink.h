#pragma once

#include "AS_DopeSheetId.h"
#include "GR_DrawingAccess.h"
#include "UT_Node.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class DB_MemFile;
class GR_Color;
class GR_StrokeData;
class GR_VectorDrawingObj;
class UT_Command;
struct GR_Vector2d;

// What the scene model uses of the drawing and selection tools, which live
// above it: the drawing tools install their implementation once at
// start-up. Merging a dropped vector drawing into a level's drawing goes
// through it.
class AS_DrawingToolsLink
{
public:
    // Stroke data by the position of the layer it came from; the holder
    // deletes the data.
    using StrokesByLayer = std::map<UT_NodePosition, std::vector<GR_StrokeData*>>;
    // Colour references of the source, by object, and the copy made for the
    // target. Looked up only, never walked.
    using ColorMap = std::unordered_map<const GR_Color*, UT_SharedPtr<GR_Color>>;

    // A drawing editor's listener that records every edit of the drawing as
    // one undo command.
    class UndoRecorder : public GR_DrawingAccess::GR_Listener
    {
    public:
        // The recorded command, handed over; null when nothing was recorded.
        virtual std::unique_ptr<UT_Command> Retrieve() = 0;
    };

    virtual ~AS_DrawingToolsLink();

    // The strokes of the layers at `layers` (every layer when empty).
    virtual void GetOriginalStrokes(
        const GR_VectorDrawingObj& drawing, const std::vector<UT_NodePosition>& layers, StrokesByLayer& strokes)
        = 0;
    // Moves the strokes by `offset`, giving them copies of their colours,
    // one per source colour across every call that shares `colors`.
    virtual void ApplyOffsetToObjects(const GR_Vector2d& offset, std::vector<GR_StrokeData*>& strokes, ColorMap& colors)
        = 0;
    // A recorder for edits of the drawing whose state before them `before`
    // holds.
    virtual std::unique_ptr<UndoRecorder> CreateUndoListener(DB_MemFile* before, const AS_DopeSheetId& scene, bool flag)
        = 0;
    // Groups the layers at `layers` under a new group node inside `parent`
    // (the root when null).
    virtual void Group(GR_DrawingAccess& access, const std::vector<UT_NodePosition>& layers, UT_Node* parent) = 0;

    // Null until installed; a merge drop is then refused.
    static AS_DrawingToolsLink* Get();
    static void Install(AS_DrawingToolsLink* link);
};

// Releases stroke data that a StrokesByLayer holds.
void AS_DeleteStrokes(AS_DrawingToolsLink::StrokesByLayer& strokes);
