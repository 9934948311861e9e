/*
 * Checks that drag payloads survive storing and loading at different data versions, that malformed
 * counts, classes and versions end in a DB_Exception, and that the helpers for dropping cells keep
 * their bookkeeping. `RoundTrip` writes and reads an object at one version; where a layout cannot
 * be produced by StoreObject, the tests write its fields by hand and then load it. The version has
 * to be set on both stores before use, because it selects the fields and is not part of the bytes.
 * The last tests need no stream and exercise the cell banks, the drawing update entries and the
 * drop mode directly.
 */
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DataVersion.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DrawingUpdateInfoCol.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBank.h"
#include "DD_SharedCellsBankList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Writes `object` framed at `version` and reads it back from the bytes.
std::unique_ptr<CPersistentObjBase> RoundTrip(const CPersistentObjBase& object, int32_t version)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out.SetFileVersion(version);
        out.StoreObject(&object);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    // Has to repeat the writer's version: a sequence written at 53 but read at 54 would be
    // expected to have an offset flag that is not there.
    in.SetFileVersion(version);
    return std::unique_ptr<CPersistentObjBase>(in.LoadDynamic());
}

// Returns a new frame for a sequence to own. The annotation is not empty, so a label and an
// annotation read in the wrong order would be noticed.
DD_DragFrame* NewFrame(const char* label, CPersistentObjBase* data = nullptr)
{
    return new DD_DragFrame(data, true, UT_String(label), UT_Id(7), UT_Id(8), UT_Id(9), UT_String("note"));
}

TEST(DragData, SequenceKeepsNullEntriesAndOffsetFromVersion54)
{
    DD_DragSequence sequence;
    sequence.AddFrame(NewFrame("1"), true);
    sequence.AddFrame(nullptr, true);
    sequence.AddFrame(NewFrame("2"), true);
    sequence.SetOffset(new DD_DragOffset(-3));

    // 53 is the last version without an offset and 54 the first with one, so the pair pins the
    // threshold; 58 is the version a drag object has by default.
    for (int32_t version : {53, 54, 58}) {
        SCOPED_TRACE(version);
        auto read = RoundTrip(sequence, version);
        auto* copy = dynamic_cast<DD_DragSequence*>(read.get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->CountFrames(), 3u);
        EXPECT_EQ(copy->GetFrame(1), nullptr);
        // Changing the ownership of a null entry is allowed and returns null.
        EXPECT_EQ(copy->ChangeFrameOwnership(1, true), nullptr);
        auto* second = dynamic_cast<DD_DragFrame*>(copy->GetFrame(2));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetLabel(), UT_String("2"));
        EXPECT_EQ(second->GetAnnotation(), UT_String("note"));
        auto* offset = dynamic_cast<DD_DragOffset*>(copy->GetOffset());
        if (version < 54) {
            // At 53 the offset is dropped silently on writing: the load succeeds and the sequence
            // just has none.
            EXPECT_EQ(offset, nullptr);
        } else {
            ASSERT_NE(offset, nullptr);
            EXPECT_EQ(offset->GetStartOffset(), -3);
        }
    }
}

// Built byte by byte from the stored layout at version 31: no has-offset
// byte, and the frame's strings as counts of UTF-16 units.
TEST(DragData, Version31SequenceReadsFromItsStoredLayout)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        // Class id and frame count come first. The count of 3 includes the null entry, which is
        // stored as a flag alone.
        out << uint16_t(52) << uint32_t(3);
        // The first flag, false, says the frame is present, and the true after its class id says
        // it has no data. The label follows as a count of 2 and the units of "1a".
        out << false << uint16_t(51) << true << uint32_t(2) << uint16_t(u'1') << uint16_t(u'a');
        out << uint32_t(1) << uint16_t(0xe9);
        out << true;
        // Here the second false means that data follows, so an offset record with value 6 stands
        // between the flag and the two empty strings.
        out << false << uint16_t(51) << false << uint16_t(75) << int32_t(6) << uint32_t(0) << uint32_t(0);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    // The version matters to the reader alone, since the writer above put out nothing but plain
    // numbers and flags.
    in.SetFileVersion(31);
    std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
    // With no bytes left over, and none missing, the reader has not looked for an offset flag
    // after the last frame.
    EXPECT_EQ(in.Remaining(), 0u);
    auto* sequence = dynamic_cast<DD_DragSequence*>(read.get());
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->CountFrames(), 3u);
    EXPECT_EQ(sequence->GetFrame(1), nullptr);
    auto* first = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(0));
    auto* last = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(2));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->GetLabel(), UT_String("1a"));
    EXPECT_EQ(first->GetAnnotation(), UT_String("é"));
    EXPECT_EQ(first->GetDataFrame(), nullptr);
    auto* offset = dynamic_cast<DD_DragOffset*>(last->GetDataFrame());
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetStartOffset(), 6);
    EXPECT_EQ(sequence->GetOffset(), nullptr);
}

// A frame written at a project version keeps its default ids; streams of
// the second family carry them after the annotation.
TEST(DragData, FrameIdsReadOnlyFromTheSecondVersionFamily)
{
    struct Case
    {
        // The drawing id starts at 10002 and the two template ids at 10004. The cases sit on both
        // sides of each step, with 10001 showing that the second family begins without any ids.
        int32_t version;
        bool drawingId;
        bool templateIds;
    };
    for (const Case& c : {Case {58, false, false}, Case {10001, false, false}, Case {10002, true, false},
             Case {10003, true, false}, Case {10004, true, true}, Case {10005, true, true}}) {
        SCOPED_TRACE(c.version);
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            out.SetFileVersion(c.version);
            DD_DragFrame frame(nullptr, false, UT_String("5"), UT_Id(), UT_Id(0), UT_Id(0), UT_String());
            out.StoreObject(&frame);
            // StoreObject leaves the ids out, so they are appended by hand. This works because the
            // frame is the whole stream and its annotation is the last field written.
            if (c.drawingId)
                out << UT_Id(11);
            if (c.templateIds)
                out << UT_Id(12) << UT_Id(13);
        }
        memory.Reset();
        CPersistentStore in(&memory, true);
        in.SetFileVersion(c.version);
        std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
        auto* frame = dynamic_cast<DD_DragFrame*>(read.get());
        ASSERT_NE(frame, nullptr);
        // Compares two truth values, so the case also fails if the id turns up at a version that
        // should not have it.
        EXPECT_EQ(frame->GetDrawingId() == UT_Id(11), c.drawingId);
        EXPECT_EQ(frame->GetTemplateId(), c.templateIds ? UT_Id(12) : UT_Id(0));
        EXPECT_EQ(frame->GetTemplateVersionId(), c.templateIds ? UT_Id(13) : UT_Id(0));
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(DragData, UnknownDataVersionsAreRefused)
{
    // The refused numbers lie directly beside accepted ones: 29 and 32 around 30 and 31, 50 and 59
    // around 51 and 58, 10000 and 10006 around 10001 and 10005. A widened range would therefore be
    // caught at its edge.
    for (int32_t version : {0, 29, 32, 50, 59, 10000, 10006, -1}) {
        SCOPED_TRACE(version);
        EXPECT_FALSE(DD_IsKnownDataVersion(version));
        // Both objects are empty, so the version is the one thing that can make the round trip
        // fail.
        DD_DragSequence sequence;
        EXPECT_THROW(RoundTrip(sequence, version), DB_Exception);
        DD_DragDataStore data;
        EXPECT_THROW(RoundTrip(data, version), DB_Exception);
    }
    for (int32_t version : {30, 31, 51, 58, 10001, 10005})
        EXPECT_TRUE(DD_IsKnownDataVersion(version)) << version;
}

TEST(DragData, CountsBeyondTheBytesLeftAreRefused)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            // Each record claims 0x7fffffff entries and is followed by a single byte. The class id
            // changes with `which`; 52 is the sequence.
            out << uint16_t(which == 0 ? 52 : which == 1 ? 50 : 77) << uint32_t(0x7fffffff) << uint8_t(0);
        }
        memory.Reset();
        CPersistentStore in(&memory, true);
        // The count must be checked against the bytes left before memory is reserved for it, as a
        // failed allocation would throw another type. The unique_ptr frees the object if the load
        // wrongly succeeds.
        EXPECT_THROW(std::unique_ptr<CPersistentObjBase>(in.LoadDynamic()), DB_Exception);
    }
}

TEST(DragData, DataStoreCarriesItsBytesAndFollowsTheOuterVersion)
{
    DD_DragDataStore data;
    // The data store contains a store of its own, which is filled like any other and carried as a
    // block of bytes inside the outer record.
    data.GetStore() << int32_t(42) << UT_String("payload");
    data.SetOffset(new DD_DragOffset(5));
    auto read = RoundTrip(data, 10003);
    auto* copy = dynamic_cast<DD_DragDataStore*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetStoreSize(), data.GetStoreSize());
    // The inner store takes over the version of the stream it was read from, so its contents are
    // decoded by the same rules as the record around it.
    EXPECT_EQ(copy->GetStore().GetFileVersion(), 10003);
    int32_t value = 0;
    UT_String text;
    // Values must be taken out in the order they were put in, because nothing in the bytes names
    // them.
    copy->GetStore() >> value >> text;
    EXPECT_EQ(value, 42);
    EXPECT_EQ(text, UT_String("payload"));
    ASSERT_NE(dynamic_cast<DD_DragOffset*>(copy->GetOffset()), nullptr);

    // The cloned buffer does not know its length, so the size is passed along with it. It is
    // declared before `clone` and thus destroyed after it. Reading from the clone starts at the
    // first value, 42.
    auto buffer = data.CloneStoreBuffer();
    DD_DragDataStore clone(buffer.get(), data.GetStoreSize());
    clone.GetStore() >> value;
    EXPECT_EQ(value, 42);
}

TEST(DragData, BitmapListKeepsTheLastPathOfANameAndTheBasePath)
{
    DD_DragBmpList list;
    // Names are added out of order and "a" twice. The later path replaces the earlier one, so
    // three calls leave two entries.
    list.AddBmpPath(UT_String("b"), UT_String("/x/b.png"));
    list.AddBmpPath(UT_String("a"), UT_String("/x/a.png"));
    list.AddBmpPath(UT_String("a"), UT_String("/y/a.png"));
    auto read = RoundTrip(list, 58);
    auto* copy = dynamic_cast<DD_DragBmpList*>(read.get());
    ASSERT_NE(copy, nullptr);
    const auto paths = copy->GetBitmapPathList();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.at(UT_String("a")), UT_String("/y/a.png"));
}

TEST(DragData, PropertiesStartWithLevelIdNameAndSharedDataId)
{
    for (int32_t version : {31, 58}) {
        SCOPED_TRACE(version);
        DD_DragDataStore data;
        CPersistentStore& store = data.GetStore();
        store.SetFileVersion(version);
        // Stores up to version 40 hold 8-bit text.
        auto text = [&](const char* value) {
            if (version > 40) {
                store << UT_String(value);
                return;
            }
            const uint32_t length = uint32_t(std::strlen(value));
            store << length;
            store.StoreBuffer(reinterpret_cast<const unsigned char*>(value), length);
        };
        // The number 12 is the level id, which comes back as the shared data id when the old
        // layout has none.
        store << int32_t(12);
        text("Ink");
        if (version > 40)
            store << int32_t(4);
        else
            text("old");
        // A marker behind the header, which shows later where the extraction stopped.
        text("rest");
        UT_String name;
        int32_t common = 0;
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(&data, name, common));
        EXPECT_EQ(name, UT_String("Ink"));
        // Version 58 stores the shared id 4 and gets it back; version 31 has no such number, so
        // the level id 12 is used.
        EXPECT_EQ(common, version > 40 ? 4 : 12);
        UT_String rest;
        // ExtractProperty must stop right after the header, because the caller goes on reading the
        // remaining properties from the same store.
        data.GetStore() >> rest;
        EXPECT_EQ(rest, UT_String("rest"));
    }
    DD_DragOffset notAStore;
    UT_String name;
    int32_t common = 0;
    // An object that is not a data store gives false and no exception, so callers have to check
    // the result before they use the outputs.
    EXPECT_FALSE(DD_CellItrDragUtil::ExtractProperty(&notAStore, name, common));
}

TEST(DragData, LevelDescriptorsKeepKindDepthAndRuns)
{
    DD_DragLevelDescriptorList list;
    auto* vector = new DD_DragVectorLevelDescriptor(1);
    vector->AddSequence(2, 3);
    vector->AddSequence(4, 1);
    list.AddObjectDescriptor(vector, true);
    auto* sound = new DD_DragSoundLevelDescriptor(2);
    sound->AddSequence(5, 5);
    list.AddObjectDescriptor(sound, true);
    // The list has runs of its own besides those of its parts, and they have to survive
    // separately.
    list.AddSequence(0, 2);
    EXPECT_EQ(list.GetDragCompareInfo(), "VECSND");
    // The compare string joins the kinds of the parts in order, so an empty list gives an empty
    // string.
    EXPECT_EQ(DD_DragLevelDescriptorList().GetDragCompareInfo(), "");

    std::size_t before57 = 0;
    // 56 has to come first, because its length is the base that the later versions are compared
    // with.
    for (int32_t version : {56, 57, 58, 10003}) {
        SCOPED_TRACE(version);
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            out.SetFileVersion(version);
            out.StoreObject(&list);
        }
        if (version == 56)
            before57 = memory.GetLength();
        else
            EXPECT_EQ(memory.GetLength(), before57 + 2) << "one flag more per level";
        memory.Reset();
        CPersistentStore in(&memory, true);
        in.SetFileVersion(version);
        std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
        EXPECT_EQ(in.Remaining(), 0u);
        auto* copy = dynamic_cast<DD_DragLevelDescriptorList*>(read.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetDragCompareInfo(), "VECSND");
        EXPECT_EQ(copy->GetSequences(), (std::vector<int32_t> {0, 2}));
        auto* first = dynamic_cast<DD_DragLevelDescriptor*>(copy->GetObjectDescriptor(0));
        auto* second = dynamic_cast<DD_DragLevelDescriptor*>(copy->GetObjectDescriptor(1));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetDepth(), 1);
        EXPECT_EQ(second->GetDepth(), 2);
        // The count is of runs, two here, although four values are stored.
        ASSERT_EQ(first->CountSequences(), 2u);
        long start = 0;
        long length = 0;
        first->GetSequence(1, start, length);
        EXPECT_EQ(start, 2 + 3 + 4) << "counted on from the end of the first run";
        EXPECT_EQ(length, 1);
    }
}

TEST(DragData, LevelListKeepsNullLevelsAndItsNameAndSceneFromVersion51)
{
    DD_DragLevelList list(UT_String("Walk"), AS_DopeSheetId(7));
    auto* level = new DD_DragLevel;
    // An offset serves as properties because it is small and has a value, 3, that can be checked
    // after loading.
    level->SetProperties(new DD_DragOffset(3), true);
    level->AddSequence(0, new DD_DragSequence, true);
    level->AddSequence(0, nullptr, true);
    list.AddLevel(level, true);
    list.AddLevel(nullptr, true);

    const struct
    {
        int32_t version;
        const char* name;
        // Version 31 has no room for name and scene, so a loaded list falls back to an empty name
        // and scene -1, although the original had "Walk" and 7.
        int32_t scene;
    } cases[] = {{31, "", -1}, {51, "Walk", 7}, {58, "Walk", 7}, {10005, "Walk", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto read = RoundTrip(list, c.version);
        auto* copy = dynamic_cast<DD_DragLevelList*>(read.get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->CountLevel(), 2u);
        // The null level still counts, so the levels after it would keep their index.
        EXPECT_EQ(copy->GetLevel(1), nullptr);
        EXPECT_EQ(copy->GetName(), UT_String(c.name));
        EXPECT_EQ(int32_t(copy->GetSceneId()), c.scene);
        const DD_DragLevel* first = copy->GetLevel(0);
        ASSERT_NE(first, nullptr);
        auto* offset = dynamic_cast<DD_DragOffset*>(first->GetProperties());
        ASSERT_NE(offset, nullptr);
        EXPECT_EQ(offset->GetStartOffset(), 3);
        ASSERT_EQ(first->CountSequences(), 2u);
        EXPECT_NE(dynamic_cast<DD_DragSequence*>(first->GetSequence(0)), nullptr);
        EXPECT_EQ(first->GetSequence(1), nullptr);
    }

    // Properties set again to the object already held stay alive.
    CPersistentObjBase* properties = level->GetProperties();
    // SetProperties owns what it holds, so it must not delete the old object when the new pointer
    // is the same; the level would be left with a dangling pointer, to be freed again with the
    // list.
    level->SetProperties(properties, true);
    EXPECT_EQ(level->GetProperties(), properties);

    // A drag object hands its parts out and deletes what it still holds.
    DD_DragObject drag(new DD_DragLevelList, new DD_DragLevelDescriptorList, new DD_DragBmpList, 10002);
    EXPECT_EQ(drag.GetDataVersion(), 10002);
    // The data now belongs to the unique_ptr, while the drag object still frees its descriptor and
    // bitmap lists.
    std::unique_ptr<CPersistentObjBase> data(drag.ReleaseDragDataObject());
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(drag.GetDragDataObject(), nullptr);
    EXPECT_EQ(DD_DragObject().GetDataVersion(), 58);
}

TEST(DragData, MalformedLevelRecordsAreRefused)
{
    const struct
    {
        const char* what;
        // The two records with a foreign class differ in layout: the parts of a descriptor list
        // follow the count directly, whereas the entries of a level list are preceded by an absent
        // flag. Both then name class 75, an offset, which loads by itself but does not belong
        // there.
        std::function<void(CPersistentStore&)> write;
    } cases[] = {
        {"a level descriptor's run count beyond the bytes left",
            [](CPersistentStore& out) { out << uint16_t(53) << int32_t(1) << uint32_t(0x7fffffff) << int32_t(0); }},
        {"a descriptor list's part count beyond the bytes left",
            [](CPersistentStore& out) { out << uint16_t(56) << uint32_t(0x7fffffff) << uint8_t(0); }},
        {"a descriptor list holding no descriptor",
            [](CPersistentStore& out) { out << uint16_t(56) << uint32_t(1) << uint16_t(75) << int32_t(4); }},
        {"a dragged level's sequence count beyond the bytes left",
            [](CPersistentStore& out) { out << uint16_t(62) << true << uint32_t(0x7fffffff) << uint8_t(0); }},
        {"a level list's level count beyond the bytes left",
            [](CPersistentStore& out) { out << uint16_t(66) << uint32_t(0x7fffffff) << uint8_t(0); }},
        {"a level list holding no level",
            [](CPersistentStore& out) { out << uint16_t(66) << uint32_t(1) << false << uint16_t(75) << int32_t(4); }},
    };
    for (const auto& c : cases) {
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            c.write(out);
        }
        memory.Reset();
        CPersistentStore in(&memory, true);
        // The case text is attached to the check, since the loop sets no trace and a failure could
        // not be told apart otherwise.
        EXPECT_THROW(std::unique_ptr<CPersistentObjBase>(in.LoadDynamic()), DB_Exception) << c.what;
    }
}

TEST(SharedCellsBank, MapsLabelsAndTellsWhereContentWent)
{
    DD_SharedCellsBankList banks;
    auto* global = new DD_SharedCellsBank(DD_SharedCellsBankList::GlobalBankName());
    banks.AddBank(global, true);
    auto* level = new DD_SharedCellsBank(3, UT_String("Ink"), 7);
    banks.AddBank(level, true);
    EXPECT_EQ(banks.FindBank(UT_String("Ink")), level);
    // Bank names are compared with case, unlike the display names of drawings further down.
    EXPECT_EQ(banks.FindBank(UT_String("ink")), nullptr);

    EXPECT_EQ(level->FindCell(UT_String("1")), UT_String());
    level->AddCell(UT_String("1"), UT_String("4"), 1005, new DD_DragDataStore);
    // Adding a label again replaces the whole cell. This call passes no data, so the data store
    // given before is gone and not kept beside the new name "5".
    level->AddCell(UT_String("1"), UT_String("5"));
    EXPECT_EQ(level->FindCell(UT_String("1")), UT_String("5"));
    EXPECT_EQ(level->GetCells().at(UT_String("1")).m_data, nullptr);

    // The content lives on the stack, so the bank may refer to it but must not take ownership of
    // it.
    DD_DragOffset content;
    EXPECT_EQ(global->FindDrawingInOtherCommonLevel(&content, 7), DD_SharedCellsBank::kNotPlaced);
    global->AddDrawing(&content, 7);
    EXPECT_EQ(global->FindDrawingInOtherCommonLevel(&content, 7), DD_SharedCellsBank::kInThisCommonLevel);
    // The same content is asked for under two numbers: 7, where it was added, means this common
    // level, and 8 means that it already lies in another one. Before AddDrawing the answer was
    // that it is not placed.
    EXPECT_EQ(global->FindDrawingInOtherCommonLevel(&content, 8), DD_SharedCellsBank::kInOtherCommonLevel);

    // A bank filed again under its name replaces the old one.
    auto* again = new DD_SharedCellsBank(3, UT_String("Ink"), 7);
    // The list owned the bank that is replaced here, so `level` must not be used from this point
    // on.
    banks.AddBank(again, true);
    EXPECT_EQ(banks.FindBank(UT_String("Ink")), again);
}

TEST(DrawingUpdateInfoCol, AuthorisationFollowsTheMatchingSwitches)
{
    DD_DrawingUpdateInfoCol infos;
    DD_DrawingUpdateInfo existing(
        7, 1003, UT_Id(50), UT_Id(51), UT_String("Ink-1"), UT_String("T-1"), UT_Id(60), false, false, true);
    DD_DrawingUpdateInfo refused(
        7, 1004, UT_Id(50), UT_Id(51), UT_String("Ink-2"), UT_String("T-2"), UT_Id(61), false, false, true);
    // An entry stays in the collection when it is refused; authorisation is a property of the
    // entry and not the same as being listed.
    refused.SetAuthorised(false);
    // New drawings share the number -1, so that number cannot identify them.
    DD_DrawingUpdateInfo newA(
        7, -1, UT_Id(50), UT_Id(51), UT_String("Ink-3"), UT_String("T-3"), UT_Id(62), false, true, true);
    DD_DrawingUpdateInfo newB(
        7, -1, UT_Id(50), UT_Id(51), UT_String("Ink-4"), UT_String("T-4"), UT_Id(63), false, true, true);
    for (const auto& info : {existing, refused, newA, newB})
        infos.AddInfo(info);
    // Two new drawings are told apart by their display names.
    EXPECT_EQ(infos.Count(), 4u);

    // The number and the display name must both match, and the name is compared without case:
    // "ink-1" finds "Ink-1", while 1003 with "Ink-9" finds nothing. No match counts as not
    // authorised.
    EXPECT_TRUE(infos.GetAuthorisation(7, 1003, UT_String("ink-1")));
    EXPECT_FALSE(infos.GetAuthorisation(7, 1004, UT_String("Ink-2")));
    EXPECT_FALSE(infos.GetAuthorisation(7, 1003, UT_String("Ink-9")));
    // This overload looks drawings up by id, which also reaches new ones that have no number yet:
    // 62 belongs to "Ink-3".
    EXPECT_TRUE(infos.GetAuthorisation(7, UT_Id(50), UT_Id(62)));
    EXPECT_FALSE(infos.GetAuthorisation(7, UT_Id(50), UT_Id(99)));

    // With just the first switch on, the number decides, so 1003 is authorised even under the
    // wrong name "Ink-9".
    infos.SetMatching(true, false);
    EXPECT_TRUE(infos.GetAuthorisation(7, 1003, UT_String("Ink-9")));
    // With both switches off nothing can match, and even the exact number and name of an
    // authorised entry give false.
    infos.SetMatching(false, false);
    EXPECT_FALSE(infos.GetAuthorisation(7, 1003, UT_String("Ink-1")));
    EXPECT_FALSE(infos.GetAuthorisation(7, UT_Id(50), UT_Id(62)));

    bool isReference = false;
    EXPECT_TRUE(infos.IsElementName(7, UT_Id(50), isReference));
    EXPECT_FALSE(isReference);
    EXPECT_TRUE(infos.IsElementReference(7, UT_Id(50)));
    // Entries from a template level of another name are references.
    infos.AddInfo(DD_DrawingUpdateInfo(
        8, 1003, UT_Id(50), UT_Id(51), UT_String("Ink-1"), UT_String("T-1"), UT_Id(60), false, false, false));
    // The new entry differs from the first one in its level number, 8, and its last argument,
    // false, and that is enough to report it as a reference.
    EXPECT_TRUE(infos.IsElementName(8, UT_Id(50), isReference));
    EXPECT_TRUE(isReference);
    // Deletion goes by level and element together, so two calls are needed: one entry goes from
    // level 8, and the four from level 7, including the refused one.
    infos.DeleteAllReference(8, UT_Id(50));
    infos.DeleteAllReference(7, UT_Id(50));
    EXPECT_EQ(infos.Count(), 0u);
    EXPECT_FALSE(infos.IsElementName(7, UT_Id(50), isReference));
}

TEST(DropMode, DefaultsAndTemplateSource)
{
    DD_DropMode mode;
    // A default mode describes no drop at all, yet its other fields already have usable values:
    // insert cells, make new drawings, no template source.
    EXPECT_FALSE(mode.IsDrop());
    EXPECT_EQ(mode.GetWriteKind(), DD_DropMode::kInsertCells);
    EXPECT_EQ(mode.GetDrawingMode(), DD_DropMode::kNewDrawings);
    EXPECT_EQ(mode.m_templateSource, 0);
    // Setting the ids also switches the source from 0 to 1, so the two cannot get out of step when
    // this call is used.
    mode.SetTemplateSource(UT_Id(4), UT_Id(5));
    EXPECT_EQ(mode.m_templateSource, 1);
    EXPECT_EQ(mode.m_templateVersionId, UT_Id(5));
}

} // namespace
