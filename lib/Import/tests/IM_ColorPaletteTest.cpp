/*
 * Tests the colour side of the drawing import: ink to RGB conversion, the palette that collects
 * imported colours, and the fixed set of image filters. The palette tests share a fixture holding
 * a palette list, an undo manager and an observer that records the list's notifications. Each test
 * builds its own IM_ColorPalette over that list, feeds it colours or gradients, and then checks
 * the list, the recorded notifications and the names given to the colours.
 */
#include "IM_ColorPalette.h"

#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "IM_Filter.h"
#include "UT_UndoRedoManager.h"

#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An ink colour, with components from 0 to 255, and the opaque RGB colour it must become.
struct ImportCmykCase
{
    IM_CMYK cmyk;
    CM_Rgba rgba;
};

TEST(ImportCmyk, ConvertsByBlackThenInks)
{
    // Each channel is 255 less black less its ink, held at 0. Cyan 100 with black 100 gives red
    // 255 - 100 - 100 = 55 and 155 for the other two; cyan 200 with black 100 would give -45, so
    // red is 0. With black 254 only 1 is left, and even the small inks use it up.
    const ImportCmykCase cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 255}},
        {{0, 0, 0, 255}, {0, 0, 0, 255}},
        {{255, 0, 0, 0}, {0, 255, 255, 255}},
        {{100, 0, 0, 100}, {55, 155, 155, 255}},
        {{200, 0, 0, 100}, {0, 155, 155, 255}},
        {{10, 20, 30, 254}, {0, 0, 0, 255}},
    };
    for (const ImportCmykCase& c : cases)
        EXPECT_EQ(c.cmyk.CmykToRgba(), c.rgba) << int(c.cmyk.m_cyan) << " " << int(c.cmyk.m_black);
}

// Keeps just the kind of each notification, in order of arrival, so a test can compare the whole
// sequence at once.
class ImportPaletteRecorder : public CM_PaletteListObserverInterface
{
public:
    void OnUpdatePaletteList(const CM_PaletteListData& data) override { m_kinds.push_back(int(data.m_kind)); }
    std::vector<int> m_kinds;
};

class ImportPalette : public ::testing::Test
{
protected:
    ImportPalette() { m_list.AddObserver(&m_recorder); }
    // Runs before the members are destroyed, so the list and the recorder both still exist when
    // they are parted.
    ~ImportPalette() override { m_list.RemoveObserver(&m_recorder); }

    // Returns the colour names in palette order, which shows both the numbering and the order of
    // insertion.
    std::vector<std::string> Names(const CM_Palette& palette) const
    {
        std::vector<std::string> names;
        for (const auto& colour : palette.GetColorList())
            names.push_back(colour->GetName().utf8());
        return names;
    }

    CM_PaletteList m_list {false};
    // Declared after the list and so destroyed before it; the undo steps recorded here add and
    // remove palettes of that list.
    UT_UndoRedoManager m_undo;
    ImportPaletteRecorder m_recorder;
};

TEST_F(ImportPalette, ReusesByCmykAndRgbButNeverRgbOnlyForCmyk)
{
    IM_ColorPalette palette(UT_String("Illustrator"), &m_list, &m_undo, nullptr);
    // Full magenta and yellow without cyan or black convert to pure red, 255, 0, 0.
    const IM_CMYK red(0, 255, 255, 0);
    ASSERT_TRUE(palette.InsertIntoMapAndPalette(UT_String(), &red, nullptr));
    EXPECT_TRUE(palette.IsInMap(&red));
    // An RGB colour equal to the converted CMYK one is the same colour...
    const CM_Rgba converted = red.CmykToRgba();
    EXPECT_EQ(palette.GetSmartPtrFromMap(&converted), palette.GetSmartPtrFromMap(&red));
    // ...but a colour known only by RGB never answers a CMYK question.
    const CM_Rgba green(0, 255, 0, 255);
    ASSERT_TRUE(palette.InsertIntoMapAndPalette(UT_String(), nullptr, &green));
    // Converts to exactly the green added above, so a lookup that went by the converted value
    // would wrongly find it.
    const IM_CMYK greenInk(255, 0, 255, 0);
    EXPECT_EQ(greenInk.CmykToRgba(), green);
    EXPECT_FALSE(palette.IsInMap(&greenInk));
    // With neither colour given nothing is added and no number is used up, as the names \"1\" and
    // \"2\" below confirm.
    EXPECT_FALSE(palette.InsertIntoMapAndPalette(UT_String(), nullptr, nullptr));
    // The cast picks the ink overload; a bare nullptr would fit the RGB one equally well.
    EXPECT_EQ(palette.GetSmartPtrFromMap(static_cast<const IM_CMYK*>(nullptr)), nullptr);
    // Unnamed colours are numbered in the order added.
    EXPECT_EQ(Names(*palette.GetPalette()), (std::vector<std::string> {"1", "2"}));
    EXPECT_EQ(palette.GetLastColorId(), palette.GetPalette()->GetColorAt(1)->GetColorId());
    EXPECT_EQ(palette.GetSmartPtrFromMap(&green)->GetColorID(), palette.GetLastColorId());
}

TEST_F(ImportPalette, EmptyPaletteIsRemovedUnannounced)
{
    {
        // The inner scope ends the importer's palette before the final checks. The list already
        // holds the new palette while it is empty, but its observers have not been told.
        IM_ColorPalette palette(UT_String("Illustrator"), &m_list, &m_undo, nullptr);
        ASSERT_EQ(m_list.GetPaletteCount(), 1u);
        EXPECT_FALSE(palette.UpdatePaletteList());
    }
    EXPECT_EQ(m_list.GetPaletteCount(), 0u);
    EXPECT_TRUE(m_recorder.m_kinds.empty());
}

TEST_F(ImportPalette, AnnouncedOnceThenUndoRemovesAndDeleteNotifies)
{
    IM_ColorPalette palette(UT_String("Illustrator"), &m_list, &m_undo, nullptr);
    const CM_Rgba blue(0, 0, 255, 255);
    palette.InsertIntoMapAndPalette(UT_String("Blue"), nullptr, &blue);
    EXPECT_TRUE(palette.UpdatePaletteList());
    // The second call has nothing left to announce, so the recorder holds a single kPaletteAdded.
    EXPECT_FALSE(palette.UpdatePaletteList());
    EXPECT_EQ(m_recorder.m_kinds, (std::vector<int> {CM_PaletteListData::kPaletteAdded}));
    palette.AddUndoCommand();
    EXPECT_EQ(m_undo.GetUndoLabel().utf8(), "Remove Palette");
    ASSERT_TRUE(m_undo.Undo());
    EXPECT_EQ(m_list.GetPaletteCount(), 0u);
    // The palette went with the undo: nothing may touch it any more.
    EXPECT_FALSE(palette.InsertIntoMapAndPalette(UT_String(), nullptr, &blue));
    ASSERT_TRUE(m_undo.Redo());
    ASSERT_EQ(m_list.GetPaletteCount(), 1u);
    // Forgets what was recorded so far, so that the comparison below sees the notifications of
    // DeletePalette alone.
    m_recorder.m_kinds.clear();
    palette.DeletePalette();
    EXPECT_EQ(m_list.GetPaletteCount(), 0u);
    EXPECT_EQ(m_recorder.m_kinds,
        (std::vector<int> {CM_PaletteListData::kPaletteRemoving, CM_PaletteListData::kPaletteRemoved}));
}

TEST_F(ImportPalette, ExistingPaletteIsSearchedAndKept)
{
    CM_Palette* existing = m_list.CreateNewPalette(UT_String("Mine"), UT_String("T"));
    const CM_StyleId style = existing->GetCurrentStyleId();
    auto* grey = new CM_Color(style, UT_String("grey"), CM_Color::kSolid, -1, false);
    grey->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(128, 128, 128, 255)));
    existing->AddColor(grey);
    auto* ramp = new CM_Color(style, UT_String("ramp"), CM_Color::kLinearGradient, -1, false);
    ramp->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    existing->AddColor(ramp);
    {
        IM_ColorPalette palette(UT_String("Mine"), &m_list, &m_undo, existing);
        // Just the solid grey is collected from the two existing colours; the linear gradient
        // cannot answer a lookup by a single colour.
        EXPECT_EQ(palette.GetCollectedCount(), 1u);
        const CM_Rgba value(128, 128, 128, 255);
        EXPECT_EQ(palette.GetSmartPtrFromMap(&value)->GetColorID(), grey->GetColorId());
        // DeletePalette leaves a palette that was passed in rather than created here, so the list
        // still counts 1 afterwards.
        palette.DeletePalette();
    }
    EXPECT_EQ(m_list.GetPaletteCount(), 1u);
}

TEST_F(ImportPalette, GradientsKeepEightStopsAndTakeTwoNumbers)
{
    IM_ColorPalette palette(UT_String("Illustrator"), &m_list, &m_undo, nullptr);
    auto* gradient = new IM_GradientContainer;
    gradient->m_type = IM_GradientContainer::kRadial;
    // Ten stops are offered at 0, 1/9, 2/9 and so on up to 1, two more than the map keeps.
    for (int i = 0; i < 10; ++i)
        gradient->m_stops.emplace_back(i / 9.0, CM_Rgba(uint8_t(i * 20), 0, 0, 255));
    palette.InsertIntoGradMap(UT_String("Ramp"), gradient);
    ASSERT_TRUE(palette.IsGradientInMap(UT_String("Ramp")));
    EXPECT_EQ(palette.GetContainerFromMap(UT_String("Ramp"))->m_stops.size(), 8u);

    UT_SharedPtr<GR_Color> out;
    // A name missing from the gradient map is refused.
    EXPECT_FALSE(palette.InsertGradientIntoPalette(GR_Matrix2x3(), UT_String("Other"), out));
    GR_Matrix2x3 matrix;
    matrix.m_origin = GR_Point2d(5.0, 6.0);
    ASSERT_TRUE(palette.InsertGradientIntoPalette(matrix, UT_String("Ramp"), out));
    const auto* colour = dynamic_cast<const CM_Color*>(palette.GetPalette()->GetColorAt(0));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColorType(), CM_Color::kRadialGradient);
    EXPECT_EQ(colour->Size(palette.GetPalette()->GetCurrentStyleId()), 8u);
    EXPECT_EQ(out->GetColorID(), colour->GetColorId());
    // The matrix travels with the returned colour, which refers to the palette's gradient by its
    // id.
    EXPECT_EQ(out->GetMatrix(), matrix);
    // A gradient uses two numbers: the next solid colour is "3".
    const CM_Rgba white(255, 255, 255, 255);
    palette.InsertIntoMapAndPalette(UT_String(), nullptr, &white);
    EXPECT_EQ(Names(*palette.GetPalette()), (std::vector<std::string> {"2", "3"}));
}

TEST(ImportFilter, FourKernelsInOrderEachSummingToOne)
{
    IM_Filter filters;
    std::vector<int> ids;
    for (const auto& filter : filters.GetFilters()) {
        ids.push_back(filter->GetId());
        // Nine entries are required before the sum below reads k[0] to k[8].
        ASSERT_EQ(filter->GetColumns() * filter->GetRows(), 9);
        const float* k = filter->GetKernel();
        EXPECT_NEAR(std::accumulate(k, k + 9, 0.0), 1.0, 1e-6) << filter->GetId();
    }
    EXPECT_EQ(ids, (std::vector<int> {4, 2, 32, 128}));
    // Index 4 is the centre of the 3 by 3 kernel and index 1 the middle of its first row.
    EXPECT_EQ(filters.GetFilter(IM_FilterContainer::kStrongSharpen)->GetKernel()[4], 4.1111112f);
    EXPECT_EQ(filters.GetFilter(IM_FilterContainer::kCrossBlur)->GetKernel()[1], 0.2f);
    // 8 is not among the four ids listed above, so the lookup gives null instead of some nearby
    // filter.
    EXPECT_EQ(filters.GetFilter(IM_FilterContainer::eFilter(8)), nullptr);
    EXPECT_EQ(filters.GetFilter(IM_FilterContainer::kNoStorage), nullptr);
}

} // namespace
