/*
 * Exercises the import command against real palette files in a temporary folder. The fixture
 * writes palettes out of the model's own list, then the tests import the result and compare the
 * list's names, ids and serialized state. Execute returns the reverse command, which the caller
 * owns, or null when nothing was added. A storage error leaves Execute as an exception with the
 * list unchanged.
 */
#include "CUI_ImportPaletteCommand.h"
#include "CM_PaletteFileReader.h"
#include "CM_PaletteFileWriter.h"
#include "CUI_CommandTestModel.h"
#include "DB_Exception.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cuitest;

class CUIImportPalette : public ::testing::Test
{
protected:
    PL_FileSpec Export(const char* name, const std::vector<CM_ColorId_t>& ids)
    {
        // The file lands in the fixture's own folder, so names need to be unique within one test
        // only.
        const PL_FileSpec file(UT_String((m_dir.path() / name).c_str()));
        CM_PaletteFileWriter writer(&m_model.list, ids, file);
        EXPECT_TRUE(writer.ExportInFile()) << writer.GetErrorText().utf8();
        return file;
    }
    std::vector<UT_String> Names() const
    {
        std::vector<UT_String> names;
        for (size_t i = 0; i < m_model.list.GetPaletteCount(); ++i)
            names.push_back(m_model.list.GetPalette(i)->GetName());
        return names;
    }

    pellar::test::TestTempDir m_dir;
    Model m_model;
};

TEST_F(CUIImportPalette, EachImportAddsThePalettesUnderNewIdsAndFreeNamesAndItsReverseRemovesThem)
{
    Model& m = m_model;
    const PL_FileSpec file = Export("two.kvcp", {m.day->GetPaletteId(), m.night->GetPaletteId()});
    const std::vector<uint8_t> before = m.State();

    CUI_ImportPaletteCommand import(&m.list, m.day->GetPaletteId(), kScene, file);
    // One command object is executed twice. The second run has to find "Day 2" and "Night 2" taken
    // and move on to "Day 3" and "Night 3".
    std::unique_ptr<UT_Command> undoFirst(import.Execute());
    std::unique_ptr<UT_Command> undoSecond(import.Execute());
    ASSERT_NE(undoFirst, nullptr);
    ASSERT_NE(undoSecond, nullptr);
    EXPECT_EQ(Names(),
        (std::vector<UT_String> {UT_String(u"Day"), UT_String(u"Night"), UT_String(u"Day 2"), UT_String(u"Night 2"),
            UT_String(u"Day 3"), UT_String(u"Night 3")}));
    // The size_t cast selects the lookup by position, as GetPalette also accepts a palette id.
    // Position 4 is "Day 3", position 2 is "Day 2".
    const CM_Palette* copy = m.list.GetPalette(size_t(4));
    EXPECT_NE(copy->GetPaletteId(), m.day->GetPaletteId());
    EXPECT_NE(copy->GetPaletteId(), m.list.GetPalette(size_t(2))->GetPaletteId());
    ASSERT_EQ(copy->GetColorCount(), 6u);
    EXPECT_EQ(copy->GetColor(UT_Id(101)), nullptr) << "colours come with new ids";
    EXPECT_EQ(m.Kinds(), (std::vector<int> {7, 7}));
    EXPECT_EQ(m.editor->m_notices[1].m_paletteId, m.list.GetPalette(size_t(5))->GetPaletteId())
        << "the notice names the last palette added";

    // Reverses run newest first: six palettes drop to four here, then to the original two.
    std::unique_ptr<UT_Command> redo(undoSecond->Execute());
    EXPECT_EQ(m.list.GetPaletteCount(), 4u);
    std::unique_ptr<UT_Command>(undoFirst->Execute());
    EXPECT_EQ(m.State(), before);
    std::unique_ptr<UT_Command>(redo->Execute());
    // "Night 2" is free by now, yet the redo brings back the name the palette had when it was
    // removed.
    EXPECT_EQ(Names().back(), UT_String(u"Night 3"));
}

TEST_F(CUIImportPalette, AFileWithoutPalettesAddsNothingAndGivesNoReverse)
{
    Model& m = m_model;
    // Signature, version 58, empty copyright and name, palette count 0.
    std::string bytes = CM_PaletteFileReader::kSignature();
    bytes.push_back('\0');
    // Writes the words least significant byte first, so 58 becomes 3A 00 00 00.
    for (const uint32_t word : {58u, 0u, 0u, 0u})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    const std::filesystem::path path = m_dir.path() / "none.kvcp";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Execute reads them.
    std::ofstream(path, std::ios::binary) << bytes;
    const PL_FileSpec file(UT_String(path.c_str()));
    const std::vector<uint8_t> before = m.State();
    CUI_ImportPaletteCommand import(&m.list, m.day->GetPaletteId(), kScene, file);
    EXPECT_EQ(std::unique_ptr<UT_Command>(import.Execute()), nullptr);
    EXPECT_EQ(m.State(), before);
    EXPECT_TRUE(m.Kinds().empty());
}

TEST_F(CUIImportPalette, AnUnreadableFileThrowsItsStorageErrorAndLeavesTheListAlone)
{
    Model& m = m_model;
    const std::vector<uint8_t> before = m.State();
    // Construction stands outside EXPECT_THROW, so the missing file must first be noticed by
    // Execute.
    CUI_ImportPaletteCommand import(
        &m.list, m.day->GetPaletteId(), kScene, PL_FileSpec(UT_String((m_dir.path() / "missing.kvcp").c_str())));
    EXPECT_THROW(std::unique_ptr<UT_Command>(import.Execute()), DB_Exception);
    EXPECT_EQ(m.State(), before);
}

} // namespace
