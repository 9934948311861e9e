/*
 * Checks drag descriptors and drag payloads by building them in memory, writing them through
 * CPersistentStore into a DB_MemFile, and then reading them back or comparing lengths and bytes.
 * The stream itself carries no version number, so `Stored` and `ReadBack` must be given the same
 * one for the fields to line up. Malformed records are written field by field, starting with the
 * 16-bit class id from which `LoadDynamic` picks the class to create. The later tests look at how
 * a DD_DragObject decodes, lends and releases its parts, and how DD_DragUtil sorts them into typed
 * pointers.
 */
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragFrame.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DragUtil.h"
#include "DD_NativeDragObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

namespace {

// Writes `object` framed at `version`; the bytes of the stream.
std::unique_ptr<DB_MemFile> Stored(const CPersistentObjBase& object, int32_t version)
{
    // The file lives on the heap because `out` is given its raw address. Returning the unique_ptr
    // moves just the pointer, so the bytes stay where the store wrote them.
    auto memory = std::make_unique<DB_MemFile>();
    CPersistentStore out(memory.get(), true);
    // The version must be set before the object is stored, because it decides which fields are
    // written: a level descriptor is one byte longer at 57 than at 56.
    out.SetFileVersion(version);
    out.StoreObject(&object);
    return memory;
}

std::unique_ptr<CPersistentObjBase> ReadBack(DB_MemFile& memory, int32_t version)
{
    // Writing leaves the position behind the last byte, so the file is rewound first; the load has
    // to begin at the class id.
    memory.Reset();
    CPersistentStore in(&memory, true);
    in.SetFileVersion(version);
    // LoadDynamic returns a new object that the caller must free. Malformed input leaves through
    // an exception instead, which the tests for bad records rely on.
    return std::unique_ptr<CPersistentObjBase>(in.LoadDynamic());
}

// Builds a one-run vector descriptor for the rectangle test. The result is a bare `new`, so it has
// to be handed to a list that takes ownership.
DD_DragLevelDescriptor* Column(int32_t gap, int32_t length)
{
    auto* column = new DD_DragVectorLevelDescriptor(1);
    column->AddSequence(gap, length);
    return column;
}

} // namespace

// Kind means exactly the same class, while compatible also accepts a base class. The table
// therefore pairs each descriptor with its own class, with classes above it and with unrelated
// ones.
TEST(DragDescriptor, KindAndCompatibilityFollowTheClassChain)
{
    const DD_DragBitmapLevelDescriptor bitmap;
    const DD_DragLevelDescriptorList list;
    const DD_DragExternalFileDescriptor external;
    struct Case
    {
        // References keep the table from slicing the descriptors; the three objects are declared
        // before it and outlive it.
        const DD_DragObjectDescriptor& descriptor;
        const DD_DragObjectType& tag;
        bool kind;
        bool compatible;
    } cases[] = {
        {bitmap, *DD_DragBitmapLevelDescriptor::s_pObjectType, true, true},
        {bitmap, *DD_DragLevelDescriptor::s_pObjectType, false, true},
        {bitmap, DD_DragObjectDescriptor::s_ObjectType(), false, true},
        {bitmap, *DD_DragFileDescriptor::s_pObjectType, false, false},
        {bitmap, *DD_DragVectorLevelDescriptor::s_pObjectType, false, false},
        {list, *DD_DragLevelDescriptorList::s_pObjectType, true, true},
        {list, *DD_DragObjectDescriptorList::s_pObjectType, false, true},
        {list, *DD_DragLevelDescriptor::s_pObjectType, false, false},
        {external, DD_DragObjectDescriptor::s_ObjectType(), false, true},
        {external, *DD_DragFileDescriptor::s_pObjectType, false, false},
    };
    // The external descriptor is the case to watch: despite its name it is compatible with the
    // root descriptor class but not with DD_DragFileDescriptor, so code that tests for a file
    // descriptor does not catch it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor.GetClassName() + " / " + c.tag.GetClassName());
        EXPECT_EQ(c.descriptor.IsKindOf(c.tag), c.kind);
        EXPECT_EQ(c.descriptor.IsCompatibleWith(c.tag), c.compatible);
        EXPECT_EQ(c.descriptor.GetName(), "Toto");
        EXPECT_EQ(c.descriptor.GetClassVersion(), 0);
    }
    EXPECT_EQ(bitmap.GetClassName(), "DD_DragBitmapLevelDescriptor");
    // The overloads taking an object compare classes and not contents: a bitmap descriptor of
    // depth 3 is still of the same kind as the default one.
    EXPECT_TRUE(bitmap.IsKindOf(DD_DragBitmapLevelDescriptor(3)));
    EXPECT_FALSE(bitmap.IsKindOf(DD_DragLevelDescriptor()));
    EXPECT_TRUE(bitmap.IsCompatibleWith(DD_DragLevelDescriptor()));
}

TEST(DragDescriptor, RunsAreGapsAndLengthsFromTheSourceStart)
{
    DD_DragLevelDescriptor level(2);
    // A gap counts from the end of the previous run, or from 0 for the first. The first run starts
    // at 2 and ends before 2 + 3 = 5; the second skips one more and starts at 5 + 1 = 6.
    level.AddSequence(2, 3);
    level.AddSequence(1, 4);
    ASSERT_EQ(level.CountSequences(), 2u);
    long start = -1;
    long length = -1;
    level.GetSequence(0, start, length);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 3);
    level.GetSequence(1, start, length);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(length, 4);
    // An index past the last run is not an error. Both outputs are overwritten with 0, so a caller
    // recognises it by the zero length and does not see the 6 and 4 left from the previous call.
    level.GetSequence(2, start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);

    // One value alone is no run.
    DD_DragLevelDescriptor odd;
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        // The fields are class id, depth, value count, one value and the flag. The stored count is
        // of single values, two to a run, so 1 is accepted on reading but yields 0 runs.
        out << uint16_t(61) << int32_t(1) << uint32_t(1) << int32_t(5) << true;
    }
    auto read = ReadBack(memory, 58);
    EXPECT_EQ(dynamic_cast<DD_DragLevelDescriptor&>(*read).CountSequences(), 0u);
}

TEST(DragDescriptor, TrailingFlagOnlyFromVersion57)
{
    DD_DragSoundLevelDescriptor level(3);
    level.AddSequence(0, 4);
    // Class id, depth, count, two values, then the flag.
    EXPECT_EQ(Stored(level, 56)->GetLength(), 2u + 4 + 4 + 8);
    auto at57 = Stored(level, 57);
    ASSERT_EQ(at57->GetLength(), 2u + 4 + 4 + 8 + 1);
    // Its value is never looked at.
    const_cast<unsigned char*>(at57->GetBuffer())[18] = 0;
    auto read = ReadBack(*at57, 57);
    auto& sound = dynamic_cast<DD_DragSoundLevelDescriptor&>(*read);
    EXPECT_EQ(sound.GetDepth(), 3);
    EXPECT_EQ(sound.GetDragCompareInfo(), "SND");
}

TEST(DragDescriptor, RectangleSpansTheRunsOfEveryColumn)
{
    DD_DragLevelDescriptorList list;
    long left = -1, top = -1, right = -1, bottom = -1;
    // The outputs start at -1 so that the zeros prove the call writes all four even when the list
    // is empty.
    list.GetDragRectangle(left, top, right, bottom);
    EXPECT_EQ((std::vector<long> {left, top, right, bottom}), (std::vector<long> {0, 0, 0, 0}));

    // A first column without runs gives no rows, whatever the others hold.
    list.AddObjectDescriptor(new DD_DragVectorLevelDescriptor(1), true);
    list.AddObjectDescriptor(Column(4, 2), true);
    list.AddObjectDescriptor(Column(1, 9), true);
    // Columns are numbered by position, so three parts give left 0 and right 2. The rows stay 0 to
    // 0 because the first column has no run, although the others cover rows 4 to 5 and 1 to 9.
    list.GetDragRectangle(left, top, right, bottom);
    EXPECT_EQ((std::vector<long> {left, top, right, bottom}), (std::vector<long> {0, 0, 2, 0}));

    DD_DragLevelDescriptorList filled;
    filled.AddObjectDescriptor(Column(3, 2), true);
    filled.AddObjectDescriptor(new DD_DragSoundLevelDescriptor(1), true);
    filled.AddObjectDescriptor(Column(1, 9), true);
    // The first column covers rows 3 and 4, the third rows 1 to 9. Top is the smaller start, 1,
    // and bottom the larger end, 1 + 9 = 10. Bottom is thus one past the last row, while right is
    // the last column itself. The sound column has no runs and, not being first, changes nothing.
    filled.GetDragRectangle(left, top, right, bottom);
    EXPECT_EQ((std::vector<long> {left, top, right, bottom}), (std::vector<long> {0, 1, 2, 10}));
    EXPECT_EQ(filled.GetDragCompareInfo(), "VECSNDVEC");

    DD_DragLevelDescriptorList mixed;
    mixed.AddObjectDescriptor(Column(0, 1), true);
    mixed.AddObjectDescriptor(new DD_DragImageFileDescriptor, true);
    // Adding a file descriptor to a level list is accepted; the mismatch shows when the rectangle
    // is computed, because that needs a level descriptor in each column. Callers get std::bad_cast
    // here, not a DB_Exception.
    EXPECT_THROW(mixed.GetDragRectangle(left, top, right, bottom), std::bad_cast);
}

TEST(DragDescriptor, MalformedDescriptorsAreTheStorageError)
{
    struct Case
    {
        const char* name;
        // A function per case lets each one write a record that no descriptor object would
        // produce.
        std::function<void(CPersistentStore&)> write;
    } cases[] = {
        // A part of a descriptor list that is no descriptor.
        {"offset as part", [](CPersistentStore& s) { s << uint16_t(68) << uint32_t(1) << uint16_t(75) << int32_t(0); }},
        // A cell-range list holding a file descriptor.
        {"file in level list",
            [](CPersistentStore& s) { s << uint16_t(56) << uint32_t(1) << uint16_t(59) << uint32_t(0); }},
        {"huge value",
            [](CPersistentStore& s) {
                // This record is complete and its count of 2 matches its values, so the size of
                // the gap is what must be refused: a run of length 1 starting at 0x7fffffff would
                // end one beyond the largest int32_t.
                s << uint16_t(53) << int32_t(1) << uint32_t(2) << int32_t(0x7fffffff) << int32_t(1) << true;
            }},
        {"huge count",
            [](CPersistentStore& s) { s << uint16_t(53) << int32_t(1) << uint32_t(0xffffffff) << int32_t(1); }},
        {"truncated", [](CPersistentStore& s) { s << uint16_t(68) << uint32_t(2) << uint16_t(67); }},
        {"unknown class", [](CPersistentStore& s) { s << uint16_t(68) << uint32_t(1) << uint16_t(9999); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DB_MemFile memory;
        {
            // The inner scope ends the writer before a reader is opened on the same memory.
            CPersistentStore out(&memory, true);
            c.write(out);
        }
        // The exact exception type matters: a failed allocation from the count 0xffffffff, or a
        // failed cast from a part of the wrong class, would surface as another type and fail the
        // test.
        EXPECT_THROW(ReadBack(memory, 58), DB_Exception);
    }
}

TEST(DragDescriptor, FileDescriptorFollowsTheExtension)
{
    struct Case
    {
        // Extensions are given without a dot and match in either case. A null `kind` marks those
        // for which no descriptor is created.
        const char* extension;
        const char* kind;
    } cases[] = {
        {"KVT", "QYR"},
        {"kvt", "QYR"},
        {"png", "BMP"},
        {"JPG", "BMP"},
        {"wav", "SND"},
        {"SWF", "MOV"},
        {"xyz", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // The factory returns a new object or null, and the unique_ptr covers both.
        std::unique_ptr<DD_DragFileDescriptor> descriptor(
            DD_DragFileDescriptor::CreateFileDescriptor(UT_String(c.extension)));
        if (!c.kind) {
            EXPECT_EQ(descriptor, nullptr);
            // A null descriptor is the expected result here, so the checks below, which
            // dereference it, must be skipped.
            continue;
        }
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->GetDragCompareInfo(), c.kind);
        // Only the class id is stored.
        EXPECT_EQ(Stored(*descriptor, 58)->GetLength(), 2u);
    }
}

TEST(DragDescriptor, ExternalFilesKeepLocalImagesOnly)
{
    // The input looks like the lines of a URI list, some still ending in a carriage return. An
    // entry is kept if it is a file URI with no host or with localhost and has an image extension
    // in either case; the kept path has %20 turned into a space and the carriage return removed.
    const DD_DragExternalFileDescriptor files({
        UT_String("file:///tmp/a%20b.png\r"),
        UT_String("file://localhost/tmp/c.PNG"),
        UT_String("file:///tmp/notes.txt\r"),
        UT_String("http://example.org/d.png"),
        UT_String("file://otherhost/e.png"),
        UT_String("# comment"),
        UT_String("file:///tmp/%FF%FE.png"),
        UT_String("not a uri"),
        UT_String("file:///tmp/last.jpg"),
    });
    // Input order is kept, so the last URI is found at index 3. The entry at index 2 is checked
    // through the count alone.
    ASSERT_EQ(files.GetFilePaths().size(), 4u);
    EXPECT_EQ(files.GetFilePaths()[0], UT_String("/tmp/a b.png"));
    EXPECT_EQ(files.GetFilePaths()[1], UT_String("/tmp/c.PNG"));
    EXPECT_EQ(files.GetFilePaths()[3], UT_String("/tmp/last.jpg"));
    EXPECT_EQ(files.GetDragCompareInfo(), "EFL");

    const DD_DragExternalFileDescriptor none({UT_String("file:///tmp/a.txt"), UT_String("file:///tmp/b")});
    EXPECT_TRUE(none.GetFilePaths().empty());
}

namespace {

// Stands in for native drag data and counts how often it is decoded. The counter is a reference to
// a variable of the test, so it can still be read whatever becomes of this object.
class CountingNative : public DD_NativeDragObject
{
public:
    explicit CountingNative(int& calls)
        : m_calls(calls)
    { }
    CPersistentObjBase* ConvertNativeData() override
    {
        ++m_calls;
        // Each call makes a new object, so a second decoding would show up both as another pointer
        // and as a higher count.
        return new DD_DragFile(UT_Id(5), UT_String("lib"));
    }

private:
    int& m_calls;
};

} // namespace

TEST(DragObject, NativeDataIsDecodedOnceOnFirstUse)
{
    EXPECT_EQ(DD_DragObject().GetDragDataObject(), nullptr);

    int calls = 0;
    DD_DragObject drag(new CountingNative(calls), new DD_DragTemplateFileDescriptor, nullptr);
    // Constructing the drag object must not decode anything yet; the first GetDragDataObject call
    // below does.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(drag.GetDataVersion(), 58);
    auto* file = dynamic_cast<DD_DragFile*>(drag.GetDragDataObject());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetName(), UT_String("lib"));
    EXPECT_EQ(drag.GetDragDataObject(), file);
    // Release passes ownership to the caller. The drag object must then forget the pointer, or the
    // file would be deleted twice, and must not decode again: the next get returns null and the
    // count stays at 1.
    std::unique_ptr<CPersistentObjBase> released(drag.ReleaseDragDataObject());
    EXPECT_EQ(released.get(), file);
    EXPECT_EQ(drag.GetDragDataObject(), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(DragObject, DataListAndFileRoundTrip)
{
    DD_DragObjectDataList list;
    list.AddData(new DD_DragFile(UT_Id(42), UT_String("tree")), true);
    // A null entry is legal and keeps its position, so the indexes of data and descriptors can
    // stay in step.
    list.AddData(nullptr, true);
    EXPECT_EQ(list.ChangeOwnership(1, true), nullptr);
    auto memory = Stored(list, 58);
    // Class id, count, then absent flag and the file, absent flag alone.
    EXPECT_EQ(memory->GetLength(), 2u + 4 + 1 + 2 + 8 + 4 + 8 + 1);
    auto read = ReadBack(*memory, 58);
    auto& back = dynamic_cast<DD_DragObjectDataList&>(*read);
    ASSERT_EQ(back.CountData(), 2u);
    EXPECT_EQ(back.GetData(1), nullptr);
    auto* file = dynamic_cast<DD_DragFile*>(back.GetData(0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetGuid(), UT_Id(42));
    EXPECT_EQ(file->GetName(), UT_String("tree"));

    // An entry must be payload data.
    DB_MemFile wrong;
    {
        CPersistentStore out(&wrong, true);
        // The false flag says that an entry follows, but its class id 75 is that of an offset,
        // which is a valid persistent object and still no payload.
        out << uint16_t(70) << uint32_t(1) << false << uint16_t(75) << int32_t(3);
    }
    EXPECT_THROW(ReadBack(wrong, 58), DB_Exception);
}

TEST(DragRecordBytes, SequenceOfFrameNullFrame)
{
    // A lambda is used because the sequence takes ownership of each frame, so the same one cannot
    // be added twice.
    const auto frame
        = [] { return new DD_DragFrame(nullptr, false, UT_String("A"), UT_Id(), UT_Id(0), UT_Id(0), UT_String()); };
    DD_DragSequence sequence;
    sequence.AddFrame(frame(), true);
    sequence.AddFrame(nullptr, true);
    sequence.AddFrame(frame(), true);
    sequence.SetOffset(new DD_DragOffset(2));
    // A frame without data: its class id, the no-data flag, "A" and an
    // empty annotation.
    const std::vector<uint8_t> framed {51, 0, 1, 1, 0, 0, 0, 'A', 0, 0, 0, 0, 0};
    // The class id 52 and the count 3 come first, low byte first; the closing 0 is the absent flag
    // of the first frame, meaning that it is present.
    std::vector<uint8_t> expected {52, 0, 3, 0, 0, 0, 0};
    expected.insert(expected.end(), framed.begin(), framed.end());
    // The 1 stands for the whole null frame, with nothing after it, and the following 0 announces
    // the third frame.
    expected.push_back(1);
    expected.push_back(0);
    expected.insert(expected.end(), framed.begin(), framed.end());
    // Copied before the offset bytes are added, because at version 53 the stream ends after the
    // last frame.
    const std::vector<uint8_t> at53 = expected;
    // From version 54 the offset follows its flag.
    for (uint8_t byte : {1, 75, 0, 2, 0, 0, 0})
        expected.push_back(byte);
    for (const auto& [version, bytes] : {std::pair {53, at53}, std::pair {58, expected}}) {
        SCOPED_TRACE(version);
        auto memory = Stored(sequence, version);
        EXPECT_EQ(std::vector<uint8_t>(memory->GetBuffer(), memory->GetBuffer() + memory->GetLength()), bytes);
    }
}

namespace {

TEST(DDGetDragInfo, AMultiPartDragGivesItsFirstFileAndItsFirstCells)
{
    // The two lists are filled in the same order, so a descriptor and its data share an index. The
    // drag object below takes both lists, and the local pointers serve for comparing afterwards.
    auto* descriptors = new DD_DragObjectDescriptorList;
    auto* data = new DD_DragObjectDataList;
    descriptors->AddObjectDescriptor(new DD_DragImageFileDescriptor, true);
    data->AddData(new DD_DragFile(UT_Id(3), UT_String("item")), true);
    auto* levelDescriptors = new DD_DragLevelDescriptorList;
    auto* levels = new DD_DragLevelList;
    descriptors->AddObjectDescriptor(levelDescriptors, true);
    data->AddData(levels, true);
    // A second pair of each kind is not taken.
    descriptors->AddObjectDescriptor(new DD_DragLevelDescriptorList, true);
    data->AddData(new DD_DragLevelList, true);
    const DD_DragObject drag(data, descriptors, nullptr);

    DD_DragLevelDescriptorList* gotLevelDescriptors = nullptr;
    DD_DragLevelList* gotLevels = nullptr;
    DD_DragExternalFileDescriptor* external = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragObjectDescriptorList* list = nullptr;
    DD_DragObjectDataList* dataList = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
    DD_DragUtil::GetDragInfo(
        drag, gotLevelDescriptors, gotLevels, external, fileDescriptor, file, list, dataList, bitmaps);
    EXPECT_EQ(gotLevelDescriptors, levelDescriptors);
    EXPECT_EQ(gotLevels, levels);
    EXPECT_NE(dynamic_cast<DD_DragImageFileDescriptor*>(fileDescriptor), nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetName(), UT_String("item"));
    EXPECT_EQ(list, descriptors);
    EXPECT_EQ(dataList, data);
    EXPECT_EQ(external, nullptr);

    // A cell-range drag: both level parts, and the descriptor list is also
    // the object descriptor list.
    const DD_DragObject cells(new DD_DragLevelList, new DD_DragLevelDescriptorList, nullptr);
    // The same variables are passed again while they still hold pointers from the first drag. That
    // the file pointers come back null shows that the call clears outputs it does not fill.
    DD_DragUtil::GetDragInfo(
        cells, gotLevelDescriptors, gotLevels, external, fileDescriptor, file, list, dataList, bitmaps);
    EXPECT_NE(gotLevelDescriptors, nullptr);
    EXPECT_NE(gotLevels, nullptr);
    // Both pointers are converted to the shared base so that their addresses can be compared as
    // one type.
    EXPECT_EQ(static_cast<DD_DragObjectDescriptor*>(list), static_cast<DD_DragObjectDescriptor*>(gotLevelDescriptors));
    EXPECT_EQ(fileDescriptor, nullptr);
    EXPECT_EQ(file, nullptr);
}

} // namespace
