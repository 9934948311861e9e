/*
 * Checks the export and import of palette files with real files in a temporary folder. Exported
 * files are compared with the expected first bytes and then read back and matched against the
 * original palettes. Files of older versions and broken ones are put together by hand: a header
 * and palette records are built as byte vectors, joined and written to disk. Both kinds go through
 * the same reader, which must either deliver the palettes or throw DB_Exception and leave the
 * caller's list as it was. The export tests also count the files in the folder, so a temporary
 * file left behind is noticed.
 */
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteFileReader.h"
#include "CM_PaletteFileWriter.h"
#include "CM_PaletteList.h"
#include "CM_TestSupport.h"
#include "DB_Exception.h"
#include "DB_SaveLogFileOps.h"
#include "PR_Preferences.h"
#include "TestTempDir.h"
#include "UT_FormatMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian byte builder for hand-made files.
struct Builder
{
    template <class T> Builder& Put(T v)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        m_bytes.insert(m_bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    Builder& U16(uint16_t v) { return Put(v); }
    Builder& U32(uint32_t v) { return Put(v); }
    Builder& I32(int32_t v) { return Put(v); }
    Builder& I64(int64_t v) { return Put(v); }
    Builder& F64(double v) { return Put(v); }
    Builder& Rgba(const CM_Rgba& c) { return Put(c.m_red).Put(c.m_green).Put(c.m_blue).Put(c.m_alpha); }
    Builder& Raw(const Bytes& b)
    {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    Builder& TextNul(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
        return *this;
    }
    // A text in the layout of `version`: bytes up to version 40, UTF-16 after.
    Builder& Str(int32_t version, const std::string& ascii)
    {
        // The length counts characters, not bytes: "Sky" is stored as 3 followed by 3 bytes in
        // version 31, or by 6 bytes in version 51. There is no closing NUL, unlike in TextNul.
        U32(static_cast<uint32_t>(ascii.size()));
        for (char c : ascii) {
            if (version <= 40)
                Put(static_cast<uint8_t>(c));
            else
                Put(static_cast<uint16_t>(c));
        }
        return *this;
    }

    Bytes m_bytes;
};

constexpr CM_Rgba kSky(30, 144, 255, 200);

// A palette record as older programs wrote it: one type "Warm" and one solid
// colour "Sky" (palette id 12345, colour id 777).
Bytes OldPaletteRecord(int32_t version, uint32_t typeCount = 1)
{
    // 122 is the class id of a palette and 121 that of a colour; the reader has to reject one in
    // place of the other.
    Builder b;
    b.U16(122).Str(version, "Old").I64(12345).U32(0).U32(typeCount);
    for (uint32_t t = 0; t < typeCount; ++t) {
        b.U32(t).Str(version, "Warm");
        if (version >= 55)
            b.I64(5000 + t);
    }
    b.U32(1).U16(121).I32(CM_Color::kSolid);
    // From version 55 on the value names its type by id, and 5000 is the id given to type 0 above.
    // Earlier layouts hold no such id, and the value belongs to a type by its place.
    if (version >= 55)
        b.I32(1).I64(5000);
    else
        b.U32(0).I32(1);
    b.U32(2).F64(0.0).Rgba(kSky).I32(1).F64(1.0).Rgba(kSky).I32(2);
    b.Str(version, "Sky").I64(777);
    if (version >= 57)
        b.I32(0);
    return b.m_bytes;
}

Bytes Header(int32_t version, int32_t count, const std::string& signature = CM_PaletteFileReader::kSignature())
{
    Builder b;
    // The version comes before the texts because it decides how wide their characters are.
    b.TextNul(signature).I32(version).Str(version, "(c) Old").Str(version, "Maker").I32(count);
    return b.m_bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CM_Color* Solid(const CM_StyleId& style, const CM_Rgba& c, const char16_t* name)
{
    auto* colour = new CM_Color(style, UT_String(name), CM_Color::kSolid, -1, false);
    colour->AddColorMarker(style, CM_GradientData(0.0, c));
    return colour;
}

// Moves always fail, as on a full or vanished disk.
class FailingMove : public DB_SaveLogFileOps
{
public:
    // Nothing is moved, so the source file is still there and the writer has to clear it away
    // itself; the nonzero return value reports the failure.
    int Move(const PL_FileSpec&, const PL_FileSpec&) override { return EIO; }
};

class CMPaletteFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences are shared by the whole process, so each test sets the two texts that
        // the export puts into the file header.
        PR_Preferences& preferences = PR_Preferences::GetInstance();
        preferences.m_copyright = UT_String(u"(c) Tester");
        preferences.m_templateName = UT_String(u"Studio");
    }

    PL_FileSpec Spec(const char* name) const { return PL_FileSpec(UT_String((m_dir.path() / name).c_str())); }
    std::filesystem::path Path(const char* name) const { return m_dir.path() / name; }
    size_t FilesInFolder() const
    {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(m_dir.path()), std::filesystem::directory_iterator()));
    }

    std::vector<std::unique_ptr<CM_Palette>> Import(const char* name)
    {
        std::vector<std::unique_ptr<CM_Palette>> palettes;
        CM_PaletteFileReader reader(Spec(name));
        reader.GetPaletteList(palettes);
        return palettes;
    }

    cmtest::ColorEnvironment m_env {false};
    pellar::test::TestTempDir m_dir;
    CM_PaletteList m_list {false};
};

TEST_F(CMPaletteFile, ExportThenImportKeepsContentUnderNewIds)
{
    auto* two = new CM_Palette(UT_String(u"Two types"), UT_String(u"Day"));
    const CM_StyleId day = two->GetCurrentStyleId();
    two->AddColor(Solid(day, CM_Rgba(250, 0, 0, 255), u"R"));
    auto* gradient = new CM_Color(day, UT_String(u"G"), CM_Color::kRadialGradient, -1, false);
    // The first channel follows the position and becomes 0, 50 and 200, so markers that change
    // places on the way would show in the comparison.
    for (double at : {0.0, 0.25, 1.0})
        gradient->AddColorMarker(day, CM_GradientData(at, CM_Rgba(uint8_t(at * 200), 7, 8, 9)));
    two->AddColor(gradient);
    // Clone adds a second type. Changing the marker under one style alone makes the two types
    // differ, so values filed under the wrong type would be noticed on import.
    two->Clone(UT_String(u"Night"));
    auto* red = dynamic_cast<CM_Color*>(two->GetColorAt(0));
    CM_GradientData marker = red->GetVersion(two->GetCurrentStyleId()).front();
    marker.m_color = CM_Rgba(0, 0, 90, 255);
    red->ModifyColorMarker(two->GetCurrentStyleId(), marker);
    // Ten colours with boolean key 11 false: the export file is
    // self-contained and so carries all of them.
    auto* ten = new CM_Palette(UT_String(u"Ten"), UT_String(u"Only"));
    for (uint8_t i = 0; i < 10; ++i)
        ten->AddColor(Solid(ten->GetCurrentStyleId(), CM_Rgba(i, i, i, 255), u"t"));
    m_list.Insert(two, 0);
    m_list.Insert(ten, 1);

    CM_PaletteFileWriter writer(&m_list, {two->GetPaletteId(), ten->GetPaletteId()}, Spec("out.kvcp"));
    ASSERT_TRUE(writer.ExportInFile()) << writer.GetErrorText().utf8();
    EXPECT_EQ(FilesInFolder(), 1u);

    const Bytes bytes = ReadAll(Path("out.kvcp"));
    Builder expected;
    expected.TextNul(CM_PaletteFileReader::kSignature())
        .I32(58)
        .Str(58, "(c) Tester")
        .Str(58, "Studio")
        .U32(2)
        .U16(122);
    ASSERT_GT(bytes.size(), expected.m_bytes.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + expected.m_bytes.size()), expected.m_bytes);
    // The string constructor stops at the first zero byte, so 36 is the length of the signature
    // without its NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())).size(), 36u);

    CM_PaletteFileReader reader(Spec("out.kvcp"));
    std::vector<std::unique_ptr<CM_Palette>> read;
    reader.GetPaletteList(read);
    EXPECT_TRUE(reader.IsHeaderAccepted());
    EXPECT_EQ(reader.GetVersion(), 58);
    EXPECT_EQ(reader.GetCopyright(), UT_String(u"(c) Tester"));
    EXPECT_EQ(reader.GetName(), UT_String(u"Studio"));
    ASSERT_EQ(read.size(), 2u);
    const CM_Palette* originals[] = {two, ten};
    for (size_t p = 0; p < 2; ++p) {
        const CM_Palette& original = *originals[p];
        const CM_Palette& copy = *read[p];
        EXPECT_EQ(copy.GetName(), original.GetName());
        EXPECT_NE(copy.GetPaletteId(), original.GetPaletteId());
        EXPECT_EQ(copy.GetCurrentType(), original.GetCurrentType());
        EXPECT_EQ(copy.GetTypes().size(), original.GetTypes().size()) << "palette " << p;
        EXPECT_EQ(copy.GetColorCount(), original.GetColorCount()) << "palette " << p;
        // The EXPECT checks above report a difference but do not stop the test, so this keeps the
        // loops below from indexing past the end of a shorter copy.
        if (copy.GetTypes().size() != original.GetTypes().size() || copy.GetColorCount() != original.GetColorCount())
            continue;
        for (size_t t = 0; t < original.GetTypes().size(); ++t) {
            const CM_PaletteType& a = original.GetTypes()[t];
            const CM_PaletteType& b = copy.GetTypes()[t];
            EXPECT_EQ(b.m_name, a.m_name);
            for (size_t i = 0; i < original.GetColorCount(); ++i) {
                const auto& ca = dynamic_cast<const CM_Color&>(*original.GetColorAt(i));
                const auto& cb = dynamic_cast<const CM_Color&>(*copy.GetColorAt(i));
                EXPECT_EQ(cb.GetName(), ca.GetName());
                EXPECT_EQ(cb.GetColorType(), ca.GetColorType());
                EXPECT_NE(cb.GetColorId(), ca.GetColorId());
                // Each value is looked up under the style of its own palette's type, as the types
                // are matched by position and not by style id.
                const CM_GradientValue& va = ca.GetVersion(a.m_style);
                const CM_GradientValue& vb = cb.GetVersion(b.m_style);
                EXPECT_EQ(vb.size(), va.size()) << p << "/" << t << "/" << i;
                if (vb.size() != va.size())
                    continue;
                for (size_t m = 0; m < va.size(); ++m) {
                    EXPECT_EQ(vb[m].m_color, va[m].m_color) << p << "/" << t << "/" << i << "/" << m;
                    EXPECT_EQ(vb[m].m_position, va[m].m_position);
                }
            }
        }
    }
}

TEST_F(CMPaletteFile, EmptySelectionWritesAnEmptyFile)
{
    // The file holds 100 bytes beforehand, so finding it empty shows that the export replaced it
    // and did not merely return without touching it.
    WriteAll(Path("out.kvcp"), Bytes(100, 'x'));
    CM_PaletteFileWriter writer(&m_list, {}, Spec("out.kvcp"));
    EXPECT_TRUE(writer.ExportInFile());
    EXPECT_TRUE(ReadAll(Path("out.kvcp")).empty());
}

TEST_F(CMPaletteFile, FailedExportKeepsThePreviousFile)
{
    auto* palette = new CM_Palette(UT_String(u"P"), UT_String(u"T"));
    palette->AddColor(Solid(palette->GetCurrentStyleId(), kSky, u"s"));
    m_list.Insert(palette, 0);
    const Bytes previous(64, 'o');
    FailingMove failingMove;

    struct Case
    {
        const char* what;
        std::vector<CM_ColorId_t> ids;
        DB_SaveLogFileOps* ops;
    };
    // The first case pairs a good id with a new one that belongs to no palette in the list, so the
    // whole export has to fail and not just skip one palette. The second gets as far as the last
    // step, with the temporary file already written.
    const Case cases[] = {
        {"a palette that is gone", {palette->GetPaletteId(), CM_ColorId_t()}, nullptr},
        {"the move into place fails", {palette->GetPaletteId()}, &failingMove},
    };
    for (const Case& c : cases) {
        WriteAll(Path("out.kvcp"), previous);
        // The former operations are put back as soon as the export returns. failingMove is a local
        // object, so a pointer to it must not stay installed after the test.
        DB_SaveLogFileOps* before = DB_SaveLogFileOps::Install(c.ops);
        CM_PaletteFileWriter writer(&m_list, c.ids, Spec("out.kvcp"));
        const bool written = writer.ExportInFile();
        DB_SaveLogFileOps::Install(before);
        EXPECT_FALSE(written) << c.what;
        EXPECT_FALSE(writer.GetErrorText().empty()) << c.what;
        EXPECT_EQ(ReadAll(Path("out.kvcp")), previous) << c.what;
        EXPECT_EQ(FilesInFolder(), 1u) << c.what << ": the temporary file stays behind";
    }

    CM_PaletteFileWriter nowhere(&m_list, {palette->GetPaletteId()}, Spec("missing-folder/out.kvcp"));
    EXPECT_FALSE(nowhere.ExportInFile());
    CM_PaletteFileWriter unnamed(&m_list, {palette->GetPaletteId()}, PL_FileSpec());
    EXPECT_FALSE(unnamed.ExportInFile());
}

TEST_F(CMPaletteFile, OlderVersionsAreReadInTheirLayouts)
{
    // The versions stand for four layouts: one-byte text in 31, UTF-16 text in 51, 54 as the last
    // one without style ids, and 57 with style ids and the trailing count. Each round overwrites
    // the same file.
    for (int32_t version : {31, 51, 54, 57}) {
        WriteAll(Path("old.kvcp"), Cat({Header(version, 1), OldPaletteRecord(version)}));
        CM_PaletteFileReader reader(Spec("old.kvcp"));
        std::vector<std::unique_ptr<CM_Palette>> read;
        ASSERT_NO_THROW(reader.GetPaletteList(read)) << version;
        EXPECT_EQ(reader.GetCopyright(), UT_String(u"(c) Old")) << version;
        ASSERT_EQ(read.size(), 1u) << version;
        const CM_Palette& palette = *read[0];
        EXPECT_EQ(palette.GetName(), UT_String(u"Old"));
        EXPECT_NE(palette.GetPaletteId(), UT_Id::FromValue(12345));
        ASSERT_EQ(palette.GetTypes().size(), 1u);
        EXPECT_EQ(palette.GetTypes()[0].m_name, UT_String(u"Warm"));
        ASSERT_EQ(palette.GetColorCount(), 1u);
        const auto& sky = dynamic_cast<const CM_Color&>(*palette.GetColorAt(0));
        EXPECT_EQ(sky.GetName(), UT_String(u"Sky")) << version;
        EXPECT_NE(sky.GetColorId(), UT_Id::FromValue(777));
        EXPECT_EQ(sky.GetColor(palette.GetCurrentStyleId()), kSky) << version;
    }
}

TEST_F(CMPaletteFile, BadFilesImportNothingAndSayWhy)
{
    const Bytes good = OldPaletteRecord(58);
    Bytes wrongClass = good;
    wrongClass[0] = 121;
    // The expected texts come from the same message lookup and carry the bare file name without
    // its folder, so the test depends on which message is given and not on its wording.
    const UT_String notOurs = UT_FormatMessage(DB_LoadText("IDS_DB_IS_NOT_KVO_FILE").c_str(), UT_String(u"bad.kvcp"));
    const UT_String notSupported
        = UT_FormatMessage(DB_LoadText("IDS_DB_NOT_SUPPORTED_VERSION").c_str(), UT_String(u"bad.kvcp"));
    struct Case
    {
        const char* what;
        Bytes bytes;
        // Empty: any storage error.
        UT_String message;
    };
    // The signature is judged first, then the version, then the rest. Versions 50 and 59 lie just
    // outside the accepted run from 51 to 58. The file that ends after version -1 must still be
    // refused as not supported, so the version has to be checked before the texts are read.
    const Case cases[] = {
        {"empty file", {}, notOurs},
        {"no NUL within 38 bytes", Builder().TextNul(std::string(40, 'P')).m_bytes, notOurs},
        {"signature differs in one character", Header(58, 0, "Palette - Zarvex Animation, rev 2007"), notOurs},
        {"signature only", Builder().TextNul(CM_PaletteFileReader::kSignature()).m_bytes, {}},
        {"version 50", Cat({Header(50, 1), OldPaletteRecord(51)}), notSupported},
        {"version 59", Cat({Header(59, 1), good}), notSupported},
        {"version -1 and nothing after", Builder().TextNul(CM_PaletteFileReader::kSignature()).I32(-1).m_bytes,
            notSupported},
        {"truncated palette", Cat({Header(58, 1), Bytes(good.begin(), good.begin() + 30)}), {}},
        {"fewer palettes than counted", Cat({Header(58, 2), good}), {}},
        {"class id of a colour", Cat({Header(58, 1), wrongClass}), {}},
        {"palette without types", Cat({Header(58, 1), OldPaletteRecord(58, 0)}), {}},
        {"negative count", Header(58, -1), {}},
        {"huge count", Header(58, 0x7FFFFFFF), {}},
    };
    for (const Case& c : cases) {
        WriteAll(Path("bad.kvcp"), c.bytes);
        std::vector<std::unique_ptr<CM_Palette>> palettes;
        // A palette already in the list shows that a failed import neither adds nor removes
        // anything. This matters most where one good palette is read before the error, as in the
        // file that counts two but holds one: the size must still be 1.
        palettes.push_back(std::make_unique<CM_Palette>(UT_String(u"Kept"), UT_String(u"T")));
        CM_PaletteFileReader reader(Spec("bad.kvcp"));
        try {
            reader.GetPaletteList(palettes);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DB_Exception& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.GetMessage(), c.message) << c.what;
            }
        }
        EXPECT_EQ(palettes.size(), 1u) << c.what;
        if (!palettes.empty()) {
            EXPECT_EQ(palettes[0]->GetName(), UT_String(u"Kept")) << c.what;
        }
    }

    CM_PaletteFileReader missing(Spec("none.kvcp"));
    std::vector<std::unique_ptr<CM_Palette>> palettes;
    EXPECT_THROW(missing.GetPaletteList(palettes), DB_Exception);
}

TEST(CMPaletteFileReader, ConstantsAndAcceptedVersions)
{
    EXPECT_EQ(CM_PaletteFileReader::kFileExtension(), UT_String(u"kvcp"));
    EXPECT_EQ(CM_PaletteFileReader::kFileFilter(), UT_String(u"Zarvex Color Palette (*.kvcp)"));
    EXPECT_EQ(std::string(CM_PaletteFileReader::kSignature()), "Palette - Zarvex Animation, rev 2006");
    EXPECT_EQ(CM_PaletteFileReader::kVersionCurrent(), 58);
    std::vector<int32_t> accepted;
    // The sweep goes past both ends and through the gap from 32 to 50, so a version accepted by
    // mistake shows up as well as one that is wrongly refused.
    for (int32_t v = -1; v <= 60; ++v)
        if (CM_PaletteFileReader::IsVersionSupported(v))
            accepted.push_back(v);
    EXPECT_EQ(accepted, (std::vector<int32_t> {30, 31, 51, 52, 53, 54, 55, 56, 57, 58}));
}

} // namespace
