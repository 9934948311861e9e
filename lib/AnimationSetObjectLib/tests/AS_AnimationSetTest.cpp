/*
 * Exercises a whole animation project in memory: building scenes, switching between them, storing
 * the project to a byte buffer and reading it back. Most tests follow one path: a set is filled by
 * InitializeEmptyAnim or AddScene, written through a CPersistentStore over a DB_MemFile, loaded
 * into a fresh set, and compared by scene order, bytes or flags. Record tests also build records
 * by hand, field by field, so they pin the stored order and the rejection of damaged input.
 * Several tests touch process-wide state (the cell cursor, the font list, s_pAS), so their scopes
 * and clean-up order matter.
 */
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "AS_TestDoubles.h"
#include "AS_TestTemplateNodes.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_AnimationSetLink.h"
#include "CM_PaletteList.h"
#include "CPenStyleList.h"
#include "CPersistentStore.h"
#include "DB_CurrentScene.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "FM_StubFontSource.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "PR_SceneModelAccess.h"
#include "PR_UserColorSettings.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <cstring>
#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

// Builds a bare scene and hands the raw pointer to the set; nothing here deletes it, so callers
// use the returned pointer only while the set lives. The scene gets no default levels from this
// helper. A position of -1 appends.
CDopeSheetObj* AddScene(CAnimationSetObj& set, int32_t id, int position = -1)
{
    auto* scene = new CDopeSheetObj;
    // The scene is given the set's own palette list and its id before it joins the set, so the set
    // never receives a scene without an id.
    scene->Initialize(id, UT_String("Scene"), set.GetMainPaletteList());
    set.AddDopeSheet(scene, position);
    return scene;
}

// Reduces the order to plain ids, so a test can compare it with a literal list and a failure
// prints readable numbers.
std::vector<int32_t> OrderIds(const CAnimationSetObj& set)
{
    std::vector<int32_t> ids;
    for (const CDopeSheetObj* scene : set.GetDopeSheetOrder())
        ids.push_back(scene->GetId());
    return ids;
}

bool SameBytes(const DB_MemFile& a, const DB_MemFile& b)
{
    // The lengths are compared first, so memcmp cannot read past the end of the shorter buffer.
    return a.GetLength() == b.GetLength() && std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength()) == 0;
}

// Runs of differing bytes between two records of the same length; -1 when
// the lengths differ.
int DifferingRuns(const DB_MemFile& a, const DB_MemFile& b)
{
    if (a.GetLength() != b.GetLength())
        return -1;
    int runs = 0;
    bool inRun = false;
    for (uint32_t i = 0; i < a.GetLength(); ++i) {
        const bool differs = a.GetBuffer()[i] != b.GetBuffer()[i];
        // Adds one only where a differing byte follows an equal one or starts the buffer.
        // Differences at bytes 3, 4 and 9 give 2 runs, not 3.
        runs += differs && !inRun;
        inRun = differs;
    }
    return runs;
}

// The version is put on the store before Store runs, so the record is written as that file
// version; 58 is the version a current project reports after storing.
void Write(const CAnimationSetObj& set, DB_MemFile& file, int32_t version = 58)
{
    CPersistentStore out(file, false);
    out.SetFileVersion(version);
    set.Store(out);
}

// Reads with the same version the record was written in. The check on remaining bytes fails a Load
// that stops early or skips a section, even when the fields a test looks at afterwards happen to
// be right.
void Read(CAnimationSetObj& set, DB_MemFile& file, int32_t version = 58)
{
    CPersistentStore in(file, false);
    in.SetFileVersion(version);
    set.Load(in);
    EXPECT_EQ(file.Remaining(), 0u) << "version " << version;
}

} // namespace

TEST(AnimationSet, EmptyProjectHasOneSceneWithCameraAndForeground)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    EXPECT_EQ(set.GetSceneWidth(), 640);
    EXPECT_EQ(set.GetSceneHeight(), 480);
    EXPECT_EQ(set.Get_AnimationSet_Name(), UT_String("Untitled"));
    ASSERT_EQ(OrderIds(set), std::vector<int32_t> {1});
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    ASSERT_EQ(scene, set.GetDopeSheet(1));
    EXPECT_EQ(scene->GetName(), UT_String("Scene"));
    // The level ids start at 2001 with the camera, and the foreground level takes 2002, so the
    // next level added to such a scene gets 2003. Later tests rely on these numbers.
    EXPECT_EQ(scene->GetDefaultCamera()->GetLevelId(), 2001);
    EXPECT_EQ(scene->GetDefaultCamera()->GetWidth(), 640.0);
    EXPECT_EQ(scene->GetDefaultCamera()->GetHeight(), 480.0);
    ASSERT_TRUE(scene->GetLevelPtr(DopeSheetLevelId(2002)));
    EXPECT_EQ(scene->GetLevelPtr(DopeSheetLevelId(2002))->GetLevelName(), UT_String("Foreground"));
    EXPECT_EQ(set.GetMainPaletteList()->GetSceneStyles().count(1), 1u) << "the palettes know the scene";

    // The name passed in goes to the scene; an empty one falls back to "Scene", as the first half
    // of the test shows.
    CAnimationSetObj named;
    named.InitializeEmptyAnim(UT_String("Opening"));
    EXPECT_EQ(named.GetCurrentDopeSheet()->GetName(), UT_String("Opening"));
}

TEST(AnimationSet, AddDopeSheetPositions)
{
    struct Row
    {
        int position;
        std::vector<int32_t> order;
    };
    // Positions 0 and 1 insert before the scene now standing there, and 2 equals the count and so
    // appends. Both -1 and 7, being outside the order, append as well.
    for (const Row& row :
        {Row {0, {9, 1, 2}}, Row {1, {1, 9, 2}}, Row {2, {1, 2, 9}}, Row {-1, {1, 2, 9}}, Row {7, {1, 2, 9}}}) {
        // Each row gets a new set, so an insertion cannot shift the starting order of the next
        // row.
        CAnimationSetObj set;
        AddScene(set, 1);
        AddScene(set, 2);
        CDopeSheetObj* added = AddScene(set, 9, row.position);
        EXPECT_EQ(OrderIds(set), row.order) << "position " << row.position;
        EXPECT_EQ(added->GetMediaManager(), set.GetMediaManager()) << "position " << row.position;
    }
}

TEST(AnimationSet, SetCurrentDopeSheetById)
{
    CAnimationSetObj set;
    CDopeSheetObj* first = AddScene(set, 1);
    CDopeSheetObj* second = AddScene(set, 2);
    // Sets a known current scene first, so the unknown id 5 has something it could wrongly
    // replace.
    set.SetCurrentDopeSheet(first, CAnimationSetObj::kScene);
    set.SetCurrentDopeSheet(AS_DopeSheetId(5));
    EXPECT_EQ(set.GetCurrentDopeSheet(), first) << "an unknown id changes nothing";
    set.SetCurrentDopeSheet(AS_DopeSheetId(2));
    EXPECT_EQ(set.GetCurrentDopeSheet(), second);
    EXPECT_TRUE(set.IsCurrDSaScene());
    ASSERT_TRUE(second->GetDefaultCamera()) << "a scene made current gets its camera";
    // AddScene gave this scene no levels, so the camera is made on the switch. Its width is then
    // 500, not the 640 of a project built by InitializeEmptyAnim.
    EXPECT_EQ(second->GetDefaultCamera()->GetWidth(), 500.0);
}

// A linked animation's scene is reached by its id like a scene of the
// project: loaded and made current as a template, and found once loaded.
TEST(AnimationSet, ALinkedAnimationIsMadeCurrentAndFoundByItsSceneId)
{
    // Stands in for the template library: it counts each attempt to drop a template and refuses
    // the one with id 9. The count is what lets the test tell a lookup from a load.
    struct Library : AS_TestTemplateLibrary
    {
        bool Drop(
            TB_TemplateNode& node, CDopeSheetObj&, const DD_DropMode&, const DD_DragFileDescriptor*) const override
        {
            ++drops;
            return node.GetGuid() != UT_Id(9);
        }
        mutable int drops = 0;
    } library;
    // Answers 0 to every message, so a report raised by the failing template does not hold up the
    // test.
    struct : UT_MessageHandler
    {
        int HandleMessage(MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&,
            const UT_String&) override
        {
            return 0;
        }
    } quiet;
    UT_MsgHandlerSetter handler {&quiet};
    TB_ZarvexTemplate tree {UT_Id(7), u"Tree"};
    TB_ZarvexTemplate broken {UT_Id(9), u"Broken"};
    {
        // The inner block ends the project's life before the final cursor check, while the
        // library, the handler and both templates, declared outside, are still alive.
        CAnimationSetObj set;
        CDopeSheetObj* first = AddScene(set, 1);
        set.SetCurrentDopeSheet(first, CAnimationSetObj::kScene);
        // Adding a template gives its media object a scene id at once, though no scene has been
        // loaded. That id is all the test uses to reach it.
        const AS_MediaObj* media = set.GetMediaManager()->FindOrAddTemplate(tree);
        const AS_DopeSheetId linked = media->GetDopeSheetId();
        const AS_DopeSheetId unloadable = set.GetMediaManager()->FindOrAddTemplate(broken)->GetDopeSheetId();

        EXPECT_EQ(set.GetDopeSheet(linked), nullptr) << "not loaded yet, and not loaded by the lookup";
        EXPECT_EQ(library.drops, 0);

        // Making the linked id current is what triggers the load, the first drop counted. The
        // lookup above must not do so.
        set.SetCurrentDopeSheet(linked);
        ASSERT_TRUE(media->IsLoaded());
        CDopeSheetObj* linkedScene = set.GetCurrentDopeSheet();
        ASSERT_NE(linkedScene, nullptr);
        EXPECT_EQ(linkedScene->GetId(), linked);
        EXPECT_TRUE(set.IsCurrDSaTemplate());
        EXPECT_EQ(set.GetDopeSheet(linked), linkedScene);
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), linkedScene);
        ASSERT_TRUE(linkedScene->GetDefaultCamera()) << "made current as any dope sheet is";

        // The library refuses this template, so the switch fails after the second drop and the
        // current scene has to stay as it was.
        set.SetCurrentDopeSheet(unloadable);
        EXPECT_EQ(set.GetCurrentDopeSheet(), linkedScene) << "a link that cannot load changes nothing";
        EXPECT_EQ(set.GetDopeSheet(unloadable), nullptr);
        set.SetCurrentDopeSheet(AS_DopeSheetId(5));
        EXPECT_EQ(set.GetCurrentDopeSheet(), linkedScene) << "an id of neither changes nothing";

        set.SetCurrentDopeSheet(AS_DopeSheetId(1));
        EXPECT_EQ(set.GetCurrentDopeSheet(), first);
        EXPECT_TRUE(set.IsCurrDSaScene());

        // The scene is already loaded, so going back to it adds no drop: one for the tree, one for
        // the broken link, none here, which makes 2.
        set.SetCurrentDopeSheet(linked);
        EXPECT_EQ(library.drops, 2) << "loaded once; the broken link tried once";
    }
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), nullptr)
        << "closing the project lets go of its linked animation's scene";
}

TEST(AnimationSet, TheUsersCursorLetsGoOfAClosedProjectsScenes)
{
    {
        CAnimationSetObj open;
        open.InitializeEmptyAnim(UT_String());
        {
            CAnimationSetObj closing;
            closing.InitializeEmptyAnim(UT_String());
            closing.SetCurrentDopeSheet(closing.GetCurrentDopeSheet(), CAnimationSetObj::kScene);
            // Confirms the cursor really is on the closing project's scene; without this the null
            // checks after the block could pass for the wrong reason.
            ASSERT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), closing.GetCurrentDopeSheet());
        }
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), nullptr);
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCompositionOrder(), nullptr);
        // With no scene under the cursor the question must still have an answer, false, and not
        // reach into the destroyed scene that held level 2002.
        EXPECT_FALSE(AS_GlobalCellIteratorObservable().IsLevelSelected(DopeSheetLevelId(2002)));

        open.SetCurrentDopeSheet(open.GetCurrentDopeSheet(), CAnimationSetObj::kScene);
        CDopeSheetObj* other = open.GetCurrentDopeSheet();
        {
            CAnimationSetObj unrelated;
            unrelated.InitializeEmptyAnim(UT_String());
            // Puts the cursor back on the open project's scene after the other project has been
            // initialised, so that only the destruction of that other project is being tested.
            open.SetCurrentDopeSheet(other, CAnimationSetObj::kScene);
        }
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), other)
            << "a project without the cursor's scene leaves it";
    }
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), nullptr);
}

// Rebuilds the record by hand and compares it with what Store wrote, so a field moved, added or
// resized fails here. Loading alone would not notice a change made equally in Store and Load.
TEST(AnimationSet, OneSceneRecordIsTheFieldsInOrder)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    DB_MemFile actual;
    Write(set, actual);

    DB_MemFile expected;
    CPersistentStore out(expected, false);
    out << int32_t(2);
    out.StoreObject(set.GetMainPaletteList());
    out << uint32_t(0); // no media
    // Scenes come as a count followed by the scene objects; the display order follows as its own
    // count and list of ids. HostileRecordsGiveTheStorageError damages just these two sections.
    out << uint32_t(1);
    out.StoreObject(set.GetCurrentDopeSheet());
    out << uint32_t(1) << AS_DopeSheetId(1);
    out.StoreObject(set.GetPenStyles());
    out.StoreObject(set.GetTimelineSettings());
    // Height is stored before width: 480, then 640. Swapping them would keep the record's length
    // and still misread every project.
    out << set.GetFrameRate() << int32_t(480) << int32_t(640) << true;
    out << uint32_t(0); // no fonts
    EXPECT_TRUE(SameBytes(actual, expected));
    EXPECT_EQ(set.GetFileVersion(), 58);
}

TEST(AnimationSet, StoresAndLoadsByteForByteInEveryReadableVersion)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String("First"));
    // Position 0 puts scene 5 ahead of scene 1, so the stored order differs from both the id order
    // and the order of creation. A load that ignored the order list would be caught.
    AddScene(set, 5, 0)->AddDefaultLevelsForNewScene(640, 480);
    // Scene 5 is made known to the palettes by hand; InitializeEmptyAnim has already done this for
    // scene 1.
    set.GetMainPaletteList()->AddNewScene(5);
    // Version 51 has no font table to read, though one is written whatever
    // the version: see FontTableOnlyAfterVersion51.
    for (int32_t version : {58, 57, 56, 55, 54, 53, 52}) {
        // Loading settles an element's loop into its fixed-length form once,
        // so the comparison starts from a project read back.
        DB_MemFile original;
        // The data passes through three records: original is loaded into settled, settled is
        // written as first, and loaded, read from first, is written as second. Only first and
        // second are compared.
        Write(set, original, version);
        CAnimationSetObj settled;
        Read(settled, original, version);
        DB_MemFile first;
        Write(settled, first, version);
        CAnimationSetObj loaded;
        Read(loaded, first, version);
        EXPECT_EQ(OrderIds(loaded), (std::vector<int32_t> {5, 1})) << version;
        EXPECT_EQ(loaded.GetCurrentDopeSheet(), loaded.GetDopeSheet(5)) << "the first of the order, at " << version;
        // A project read at 57 or below counts as modified straight away, while one read at 58
        // does not.
        EXPECT_EQ(loaded.IsSomethingModified(), version <= 57) << version;
        // A loaded scene makes its default camera again under a new id, so
        // each scene's level-id counter and current camera id move on; the
        // rest comes back byte for byte.
        DB_MemFile second;
        Write(loaded, second, version);
        const int runs = DifferingRuns(first, second);
        // DifferingRuns answers -1 for unequal lengths, so this check must stand beside the upper
        // bound, which -1 would satisfy.
        EXPECT_GE(runs, 0) << "same length at " << version;
        // Two scenes with two ids each give at most 2 x 2 = 4 runs. Fewer are allowed, since
        // neighbouring changes can merge into one run.
        EXPECT_LE(runs, 4) << "only the two ids of the two scenes at " << version;
    }
}

TEST(AnimationSet, FontTableOnlyAfterVersion51)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    DB_MemFile v52, v51;
    // The project holds no text, so its font table is only a four-byte count of zero; dropping the
    // last four bytes removes exactly the table. With a font in use the cut would land inside an
    // entry.
    Write(set, v52, 52);
    // A version 51 record is the same without the table's count at its end.
    v51.Write(v52.GetBuffer(), v52.GetLength() - 4);
    CAnimationSetObj loaded;
    Read(loaded, v51, 51);
    EXPECT_EQ(OrderIds(loaded), std::vector<int32_t> {1});
}

namespace {

// A vector level with one drawing holding one text layer whose first
// character is in `first` and second in `second`, and a clone of it.
AS_VectorGraphicLevelObj* AddTextLevel(CDopeSheetObj& scene, unsigned first, unsigned second)
{
    auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Text"), scene.GetNextLevelId());
    scene.AddLevel(level);
    const DopeSheetDrawingId id = level->CreateDrawing(UT_String(u"1"));
    auto* layer = new GR_TextLayer;
    EXPECT_TRUE(layer->insertString(UT_String(u"ab")));
    // Selects forward from the start to cover only "a" and sets its font, then backward from the
    // end to cover only "b". Each character so carries its own font index, and the table must list
    // both.
    layer->goToFirstChar();
    layer->incrementSelection();
    EXPECT_TRUE(layer->setFont(first));
    layer->goToLastChar();
    layer->decrementSelection();
    EXPECT_TRUE(layer->setFont(second));
    auto* content = new GR_VectorDrawingObj;
    EXPECT_TRUE(content->InsertTextNodeAt({0, 0}, *new GR_TextNode(layer)));
    level->GetDrawing(id)->SetDrawingObj(content);
    // CloneLevel answers -1 on failure. The clone is needed because it makes two levels reach one
    // drawing during the load.
    EXPECT_NE(scene.CloneLevel(level->GetLevelId(), -1, false), -1);
    return level;
}

// Finds the first vector level of that name in scene 1 and gives the content of its first drawing,
// so the level must hold at least one. The result is null when no such level exists or the content
// is of another type; it still belongs to the set.
GR_VectorDrawingObj* TextDrawing(const CAnimationSetObj& set, const UT_String& levelName)
{
    for (const auto& elem : set.GetDopeSheet(1)->GetLevelList())
        if (elem.m_level->GetLevelName() == levelName)
            if (auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(elem.m_level))
                return dynamic_cast<GR_VectorDrawingObj*>(level->BeginDrawing()->second.GetDrawingObj());
    return nullptr;
}

} // namespace

TEST(AnimationSet, StoredFontsAreFoundByNameOrAddedAndTextIsRenumbered)
{
    DB_MemFile file;
    {
        // The writing machine lists a third font, used with the first.
        FM_StubFontScope writer;
        // The stub list starts with two fonts, so this one lands at index 2.
        ASSERT_TRUE(FontManager::addFont(UT_String(u"Comic"), 15));
        CAnimationSetObj set;
        set.InitializeEmptyAnim(UT_String());
        // Fonts 0 and 2 are used and 1 is not, so the table must skip an index and cannot be a
        // plain copy of the font list.
        AddTextLevel(*set.GetCurrentDopeSheet(), 0, 2);
        // Drag, clipboard and undo stores carry the drawings inline.
        CPersistentStore out(file, true);
        set.Store(out);
        // The table closes the record: Stub at 0 and Comic at 2.
        DB_MemFile table;
        CPersistentStore expected(table, false);
        expected << uint32_t(2) << uint32_t(0) << UT_String(u"Stub") << uint32_t(2) << UT_String(u"Comic");
        // Guards the pointer arithmetic below: the table is compared with the tail of the file,
        // which has to be at least as long.
        ASSERT_GE(file.GetLength(), table.GetLength());
        EXPECT_EQ(
            std::memcmp(file.GetBuffer() + file.GetLength() - table.GetLength(), table.GetBuffer(), table.GetLength()),
            0);
    }

    // This machine lists another third font and no "Comic".
    FM_StubFontScope reader;
    // Occupies index 2 on the reading side, so a load that kept the stored index would turn Comic
    // text into Zed without any error.
    ASSERT_TRUE(FontManager::addFont(UT_String(u"Zed"), 4));
    CAnimationSetObj loaded;
    CPersistentStore in(file, true);
    loaded.Load(in);
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    ASSERT_EQ(fonts->size(), 4u);
    EXPECT_EQ((*fonts)[3], std::make_pair(UT_String(u"Comic"), 15u)) << "added under the next index";

    GR_VectorDrawingObj* drawing = TextDrawing(loaded, UT_String("Text"));
    ASSERT_NE(drawing, nullptr);
    // Stub is found by name and stays 0. Comic was stored as 2, is missing here, is added at 3,
    // and the text moves from 2 to 3.
    std::set<unsigned> used;
    drawing->GetBottomTextNode()->m_textLayer->getUsedFonts(used);
    // The clone shares the drawing: renumbering it twice would send font 3
    // on to 0.
    EXPECT_EQ(used, (std::set<unsigned> {0, 3}));
    EXPECT_TRUE(drawing->IsDrawingModified()) << "saved again in this numbering";
}

TEST(AnimationSet, HostileFontTablesGiveTheStorageError)
{
    FM_StubFontScope fonts;
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    DB_MemFile written;
    // A valid record supplies everything up to the font table, so each row fails on its table and
    // nothing earlier.
    Write(set, written);
    // The record without its empty table.
    const uint32_t head = written.GetLength() - 4;
    // The rows are a negative count, a count far beyond the bytes that follow, an entry that ends
    // after its index, and one index used twice.
    const std::function<void(CPersistentStore&)> tables[] = {
        [](CPersistentStore& out) { out << int32_t(-1); },
        [](CPersistentStore& out) { out << int32_t(1000000); },
        [](CPersistentStore& out) { out << int32_t(2) << uint32_t(0) << UT_String(u"Stub") << uint32_t(1); },
        [](CPersistentStore& out) {
            // Index 4 is claimed by two names, which leaves text in font 4 without a single
            // answer. The size check after the loop would catch a load that added a name before
            // noticing the repeat.
            out << int32_t(2) << uint32_t(4) << UT_String(u"Stub") << uint32_t(4) << UT_String(u"Missing");
        },
    };
    int row = 0;
    for (const auto& table : tables) {
        DB_MemFile file;
        // Copies the good head first; the store then writes the damaged table behind it.
        file.Write(written.GetBuffer(), head);
        CPersistentStore out(file, false);
        table(out);
        CAnimationSetObj loaded;
        CPersistentStore in(file, false);
        EXPECT_THROW(loaded.Load(in), DB_Exception) << "row " << row;
        ++row;
    }
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    EXPECT_EQ(list->size(), 2u) << "no font added from a refused table";
}

// Follows the modified flag and the version through a load and a save: version 57 on loading, 58
// once stored, with the flag cleared by SaveWasSuccessfull.
TEST(AnimationSet, AnOldProjectIsRewrittenAtTheNextStore)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    DB_MemFile old;
    Write(set, old, 57);
    CAnimationSetObj loaded;
    Read(loaded, old, 57);
    EXPECT_TRUE(loaded.IsSomethingModified());
    EXPECT_EQ(loaded.GetFileVersion(), 57);
    DB_MemFile file;
    CPersistentStore out(file, false);
    // Unlike the Write helper, this store is given no version, so the project is written as
    // current. An older project must then ask for everything to be rewritten, which m_rewriteAll
    // reports.
    loaded.Store(out);
    EXPECT_TRUE(out.m_rewriteAll);
    EXPECT_EQ(loaded.GetFileVersion(), 58);
    loaded.SaveWasSuccessfull();
    EXPECT_FALSE(loaded.IsSomethingModified());
}

TEST(AnimationSet, HostileRecordsGiveTheStorageError)
{
    CAnimationSetObj source;
    source.InitializeEmptyAnim(UT_String());
    // Builds a record from the source's parts with the scene and order
    // sections given.
    auto record = [&](const std::function<void(CPersistentStore&)>& scenesAndOrder, DB_MemFile& file) {
        // All parts other than scenes and order come from a valid project in the order Store uses,
        // so the exception can be traced to the section the row supplies.
        CPersistentStore out(file, false);
        out << int32_t(2);
        out.StoreObject(source.GetMainPaletteList());
        out << uint32_t(0);
        scenesAndOrder(out);
        out.StoreObject(source.GetPenStyles());
        out.StoreObject(source.GetTimelineSettings());
        out << int32_t(12) << int32_t(480) << int32_t(640) << true << uint32_t(0);
    };
    struct Row
    {
        const char* what;
        std::function<void(CPersistentStore&)> write;
    };
    // Each row breaks one rule: at least one scene, order ids that name stored scenes, an order no
    // longer than the scenes, a count the remaining bytes could hold, and one scene per id.
    const Row rows[] = {
        {"no scene", [](CPersistentStore& out) { out << uint32_t(0) << uint32_t(0); }},
        {"an order entry naming no scene",
            [&](CPersistentStore& out) {
                out << uint32_t(1);
                out.StoreObject(source.GetCurrentDopeSheet());
                out << uint32_t(1) << AS_DopeSheetId(7);
            }},
        {"an order longer than the scenes",
            [&](CPersistentStore& out) {
                out << uint32_t(1);
                out.StoreObject(source.GetCurrentDopeSheet());
                out << uint32_t(2) << AS_DopeSheetId(1) << AS_DopeSheetId(1);
            }},
        {"a scene count past the bytes left", [](CPersistentStore& out) { out << uint32_t(0xffffffff); }},
        {"two scenes under one id",
            [&](CPersistentStore& out) {
                out << uint32_t(2);
                out.StoreObject(source.GetCurrentDopeSheet());
                out.StoreObject(source.GetCurrentDopeSheet());
                // The order has two entries for two scenes, so its length is right and the
                // repeated id 1 is the fault under test.
                out << uint32_t(2) << AS_DopeSheetId(1) << AS_DopeSheetId(1);
            }},
    };
    for (const Row& row : rows) {
        DB_MemFile file;
        record(row.write, file);
        CAnimationSetObj loaded;
        CPersistentStore in(file, false);
        EXPECT_THROW(loaded.Load(in), DB_Exception) << row.what;
    }
}

TEST(AnimationSet, ProjectStoresPurgeRemovedLevels)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    // The camera has 2001 and the foreground 2002, so this level takes 2003, the id deleted on the
    // next step.
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Extra"), scene->GetNextLevelId()));
    scene->DeleteLevel(2003, false);
    DB_MemFile file;
    // Write opens its store with false, the project form, unlike the inline form used for drag,
    // clipboard and undo. A deleted level must not come back from such a record, while 2002 must.
    Write(set, file);
    CAnimationSetObj loaded;
    Read(loaded, file);
    EXPECT_FALSE(loaded.GetDopeSheet(1)->IsLevelIdExist(2003));
    EXPECT_TRUE(loaded.GetDopeSheet(1)->IsLevelIdExist(2002));
}

TEST(SceneModelHooks, LowerLibrariesReachTheOpenProject)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String());
    // The hooks that take no project argument find it through this static pointer, so it is set
    // before they are called.
    CAnimationSetObj::s_pAS = &set;
    const PR_SceneModelAccess* access = PR_SceneModelAccess::Installed();
    ASSERT_TRUE(access);
    EXPECT_EQ(access->CurrentSceneId(set), 1);
    EXPECT_TRUE(access->LevelExists(set, 1, 2002));
    EXPECT_FALSE(access->LevelExists(set, 1, 2001)) << "the default camera is no level of the scene";
    // Level 2002 exists, but scene 2 does not, so the scene id has to be checked too.
    EXPECT_FALSE(access->LevelExists(set, 2, 2002));
    const AS_DopeSheetLevelObj* foreground = set.GetCurrentDopeSheet()->GetLevelPtr(DopeSheetLevelId(2002));
    EXPECT_EQ(access->LevelKind(*foreground), PR_LevelKind::kVectorDrawing);
    EXPECT_EQ(DB_GetCurrentSceneId(), 1);
    ASSERT_TRUE(CM_CurrentAnimationSet());
    EXPECT_EQ(CM_CurrentAnimationSet()->GetUndoRedoManager(), set.GetUndoRedoManager());
    // Cleared while the set is still alive; the static pointer would otherwise outlast this local
    // object and be seen by later tests.
    CAnimationSetObj::s_pAS = nullptr;
    EXPECT_FALSE(CM_CurrentAnimationSet());
}
