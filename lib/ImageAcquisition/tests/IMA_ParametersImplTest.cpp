/*
 * Checks the parameter set both as a store and as a byte format. The store tests cover indexed
 * values, conversions between kinds, and the binary blocks that clones share. The format tests
 * save a set, load it back, compare the bytes with Qt's own reader and then give load() damaged
 * buffers. One helper copies out what save() wrote and the other builds the same layout around any
 * variant: an 8-byte big-endian length that counts itself, then a variant holding a map.
 */
#include "IMA_ParametersImpl.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the bytes out, so a test can go on using them whatever happens to the set.
std::vector<unsigned char> imaTestSaved(IMA_ParametersImpl& set)
{
    unsigned long long size = 0;
    const auto* bytes = static_cast<const unsigned char*>(set.save(size));
    return std::vector<unsigned char>(bytes, bytes + size);
}

// A buffer in the saved layout around any variant, with a length header
// that may lie.
std::vector<unsigned char> imaTestBuffer(const QVariant& payload, qint64 header = std::numeric_limits<qint64>::min())
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Qt's stream format changes between versions, so the helper must write the one the set
        // reads.
        stream.setVersion(IMA_ParametersImpl::kStreamVersion);
        // The 0 only reserves the eight header bytes, as the total size is not known until the
        // payload is written.
        stream << qint64(0) << payload;
    }
    // The lowest qint64 means that no header was given, and the true size is written. Other values
    // go in unchanged, including impossible ones such as -8.
    qToBigEndian<qint64>(header == std::numeric_limits<qint64>::min() ? qint64(bytes.size()) : header, bytes.data());
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST(ImaParameters, IndexedStoreKindsAndConversions)
{
    IMA_ParametersImpl set;
    set.setInteger("a", 5, 0);
    set.setInteger("a", 7, 3); // appended, no gap
    set.setString("s", "x", 0);
    set.setDouble("d", 2.5, 0);
    set.setUInteger("u", 9, 0);
    set.setString("n", nullptr, 0);
    set.setDouble("neg", -2.5, 0);
    set.setDouble("big", 1e300, 0);
    set.setString("num", "42", 0);

    EXPECT_EQ(set.getVectorSize("a"), 2u);
    EXPECT_EQ(set.getInteger("a", 0), 5);
    EXPECT_EQ(set.getInteger("a", 1), 7);
    // Index 2 lies past the two stored values. Reading there gives 0, and for a string null,
    // instead of failing.
    EXPECT_EQ(set.getInteger("a", 2), 0);
    EXPECT_STREQ(set.getString("s", 0), "x");
    EXPECT_EQ(set.getString("s", 1), nullptr);
    EXPECT_EQ(set.getInteger("d", 0), 2); // the fraction is dropped, not rounded
    EXPECT_EQ(set.getUInteger("d", 0), 2u);
    EXPECT_DOUBLE_EQ(set.getDouble("d", 0), 2.5);
    EXPECT_EQ(set.getInteger("neg"), -2);
    // A negative number has no unsigned form and must give 0, not wrap to a huge value. The 1e300
    // below is too large for 64 bits and gives 0 as well.
    EXPECT_EQ(set.getUInteger("neg"), 0u);
    EXPECT_EQ(set.getInteger("big"), 0);
    EXPECT_EQ(set.getInteger("num"), 42);
    // Text that is no number gives 0, unlike the "42" above.
    EXPECT_EQ(set.getInteger("s"), 0);
    EXPECT_EQ(set.getVectorSize("n"), 0u); // a null string on an absent name stores nothing
    EXPECT_EQ(set.getVectorSize("missing"), 0u);
    EXPECT_EQ(set.getVectorSize("s"), 1u);

    struct Case
    {
        const char* name;
        unsigned index;
        unsigned kind;
    };
    // Each row asks for the kind at one index. One past the end must give KindNone, just as an
    // absent name does.
    const Case cases[] = {
        {"a", 0, IMA_Parameters::KindInteger},
        {"a", 1, IMA_Parameters::KindInteger},
        {"a", 2, IMA_Parameters::KindNone},
        {"s", 0, IMA_Parameters::KindNone}, // a single string reports no kind
        {"d", 0, IMA_Parameters::KindDouble},
        {"d", 1, IMA_Parameters::KindNone},
        {"u", 0, IMA_Parameters::KindUInteger},
        {"missing", 0, IMA_Parameters::KindNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set.parameterType(c.name, c.index), c.kind) << c.name << "[" << c.index << "]";
}

TEST(ImaParameters, StringVectorsPairsAndWideStrings)
{
    IMA_ParametersImpl set;
    set.setValue(QStringLiteral("properties"), QVariant(QStringList {QStringLiteral("max_fps")}));
    set.setInteger("properties", 12, 1); // joins the vector as text
    EXPECT_EQ(set.parameterType("properties", 1), unsigned(IMA_Parameters::KindString));
    EXPECT_STREQ(set.getString("properties", 1), "12");
    EXPECT_EQ(set.parameterType("properties", 2), unsigned(IMA_Parameters::KindNone));

    set.setUIntegerPair("size_px", {640, 480});
    const auto pair = set.getUIntegerPair("size_px");
    EXPECT_EQ(pair.first, 640u);
    EXPECT_EQ(pair.second, 480u);
    // A name that holds strings and no pair reads as 0.
    EXPECT_EQ(set.getUIntegerPair("properties").first, 0u);

    // The last letter is one UTF-16 unit but two UTF-8 bytes, c3 a9, so a plain narrowing of the
    // units would fail the check below.
    const char16_t text[] = u"caf\u00e9";
    set.setStringW("w", reinterpret_cast<const unsigned short*>(text));
    EXPECT_STREQ(set.getString("w"), "caf\xc3\xa9");
    const unsigned short* wide = set.getStringW("w");
    ASSERT_NE(wide, nullptr);
    // The size covers the closing zero, 5 units or 10 bytes, so the termination is compared too.
    EXPECT_EQ(std::memcmp(wide, text, sizeof text), 0);
    EXPECT_EQ(set.getStringW("missing"), nullptr);
    EXPECT_EQ(set.getNSString("w"), nullptr);
    EXPECT_EQ(set.getNSObject("w"), nullptr);
}

TEST(ImaParameters, BinaryBlocksAreReplacedAndSharedByClones)
{
    IMA_ParametersImpl set;
    // The block at index 0 is set three times, with 100, 3 and again 100 bytes. The size read
    // afterwards shows that the last call replaced the others and added no second block.
    set.createBinaryData("img", 100, 0);
    const unsigned char bytes[] = {1, 2, 3};
    set.setBinaryData("img", bytes, 3, 0);
    set.createBinaryData("img", 100, 0);
    unsigned long long size = 0;
    const void* data = set.getBinaryData("img", &size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 100u);
    // A failed look-up must also reset size, which still holds 100 from the call before.
    EXPECT_EQ(set.getBinaryData("img", &size, 1), nullptr);
    EXPECT_EQ(size, 0u);

    std::unique_ptr<IMA_ParametersImpl> valuesOnly(static_cast<IMA_ParametersImpl*>(set.clone(true)));
    std::unique_ptr<IMA_ParametersImpl> full(static_cast<IMA_ParametersImpl*>(set.clone(false)));
    EXPECT_EQ(valuesOnly->getBinaryData("img"), nullptr);
    EXPECT_EQ(valuesOnly->getVectorSize("img"), 1u); // the marker stays a value
    EXPECT_EQ(full->getBinaryData("img"), data); // shared, not copied

    // The shared bytes outlive the set they were made in.
    static_cast<unsigned char*>(const_cast<void*>(data))[0] = 42;
    // Drops the original's hold on the block, so only the clone keeps it alive. The 42 written
    // through the old pointer shows that both used the same memory.
    set = IMA_ParametersImpl();
    EXPECT_EQ(static_cast<const unsigned char*>(full->getBinaryData("img"))[0], 42);
}

TEST(ImaParameters, SaveAndLoadRoundTrip)
{
    IMA_ParametersImpl empty;
    const std::vector<unsigned char> emptyBytes = imaTestSaved(empty);
    ASSERT_GE(emptyBytes.size(), 8u);
    EXPECT_EQ(qFromBigEndian<qint64>(emptyBytes.data()), qint64(emptyBytes.size()));
    IMA_ParametersImpl fromEmpty;
    fromEmpty.setInteger("old", 1);
    // Loading replaces the contents and does not merge, so "old" must vanish even though the
    // buffer holds an empty map.
    fromEmpty.load(emptyBytes.data(), emptyBytes.size());
    EXPECT_TRUE(fromEmpty.values().isEmpty());

    IMA_ParametersImpl set;
    set.setInteger("a", -5);
    set.setInteger("a", 7, 1);
    // Takes 48 bits, so a path that narrowed to 32 would show.
    set.setUInteger("u", 0xffffffffffffull);
    set.setDouble("d", 0.25);
    set.setString("s", "t\xc3\xa9xt");
    // Qt's stream marks a null string with a special length in place of a byte count, and the
    // reader has to accept it inside a list.
    set.setValue(QStringLiteral("properties"), QVariant(QStringList {QStringLiteral("a"), QString()}));
    set.setUIntegerPair("size_px", {3, 4});
    set.createBinaryData("blob", 4);
    set.setValue(QStringLiteral("b"), QVariant(true));
    const std::vector<unsigned char> bytes = imaTestSaved(set);

    IMA_ParametersImpl back;
    back.load(bytes.data(), bytes.size());
    EXPECT_EQ(back.values(), set.values());
    EXPECT_EQ(back.getBinaryData("blob"), nullptr); // blocks travel apart

    // Our reader and the toolkit's agree on the same bytes.
    QByteArray raw(reinterpret_cast<const char*>(bytes.data()) + 8, qsizetype(bytes.size() - 8));
    // The eight header bytes were cut off above, because QDataStream expects the variant at the
    // very start.
    QDataStream stream(raw);
    stream.setVersion(IMA_ParametersImpl::kStreamVersion);
    QVariant fromToolkit;
    stream >> fromToolkit;
    EXPECT_EQ(fromToolkit.toMap(), back.values());
}

TEST(ImaParameters, LoadRefusesBuffersItCannotTrust)
{
    QVariantMap one;
    one.insert(QStringLiteral("k"), QVariant(qlonglong(1)));
    const std::vector<unsigned char> good = imaTestBuffer(QVariant(one));

    std::vector<unsigned char> hugeCount = imaTestBuffer(QVariant(QVariantMap()));
    // After the 8 header bytes come 4 for the variant's type and 1 for its null flag, which puts
    // the 4-byte map count at offset 13.
    qToBigEndian<quint32>(0x7fffffffu, hugeCount.data() + 8 + 5); // map count past the bytes

    std::vector<unsigned char> hugeString = good;
    // The count adds 4, so the first key's length is at offset 17. The value is even, as a UTF-16
    // byte length must be, and differs from the 0xffffffff of a null string, so only its size can
    // rule it out.
    qToBigEndian<quint32>(0xfffffff0u, hugeString.data() + 8 + 9); // key length past the bytes

    // Lists nested past any sensible depth.
    QVariant deep = QVariant(QVariantList());
    // Each round wraps the value in one more list, giving 200 levels around the innermost. A
    // reader that recursed without a limit would use stack for each of them.
    for (int i = 0; i < 200; ++i)
        deep = QVariant(QVariantList {deep});
    QVariantMap deepMap;
    deepMap.insert(QStringLiteral("deep"), deep);

    QVariantMap otherType;
    // Qt can stream an image inside a variant, so this buffer is well formed and only a check of
    // the type can refuse it.
    otherType.insert(QStringLiteral("img"), QVariant(QImage(2, 2, QImage::Format_RGB32)));

    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases = {
        {"shorter than the header", {0, 0, 0}},
        {"header beyond the bytes", imaTestBuffer(QVariant(one), qint64(good.size() + 1))},
        {"header below its own size", imaTestBuffer(QVariant(one), 4)},
        {"negative header", imaTestBuffer(QVariant(one), -8)},
        {"not a map", imaTestBuffer(QVariant(QVariantList {QVariant(1)}))},
        {"map count the bytes cannot hold", hugeCount},
        {"string size the bytes cannot hold", hugeString},
        {"deep nesting", imaTestBuffer(QVariant(deepMap))},
        {"a type no set stores", imaTestBuffer(QVariant(otherType))},
        {"cut inside the map", std::vector<unsigned char>(good.begin(), good.end() - 3)},
    };
    // A cut buffer keeps its full header, so it claims more than it has.
    for (const Case& c : cases) {
        IMA_ParametersImpl set;
        // Shows that a refused load leaves the set empty and does not keep its earlier contents.
        set.setInteger("stale", 1);
        set.load(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(set.values().isEmpty()) << c.what;
    }

    // Trailing bytes past the stated length are not read.
    std::vector<unsigned char> trailing = good;
    // The header still gives the size without these two bytes. A buffer longer than its header
    // must load, while one shorter than its header is refused above.
    trailing.insert(trailing.end(), {0xff, 0xff});
    IMA_ParametersImpl set;
    set.load(trailing.data(), trailing.size());
    EXPECT_EQ(set.getInteger("k"), 1);
}

} // namespace
