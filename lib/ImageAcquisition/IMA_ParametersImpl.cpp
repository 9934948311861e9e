/*
 * Stores named parameters as variants in one map, with binary blocks in a separate list keyed by
 * name and index. The typed setters convert their argument and go through setValue(), and the
 * getters for numbers, text and pairs read back through value(), so the indexing rules live in
 * those two. save() flattens the value map, without the blocks, behind an 8-byte length, and
 * load() rebuilds it through a bounded reader instead of the toolkit's own. Text and saved bytes
 * are returned as pointers into members, so a later call on the same object can invalidate them.
 */
#include "IMA_ParametersImpl.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

IMA_ParametersImpl_MemoryBlockData::IMA_ParametersImpl_MemoryBlockData(uint64_t size)
    : m_size(size)
{
    // Drivers fill the bytes themselves; a size the system cannot give
    // leaves the block without bytes rather than throwing into a driver.
    if (size <= std::numeric_limits<std::size_t>::max())
        m_data = std::malloc(size ? std::size_t(size) : 1);
    // A block of size 0 still asks for one byte, so no bytes here means that the allocation failed
    // or was not tried. The size then drops to 0 to keep data() and size() in agreement.
    if (!m_data)
        m_size = 0;
}

IMA_ParametersImpl_MemoryBlockData::~IMA_ParametersImpl_MemoryBlockData()
{
    std::free(m_data);
}

namespace {

// A missing name becomes a null string, which compares equal to an empty one, so both address the
// same entry.
QString imaParamsName(const char* name)
{
    return name ? QString::fromUtf8(name) : QString();
}

// Reads the data-stream encoding of the variants a parameter set holds,
// inside the given bytes only. Every count is checked against the bytes
// left before anything is reserved, and nesting is limited, so hostile
// driver bytes cost at most a small multiple of their own size.
class IMA_ParamsReader
{
public:
    IMA_ParamsReader(const uchar* begin, const uchar* end)
        : m_pos(begin)
        , m_end(end)
    { }

    // Reads one variant: a 4-byte type, a null flag, then the payload the type calls for. Lists
    // and maps call this again with depth + 1. On failure the position stays where reading
    // stopped, so the caller has to give up the whole buffer.
    bool readVariant(int depth, QVariant& out)
    {
        quint32 type = 0;
        quint8 isNull = 0;
        // The null flag has to be consumed to reach the payload, but it does not affect the
        // result: the value is rebuilt from the payload alone.
        if (!readU32(type) || !readU8(isNull))
            return false;
        switch (type) {
        case QMetaType::UnknownType:
            out = QVariant();
            return true;
        case QMetaType::Bool: {
            quint8 v = 0;
            if (!readU8(v))
                return false;
            out = QVariant(v != 0);
            return true;
        }
        case QMetaType::Int: {
            quint32 v = 0;
            if (!readU32(v))
                return false;
            // The same 32 bits are taken as signed: 0xffffffff becomes -1.
            out = QVariant(qint32(v));
            return true;
        }
        case QMetaType::UInt: {
            quint32 v = 0;
            if (!readU32(v))
                return false;
            out = QVariant(v);
            return true;
        }
        case QMetaType::LongLong: {
            quint64 v = 0;
            if (!readU64(v))
                return false;
            out = QVariant(qlonglong(v));
            return true;
        }
        case QMetaType::ULongLong: {
            quint64 v = 0;
            if (!readU64(v))
                return false;
            out = QVariant(qulonglong(v));
            return true;
        }
        case QMetaType::Double: {
            quint64 v = 0;
            if (!readU64(v))
                return false;
            double d = 0;
            // The 8 bytes are the bit pattern of the double, so they are copied and not converted
            // as a number.
            std::memcpy(&d, &v, sizeof d);
            out = QVariant(d);
            return true;
        }
        case QMetaType::QString: {
            QString s;
            if (!readString(s))
                return false;
            out = QVariant(s);
            return true;
        }
        case QMetaType::QByteArray: {
            QByteArray bytes;
            if (!readBytes(bytes))
                return false;
            out = QVariant(bytes);
            return true;
        }
        case QMetaType::QStringList: {
            quint32 count = 0;
            // A string takes at least its 4-byte length, so with 12 bytes left a count above 3 is
            // refused before reserve() sees it. The check divides the bytes left, as multiplying
            // the count could overflow.
            if (!readCount(count, 4))
                return false;
            QStringList list;
            list.reserve(qsizetype(count));
            for (quint32 i = 0; i < count; ++i) {
                QString s;
                if (!readString(s))
                    return false;
                list.append(s);
            }
            out = QVariant(list);
            return true;
        }
        case QMetaType::QVariantList: {
            quint32 count = 0;
            // An element takes at least 5 bytes: 4 for its type and 1 for the null flag.
            // Containers are read at depths 0 to 31; one at depth 32 fails the whole read, which
            // bounds the recursion.
            if (depth >= kMaxDepth || !readCount(count, 5))
                return false;
            QVariantList list;
            list.reserve(qsizetype(count));
            for (quint32 i = 0; i < count; ++i) {
                QVariant element;
                if (!readVariant(depth + 1, element))
                    return false;
                list.append(element);
            }
            out = QVariant(list);
            return true;
        }
        case QMetaType::QVariantMap: {
            quint32 count = 0;
            // An entry takes at least 9 bytes: a 4-byte key length and the 5 bytes of the smallest
            // variant.
            if (depth >= kMaxDepth || !readCount(count, 9))
                return false;
            QVariantMap map;
            for (quint32 i = 0; i < count; ++i) {
                QString key;
                QVariant element;
                if (!readString(key) || !readVariant(depth + 1, element))
                    return false;
                // If a key occurs twice, the later entry replaces the earlier one.
                map.insert(key, element);
            }
            out = QVariant(map);
            return true;
        }
        default:
            // Nothing a parameter set stores: refusing it keeps the toolkit's
            // readers of other types (images, regions...) away from driver bytes.
            return false;
        }
    }

private:
    static constexpr int kMaxDepth = 32;

    // Every read checks this before it advances, so m_pos never passes m_end and the difference
    // cannot turn into a huge unsigned number.
    std::size_t left() const { return std::size_t(m_end - m_pos); }

    bool readU8(quint8& v)
    {
        if (left() < 1)
            return false;
        v = *m_pos++;
        return true;
    }

    bool readU32(quint32& v)
    {
        if (left() < 4)
            return false;
        v = qFromBigEndian<quint32>(m_pos);
        m_pos += 4;
        return true;
    }

    bool readU64(quint64& v)
    {
        if (left() < 8)
            return false;
        v = qFromBigEndian<quint64>(m_pos);
        m_pos += 8;
        return true;
    }

    // A count of elements each taking at least minBytes.
    bool readCount(quint32& count, std::size_t minBytes) { return readU32(count) && count <= left() / minBytes; }

    bool readString(QString& s)
    {
        quint32 bytes = 0;
        if (!readU32(bytes))
            return false;
        // This length marks a null string and carries no bytes. It must be tested before the
        // checks below, which would refuse it as an odd length.
        if (bytes == 0xffffffffu) {
            s = QString();
            return true;
        }
        // The length counts bytes, and each UTF-16 unit takes two: 6 bytes give 3 units, while 5
        // cannot be text.
        if ((bytes & 1u) || bytes > left())
            return false;
        s.resize(qsizetype(bytes / 2));
        for (quint32 i = 0; i < bytes / 2; ++i)
            s[qsizetype(i)] = QChar(qFromBigEndian<quint16>(m_pos + 2 * i));
        m_pos += bytes;
        return true;
    }

    bool readBytes(QByteArray& out)
    {
        quint32 bytes = 0;
        if (!readU32(bytes))
            return false;
        if (bytes == 0xffffffffu) {
            out = QByteArray();
            return true;
        }
        if (bytes > left())
            return false;
        // This constructor copies, so the result does not depend on the input buffer staying
        // alive.
        out = QByteArray(reinterpret_cast<const char*>(m_pos), qsizetype(bytes));
        m_pos += bytes;
        return true;
    }

    const uchar* m_pos;
    const uchar* m_end;
};

// A scalar exists at index 0 only. For a variant list the index picks the element, whose kind is
// then asked at index 0: with the list (5, 2.5), index 1 gives KindDouble and index 2 gives
// KindNone.
unsigned imaParamsKind(const QVariant& v, unsigned index)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return index == 0 ? IMA_Parameters::KindInteger : IMA_Parameters::KindNone;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return index == 0 ? IMA_Parameters::KindUInteger : IMA_Parameters::KindNone;
    case QMetaType::Double:
        return index == 0 ? IMA_Parameters::KindDouble : IMA_Parameters::KindNone;
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        return index < unsigned(list.size()) ? imaParamsKind(list.at(qsizetype(index)), 0) : IMA_Parameters::KindNone;
    }
    case QMetaType::QStringList:
        return index < unsigned(v.toStringList().size()) ? IMA_Parameters::KindString : IMA_Parameters::KindNone;
    default:
        return IMA_Parameters::KindNone;
    }
}

// Drivers expect a fraction dropped, not rounded (2.5 reads as 2), and a
// value out of range reads as 0 rather than as an undefined cast.
template <class Int> bool imaParamsTruncated(const QVariant& v, Int& out)
{
    // False sends the caller on to the variant's ordinary conversion, which suits integers and
    // text but would round a double.
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        return false;
    const double d = std::trunc(v.toDouble());
    out = 0;
    // The limits as doubles are powers of two, exact: max() is one past.
    if (std::isfinite(d) && d >= double(std::numeric_limits<Int>::min()) && d < double(std::numeric_limits<Int>::max()))
        out = Int(d);
    // True even when the value was out of range or not finite: out is then 0, and the caller must
    // return that without trying another conversion.
    return true;
}

} // namespace

// Applies the index rule shared by the getters: lists are indexed, and anything else counts as a
// single value at index 0. With 7 stored, index 0 gives 7 and index 1 an invalid variant.
QVariant IMA_ParametersImpl::value(const QString& name, unsigned index) const
{
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return QVariant();
    const QVariant& v = *it;
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        return index < unsigned(list.size()) ? list.at(qsizetype(index)) : QVariant();
    }
    if (v.typeId() == QMetaType::QStringList) {
        const QStringList list = v.toStringList();
        return index < unsigned(list.size()) ? QVariant(list.at(qsizetype(index))) : QVariant();
    }
    return index == 0 ? v : QVariant();
}

// Writes one element, changing the entry's form when needed. An index past the end of a list
// appends and leaves no gap: writing index 5 of a two-element list puts the value at index 2. A
// null value never creates an entry or lengthens a list, but it does overwrite an existing
// element.
void IMA_ParametersImpl::setValue(const QString& name, const QVariant& value, unsigned index)
{
    auto it = m_values.find(name);
    if (it == m_values.end() && value.isNull())
        return;
    if (it != m_values.end()) {
        QVariant& current = *it;
        // A second element turns a scalar into a list: with 7 stored, writing 9 at index 1 gives
        // (7, 9). A null entry is not kept as a first element; the new value simply replaces it.
        if (index > 0 && !current.isNull() && current.typeId() != QMetaType::QVariantList
            && current.typeId() != QMetaType::QStringList)
            current = QVariant(QVariantList {current});
        if (current.typeId() == QMetaType::QVariantList) {
            QVariantList list = current.toList();
            if (index < unsigned(list.size()))
                list[qsizetype(index)] = value;
            else if (!value.isNull())
                list.append(value);
            current = QVariant(list);
            return;
        }
        if (current.typeId() == QMetaType::QStringList) {
            QStringList list = current.toStringList();
            // A string list stays one, so other values are stored as their text: the integer 7
            // becomes "7", which getInteger() still reads as 7.
            if (index < unsigned(list.size()))
                list[qsizetype(index)] = value.toString();
            else if (!value.isNull())
                list.append(value.toString());
            current = QVariant(list);
            return;
        }
        current = value;
        return;
    }
    // The first value of a name is stored as given, whatever the index, and is read back at index
    // 0. A list passed here is kept whole, which naming() relies on.
    m_values.insert(name, value);
}

unsigned IMA_ParametersImpl::parameterType(const char* name, unsigned index) const
{
    const auto it = m_values.constFind(imaParamsName(name));
    return it == m_values.constEnd() ? KindNone : imaParamsKind(*it, index);
}

long long IMA_ParametersImpl::getInteger(const char* name, unsigned index) const
{
    const QVariant stored = value(imaParamsName(name), index);
    long long truncated = 0;
    if (imaParamsTruncated(stored, truncated))
        return truncated;
    bool ok = false;
    // Text goes through here as well: "12" reads as 12, and text that is not a number clears ok
    // and reads as 0.
    const long long v = stored.toLongLong(&ok);
    return ok ? v : 0;
}

unsigned long long IMA_ParametersImpl::getUInteger(const char* name, unsigned index) const
{
    const QVariant stored = value(imaParamsName(name), index);
    unsigned long long truncated = 0;
    if (imaParamsTruncated(stored, truncated))
        return truncated;
    bool ok = false;
    const unsigned long long v = stored.toULongLong(&ok);
    return ok ? v : 0;
}

double IMA_ParametersImpl::getDouble(const char* name, unsigned index) const
{
    bool ok = false;
    const double v = value(imaParamsName(name), index).toDouble(&ok);
    return ok ? v : 0.0;
}

const char* IMA_ParametersImpl::getString(const char* name, unsigned index)
{
    const QVariant v = value(imaParamsName(name), index);
    if (!v.isValid() || !v.canConvert<QString>())
        return nullptr;
    // The pointer returned refers to m_buffer, which save() and load() also use. It holds until
    // the next getString(), save() or load() on this object, so a caller that needs two strings
    // must copy the first.
    m_buffer = v.toString().toUtf8();
    return m_buffer.constData();
}

IMAPair<unsigned long long, unsigned long long> IMA_ParametersImpl::getUIntegerPair(
    const char* name, unsigned index) const
{
    const QVariant v = value(imaParamsName(name), index);
    if (!v.canConvert<QVariantMap>())
        return {};
    const QVariantMap map = v.toMap();
    bool okFirst = false;
    bool okSecond = false;
    const unsigned long long first = map.value(QStringLiteral("pair_first")).toULongLong(&okFirst);
    const unsigned long long second = map.value(QStringLiteral("pair_second")).toULongLong(&okSecond);
    // Both halves must convert. If one is missing the result is (0, 0), never half a pair.
    if (!okFirst || !okSecond)
        return {};
    return {first, second};
}

unsigned IMA_ParametersImpl::getVectorSize(const char* name) const
{
    const auto it = m_values.constFind(imaParamsName(name));
    if (it == m_values.constEnd() || it->isNull())
        return 0;
    if (it->typeId() == QMetaType::QVariantList)
        return unsigned(it->toList().size());
    if (it->typeId() == QMetaType::QStringList)
        return unsigned(it->toStringList().size());
    // Anything that is not a list counts as one element, including a pair, which is stored as a
    // map.
    return 1;
}

void IMA_ParametersImpl::setInteger(const char* name, long long v, unsigned index)
{
    setValue(imaParamsName(name), QVariant(qlonglong(v)), index);
}

void IMA_ParametersImpl::setUInteger(const char* name, unsigned long long v, unsigned index)
{
    setValue(imaParamsName(name), QVariant(qulonglong(v)), index);
}

void IMA_ParametersImpl::setDouble(const char* name, double v, unsigned index)
{
    setValue(imaParamsName(name), QVariant(v), index);
}

void IMA_ParametersImpl::setString(const char* name, const char* utf8, unsigned index)
{
    // No text becomes an invalid variant: setValue() then adds nothing under a new name and
    // empties an existing scalar.
    setValue(imaParamsName(name), utf8 ? QVariant(QString::fromUtf8(utf8)) : QVariant(), index);
}

void IMA_ParametersImpl::setUIntegerPair(
    const char* name, const IMAPair<unsigned long long, unsigned long long>& v, unsigned index)
{
    QVariantMap pair;
    pair.insert(QStringLiteral("pair_first"), QVariant(qulonglong(v.first)));
    pair.insert(QStringLiteral("pair_second"), QVariant(qulonglong(v.second)));
    setValue(imaParamsName(name), QVariant(pair), index);
}

// The caller owns the copy. Values are independent afterwards, but copied blocks share their
// bytes, so writing through a block's pointer shows in both sets. With valuesOnly, the value entry
// that createBinaryData() made is still copied, while getBinaryData() on the copy finds nothing.
IMA_Parameters* IMA_ParametersImpl::clone(bool valuesOnly) const
{
    auto* copy = new IMA_ParametersImpl;
    copy->m_values = m_values;
    if (!valuesOnly)
        copy->m_blocks = m_blocks;
    return copy;
}

const unsigned short* IMA_ParametersImpl::getStringW(const char* name, unsigned index)
{
    // Kept apart from m_buffer, so getString() does not disturb this pointer; the next
    // getStringW() or load() does.
    m_stringW = value(imaParamsName(name), index).toString();
    if (m_stringW.isNull())
        return nullptr;
    return reinterpret_cast<const unsigned short*>(m_stringW.utf16());
}

void IMA_ParametersImpl::setStringW(const char* name, const unsigned short* utf16, unsigned index)
{
    // Without a length argument, fromUtf16() reads up to a terminating zero, so the caller's text
    // must have one.
    setValue(imaParamsName(name),
        utf16 ? QVariant(QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16))) : QVariant(), index);
}

NSString* IMA_ParametersImpl::getNSString(const char*, unsigned) const
{
    return nullptr;
}

NSObject* IMA_ParametersImpl::getNSObject(const char*) const
{
    return nullptr;
}

// The result points into m_blocks and must not be kept across a call that adds a block, since the
// vector may move its elements.
IMA_ParametersImpl_MemoryBlock* IMA_ParametersImpl::findBlock(const QString& name, unsigned index)
{
    for (auto& block : m_blocks)
        if (block.index == index && block.name == name)
            return &block;
    return nullptr;
}

// Blocks are matched by exact name and index, without the list rules of value(). The set keeps
// ownership of the bytes, and size may be null.
const void* IMA_ParametersImpl::getBinaryData(const char* name, unsigned long long* size, unsigned index) const
{
    const QString key = imaParamsName(name);
    for (const auto& block : m_blocks) {
        if (block.index == index && block.name == key) {
            if (size)
                *size = block.data->size();
            return block.data->data();
        }
    }
    if (size)
        *size = 0;
    return nullptr;
}

// Gives the caller a block to fill; its bytes are not initialised. The result is null when the
// allocation failed, although the block is still recorded, with size 0.
void* IMA_ParametersImpl::createBinaryData(const char* name, unsigned long long size, unsigned index)
{
    const QString key = imaParamsName(name);
    // The name is also entered in the value map, while the bytes live only in m_blocks. save()
    // therefore writes this entry but not the block's contents.
    setValue(key, QVariant(QByteArray("")), index);
    UT_SharedPtr<IMA_ParametersImpl_MemoryBlockData> data(new IMA_ParametersImpl_MemoryBlockData(size));
    // An existing block gets new data instead of being resized in place, so a clone that shares
    // the old bytes keeps them unchanged.
    if (IMA_ParametersImpl_MemoryBlock* block = findBlock(key, index))
        block->data = data;
    else
        m_blocks.push_back({data, key, uint32_t(index)});
    return data->data();
}

void IMA_ParametersImpl::setBinaryData(const char* name, const void* bytes, unsigned long long size, unsigned index)
{
    void* target = createBinaryData(name, size, index);
    // A non-null target means the allocation succeeded, so size is known to fit size_t for the
    // copy.
    if (target && bytes && size)
        std::memcpy(target, bytes, std::size_t(size));
}

const void* IMA_ParametersImpl::save(unsigned long long& size)
{
    m_buffer.clear();
    {
        QDataStream stream(&m_buffer, QIODevice::WriteOnly);
        stream.setVersion(kStreamVersion);
        // The length is not known yet, so 8 bytes are written as 0 and filled in below once the
        // stream is done.
        stream << qint64(0) << QVariant(m_values);
    }
    // The length includes its own 8 bytes. An empty map gives 17: 8 for the length, 4 for the
    // type, 1 for the null flag and 4 for the count.
    qToBigEndian<qint64>(qint64(m_buffer.size()), m_buffer.data());
    size = static_cast<unsigned long long>(m_buffer.size());
    return m_buffer.constData();
}

void IMA_ParametersImpl::load(const void* bytes, unsigned long long size)
{
    // Clearing comes first, so every early return below leaves an empty value map and not the
    // previous one. Binary blocks are not touched.
    m_values.clear();
    m_buffer.clear();
    m_stringW.clear();
    if (!bytes || size < 8)
        return;
    const auto* begin = static_cast<const uchar*>(bytes);
    // The header gives the buffer's own length: more than the bytes given
    // means a cut buffer; the map is read within the length it states.
    const qint64 length = qFromBigEndian<qint64>(begin);
    // A length below 8 would put the reader's end before its start, and testing it first keeps a
    // negative length out of the unsigned comparison. With 20 bytes given, a length of 17 is
    // accepted and the last 3 are ignored; a length of 30 is refused.
    if (length < 8 || static_cast<unsigned long long>(length) > size)
        return;
    IMA_ParamsReader reader(begin + 8, begin + length);
    QVariant map;
    // One element of a type the reader refuses fails the whole read, so the map is taken over
    // complete or not at all.
    if (!reader.readVariant(0, map) || map.typeId() != QMetaType::QVariantMap)
        return;
    m_values = map.toMap();
}

IMA_ParametersImpl IMA_ParametersImpl::naming(const QString& propertyName)
{
    IMA_ParametersImpl in;
    // The name is stored as a list even though there is only one, so a driver sees a vector of
    // size 1 whose element 0 has KindString.
    in.setValue(QStringLiteral("properties"), QVariant(QStringList {propertyName}));
    return in;
}

QStringList IMA_ParametersImpl::propertyNames() const
{
    QStringList names;
    // A single string stored without a list also works: its vector size is 1 and value() returns
    // it at index 0. Without an entry the count is 0 and the result is empty.
    const unsigned count = getVectorSize("properties");
    for (unsigned i = 0; i < count; ++i)
        names.append(value(QStringLiteral("properties"), i).toString());
    return names;
}
