/*
 * Pins down the byte format of CPersistentStore and its answers to damaged data. Writing tests
 * send values through a store into a memory file and compare the bytes; reading tests build the
 * bytes by hand and load them through a new store. Each store numbers the shared objects it meets,
 * so a test that writes and then reads uses two stores on the same file. Several tests also
 * compare counts of living objects before and after, to show that rejected or released objects are
 * really deleted.
 */
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_BufferFile.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_TestSupport.h"
#include "DB_UtilitiesStream.h"
#include "UT_Id.h"
#include "UT_Node.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Writes through a fresh store into a memory stream and returns the bytes.
template <class F> Bytes Written(F write)
{
    DB_MemFile file;
    // The store is new for each call, so no numbering of shared objects carries over from one case
    // to the next.
    CPersistentStore store(file, true);
    write(store);
    return Contents(file);
}

// Builds the text expected for damaged data: the general message, a space, then the name of the
// stream.
UT_String UnexpectedData(const char* streamName)
{
    return DB_LoadText("IDS_DB_UNEXPECTED_DATA") + u' ' + UT_String(streamName);
}

} // namespace

TEST(PersistentStore, PrimitivesAreLittleEndianWithoutTags)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        Bytes expected;
    };
    // The low byte comes first: -2 is 0xFFFE as a short and is written FE FF. A string starts with
    // its count of 16-bit units, not bytes, so "ab" has count 2 followed by four bytes. A default
    // scene id is -1.
    const Case cases[] = {
        {"char", Written([](auto& s) { s << 'A'; }), Hex("41")},
        {"bool true", Written([](auto& s) { s << true; }), Hex("01")},
        {"bool false", Written([](auto& s) { s << false; }), Hex("00")},
        {"short", Written([](auto& s) { s << int16_t(-2); }), Hex("FE FF")},
        {"unsigned short", Written([](auto& s) { s << uint16_t(0x1234); }), Hex("34 12")},
        {"int", Written([](auto& s) { s << int32_t(-1); }), Hex("FF FF FF FF")},
        {"unsigned int", Written([](auto& s) { s << uint32_t(0x01020304); }), Hex("04 03 02 01")},
        {"long long", Written([](auto& s) { s << 0x0102030405060708LL; }), Hex("08 07 06 05 04 03 02 01")},
        {"float", Written([](auto& s) { s << 1.0f; }), Hex("00 00 80 3F")},
        {"double", Written([](auto& s) { s << -2.0; }), Hex("00 00 00 00 00 00 00 C0")},
        {"empty string", Written([](auto& s) { s << UT_String(); }), Hex("00 00 00 00")},
        {"string ab", Written([](auto& s) { s << UT_String("ab"); }), Hex("02 00 00 00 61 00 62 00")},
        {"scene id", Written([](auto& s) { s << AS_DopeSheetId(); }), Hex("FF FF FF FF")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(PersistentStore, PrimitivesReadBackBitForBit)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last character of the string lies outside the 16-bit range and takes a surrogate pair,
    // so the string has three units for two characters.
    out << 'x' << true << int16_t(-300) << uint16_t(65535) << int32_t(INT32_MIN) << uint32_t(UINT32_MAX)
        << (long long)INT64_MIN << 3.25f << nan << UT_String(u"\u00e9\U0001F600") << UT_Id::FromValue(-5);
    // No Reset() is needed: writing appends and does not move the read position, so the second
    // store starts at the first byte.
    CPersistentStore in(file, true);
    char c;
    bool b;
    int16_t s;
    uint16_t us;
    int32_t i;
    uint32_t u;
    long long ll;
    float f;
    double d;
    // The old text shows that reading replaces a string instead of appending to it.
    UT_String text("old content");
    UT_Id id(0);
    in >> c >> b >> s >> us >> i >> u >> ll >> f >> d >> text >> id;
    EXPECT_EQ(c, 'x');
    EXPECT_TRUE(b);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(us, 65535);
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_EQ(u, UINT32_MAX);
    EXPECT_EQ(ll, INT64_MIN);
    EXPECT_EQ(f, 3.25f);
    // A NaN compares unequal even to itself, so only the bit patterns can show that it came back
    // intact.
    EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(nan));
    EXPECT_EQ(text, UT_String(u"\u00e9\U0001F600"));
    EXPECT_EQ(id.GetValue(), -5);
}

TEST(PersistentStore, AnyNonZeroByteReadsAsTrue)
{
    auto file = MemFileOf(Hex("02 00 FF"));
    CPersistentStore store(*file, true);
    // Each variable starts with the opposite of the value expected, so a read that left it alone
    // would fail the test.
    bool a = false, b = true, c = false;
    store >> a >> b >> c;
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
}

TEST(PersistentStore, IdsAreEightBytesLowHalfFirst)
{
    // The high half is 1 and the low half is 2; the 2 is written first.
    EXPECT_EQ(Written([](auto& s) { s << UT_Id::FromValue(0x0000000100000002LL); }), Hex("02 00 00 00 01 00 00 00"));
    EXPECT_EQ(Written([](auto& s) { s << UT_Id(-1); }), Hex("FF FF FF FF FF FF FF FF"));
}

TEST(PersistentStore, NodePositionIsCountThenIndexes)
{
    EXPECT_EQ(Written([](auto& s) { s << UT_NodePosition {0, 2}; }), Hex("02 00 00 00 00 00 00 00 02 00 00 00"));
    auto file = MemFileOf(Hex("03 00 00 00 00 00 00 00 01 00 00 00 05 00 00 00"));
    CPersistentStore store(*file, true);
    // The 9 must be gone afterwards: the three indexes read replace the position and are not added
    // to it.
    UT_NodePosition position {9};
    store >> position;
    EXPECT_EQ(position, (UT_NodePosition {0, 1, 5}));
}

TEST(PersistentStore, OldStringLayoutsByVersion)
{
    struct Case
    {
        int32_t version;
        Bytes bytes;
        UT_String expected;
    };
    // Version 30 holds Mac Roman bytes, where 8E is e acute; version 31 holds UTF-8, where the
    // same letter is C3 A9. Up to version 40 the count is in bytes and the text ends at the first
    // NUL, so five bytes can give just "ab". Version 41 counts 16-bit units, so a count of 1
    // covers two bytes.
    const Case cases[] = {
        {30, Hex("03 00 00 00 8E 61 00"), UT_String(u"\u00e9a")},
        {31, Hex("02 00 00 00 C3 A9"), UT_String(u"\u00e9")},
        {40, Hex("00 00 00 00"), UT_String()},
        {40, Hex("05 00 00 00 61 62 00 63 64"), UT_String("ab")},
        {30, Hex("02 00 00 00 DB F0"), UT_String(u"\u20ac\uf8ff")},
        {41, Hex("01 00 00 00 61 00"), UT_String("a")},
    };
    for (const Case& c : cases) {
        auto file = MemFileOf(c.bytes);
        CPersistentStore store(*file, true);
        store.SetFileVersion(c.version);
        UT_String text("previous");
        store >> text;
        EXPECT_EQ(text, c.expected) << "version " << c.version;
        // All counted bytes must be consumed, also those after a NUL; otherwise the next field
        // would be read from the middle of this string.
        EXPECT_EQ(file->Remaining(), 0u);
    }
}

TEST(PersistentStore, MacRomanMatchesTheSystemConverter)
{
    // glibc's MACINTOSH table is the oracle; it differs from the later Mac
    // table only at 0xF0 (the Apple logo, a private-use character) and at
    // 0xC6, where it keeps the older table's capital delta beside the newer
    // table's euro sign at 0xDB.
    Bytes bytes = U32(128);
    // Only the upper half is tested, since the bytes below 0x80 are plain ASCII. None of these is
    // a NUL, so the text keeps all 128 characters.
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes.push_back(static_cast<uint8_t>(b));
    auto file = MemFileOf(bytes);
    CPersistentStore store(*file, true);
    store.SetFileVersion(30);
    UT_String text;
    store >> text;
    ASSERT_EQ(text.size(), 128u);
    // One generation of the table: the euro sign with the increment sign.
    EXPECT_EQ(text[0xDB - 0x80], u'\u20ac');
    EXPECT_EQ(text[0xC6 - 0x80], u'\u2206');

    // The inner printf writes an octal escape for each number from 128 to 255, the outer one turns
    // the escapes into raw bytes, and iconv converts those to 16-bit units.
    FILE* pipe = popen("printf '%b' \"$(printf '\\\\%03o' $(seq 128 255))\" | iconv -f MACINTOSH -t UTF-16LE", "r");
    ASSERT_NE(pipe, nullptr);
    std::u16string oracle;
    unsigned char pair[2];
    while (fread(pair, 1, 2, pipe) == 2)
        oracle.push_back(static_cast<char16_t>(pair[0] | (pair[1] << 8)));
    pclose(pipe);
    // A missing iconv or table shows up as output of the wrong length. Skipping loses only the
    // comparison, as the two fixed characters were checked above.
    if (oracle.size() != 128u)
        GTEST_SKIP() << "iconv without MACINTOSH";
    for (int i = 0; i < 128; ++i) {
        if (i + 0x80 == 0xF0)
            EXPECT_EQ(text[i], u'\uf8ff');
        else if (i + 0x80 == 0xC6)
            EXPECT_EQ(text[i], u'\u2206');
        else
            EXPECT_EQ(text[i], oracle[i]) << "byte " << std::hex << i + 0x80;
    }
}

// A count read from a file has to be checked against the bytes left before memory is reserved for
// it. The check needs 64 bits: 2^31 units of two bytes make 2^32, which would wrap to 0 in 32 bits
// and look as if it fitted.
TEST(PersistentStore, HostileCountsFailBeforeAllocatingAndKeepTheTarget)
{
    const Bytes cases[] = {
        Hex("FF FF FF FF 61 00"), // string units
        Hex("00 00 00 80"), // 2^31 units, 2^32 bytes
        Hex("03 00 00 00 61 00 62"), // one byte short
    };
    for (const Bytes& bytes : cases) {
        auto file = MemFileOf(bytes);
        CPersistentStore store(*file, true);
        UT_String text("keep");
        EXPECT_THROW(store >> text, DB_Exception);
        EXPECT_EQ(text, UT_String("keep"));
    }
    // Claims 0x7FFFFFFF indexes but has bytes for one only.
    auto file = MemFileOf(Hex("FF FF FF 7F 00 00 00 00"));
    CPersistentStore store(*file, true);
    UT_NodePosition position {1};
    EXPECT_THROW(store >> position, DB_Exception);
    // The old position survives, because the new one is assigned only after all its indexes have
    // been read.
    EXPECT_EQ(position, UT_NodePosition {1});
}

TEST(PersistentStore, MemFileWithAHugeCountFailsWithItsOwnEndOfFile)
{
    auto file = MemFileOf(Cat({U16(DB_ClassId::DB_MemFile), Hex("FF FF FF FF 01 02")}));
    CPersistentStore store(*file, true);
    try {
        // The load is expected to throw; delete frees the object should it return one after all.
        delete store.LoadDynamic();
        FAIL() << "no exception";
    } catch (const DB_Exception& e) {
        // The text is that of the memory file and not the store's unexpected-data message, so this
        // tells which of the two checks caught the count.
        EXPECT_EQ(e.GetMessage(), UT_String("End of file on mem file"));
    }
}

TEST(PersistentStore, ReadStringNullWithLimit)
{
    struct Case
    {
        Bytes bytes;
        uint32_t max;
        bool found;
        uint64_t left;
    };
    // The limit includes the NUL: "word" needs exactly 5. "sixlet" takes 7 bytes, so a limit of 5
    // stops without finding the NUL and leaves 2 bytes unread.
    const Case cases[] = {
        {Text("word"), 5, true, 0},
        {Text("sixlet"), 5, false, 2},
        {Text(""), 1, true, 0},
    };
    for (const Case& c : cases) {
        auto file = MemFileOf(c.bytes);
        CPersistentStore store(*file, true);
        char buffer[8];
        EXPECT_EQ(store.ReadStringNull(buffer, c.max), c.found);
        EXPECT_EQ(file->Remaining(), c.left);
    }
}

TEST(PersistentStore, ReadStringNullWithoutLimitIsCappedAndNeedsItsNul)
{
    auto file = MemFileOf(Cat({Text("abc"), Text("de")}));
    CPersistentStore store(*file, true);
    // The caller owns the returned array and has to free it with delete[].
    std::unique_ptr<char[]> first(store.ReadStringNull());
    EXPECT_STREQ(first.get(), "abc");
    std::unique_ptr<char[]> second(store.ReadStringNull());
    EXPECT_STREQ(second.get(), "de");
    // Both strings are used up, so there is no NUL left to find, and a string without its end is
    // an error.
    EXPECT_THROW(delete[] store.ReadStringNull(), DB_Exception);

    // Longer than the cap, with no NUL anywhere.
    auto huge = MemFileOf(Bytes(CPersistentStore::kMaxStringNull + 10, 'x'));
    CPersistentStore hugeStore(*huge, true);
    EXPECT_THROW(delete[] hugeStore.ReadStringNull(), DB_Exception);
}

// Marker 1 introduces a new object with its class id and data; marker 0 is followed by an index.
// Numbering starts at 1, so the second pointer to the object is written as index 1, and index 0
// stands for a null pointer.
TEST(PersistentStore, SharedObjectWrittenOnceThenByIndex)
{
    TestHolder holder;
    holder.m_a = new TestShared(5);
    holder.m_b = holder.m_a;
    DB_MemFile file;
    CPersistentStore out(file, true);
    holder.Store(out);
    EXPECT_EQ(Contents(file),
        Cat({Hex("01 00"), U16(kSharedId), U32(5), Hex("00 00 01 00 00 00"), Hex("00 00 00 00 00 00")}));

    TestHolder read;
    {
        // The reading store has to be gone before the use count is checked, since it holds a
        // reference of its own to each object read. After that only m_a and m_b remain, which
        // makes 2.
        CPersistentStore in(file, true);
        read.Load(in);
    }
    ASSERT_TRUE(read.m_a);
    EXPECT_EQ(read.m_a->m_value, 5);
    EXPECT_EQ(read.m_a.Get(), read.m_b.Get());
    EXPECT_FALSE(read.m_c);
    EXPECT_EQ(read.m_a.UseCount(), 2);
}

TEST(PersistentStore, SharedObjectReleasedByItsReaderIsStillFoundByALaterReference)
{
    const int alive = TestShared::s_alive;
    UT_SharedPtr<TestShared> shared(new TestShared(5));
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out << shared << shared;
    }
    {
        CPersistentStore in(file, true);
        UT_SharedPtr<TestShared> first;
        in >> first;
        // This drops the reader's only reference. Without the one kept by the store, the object
        // would be deleted here and the index read next would lead to freed memory.
        first = UT_SharedPtr<TestShared>();
        UT_SharedPtr<TestShared> second;
        in >> second;
        ASSERT_TRUE(second);
        EXPECT_EQ(second->m_value, 5);
    }
    shared = UT_SharedPtr<TestShared>();
    // Once the store and the original pointer are gone, the count is back at its start, so the
    // store's extra references do not leak objects.
    EXPECT_EQ(TestShared::s_alive, alive);
}

// After Rewind() the store forgets which objects it has written. An index would point to nothing
// for a reader that starts at the second copy, so the object is written in full again.
TEST(PersistentStore, RewindWritesSharedObjectsInFullAgain)
{
    UT_SharedPtr<TestShared> shared(new TestShared(1));
    DB_MemFile file;
    CPersistentStore store(file, true);
    store << shared;
    store.Rewind();
    store << shared;
    const Bytes once = Cat({Hex("01 00"), U16(kSharedId), U32(1)});
    EXPECT_EQ(Contents(file), Cat({once, once}));
}

TEST(PersistentStore, SharedReferencesOfUnknownIndexOrWrongClassAreNull)
{
    const int alive = TestShared::s_alive;
    {
        // An index never registered, then a new object of another class,
        // then a reference to that object's index.
        auto file = MemFileOf(
            Cat({Hex("00 00 07 00 00 00"), Hex("01 00"), U16(kValueId), U32(3), U32(0), Hex("00 00 01 00 00 00")}));
        CPersistentStore store(*file, true);
        TestHolder holder;
        holder.Load(store);
        EXPECT_FALSE(holder.m_a);
        EXPECT_FALSE(holder.m_b);
        EXPECT_FALSE(holder.m_c);
    }
    EXPECT_EQ(TestShared::s_alive, alive);
}

TEST(PersistentStore, LoadDynamicOfUnknownIdNamesTheStream)
{
    // The file holds nothing but a class id that no class is registered for.
    auto file = MemFileOf(U16(kUnregisteredId));
    CPersistentStore store(*file, true);
    try {
        delete store.LoadDynamic();
        FAIL();
    } catch (const DB_Exception& e) {
        EXPECT_EQ(e.GetMessage(), UnexpectedData("<memory file>"));
    }
}

// The class id in the stream belongs to a tree while the target is a value. The mismatch must
// throw before a field of the target is overwritten.
TEST(PersistentStore, LoadObjectRefusesAnotherClassAndLeavesTheObject)
{
    auto file = MemFileOf(Cat({U16(kTreeId), U32(0)}));
    CPersistentStore store(*file, true);
    TestValue value(4, UT_String("four"));
    EXPECT_THROW(store.LoadObject(&value), DB_Exception);
    EXPECT_EQ(value.m_number, 4);
}

TEST(PersistentStore, StoreObjectRefusesAnUnregisteredClass)
{
    TestUnregistered object;
    DB_MemFile file;
    CPersistentStore store(file, true);
    EXPECT_THROW(store.StoreObject(&object), DB_Exception);
    // The refusal comes before the first byte is written, so no half-written object is left in the
    // stream.
    EXPECT_EQ(file.GetLength(), 0u);
}

// The object is created and then fails while loading. It has to be deleted, and index 1 has to
// stay empty, or a later reference could reach the deleted object.
TEST(PersistentStore, FailedLoadDeletesTheObjectAndRegistersNothing)
{
    const int alive = TestFailing::s_alive;
    auto file = MemFileOf(Cat({Hex("01 00"), U16(kFailingId), U32(1)}));
    CPersistentStore store(*file, true);
    EXPECT_THROW(store.LoadRegisteredObj(), DB_Exception);
    EXPECT_EQ(TestFailing::s_alive, alive);
    EXPECT_EQ(store.GetRegisterObjList().GetRegisteredObj(1), nullptr);
}

TEST(PersistentStore, NestingDeeperThanTheLimitIsUnexpectedData)
{
    // Builds `depth` trees that each announce one child, closed by a tree with none, so the data
    // has depth + 1 levels.
    const auto nested = [](int depth) {
        const Bytes level = Cat({U16(kTreeId), U32(1)});
        Bytes bytes;
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), level.begin(), level.end());
        return Cat({bytes, U16(kTreeId), U32(0)});
    };
    {
        // With the closing tree this makes exactly kMaxDepth levels, the deepest nesting still
        // accepted.
        auto file = MemFileOf(nested(CPersistentStore::kMaxDepth - 1));
        CPersistentStore store(*file, true);
        std::unique_ptr<CPersistentObjBase> tree(store.LoadDynamic());
        EXPECT_NE(dynamic_cast<TestTree*>(tree.get()), nullptr);
    }
    // Loading goes one call deeper for each level, so without the limit this depth could exhaust
    // the stack instead of throwing.
    auto file = MemFileOf(nested(100000));
    CPersistentStore store(*file, true);
    try {
        delete store.LoadDynamic();
        FAIL();
    } catch (const DB_Exception& e) {
        EXPECT_EQ(e.GetMessage(), UnexpectedData("<memory file>"));
    }
}

TEST(PersistentStore, HugeObjectCountIsRefusedBeforeLooping)
{
    // The tree announces 0x7FFFFFFF children and the data ends right there.
    auto file = MemFileOf(Cat({U16(kTreeId), Hex("FF FF FF 7F")}));
    CPersistentStore store(*file, true);
    EXPECT_THROW(delete store.LoadDynamic(), DB_Exception);
}

TEST(PersistentStore, MemFileStoredAndLoadedKeepsItsBytes)
{
    // The empty file is a case of its own: its length is 0 and no bytes follow.
    for (const Bytes& content : {Bytes(), Hex("01 02 03 04 05")}) {
        auto source = MemFileOf(content);
        DB_MemFile file;
        CPersistentStore out(file, true);
        out.StoreObject(source.get());
        // 58 02 is the class id 600 with its low byte first, followed by the length and the
        // contents.
        EXPECT_EQ(Contents(file), Cat({Hex("58 02"), U32(static_cast<uint32_t>(content.size())), content}));
        CPersistentStore in(file, true);
        std::unique_ptr<CPersistentObjBase> loaded(in.LoadDynamic());
        auto* copy = dynamic_cast<DB_MemFile*>(loaded.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Contents(*copy), content);
        // The copy is left at its start, so a caller can read it at once.
        EXPECT_EQ(copy->GetPos(), 0u);
        EXPECT_EQ(copy->GetCapacity(), copy->GetLength());
    }
}

TEST(PersistentStore, CopiedStoreContinuesWithItsOwnNumbering)
{
    // The address is made up and serves only for comparison; the test never reads through it.
    CM_PaletteList* palettes = reinterpret_cast<CM_PaletteList*>(0x10);
    DB_MemFile file;
    CPersistentStore outer(file, true);
    outer.SetFileVersion(55);
    outer.SetColorContext(palettes, AS_DopeSheetId(3));
    UT_SharedPtr<TestShared> shared(new TestShared(2));
    outer << shared;
    // The copy takes over the version, the palettes and the scene, but not the list of objects
    // written so far.
    CPersistentStore inner(outer);
    EXPECT_EQ(inner.GetFileVersion(), 55);
    EXPECT_TRUE(inner.IsStream1File());
    EXPECT_EQ(inner.GetPalettes(), palettes);
    EXPECT_EQ(inner.GetDopeSheetId(), 3);
    EXPECT_FALSE(inner.m_rewriteAll);
    inner << shared;
    outer << shared;
    const Bytes full = Cat({Hex("01 00"), U16(kSharedId), U32(2)});
    // The inner store writes the object in full because it has not met it yet, while the outer one
    // still knows it as index 1. Data written through a copy therefore has to be read through a
    // copy as well, or the numbers would not match.
    EXPECT_EQ(Contents(file), Cat({full, full, Hex("00 00 01 00 00 00")}));

    // A store without a stream can be copied too; its stream name is then empty.
    CPersistentStore detached(nullptr, true);
    CPersistentStore copy(detached);
    EXPECT_EQ(copy.GetFileVersion(), 58);
    EXPECT_FALSE(copy.IsStream1File());
    EXPECT_EQ(copy.GetStreamName(), UT_String());
}

TEST(PersistentStore, ColourContextAndBitmapPaths)
{
    DB_MemFile file;
    CPersistentStore store(file, false);
    EXPECT_EQ(store.GetDopeSheetId(), -1);
    EXPECT_EQ(store.GetPalettes(), nullptr);
    auto* first = reinterpret_cast<CM_PaletteList*>(0x20);
    EXPECT_EQ(store.SetColorContext(first, AS_DopeSheetId(4)), nullptr);
    // Setting a context returns the palette list it replaces, so a caller can put the earlier one
    // back later.
    EXPECT_EQ(store.SetColorContext(nullptr, AS_DopeSheetId()), first);
    store.AddBitmapPathToList(UT_String("k"), UT_String("v1"));
    // The same key again replaces the path, so the list keeps one entry with the latest value.
    store.AddBitmapPathToList(UT_String("k"), UT_String("v2"));
    EXPECT_EQ(store.m_bitmapPaths.size(), 1u);
    EXPECT_EQ(store.m_bitmapPaths[UT_String("k")], UT_String("v2"));
}
