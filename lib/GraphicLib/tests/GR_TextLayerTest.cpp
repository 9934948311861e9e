/*
 * Checks a text layer whose text and formatting share one byte stream, in which text records and
 * format markers follow one another. Small helpers build streams and whole stored records byte by
 * byte, and the tests compare them with what the layer holds or writes after edits, loads and
 * compaction. Many tests enter through Loaded, which reads a hand-made record into a layer, and
 * through Formats, which walks a cursor over the characters to find the format of each. Indices
 * count characters, so a marker takes bytes in the stream but no index. Damaged streams are among
 * the inputs.
 */
#include <gtest/gtest.h>

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_TextLayer.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using L = GR_TextLayer;
using State = GR_TextLayer::TextCursor::TextCursorState;

// Copies the object's own bytes, so the width comes from the argument's type. Callers cast for
// that reason: Le(int32_t(0)) gives four bytes and Le(100.0) gives eight, and a wrong cast would
// shift all the fields behind it.
template <class T> Bytes Le(T value)
{
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A text record of the given code units.
Bytes Text(const std::u16string& units)
{
    // The record is a zero tag, a 32-bit count of code units and two bytes per unit, so n units
    // take 5 + 2n bytes: "ab" takes 9. The count is in units, not bytes.
    Bytes b = Cat({{0}, Le(uint32_t(units.size()))});
    for (const char16_t u : units)
        b = Cat({b, Le(uint16_t(u))});
    return b;
}
Bytes Tag(uint8_t tag)
{
    // The braces make a vector with one element that holds the tag; parentheses would make a
    // vector of that many zero bytes.
    return {tag};
}
Bytes Size(uint32_t points)
{
    // A marker with a value is the tag followed by four bytes, five in all, while an on or off
    // marker is the tag alone.
    return Cat({{L::eSize}, Le(points)});
}
Bytes Font(uint32_t id)
{
    return Cat({{L::eFont}, Le(id)});
}

Bytes Written(const GR_TextLayer& layer)
{
    // Stores into a memory file and copies the buffer out before the file goes away. Comparing two
    // such results compares the stream, the cursor, the selection and the settings at once.
    DB_MemFile file;
    CPersistentStore store(file, true);
    layer.Store(store);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Loads a record; true when every byte was read.
bool ReadInto(GR_TextLayer& layer, const Bytes& bytes)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The bytes were just written through the same file object, so it is reset before the store
    // reads from it. Load may throw, in which case the caller gets no result at all.
    file.Reset();
    CPersistentStore store(file, true);
    layer.Load(store);
    return store.Remaining() == 0;
}

// The record of a layer with the given stream and cursor fields, every
// other field at its default.
Bytes Record(const Bytes& stream, uint32_t offset, int32_t count, int32_t index, int32_t inRecord, bool positioned,
    int32_t anchor = 0, int32_t selected = 0)
{
    // Order and width of these fields have to match what Store writes. The stream goes first
    // behind its 32-bit length, then the cursor fields with the positioned flag as one byte; the
    // anchor and the selected count come later. NewLayerWritesTheDefaultRecord ties this layout to
    // a real layer, so a change of the stored format has to be made in both places.
    return Cat({Le(int32_t(stream.size())), stream, Le(offset), Le(count), Le(index), Le(inRecord), {positioned},
        {0, 0, 1, 0, 0}, Le(int32_t(0)), Le(int64_t(2)), Le(uint32_t(0)), Le(uint32_t(36)), Le(anchor), Le(selected),
        {0}, Le(100.0), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)), Le(1.0),
        Le(0.0), Le(0.0), Le(1.0), Le(0.0), Le(0.0)});
}

// The record carries a character count of 0 and an unpositioned cursor whatever the stream holds,
// so the layer has to find its place and its count by walking the stream. EXPECT is used because a
// fatal gtest assertion needs a function that returns void.
GR_TextLayer Loaded(const Bytes& stream)
{
    GR_TextLayer layer;
    EXPECT_TRUE(ReadInto(layer, Record(stream, 0, 0, 0, 0, false)));
    return layer;
}

// The format of every character, as the layout sees it.
std::vector<State> Formats(const GR_TextLayer& layer)
{
    std::vector<State> formats;
    GR_TextLayer::TextCursor cursor = layer.getTraversalCursor();
    // Counting starts at 1 because a cursor set to k stands just behind character k, ahead of the
    // markers that follow it, and so reports that character's format. For a, bold on, x, bold off,
    // b the three states are plain, bold, plain.
    for (int k = 1; k <= cursor.getCharCnt(); ++k) {
        GR_TextLayer::TextCursor at(cursor);
        EXPECT_TRUE(at.setCursor(k));
        formats.push_back(at.getState());
    }
    return formats;
}

// Reads the text by selecting it, so the layer is changed: afterwards the selection is gone and
// the cursor stands behind the last character. A test that still needs its cursor has to check it
// first.
std::u16string Typed(GR_TextLayer& layer)
{
    layer.selectAll();
    const UT_String text = layer.getSelectedText();
    layer.goToLastChar();
    return text;
}

TEST(GR_TextLayerRecord, NewLayerWritesTheDefaultRecord)
{
    // The bytes are spelled out here without Record, and Record is then held against the same
    // literal. Tests that build their input with Record rest on this check.
    const Bytes expected = Cat({Le(int32_t(0)), Le(uint32_t(0)), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)),
        {0, 0, 0, 1, 0, 0}, Le(int32_t(0)), Le(int64_t(2)), Le(uint32_t(0)), Le(uint32_t(36)), Le(int32_t(0)),
        Le(int32_t(0)), {0}, Le(100.0), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)), Le(int32_t(0)),
        Le(1.0), Le(0.0), Le(0.0), Le(1.0), Le(0.0), Le(0.0)});
    EXPECT_EQ(Written(GR_TextLayer()), expected);
    EXPECT_EQ(Record({}, 0, 0, 0, 0, false), expected);
}

TEST(GR_TextLayerRecord, StoreLoadKeepsEveryFieldTheCursorAndTheSelection)
{
    GR_TextLayer layer;
    layer.insertString(u"hello");
    layer.setBold(true);
    layer.insertString(u"big");
    layer.setSize(48);
    layer.setIndent(3);
    layer.setLineSpacing(-2);
    layer.setLeftMargin(7);
    layer.setRightMargin(9);
    layer.setFixedWidth(true);
    layer.setAlignment(L::eJustify);
    layer.setTransform(GR_Matrix2x3({2, 0.5}, {-0.5, 2}, {10, -20}));
    // The cursor steps back from index 8 to 7, between "i" and "g". Selecting to the first
    // character then gives a count of -7: a negative count means that the range lies before the
    // anchor. Bold is in force at this place, but the size marker behind "g" is not.
    EXPECT_TRUE(layer.goToPrevChar());
    layer.selectToFirstChar();
    const Bytes first = Written(layer);

    // Comparing a second store with the first covers all stored fields together; the single checks
    // below show that the values themselves are right, not just equally wrong on both sides.
    GR_TextLayer read;
    ASSERT_TRUE(ReadInto(read, first));
    EXPECT_EQ(Written(read), first);
    EXPECT_EQ(read.getSelection().getOffset(), layer.getSelection().getOffset());
    EXPECT_EQ(read.getSelectionCnt(), -7);
    EXPECT_EQ(read.getSelectedText(), UT_String(u"hellobi"));
    EXPECT_EQ(read.getAlignment(), L::eJustify);
    EXPECT_EQ(read.getTransform(), layer.getTransform());
    EXPECT_TRUE(read.getState().m_bold);
    EXPECT_EQ(read.getState().m_size, 36u) << "the cursor stands before the size change";
}

TEST(GR_TextLayerRecord, CutRecordIsTheStorageErrorAndLeavesTheLayer)
{
    GR_TextLayer layer;
    layer.insertString(u"kept");
    const Bytes before = Written(layer);
    Bytes record = Record(Text(u"new"), 0, 3, 0, 0, true);
    // Five bytes less cuts into the last eight-byte number, so the stream and nearly all other
    // fields can still be read when the load fails. The layer must still hold "kept" afterwards,
    // which means that a load may not change it before the whole record has been read.
    record.resize(record.size() - 5);
    EXPECT_THROW(ReadInto(layer, record), DB_Exception);
    // A negative stream length must be refused, and so must the next one, which claims 1000000
    // bytes where 80 follow. Both raise the same exception as a record that ends too early.
    EXPECT_THROW(ReadInto(layer, Cat({Le(int32_t(-1)), Bytes(80, 0)})), DB_Exception);
    EXPECT_THROW(ReadInto(layer, Cat({Le(int32_t(1000000)), Bytes(80, 0)})), DB_Exception);
    EXPECT_EQ(Written(layer), before);
}

// Cursor fields that disagree with the stream are not trusted: the cursor is
// placed again by its index, within the text.
TEST(GR_TextLayerRecord, CursorFieldsOutsideTheStreamAreRepairedOnUse)
{
    // The first text record takes bytes 0 to 8, the bold marker is byte 9, and the second text
    // record starts at byte 10. There are four characters, so valid indices run from 0 to 4.
    const Bytes stream = Cat({Text(u"ab"), Tag(L::eBoldOn), Text(u"cd")});
    struct Case
    {
        const char* name;
        uint32_t offset;
        int32_t count, index, inRecord;
        // The stored index brought into the range of the text: 99 becomes 4 and -7 becomes 0,
        // while an index that fits is kept although the other fields are wrong.
        int32_t expectedIndex;
    };
    const Case cases[] = {
        {"offset past the end", 5000, 4, 1, 0, 1},
        {"offset inside a record", 3, 4, 1, 0, 1},
        {"index beyond the text", 0, 4, 99, 99, 4},
        {"negative index", 0, 4, -7, 0, 0},
        {"index in record beyond the record", 8, 4, 3, 9, 3},
        {"wrong character count", 8, 9, 3, 1, 3},
    };
    for (const Case& c : cases) {
        GR_TextLayer layer;
        ASSERT_TRUE(ReadInto(layer, Record(stream, c.offset, c.count, c.index, c.inRecord, true))) << c.name;
        // Loading accepts the record but marks the cursor as not positioned. The insertion below
        // is the first use and makes the layer place the cursor, after which the index is one
        // higher and the count is the true 4 plus 1, even where the record said 9.
        EXPECT_FALSE(layer.getSelection().isPositioned()) << c.name;
        EXPECT_TRUE(layer.insertCharacter('x')) << c.name;
        EXPECT_EQ(layer.getSelection().getIndex(), c.expectedIndex + 1) << c.name;
        EXPECT_EQ(layer.getSelection().getCharCnt(), 5) << c.name;
        const std::u16string text = u"abcd";
        const size_t at = size_t(c.expectedIndex);
        // Cutting the plain text at the expected index shows where the character went: for index 1
        // the result is "axbcd". This comes last because Typed moves the cursor.
        EXPECT_EQ(Typed(layer), text.substr(0, at) + u"x" + text.substr(at)) << c.name;
    }
    GR_TextLayer good;
    // Byte 9 is the marker, with two characters before it, so offset 9, index 2 and index 0 in the
    // record fit together and the cursor is taken as it is.
    ASSERT_TRUE(ReadInto(good, Record(stream, 9, 4, 2, 0, true)));
    EXPECT_TRUE(good.getSelection().isPositioned()) << "a cursor standing on the marker agrees with the stream";
}

TEST(GR_TextStream, TypingAndFormattingGiveTheseBytes)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets a new,
        // empty layer.
        void (*edit)(GR_TextLayer&);
        Bytes stream;
    };
    const Case cases[] = {
        {"a, tab, b: one record of six characters",
            [](GR_TextLayer& t) {
                t.insertCharacter('a');
                t.insertCharacter('\t');
                t.insertCharacter('b');
            },
            Text(u"a    b")},
        {"a line feed is stored as 13", [](GR_TextLayer& t) { t.insertString(u"a\nb"); }, Text(u"a\rb")},
        {"bold in an empty layer, then x",
            [](GR_TextLayer& t) {
                // Without a selection, a format change puts a marker pair at the cursor and leaves
                // the cursor between the two. What is typed next gets the format, and the text
                // behind keeps its own. A marker with a value closes by restating the old value,
                // which is why setting 12 inside "ab" gives 12 and then 36.
                t.setBold(true);
                t.insertCharacter('x');
            },
            Cat({Tag(L::eBoldOn), Text(u"x"), Tag(L::eBoldOff)})},
        {"bold inside 'ab', then x",
            [](GR_TextLayer& t) {
                t.insertString(u"ab");
                t.goToPrevChar();
                t.setBold(true);
                t.insertCharacter('x');
            },
            Cat({Text(u"a"), Tag(L::eBoldOn), Text(u"x"), Tag(L::eBoldOff), Text(u"b")})},
        {"size inside 'ab'",
            [](GR_TextLayer& t) {
                t.insertString(u"ab");
                t.goToPrevChar();
                t.setSize(12);
            },
            Cat({Text(u"a"), Size(12), Size(36), Text(u"b")})},
        {"superscript while subscript is on",
            [](GR_TextLayer& t) {
                t.setSubscript(true);
                t.insertCharacter('a');
                // The cursor stands inside the subscript pair, so the change closes subscript and
                // opens superscript, and behind the cursor it closes superscript and opens
                // subscript again. The subscript off marker from the first call stays at the end,
                // which gives the two neighbouring subscript markers there.
                t.setSuperscript(true);
                t.insertCharacter('b');
            },
            Cat({Tag(L::eSubscriptOn), Text(u"a"), Tag(L::eSubscriptOff), Tag(L::eSuperscriptOn), Text(u"b"),
                Tag(L::eSuperscriptOff), Tag(L::eSubscriptOn), Tag(L::eSubscriptOff)})},
        {"the same format again inserts nothing",
            [](GR_TextLayer& t) {
                t.insertString(u"ab");
                // Bold off, font 0 and fill colour 2 are already in force in a new layer, so the
                // stream must stay one text record without markers.
                t.setBold(false);
                t.setFont(0);
                t.setFillColor(2);
            },
            Text(u"ab")},
        {"typing over a selection replaces it",
            [](GR_TextLayer& t) {
                t.insertString(u"abcd");
                t.goToFirstChar();
                t.goToNextChar();
                t.incrementSelection();
                t.incrementSelection();
                t.insertCharacter('X');
            },
            Text(u"aXd")},
    };
    for (const Case& c : cases) {
        GR_TextLayer layer;
        c.edit(layer);
        EXPECT_EQ(layer.getStreamBytes(), c.stream) << c.name;
    }
}

TEST(GR_TextStream, TypingAfterAFormatChangeLandsBetweenTheMarkers)
{
    GR_TextLayer layer;
    layer.insertString(u"ab");
    layer.goToFirstChar();
    ASSERT_TRUE(layer.goToNextChar());
    ASSERT_TRUE(layer.setBold(true));
    // The pair splits the record of "ab" in two. It adds no characters, so the index is still 1,
    // and typing x moves it to 2 while the cursor stays ahead of the off marker and still reports
    // bold.
    EXPECT_EQ(layer.getStreamBytes(), Cat({Text(u"a"), Tag(L::eBoldOn), Tag(L::eBoldOff), Text(u"b")}));
    ASSERT_TRUE(layer.insertCharacter('x'));
    EXPECT_EQ(layer.getStreamBytes(), Cat({Text(u"a"), Tag(L::eBoldOn), Text(u"x"), Tag(L::eBoldOff), Text(u"b")}));
    EXPECT_EQ(layer.getSelection().getIndex(), 2);
    EXPECT_TRUE(layer.getState().m_bold);
    const std::vector<State> formats = Formats(layer);
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_FALSE(formats[0].m_bold);
    EXPECT_TRUE(formats[1].m_bold);
    EXPECT_FALSE(formats[2].m_bold);
}

TEST(GR_TextStream, BoldOverARangeMarksOnlyTheRangeAndTwiceChangesNothing)
{
    GR_TextLayer layer;
    layer.insertString(u"abcd");
    layer.goToFirstChar();
    layer.goToNextChar();
    layer.incrementSelection();
    layer.incrementSelection();
    ASSERT_EQ(layer.getSelectedText(), UT_String(u"bc"));
    const Bytes expected = Cat({Text(u"a"), Tag(L::eBoldOn), Text(u"bc"), Tag(L::eBoldOff), Text(u"d")});
    EXPECT_TRUE(layer.setBold(true));
    EXPECT_EQ(layer.getStreamBytes(), expected);
    // The range survives the first call, so the second works on the same two characters. It must
    // find them bold already and add no second pair of markers.
    EXPECT_TRUE(layer.setBold(true));
    EXPECT_EQ(layer.getStreamBytes(), expected);
    EXPECT_EQ(layer.getSelectedText(), UT_String(u"bc"));

    // Turning it off over a wider range takes the markers inside away.
    layer.selectAll();
    EXPECT_TRUE(layer.setBold(false));
    for (const State& s : Formats(layer))
        EXPECT_FALSE(s.m_bold);

    layer.selectAll();
    // Sizing the whole text leaves a closing marker behind the last character, which compaction
    // drops, as it drops markers that change nothing. The three text records left from the bold
    // range are not joined, so a caller can't expect one record per format.
    EXPECT_TRUE(layer.setSize(20));
    layer.cleanUp();
    EXPECT_EQ(layer.getStreamBytes(), Cat({Size(20), Text(u"a"), Text(u"bc"), Text(u"d")}))
        << "compaction keeps the runs apart";
}

// A script over a range leaves the text after it as it was, and gives the
// range the script asked for, whatever scripts it held.
TEST(GR_TextStream, RangeScriptsKeepTheTextAroundThem)
{
    enum Script
    {
        kNone,
        kSub,
        kSuper
    };
    struct Case
    {
        const char* name;
        Bytes stream;
        // A pointer to member lets one loop call either script setter, with the value in the next
        // field.
        bool (GR_TextLayer::*set)(bool);
        bool on;
        std::vector<Script> expected;
    };
    const Bytes a = Text(u"a"), b = Text(u"b"), c = Text(u"c");
    const Case cases[] = {
        {"subscript over a superscript", Cat({a, Tag(L::eSuperscriptOn), b, Tag(L::eSuperscriptOff), c}),
            &GR_TextLayer::setSubscript, true, {kSub, kSub, kNone}},
        {"superscript before a subscript", Cat({a, b, Tag(L::eSubscriptOn), c}), &GR_TextLayer::setSuperscript, true,
            {kSuper, kSuper, kSub}},
        {"subscript off beside a superscript",
            Cat({Tag(L::eSuperscriptOn), a, Tag(L::eSubscriptOn), b, Tag(L::eSubscriptOff), c}),
            &GR_TextLayer::setSubscript, false, {kSuper, kNone, kNone}},
        {"superscript off beside a subscript", Cat({Tag(L::eSubscriptOn), a, Tag(L::eSuperscriptOn), b, c}),
            &GR_TextLayer::setSuperscript, false, {kSub, kNone, kSuper}},
    };
    for (const Case& k : cases) {
        GR_TextLayer layer = Loaded(k.stream);
        // Two increments from the start select "a" and "b", so "c" is the text behind the range
        // that must keep its script in all four cases.
        layer.goToFirstChar();
        layer.incrementSelection();
        layer.incrementSelection();
        // Subscript and superscript exclude each other, so the end of the range may need a marker
        // that brings back what was in force there. In the last case b and c share one superscript
        // marker: switching it off over a and b has to leave a in subscript and b plain, and turn
        // superscript on again for c.
        EXPECT_TRUE((layer.*k.set)(k.on)) << k.name;
        std::vector<Script> scripts;
        for (const State& st : Formats(layer))
            scripts.push_back(st.m_subscript ? kSub : (st.m_superscript ? kSuper : kNone));
        EXPECT_EQ(scripts, k.expected) << k.name;
        const std::vector<State> before = Formats(layer);
        // Compaction may remove markers the edit left over, but the format of the characters must
        // come out the same.
        layer.cleanUp();
        EXPECT_EQ(Formats(layer), before) << k.name;
    }
}

TEST(GR_TextStream, RangeFormatsFailOnANegativeStartAndUnknownPairs)
{
    GR_TextLayer layer;
    layer.insertString(u"abc");
    const Bytes before = layer.getStreamBytes();
    layer.selectToFirstChar();
    GR_TextLayer::TextSelection selection = layer.getSelection();
    selection.m_anchor = 1;
    // Anchor 1 with count -3 would start the range at -2. The call has to fail rather than move
    // the start to 0, and backSpace has to fail in the same way.
    selection.m_count = -3;
    EXPECT_FALSE(selection.toggleMarkerPair(L::eBoldOn, L::eBoldOff));
    EXPECT_FALSE(selection.backSpace());
    selection.m_anchor = 2;
    selection.m_count = 2;
    EXPECT_FALSE(selection.toggleMarkerPair(L::eBoldOn, L::eBoldOff)) << "the range leaves the text";
    EXPECT_FALSE(selection.toggleMarkerPair(L::eFillColor, 7LL));
    // With anchor 0 and count 2 the range lies inside "abc", so the last two calls can fail only
    // through their arguments: an on marker paired with another format's off marker, and a size of
    // -1.
    selection.m_anchor = 0;
    EXPECT_FALSE(selection.toggleMarkerPair(L::eBoldOn, L::eItalicOff));
    EXPECT_FALSE(selection.toggleMarkerPair(L::eSize, -1));
    EXPECT_EQ(layer.getStreamBytes(), before);
}

TEST(GR_TextStream, DeletingWalksRecordsAndStopsAtTheEnd)
{
    GR_TextLayer layer;
    layer.insertString(u"ab");
    EXPECT_FALSE(layer.deleteChar()) << "nothing after the last character";
    EXPECT_EQ(layer.getSelection().getIndex(), 2);

    // The only character of a run goes with its record; the markers stay
    // until the stream is compacted.
    layer.goToFirstChar();
    layer.goToNextChar();
    layer.setBold(true);
    layer.insertCharacter('x');
    EXPECT_TRUE(layer.backSpace());
    EXPECT_EQ(layer.getStreamBytes(), Cat({Text(u"a"), Tag(L::eBoldOn), Tag(L::eBoldOff), Text(u"b")}));
    EXPECT_EQ(layer.getSelection().getIndex(), 1);
    // The cursor stands between the two markers at index 1, so deleting forward has to pass the
    // off marker to reach "b". Record and character go, and the markers stay.
    EXPECT_TRUE(layer.deleteChar());
    EXPECT_EQ(layer.getStreamBytes(), Cat({Text(u"a"), Tag(L::eBoldOn), Tag(L::eBoldOff)}));
    // Both markers now follow the last character, where they format nothing, so compaction leaves
    // the text record alone. The next backSpace empties the layer, and the one after it finds
    // nothing to delete and returns false.
    EXPECT_TRUE(layer.cleanUp());
    EXPECT_EQ(layer.getStreamBytes(), Text(u"a"));
    EXPECT_TRUE(layer.backSpace());
    EXPECT_FALSE(layer.backSpace());
    EXPECT_EQ(layer.getSelection().getCharCnt(), 0);
}

// Deleting a selection in one pass leaves the stream and the cursor as
// deleting its characters one by one does.
TEST(GR_TextStream, DeletingARangeAtOnceMatchesOneByOne)
{
    const Bytes streams[] = {
        Cat({Tag(L::eBoldOn), Text(u"ab"), Tag(L::eBoldOff), Text(u"c")}),
        Cat({Text(u"ab"), Text(u""), Size(9), Text(u"c"), Tag(L::eItalicOn), Text(u"de"), Tag(L::eItalicOff)}),
        Cat({Text(u"a"), Tag(L::eBoldOn), Tag(L::eBoldOff), Text(u"b"), Tag(L::eBoldOn)}),
    };
    for (size_t which = 0; which < std::size(streams); ++which) {
        const GR_TextLayer original = Loaded(streams[which]);
        GR_TextLayer probe = original;
        // The count comes from selecting all, because Loaded leaves the stored count at 0 whatever
        // the stream holds.
        probe.selectAll();
        const int chars = probe.getSelectionCnt();
        for (int start = 0; start <= chars; ++start) {
            // The upper bound goes one past what is left: with 3 characters and start 1, n runs
            // from 1 to 3 although two remain. That last round checks that both ways fail alike
            // and leave the same stream and cursor after deleting what they could.
            for (int n = 1; n <= chars - start + 1; ++n) {
                // Both layers are copied afresh from the original in each round, so one round's
                // deletions can't reach the next.
                GR_TextLayer one = original, all = original;
                GR_TextLayer::TextSelection a = one.getSelection(), b = all.getSelection();
                ASSERT_TRUE(a.setCursor(start));
                ASSERT_TRUE(b.setCursor(start));
                bool oneByOne = true;
                for (int i = 0; i < n && oneByOne; ++i)
                    oneByOne = a.deleteChar();
                const std::string name = "stream " + std::to_string(which) + ", start " + std::to_string(start) + ", "
                    + std::to_string(n) + " characters";
                EXPECT_EQ(b.deleteChars(n), oneByOne) << name;
                EXPECT_EQ(b.getStream().m_bytes, a.getStream().m_bytes) << name;
                EXPECT_EQ(b.getOffset(), a.getOffset()) << name;
                EXPECT_EQ(b.getIndex(), a.getIndex()) << name;
                EXPECT_EQ(b.getIndexInRecord(), a.getIndexInRecord()) << name;
                EXPECT_EQ(b.getCharCnt(), a.getCharCnt()) << name;
                EXPECT_EQ(b.getState(), a.getState()) << name;
            }
        }
    }
}

TEST(GR_TextStream, ATabCountsAsFourCharactersForEveryIndex)
{
    GR_TextLayer layer;
    layer.insertString(u"a\tb");
    EXPECT_EQ(layer.getSelection().getCharCnt(), 6);
    EXPECT_EQ(layer.getSelection().getIndex(), 6);
    // Two steps back from index 6 lead to 4, in the middle of what the tab became, since it is
    // stored as four separate spaces. The selection from there to the start holds "a" and three of
    // them.
    layer.goToPrevChar();
    layer.goToPrevChar();
    EXPECT_EQ(layer.getSelection().getIndex(), 4);
    layer.selectToFirstChar();
    EXPECT_EQ(layer.getSelectedText(), UT_String(u"a   "));
}

TEST(GR_TextStream, SelectionMovesCollapseToTheRangeEnds)
{
    GR_TextLayer layer;
    layer.insertString(u"abcdef");
    layer.goToFirstChar();
    layer.goToNextChar();
    layer.goToNextChar();
    layer.incrementSelection();
    layer.incrementSelection();
    EXPECT_EQ(layer.getSelectionAnchor(), 2);
    EXPECT_EQ(layer.getSelectionCnt(), 2);
    layer.decrementSelection();
    EXPECT_EQ(layer.getSelectionCnt(), 1);
    // A move with a range selected goes to the end of the range in that direction, not one
    // character further. From anchor 2 with count 1 the cursor lands on 3; after the selection
    // back to the start, the step back lands on 0.
    EXPECT_TRUE(layer.goToNextChar());
    EXPECT_EQ(layer.getSelectionCnt(), 0);
    EXPECT_EQ(layer.getSelection().getIndex(), 3);
    layer.selectToFirstChar();
    EXPECT_TRUE(layer.goToPrevChar());
    EXPECT_EQ(layer.getSelection().getIndex(), 0);
    layer.selectToLastChar();
    EXPECT_EQ(layer.getSelectionCnt(), 6);
    EXPECT_TRUE(layer.deleteChar());
    EXPECT_EQ(layer.getSelection().getCharCnt(), 0);
    EXPECT_EQ(layer.getSelectionCnt(), 0);
}

TEST(GR_TextStream, CleanUpKeepsWhatTheTextShows)
{
    struct Case
    {
        const char* name;
        Bytes in;
        // Where this equals the input, the case also states that cleanUp has to return false.
        Bytes out;
    };
    const Bytes a = Text(u"a"), b = Text(u"b"), x = Text(u"x");
    // Markers are judged by their effect on the characters. A superscript marker ends subscript by
    // itself, so an off marker before it can go. In the case after that, superscript on and off
    // both stay although no text lies between them: without them the earlier subscript would reach
    // "b". Font 0 goes in the values case because it is the font in force from the start.
    const Case cases[] = {
        {"subscript range keeps both markers", Cat({a, Tag(L::eSubscriptOn), x, Tag(L::eSubscriptOff), b}),
            Cat({a, Tag(L::eSubscriptOn), x, Tag(L::eSubscriptOff), b})},
        {"empty records go", Cat({a, Text(u""), Tag(L::eBoldOn), Text(u""), b}), Cat({a, Tag(L::eBoldOn), b})},
        {"markers after the last character go", Cat({a, Tag(L::eBoldOn), Size(9)}), a},
        {"markers only are left alone", Cat({Tag(L::eBoldOn), Tag(L::eBoldOff)}),
            Cat({Tag(L::eBoldOn), Tag(L::eBoldOff)})},
        {"a pair that cancels goes", Cat({a, Tag(L::eBoldOn), Tag(L::eBoldOff), b}), Cat({a, b})},
        {"the first marker giving the value stays", Cat({Tag(L::eBoldOn), Tag(L::eBoldOff), Tag(L::eBoldOn), a}),
            Cat({Tag(L::eBoldOn), a})},
        {"values: the one in force stays", Cat({Size(20), Font(3), Size(30), Font(0), a}), Cat({Size(30), a})},
        {"superscript after subscript needs no off marker",
            Cat({Tag(L::eSubscriptOn), a, Tag(L::eSubscriptOff), Tag(L::eSuperscriptOn), b}),
            Cat({Tag(L::eSubscriptOn), a, Tag(L::eSuperscriptOn), b})},
        {"subscript cleared by a superscript that ends keeps its markers",
            Cat({Tag(L::eSubscriptOn), a, Tag(L::eSuperscriptOn), Tag(L::eSuperscriptOff), b}),
            Cat({Tag(L::eSubscriptOn), a, Tag(L::eSuperscriptOn), Tag(L::eSuperscriptOff), b})},
        {"an unknown tag cuts the text there", Cat({a, Tag(99), b}), a},
        {"a cut record cuts the text there", Cat({a, Tag(L::eBoldOn), b, Tag(L::eFillColor), Bytes(3, 1)}),
            Cat({a, Tag(L::eBoldOn), b})},
        {"a cut text record cuts the text there", Cat({a, Bytes {0, 9, 0, 0, 0, 'z', 0}}), a},
        {"damage before the first character leaves no text", Cat({Tag(L::eBoldOn), Tag(200), a}), Tag(L::eBoldOn)},
        {"damage in the first record leaves nothing", Cat({Tag(99), a, Tag(L::eBoldOn), b}), Bytes()},
        {"a first text record cut short leaves nothing", Bytes {0, 2, 0, 0, 0, 'z', 0}, Bytes()},
    };
    // Damage may be an unknown tag or a record that claims more than is there, such as a text
    // record of 9 units that holds one. The stream is cut where the damage starts, and then the
    // usual rules apply to the rest, so a marker left behind the last character goes too.
    for (const Case& c : cases) {
        GR_TextLayer layer = Loaded(c.in);
        const std::vector<State> before = Formats(layer);
        EXPECT_EQ(layer.cleanUp(), c.in != c.out) << c.name << ": a change is reported";
        EXPECT_EQ(layer.getStreamBytes(), c.out) << c.name;
        if (layer.getSelection().getCharCnt() == int(before.size())) {
            EXPECT_EQ(Formats(layer), before) << c.name;
        }
        EXPECT_FALSE(layer.cleanUp()) << c.name << ": a second compaction changes nothing";
    }
}

TEST(GR_TextStream, WalksStopAtDamagedRecords)
{
    const Bytes stream = Cat({Text(u"ab"), Tag(99), Text(u"cd")});
    GR_TextLayer layer = Loaded(stream);
    // The walk reports failure but still leaves the cursor behind "b", the last character it can
    // reach. advanceNChar does likewise: asked for three characters, it stops at index 2 and
    // returns false.
    EXPECT_FALSE(layer.goToLastChar());
    EXPECT_EQ(layer.getSelection().getIndex(), 2) << "after the last character before the damage";
    EXPECT_EQ(layer.getSelection().getCharCnt(), 2);
    GR_TextLayer::TextCursor cursor = layer.getTraversalCursor();
    EXPECT_FALSE(cursor.advanceNChar(3));
    EXPECT_EQ(cursor.getIndex(), 2);
    EXPECT_TRUE(layer.insertCharacter('z'));
    // Right behind the typed "z" comes the unknown tag, so there is no character to delete. The
    // stream has grown by just the two bytes of "z", and the tag and "cd" are still in it.
    EXPECT_FALSE(layer.deleteChar());
    layer.selectAll();
    EXPECT_EQ(layer.getSelectedText(), UT_String(u"abz"));
    EXPECT_EQ(layer.getStreamBytes().size(), stream.size() + 2) << "the damage waits for the compaction";
    std::set<unsigned> fonts;
    layer.getUsedFonts(fonts);
    EXPECT_EQ(fonts, std::set<unsigned>({0}));
}

TEST(GR_TextStream, RecordWalkGivesEachRunWithItsFormatUpToTheDamage)
{
    GR_TextLayer layer = Loaded(Cat({Text(u"a"), Tag(L::eBoldOn), Size(12), Text(u"bc"), Tag(99), Text(u"d")}));
    struct Run
    {
        State state;
        std::u16string text;
    };
    std::vector<Run> runs;
    const auto collect = [&runs](const State& state, const uint8_t* chars, uint32_t count) {
        Run run {state, {}};
        // The count is in code units, and each is two bytes with the low byte first. The units are
        // joined byte by byte, so the pointer into the stream needs no alignment.
        for (uint32_t i = 0; i < count; ++i)
            run.text.push_back(char16_t(chars[2 * i] | chars[2 * i + 1] << 8));
        runs.push_back(run);
    };
    // The walk returns true although it stops at the unknown tag, because text came before it; "d"
    // is not delivered. With damage ahead of all text, as below, it returns false and calls
    // nothing.
    EXPECT_TRUE(layer.getSelection().walkRecords(collect));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, u"a");
    EXPECT_EQ(runs[0].state, State());
    EXPECT_EQ(runs[1].text, u"bc");
    EXPECT_TRUE(runs[1].state.m_bold);
    EXPECT_EQ(runs[1].state.m_size, 12u);

    runs.clear();
    const GR_TextLayer damagedFirst = Loaded(Cat({Tag(99), Text(u"a")}));
    EXPECT_FALSE(damagedFirst.getSelection().walkRecords(collect));
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(damagedFirst.getStreamBytes(), Cat({Tag(99), Text(u"a")})) << "reading repairs nothing";
}

TEST(GR_TextStream, LoneSurrogatesAreKeptAsTyped)
{
    GR_TextLayer layer;
    // The units are no valid UTF-16, as neither surrogate has its partner. The layer must treat
    // each unit as a character of its own and neither drop nor replace it. getCharacter counts
    // from 0, so index 2 is 0xDFFF and index 4 is past the end.
    const std::u16string units = {char16_t(0xD800), u'a', char16_t(0xDFFF), char16_t(0xFFFF)};
    EXPECT_TRUE(layer.insertString(UT_String(units)));
    EXPECT_EQ(layer.getStreamBytes(), Text(units));
    layer.selectAll();
    EXPECT_EQ(layer.getSelectedText(), UT_String(units));
    GR_TextLayer::TextCursor cursor = layer.getTraversalCursor();
    unsigned short ch = 0;
    EXPECT_TRUE(cursor.getCharacter(2, ch));
    EXPECT_EQ(ch, 0xDFFF);
    EXPECT_FALSE(cursor.getCharacter(4, ch));
}

TEST(GR_TextStream, OnlyMarkersLeaveTheCursorWhereItWas)
{
    GR_TextLayer layer = Loaded(Cat({Tag(L::eBoldOn), Size(12)}));
    GR_TextLayer::TextCursor cursor = layer.getTraversalCursor();
    const size_t offset = cursor.getOffset();
    // Having no character to go to is not a failure: both moves return true and leave the offset
    // alone.
    EXPECT_TRUE(cursor.goToFirstChar());
    EXPECT_EQ(cursor.getOffset(), offset);
    EXPECT_TRUE(cursor.goToLastChar());
    EXPECT_EQ(cursor.getOffset(), offset);
}

TEST(GR_TextFonts, SwapFontsRenumbersEveryRunAndReportsTheMissing)
{
    GR_TextLayer layer = Loaded(Cat({Text(u"a"), Font(5), Text(u"b"), Font(7), Text(u"c")}));
    std::set<unsigned> used;
    layer.getUsedFonts(used);
    EXPECT_EQ(used, std::set<unsigned>({0, 5, 7}));

    GR_TextLayer renumbered = layer;
    std::map<unsigned, unsigned> missing;
    // "a" has no font marker and so uses font 0; giving it font 3 needs a new marker at the start
    // of the stream. Font 7 is not in the map, so its run falls back to 0 and the pair 7, 0 is
    // reported.
    renumbered.swapFonts({{0, 3}, {5, 1}}, &missing);
    EXPECT_EQ(missing, (std::map<unsigned, unsigned> {{7, 0}}));
    EXPECT_EQ(renumbered.getStreamBytes(), Cat({Font(3), Text(u"a"), Font(1), Text(u"b"), Font(0), Text(u"c")}));
    used.clear();
    renumbered.getUsedFonts(used);
    EXPECT_EQ(used, std::set<unsigned>({0, 1, 3}));

    // With an empty map all the runs go to font 0, and a null pointer for the missing fonts is
    // accepted. The markers are written even though they change nothing; the compaction below
    // removes them.
    layer.swapFonts({}, nullptr);
    EXPECT_EQ(layer.getStreamBytes(), Cat({Font(0), Text(u"a"), Font(0), Text(u"b"), Font(0), Text(u"c")}));
    layer.cleanUp();
    EXPECT_EQ(layer.getStreamBytes(), Cat({Text(u"a"), Text(u"b"), Text(u"c")}));
}

TEST(GR_TextLayerSettings, TextWidthIsMeasuredAlongTheTransform)
{
    GR_TextLayer layer;
    layer.setTransform(GR_Matrix2x3::CreateScale({2, 2}));
    // The width is divided by the scale of the transform, so 50 becomes 25. With the scale of
    // 0.0005 further down, the call leaves the old width in place instead of storing 10 / 0.0005 =
    // 20000.
    layer.setTextWidth(50);
    EXPECT_EQ(layer.getTextWidth(), 25.0);
    layer.setTransform(GR_Matrix2x3::CreateScale({0.0005, 0.0005}));
    layer.setTextWidth(10);
    EXPECT_EQ(layer.getTextWidth(), 25.0);
}

TEST(GR_TextLayerSettings, AlignmentWithFixedWidthKeepsTheOrigin)
{
    GR_TextLayer layer;
    layer.insertString(u"some text");
    layer.setFixedWidth(true);
    layer.setTransform(GR_Matrix2x3({1, 0}, {0, 1}, {5, 6}));
    layer.setAlignment(L::eCenter);
    layer.setAlignment(L::eRight);
    EXPECT_EQ(layer.getTransform().m_origin, GR_Point2d(5, 6));
    EXPECT_EQ(layer.getAlignment(), L::eRight);
}

TEST(GR_TextLayerSettings, CopiesOwnTheirStream)
{
    GR_TextLayer layer;
    layer.insertString(u"abc");
    layer.goToPrevChar();
    GR_TextLayer copy(layer);
    EXPECT_EQ(copy.getStreamBytes(), layer.getStreamBytes());
    EXPECT_EQ(copy.getSelection().getIndex(), 2);
    // The copy takes over the cursor at index 2, so "x" lands before "c" in the copy's stream,
    // while the source must stay as it was. Assigning the layer to itself must not lose the stream
    // either.
    EXPECT_TRUE(copy.insertCharacter('x'));
    EXPECT_EQ(layer.getStreamBytes(), Text(u"abc"));
    EXPECT_EQ(copy.getStreamBytes(), Text(u"abxc"));
    copy = copy;
    EXPECT_EQ(copy.getStreamBytes(), Text(u"abxc"));
}

} // namespace
