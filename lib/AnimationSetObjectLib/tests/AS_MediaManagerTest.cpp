/*
 * Exercises the list of linked animations a project keeps: one media object per template, its
 * scene filled on first use by a drop from the template library. Most tests run on a fixture whose
 * fake library counts drops, whose message handler counts warnings and whose observer logs the
 * manager's operation codes, so a test can tell not just what a call returned but how often it did
 * real work. The library is never handed to the manager; media objects reach it on their own when
 * they load. Store and load tests write into a memory file, rewind it and read it back with the
 * same store settings. Later tests follow ownership rings, sounds and the drag object of a linked
 * scene.
 */
#include "AS_MediaManager.h"
#include "AS_CommonLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaObj.h"
#include "AS_NodeMap.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_TestLevels.h"
#include "AS_TestTemplateNodes.h"
#include "AS_TestTree.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundPlayerTestSupport.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Counts every message whatever its type, so a test expecting zero also fails on messages that are
// not warnings.
class WarningCounter : public UT_MessageHandler
{
public:
    int HandleMessage(
        MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&, const UT_String&) override
    {
        ++warnings;
        return 0;
    }
    int warnings = 0;
};

// The art library: dropping a template runs the test's action (which may
// load other templates) and succeeds unless told.
class FakeLibrary : public AS_TestTemplateLibrary
{
public:
    // The base call stays in front so that the ordinary handling of a failed template still
    // happens; the counter is added on top.
    void FailToLoad(const TB_TemplateNode& node) const override
    {
        AS_TestTemplateLibrary::FailToLoad(node);
        ++failures;
    }

    // The counters and records are mutable because the library's overrides that write them are
    // const.
    mutable int drops = 0;
    mutable int failures = 0;
    bool failing = false;
    std::function<void(TB_TemplateNode&)> onDrop;
    // What the last drop was asked with.
    mutable DD_DropMode mode;
    mutable std::string descriptorKind;

protected:
    // The count goes up and the arguments are recorded before the action runs. A nested load from
    // the action is therefore counted too, and its mode and descriptor replace those of the outer
    // drop.
    bool Drop(TB_TemplateNode& node, CDopeSheetObj&, const DD_DropMode& dropMode,
        const DD_DragFileDescriptor* descriptor) const override
    {
        ++drops;
        mode = dropMode;
        descriptorKind = descriptor ? descriptor->GetDragCompareInfo() : std::string();
        if (onDrop)
            onDrop(node);
        return !failing;
    }
};

// Keeps just the operation codes, in order of arrival. In the tests below 0 arrives for an added
// media object, 1 for a removed one and 2 when a template node is taken away.
class Recorder : public AS_MediaManagerObserverInterface
{
public:
    void OnUpdateMediaManager(const AS_MediaManagerUpdateData& data) override
    {
        operations.push_back(data.m_operation);
    }
    std::vector<int32_t> operations;
};

class MediaManager : public ::testing::Test
{
protected:
    // The recorder is declared before the manager, so it already exists here and is destroyed
    // after the manager, which may hold its address for its whole life.
    MediaManager() { m_manager.AddObserver(&m_recorder); }

    // The manager's record in a project store of `version`.
    std::unique_ptr<DB_MemFile> StoreManager(AS_MediaManager& manager, bool selfContained = false)
    {
        auto memory = std::make_unique<DB_MemFile>();
        CPersistentStore out(memory.get(), selfContained);
        manager.Store(out);
        // The file is returned still positioned behind the record, so callers must Reset it before
        // reading.
        return memory;
    }

    FakeLibrary m_library;
    WarningCounter m_warnings;
    // Takes the address of the counter, so the counter has to be declared above it.
    UT_MsgHandlerSetter m_handler {&m_warnings};
    Recorder m_recorder;
    AS_MediaManager m_manager;
    TB_ZarvexTemplate m_tree {UT_Id(7), u"Local/Props/Tree"};
    TB_ZarvexTemplate m_bush {UT_Id(9), u"Local/Props/Bush"};
};

} // namespace

TEST_F(MediaManager, TemplatesShareOneMediaObjectWithSceneIdsCountingDown)
{
    AS_MediaObj* tree = m_manager.FindOrAddTemplate(m_tree);
    AS_MediaObj* bush = m_manager.FindOrAddTemplate(m_bush);
    EXPECT_EQ(m_manager.FindOrAddTemplate(m_tree), tree);
    // Ids for scenes start at the largest signed 32-bit value, 2147483647, and go down by one for
    // each new media object, so the bush gets 2147483646.
    EXPECT_EQ(int32_t(tree->GetDopeSheetId()), 2147483647);
    EXPECT_EQ(int32_t(bush->GetDopeSheetId()), 2147483646);
    EXPECT_EQ(m_manager.Find(AS_DopeSheetId(2147483646)), bush);
    EXPECT_EQ(m_manager.Find(UT_Id(7)), tree);
    // Three calls were made but two codes arrived: finding the tree again adds nothing and tells
    // the observers nothing.
    EXPECT_EQ(m_recorder.operations, (std::vector<int32_t> {0, 0}));

    // A sequence holds the tree; the bush is edited; a third one is unused.
    UT_SharedPtr<AS_MediaObj> held(tree);
    // The bush has no holder outside the list; having been edited is what must keep it through the
    // cleanup.
    bush->Load();
    bush->Edit();
    TB_ZarvexTemplate stone(UT_Id(11), u"Local/Props/Stone");
    m_manager.FindOrAddTemplate(stone);
    // Of three objects the stone alone goes, since it is neither held nor edited, which leaves
    // two.
    m_manager.Cleanup();
    EXPECT_EQ(m_manager.GetCount(), 2u);
    EXPECT_TRUE(bush->IsEdited());
    // The test gives up its own reference first, so the release that follows is not held back by
    // it.
    held = nullptr;
    m_manager.ReleaseMediaObj(tree);
    EXPECT_EQ(m_manager.Find(UT_Id(7)), nullptr);
    // Three additions, then a removal for the stone in the cleanup and one for the tree in the
    // release.
    EXPECT_EQ(m_recorder.operations, (std::vector<int32_t> {0, 0, 0, 1, 1}));

    // Taking the template away does not remove the media object: the bush pointer stays valid and
    // the object is merely emptied and cut off from its node. That is why the code is 2 and not 1.
    m_manager.RemoveTemplateNode(UT_Id(9));
    EXPECT_FALSE(bush->IsLoaded());
    EXPECT_EQ(bush->GetTemplateNode(), nullptr);
    EXPECT_EQ(m_recorder.operations.back(), 2);
}

// Runs once per store mode, because the flag has to be the same for writing and reading and both
// forms must come back alike.
TEST_F(MediaManager, RecordsRoundTripAndFindTheirTemplatesAgain)
{
    for (const bool selfContained : {false, true}) {
        AS_MediaManager manager;
        UT_SharedPtr<AS_MediaObj> tree(manager.FindOrAddTemplate(m_tree));
        UT_SharedPtr<AS_MediaObj> bush(manager.FindOrAddTemplate(m_bush));
        std::unique_ptr<DB_MemFile> memory = StoreManager(manager, selfContained);

        AS_MediaManager loaded;
        // Just the bush's template is known before loading, so one record finds its node at once
        // and the other has to wait for it.
        loaded.InsertTemplateNode(&m_bush);
        memory->Reset();
        CPersistentStore in(memory.get(), selfContained);
        loaded.Load(in);
        // Nothing may be left over; a reader that stopped short would put whatever follows in a
        // project out of step.
        EXPECT_EQ(in.Remaining(), 0u) << selfContained;
        ASSERT_EQ(loaded.GetCount(), 2u) << selfContained;
        AS_MediaObj* lostTree = loaded.Find(UT_Id(7));
        AS_MediaObj* foundBush = loaded.Find(UT_Id(9));
        ASSERT_TRUE(lostTree && foundBush) << selfContained;
        EXPECT_EQ(lostTree->GetName(), UT_String(u"Local/Props/Tree")) << "keeps its stored name";
        EXPECT_EQ(lostTree->GetTemplateNode(), nullptr);
        EXPECT_EQ(foundBush->GetTemplateNode(), &m_bush);
        // Project stores keep no scene id: the loader hands out new ones,
        // in the same order.
        EXPECT_EQ(int32_t(foundBush->GetDopeSheetId()), 2147483646) << selfContained;

        // The library's template comes back later.
        loaded.InsertTemplateNode(&m_tree);
        // The waiting object was loaded without a node, and inserting the template with the same
        // id connects it without another load.
        EXPECT_EQ(lostTree->GetTemplateNode(), &m_tree);
    }
}

TEST_F(MediaManager, OldRecordsNameTheTemplateByPath)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, false);
        // The version decides how texts are laid out, so it is set before anything is written, and
        // the reader below must be given the same one.
        out.SetFileVersion(31);
        DD_DragTemplateFileDescriptor descriptor;
        // Texts of this version are 8-bit, counted in bytes.
        const char path[] = "Props\\Tree";
        // The record is written field by field: a count of one object, a two-byte value, the class
        // id, a flag and the text length. The length is 11, ten characters plus the terminating
        // zero, because sizeof counts both.
        out << uint32_t(1) << int16_t(1) << uint16_t(DB_ClassId::AS_MediaObj) << true << uint32_t(sizeof path);
        out.StoreBuffer(reinterpret_cast<const unsigned char*>(path), sizeof path);
        out.StoreObject(&descriptor);
    }
    // The template has to be known before loading here, as the record holds a path and no id.
    m_manager.InsertTemplateNode(&m_tree);
    memory.Reset();
    CPersistentStore in(&memory, false);
    in.SetFileVersion(31);
    m_manager.Load(in);
    EXPECT_EQ(in.Remaining(), 0u) << "the descriptor is read";
    ASSERT_EQ(m_manager.GetCount(), 1u);
    AS_MediaObj* media = m_manager.Begin()->Get();
    // The id can come from nowhere but the matched template. The stored path is "Props\Tree" and
    // the template is named "Local/Props/Tree", so the match has to bridge both the separator and
    // the leading folder.
    EXPECT_EQ(media->GetGuid(), UT_Id(7)) << "found through the path with slashes";
    EXPECT_EQ(media->GetTemplateNode(), &m_tree);
}

// Loading is all or nothing: a record that breaks off in its second object must not leave the
// first one in the list.
TEST_F(MediaManager, MalformedRecordsAddNothing)
{
    AS_MediaManager source;
    const UT_SharedPtr<AS_MediaObj> tree(source.FindOrAddTemplate(m_tree));
    const UT_SharedPtr<AS_MediaObj> bush(source.FindOrAddTemplate(m_bush));
    std::unique_ptr<DB_MemFile> good = StoreManager(source);
    {
        // The record as it stands loads.
        good->Reset();
        CPersistentStore in(good.get(), false);
        AS_MediaManager loaded;
        loaded.Load(in);
        // Proves the unspoilt bytes are valid, so that each failure below is due to the change
        // made and not to the record.
        ASSERT_EQ(loaded.GetCount(), 2u);
    }
    std::vector<unsigned char> bytes(good->GetLength());
    // The trial load moved the read position to the end, so the file is rewound before its bytes
    // are copied out.
    good->Reset();
    good->Read(bytes.data(), uint32_t(bytes.size()));

    struct Case
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> spoil;
    };
    // The first four bytes are the object count, lowest byte first. It is 2 in the good record, so
    // writing 3 into byte 0 asks for one object too many, and 0xff in all four asks for
    // 4294967295.
    const Case cases[] = {
        {"a count beyond the bytes left", [](auto& b) { b[0] = b[1] = b[2] = b[3] = 0xff; }},
        {"one object more than there are", [](auto& b) { b[0] = 3; }},
        {"cut inside the second object", [](auto& b) { b.resize(b.size() - 3); }},
        {"an unknown class", [](auto& b) { b[7] = 0xee; }},
        {"a reference to an object never read",
            [](auto& b) {
                // Keeps the count and the two-byte value in front of the class id, sets that value
                // to 0 and lowers the count to 1, so that the reference itself is at fault and not
                // a lack of further objects.
                b.resize(4 + 2);
                b[4] = 0;
                b[5] = 0;
                b[0] = 1;
            }},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so the changes do not add up.
        std::vector<unsigned char> spoilt = bytes;
        c.spoil(spoilt);
        DB_MemFile memory;
        memory.Write(spoilt.data(), uint32_t(spoilt.size()));
        memory.Reset();
        CPersistentStore in(&memory, false);
        AS_MediaManager loaded;
        EXPECT_THROW(loaded.Load(in), DB_Exception) << c.what;
        EXPECT_EQ(loaded.GetCount(), 0u) << c.what;
    }
}

// Asking for a length or palette list loads the scene by itself, and the outcome is remembered
// either way: success is not repeated and failure is not tried again.
TEST_F(MediaManager, LoadingOnFirstUseAndAFailedLoadIsNotRetried)
{
    AS_MediaObj* tree = m_manager.FindOrAddTemplate(m_tree);
    EXPECT_FALSE(tree->IsLoaded());
    EXPECT_EQ(tree->GetLength(), 2) << "a scene without levels";
    EXPECT_TRUE(tree->IsLoaded());
    EXPECT_NE(tree->GetPaletteList(), nullptr);
    // The length, the loaded state and the palette list were all asked for, yet the template was
    // dropped once.
    EXPECT_EQ(m_library.drops, 1);
    EXPECT_TRUE(m_library.mode.m_copy) << "the template's levels are copied in";
    EXPECT_EQ(m_library.mode.GetWriteKind(), DD_DropMode::kInsertCells);
    EXPECT_EQ(m_library.descriptorKind, "QYR") << "dropped as a template's drag";

    // Switched on after the tree has loaded, so just the bush meets the failure.
    m_library.failing = true;
    AS_MediaObj* bush = m_manager.FindOrAddTemplate(m_bush);
    EXPECT_FALSE(bush->Load());
    EXPECT_FALSE(bush->Load());
    EXPECT_EQ(bush->GetLength(), 0);
    EXPECT_EQ(bush->GetPaletteList(), nullptr);
    // One drop for the tree and one for the bush. The second Load, the length and the palette list
    // all answer from the remembered failure, which also keeps the user at a single warning.
    EXPECT_EQ(m_library.drops, 2) << "tried once";
    EXPECT_EQ(m_library.failures, 1);
    EXPECT_TRUE(m_bush.IsFailedToLoad()) << "the library item is told";
    EXPECT_EQ(m_warnings.warnings, 1);
}

// Dropping a template that links to itself loads the linked template again
// while it is loading: directly, through another template, or through a
// fresh media object for the same template each time.
TEST_F(MediaManager, SelfLinkingTemplatesLoadWithoutEndlessRecursion)
{
    struct Case
    {
        const char* what;
        std::function<void(TB_TemplateNode&)> onDrop;
        int drops;
    };
    // The last number is the drops expected. For the cycle, dropping the tree loads the bush,
    // whose drop asks for the tree again; that one is already loading and is not dropped, which
    // makes 2.
    const Case cases[] = {
        {"itself", [this](TB_TemplateNode& node) { m_manager.FindOrAddTemplate(node)->Load(); }, 1},
        {"a cycle of two",
            [this](TB_TemplateNode& node) { m_manager.FindOrAddTemplate(&node == &m_tree ? m_bush : m_tree)->Load(); },
            2},
        {"a new object each time",
            [](TB_TemplateNode& node) {
                // This object is unknown to the manager and differs on every drop, so a guard kept
                // in the media object would not stop the recursion; it has to go by the template.
                UT_SharedPtr<AS_MediaObj> inner(new AS_MediaObj(node, AS_DopeSheetId(5)));
                inner->Load();
                inner->GetLength();
            },
            1},
    };
    for (const Case& c : cases) {
        // Just the drop count is set back per case. Failures and warnings run on through all
        // cases, which works because they must stay at zero.
        m_library.drops = 0;
        m_library.onDrop = c.onDrop;
        UT_SharedPtr<AS_MediaObj> tree(m_manager.FindOrAddTemplate(m_tree));
        // Starts each case from an unloaded scene, as a tree that still had one would answer Load
        // without a drop.
        tree->ClearDopeSheet();
        EXPECT_TRUE(tree->Load()) << c.what;
        EXPECT_EQ(m_library.drops, c.drops) << c.what;
        EXPECT_EQ(m_library.failures, 0) << c.what;
        EXPECT_EQ(m_warnings.warnings, 0) << c.what;
        tree = nullptr;
        // Null when the case never touched the bush. Emptying its scene and giving up the tree
        // beforehand leaves both objects for the cleanup to take, so the next case starts with new
        // ones.
        if (AS_MediaObj* bush = m_manager.Find(UT_Id(9)))
            bush->ClearDopeSheet();
        m_manager.Cleanup();
    }
}

namespace {

// A level that tells when it is freed.
class Canary : public AS_TestLevel
{
public:
    // The level keeps a reference to the flag, so the flag must outlive the level.
    Canary(bool& freed, DopeSheetLevelId id)
        : AS_TestLevel(new AS_CommonLevel(UT_String(u"Canary")), id)
        , m_freed(freed)
    { }
    ~Canary() override { m_freed = true; }

private:
    bool& m_freed;
};

// Dropping a template fills its scene with a canary and a link to the
// template `links` names for it.
class RingLibrary : public AS_TestTemplateLibrary
{
public:
    // Has to be set before the first load, because Drop uses it unchecked.
    AS_MediaManager* manager = nullptr;
    // Needs an entry for every template that gets dropped; the lookup in Drop throws for one that
    // is not listed.
    std::map<const TB_TemplateNode*, TB_TemplateNode*> links;
    // Canaries hold references to these values. A std::map keeps them valid while further entries
    // are added, which a vector or a hash table with open addressing would not.
    std::map<const TB_TemplateNode*, bool> freed;

protected:
    bool Drop(
        TB_TemplateNode& node, CDopeSheetObj& scene, const DD_DropMode&, const DD_DragFileDescriptor*) const override
    {
        // Indexing creates the entry as false, which changes the map and so needs the cast in this
        // const method. Loading the same template again would reuse the flag.
        scene.AddLevel(new Canary(const_cast<RingLibrary*>(this)->freed[&node], scene.GetNextLevelId()));
        AS_MediaLinkLevelObj* link = AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Link"), scene.GetNextLevelId());
        // The target's media object comes from the manager, so a template linked to itself gets a
        // scene that leads back to the very object owning it. This closes the ring that plain
        // reference counting could not free.
        link->AddSequence(AS_MediaSequence(manager->FindOrAddTemplate(*links.at(&node)), 0, 10));
        scene.AddLevel(link);
        return true;
    }
};

} // namespace

TEST(MediaManagerRings, ClosingTheProjectFreesLinkedAnimationsThatShowThemselves)
{
    TB_ZarvexTemplate tree {UT_Id(7), u"Local/Props/Tree"};
    TB_ZarvexTemplate bush {UT_Id(9), u"Local/Props/Bush"};
    struct Case
    {
        const char* what;
        std::map<const TB_TemplateNode*, TB_TemplateNode*> links;
    };
    const Case cases[] = {
        {"itself", {{&tree, &tree}}},
        {"a cycle of two", {{&tree, &bush}, {&bush, &tree}}},
    };
    for (const Case& c : cases) {
        RingLibrary library;
        library.links = c.links;
        {
            // Lives in an inner scope so that it is destroyed while the library still exists: the
            // canaries write into the library's map as they are freed.
            AS_MediaManager manager;
            library.manager = &manager;
            for (const auto& [node, target] : c.links)
                EXPECT_TRUE(manager.FindOrAddTemplate(*node)->Load()) << c.what;
            // Without this check a scene thrown away right after loading would also pass the test
            // below.
            for (const auto& [node, target] : c.links)
                EXPECT_FALSE(library.freed[node]) << c.what << ": loaded scenes live while the project is open";
        }
        for (const auto& [node, target] : c.links)
            EXPECT_TRUE(library.freed[node]) << c.what << ": the linked scene was not freed";
    }
}

TEST_F(MediaManager, NamesFollowTheTemplate)
{
    AS_MediaObj* tree = m_manager.FindOrAddTemplate(m_tree);
    // The media object already exists at this point, so its name must follow the template and not
    // stay as it was on creation.
    m_tree.Rename(UT_String(u"Local/Props/Oak"));
    EXPECT_EQ(tree->GetName(), UT_String(u"Local/Props/Oak"));
    // Copying takes over the id and the template node but loads nothing.
    AS_MediaObj copy(*tree);
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_EQ(copy.GetGuid(), UT_Id(7));
    EXPECT_EQ(copy.GetTemplateNode(), &m_tree);
}

TEST_F(MediaManager, AnObjectNamedTwiceInARecordIsListedOnce)
{
    const UT_SharedPtr<AS_MediaObj> tree(new AS_MediaObj(m_tree, AS_DopeSheetId(4)));
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, false);
        // Writes the list directly, in the form the manager reads, because a manager would not
        // list one object twice itself.
        out << std::vector<UT_SharedPtr<AS_MediaObj>> {tree, tree};
    }
    memory.Reset();
    {
        CPersistentStore in(&memory, false);
        m_manager.Load(in);
    }
    ASSERT_EQ(m_manager.GetCount(), 1u);
    // The store is already gone and the loaded object is not the one the test holds, so a
    // reference left over from the second mention would show up here as an object that stays.
    m_manager.Cleanup();
    EXPECT_EQ(m_manager.GetCount(), 0u) << "only the list held it";
}

TEST_F(MediaManager, SoundsAndLengthComeFromTheTopLevelsOfTheLinkedScene)
{
    CDopeSheetObj scene {AS_DopeSheetId(1)};
    int last = 0;
    // One ordinary clip of 12 and one streamed clip of 24, so the two kinds of sound and the two
    // lengths can be told apart.
    for (const bool streamed : {false, true}) {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene.GetNextLevelId());
        AS_SoundLevel::CellList cells;
        cells.emplace_back(mmx_test::CountingClip(22050, streamed ? 24 : 12).release());
        level->SetSoundCellList(std::move(cells));
        level->SetStreamed(streamed);
        scene.AddLevel(level);
        last = std::max(last, level->LastFrame());
    }
    // Makes sure the longer clip is the one that sets the length; otherwise the length check would
    // prove little.
    ASSERT_GT(last, 12);
    const AS_MediaObj media(&scene);
    std::vector<MMX_SoundBuffer*> all;
    // With false the flag collects every sound, with true just the streamed ones, hence two and
    // one.
    media.GetSoundBuffers(all, false);
    std::vector<MMX_SoundBuffer*> streamed;
    media.GetSoundBuffers(streamed, true);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(streamed.size(), 1u);
    // Frames count from 0, so the length is the last frame plus one.
    EXPECT_EQ(media.GetLength(), last + 1) << "the longer clip's level";

    // A media object without a scene or template answers with nothing and must not fail.
    const AS_MediaObj missing(nullptr);
    std::vector<MMX_SoundBuffer*> none;
    missing.GetSoundBuffers(none, false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(missing.GetLength(), 0);
}

// A linked animation as a drag: every level, hidden ones too, in tree
// order, with its depth among them, over all the frames.
TEST_F(MediaManager, TheDragObjectCarriesEveryLevelOfTheLinkedScene)
{
    CDopeSheetObj scene {AS_DopeSheetId(3)};
    scene.AddLevel(AS_PegLevelObj::BuildLevel(UT_String("Arm"), 10));
    AS_SoundLevel* voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), 11);
    AS_SoundLevel::CellList cells;
    cells.emplace_back(mmx_test::CountingClip(22050, 12).release());
    voice->SetSoundCellList(std::move(cells));
    scene.AddLevel(voice);
    scene.AddLevel(AS_PegLevelObj::BuildLevel(UT_String("Leg"), 12));
    // Arm [Voice], Leg; the voice is hidden.
    AS_SetTestTree(*scene.GetSPCompositionOrder(), {{10, 1}, {11, 2}, {12, 1}});
    // The index is the position in the composition order, counted from 0, so 1 is the voice.
    scene.GetSPCompositionOrder()->SetSceneVisible(1, false);
    const int32_t frames = voice->LastFrame() + 1;
    // With a single frame the length checks below could not tell the full range from a trivial
    // one.
    ASSERT_GT(frames, 1);

    const AS_MediaObj media(&scene);
    const std::unique_ptr<DD_DragObject> drag = media.GetDragObject();
    ASSERT_NE(drag, nullptr);
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(drag->GetDragObjectDescriptor());
    auto* levels = dynamic_cast<DD_DragLevelList*>(drag->GetDragDataObject());
    ASSERT_TRUE(descriptors && levels);
    EXPECT_NE(drag->GetDragBmpList(), nullptr);
    // Three letters per level, joined in tree order: peg, sound, peg. The hidden voice is among
    // them.
    EXPECT_EQ(descriptors->GetDragCompareInfo(), "PEGSNDPEG");
    // The pair is a start and a count: from level 0, three levels.
    EXPECT_EQ(descriptors->GetSequences(), (std::vector<int32_t> {0, 3})) << "one run of three levels";
    EXPECT_EQ(levels->GetSceneId(), AS_DopeSheetId(3));
    ASSERT_EQ(levels->CountLevel(), 3u);
    const int32_t depths[] = {1, 2, 1};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* descriptor = dynamic_cast<DD_DragLevelDescriptor*>(descriptors->GetObjectDescriptor(i));
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->GetDepth(), depths[i]);
        ASSERT_EQ(descriptor->CountSequences(), 1u);
        // Starts at values the call must replace, so a GetSequence that wrote nothing would fail
        // the checks.
        long start = -1;
        long length = 0;
        descriptor->GetSequence(0, start, length);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(length, frames);
        const DD_DragLevel* level = levels->GetLevel(i);
        ASSERT_NE(level, nullptr);
        EXPECT_NE(level->GetProperties(), nullptr);
        EXPECT_EQ(level->CountSequences(), 1u);
    }
    // The sound travels with its bytes: the drag reads back whole.
    DB_MemFile memory;
    {
        // The self-contained mode is what puts the sound bytes in the store; the reader has to use
        // the same mode.
        CPersistentStore out(&memory, true);
        out.StoreObject(levels);
        out.StoreObject(descriptors);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    // Objects come back in the order they were stored, levels before descriptors, and the test
    // takes ownership of both.
    std::unique_ptr<CPersistentObjBase> levelsBack(in.LoadDynamic());
    std::unique_ptr<CPersistentObjBase> descriptorsBack(in.LoadDynamic());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(dynamic_cast<DD_DragLevelList*>(levelsBack.get())->CountLevel(), 3u);

    // An animation that cannot be loaded drags nothing.
    const AS_MediaObj missing(nullptr);
    // The drag object itself is still returned, with neither descriptor nor data, so callers have
    // to check those and not just the pointer.
    const std::unique_ptr<DD_DragObject> none = missing.GetDragObject();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetDragObjectDescriptor(), nullptr);
    EXPECT_EQ(none->GetDragDataObject(), nullptr);
}
