/*
 * Collects drawing edits into a command the caller retrieves, and stores command trees as a
 * recursive sequence of 32-bit tags. Tag 0 means no command, 1 is followed by a drawing command's
 * data, and 2 or more is the number of children that follow. StoreCommand checks the whole tree
 * before it writes, and Read mirrors Write tag by tag.
 */
#include "DT_Util.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_VectorDrawingCommand.h"
#include "UT_ComplexCommand.h"

namespace DT_Util {

namespace {

// Groups nest no deeper than this in a stored command.
constexpr int kMaxGroupDepth = 64;

// The command as it is stored: a group of one child stands for the child,
// an empty group for none.
const UT_Command* Stored(const UT_Command* command)
{
    // Repeats through nested groups, so a group holding only a group holding one drawing command
    // comes out as that drawing command.
    while (const auto* group = dynamic_cast<const UT_ComplexCommand*>(command)) {
        if (group->GetCommandCount() > 1)
            break;
        command = group->GetCommandCount() == 1 ? group->GetCommand(0) : nullptr;
    }
    return command;
}

bool CanStore(const UT_Command* command, int depth)
{
    command = Stored(command);
    if (!command || dynamic_cast<const DT_VectorDrawingCommand*>(command))
        return true;
    const auto* group = dynamic_cast<const UT_ComplexCommand*>(command);
    // The depth limit matches the one in Read, so a tree accepted here is not refused for depth on
    // loading. Collapsed groups use up no level. The count must fit the signed tag.
    if (!group || depth >= kMaxGroupDepth || group->GetCommandCount() > uint64_t(INT32_MAX))
        return false;
    for (size_t i = 0; i < group->GetCommandCount(); ++i)
        if (!CanStore(group->GetCommand(i), depth + 1))
            return false;
    return true;
}

void Write(CPersistentStore& store, const UT_Command* command)
{
    command = Stored(command);
    if (!command) {
        store << int32_t(0);
    } else if (const auto* drawing = dynamic_cast<const DT_VectorDrawingCommand*>(command)) {
        store << int32_t(1);
        drawing->Store(store);
    } else {
        // CanStore must have accepted the command, as this cast throws for any other type. A group
        // of a drawing command and an empty group is written as 2, 1, the drawing data, 0.
        const auto& group = dynamic_cast<const UT_ComplexCommand&>(*command);
        store << int32_t(group.GetCommandCount());
        for (size_t i = 0; i < group.GetCommandCount(); ++i)
            Write(store, group.GetCommand(i));
    }
}

std::unique_ptr<UT_Command> Read(CPersistentStore& store, int depth)
{
    int32_t tag = 0;
    store >> tag;
    if (tag == 0)
        return nullptr;
    if (tag == 1) {
        auto command = std::make_unique<DT_VectorDrawingCommand>();
        command->Load(store);
        return command;
    }
    // Tag 1 is a drawing command, so a group always has two children or
    // more; each child takes at least its tag.
    if (tag < 0 || depth >= kMaxGroupDepth)
        store.ThrowUnexpectedData();
    // Checked before anything is built: a tag of 1000 needs at least 4000 more bytes, so a damaged
    // count fails early.
    store.RequireRemaining(uint64_t(tag) * 4);
    auto group = std::make_unique<UT_ComplexCommand>();
    for (int32_t i = 0; i < tag; ++i)
        group->AddCommand(Read(store, depth + 1).release());
    return group;
}

} // namespace

UndoListener::UndoListener() = default;

UndoListener::UndoListener(DB_MemFile* toolSelection, const AS_DopeSheetId& scene, bool restoreToolSelection)
    : m_withArguments(true)
    , m_toolSelection(toolSelection)
    , m_scene(scene)
    , m_restoreToolSelection(restoreToolSelection)
{ }

UndoListener::~UndoListener() = default;

void UndoListener::Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    if (!m_command) {
        m_command = m_withArguments
            ? std::make_unique<DT_VectorDrawingCommand>(m_toolSelection.release(), m_scene, m_restoreToolSelection)
            : std::make_unique<DT_VectorDrawingCommand>();
    }
    m_command->AddEvent(drawing, node, event);
}

DT_VectorDrawingCommand* UndoListener::Retrieve()
{
    // The caller owns the result, which is null if no event came. A later event starts a new
    // command without a selection snapshot, since the first command took it.
    return m_command.release();
}

bool StoreCommand(CPersistentStore& store, const UT_Command* command)
{
    if (!CanStore(command, 0))
        return false;
    Write(store, command);
    return true;
}

UT_Command* LoadCommand(CPersistentStore& store)
{
    // The caller owns the result; null is also what a stored empty command gives.
    return Read(store, 0).release();
}

} // namespace DT_Util
