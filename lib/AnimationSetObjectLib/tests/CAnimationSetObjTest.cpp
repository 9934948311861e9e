#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_ClassIds.h"
#include "DB_CurrentScene.h"
#include "DB_FileIO.h"
#include "DB_MemFile.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

namespace {

// Reads the scene of the store it is written through.
class SceneProbe : public CDopeSheetObj
{
public:
    void Store(CPersistentStore& store) const override { m_scene = store.GetDopeSheetId(); }
    mutable int32_t m_scene = -2;
};

} // namespace

TEST(AnimationSetDouble, FileLayerSeesTheCurrentSceneOfTheCurrentSet)
{
    pellar::test::TestTempDir dir;
    SceneProbe probe;
    EXPECT_EQ(DB_GetCurrentSceneId(), -1) << "no project open";
    {
        CAnimationSetObj set;
        auto* scene = new CDopeSheetObj;
        scene->Initialize(3, UT_String("Three"), set.GetMainPaletteList());
        set.AddDopeSheet(scene, -1);
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &set;
        EXPECT_EQ(DB_GetCurrentSceneId(), 3);
        DB_FileIO().StoreFile(dir.path() / "p.kvp", &probe, DB_FileIO::kAnimationSet, nullptr);
        EXPECT_EQ(probe.m_scene, 3);
    }
    EXPECT_EQ(CAnimationSetObj::s_pAS, nullptr);
    EXPECT_EQ(DB_GetCurrentSceneId(), -1);
}

TEST(AnimationSetDouble, IdsStreamAsSigned32BitIntegersAndClassesAreRegistered)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    out << AS_DopeSheetId(2) << DopeSheetLevelId(-1);
    CPersistentStore in(file, true);
    AS_DopeSheetId scene;
    DopeSheetLevelId level(5);
    in >> scene >> level;
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(level, -1);

    uint16_t id = 0;
    CAnimationSetObj set;
    EXPECT_TRUE(CTypeInfoRepository::FindClassId(typeid(set), id));
    EXPECT_EQ(id, DB_ClassId::CAnimationSetObj);
    CDopeSheetObj scene2;
    EXPECT_TRUE(CTypeInfoRepository::FindClassId(typeid(scene2), id));
    EXPECT_EQ(id, DB_ClassId::CDopeSheetObj);
}
