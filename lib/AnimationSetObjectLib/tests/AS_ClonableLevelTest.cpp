/*
 * Checks how levels that are clones of each other share one set of common data, how that data is
 * stored and read back, and how drawings are found by id and name. The storage tests write to a
 * memory file, reset it and read it back in the same order, because a later clone only refers to
 * data stored with an earlier one. Where a file version matters, writer and reader are set to the
 * same one. The drawing tests change names in different ways and check after each that look-ups
 * and the next free name still agree with the drawings.
 */
#include "AS_TestLevels.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Returns a copy, so the bytes can still be compared after the memory file has been reset and
// read.
std::vector<uint8_t> Bytes(const DB_MemFile& memory)
{
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

} // namespace

TEST(ClonableLevel, ClonesShareDataAndDecorateTheirNamesWhileShared)
{
    // The first 7 belongs to the shared data and the second to the level. Clones get their own
    // level id but keep the data's 7.
    auto first = std::make_unique<AS_TestLevel>(new AS_TestDrawingData(UT_String(u"Walk"), 7), 7);
    EXPECT_EQ(first->GetCloneNumber(), 0);
    EXPECT_EQ(first->GetDecoratedLevelName(), UT_String(u"Walk"));
    EXPECT_TRUE(first->IsLastClone());

    std::unique_ptr<AS_ClonableLevel> clone(first->Clone(8, true));
    EXPECT_EQ(clone->GetCloneNumber(), 1);
    // The original's shown name changes as well: once two levels share the data, number 0 is
    // written out too.
    EXPECT_EQ(first->GetDecoratedLevelName(), UT_String(u"Walk(0)"));
    EXPECT_EQ(clone->GetDecoratedLevelName(), UT_String(u"Walk(1)"));
    EXPECT_TRUE(first->IsCloneBrotherLevel(clone.get()));
    EXPECT_EQ(clone->GetCommonLevelId(), 7);

    clone->SetLevelName(UT_String(u"Run"));
    EXPECT_EQ(first->GetLevelName(), UT_String(u"Run")) << "the name lives in the shared data";

    // With the clone gone only one level uses the data, so the number disappears from the name
    // again.
    clone.reset();
    EXPECT_EQ(first->GetDecoratedLevelName(), UT_String(u"Run"));
    std::unique_ptr<AS_ClonableLevel> again(first->Clone(9, true));
    EXPECT_EQ(again->GetCloneNumber(), 2) << "clone numbers are never reused";
}

TEST(ClonableLevel, SharedDataIsWrittenOncePerStoreAndFoundAgainOnLoad)
{
    AS_TestLevel first(new AS_TestDrawingData(UT_String(u"Walk"), 7), 7);
    std::unique_ptr<AS_ClonableLevel> clone(first.Clone(8, true));
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, false);
        out.StoreObject(&first);
        out.StoreObject(clone.get());
    }
    const auto written = Bytes(memory);
    std::unique_ptr<CPersistentObjBase> a, b;
    {
        // Reset goes back to the first byte and keeps the contents, which the loads then read.
        memory.Reset();
        CPersistentStore in(&memory, false);
        // Objects must be loaded in the order they were stored, since the second level holds only
        // a reference to data that came with the first.
        a.reset(in.LoadDynamic());
        b.reset(in.LoadDynamic());
    }
    auto* loadedA = dynamic_cast<AS_TestLevel*>(a.get());
    auto* loadedB = dynamic_cast<AS_TestLevel*>(b.get());
    ASSERT_TRUE(loadedA && loadedB);
    // Both loaded levels must point to the same object, counted twice, and not to two equal
    // copies.
    EXPECT_EQ(loadedA->GetCommon(), loadedB->GetCommon());
    EXPECT_EQ(loadedA->GetCommon()->GetRefCount(), 2);
    EXPECT_EQ(loadedB->GetDecoratedLevelName(), UT_String(u"Walk(1)"));

    DB_MemFile again;
    {
        CPersistentStore out(&again, false);
        out.StoreObject(loadedA);
        out.StoreObject(loadedB);
    }
    // Storing the loaded pair again gives the same bytes, so nothing was lost or added by the
    // round trip.
    EXPECT_EQ(Bytes(again), written);
    // The second level ends with a reference to the data: flag 0 and the
    // data's index in the store's table.
    const std::vector<uint8_t> reference {0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 6, written.end()), reference);
}

TEST(ClonableLevel, RecordFieldsFollowTheFileVersion)
{
    AS_TestLevel level(new AS_TestDrawingData(UT_String(u"W"), 3), 3);
    level.SetScenePlanningLock(true);
    // Measures the level's own record at a given file version. The shared data is left out so that
    // only the level's fields can change the length.
    auto size = [&](int32_t version) {
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        out.SetFileVersion(version);
        level.StoreWithoutCommon(out);
        return memory.GetLength();
    };
    EXPECT_EQ(size(56) + 1, size(57)) << "the lock byte joins at 57";

    // Old shared data always takes the reading level's id; later data only
    // when it has none.
    const struct
    {
        int32_t version;
        int32_t storedCommonId;
        int32_t expected;
    } cases[] = {{31, 55, 12}, {51, 55, 55}, {51, -1, 12}};
    for (const auto& c : cases) {
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, false);
            out.SetFileVersion(c.version);
            // The level's own id is 12, so an expected 12 means the stored common id was replaced
            // and an expected 55 that it was kept.
            AS_TestLevel written(new AS_TestDrawingData(UT_String(u"W"), c.storedCommonId), 12);
            out.StoreObject(&written);
        }
        memory.Reset();
        CPersistentStore in(&memory, false);
        // The layout depends on the version, so the reader needs the writer's version before it
        // loads anything.
        in.SetFileVersion(c.version);
        std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
        auto* level12 = dynamic_cast<AS_TestLevel*>(read.get());
        // A failed read is reported and skipped, so the other versions are still tested and the
        // null pointer is not used.
        if (!level12) {
            ADD_FAILURE() << "version " << c.version << ": the level was not read";
            continue;
        }
        EXPECT_EQ(level12->GetCommonLevelId(), c.expected) << "version " << c.version;
        EXPECT_EQ(level12->GetLevelId(), 12) << "version " << c.version;
    }
}

TEST(CommonDrawingLevel, DrawingIdsNamesAndLookups)
{
    AS_TestDrawingData data(UT_String(u"Walk"));
    EXPECT_EQ(data.GetNextDrawingName(), UT_String(u"1"));
    // Ids in new data start at 1002 and go up by one with each drawing.
    EXPECT_EQ(data.CreateDrawing()->GetDrawingId(), 1002);
    EXPECT_EQ(data.CreateDrawing()->GetDrawingId(), 1003);

    // The next name is one more than the largest number that starts a name. "7b" counts as 7 and
    // gives 8, "0012" counts as 12 and gives 13; "x" and "-5" count for nothing, so the result is
    // 1.
    const struct
    {
        std::vector<const char16_t*> names;
        const char16_t* next;
    } cases[] = {
        {{u"1", u"2", u"7b"}, u"8"},
        {{u"0012", u"3"}, u"13"},
        {{u"x"}, u"1"},
        {{u"-5"}, u"1"},
    };
    for (const auto& c : cases) {
        AS_TestDrawingData names(UT_String(u"N"));
        for (const char16_t* name : c.names)
            names.CreateDrawing()->SetNameSuffix(UT_String(name));
        EXPECT_EQ(names.GetNextDrawingName(), UT_String(c.next)) << UT_String(c.names[0]).utf8();
    }

    data.GetDrawing(1002)->SetNameSuffix(UT_String(u"A1"));
    // Looking up by name ignores case and takes the suffix alone, while GetName puts the level's
    // name and a dash before it.
    EXPECT_EQ(data.GetDrawing(UT_String(u"a1")), data.GetDrawing(1002));
    EXPECT_EQ(data.GetDrawing(UT_String(u"b")), nullptr);
    EXPECT_EQ(data.GetDrawing(1002)->GetName(), UT_String(u"Walk-A1"));
    EXPECT_EQ(data.InsertDrawing(1002), data.GetDrawing(1002)) << "an existing drawing stays";
}

// Name look-ups and the next free name go through an index of the names:
// each way the drawings change must keep it in step.
TEST(CommonDrawingLevel, NameLookUpsFollowEveryChangeToTheDrawings)
{
    AS_TestDrawingData data(UT_String(u"Walk"));
    // The drawings get the ids 1002, 1003 and 1004 in this order; "a" and "A" are equal to the
    // look-up.
    for (const char16_t* name : {u"a", u"A", u"5"})
        data.CreateDrawing()->SetNameSuffix(UT_String(name));
    // Turns a name into the id of the drawing found, or -1 if there is none, so a missing drawing
    // can be compared like any other result.
    auto idOf = [&data](const char16_t* name) {
        AS_DopeSheetDrawingObj* drawing = data.GetDrawing(UT_String(name));
        return drawing ? drawing->GetDrawingId() : -1;
    };
    EXPECT_EQ(idOf(u"A"), 1002) << "the first of equal names in id order";
    const std::vector<AS_DopeSheetDrawingObj*> named = data.GetDrawingsNamed(UT_String(u"a"));
    EXPECT_EQ(named, (std::vector<AS_DopeSheetDrawingObj*> {data.GetDrawing(1002), data.GetDrawing(1003)}));
    EXPECT_EQ(data.GetNextDrawingName(), UT_String(u"6"));

    // When 1002 gives up the shared name, 1003 has to take its place as the first match.
    data.GetDrawing(1002)->SetNameSuffix(UT_String(u"b"));
    EXPECT_EQ(idOf(u"a"), 1003);
    EXPECT_EQ(idOf(u"B"), 1002);
    data.DeleteDrawing(1003);
    EXPECT_EQ(idOf(u"a"), -1);

    // Rename and SetNameSuffix both have to update the index. Losing "5" leaves no number and
    // gives 1 again, and "12" then gives 13.
    data.GetDrawing(1004)->Rename(UT_String(u"x"));
    EXPECT_EQ(data.GetNextDrawingName(), UT_String(u"1"));
    data.GetDrawing(1004)->SetNameSuffix(UT_String(u"12"));
    EXPECT_EQ(data.GetNextDrawingName(), UT_String(u"13"));
    data.DeleteDrawing(1004);
    EXPECT_EQ(data.GetNextDrawingName(), UT_String(u"1"));

    // A copy held elsewhere is not the drawing of the data.
    AS_DopeSheetDrawingObj copy(*data.GetDrawing(1002));
    copy.SetNameSuffix(UT_String(u"9"));
    EXPECT_EQ(idOf(u"9"), -1);
    EXPECT_EQ(idOf(u"b"), 1002);

    // A drawing read in replaces the one with its id, name and all.
    DB_MemFile memory;
    {
        AS_TestDrawingData other(UT_String(u"Other"));
        // Inserting an unused id creates a drawing with just that id, so it meets the existing
        // 1002 when it is loaded into the other data.
        other.InsertDrawing(1002)->SetNameSuffix(UT_String(u"7"));
        CPersistentStore out(&memory, false);
        other.StoreDrawing(out, 1002);
    }
    memory.Reset();
    {
        CPersistentStore in(&memory, false);
        EXPECT_EQ(data.LoadDrawing(in), 1002);
    }
    EXPECT_EQ(idOf(u"b"), -1);
    EXPECT_EQ(idOf(u"7"), 1002);
    EXPECT_EQ(data.GetNextDrawingName(), UT_String(u"8"));

    // The whole record read back, and a duplicate's copies, answer the same.
    data.CreateDrawing()->SetNameSuffix(UT_String(u"C"));
    DB_MemFile record;
    {
        CPersistentStore out(&record, false);
        data.Store(out);
    }
    record.Reset();
    AS_TestDrawingData loaded(UT_String(u"Loaded"));
    // This drawing is there to be replaced: after the load neither it nor its name may be found,
    // or the next name would be 41.
    loaded.CreateDrawing()->SetNameSuffix(UT_String(u"40"));
    {
        CPersistentStore in(&record, false);
        loaded.Load(in);
    }
    AS_TestDrawingData duplicate(UT_String(u"Copy"));
    duplicate.CloneDrawings(&data);
    for (AS_TestDrawingData* read : {&loaded, &duplicate}) {
        EXPECT_EQ(read->GetDrawing(UT_String(u"40")), nullptr);
        ASSERT_NE(read->GetDrawing(UT_String(u"c")), nullptr);
        // The drawing got 1005 although 1003 and 1004 were deleted before, so ids are not given
        // out twice, and the copies keep the ids of their source.
        EXPECT_EQ(read->GetDrawing(UT_String(u"c"))->GetDrawingId(), 1005);
        EXPECT_EQ(read->GetNextDrawingName(), UT_String(u"8"));
    }
    duplicate.GetDrawing(1005)->SetNameSuffix(UT_String(u"D"));
    EXPECT_EQ(idOf(u"C"), 1005) << "renaming a duplicate's copy leaves the source alone";
}
