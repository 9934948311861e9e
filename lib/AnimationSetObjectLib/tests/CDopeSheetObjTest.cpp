/*
 * Tests a scene's levels and its stored record: default levels, unique names, removal, cloning,
 * the search for levels that share data, and loading across file versions. The storage tests write
 * through a memory file and read it back with a second store, which must have the same version and
 * self-contained flag as the first. Malformed records are written by hand, field by field, and
 * must end in the storage error. The tests lean on level ids being handed out from 2001 upwards in
 * the order of the requests.
 */
#include "CDopeSheetObj.h"
#include "AS_BitmapLevelObj.h"
#include "AS_CameraLevelObj.h"
#include "AS_DSCompositionOrder.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestDoubles.h"
#include "AS_TestLevels.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The scene gets no palette list and has no levels yet, so the first id its counter gives out is
// 2001.
std::unique_ptr<CDopeSheetObj> NewScene(int32_t id = 1)
{
    auto scene = std::make_unique<CDopeSheetObj>();
    scene->Initialize(id, UT_String("Scene"), nullptr);
    return scene;
}

// Writes with a store of the version and reads back with one of the same.
std::unique_ptr<CDopeSheetObj> RoundTrip(const CDopeSheetObj& scene, int32_t version, bool selfContained = true)
{
    DB_MemFile file;
    CPersistentStore out(file, selfContained);
    out.SetFileVersion(version);
    scene.Store(out);
    CPersistentStore in(file, selfContained);
    in.SetFileVersion(version);
    auto again = std::make_unique<CDopeSheetObj>();
    again->Load(in);
    // Bytes left over would mean that Load read less than Store wrote, so a field handled on one
    // side only at this version shows up here.
    EXPECT_EQ(file.Remaining(), 0u) << "version " << version;
    return again;
}

// The callback receives a store already set to the version, so it can write an old layout by hand.
// The load must fail with DB_Exception; another type of exception fails the test too.
void ExpectStorageError(const std::function<void(CPersistentStore&)>& write, const char* what, int32_t version = 58)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    out.SetFileVersion(version);
    write(out);
    CPersistentStore in(file, true);
    in.SetFileVersion(version);
    CDopeSheetObj scene;
    EXPECT_THROW(scene.Load(in), DB_Exception) << what;
}

// A clonable level whose clone fails.
class UnclonableLevel : public AS_TestLevel
{
public:
    using AS_TestLevel::AS_TestLevel;
    // IsClonable still answers true, as inherited, so a caller gets as far as this call and has to
    // cope with the null.
    AS_ClonableLevel* Clone(const DopeSheetLevelId&, bool) override { return nullptr; }
};

// A product that asks every scene for `images` bitmap levels and `drawings`
// drawing levels; installed while it lives.
class LevelsConfig : public UT_Config
{
public:
    LevelsConfig(int32_t images, int32_t drawings)
        : m_images(images)
        , m_drawings(drawings)
    { }
    UT_String BuildProductName() const override { return UT_String(u"Test"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Test"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/test"); }

protected:
    void OverwriteConfigs() override
    {
        SetConfig(UT_ConfigKey::kNewSceneImageLevels, m_images);
        SetConfig(UT_ConfigKey::kNewSceneDrawingLevels, m_drawings);
        CheckConfigs();
    }

private:
    int32_t m_images, m_drawings;
};

struct InstalledConfig
{
    // The config must be registered before a scene is asked for default levels. The destructor
    // registers null, so tests that run later do not see these counts.
    InstalledConfig(int32_t images, int32_t drawings) { UT_Config::Register(new LevelsConfig(images, drawings)); }
    ~InstalledConfig() { UT_Config::Register(nullptr); }
};

// Each level of the tree in index order: "B name" for a bitmap level, "V
// name/element type" for a vector drawing level.
std::vector<std::string> TreeLevels(const CDopeSheetObj& scene)
{
    std::vector<std::string> levels;
    const AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    // Index 0 is the top of the tree, so the strings run from top to bottom. A level of some other
    // kind is listed with a question mark instead of being skipped, which makes an unexpected
    // level fail the comparison.
    for (int i = 0; i < order->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
        const std::string name = level->GetLevelName().utf8();
        if (const auto* vector = dynamic_cast<const AS_VectorGraphicLevelObj*>(level))
            levels.push_back("V " + name + "/" + std::to_string(vector->GetElementType()));
        else if (dynamic_cast<const AS_BitmapLevelObj*>(level))
            levels.push_back("B " + name);
        else
            levels.push_back("? " + name);
    }
    return levels;
}

} // namespace

// The camera is made first and takes id 2001, which leaves 2002 for the foreground. The default
// camera is held apart from the level list and the tree, so both have a size of 1, yet FindCamera
// still reaches it by id.
TEST(Scene, NewSceneGetsCameraThenForeground)
{
    auto scene = NewScene();
    scene->AddDefaultLevelsForNewScene(640, 480);
    ASSERT_TRUE(scene->GetDefaultCamera());
    EXPECT_EQ(scene->GetDefaultCamera()->GetLevelId(), 2001);
    EXPECT_EQ(scene->GetCurrentCamera(), scene->GetDefaultCamera());
    EXPECT_EQ(scene->GetDefaultCamera()->GetWidth(), 640.0);
    auto* foreground = dynamic_cast<AS_VectorGraphicLevelObj*>(scene->GetLevelPtr(DopeSheetLevelId(2002)));
    ASSERT_TRUE(foreground);
    EXPECT_EQ(foreground->GetLevelName(), UT_String("Foreground"));
    EXPECT_EQ(foreground->GetElementType(), 2);
    EXPECT_EQ(scene->GetNumberOfLevel(), 1) << "the default camera is not in the level list";
    EXPECT_EQ(scene->GetSPCompositionOrder()->GetSize(), 1);
    EXPECT_EQ(scene->FindCamera(2001), scene->GetDefaultCamera());

    // The foreground from the first call already meets the demand for a drawing level, so this
    // call must change nothing.
    scene->AddDefaultLevels(640, 480);
    EXPECT_EQ(scene->GetNumberOfLevel(), 1) << "a scene with a drawing level gets no other";
}

// The product's bitmap levels are added first and count as drawing levels;
// vector drawing levels make up the rest, each after the one before it in
// the tree, the last of element type 2.
TEST(Scene, DefaultLevelsAddTheProductsImageLevelsThenDrawingLevels)
{
    struct Row
    {
        int32_t images, drawings;
        std::vector<std::string> tree;
    };
    // With 1 image and 2 drawings, the image counts as the first drawing level and one vector
    // level is left to add; being the last, it gets element type 2. With 2 images and 1 drawing
    // the demand is already exceeded, so no vector level follows. The expected lists run from the
    // top of the tree down.
    const Row rows[] = {
        {0, 1, {"V Foreground/2"}},
        {1, 1, {"B Image"}},
        {2, 1, {"B Image", "B Image"}},
        {1, 2, {"B Image", "V Background/2"}},
        {0, 0, {}},
    };
    for (const Row& row : rows) {
        const std::string what = std::to_string(row.images) + " images, " + std::to_string(row.drawings) + " drawings";
        // Declared inside the loop so that each row's counts are in force before its scene is
        // filled and are taken out before the next row installs its own.
        InstalledConfig config(row.images, row.drawings);
        auto scene = NewScene();
        scene->AddDefaultLevelsForNewScene(640, 480);
        EXPECT_EQ(TreeLevels(*scene), row.tree) << what;
        EXPECT_EQ(scene->GetDefaultCamera()->GetLevelId(), 2001) << what;
        // The default camera holds 2001, so the added levels start at 2002: the row with 1 image
        // and 2 drawings uses 2002 and 2003.
        for (int i = 0; i < int(row.tree.size()); ++i)
            EXPECT_TRUE(scene->IsLevelIdExist(DopeSheetLevelId(2002 + i))) << what << ": ids count on";

        scene->AddDefaultLevels(640, 480);
        EXPECT_EQ(TreeLevels(*scene), row.tree) << what << ": a scene that has them gets no more";
    }

    // The sketch already fills the demand for one drawing level, but the demand for an image level
    // is met separately, so one is added above it. The sketch keeps its element type 0; existing
    // levels are not turned into type 2.
    InstalledConfig config(1, 1);
    auto scene = NewScene();
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Sketch"), scene->GetNextLevelId()));
    scene->AddDefaultLevels(640, 480);
    EXPECT_EQ(TreeLevels(*scene), (std::vector<std::string> {"B Image", "V Sketch/0"}))
        << "an image level even beside a drawing level, and no other drawing level";
}

TEST(Scene, UniqueLevelNamesIgnoreCaseAndCountOnFromATrailingNumber)
{
    struct Row
    {
        std::vector<const char*> used;
        const char* asked;
        const char* expected;
    };
    // A free name comes back unchanged. A taken one without a number gets 2, then 3 if that is
    // taken too. A trailing number is counted on from, so Camera 3 gives Camera 4, but a trailing
    // 0 does not count as a number and Camera 0 becomes Camera 0 2. For walk 12, both 12 and 13
    // are taken in another case, so the result is 14, in the spelling asked for.
    const Row rows[] = {
        {{}, "Camera", "Camera"},
        {{"Camera"}, "Camera", "Camera 2"},
        {{"camera", "Camera 2"}, "Camera", "Camera 3"},
        {{"Camera 3"}, "Camera 3", "Camera 4"},
        {{"Camera 0"}, "Camera 0", "Camera 0 2"},
        {{"Walk 12", "Walk 13"}, "walk 12", "walk 14"},
    };
    for (const Row& row : rows) {
        auto scene = NewScene();
        // The ids only have to differ, because adding a level under an id already in use replaces
        // the earlier level.
        int32_t id = 3000;
        for (const char* name : row.used)
            scene->AddLevel(new TestLevel(id++, kPegLevel, UT_String(name)));
        EXPECT_EQ(scene->UniqLevelName(UT_String(row.asked)), UT_String(row.expected)) << row.asked;
    }
}

TEST(Scene, RemovedLevelsStayUntilAProjectStore)
{
    auto scene = NewScene();
    auto* kept = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Kept"), 2001);
    auto* gone = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Gone"), 2002);
    scene->AddLevel(kept);
    scene->AddLevel(gone);
    // Deleting takes the level out of the tree at once but leaves it in the level list, so its id
    // cannot be given to another level and the count stays at 2.
    scene->DeleteLevel(2002, false);
    EXPECT_TRUE(scene->IsLevelIdExist(2002)) << "the id stays taken";
    EXPECT_FALSE(scene->CheckLevelName(UT_String("gone"))) << "name checks skip removed levels";
    EXPECT_EQ(scene->GetSPCompositionOrder()->GetIdxFromLevelId(2002), -1);
    EXPECT_EQ(scene->GetNumberOfLevel(), 2);

    DB_MemFile memory;
    CPersistentStore copy(memory, true);
    scene->Store(copy);
    EXPECT_EQ(scene->GetNumberOfLevel(), 2) << "a self-contained store keeps removed levels";

    DB_MemFile project;
    // The false flag makes this a project store. Writing through it drops the removed levels from
    // the scene in memory as well, so the count falls from 2 to 1 and id 2002 becomes free.
    CPersistentStore file(project, false);
    scene->Store(file);
    EXPECT_EQ(scene->GetNumberOfLevel(), 1);
    EXPECT_FALSE(scene->IsLevelIdExist(2002));
    EXPECT_EQ(scene->GetLevelPtr(DopeSheetLevelId(2001)), kept);

    // Adding a mapped id again replaces the level in its place.
    auto* back = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Back"), 2001);
    // The count stays at 1 because the id is already mapped. The pointer held in kept no longer
    // stands for a level of the scene after this.
    scene->AddLevel(back);
    EXPECT_EQ(scene->GetLevelPtr(DopeSheetLevelId(2001)), back);
    EXPECT_EQ(scene->GetNumberOfLevel(), 1);
}

TEST(Scene, TheLastDrawingLevelCannotGoWhileAPegStays)
{
    auto scene = NewScene();
    scene->AddLevel(new TestLevel(2001, kVectorDrawingLevel, UT_String("Ink")));
    scene->AddLevel(new TestLevel(2002, kPegLevel, UT_String("Peg")));
    // Removing 2001 would leave just the peg, so it is refused, while removing 2002 leaves the
    // drawing. Once sound 2003 is there, 2001 may go, because a level other than a peg remains.
    // Removing both together is refused again, so the list has to be judged as a whole and not id
    // by id.
    EXPECT_FALSE(scene->CanDeleteLevelList({2001}));
    EXPECT_TRUE(scene->CanDeleteLevelList({2002}));
    scene->AddLevel(new TestLevel(2003, kSoundLevel, UT_String("Voice")));
    EXPECT_TRUE(scene->CanDeleteLevelList({2001}));
    EXPECT_FALSE(scene->CanDeleteLevelList({2001, 2003}));
}

TEST(Scene, RecordAcrossVersions)
{
    auto scene = NewScene(4);
    scene->AddDefaultLevelsForNewScene(640, 480);
    scene->GetLevelPtr(DopeSheetLevelId(2002))->SetScenePlanningLock(true);
    // The ids so far are 2001 for the default camera and 2002 for the foreground, so this camera
    // gets 2003. Unlike the default camera it is added to the level list and the tree, which makes
    // both sizes 2 in the checks below.
    auto* camera = AS_CameraLevelObj::BuildCamera(UT_String("Camera"), scene->GetNextLevelId(), 1, 640, 480);
    scene->AddLevel(camera);
    scene->SetCurrentCamera(camera);
    struct Row
    {
        int32_t version;
        bool lock;
    };
    // The scene planning lock is part of the record from version 57 on; older versions lose it and
    // the level loads unlocked. Versions 53 and 52 lie on either side of the change from a list of
    // two orders to a single level tree.
    for (const Row row :
        {Row {58, true}, Row {57, true}, Row {56, false}, Row {53, false}, Row {52, false}, Row {51, false}}) {
        auto again = RoundTrip(*scene, row.version);
        ASSERT_TRUE(again) << row.version;
        EXPECT_EQ(again->GetId(), 4) << row.version;
        EXPECT_EQ(again->GetName(), UT_String("Scene")) << row.version;
        EXPECT_EQ(again->GetNumberOfLevel(), 2) << row.version;
        // The loaded scene has its own level objects, so its current camera is compared with the
        // level found under the same id and not with the camera pointer of the source scene.
        EXPECT_EQ(again->GetCurrentCamera(), again->GetLevelPtr(camera->GetLevelId())) << row.version;
        EXPECT_EQ(again->GetSPCompositionOrder()->GetSize(), 2) << "the level tree at " << row.version;
        EXPECT_EQ(again->GetLevelPtr(DopeSheetLevelId(2002))->IsScenePlanningLocked(), row.lock) << row.version;
        EXPECT_EQ(again->GetBackgroundColor(), VS_RGBA(255, 255, 255, 255)) << row.version;
        EXPECT_TRUE(again->IsVisible()) << row.version;
        // The call itself moves the counter on. It comes before both stores below, so they write
        // the same counter value.
        EXPECT_EQ(again->GetNextLevelId(), 2004) << "the id counter at " << row.version;

        // Written again at its version, it gives the same bytes. Loading
        // settles an element's loop into its fixed-length form once, so the
        // comparison starts from a scene read back.
        DB_MemFile first, second;
        CPersistentStore a(first, true), b(second, true);
        a.SetFileVersion(row.version);
        b.SetFileVersion(row.version);
        again->Store(a);
        auto reread = RoundTrip(*again, row.version);
        reread->Store(b);
        // Must stop the test when the lengths differ, because the comparison below reads the first
        // file's length from both buffers.
        ASSERT_EQ(first.GetLength(), second.GetLength()) << row.version;
        EXPECT_EQ(std::memcmp(first.GetBuffer(), second.GetBuffer(), first.GetLength()), 0) << row.version;
    }
}

TEST(Scene, BackgroundAndVisibilityFollowTheirVersions)
{
    // A scene record with a blue-ish background and the scene hidden.
    // Texts of such old records are 8-bit: a byte count, then the bytes.
    auto write = [](CPersistentStore& out) {
        // No levels, scene id 1, then a name of one byte. Writing the name by hand keeps it in the
        // old 8-bit form.
        out << int32_t(0) << AS_DopeSheetId(1) << uint32_t(1) << uint8_t('S');
        // The second and third bytes change places on loading: 10, 30, 20, 40 must come back as
        // VS_RGBA(10, 20, 30, 40).
        if (out.GetFileVersion() >= 38)
            out << uint8_t(10) << uint8_t(30) << uint8_t(20) << uint8_t(40);
        if (out.GetFileVersion() >= 29)
            out << false;
        AS_SPCompositionOrder order;
        // From version 53 the record holds the level tree alone. Before that comes a count of 2
        // and then two orders, the sheet's first and the level tree second.
        if (out.GetFileVersion() >= 53) {
            out.StoreObject(&order);
        } else {
            AS_DSCompositionOrder sheet;
            out << int32_t(2);
            out.StoreObject(&sheet);
            out.StoreObject(&order);
        }
        out << int32_t(2000) << DopeSheetLevelId(-1);
    };
    struct Row
    {
        int32_t version;
        VS_RGBA background;
        bool visible;
    };
    // Version 38 is the first with a background and 29 the first with the visible flag. At 37 the
    // background falls back to opaque white while the scene is still hidden; at 28 the flag is
    // missing too, so the scene counts as visible even though it was meant to be hidden.
    for (const Row& row : {Row {38, VS_RGBA(10, 20, 30, 40), false}, Row {37, VS_RGBA(255, 255, 255, 255), false},
             Row {29, VS_RGBA(255, 255, 255, 255), false}, Row {28, VS_RGBA(255, 255, 255, 255), true}}) {
        DB_MemFile file;
        CPersistentStore out(file, true);
        out.SetFileVersion(row.version);
        write(out);
        CPersistentStore in(file, true);
        in.SetFileVersion(row.version);
        CDopeSheetObj scene;
        scene.Load(in);
        EXPECT_EQ(scene.GetBackgroundColor(), row.background) << "version " << row.version;
        EXPECT_EQ(scene.IsVisible(), row.visible) << "version " << row.version;
        EXPECT_TRUE(scene.GetSPCompositionOrder()) << "version " << row.version;
        EXPECT_EQ(scene.GetName(), UT_String("S")) << "version " << row.version;
    }
}

TEST(Scene, HostileRecordsGiveTheStorageError)
{
    // Writes what follows the level list in a current record. A caller must write the count and
    // the levels first, and can pass an order of the wrong class or content to spoil just that
    // part.
    auto tail = [](CPersistentStore& out, const AS_CompositionOrder* order) {
        out << AS_DopeSheetId(1) << UT_String("S") << VS_RGBA(255, 255, 255, 255) << true;
        out.StoreObject(order);
        out << int32_t(2000) << DopeSheetLevelId(-1);
    };
    ExpectStorageError(
        [&](CPersistentStore& out) {
            // A tree is an object of a known class that can be stored and loaded, so only the
            // check that a list entry really is a level can reject this record.
            AS_SPCompositionOrder intruder;
            out << int32_t(1);
            out.StoreObject(&intruder);
            AS_SPCompositionOrder order;
            tail(out, &order);
        },
        "another class in the level list");
    ExpectStorageError(
        [&](CPersistentStore& out) {
            out << int32_t(0);
            AS_SPCompositionOrder order;
            // The level list is empty, so node 2001 has no level to refer to. The node itself is
            // well formed.
            order.AddLevel(2001, true);
            tail(out, &order);
        },
        "a tree node naming no level");
    ExpectStorageError(
        [&](CPersistentStore& out) {
            out << int32_t(0);
            // A sheet order stands where the level tree belongs. It is also a composition order,
            // so the load has to check for the exact kind of order.
            AS_DSCompositionOrder order;
            tail(out, &order);
        },
        "no level tree");
    // The count is the whole record, so not even one level follows it. The load must report this
    // as a storage error.
    ExpectStorageError([&](CPersistentStore& out) { out << int32_t(0x7fffffff); }, "a count past the bytes left");
    ExpectStorageError(
        [&](CPersistentStore& out) {
            out << int32_t(0) << AS_DopeSheetId(1) << UT_String("S") << true;
            AS_SPCompositionOrder order;
            out << int32_t(1);
            out.StoreObject(&order);
            out << int32_t(2000) << DopeSheetLevelId(-1);
        },
        "an old order vector with one entry", 52);
    ExpectStorageError(
        [&](CPersistentStore& out) {
            // Both list entries carry id 2001, and a scene can map an id to one level only. The
            // level is never handed to a scene, so the test deletes it itself once both entries
            // are written.
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 2001);
            out << int32_t(2);
            out.StoreObject(level);
            out.StoreObject(level);
            delete level;
            AS_SPCompositionOrder order;
            tail(out, &order);
        },
        "two levels under one id");
}

TEST(LevelTree, MalformedDepthsGiveTheStorageError)
{
    struct Row
    {
        std::vector<int32_t> depths;
        bool good;
    };
    // The first node must have depth 1, and a node may be at most one deeper than the node before
    // it. Going back up may skip depths, as from 3 to 1 in the good row, but never above depth 1.
    // So 1 followed by 3 fails for the missing 2, and 0 or -5 fails for lying above the root
    // depth.
    const Row rows[] = {
        {{}, true},
        {{1, 2, 3, 1, 2}, true},
        {{2}, false},
        {{1, 3}, false},
        {{1, 0}, false},
        {{1, -5}, false},
    };
    for (const Row& row : rows) {
        DB_MemFile file;
        CPersistentStore out(file, true);
        out << static_cast<int32_t>(row.depths.size());
        int32_t id = 2001;
        for (int32_t depth : row.depths)
            out << id++ << true << depth << false << true << true;
        CPersistentStore in(file, true);
        // The tree is loaded without a scene, so its nodes need no matching levels and the depths
        // alone decide the outcome.
        AS_SPCompositionOrder order;
        if (row.good)
            EXPECT_NO_THROW(order.Load(in)) << ::testing::PrintToString(row.depths);
        else
            EXPECT_THROW(order.Load(in), DB_Exception) << ::testing::PrintToString(row.depths);
    }
}

TEST(Scene, CloneLevelAddsACloneUnderTheCounterOrTheGivenId)
{
    auto scene = NewScene();
    // Each call moves the counter on, so the three levels get 2001, 2002 and 2003, and the next
    // free id is 2004.
    const DopeSheetLevelId walk = scene->GetNextLevelId();
    scene->AddLevel(new AS_TestLevel(new AS_CommonLevel(UT_String(u"Walk"), walk), walk, kSoundLevel));
    const DopeSheetLevelId failing = scene->GetNextLevelId();
    scene->AddLevel(new UnclonableLevel(new AS_CommonLevel(UT_String(u"Stuck"), failing), failing));
    scene->AddLevel(new TestLevel(scene->GetNextLevelId(), kVectorDrawingLevel, UT_String("Plain")));
    ASSERT_EQ(walk, 2001);

    // An id of -1 asks for the next one from the counter; another value is used as the clone's id
    // as it stands.
    const DopeSheetLevelId clone = scene->CloneLevel(walk, -1, true);
    EXPECT_EQ(clone, 2004) << "the counter gives the id";
    auto* added = dynamic_cast<AS_TestLevel*>(scene->GetLevelPtr(clone));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetLevelId(), 2004);
    EXPECT_EQ(added->GetLevelType(), kSoundLevel);
    EXPECT_EQ(added->GetCommonLevelId(), scene->GetLevelPtr(walk)->GetCommonLevelId()) << "shares the data";
    EXPECT_EQ(added->GetDecoratedLevelName(), UT_String(u"Walk(1)"));
    EXPECT_EQ(scene->GetSPCompositionOrder()->GetIdxFromLevelId(clone), 0) << "on top of the tree";
    EXPECT_EQ(scene->GetNumberOfLevel(), 4);

    // The first clone took 2004, so the counter still has to give 2005 afterwards and must not
    // jump past 2100.
    EXPECT_EQ(scene->CloneLevel(walk, 2100, false), 2100);
    EXPECT_TRUE(scene->IsLevelIdExist(2100));
    EXPECT_EQ(scene->GetNextLevelId(), 2005) << "a given id leaves the counter";

    struct Row
    {
        const char* name;
        DopeSheetLevelId source;
    };
    const Row failures[] = {{"missing level", 2999}, {"level without shared data", 2003}, {"clone fails", failing}};
    // In each of these cases the call returns -1 and adds nothing, so the requested id 2200 stays
    // free and can be asked for again in the next row.
    for (const Row& row : failures) {
        EXPECT_EQ(scene->CloneLevel(row.source, 2200, true), -1) << row.name;
        EXPECT_FALSE(scene->IsLevelIdExist(2200)) << row.name;
    }
    // Three original levels plus the clones 2004 and 2100.
    EXPECT_EQ(scene->GetNumberOfLevel(), 5);
}

TEST(Scene, FindCloneBrotherLevelSkipsItselfRemovedLevelsAndTheIgnoredIds)
{
    auto scene = NewScene();
    // Levels 2001, 2002 and 2003 share one set of common data and are brothers. Level 2004 has
    // data of its own, and 2005 has none.
    auto* walk = new AS_TestLevel(new AS_CommonLevel(UT_String(u"Walk"), 2001), 2001);
    scene->AddLevel(walk);
    scene->AddLevel(walk->Clone(2002, true));
    scene->AddLevel(walk->Clone(2003, true));
    scene->AddLevel(new AS_TestLevel(new AS_CommonLevel(UT_String(u"Run"), 2004), 2004));
    scene->AddLevel(new TestLevel(2005, kVectorDrawingLevel, UT_String("Plain")));

    // A removal of levels asks, for each, whether the data lives on in a
    // level outside the rest of its list.
    const std::vector<DopeSheetLevelId> removal {2002, 2003, 2001};
    struct Row
    {
        const char* name;
        DopeSheetLevelId level;
        std::size_t ignoreFrom; // [ignoreFrom, end) of the removal list
        DopeSheetLevelId expected; // -1: none
    };
    // An ignoreFrom equal to the list's size gives an empty range, so nothing is ignored. For 2002
    // with ignoreFrom 1, the ignored ids are 2003 and 2001, which are its brothers, so none is
    // found. For 2003 with ignoreFrom 2, only 2001 is ignored, and 2002 is found although it
    // stands earlier in the removal list.
    const Row rows[] = {
        {"first brother in list order", 2001, removal.size(), 2002},
        {"itself never counts", 2002, removal.size(), 2001},
        {"brothers all among the ignored ids", 2002, 1, -1},
        {"an id before the range still counts", 2003, 2, 2002},
        {"whole list ignored", 2002, 0, -1},
        {"no brother", 2004, removal.size(), -1},
        {"level without shared data", 2005, removal.size(), -1},
        {"missing level", 2999, removal.size(), -1},
    };
    for (const Row& row : rows) {
        const AS_DopeSheetLevelObj* found = scene->FindCloneBrotherLevel(
            row.level, removal.begin() + static_cast<std::ptrdiff_t>(row.ignoreFrom), removal.end());
        EXPECT_EQ(found ? int32_t(found->GetLevelId()) : -1, int32_t(row.expected)) << row.name;
    }

    // Before this, the first row found 2002 as the brother of 2001. The removed level is still in
    // the scene's list, so the search has to pass over it to reach 2003.
    scene->DeleteLevel(2002, false);
    // An empty list gives an equal begin and end, so no id is ignored and only the removal can
    // explain the result.
    const std::vector<DopeSheetLevelId> none;
    const AS_DopeSheetLevelObj* found = scene->FindCloneBrotherLevel(2001, none.begin(), none.end());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetLevelId(), 2003) << "removed levels are skipped";
}
