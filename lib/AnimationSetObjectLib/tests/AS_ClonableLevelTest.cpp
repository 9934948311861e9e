#include "AS_TestLevels.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const DB_MemFile& memory)
{
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

} // namespace

TEST(ClonableLevel, ClonesShareDataAndDecorateTheirNamesWhileShared)
{
    auto first = std::make_unique<AS_TestLevel>(new AS_TestDrawingData(UT_String(u"Walk"), 7), 7);
    EXPECT_EQ(first->GetCloneNumber(), 0);
    EXPECT_EQ(first->GetDecoratedLevelName(), UT_String(u"Walk"));
    EXPECT_TRUE(first->IsLastClone());

    std::unique_ptr<AS_ClonableLevel> clone(first->Clone(8, true));
    EXPECT_EQ(clone->GetCloneNumber(), 1);
    EXPECT_EQ(first->GetDecoratedLevelName(), UT_String(u"Walk(0)"));
    EXPECT_EQ(clone->GetDecoratedLevelName(), UT_String(u"Walk(1)"));
    EXPECT_TRUE(first->IsCloneBrotherLevel(clone.get()));
    EXPECT_EQ(clone->GetCommonLevelId(), 7);

    clone->SetLevelName(UT_String(u"Run"));
    EXPECT_EQ(first->GetLevelName(), UT_String(u"Run")) << "the name lives in the shared data";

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
        memory.Reset();
        CPersistentStore in(&memory, false);
        a.reset(in.LoadDynamic());
        b.reset(in.LoadDynamic());
    }
    auto* loadedA = dynamic_cast<AS_TestLevel*>(a.get());
    auto* loadedB = dynamic_cast<AS_TestLevel*>(b.get());
    ASSERT_TRUE(loadedA && loadedB);
    EXPECT_EQ(loadedA->GetCommon(), loadedB->GetCommon());
    EXPECT_EQ(loadedA->GetCommon()->GetRefCount(), 2);
    EXPECT_EQ(loadedB->GetDecoratedLevelName(), UT_String(u"Walk(1)"));

    DB_MemFile again;
    {
        CPersistentStore out(&again, false);
        out.StoreObject(loadedA);
        out.StoreObject(loadedB);
    }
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
            AS_TestLevel written(new AS_TestDrawingData(UT_String(u"W"), c.storedCommonId), 12);
            out.StoreObject(&written);
        }
        memory.Reset();
        CPersistentStore in(&memory, false);
        in.SetFileVersion(c.version);
        std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
        auto* level12 = dynamic_cast<AS_TestLevel*>(read.get());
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
    EXPECT_EQ(data.CreateDrawing()->GetDrawingId(), 1002);
    EXPECT_EQ(data.CreateDrawing()->GetDrawingId(), 1003);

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
    EXPECT_EQ(data.GetDrawing(UT_String(u"a1")), data.GetDrawing(1002));
    EXPECT_EQ(data.GetDrawing(UT_String(u"b")), nullptr);
    EXPECT_EQ(data.GetDrawing(1002)->GetName(), UT_String(u"Walk-A1"));
    EXPECT_EQ(data.InsertDrawing(1002), data.GetDrawing(1002)) << "an existing drawing stays";
}
