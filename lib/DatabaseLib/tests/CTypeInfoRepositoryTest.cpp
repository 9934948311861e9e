/*
 * Checks the registry that ties a persistent class to a numeric id, an optional name and a
 * factory, so that streams can create or identify objects. Apart from one deliberate late clash,
 * the tests register nothing themselves and rely on static registration objects made elsewhere.
 * They go from ids in a stream, through clashes between registrations, to the fixed id table. The
 * registry is shared by the whole process, so it is not reset between tests.
 */
#include "CTypeInfoRepository.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_MemFile.h"
#include "DB_TestSupport.h"

#include <set>

#include <gtest/gtest.h>

using namespace dbtest;

TEST(ClassRegistry, MemoryStreamRegisteredBeforeMainSurvivesLinking)
{
    // Nothing in this test refers to DB_MemFile's code: only its static
    // registration object in the shared library can answer.
    auto file = MemFileOf(Hex("58 02 0E 00"));
    CPersistentStore store(*file, true);
    // Ids are two bytes, low byte first: 58 02 is 0x0258 = 600, the id of DB_MemFile, and 0E 00 is
    // 14. The lookup consumes its id, so the second call below reads 14 and gets null.
    CPersistentTypeBase* type = CTypeInfoRepository::GetPersistentType(store);
    ASSERT_NE(type, nullptr);
    std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
    auto* memory = dynamic_cast<DB_MemFile*>(object.get());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetLength(), 0u);
    EXPECT_EQ(CTypeInfoRepository::GetPersistentType(store), nullptr) << "id 14 belongs to no class";
}

TEST(ClassRegistry, MarkAndVerifyUseTheMostDerivedClass)
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    TestValue value;
    EXPECT_TRUE(CTypeInfoRepository::MarkInstance(store, &value));
    EXPECT_EQ(Contents(file), U16(kValueId));
    TestUnregistered derived;
    EXPECT_FALSE(CTypeInfoRepository::MarkInstance(store, &derived));
    // The length is still the 2 bytes of the first id, because a failed mark writes nothing.
    EXPECT_EQ(file.GetLength(), 2u);

    auto ids = MemFileOf(Cat({U16(kTreeId), U16(kValueId), U16(kValueId)}));
    CPersistentStore in(*ids, true);
    // A mismatch still consumes its id: this call reads kTreeId and fails, the next reads the
    // first kValueId and matches, and the last reads the second kValueId, which an unregistered
    // class cannot match.
    EXPECT_FALSE(CTypeInfoRepository::VerifyInstance(in, &value));
    EXPECT_TRUE(CTypeInfoRepository::VerifyInstance(in, &value));
    EXPECT_FALSE(CTypeInfoRepository::VerifyInstance(in, &derived));
}

TEST(ClassRegistry, DuplicateRegistrationKeepsTheFirstClass)
{
    // TestDuplicate registered under TestValue's id and name after it.
    std::unique_ptr<CPersistentObjBase> object(CTypeInfoRepository::FindFactory(kValueId)->CreateObject());
    EXPECT_EQ(typeid(*object), typeid(TestValue));
    uint16_t id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindClassIdByName("TestValue", id));
    EXPECT_EQ(id, kValueId);
    // Its own type entry was free, so it was taken.
    ASSERT_TRUE(CTypeInfoRepository::FindClassId(typeid(TestDuplicate), id));
    EXPECT_EQ(id, kValueId);

    static CPersistentType<TestTree> s_late("TestValue");
    ASSERT_TRUE(CTypeInfoRepository::FindClassIdByName("TestValue", id));
    EXPECT_EQ(id, kValueId);
}

TEST(ClassRegistry, ClassWithoutNameIsStillCreatedById)
{
    uint16_t id = 0;
    EXPECT_TRUE(CTypeInfoRepository::FindClassId(typeid(TestHolder), id));
    ASSERT_NE(CTypeInfoRepository::FindFactory(kHolderId), nullptr);
}

TEST(ClassRegistry, IdTableKeepsTheFileFormatIds)
{
    const uint16_t ids[] = {DB_ClassId::CAnimationSetObj, DB_ClassId::AS_MediaLinkLevelObj,
        DB_ClassId::AS_CommonParamGroupLevel, DB_ClassId::DD_DragDataStore, DB_ClassId::DD_DragBmpList,
        DB_ClassId::TB_CatalogRootNode, DB_ClassId::TB_ImageFileNode, DB_ClassId::CM_PaletteList,
        DB_ClassId::CM_ShareTextureData, DB_ClassId::CPenStyle, DB_ClassId::GR_VectorDrawingObj, DB_ClassId::GR_Color,
        DB_ClassId::CSpline, DB_ClassId::CInterpolation, DB_ClassId::PR_UserColorSettings, DB_ClassId::BM_QYRBitmap,
        DB_ClassId::FX_ColorTransform, DB_ClassId::FX_DropShadow, DB_ClassId::DB_MemFile};
    // Literal numbers are compared by position with the constants above, so renumbering a constant
    // fails here.
    const uint16_t expected[]
        = {1, 12, 21, 50, 77, 100, 106, 120, 125, 200, 202, 205, 300, 304, 400, 401, 500, 502, 600};
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(ids[i], expected[i]);
    EXPECT_EQ(DB_ClassName::AS_MediaLinkLevelObj, nullptr);
    EXPECT_STREQ(DB_ClassName::PR_UserColorSettings, "TL_UISettings");
    EXPECT_STREQ(DB_ClassName::GR_VectorDrawingObj, "VectorDrawingObj");
}

TEST(ClassRegistry, TableHoldsSeventySixIdsWithTheGapsUnused)
{
    const std::set<uint16_t> ids(std::begin(DB_ClassId::kAll), std::end(DB_ClassId::kAll));
    EXPECT_EQ(std::size(DB_ClassId::kAll), 76u);
    // A set drops repeats, so equal sizes prove that no two entries of kAll share an id.
    EXPECT_EQ(ids.size(), 76u);
    for (const uint16_t unused : {14, 102, 204})
        EXPECT_EQ(ids.count(unused), 0u);
}
