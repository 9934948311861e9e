/*
 * Records node events on vector drawings, reverses them on request, and writes them to or reads
 * them from a store. The public AddEvent turns the drawing into a key, and the private one folds
 * the event into what is already recorded or appends it with the node's stored content. A record's
 * positions hold only for the tree as it stood at that event, so records are reversed newest first
 * and lookups carry positions through the records between. Execute feeds the same private AddEvent
 * of a second command while it changes the drawings, which is how redo comes about. The registered
 * tool managers are shared by all commands.
 */
#include "DT_VectorDrawingCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DT_DrawingToolManager.h"
#include "GR_Utilities.h"
#include "GR_VectorDrawingObj.h"
#include "KVOAppCommandInterface.h"
#include "UT_Node.h"

#include <algorithm>
#include <vector>

namespace {

using Event = DT_VectorDrawingCommand::Event;

// The least bytes one stored record takes: key, kind, two empty positions,
// a null node reference, an empty selection and a cell.
constexpr uint64_t kLeastRecordBytes = 12 + 4 + 4 + 4 + 2;

// Gives a default id when there is no animation set or it has no current scene, so a command can
// also be made with nothing open.
AS_DopeSheetId CurrentSceneId()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId();
}

// Rewinds the stream before handing it out, so a reader starts at the first byte.
UT_SharedPtr<DB_MemFile> StoreNode(const GR_VectorDrawingObj& drawing, const UT_Node& node)
{
    UT_SharedPtr<DB_MemFile> file(new DB_MemFile);
    CPersistentStore store(*file, true);
    drawing.StoreNode(store, node);
    file->ShrinkToFit();
    file->Reset();
    return file;
}

// A node rebuilt from stored content, or an empty node without any.
std::unique_ptr<UT_Node> LoadNode(GR_VectorDrawingObj& drawing, DB_MemFile* stored)
{
    if (!stored)
        return std::make_unique<UT_Node>();
    // Records can share one stored stream, so it is rewound before the read and again afterwards,
    // also when the load throws; the next reader then finds it at its start.
    stored->Reset();
    std::vector<GR_VectorStroke*> rejected;
    std::unique_ptr<UT_Node> node;
    try {
        CPersistentStore store(*stored, true);
        node.reset(drawing.LoadNode(store, rejected));
    } catch (...) {
        stored->Reset();
        throw;
    }
    stored->Reset();
    for (GR_VectorStroke* stroke : rejected)
        delete stroke;
    return node;
}

// Compares addresses, not content, over the frames 0 to the level's maximum range inclusive. The
// first frame exposing the drawing decides, and the id is written only on a match.
bool DrawingMatches(AS_DrawingLevelObj& level, const GR_VectorDrawingObj& drawing, DopeSheetDrawingId& id)
{
    const int last = level.ComputeMaxRange();
    for (int frame = 0; frame <= last; ++frame) {
        AS_DopeSheetDrawingObj* exposed = level.GetDrawing(unsigned(frame));
        if (exposed && exposed->GetLoadedDrawingObj() == &drawing) {
            id = exposed->GetDrawingId();
            return true;
        }
    }
    return false;
}

// Made on first use, so a manager can register whatever the order in which statics are set up. The
// pointers are not owned: a manager must be taken out with WatchSelection before it is destroyed,
// because Execute calls through every entry.
std::vector<DT_DrawingToolManager*>& SelectionHolders()
{
    static std::vector<DT_DrawingToolManager*> holders;
    return holders;
}

} // namespace

void DT_VectorDrawingCommand::WatchSelection(DT_DrawingToolManager* manager, bool watch)
{
    std::vector<DT_DrawingToolManager*>& holders = SelectionHolders();
    // Removing first keeps a manager in the list at most once, even when it is watched twice, and
    // makes the call without watch a plain removal that does no harm for an unknown manager.
    std::erase(holders, manager);
    if (watch)
        holders.push_back(manager);
}

AS_DopeSheetDrawingObj* DT_FindDrawing(const AS_DrawingKey& key, bool vectorOnly)
{
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable().GetDopeSheet();
    // Level ids are only unique within a scene: a record of another scene
    // names nothing here.
    if (!scene || scene->GetId() != key.m_sceneId)
        return nullptr;
    AS_DopeSheetLevelObj* found = scene->GetLevelPtr(key.m_levelId);
    // A deleted level stays findable by id until the next save; its
    // drawings are gone for the user.
    const auto& levels = scene->GetLevelList();
    const bool live = std::any_of(levels.begin(), levels.end(),
        [found](const CDopeSheetObj::LevelListElem& elem) { return elem.m_level == found && !elem.m_removed; });
    if (!found || !live)
        return nullptr;
    auto* level
        = vectorOnly ? dynamic_cast<AS_VectorGraphicLevelObj*>(found) : dynamic_cast<AS_DrawingLevelObj*>(found);
    return level ? level->GetDrawing(DopeSheetDrawingId(key.m_drawingId)) : nullptr;
}

DT_VectorDrawingCommand::DT_VectorDrawingCommand()
    : m_context(CurrentSceneId())
{ }

DT_VectorDrawingCommand::DT_VectorDrawingCommand(
    DB_MemFile* toolSelection, const AS_DopeSheetId& scene, bool restoreToolSelection)
    : m_restoreToolSelection(restoreToolSelection)
    , m_toolSelection(toolSelection)
    , m_context(scene)
{ }

DT_VectorDrawingCommand::~DT_VectorDrawingCommand() = default;

AS_DrawingKey DT_VectorDrawingCommand::GetDrawingId(const GR_VectorDrawingObj& drawing)
{
    AS_DrawingKey key;
    AS_CellIterator& cells = AS_GlobalCellIteratorObservable();
    CDopeSheetObj* scene = cells.GetDopeSheet();
    if (!scene)
        return key;
    DopeSheetDrawingId id = -1;
    // Fills the key only when the level is a vector level that exposes the drawing; otherwise the
    // key stays at its default and the search goes on.
    auto found = [&](AS_DopeSheetLevelObj* level) {
        auto* vector = dynamic_cast<AS_VectorGraphicLevelObj*>(level);
        if (!vector || !DrawingMatches(*vector, drawing, id))
            return false;
        key.m_sceneId = scene->GetId();
        key.m_levelId = vector->GetLevelId();
        key.m_drawingId = id;
        return true;
    };
    AS_DopeSheetLevelObj* current = cells.GetCurrentLevelPtr();
    if (current && found(current))
        return key;
    if (AS_SPCompositionOrder* order = scene->GetSPCompositionOrder()) {
        for (int i = 0; i < order->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
            // The current level has been searched above, so it is passed over here.
            if (level && level != current && found(level))
                return key;
        }
    }
    return key;
}

void DT_VectorDrawingCommand::AddEvent(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    AddEvent(GetDrawingId(drawing), drawing, node, event);
}

// Takes the selection and current cell at the moment of appending. A record that replaces an
// earlier one therefore carries the later moment's selection, though its stored content may be the
// older one.
void DT_VectorDrawingCommand::Append(const AS_DrawingKey& key, const Event& event, UT_SharedPtr<DB_MemFile> stored)
{
    const AS_CellIterator& cells = AS_GlobalCellIteratorObservable();
    m_events.push_back(Info {key, event, std::move(stored), cells.GetAbsoluteSelection(), cells.GetCurrentPos()});
}

void DT_VectorDrawingCommand::AddEvent(
    const AS_DrawingKey& key, const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    // Undoing a creation or a move needs positions only, so these are appended without content and
    // without looking for an earlier record.
    switch (event.m_type) {
    case Event::kMoved:
    case Event::kCreated:
        Append(key, event, nullptr);
        return;
    case Event::kErased:
    case Event::kChanged:
        break;
    }
    const auto earlier = GetPreviousEvent(key, event.m_positions[0]);
    if (earlier == m_events.end()) {
        Append(key, event, StoreNode(drawing, node));
        return;
    }
    // The earlier record already brings the node back as it was.
    if (event.m_type == Event::kChanged)
        return;
    if (earlier->m_event.m_type == Event::kChanged) {
        // The content is taken out before EraseEvent destroys the record that holds it. For
        // example, a node changed from A to B and then erased ends as one erase record holding A,
        // so undo inserts A directly and B is not stored at all.
        UT_SharedPtr<DB_MemFile> before = earlier->m_storedNode;
        EraseEvent(earlier);
        Append(key, event, std::move(before));
        return;
    }
    if (earlier->m_event.m_type == Event::kCreated && drawing.GetLayerAt(event.m_positions[0])) {
        // The layer came and went inside this command.
        EraseEvent(earlier);
        return;
    }
    // Reached when the earlier record is neither a change nor the creation of a layer, for example
    // the creation of a group. Both records stay: undo first inserts the node again, then reverses
    // the earlier event.
    Append(key, event, StoreNode(drawing, node));
}

// Finds the newest record about the node now at the position. It walks from newest to oldest and
// takes the position back through each record of the same drawing, so a node is recognised even if
// others were inserted or erased around it since. Gives the end iterator when there is none.
DT_VectorDrawingCommand::Infos::iterator DT_VectorDrawingCommand::GetPreviousEvent(
    const AS_DrawingKey& key, const UT_NodePosition& position)
{
    UT_NodePosition carried = position;
    for (auto it = m_events.end(); it != m_events.begin();) {
        --it;
        if (!(it->m_key == key))
            continue;
        // A creation names the position after its event, so it is compared before the step back;
        // the other kinds name the position before theirs and are compared after it.
        if (it->m_event.m_type == Event::kCreated && it->m_event.m_positions[0] == carried)
            return it;
        carried = GR_Utilities::TransformBackwardWithEvent(it->m_event, carried);
        // An empty result means the position has no counterpart before this event, so older
        // records cannot concern the node.
        if (carried.empty())
            break;
        if (it->m_event.m_type != Event::kCreated && it->m_event.m_positions[0] == carried)
            return it;
    }
    return m_events.end();
}

// Takes a record out as if its event had never happened, rewriting the later records of the same
// drawing to fit. If a creation at {0, 0} pushed a sibling to {0, 1}, a later change recorded at
// {0, 1} becomes one at {0, 0}.
void DT_VectorDrawingCommand::EraseEvent(Infos::iterator record)
{
    Event removed = record->m_event;
    for (auto later = std::next(record); later != m_events.end(); ++later) {
        if (!(later->m_key == record->m_key))
            continue;
        Event& event = later->m_event;
        event.m_positions[0] = GR_Utilities::TransformBackwardWithEvent(removed, event.m_positions[0]);
        if (event.m_type == Event::kMoved)
            event.m_positions[1] = GR_Utilities::TransformBackwardWithEvent(removed, event.m_positions[1]);
        // The removed event is carried past the record just rewritten, so that its positions fit
        // the tree the next record refers to. This has to come after the rewriting, which needs
        // them as they were before that record.
        removed.m_positions[0] = GR_Utilities::TransformForwardWithEvent(event, removed.m_positions[0]);
        if (removed.m_type == Event::kMoved)
            removed.m_positions[1] = GR_Utilities::TransformForwardWithEvent(event, removed.m_positions[1]);
    }
    m_events.erase(record);
}

UT_Command* DT_VectorDrawingCommand::Execute()
{
    if (m_events.empty())
        return nullptr;

    // Every drawing is found before anything changes: an undo whose level
    // or drawing is gone must not leave the others half reverted.
    std::vector<AS_DopeSheetDrawingObj*> targets;
    // Filled newest first, one entry for each record and not for each drawing, so that an index
    // here matches the same step of the reversing loop below.
    targets.reserve(m_events.size());
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        AS_DopeSheetDrawingObj* drawing = DT_FindDrawing(it->m_key, true);
        if (!drawing)
            return NothingChanged();
        GR_DrawingObj* content = drawing->GetDrawingObj();
        // A drawing not yet loaded passes if it has a creator to load it from; a loaded one must
        // already be a vector drawing.
        if (content ? !dynamic_cast<GR_VectorDrawingObj*>(content) : !drawing->GetCreator())
            return NothingChanged();
        targets.push_back(drawing);
    }
    std::vector<GR_VectorDrawingObj*> drawings;
    drawings.reserve(targets.size());
    for (AS_DopeSheetDrawingObj* drawing : targets) {
        GR_DrawingObj* content = drawing->GetDrawingObj();
        // Loading waits until every record has found its drawing. It can still fail, and then the
        // run ends before a single node has been touched.
        drawings.push_back(dynamic_cast<GR_VectorDrawingObj*>(content ? content : drawing->CreateDrawing()));
        if (!drawings.back())
            return NothingChanged();
    }

    // The drawings change under the painted-zone selections: each is kept
    // as a record and emptied, never left pointing at taken-away strokes.
    for (DT_DrawingToolManager* holder : SelectionHolders())
        holder->ClearSelection(true);

    // Null without an installed application or while another kind of tool manager is current; the
    // drawings are then reversed without any of the tool handling.
    auto* manager = KVOAppCommandInterface::_instance
        ? dynamic_cast<DT_DrawingToolManager*>(KVOAppCommandInterface::_instance->GetCurrentToolManager())
        : nullptr;
    // Taken before the first node changes, so the snapshot belongs to the state of the drawings
    // that the reverse command brings back.
    DB_MemFile* snapshot = m_restoreToolSelection && manager ? StoreCurrentToolSelection(*manager) : nullptr;
    auto reverse = std::make_unique<DT_VectorDrawingCommand>(snapshot, m_context.GetSceneId(), m_restoreToolSelection);

    AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
    size_t index = 0;
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it, ++index) {
        GR_VectorDrawingObj& drawing = *drawings[index];
        const Info& info = *it;
        // Only the newest record's selection and cell are put back. This comes before the node
        // changes because Append reads the iterator, so the records of the reverse command carry
        // this selection too.
        if (index == 0) {
            if (!(cells.GetAbsoluteSelection() == info.m_selection))
                cells.SetAbsoluteSelection(info.m_selection);
            if (!(cells.GetCurrentPos() == info.m_currentPos))
                cells.SetCurrentPos(info.m_currentPos.GetFrame(), info.m_currentPos.GetVisIdx());
        }
        const UT_NodePosition& position = info.m_event.m_positions[0];
        switch (info.m_event.m_type) {
        case Event::kCreated:
            // A position without a node is skipped, and the reverse command gets no record for it.
            if (UT_Node* node = drawing.GetNodeAt(position)) {
                // Recorded before the erase, since AddEvent may have to store the node's content.
                reverse->AddEvent(info.m_key, drawing, *node, Event(Event::kErased, position));
                drawing.Erase(node);
            }
            break;
        case Event::kErased: {
            std::unique_ptr<UT_Node> node = LoadNode(drawing, info.m_storedNode.Get());
            if (drawing.InsertNodeAt(position, *node)) {
                // Once inserted, the node belongs to the drawing and must be released here; when
                // the insertion fails, the pointer deletes it.
                UT_Node* inserted = node.release();
                reverse->AddEvent(info.m_key, drawing, *inserted, Event(Event::kCreated, position));
            }
            break;
        }
        case Event::kChanged:
            if (UT_Node* node = drawing.GetNodeAt(position)) {
                reverse->AddEvent(info.m_key, drawing, *node, Event(Event::kChanged, position));
                std::unique_ptr<UT_Node> before = LoadNode(drawing, info.m_storedNode.Get());
                // The stored node is linked in through the present one, which must still be in the
                // tree for that and is erased only afterwards.
                node->AddBefore(*before.release());
                drawing.Erase(node);
            }
            break;
        case Event::kMoved: {
            const UT_NodePosition& to = info.m_event.m_positions[1];
            UT_Node* node = drawing.GetNodeAt(to);
            if (!node)
                break;
            // The node is detached before it is inserted at its old position. After a move from
            // {0, 0} to {0, 2} it is fetched at {0, 2} and put in at {0, 0}, and the reverse
            // record runs from {0, 2} to {0, 0}.
            node->DetachFromGraph();
            if (!drawing.InsertNodeAt(position, *node)) {
                // Back where it was rather than lost.
                if (!drawing.InsertNodeAt(to, *node))
                    delete node;
                break;
            }
            reverse->AddEvent(info.m_key, drawing, *node, Event(Event::kMoved, to, position));
            break;
        }
        }
    }

    if (manager) {
        manager->ResetCurrentTool();
        cells.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kSelectionChanged, -1});
        // The snapshot is read back last, when the drawings hold their old nodes again and the
        // tool has been reset.
        if (m_toolSelection)
            RestoreCurrentToolSelection(*manager, *m_toolSelection);
    }
    // May hold no records if no node was found; running it then gives null.
    return reverse.release();
}

uint32_t DT_VectorDrawingCommand::GetSize()
{
    uint64_t size = 0;
    for (const Info& info : m_events) {
        size += sizeof(Info);
        if (info.m_storedNode)
            size += info.m_storedNode->GetLength();
    }
    // Summed in 64 bits and capped, so that a total of 2^32 + 10 bytes is reported as the largest
    // value and not as 10.
    return size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

void DT_VectorDrawingCommand::RestoreContext()
{
    m_context.Restore();
}

bool DT_VectorDrawingCommand::Store(CPersistentStore& store) const
{
    store << m_restoreToolSelection << (m_toolSelection != nullptr);
    if (m_toolSelection)
        m_toolSelection->Store(store);
    store << m_context.GetSceneId();
    // The order of the fields here and in the loop is the format that Load reads; a change to one
    // needs the same change in the other.
    store << uint32_t(m_events.size());
    for (const Info& info : m_events) {
        store << info.m_key.m_sceneId << int32_t(info.m_key.m_levelId) << info.m_key.m_drawingId;
        store << uint32_t(info.m_event.m_type) << info.m_event.m_positions[0] << info.m_event.m_positions[1];
        store.StoreRegisteredObj(info.m_storedNode.Get());
        info.m_selection.Store(store);
        info.m_currentPos.Store(store);
    }
    return true;
}

bool DT_VectorDrawingCommand::Load(CPersistentStore& store)
{
    bool restore = false;
    bool hasSelection = false;
    store >> restore >> hasSelection;
    std::unique_ptr<DB_MemFile> selection;
    if (hasSelection) {
        selection = std::make_unique<DB_MemFile>();
        selection->Load(store);
    }
    AS_DopeSheetId scene;
    store >> scene;
    int32_t count = 0;
    store >> count;
    // Store writes the count unsigned; one above the signed 32-bit range reads as negative here
    // and is refused.
    if (count < 0)
        store.ThrowUnexpectedData();
    // A count of 1000 needs at least 26 * 1000 = 26000 further bytes, so an absurd count fails
    // here instead of in the middle of a long loop.
    store.RequireRemaining(uint64_t(count) * kLeastRecordBytes);
    Infos events;
    for (int32_t i = 0; i < count; ++i) {
        Info info;
        int32_t level = -1;
        store >> info.m_key.m_sceneId >> level >> info.m_key.m_drawingId;
        info.m_key.m_levelId = level;
        uint32_t kind = 0;
        store >> kind;
        // Takes kMoved as the highest kind: an event type added after it would be refused until
        // this check is changed.
        if (kind > Event::kMoved)
            store.ThrowUnexpectedData();
        info.m_event.m_type = Event::Type(kind);
        store >> info.m_event.m_positions[0] >> info.m_event.m_positions[1];
        DB_LoadSharedObj(store, info.m_storedNode, false);
        info.m_selection.Load(store);
        info.m_currentPos.Load(store);
        events.push_back(std::move(info));
    }
    // Everything was read into locals, so an error thrown above leaves the members untouched.
    m_restoreToolSelection = restore;
    m_toolSelection = std::move(selection);
    m_context = GUT_CommandContext(scene);
    m_events = std::move(events);
    return true;
}

DB_MemFile* DT_VectorDrawingCommand::StoreCurrentToolSelection(DT_DrawingToolManager& manager)
{
    if (!manager.GetDrawingTool() || !manager.IsCurrentToolManager())
        return nullptr;
    auto file = std::make_unique<DB_MemFile>();
    CPersistentStore store(*file, true);
    manager.StoreSelection(store);
    file->Reset();
    return file.release();
}

void DT_VectorDrawingCommand::RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& toolSelection)
{
    if (!manager.GetDrawingTool() || !manager.IsCurrentToolManager())
        return;
    toolSelection.Reset();
    {
        // The inner scope ends the store before the stream is rewound for the next reading.
        CPersistentStore store(toolSelection, true);
        manager.RestoreSelection(store);
    }
    toolSelection.Reset();
}
