/*
 * Drives an undo/redo manager with commands that write down what happens to them, then compares
 * the record with what the history should hold. A command files its "restore", "exec" and "delete"
 * events and its live id in a CommandLog; running command 7 yields a reverse with id -7, so the
 * sign tells the two apart. The fixture numbers its commands from 1 and labels them by id, which
 * lets a test check the lists through labels and live ids alone. Tables that need a fresh history
 * build their own log and manager for each row, the log first.
 */
#include "UT_UndoRedoManager.h"
#include "UT_ComplexCommand.h"
#include "UT_RecordingCommand.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using pellar::test::CommandLog;
using pellar::test::RecordingCommand;
using Events = std::vector<std::string>;

namespace {

// Equal ids give equal labels, so a test can rebuild the label it expects instead of storing it:
// Label(7) is "step 7".
UT_String Label(int id)
{
    return UT_String(("step " + std::to_string(id)).c_str());
}

// Catches qWarning output while it lives.
class WarningCatcher
{
public:
    // The handler goes in first and the count is zeroed after, so each catcher starts from 0
    // whatever an earlier one counted.
    WarningCatcher()
        : m_previous(qInstallMessageHandler(&Handle))
    {
        s_count = 0;
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    int Count() const { return s_count; }

private:
    // Swallows the message instead of handing it on to m_previous, and counts warnings only; debug
    // or critical output leaves the count as it was.
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString&)
    {
        if (type == QtWarningMsg)
            ++s_count;
    }
    // Static because Qt takes a plain function pointer, which carries no object. Two catchers
    // alive at once would therefore share one count.
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

class UTUndoRedoManager : public testing::Test
{
protected:
    // Files the reverse of an imagined change; returns its id.
    int Add(uint32_t weight = 500, int reversesLeft = RecordingCommand::kUnlimited)
    {
        const int id = m_nextId++;
        // No test deletes what it adds this way: the manager owns the command from here on. With
        // reversesLeft at 0, running it gives no reverse.
        m_manager.AddUndo(new RecordingCommand(m_log, id, weight, reversesLeft), Label(id));
        return id;
    }
    void AddMany(int count, uint32_t weight = 500)
    {
        // Ids run on from the last one used, so AddMany(3) in a fresh fixture files 1, 2 and 3,
        // with 3 the first to be undone.
        for (int i = 0; i < count; ++i)
            Add(weight);
    }
    // Ids of the live commands that are still the original reverses.
    std::vector<int> Kept() const
    {
        std::vector<int> ids;
        // Reverses made by running an entry have negative ids and are left out.
        for (int id : m_log.live)
            if (id > 0)
                ids.push_back(id);
        // Sorting makes the comparison depend on which ids are live, not on the order the log
        // keeps them in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Both ends are included: Range(201, 1002) holds 802 ids.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    CommandLog m_log; // outlives the manager, whose commands write to it
    UT_UndoRedoManager m_manager;
    int m_nextId = 1;
};

} // namespace

TEST_F(UTUndoRedoManager, ExecuteFilesTheReverseAndLeavesTheCommandToTheCaller)
{
    // Lives on the stack, so the manager must neither delete it nor keep it; only its reverse, -7,
    // enters the history.
    RecordingCommand command(m_log, 7);
    EXPECT_TRUE(m_manager.ExecuteCommand(&command, Label(7)));

    EXPECT_EQ(m_manager.GetUndoLabel(), Label(7));
    EXPECT_TRUE(m_log.IsLive(7));
    EXPECT_TRUE(m_log.IsLive(-7));
    // A first execution has no "restore" event, unlike an undo or redo, which restores the context
    // before it runs the entry.
    EXPECT_EQ(m_log.events, (Events {"exec 7"}));
}

TEST_F(UTUndoRedoManager, ExecuteWithoutReverseClearsBothListsAndTheSavedStates)
{
    // After the undo there is something in both lists (1 and 2 to undo, -3 to redo) and both saved
    // states match the present one, so each check below sees a real change.
    AddMany(3);
    m_manager.Undo();
    m_manager.SetAnimationSetUnmodifiedMarker();
    m_manager.SetGlobalTemplatesUnmodifiedMarker();

    RecordingCommand irreversible(m_log, 99, 500, 0);
    EXPECT_FALSE(m_manager.ExecuteCommand(&irreversible, Label(99)));

    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    EXPECT_TRUE(m_manager.IsModified(false));
    EXPECT_TRUE(m_manager.IsModified(true));
    // Only the caller's own command is left: the entries of both lists have been deleted, not just
    // unlinked.
    EXPECT_EQ(m_log.live, std::vector<int> {99});
}

TEST_F(UTUndoRedoManager, CommandThatChangedNothingLeavesTheHistoryAsItWas)
{
    // Reports "nothing changed" on its first run only, then fails for real.
    class Refusing : public UT_Command
    {
    public:
        // ExecuteCommand returns false in both cases, so ChangedNothing() is what separates
        // "nothing happened" from "happened and cannot be undone". The first keeps the history,
        // the second clears it.
        UT_Command* Execute() override { return m_runs++ == 0 ? NothingChanged() : nullptr; }
        int m_runs = 0;
    };
    AddMany(2);
    m_manager.Undo();
    m_manager.SetAnimationSetUnmodifiedMarker();
    m_manager.SetGlobalTemplatesUnmodifiedMarker();

    Refusing refusing;
    EXPECT_FALSE(m_manager.ExecuteCommand(&refusing, Label(98)));
    EXPECT_TRUE(refusing.ChangedNothing());
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(1));
    EXPECT_EQ(m_manager.GetRedoLabel(), Label(2));
    EXPECT_FALSE(m_manager.IsModified(false));

    // The report of an earlier run does not carry over to the next one.
    EXPECT_FALSE(m_manager.ExecuteCommand(&refusing, Label(98)));
    EXPECT_FALSE(refusing.ChangedNothing());
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
}

TEST_F(UTUndoRedoManager, UndoAndRedoRestoreContextRunTheEntryAndKeepItsLabel)
{
    // An empty list gives false and runs nothing, which the empty event log confirms.
    EXPECT_FALSE(m_manager.Undo());
    EXPECT_FALSE(m_manager.Redo());
    EXPECT_TRUE(m_log.events.empty());

    Add();
    Add();
    EXPECT_TRUE(m_manager.Undo());
    // The context has to be restored before the entry runs, and the entry is deleted only once it
    // has given its reverse.
    EXPECT_EQ(m_log.events, (Events {"restore 2", "exec 2", "delete 2"}));
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(1));
    EXPECT_EQ(m_manager.GetRedoLabel(), Label(2));

    m_log.Clear();
    EXPECT_TRUE(m_manager.Redo());
    EXPECT_EQ(m_log.events, (Events {"restore -2", "exec -2", "delete -2"}));
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(2));
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    // With nothing to redo, the label is an empty default string rather than a leftover from the
    // last step.
    EXPECT_EQ(m_manager.GetRedoLabel(), UT_String());
}

TEST_F(UTUndoRedoManager, RecordingAfterUndoEmptiesTheRedoList)
{
    // Two undos leave 1 to undo and -3 and -2 to redo. Adding 4 starts a new branch, so both
    // reverses are deleted and just 1 and 4 stay live.
    AddMany(3);
    m_manager.Undo();
    m_manager.Undo();
    ASSERT_FALSE(m_manager.IsRedoListEmpty());

    Add();
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    EXPECT_EQ(m_log.live, (std::vector<int> {1, 4}));
}

TEST_F(UTUndoRedoManager, UndoWithoutReverseEmptiesTheRedoList)
{
    const int irreversible = Add(500, 0);
    const int later = Add();
    // Takes back the later step, so -2 waits in the redo list when the irreversible entry is
    // undone next.
    m_manager.Undo();
    ASSERT_FALSE(m_manager.IsRedoListEmpty());

    // Returns true because the entry did run, though it gave no reverse. Step 1 can no longer be
    // redone, so redoing step 2, which was built on it, would start from the wrong state; its
    // reverse is dropped too.
    ASSERT_TRUE(m_manager.Undo());
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    EXPECT_FALSE(m_log.IsLive(irreversible));
    EXPECT_FALSE(m_log.IsLive(-later));
}

namespace {

// A reverse that, when run, repairs something and files that repair's own
// reverse with the manager, as a palette does when a drawing comes back.
class FilingCommand : public RecordingCommand
{
public:
    FilingCommand(CommandLog& log, int id, UT_UndoRedoManager& manager, int repairId)
        : RecordingCommand(log, id)
        , m_log(log)
        , m_manager(manager)
        , m_repairId(repairId)
    { }
    // Calls AddUndo while the manager is still inside Undo or Redo, after the reverse has been
    // made but before it is returned. The manager has to join the repair to that reverse instead
    // of treating it as a new user action.
    UT_Command* Execute() override
    {
        UT_Command* reverse = RecordingCommand::Execute();
        m_manager.AddUndo(new RecordingCommand(m_log, m_repairId), UT_String("repair"));
        return reverse;
    }

private:
    CommandLog& m_log;
    UT_UndoRedoManager& m_manager;
    int m_repairId;
};

} // namespace

TEST_F(UTUndoRedoManager, WhatAnUndoFilesGoesWithItAndKeepsTheRedoList)
{
    Add();
    // Takes id 2 from the counter to match Label(2), and 50 marks the repair. Undoing 3 and then 2
    // runs this command with -3 already in the redo list, which an ordinary AddUndo would have
    // emptied.
    m_manager.AddUndo(new FilingCommand(m_log, m_nextId++, m_manager, 50), Label(2));
    Add();
    ASSERT_TRUE(m_manager.Undo());
    ASSERT_TRUE(m_manager.Undo());
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(1)) << "no step of its own";
    EXPECT_EQ(m_manager.GetRedoLabel(), Label(2));

    m_log.Clear();
    ASSERT_TRUE(m_manager.Redo());
    Events runs;
    // Keeps the runs alone, as the restore and delete events are not what this test is about. The
    // rfind from position 0 is a prefix test.
    for (const std::string& event : m_log.events)
        if (event.rfind("exec", 0) == 0)
            runs.push_back(event);
    EXPECT_EQ(runs, (Events {"exec -2", "exec 50"})) << "the entry redone, then the repair taken back";
    EXPECT_EQ(m_manager.GetRedoLabel(), Label(3)) << "the later step is still there";
    ASSERT_TRUE(m_manager.Redo());
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(3));
}

TEST_F(UTUndoRedoManager, ExceptionDuringUndoPassesOnAndReleasesTheEntry)
{
    Add();
    auto* failing = new RecordingCommand(m_log, 2);
    failing->SetThrows();
    m_manager.AddUndo(failing, Label(2));

    // The entry leaves the undo list and is deleted even though its run never finished, and no
    // half-made reverse reaches the redo list. Step 1 is next in line.
    EXPECT_THROW(m_manager.Undo(), std::runtime_error);
    EXPECT_FALSE(m_log.IsLive(2));
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(1));
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
}

TEST_F(UTUndoRedoManager, EntryLimitDropsTheOldestTwoHundredBeforeAddingTo1001)
{
    // 1001 entries still fit. The next addition first drops the 200 oldest and then files its own:
    // 1001 - 200 + 1 = 802 entries, ids 201 to 1002.
    AddMany(1001);
    EXPECT_EQ(Kept(), Range(1, 1001));

    Add();
    EXPECT_EQ(Kept(), Range(201, 1002));
}

TEST_F(UTUndoRedoManager, WeightLimitDropsOldestEntriesUntilMoreThanAFifthIsFreed)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> weights;
        // Clipping works from the oldest end, so the lowest kept id describes the whole result.
        int firstKept;
    };
    // The rows place the bound at 20,000,000 and the amount to free at more than 4,000,000. In the
    // first, the seventh entry makes 21,000,000; dropping one frees 3,000,000, which is too
    // little, and dropping two frees 6,000,000, so 3 is the first kept. In the last, the two old
    // entries free only 2,000,000 together, and the walk stops at the new entry, which is never
    // dropped.
    const Case cases[] = {
        {"seventh of 3,000,000 lifts the total above the bound",
            {3000000, 3000000, 3000000, 3000000, 3000000, 3000000, 3000000}, 3},
        {"total exactly at the bound keeps everything", {4000000, 4000000, 4000000, 4000000, 4000000}, 1},
        {"a fifth exactly is not enough", {4000000, 4000000, 4000000, 4000000, 4000000, 1}, 3},
        {"one entry above a fifth is enough", {4000001, 3000000, 3000000, 3000000, 3000000, 3000000, 1000000}, 2},
        {"an entry above the bound survives its own addition", {25000000}, 1},
        {"walk reaching the end drops every older entry", {1000000, 1000000, 25000000}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the manager so that it is destroyed after it; the commands still write
        // to the log when they are deleted.
        CommandLog log;
        UT_UndoRedoManager manager;
        int id = 0;
        for (uint32_t weight : c.weights) {
            ++id;
            manager.AddUndo(new RecordingCommand(log, id, weight), Label(id));
        }
        std::vector<int> kept = log.live;
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, Range(c.firstKept, id));
    }
}

TEST_F(UTUndoRedoManager, SavedStateMarkersFollowTheHistory)
{
    // a: record  u: undo  r: redo  s: save the animation set  t: save the
    // templates  c: ClearUndoList  x: execute a command without reverse
    // n: record a change whose redo gives no reverse  z: record a change whose
    // undo gives no reverse
    struct Case
    {
        const char* steps;
        // Expected from IsModified(false), which reports unsaved work in either document: "at"
        // gives true for the animation set, and "as" gives true for the templates.
        bool modified;
        // Expected from IsModified(true), which looks at the templates alone, so "at" gives false.
        bool templatesModified;
    };
    // A saved state counts as reached again only by a path that truly leads back to it. "aastuurr"
    // saves at depth 2, undoes to 0 and redoes to 2, so it is unmodified, while "aastuur" stops at
    // 1. In "aaaaastuua" the save at depth 5 lies on a branch that the new record threw away. In
    // "stnur" the undo returns to the save, but the redo gives no reverse and so loses it.
    const Case cases[] = {
        {"", false, false},
        {"a", true, true},
        {"ast", false, false},
        {"at", true, false},
        {"as", true, true},
        {"aastu", true, true},
        {"aastuur", true, true},
        {"aastuurr", false, false},
        {"astau", false, false},
        {"aaaaastuua", true, true},
        {"aaaaastuuauuu", true, true},
        {"astc", true, true},
        {"astcst", false, false},
        {"aastx", true, true},
        {"atszu", false, false},
        {"stnur", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        CommandLog log;
        UT_UndoRedoManager manager;
        // Passed by address and never owned by the manager, so one object serves however many 'x'
        // steps a row has.
        RecordingCommand irreversible(log, 1000, 500, 0);
        int id = 0;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
            case 'a':
            case 'n':
            case 'z':
                ++id;
                // The last argument is how many reverses the chain may still give: 1000 outlasts
                // any row, 1 lets the undo give a reverse but not the redo after it, and 0 denies
                // even the undo.
                manager.AddUndo(new RecordingCommand(log, id, 500,
                                    *step == 'a'       ? 1000
                                        : *step == 'n' ? 1
                                                       : 0),
                    Label(id));
                break;
            case 'u':
                manager.Undo();
                break;
            case 'r':
                manager.Redo();
                break;
            case 's':
                manager.SetAnimationSetUnmodifiedMarker();
                break;
            case 't':
                manager.SetGlobalTemplatesUnmodifiedMarker();
                break;
            case 'c':
                manager.ClearUndoList();
                break;
            case 'x':
                manager.ExecuteCommand(&irreversible, Label(0));
                break;
            }
        }
        EXPECT_EQ(manager.IsModified(false), c.modified);
        EXPECT_EQ(manager.IsModified(true), c.templatesModified);
    }
}

TEST_F(UTUndoRedoManager, ClippingShiftsTheSavedStateWithTheHistory)
{
    AddMany(1001);
    m_manager.SetAnimationSetUnmodifiedMarker();
    m_manager.SetGlobalTemplatesUnmodifiedMarker();
    Add(); // drops 200 entries first; the save now sits at 801
    EXPECT_TRUE(m_manager.IsModified(false));
    // Removes the entry just added: 1001 - 200 = 801 entries remain, the depth to which the save
    // was shifted.
    m_manager.Undo();
    EXPECT_FALSE(m_manager.IsModified(false));

    // Asks for more than the 801 entries left, which empties the list instead of failing.
    m_manager.ClipUndo(900); // the saved state falls off the history
    EXPECT_TRUE(m_manager.IsModified(false));
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
}

TEST_F(UTUndoRedoManager, MarkFilesCollectedCommandsAsOneStep)
{
    Add();
    m_manager.Undo();
    m_manager.OpenUndoMark();
    EXPECT_TRUE(m_manager.IsUndoMarkOpen());
    // Goes to the open group and not to the undo list, so the redo entry from step 1 survives
    // until the close.
    Add();
    Add();
    EXPECT_FALSE(m_manager.IsRedoListEmpty()); // nothing is filed before the close
    m_manager.CloseUndoMark(u"group");
    EXPECT_FALSE(m_manager.IsUndoMarkOpen());
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    EXPECT_EQ(m_manager.GetUndoLabel(), UT_String(u"group"));

    m_log.Clear();
    m_manager.Undo();
    // The group runs its children last first, each one restored right before its own run. They are
    // deleted only after both have run, in the order they were collected.
    EXPECT_EQ(m_log.events, (Events {"restore 3", "exec 3", "restore 2", "exec 2", "delete 2", "delete 3"}));
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_EQ(m_manager.GetRedoLabel(), UT_String(u"group"));
}

TEST_F(UTUndoRedoManager, MarkThatCollectedNothingOrWasCancelledFilesNothing)
{
    Add();
    m_manager.Undo();
    m_manager.OpenUndoMark();
    // A close with nothing collected files no step, so it must not empty the redo list as a filled
    // group would.
    m_manager.CloseUndoMark(u"empty");
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_EQ(m_manager.GetRedoLabel(), Label(1));

    m_manager.OpenUndoMark();
    const int cancelled = Add();
    // Deletes the collected command and drops the group without touching either list.
    m_manager.CancelUndoMark();
    EXPECT_FALSE(m_manager.IsUndoMarkOpen());
    EXPECT_FALSE(m_log.IsLive(cancelled));
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_EQ(m_manager.GetRedoLabel(), Label(1));
}

TEST_F(UTUndoRedoManager, RevertingAMarkRunsWhatItCollectedLastFirstAndFilesNothing)
{
    Add();
    m_manager.OpenUndoMark();
    const int first = Add();
    const int second = Add();
    m_log.Clear();
    // Unlike a cancel, this runs the collected commands, here 3 and then 2, to take their changes
    // back. The reverses they give are not filed anywhere.
    m_manager.RevertUndoMark();
    EXPECT_FALSE(m_manager.IsUndoMarkOpen());
    EXPECT_FALSE(m_log.IsLive(first));
    EXPECT_FALSE(m_log.IsLive(second));
    Events runs;
    for (const std::string& event : m_log.events)
        if (event.rfind("exec ", 0) == 0)
            runs.push_back(event);
    EXPECT_EQ(runs, (Events {"exec " + std::to_string(second), "exec " + std::to_string(first)}));
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(1));
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    // With no mark open, a revert leaves the history alone.
    m_manager.RevertUndoMark();
    EXPECT_EQ(m_manager.GetUndoLabel(), Label(1));
}

TEST_F(UTUndoRedoManager, SecondOpenDiscardsTheFirstGroupWithAWarning)
{
    WarningCatcher warnings;
    m_manager.OpenUndoMark();
    const int discarded = Add();
    m_manager.OpenUndoMark();
    EXPECT_EQ(warnings.Count(), 1);
    EXPECT_FALSE(m_log.IsLive(discarded));

    const int kept = Add();
    m_manager.CloseUndoMark(u"second");
    m_log.Clear();
    // The group holds just the second command; the first was deleted when the mark was opened
    // again and must not show up among the events.
    m_manager.Undo();
    const std::string id = std::to_string(kept);
    EXPECT_EQ(m_log.events, (Events {"restore " + id, "exec " + id, "delete " + id}));
}

TEST_F(UTUndoRedoManager, CommandWithoutReverseInsideAMarkKeepsTheGroupOpen)
{
    m_manager.OpenUndoMark();
    const int collected = Add();
    RecordingCommand irreversible(m_log, 99, 500, 0);
    // Outside a mark this would clear the history. Inside one, the group and what it has collected
    // stay, so the close below still files a step.
    EXPECT_FALSE(m_manager.ExecuteCommand(&irreversible, Label(99)));
    EXPECT_TRUE(m_manager.IsUndoMarkOpen());

    m_manager.CloseUndoMark(u"kept");
    EXPECT_EQ(m_manager.GetUndoLabel(), UT_String(u"kept"));
    EXPECT_TRUE(m_log.IsLive(collected));
}

TEST_F(UTUndoRedoManager, UndoingAGroupWhoseChildrenGiveNoReverseFilesAnEmptyGroup)
{
    m_manager.OpenUndoMark();
    Add(500, 0);
    m_manager.CloseUndoMark(u"group");
    // The child gives no reverse, yet the group's own reverse is filed under the same label, so
    // the step can still move between the two lists.
    ASSERT_TRUE(m_manager.Undo());
    EXPECT_EQ(m_manager.GetRedoLabel(), UT_String(u"group"));
    ASSERT_TRUE(m_manager.Redo());
    EXPECT_EQ(m_manager.GetUndoLabel(), UT_String(u"group"));
}

TEST_F(UTUndoRedoManager, CallsThatCallersNeverMakeAreHarmless)
{
    WarningCatcher warnings;
    m_manager.CloseUndoMark(u"none");
    m_manager.CancelUndoMark();
    // The typed null selects the overload that takes a raw pointer.
    m_manager.AddUndo(static_cast<UT_Command*>(nullptr), u"null");
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_FALSE(m_manager.IsUndoMarkOpen());
    // Asks for at least one warning from the three calls together, without fixing which of them
    // gives it.
    EXPECT_GE(warnings.Count(), 1);
}

TEST_F(UTUndoRedoManager, OwningOverloadTakesTheCommand)
{
    // The temporary pointer dies at the end of this statement, so command 5 is live afterwards
    // only because the manager took it over.
    m_manager.AddUndo(std::make_unique<RecordingCommand>(m_log, 5), u"owned");
    EXPECT_EQ(m_manager.GetUndoLabel(), UT_String(u"owned"));
    EXPECT_TRUE(m_log.IsLive(5));
}

TEST_F(UTUndoRedoManager, ClearAllAndDestructionReleaseEveryCommand)
{
    AddMany(4);
    // Leaves three entries to undo and one to redo, so ClearAll has both lists to empty.
    m_manager.Undo();
    m_manager.ClearAll();
    EXPECT_TRUE(m_manager.IsUndoListEmpty());
    EXPECT_TRUE(m_manager.IsRedoListEmpty());
    EXPECT_TRUE(m_log.live.empty());

    CommandLog log;
    {
        // At the end of this scope the manager holds a command in each place that can own one: the
        // undo list, the redo list and the group of a mark that was never closed.
        UT_UndoRedoManager manager;
        manager.AddUndo(new RecordingCommand(log, 1), u"a");
        manager.AddUndo(new RecordingCommand(log, 2), u"b");
        manager.Undo();
        manager.OpenUndoMark();
        manager.AddUndo(new RecordingCommand(log, 3), u"c");
    }
    EXPECT_TRUE(log.live.empty());
}
