/*
 * Edits and walks rich text kept as one flat byte stream, in which text records (tag, 32-bit
 * count, 16-bit units) alternate freely with markers that change the format from there on. A
 * cursor holds the byte offset of a record, the units passed inside it, the character index from
 * the start, and the format built up from the markers passed. Public moves and edits call validate
 * first, then re-walk from the start or step forward record by record. Edits must keep offset,
 * index, count and state in step with the bytes. A selection adds an anchor and a signed length,
 * and formats or deletes that range through the same cursor.
 */
#include "GR_TextLayer.h"

#include "CPersistentStore.h"

#include <QLoggingCategory>

#include <algorithm>
#include <climits>
#include <cstdlib>

// Only warnings and worse are logged unless the logging rules enable more for this category.
Q_LOGGING_CATEGORY(lcTextStream, "pellar.text", QtWarningMsg)

using Token = GR_TextLayer::CharFormatToken_;
using Cursor = GR_TextLayer::TextCursor;
using State = GR_TextLayer::TextCursor::TextCursorState;
using Selection = GR_TextLayer::TextSelection;

namespace {

constexpr size_t kHeader = 5; // tag and count of a text record
constexpr uint8_t kLastTag = GR_TextLayer::eFont;
// The record's byte count is a 32-bit signed number: the stream never grows
// beyond what it can say.
constexpr size_t kMaxStreamBytes = INT32_MAX;

// Builds the number from the lowest byte up, so the bytes 2C 01 read as 0x012C = 300. The range is
// not checked here: callers make sure that offset + width lies inside the stream.
uint64_t ReadLE(const std::vector<uint8_t>& s, size_t offset, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= uint64_t(s[offset + i]) << (8 * i);
    return v;
}

// Overwrites in place, so the stream keeps its length and offsets stay valid. Bits of v above the
// given width are dropped.
void WriteLE(std::vector<uint8_t>& s, size_t offset, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        s[offset + i] = uint8_t(v >> (8 * i));
}

// Opens a gap at offset and moves everything behind it, so offsets past that point and pointers
// into the stream are stale afterwards. The local buffer limits width to 8.
void InsertLE(std::vector<uint8_t>& s, size_t offset, uint64_t v, size_t width)
{
    uint8_t bytes[8];
    for (size_t i = 0; i < width; ++i)
        bytes[i] = uint8_t(v >> (8 * i));
    s.insert(s.begin() + std::ptrdiff_t(offset), bytes, bytes + width);
}

// Takes out byte ranges given in stream order in one pass; returns the number
// of bytes taken out.
size_t EraseRanges(std::vector<uint8_t>& s, const std::vector<std::pair<size_t, size_t>>& ranges)
{
    if (ranges.empty())
        return 0;
    // Ranges must be ascending and must not overlap. With {2,3} and {8,1} in a 10-byte stream,
    // bytes 5 to 7 move to 2, byte 9 moves to 5, the stream shrinks to 6 bytes and 4 is returned.
    size_t write = ranges.front().first;
    size_t erased = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const size_t keepFrom = ranges[i].first + ranges[i].second;
        const size_t keepTo = i + 1 < ranges.size() ? ranges[i + 1].first : s.size();
        // The target lies before the source, which is what lets std::copy work forward although
        // the two areas can overlap.
        std::copy(s.begin() + std::ptrdiff_t(keepFrom), s.begin() + std::ptrdiff_t(keepTo),
            s.begin() + std::ptrdiff_t(write));
        write += keepTo - keepFrom;
        erased += ranges[i].second;
    }
    s.resize(write);
    return erased;
}

// These tags carry a value behind the tag byte. The remaining markers are a bare tag whose meaning
// lies in the tag itself.
bool IsValueTag(uint8_t tag)
{
    return tag == GR_TextLayer::eSize || tag == GR_TextLayer::eKerning || tag == GR_TextLayer::eFillColor
        || tag == GR_TextLayer::eFont;
}

// The table counts the tag byte too, hence the minus one. The tag is used as an index, so it must
// not exceed kLastTag.
size_t PayloadSize(uint8_t tag)
{
    return GR_TextLayer::uiParamSize[tag] - 1;
}

// A range test, which holds only as long as the four script tags stay next to each other in the
// enum.
bool IsScriptTag(uint8_t tag)
{
    return tag >= GR_TextLayer::eSubscriptOn && tag <= GR_TextLayer::eSuperscriptOff;
}

// The attribute a marker changes; the four script tags share one, as tags 6
// and 8 each clear the other flag.
int AttributeOf(uint8_t tag)
{
    // The numbers are shared with SameAttribute and index keptFor in removeUselessFormatTags, so a
    // new attribute has to be added in all these places together.
    switch (tag) {
    case GR_TextLayer::eBoldOn:
    case GR_TextLayer::eBoldOff:
        return 0;
    case GR_TextLayer::eItalicOn:
    case GR_TextLayer::eItalicOff:
        return 1;
    case GR_TextLayer::eKerningOn:
    case GR_TextLayer::eKerningOff:
        return 2;
    case GR_TextLayer::eSize:
        return 3;
    case GR_TextLayer::eKerning:
        return 4;
    case GR_TextLayer::eFillColor:
        return 5;
    case GR_TextLayer::eFont:
        return 6;
    default:
        return 7; // script
    }
}
// One more than the highest number AttributeOf gives, as it sizes an array indexed by that number.
constexpr int kAttributes = 8;

// What passing a marker without payload does to the format.
void ApplyFlagTag(State& st, uint8_t tag)
{
    // Switching one script on clears the other, but switching one off leaves the other alone:
    // eSubscriptOff met in superscript text changes nothing. Text and value tags fall through to
    // the default and have no effect.
    switch (tag) {
    case GR_TextLayer::eBoldOn:
    case GR_TextLayer::eBoldOff:
        st.m_bold = tag == GR_TextLayer::eBoldOn;
        break;
    case GR_TextLayer::eItalicOn:
    case GR_TextLayer::eItalicOff:
        st.m_italic = tag == GR_TextLayer::eItalicOn;
        break;
    case GR_TextLayer::eKerningOn:
    case GR_TextLayer::eKerningOff:
        st.m_kerningOn = tag == GR_TextLayer::eKerningOn;
        break;
    case GR_TextLayer::eSubscriptOn:
        st.m_subscript = true;
        st.m_superscript = false;
        break;
    case GR_TextLayer::eSubscriptOff:
        st.m_subscript = false;
        break;
    case GR_TextLayer::eSuperscriptOn:
        st.m_superscript = true;
        st.m_subscript = false;
        break;
    case GR_TextLayer::eSuperscriptOff:
        st.m_superscript = false;
        break;
    default:
        break;
    }
}

// Folds the two script flags into one value, 0 for none, so that a wanted script can be compared
// in one step.
int ScriptOf(const State& s)
{
    return s.m_subscript ? 1 : (s.m_superscript ? 2 : 0);
}

// Uses the numbering of AttributeOf. Both script flags are compared together because a single
// script tag can change both.
bool SameAttribute(const State& a, const State& b, int attribute)
{
    switch (attribute) {
    case 0:
        return a.m_bold == b.m_bold;
    case 1:
        return a.m_italic == b.m_italic;
    case 2:
        return a.m_kerningOn == b.m_kerningOn;
    case 3:
        return a.m_size == b.m_size;
    case 4:
        return a.m_kerning == b.m_kerning;
    case 5:
        return a.m_fillColor == b.m_fillColor;
    case 6:
        return a.m_fontId == b.m_fontId;
    default:
        return a.m_subscript == b.m_subscript && a.m_superscript == b.m_superscript;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Stream and state

GR_TextLayer::TextStream::TextStream(const TextStream& other)
    : m_bytes(other.m_bytes)
{
    // A copied vector need not take over the capacity of its source, so the small starting room is
    // asked for again.
    m_bytes.reserve(16);
}

GR_TextLayer::TextStream& GR_TextLayer::TextStream::operator=(const TextStream& other)
{
    if (this != &other)
        m_bytes = other.m_bytes;
    m_bytes.reserve(16);
    return *this;
}

bool State::Diff::Any() const
{
    return m_bold || m_italic || m_subscript || m_superscript || m_kerningOn || m_kerning || m_size || m_fillColor
        || m_font;
}

// The return value says whether the tag is a flag at all; the answer itself goes to out. For text
// and value tags out is left untouched, so callers give it a start value.
bool State::isState(CharFormatToken_ tag, bool& out) const
{
    switch (tag) {
    case eBoldOn:
        out = m_bold;
        return true;
    case eBoldOff:
        out = !m_bold;
        return true;
    case eItalicOn:
        out = m_italic;
        return true;
    case eItalicOff:
        out = !m_italic;
        return true;
    case eSubscriptOn:
        out = m_subscript;
        return true;
    case eSubscriptOff:
        out = !m_subscript;
        return true;
    case eSuperscriptOn:
        out = m_superscript;
        return true;
    case eSuperscriptOff:
        out = !m_superscript;
        return true;
    case eKerningOn:
        out = m_kerningOn;
        return true;
    case eKerningOff:
        out = !m_kerningOn;
        return true;
    default:
        return false;
    }
}

// Compares field by field, so the result is the same whichever of the two states is asked.
State::Diff State::getDiff(const TextCursorState& o) const
{
    Diff d;
    d.m_bold = m_bold != o.m_bold;
    d.m_italic = m_italic != o.m_italic;
    d.m_subscript = m_subscript != o.m_subscript;
    d.m_superscript = m_superscript != o.m_superscript;
    d.m_kerningOn = m_kerningOn != o.m_kerningOn;
    d.m_kerning = m_kerning != o.m_kerning;
    d.m_size = m_size != o.m_size;
    d.m_fillColor = m_fillColor != o.m_fillColor;
    d.m_font = m_fontId != o.m_fontId;
    return d;
}

// ---------------------------------------------------------------------------
// Cursor: construction and reading

Cursor::TextCursor(TextStream& stream)
    : m_stream(&stream)
{
    // The cursor keeps a pointer to the stream, not a copy, so the stream has to outlive it. The
    // count is taken at once because later edits only adjust it by differences.
    assessCharCnt();
}

// Between cursors on different streams this copies the other's bytes into this cursor's own stream
// and does not rebind the pointer. On the same stream it only restores the position, which is how
// the walks here undo a failed move.
Cursor& Cursor::operator=(const TextCursor& other)
{
    if (this == &other)
        return *this;
    if (m_stream != other.m_stream)
        *m_stream = *other.m_stream;
    m_pos = other.m_pos;
    m_state = other.m_state;
    m_charCnt = other.m_charCnt;
    m_index = other.m_index;
    m_indexInRecord = other.m_indexInRecord;
    m_positioned = other.m_positioned;
    return *this;
}

// Goes back to byte 0 with the default format, as no marker has been passed there. Without clear
// the character count stays valid and is kept. m_positioned is not touched, so callers that
// re-place the cursor set it themselves.
void Cursor::reset(bool clear)
{
    m_pos = 0;
    m_index = 0;
    m_indexInRecord = 0;
    m_state = TextCursorState();
    if (clear) {
        bytes().clear();
        m_charCnt = 0;
    }
    bytes().reserve(16);
}

// Gives 0 for the end of the stream, an unknown tag, or a record that runs past the end; the walks
// take 0 as their signal to stop. A text record of 3 units takes 5 + 2 * 3 = 11 bytes. The sum is
// made in 64 bits, so a huge count cannot wrap round and seem to fit.
size_t Cursor::recordSize(size_t offset) const
{
    const std::vector<uint8_t>& s = bytes();
    if (offset >= s.size() || s[offset] > kLastTag)
        return 0;
    const size_t left = s.size() - offset;
    uint64_t size = uiParamSize[s[offset]];
    if (s[offset] == eTextData) {
        if (left < kHeader)
            return 0;
        size += 2 * ReadLE(s, offset + 1, 4);
    }
    return size <= left ? size_t(size) : 0;
}

// Also demands that the whole record fits, so callers may read its count and characters without
// further checks.
bool Cursor::atTextRecord() const
{
    return m_pos < bytes().size() && bytes()[m_pos] == eTextData && recordSize(m_pos);
}

// Walks the records from the start and gives the offset of the first one that cannot be read, or
// the stream size when there is none.
size_t Cursor::wellFormedEnd() const
{
    size_t p = 0;
    while (p < bytes().size()) {
        const size_t len = recordSize(p);
        if (!len)
            return p;
        p += len;
    }
    return p;
}

// Changes only the bytes. Offset, count and index may be out of date after a cut, so callers count
// again and place the cursor anew. True means that something was dropped.
bool Cursor::cutAtBadRecord()
{
    const size_t end = wellFormedEnd();
    if (end == bytes().size())
        return false;
    qCWarning(lcTextStream, "Text stream damaged at byte %zu of %zu: the rest is dropped", end, bytes().size());
    bytes().resize(end);
    return true;
}

// UINT32_MAX stands for "not on a text record". Only the header is checked here, not that the
// characters follow, which is why callers test atTextRecord or recordSize first.
uint32_t Cursor::getCharCntInCurrentRecord() const
{
    const std::vector<uint8_t>& s = bytes();
    if (m_pos >= s.size() || s[m_pos] != eTextData || s.size() - m_pos < kHeader)
        return UINT32_MAX;
    return uint32_t(ReadLE(s, m_pos + 1, 4));
}

size_t Cursor::bufferByteLeft(size_t offset) const
{
    return offset < bytes().size() ? bytes().size() - offset : 0;
}

// This and the other read functions take an offset from the start of the stream, leave the cursor
// where it is, and set value to 0 when too few bytes are left.
bool Cursor::readUShort(size_t offset, uint16_t& value) const
{
    value = 0;
    if (bufferByteLeft(offset) < 2)
        return false;
    value = uint16_t(ReadLE(bytes(), offset, 2));
    return true;
}

bool Cursor::readUInt(size_t offset, uint32_t& value) const
{
    value = 0;
    if (bufferByteLeft(offset) < 4)
        return false;
    value = uint32_t(ReadLE(bytes(), offset, 4));
    return true;
}

bool Cursor::readInt(size_t offset, int32_t& value) const
{
    uint32_t v = 0;
    const bool ok = readUInt(offset, v);
    value = int32_t(v);
    return ok;
}

bool Cursor::readInt64(size_t offset, int64_t& value) const
{
    value = 0;
    if (bufferByteLeft(offset) < 8)
        return false;
    value = int64_t(ReadLE(bytes(), offset, 8));
    return true;
}

// Moves the bare byte offset. Index, format and record position are not brought along, and the new
// offset need not be the start of a record.
bool Cursor::skipBytes(size_t count)
{
    if (count > bufferByteLeft(m_pos))
        return false;
    m_pos += count;
    return true;
}

// Adds only the units not yet passed: from 2 inside a record of 5 the index grows by 3.
bool Cursor::skipDataRecord()
{
    if (!atTextRecord())
        return false;
    const int32_t n = int32_t(getCharCntInCurrentRecord());
    m_index += std::max(n - m_indexInRecord, 0);
    m_indexInRecord = 0;
    m_pos += recordSize(m_pos);
    return true;
}

// A marker takes effect on the format before it is stepped over, whereas a text record advances
// the index.
bool Cursor::skipRecord()
{
    const size_t len = recordSize(m_pos);
    if (!len)
        return false;
    if (bytes()[m_pos] == eTextData)
        return skipDataRecord();
    updateStateOnCurrentMarker();
    m_pos += len;
    return true;
}

// Applies the marker at the cursor without moving. A value marker counts only when its tag and
// whole payload are present, hence "greater than" and not "at least"; a text record leaves the
// format as it is.
void Cursor::updateStateOnCurrentMarker()
{
    const std::vector<uint8_t>& s = bytes();
    if (m_pos >= s.size())
        return;
    const uint8_t tag = s[m_pos];
    if (!IsValueTag(tag))
        ApplyFlagTag(m_state, tag);
    else if (bufferByteLeft(m_pos) > PayloadSize(tag))
        setStateValue(Token(tag), ReadLE(s, m_pos + 1, PayloadSize(tag)));
}

// Kerning goes through uint32_t so that a negative amount is not sign-extended to 64 bits: -1
// gives 0xFFFFFFFF, the same form setKerning passes in for comparison. The default branch gives
// the font, so only value tags make sense here.
uint64_t Cursor::markerValue(CharFormatToken_ tag) const
{
    switch (tag) {
    case eSize:
        return m_state.m_size;
    case eKerning:
        return uint32_t(m_state.m_kerning);
    case eFillColor:
        return uint64_t(m_state.m_fillColor);
    default:
        return m_state.m_fontId;
    }
}

// The reverse of markerValue: the raw payload is cut back to the width and sign of its field.
void Cursor::setStateValue(CharFormatToken_ tag, uint64_t payload)
{
    switch (tag) {
    case eSize:
        m_state.m_size = uint32_t(payload);
        break;
    case eKerning:
        m_state.m_kerning = int32_t(uint32_t(payload));
        break;
    case eFillColor:
        m_state.m_fillColor = int64_t(payload);
        break;
    case eFont:
        m_state.m_fontId = uint32_t(payload);
        break;
    default:
        break;
    }
}

// Tells whether passing this marker would leave its own attribute unchanged. For flag tags the
// payload plays no part.
bool Cursor::stateHas(CharFormatToken_ tag, uint64_t payload) const
{
    if (IsValueTag(tag))
        return markerValue(tag) == payload;
    bool has = false;
    m_state.isState(tag, has);
    return has;
}

// Counts from the start whatever the cursor's position, and stops at the first record that cannot
// be read. The sum is made in 64 bits and capped, as several large records together can exceed an
// int32_t.
void Cursor::assessCharCnt()
{
    int64_t count = 0;
    size_t p = 0;
    while (p < bytes().size()) {
        const size_t len = recordSize(p);
        if (!len)
            break;
        if (bytes()[p] == eTextData)
            count += int64_t(ReadLE(bytes(), p + 1, 4));
        p += len;
    }
    m_charCnt = int32_t(std::min<int64_t>(count, INT32_MAX));
}

// Works on a copy, so the cursor itself stays put. place succeeds even when k lies past the text
// and it stops at the end, so the index is compared with k as well.
bool Cursor::getCharacter(unsigned k, unsigned short& ch) const
{
    TextCursor walker(*this);
    walker.assessCharCnt();
    if (!walker.place(k, false) || walker.m_index != int64_t(k))
        return false;
    while (walker.m_pos < bytes().size()) {
        const size_t len = walker.recordSize(walker.m_pos);
        if (!len)
            return false;
        // place can stop at the end of a record, with the wanted character in a later one. With
        // records "ab" and "cd" and k = 2 it stops behind "b"; the loop then goes on to the second
        // record and reads "c".
        if (bytes()[walker.m_pos] == eTextData
            && uint32_t(walker.m_indexInRecord) < walker.getCharCntInCurrentRecord()) {
            ch = uint16_t(ReadLE(bytes(), walker.m_pos + kHeader + 2 * size_t(walker.m_indexInRecord), 2));
            return true;
        }
        walker.m_indexInRecord = 0;
        walker.m_pos += len;
    }
    return false;
}

// Points straight into the stream's buffer, so the address holds only until the next edit. It is
// null at the end of a record, even if another text record follows.
const uint8_t* Cursor::getHerAddress() const
{
    if (!atTextRecord() || m_indexInRecord < 0 || uint32_t(m_indexInRecord) >= getCharCntInCurrentRecord())
        return nullptr;
    return bytes().data() + m_pos + kHeader + 2 * size_t(m_indexInRecord);
}

// ---------------------------------------------------------------------------
// Cursor: moves

bool Cursor::consistentWithStream() const
{
    // Recomputes the index from the records before m_pos. The offset must fall exactly on a record
    // start, the place inside the record must not exceed its count, and the stored total must
    // match a fresh count.
    const std::vector<uint8_t>& s = bytes();
    if (m_pos > s.size() || m_index < 0 || m_indexInRecord < 0)
        return false;
    int64_t index = 0;
    size_t p = 0;
    while (p < m_pos) {
        const size_t len = recordSize(p);
        if (!len)
            return false;
        if (s[p] == eTextData)
            index += int64_t(ReadLE(s, p + 1, 4));
        p += len;
    }
    if (p != m_pos)
        return false;
    if (atTextRecord()) {
        if (uint32_t(m_indexInRecord) > getCharCntInCurrentRecord() || m_index != index + m_indexInRecord)
            return false;
    } else if (m_indexInRecord != 0 || m_index != index) {
        return false;
    }
    TextCursor counter(*this);
    counter.assessCharCnt();
    return counter.m_charCnt == m_charCnt;
}

// Run before public moves and edits. When the offset cannot be relied on, the character index is
// taken as the one thing to keep, and the cursor is placed again from it.
void Cursor::validate()
{
    if (m_positioned && m_pos <= bytes().size())
        return;
    const int32_t old = m_index;
    assessCharCnt();
    reset(false);
    // Set before place, so that the copy findFirstChar saves, and restores when it finds no text,
    // already carries the flag.
    m_positioned = true;
    place(old);
}

// Stops at the first text record, even one with no characters, with the markers before it applied
// to the format. In the other two outcomes the cursor is put back where it was.
Cursor::First Cursor::findFirstChar()
{
    const TextCursor saved(*this);
    reset(false);
    m_positioned = true;
    while (m_pos < bytes().size()) {
        const size_t len = recordSize(m_pos);
        if (!len) {
            *this = saved;
            return First::eMalformed;
        }
        if (bytes()[m_pos] == eTextData)
            return First::eFound;
        updateStateOnCurrentMarker();
        m_pos += len;
    }
    *this = saved;
    return First::eNoText;
}

// A stream without a text record counts as success and leaves the cursor in place; only damage
// ahead of the first text record is a failure.
bool Cursor::goToFirstChar()
{
    validate();
    if (bytes().empty())
        return true;
    return findFirstChar() != First::eMalformed;
}

bool Cursor::goToLastChar()
{
    validate();
    if (bytes().empty())
        return true;
    const First first = findFirstChar();
    if (first != First::eFound)
        return first == First::eNoText;
    // noted keeps the cursor as it stood at the end of the latest text record. Markers behind the
    // last text are walked over but not kept in the state, so text typed at the end takes the
    // format of the last characters.
    TextCursor noted(*this);
    while (m_pos < bytes().size()) {
        const size_t len = recordSize(m_pos);
        if (!len) {
            // The walk stops at a damaged record: the cursor stays after the
            // last character before it.
            *this = noted;
            return false;
        }
        if (bytes()[m_pos] == eTextData) {
            const int32_t n = int32_t(getCharCntInCurrentRecord());
            m_index += n - m_indexInRecord;
            m_indexInRecord = n;
            noted = *this;
            // Cleared after noting, because the walk now enters the next record at its start.
            m_indexInRecord = 0;
        } else {
            updateStateOnCurrentMarker();
        }
        m_pos += len;
    }
    *this = noted;
    return true;
}

// With text records of 3 and 4 units, advance(5) from the start uses up 3, then stops 2 units into
// the second record at index 5. Asking for more than there is ends at the last character and still
// succeeds, so callers that need the exact place compare the index.
bool Cursor::advance(uint64_t n)
{
    const TextCursor start(*this);
    while (n > 0) {
        const size_t len = recordSize(m_pos);
        if (!len) {
            // The end of the text, or a damaged record that ends it early.
            const bool atEnd = m_pos >= bytes().size();
            *this = start;
            return goToLastChar() && atEnd;
        }
        if (bytes()[m_pos] == eTextData) {
            const int64_t count = getCharCntInCurrentRecord();
            const int64_t left = std::max<int64_t>(count - m_indexInRecord, 0);
            // Equality stops at the end of this record instead of moving on, so markers that
            // follow are not applied yet and typed text keeps the format of the character before
            // it.
            if (left >= int64_t(n)) {
                m_indexInRecord += int32_t(n);
                m_index += int32_t(n);
                return true;
            }
            m_index += int32_t(left);
            n -= uint64_t(left);
            m_indexInRecord = 0;
        } else {
            updateStateOnCurrentMarker();
        }
        m_pos += len;
    }
    return true;
}

bool Cursor::backup(uint64_t n)
{
    if (n == 0)
        return true;
    // The short way is for staying strictly inside the record. A step to its very start goes
    // through place, which ends behind the previous character, where the format can differ.
    // Markers cannot be undone backwards since they do not hold the value they replaced, so place
    // walks again from the start.
    if (atTextRecord() && int64_t(n) < m_indexInRecord) {
        m_indexInRecord -= int32_t(n);
        m_index -= int32_t(n);
        return true;
    }
    return place(std::max<int64_t>(int64_t(m_index) - int64_t(n), 0));
}

// Counts k from the first text record and passes every marker on the way, which is what makes the
// format right. Without repair a stream damaged ahead of its first text record is refused and left
// as it is.
bool Cursor::place(int64_t k, bool repair)
{
    First first = bytes().empty() ? First::eNoText : findFirstChar();
    if (first == First::eMalformed) {
        if (!repair)
            return false;
        // Nothing before the damage can be reached: drop the damage and
        // place the cursor in what is left.
        cutAtBadRecord();
        assessCharCnt();
        first = bytes().empty() ? First::eNoText : findFirstChar();
    }
    // Without any text record the cursor goes to byte 0, ahead of the markers there.
    if (first == First::eNoText) {
        reset(false);
        m_positioned = true;
    }
    return k <= 0 || advance(uint64_t(k));
}

bool Cursor::advanceNChar(unsigned n)
{
    validate();
    return advance(n);
}

bool Cursor::backupNChar(unsigned n)
{
    validate();
    return backup(n);
}

// The number is widened before its sign is turned, as the negative of the smallest int does not
// fit in an int.
bool Cursor::moveNChar(int n)
{
    validate();
    if (n >= 0)
        return advance(uint64_t(n));
    return backup(uint64_t(-int64_t(n)));
}

bool Cursor::setCursor(int k)
{
    validate();
    return place(std::max(k, 0));
}

bool Cursor::goToNextChar()
{
    return advanceNChar(1);
}

bool Cursor::goToPrevChar()
{
    return backupNChar(1);
}

// ---------------------------------------------------------------------------
// Cursor: edits

bool Cursor::insertEmptyDataRecord()
{
    // The new record goes in front of whatever is at the cursor, and the cursor stays on it. Index
    // and count do not change since it holds no characters yet.
    if (bytes().size() + kHeader > kMaxStreamBytes)
        return false;
    InsertLE(bytes(), m_pos, 0, kHeader); // tag 0 and a count of 0
    m_indexInRecord = 0;
    return true;
}

// A tab is stored as four blanks and a line feed as usEol, so one call can add 4 to the count. In
// a record of 3 units with the cursor at 1, a tab makes the count 7 and leaves the cursor at 5.
bool Cursor::insertCharacter(unsigned short ch)
{
    validate();
    const size_t units = ch == '\t' ? 4 : 1;
    // The limits are checked before the first change, with room for a new header counted in even
    // when none is needed, so a refusal here leaves the text as it was.
    if (bytes().size() + kHeader + 2 * units > kMaxStreamBytes || m_charCnt > INT32_MAX - int32_t(units))
        return false;
    // At a marker or at the end of the stream there is no record to type into, so one is made
    // first. At the end of a text record the character joins that record.
    if (!atTextRecord() && !insertEmptyDataRecord())
        return false;
    const unsigned short stored = ch == '\t' ? 32 : (ch == '\n' ? usEol : ch);
    std::vector<uint8_t>& s = bytes();
    const uint32_t count = uint32_t(ReadLE(s, m_pos + 1, 4));
    const size_t at = m_pos + kHeader + 2 * size_t(m_indexInRecord);
    for (size_t i = 0; i < units; ++i)
        InsertLE(s, at, stored, 2);
    WriteLE(s, m_pos + 1, count + units, 4);
    m_indexInRecord += int32_t(units);
    m_index += int32_t(units);
    m_charCnt += int32_t(units);
    return true;
}

// Stops at the first unit that is refused; the units before it stay in the text.
bool Cursor::insertString(const UT_String& text)
{
    for (const char16_t unit : text)
        if (!insertCharacter(static_cast<unsigned short>(unit)))
            return false;
    return true;
}

// Deletes the character after the cursor, going past record ends and markers to find it. If there
// is none, the cursor ends behind the last character and the call fails.
bool Cursor::deleteChar()
{
    validate();
    std::vector<uint8_t>& s = bytes();
    for (;;) {
        const size_t len = recordSize(m_pos);
        if (!len) {
            goToLastChar();
            return false;
        }
        if (s[m_pos] == eTextData) {
            const uint32_t count = getCharCntInCurrentRecord();
            if (uint32_t(m_indexInRecord) < count) {
                const size_t at = m_pos + kHeader + 2 * size_t(m_indexInRecord);
                s.erase(s.begin() + std::ptrdiff_t(at), s.begin() + std::ptrdiff_t(at + 2));
                WriteLE(s, m_pos + 1, count - 1, 4);
                --m_charCnt;
                // The count has just been written as 0, so deleteDataRecord sees an empty record
                // and adjusts neither index nor total a second time.
                if (count == 1)
                    deleteDataRecord(true);
                // At a record start inside the text the cursor goes back behind the previous
                // character. For "ab", a marker and "cd", deleting at index 2 removes "c" and
                // returns to the end of "ab", with the format from before the marker.
                if (m_indexInRecord == 0 && m_index != 0)
                    place(m_index);
                return true;
            }
            m_indexInRecord = 0;
        } else {
            updateStateOnCurrentMarker();
        }
        m_pos += len;
    }
}

bool Cursor::deleteChars(int64_t n)
{
    validate();
    // The same result as deleting one character after the other, in one
    // pass: characters go, records they empty go, markers stay.
    std::vector<uint8_t>& s = bytes();
    // The result is built in a second buffer: bytes before the cursor's record as they are, then
    // the records from there on, shortened as needed.
    std::vector<uint8_t> out(s.begin(), s.begin() + std::ptrdiff_t(m_pos));
    out.reserve(s.size());
    TextCursor walker(*this);
    int64_t deleted = 0;
    // SIZE_MAX means no character has been deleted yet. Otherwise offset and format refer to the
    // last record in the new buffer that lost a character.
    size_t lastOffset = SIZE_MAX;
    TextCursorState lastState;
    size_t p = m_pos;
    while (p < s.size() && deleted < n) {
        const size_t len = recordSize(p);
        if (!len)
            break;
        if (s[p] != eTextData) {
            walker.m_pos = p;
            walker.updateStateOnCurrentMarker();
            out.insert(out.end(), s.begin() + std::ptrdiff_t(p), s.begin() + std::ptrdiff_t(p + len));
            p += len;
            continue;
        }
        const int64_t count = int64_t(ReadLE(s, p + 1, 4));
        // Only the cursor's own record can be entered part of the way; later records are taken
        // from their first character.
        const int64_t from = p == m_pos ? std::min<int64_t>(m_indexInRecord, count) : 0;
        const int64_t k = std::min(n - deleted, count - from);
        if (k > 0) {
            lastOffset = out.size();
            lastState = walker.m_state;
        }
        // A record that loses all its characters is left out, while one from which nothing is
        // taken is copied, even if it was empty before.
        if (k == 0 || k < count) {
            // Shifting the count by 8 leaves 0, the text tag, in the lowest byte, so one 5-byte
            // write makes the header: 3 becomes 00 03 00 00 00. With 6 units, the cursor at 2 and
            // 3 to delete, units 0, 1 and 5 remain.
            InsertLE(out, out.size(), uint64_t(count - k) << 8, kHeader);
            const auto chars = s.begin() + std::ptrdiff_t(p + kHeader);
            out.insert(out.end(), chars, chars + 2 * from);
            out.insert(out.end(), chars + 2 * (from + k), chars + 2 * count);
        }
        deleted += k;
        p += len;
    }
    out.insert(out.end(), s.begin() + std::ptrdiff_t(p), s.end());
    s = std::move(out);
    m_charCnt -= int32_t(deleted);
    // Offsets have shifted, so the cursor is placed by its index, which deleting forward does not
    // change.
    if (m_index != 0) {
        place(m_index);
    } else if (lastOffset != SIZE_MAX) {
        // At the start of the text the cursor follows the deletions forward.
        m_pos = lastOffset;
        m_state = lastState;
        m_indexInRecord = 0;
    }
    // Past the last character, the next deletion fails the way it would
    // one at a time.
    return deleted == n || deleteChar();
}

// Steps back one character and deletes the one now ahead. At the start of the text it fails
// without a change.
bool Cursor::backSpace()
{
    validate();
    if (m_index <= 0)
        return false;
    return backup(1) && deleteChar();
}

// Brings the cursor to a record boundary, where a marker can go in, without changing its index. It
// gives false when the cursor is not on a text record.
bool Cursor::breakUpDataRecord()
{
    if (!atTextRecord())
        return false;
    if (m_indexInRecord == 0)
        return true;
    std::vector<uint8_t>& s = bytes();
    const uint32_t count = getCharCntInCurrentRecord();
    // At the end of the record no split is needed; moving to the next record start is enough and
    // avoids an empty record.
    if (uint32_t(m_indexInRecord) >= count) {
        m_pos += recordSize(m_pos);
        m_indexInRecord = 0;
        return true;
    }
    if (s.size() + kHeader > kMaxStreamBytes)
        return false;
    // For a record of 5 units and the cursor at 2, a header with count 3 goes in behind the second
    // unit and the old header is set to 2. The total stays the same; the stream grows by 5 bytes.
    const size_t split = m_pos + kHeader + 2 * size_t(m_indexInRecord);
    InsertLE(s, split, uint64_t(count - uint32_t(m_indexInRecord)) << 8, kHeader);
    WriteLE(s, m_pos + 1, uint32_t(m_indexInRecord), 4);
    m_pos = split;
    m_indexInRecord = 0;
    return true;
}

// With passIt the marker takes effect and lies behind the cursor; without it the marker stays
// ahead and the format is unchanged. The cursor must be on a record boundary, since the bytes go
// in at m_pos.
bool Cursor::insertMarker(CharFormatToken_ tag, uint64_t payload, bool passIt)
{
    const size_t size = uiParamSize[tag];
    if (tag == eTextData || tag > kLastTag || bytes().size() + size > kMaxStreamBytes)
        return false;
    InsertLE(bytes(), m_pos, tag, 1);
    if (size > 1)
        InsertLE(bytes(), m_pos + 1, payload, size - 1);
    m_indexInRecord = 0;
    if (passIt) {
        updateStateOnCurrentMarker();
        m_pos += size;
    }
    return true;
}

bool Cursor::insertTag(CharFormatToken_ tag)
{
    return !IsValueTag(tag) && insertMarker(tag, 0, true);
}

// Each overload takes only the tags whose value has its argument type, and refuses the others
// before touching the stream.
bool Cursor::insertTag(CharFormatToken_ tag, int value)
{
    return tag == eKerning && insertMarker(tag, uint32_t(value), true);
}

bool Cursor::insertTag(CharFormatToken_ tag, unsigned value)
{
    return (tag == eSize || tag == eFont) && insertMarker(tag, value, true);
}

bool Cursor::insertTag(CharFormatToken_ tag, long long value)
{
    return tag == eFillColor && insertMarker(tag, uint64_t(value), true);
}

// Leaves the cursor between the two markers: text typed now gets the new format, and the marker
// ahead brings the old one back for what follows.
bool Cursor::toggleMarkerPair(CharFormatToken_ on, CharFormatToken_ off)
{
    return insertTag(on) && insertMarker(off, 0, false);
}

bool Cursor::toggleMarkerPair(CharFormatToken_ tag, int value, int old)
{
    return insertTag(tag, value) && insertMarker(tag, uint32_t(old), false);
}

bool Cursor::toggleMarkerPair(CharFormatToken_ tag, unsigned value, unsigned old)
{
    return insertTag(tag, value) && insertMarker(tag, old, false);
}

bool Cursor::toggleMarkerPair(CharFormatToken_ tag, long long value, long long old)
{
    return insertTag(tag, value) && insertMarker(tag, uint64_t(old), false);
}

// Puts raw bytes at the cursor and does not move it or touch index and count, as do the other raw
// inserts below. Keeping the records readable is up to the caller.
bool Cursor::insertUShort(unsigned short value)
{
    if (bytes().size() + 2 > kMaxStreamBytes)
        return false;
    InsertLE(bytes(), m_pos, value, 2);
    return true;
}

bool Cursor::insertUInt(uint32_t value)
{
    if (bytes().size() + 4 > kMaxStreamBytes)
        return false;
    InsertLE(bytes(), m_pos, value, 4);
    return true;
}

bool Cursor::insertInt(int32_t value)
{
    return insertUInt(uint32_t(value));
}

bool Cursor::insertInt64(int64_t value)
{
    if (bytes().size() + 8 > kMaxStreamBytes)
        return false;
    InsertLE(bytes(), m_pos, uint64_t(value), 8);
    return true;
}

// Replaces 4 bytes at an offset from the start of the stream, and only if all 4 exist.
bool Cursor::overwriteUInt(size_t offset, uint32_t value)
{
    if (bufferByteLeft(offset) < 4)
        return false;
    WriteLE(bytes(), offset, value, 4);
    return true;
}

// Erasing a marker needs no change to the state, which covers only what lies before the cursor.
// onlyEmpty matters for text records alone.
bool Cursor::deleteRecord(bool onlyEmpty)
{
    const size_t len = recordSize(m_pos);
    if (!len)
        return false;
    if (bytes()[m_pos] == eTextData)
        return deleteDataRecord(onlyEmpty);
    bytes().erase(bytes().begin() + std::ptrdiff_t(m_pos), bytes().begin() + std::ptrdiff_t(m_pos + len));
    return true;
}

bool Cursor::deleteDataRecord(bool onlyEmpty)
{
    if (!atTextRecord())
        return false;
    const uint32_t count = getCharCntInCurrentRecord();
    if (onlyEmpty && count != 0)
        return false;
    const size_t len = recordSize(m_pos);
    bytes().erase(bytes().begin() + std::ptrdiff_t(m_pos), bytes().begin() + std::ptrdiff_t(m_pos + len));
    m_charCnt -= int32_t(count);
    // Only the characters of this record that the cursor had passed leave the index. At index 7, 3
    // units into a record of 5, the index drops to 4 while the total drops by 5.
    m_index -= std::min<int32_t>(m_indexInRecord, int32_t(count));
    m_indexInRecord = 0;
    return true;
}

// Asking for the format already in force adds no markers, so repeated calls do not make the stream
// grow.
bool Cursor::setFlag(CharFormatToken_ on, CharFormatToken_ off, bool wanted, bool current)
{
    validate();
    if (wanted == current)
        return true;
    // Off a text record this gives false, but there a marker can go in without a split, so the
    // result is not tested.
    breakUpDataRecord();
    return wanted ? toggleMarkerPair(on, off) : toggleMarkerPair(off, on);
}

bool Cursor::setValue(CharFormatToken_ tag, uint64_t value)
{
    validate();
    // The old value is kept for the second marker. Going from size 12 to 20 inserts "size 20",
    // then the cursor, then "size 12".
    const uint64_t old = markerValue(tag);
    if (old == value)
        return true;
    breakUpDataRecord();
    return insertMarker(tag, value, true) && insertMarker(tag, old, false);
}

bool Cursor::setBold(bool on)
{
    return setFlag(eBoldOn, eBoldOff, on, m_state.m_bold);
}

bool Cursor::setItalic(bool on)
{
    return setFlag(eItalicOn, eItalicOff, on, m_state.m_italic);
}

bool Cursor::setKerning(bool on)
{
    return setFlag(eKerningOn, eKerningOff, on, m_state.m_kerningOn);
}

// In superscript text two pairs are nested: superscript off, subscript on, the cursor, subscript
// off, superscript on. The text that follows thus returns to superscript.
bool Cursor::setSubscript(bool on)
{
    validate();
    if (on == m_state.m_subscript)
        return true;
    breakUpDataRecord();
    if (!on)
        return toggleMarkerPair(eSubscriptOff, eSubscriptOn);
    if (m_state.m_superscript && !toggleMarkerPair(eSuperscriptOff, eSuperscriptOn))
        return false;
    return toggleMarkerPair(eSubscriptOn, eSubscriptOff);
}

bool Cursor::setSuperscript(bool on)
{
    validate();
    if (on == m_state.m_superscript)
        return true;
    breakUpDataRecord();
    if (!on)
        return toggleMarkerPair(eSuperscriptOff, eSuperscriptOn);
    if (m_state.m_subscript && !toggleMarkerPair(eSubscriptOff, eSubscriptOn))
        return false;
    return toggleMarkerPair(eSuperscriptOn, eSuperscriptOff);
}

// Sets the amount, while the bool overload switches kerning on or off. The argument type decides,
// so setKerning(1) sets an amount of 1.
bool Cursor::setKerning(int amount)
{
    return setValue(eKerning, uint32_t(amount));
}

bool Cursor::setSize(unsigned size)
{
    return setValue(eSize, size);
}

bool Cursor::setFont(unsigned font)
{
    return setValue(eFont, font);
}

bool Cursor::setFillColor(long long colour)
{
    return setValue(eFillColor, uint64_t(colour));
}

// ---------------------------------------------------------------------------
// Cursor: compaction and fonts

bool Cursor::afterPass(const TextCursor& before, bool changed)
{
    // Ends each clean-up pass. After a change the old offset means nothing, so the cursor is
    // placed by its index, which the passes leave valid as they take out no readable characters.
    // Otherwise the cursor is simply restored.
    if (changed) {
        const int32_t index = before.m_index;
        assessCharCnt();
        reset(false);
        m_positioned = true;
        place(index);
    } else {
        *this = before;
    }
    return changed;
}

bool Cursor::removeEmptyRecords()
{
    const TextCursor before(*this);
    bool changed = cutAtBadRecord();
    std::vector<uint8_t>& s = bytes();
    std::vector<std::pair<size_t, size_t>> empty;
    for (size_t p = 0; p < s.size();) {
        const size_t len = recordSize(p);
        if (!len)
            break;
        // A text record as long as its header alone has a count of 0.
        if (s[p] == eTextData && len == kHeader)
            empty.emplace_back(p, len);
        p += len;
    }
    // EraseRanges stands on the left of ||, so it still runs when the cut has already set changed.
    changed = EraseRanges(s, empty) > 0 || changed;
    return afterPass(before, changed);
}

bool Cursor::removeFormatPastLastCharacter()
{
    const TextCursor before(*this);
    bool changed = cutAtBadRecord();
    std::vector<uint8_t>& s = bytes();
    size_t lastEnd = 0;
    bool anyText = false;
    for (size_t p = 0; p < s.size();) {
        const size_t len = recordSize(p);
        if (!len)
            break;
        if (s[p] == eTextData) {
            anyText = true;
            lastEnd = p + len;
        }
        p += len;
    }
    // Without any text record the markers stay, since there is no last character for them to lie
    // behind.
    if (anyText && lastEnd < s.size()) {
        s.resize(lastEnd);
        changed = true;
    }
    return afterPass(before, changed);
}

// Works on one run of markers at a time, meaning those between two text records, and compares the
// format before the run with the format after it. From size 10, the run "size 12, size 20, bold
// on, bold off" in plain text shrinks to "size 20".
bool Cursor::removeUselessFormatTags()
{
    const TextCursor before(*this);
    const std::vector<uint8_t>& s = bytes();
    std::vector<uint8_t> out;
    out.reserve(s.size());
    TextCursor walker(*this);
    walker.reset(false);
    State runStart; // the format before the current run of markers
    size_t runBegin = 0;
    bool changed = false;
    while (walker.m_pos < s.size()) {
        const size_t len = walker.recordSize(walker.m_pos);
        if (!len) {
            // Only reached on a stream the earlier passes did not cut:
            // everything from here on is kept as it is.
            out.insert(out.end(), s.begin() + std::ptrdiff_t(runBegin), s.end());
            runBegin = s.size();
            // The rest has been copied already, so runBegin is at the end and the copy after the
            // loop adds nothing.
            break;
        }
        if (s[walker.m_pos] != eTextData) {
            walker.updateStateOnCurrentMarker();
            walker.m_pos += len;
            continue;
        }
        // The markers in [runBegin, m_pos) lead from runStart to the format
        // of this record: keep, per attribute that changes, the first marker
        // that gives the new value.
        const State& target = walker.m_state;
        bool keptFor[kAttributes] = {};
        std::vector<std::pair<size_t, size_t>> kept;
        // Stepping by the table alone is enough: the run holds only markers, each already found
        // complete by recordSize.
        for (size_t p = runBegin; p < walker.m_pos; p += uiParamSize[s[p]]) {
            const uint8_t tag = s[p];
            const int attribute = AttributeOf(tag);
            if (SameAttribute(runStart, target, attribute) || keptFor[attribute])
                continue;
            bool gives = false;
            // Script tags can touch two flags, so each is judged against the script at both ends
            // of the run. From subscript to none by way of "superscript on, superscript off",
            // neither marker does the job alone; nothing is chosen and both stay.
            if (IsScriptTag(tag)) {
                const int want = ScriptOf(target);
                gives = (tag == eSubscriptOn && want == 1) || (tag == eSuperscriptOn && want == 2)
                    || (tag == eSubscriptOff && want == 0 && runStart.m_subscript)
                    || (tag == eSuperscriptOff && want == 0 && runStart.m_superscript);
            } else {
                // Starts from the target and applies just this marker: if the attribute still
                // matches, the marker gives the wanted value by itself.
                State given = target;
                if (IsValueTag(tag)) {
                    TextCursor probe(walker);
                    probe.m_pos = p;
                    probe.updateStateOnCurrentMarker();
                    given = probe.m_state;
                } else {
                    ApplyFlagTag(given, tag);
                }
                gives = SameAttribute(given, target, attribute);
            }
            if (gives) {
                keptFor[attribute] = true;
                kept.emplace_back(p, uiParamSize[tag]);
            }
        }
        // A script change the run cannot give with one marker keeps its
        // script markers as they are, so that the text still shows the same.
        const bool keepAllScript = !SameAttribute(runStart, target, 7) && !keptFor[7];
        size_t keptBytes = 0;
        // kept is in stream order, so one index moving along with p finds the chosen markers. The
        // index advances only after keep has been worked out.
        for (size_t p = runBegin, k = 0; p < walker.m_pos; p += uiParamSize[s[p]]) {
            const bool keep = (k < kept.size() && kept[k].first == p) || (keepAllScript && IsScriptTag(s[p]));
            if (k < kept.size() && kept[k].first == p)
                ++k;
            if (keep) {
                out.insert(out.end(), s.begin() + std::ptrdiff_t(p), s.begin() + std::ptrdiff_t(p + uiParamSize[s[p]]));
                keptBytes += uiParamSize[s[p]];
            }
        }
        // The kept markers are copies in their old order, so an equal byte count means that
        // nothing in the run was dropped.
        changed = changed || keptBytes != walker.m_pos - runBegin;
        out.insert(out.end(), s.begin() + std::ptrdiff_t(walker.m_pos), s.begin() + std::ptrdiff_t(walker.m_pos + len));
        walker.m_pos += len;
        runBegin = walker.m_pos;
        runStart = walker.m_state;
    }
    // Markers behind the last text record are copied unchanged, as no text follows to give them a
    // target format.
    out.insert(out.end(), s.begin() + std::ptrdiff_t(runBegin), s.end());
    if (changed)
        bytes() = std::move(out);
    return afterPass(before, changed);
}

// Empty records go first because the other passes treat them as text: a trailing "bold on"
// followed by an empty record would otherwise stay. Each pass stands on the left of || so that it
// runs whatever the earlier ones found.
bool Cursor::cleanUp()
{
    bool changed = removeEmptyRecords();
    changed = removeFormatPastLastCharacter() || changed;
    changed = removeUselessFormatTags() || changed;
    return changed;
}

// Reports the fonts in force at text records; a font marker with no text after it is not included.
// The set is added to, not cleared.
void Cursor::getUsedFonts(std::set<unsigned>& fonts) const
{
    walkRecords([&fonts](const TextCursorState& state, const uint8_t*, uint32_t) { fonts.insert(state.m_fontId); });
}

// Calls visit with the format, the raw little-endian units and their count, which can be 0. The
// pointer goes into the stream, so the visitor must not keep it across an edit. Damage after the
// first text record ends the walk early but still gives true.
bool Cursor::walkRecords(
    const std::function<void(const TextCursorState& state, const uint8_t* chars, uint32_t count)>& visit) const
{
    TextCursor walker(*this);
    if (!walker.place(0, false))
        return false;
    const std::vector<uint8_t>& s = bytes();
    while (walker.m_pos < s.size()) {
        const size_t len = walker.recordSize(walker.m_pos);
        if (!len)
            break;
        if (s[walker.m_pos] == eTextData)
            visit(walker.m_state, s.data() + walker.m_pos + kHeader, uint32_t((len - kHeader) / 2));
        else
            walker.updateStateOnCurrentMarker();
        walker.m_pos += len;
    }
    return true;
}

void Cursor::swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing)
{
    validate();
    const int32_t index = m_index;
    // Text before any font marker is in font 0, which is renumbered too.
    m_pos = 0;
    // With an explicit marker in front, the loop below renumbers the leading text like the rest.
    if (!insertMarker(eFont, 0, false))
        return;
    std::vector<uint8_t>& s = bytes();
    for (size_t p = 0; p < s.size();) {
        const size_t len = recordSize(p);
        if (!len)
            break;
        if (s[p] == eFont) {
            // With the conversion {0 to 4, 2 to 7}, the leading marker becomes 4, a marker for
            // font 2 becomes 7, and one for font 5 becomes 0 and is logged. With a missing map
            // each unknown font is logged once; without one, at each marker.
            const unsigned old = unsigned(ReadLE(s, p + 1, 4));
            const auto found = conversion.find(old);
            unsigned renumbered = 0;
            if (found != conversion.end()) {
                renumbered = found->second;
            } else if (!missing || !missing->count(old)) {
                qCWarning(lcTextStream, "Font %d in textLayer not found in font conversion map\n", int(old));
                if (missing)
                    (*missing)[old] = 0;
            }
            // Old and new number have the same width, so the walk goes on with the length it
            // already has.
            WriteLE(s, p + 1, renumbered, 4);
        }
        p += len;
    }
    // The inserted marker has moved the offsets, and the font in the state may have a new number,
    // so both are rebuilt by walking from the start.
    reset(false);
    m_positioned = true;
    place(index);
}

// ---------------------------------------------------------------------------
// Cursor: record

void Cursor::Store(CPersistentStore& store) const
{
    const std::vector<uint8_t>& s = bytes();
    store << static_cast<int32_t>(s.size());
    if (!s.empty())
        store.StoreBuffer(s.data(), static_cast<uint32_t>(s.size()));
    // The order and types of these fields are the stored format, and Load reads them in the same
    // sequence; a change here needs the same change there.
    store << static_cast<uint32_t>(m_pos) << m_charCnt << m_index << m_indexInRecord << m_positioned << m_state.m_bold
          << m_state.m_italic << m_state.m_kerningOn << m_state.m_subscript << m_state.m_superscript
          << m_state.m_kerning << static_cast<long long>(m_state.m_fillColor) << m_state.m_fontId << m_state.m_size;
}

// Reads everything into locals and assigns the members only at the end, so a read that throws
// leaves the cursor and its stream as they were.
void Cursor::Load(CPersistentStore& store)
{
    int32_t length = 0;
    store >> length;
    if (length < 0)
        store.ThrowUnexpectedData();
    // Asked before the buffer is allocated, since the length comes from the stored data.
    store.RequireRemaining(uint64_t(length));
    std::vector<uint8_t> s(static_cast<size_t>(length));
    if (length > 0)
        store.LoadBuffer(s.data(), static_cast<uint32_t>(length));
    uint32_t offset = 0;
    long long fill = 0;
    TextCursorState state;
    int32_t charCnt = 0, index = 0, inRecord = 0;
    bool positioned = false;
    store >> offset >> charCnt >> index >> inRecord >> positioned >> state.m_bold >> state.m_italic >> state.m_kerningOn
        >> state.m_subscript >> state.m_superscript >> state.m_kerning >> fill >> state.m_fontId >> state.m_size;
    state.m_fillColor = fill;
    bytes() = std::move(s);
    m_pos = offset;
    m_state = state;
    m_charCnt = charCnt;
    m_index = index;
    m_indexInRecord = inRecord;
    m_positioned = positioned;
    // The record's cursor is trusted only when it agrees with its stream;
    // otherwise the next move places it again by its index.
    if (m_positioned && !consistentWithStream())
        m_positioned = false;
}

// ---------------------------------------------------------------------------
// Selection

Selection::TextSelection(TextStream& stream)
    : TextCursor(stream)
{ }

// The base assignment can also copy the stream's content when the two selections work on different
// streams.
Selection& Selection::operator=(const TextSelection& other)
{
    TextCursor::operator=(other);
    m_anchor = other.m_anchor;
    m_count = other.m_count;
    return *this;
}

// Sets the anchor to the cursor's index and lengthens the selection by one unless it already
// reaches the end. The cursor does not move.
void Selection::incrementSelection()
{
    validate();
    m_anchor = m_index;
    if (int64_t(m_anchor) + m_count < m_charCnt)
        ++m_count;
}

void Selection::selectToLastChar()
{
    validate();
    m_anchor = m_index;
    m_count = m_charCnt - m_index;
}

// With a selection, this drops it and goes to its far end instead of stepping one character.
// m_count may be negative, for a range that lies before the anchor: anchor 7 and count -3 cover 4
// to 7, so this goes to 7 and goToPrevChar to 4.
bool Selection::goToNextChar()
{
    if (m_count == 0)
        return TextCursor::goToNextChar();
    const int64_t end = int64_t(m_anchor) + std::max(m_count, 0);
    m_count = 0;
    return setCursor(int(std::clamp<int64_t>(end, 0, INT32_MAX)));
}

bool Selection::goToPrevChar()
{
    if (m_count == 0)
        return TextCursor::goToPrevChar();
    const int64_t start = int64_t(m_anchor) + std::min(m_count, 0);
    m_count = 0;
    return setCursor(int(std::clamp<int64_t>(start, 0, INT32_MAX)));
}

// Always deletes forward from the lower end, whichever way the selection runs. The selection is
// cleared before the deletion; a range starting below 0 is refused with the selection kept.
bool Selection::deleteSelection()
{
    const int64_t start = int64_t(m_anchor) + std::min(m_count, 0);
    if (start < 0)
        return false;
    const int64_t n = std::abs(int64_t(m_count));
    m_count = 0;
    if (!setCursor(int(std::min<int64_t>(start, INT32_MAX))))
        return false;
    return deleteChars(n);
}

bool Selection::backSpace()
{
    return m_count == 0 ? TextCursor::backSpace() : deleteSelection();
}

bool Selection::deleteChar()
{
    return m_count == 0 ? TextCursor::deleteChar() : deleteSelection();
}

// Typing replaces the selection. If that cannot be deleted, nothing is inserted.
bool Selection::insertCharacter(unsigned short ch)
{
    if (m_count != 0 && !deleteSelection())
        return false;
    return TextCursor::insertCharacter(ch);
}

bool Selection::insertString(const UT_String& text)
{
    if (m_count != 0 && !deleteSelection())
        return false;
    return TextCursor::insertString(text);
}

// Limits the range to the text instead of failing, and reads through a copy so that the cursor
// stays put.
UT_String Selection::getSelectedText() const
{
    UT_String text;
    if (m_count == 0)
        return text;
    TextCursor walker(*this);
    walker.assessCharCnt();
    const int64_t start = std::max<int64_t>(int64_t(m_anchor) + std::min(m_count, 0), 0);
    const int64_t end = std::min<int64_t>(int64_t(m_anchor) + std::max(m_count, 0), walker.m_charCnt);
    if (start >= end || !walker.place(start, false) || walker.m_index != start)
        return text;
    const std::vector<uint8_t>& s = bytes();
    int64_t left = end - start;
    while (left > 0 && walker.m_pos < s.size()) {
        const size_t len = walker.recordSize(walker.m_pos);
        if (!len)
            break;
        if (s[walker.m_pos] == eTextData) {
            const uint32_t count = walker.getCharCntInCurrentRecord();
            // When place stopped at the end of a record the loop body does not run for it, and
            // reading starts in the next text record.
            for (uint32_t i = uint32_t(walker.m_indexInRecord); i < count && left > 0; ++i, --left)
                text.push_back(char16_t(ReadLE(s, walker.m_pos + kHeader + 2 * size_t(i), 2)));
        }
        walker.m_indexInRecord = 0;
        walker.m_pos += len;
    }
    return text;
}

// Gives the range one value for one attribute. Making characters 1 to 3 of "abcdef" bold gives
// "a", bold on, "bcd", bold off, "ef". The end is handled before the start, because the format to
// bring back there must be read while the range is still unchanged.
bool Selection::formatRange(CharFormatToken_ tag, CharFormatToken_ off, bool flagForm, uint64_t value)
{
    validate();
    const int64_t start = int64_t(m_anchor) + std::min(m_count, 0);
    int64_t n = std::abs(int64_t(m_count));
    // A range that leaves the text fails before anything changes.
    if (start < 0 || start + n > m_charCnt)
        return false;
    // Subscript and superscript exclude each other: a script marker inside
    // or after the range can undo the other one.
    const bool script = flagForm && IsScriptTag(tag);
    const bool scriptOn = tag == eSubscriptOn || tag == eSuperscriptOn;
    // After the range, the format found there comes back.
    if (!place(start + n))
        return false;
    // If the text behind the range already has the requested format, no marker is needed there.
    if (!stateHas(tag, value)) {
        const uint64_t found = flagForm ? 0 : markerValue(tag);
        uint8_t restore = flagForm ? off : tag;
        // A script that was on behind the range is restored by its own "on" tag, which also clears
        // the other. Subscript laid over superscript text therefore ends with superscript on, not
        // with subscript off.
        if (script && m_state.m_subscript)
            restore = eSubscriptOn;
        else if (script && m_state.m_superscript)
            restore = eSuperscriptOn;
        if (!breakUpDataRecord() || !insertMarker(Token(restore), found, true))
            return false;
    }
    if (!place(start))
        return false;
    if (!stateHas(tag, value) && (!breakUpDataRecord() || !insertMarker(tag, value, true)))
        return false;
    // Inside the range, markers of the same attribute have no effect left.
    // They are taken out together once the walk is done, so that a range
    // of many markers costs one pass over the stream.
    std::vector<uint8_t>& s = bytes();
    std::vector<std::pair<size_t, size_t>> dropped;
    while (n > 0) {
        const size_t len = recordSize(m_pos);
        if (!len)
            return false;
        const uint8_t t = s[m_pos];
        if (t == eTextData) {
            const int64_t left = std::max<int64_t>(int64_t(getCharCntInCurrentRecord()) - m_indexInRecord, 0);
            // Stops at the end of the last selected record, so the restoring marker behind it is
            // not applied to the state.
            if (left >= n) {
                m_indexInRecord += int32_t(n);
                m_index += int32_t(n);
                break;
            }
            m_index += int32_t(left);
            n -= left;
            m_indexInRecord = 0;
        } else if (script && IsScriptTag(t)) {
            // Turning one script on leaves no other script inside the range;
            // turning one off leaves the other where it was.
            if (scriptOn || t == tag) {
                dropped.emplace_back(m_pos, len);
            } else {
                // When subscript is turned off, a "subscript on" inside the range had also ended
                // any superscript. Turning it into "superscript off" keeps that effect without the
                // subscript; both are one byte, so no offset moves.
                if (t == off)
                    s[m_pos] = tag == eSubscriptOff ? eSuperscriptOff : eSubscriptOff;
                updateStateOnCurrentMarker();
            }
        } else if (t == tag || (flagForm && t == off)) {
            dropped.emplace_back(m_pos, len);
        } else {
            updateStateOnCurrentMarker();
        }
        m_pos += len;
    }
    // The walk used offsets from before the erasure, and the dropped markers all lie before the
    // cursor, so taking away the erased bytes puts it back on the same record.
    m_pos -= EraseRanges(s, dropped);
    // The characters just passed have the requested format.
    if (flagForm)
        ApplyFlagTag(m_state, tag);
    else
        setStateValue(tag, value);
    return true;
}

namespace {

// Accepts each pair in both orders, because turning a flag off passes the "off" tag first. A mixed
// pair such as bold on with italic off is refused.
bool FlagPairAccepted(Token on, Token off)
{
    using L = GR_TextLayer;
    const std::pair<Token, Token> pairs[] = {{L::eBoldOn, L::eBoldOff}, {L::eItalicOn, L::eItalicOff},
        {L::eSubscriptOn, L::eSubscriptOff}, {L::eSuperscriptOn, L::eSuperscriptOff}, {L::eKerningOn, L::eKerningOff}};
    for (const auto& [a, b] : pairs)
        if ((on == a && off == b) || (on == b && off == a))
            return true;
    return false;
}

} // namespace

bool Selection::toggleMarkerPair(CharFormatToken_ on, CharFormatToken_ off)
{
    return FlagPairAccepted(on, off) && formatRange(on, off, true, 0);
}

bool Selection::toggleMarkerPair(CharFormatToken_ tag, int value)
{
    return tag == eKerning && formatRange(tag, tag, false, uint32_t(value));
}

// Size and font share the unsigned overload; as the tag is its own counterpart, it is passed for
// both ends and the old value comes from the stream.
bool Selection::toggleMarkerPair(CharFormatToken_ tag, unsigned value)
{
    return (tag == eSize || tag == eFont) && formatRange(tag, tag, false, value);
}

bool Selection::toggleMarkerPair(CharFormatToken_ tag, long long value)
{
    return tag == eFillColor && formatRange(tag, tag, false, uint64_t(value));
}

// Without a selection this places a marker pair at the cursor for text typed next; with one it
// reformats the selected characters. The setters below follow the same split.
bool Selection::setBold(bool on)
{
    if (m_count == 0)
        return TextCursor::setBold(on);
    return on ? toggleMarkerPair(eBoldOn, eBoldOff) : toggleMarkerPair(eBoldOff, eBoldOn);
}

bool Selection::setItalic(bool on)
{
    if (m_count == 0)
        return TextCursor::setItalic(on);
    return on ? toggleMarkerPair(eItalicOn, eItalicOff) : toggleMarkerPair(eItalicOff, eItalicOn);
}

bool Selection::setSubscript(bool on)
{
    if (m_count == 0)
        return TextCursor::setSubscript(on);
    return on ? toggleMarkerPair(eSubscriptOn, eSubscriptOff) : toggleMarkerPair(eSubscriptOff, eSubscriptOn);
}

bool Selection::setSuperscript(bool on)
{
    if (m_count == 0)
        return TextCursor::setSuperscript(on);
    return on ? toggleMarkerPair(eSuperscriptOn, eSuperscriptOff) : toggleMarkerPair(eSuperscriptOff, eSuperscriptOn);
}

bool Selection::setKerning(bool on)
{
    if (m_count == 0)
        return TextCursor::setKerning(on);
    return on ? toggleMarkerPair(eKerningOn, eKerningOff) : toggleMarkerPair(eKerningOff, eKerningOn);
}

bool Selection::setKerning(int amount)
{
    return m_count == 0 ? TextCursor::setKerning(amount) : toggleMarkerPair(eKerning, amount);
}

bool Selection::setSize(unsigned size)
{
    return m_count == 0 ? TextCursor::setSize(size) : toggleMarkerPair(eSize, size);
}

bool Selection::setFont(unsigned font)
{
    return m_count == 0 ? TextCursor::setFont(font) : toggleMarkerPair(eFont, font);
}

bool Selection::setFillColor(long long colour)
{
    return m_count == 0 ? TextCursor::setFillColor(colour) : toggleMarkerPair(eFillColor, colour);
}

// Anchor and count follow the cursor's own fields, and Load depends on that order.
void Selection::Store(CPersistentStore& store) const
{
    TextCursor::Store(store);
    store << m_anchor << m_count;
}

void Selection::Load(CPersistentStore& store)
{
    TextCursor::Load(store);
    int32_t anchor = 0, count = 0;
    store >> anchor >> count;
    // Taken as stored. The range is compared with the text when it is used: formatRange refuses
    // one that leaves the text, and getSelectedText cuts it to fit.
    m_anchor = anchor;
    m_count = count;
}
