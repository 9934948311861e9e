/*
 * Draws a sound row with a computed waveform onto an image and counts black and white pixels to
 * see which frames show as selected. The fixture imports the sound into a level, computes the
 * waveform and then builds the row over the level and the list. The test draws the row three
 * times: unselected, selected as a whole, and selected over three frames.
 */
#include "TL_SoundLayer.h"
#include "AS_SoundTestSupport.h"
#include "GUT_TestApp.h"
#include "MMX_SoundBuffer.h"
#include "TL_TestCanvas.h"
#include "TL_TimelineMapper.h"
#include "TL_WebQuibLayerList.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// A list that asks sound rows for their waveforms.
class WaveformList : public TL_WebQuibLayerList
{
public:
    bool IsDrawingSoundWaveforms() const override { return true; }
};

// A sound row over "Voice", a one-second sine from frame 0 (12 frames).
class SoundRow : public as_sound_test::SoundProject
{
protected:
    void SetUp() override
    {
        guttest::Application();
        ASSERT_GT(m_level->Import(Sound(), 0), 0);
        ASSERT_TRUE(m_level->GetCells()[0].GetSoundBuffer()->ComputeWaveForm(nullptr));
        m_row = std::make_unique<TL_SoundLayer>(nullptr, UT_String("Voice"), 1, true, false, false, true, 0, 12, 0,
            0x00C87850, false, 0, UT_String(), false, m_level.get(), &m_list);
    }
    UT_SharedPtr<MMX_SoundData> Sound()
    {
        const std::vector<unsigned char> bytes = SoundBytes(1.0);
        return Sounds().CreateWithPtr(UT_String("voice.wav"), bytes.data(), uint32_t(bytes.size()));
    }
    // Black and white pixels of the waveform's band in columns [from, to).
    std::pair<int, int> Count(tltest::Canvas& canvas, int from, int to)
    {
        // Colours must match exactly, so blended edge pixels and other colours fall in neither
        // count. Rows 4 to 14 are read, and the pair holds black first, then white.
        int black = 0;
        int white = 0;
        for (int x = from; x < to; ++x)
            for (int y = 4; y < 15; ++y) {
                const uint32_t colour = canvas.At(x, y);
                black += colour == 0;
                white += colour == 0x00FFFFFF;
            }
        return {black, white};
    }

    // The row is built on raw pointers to the level and the list, so it is declared after them and
    // destroyed first.
    std::unique_ptr<AS_SoundLevel> m_level {AS_SoundLevel::BuildLevel(UT_String(u"Voice"), 2001)};
    WaveformList m_list;
    std::unique_ptr<TL_SoundLayer> m_row;
    TL_TimelineMapper m_mapper;
};

} // namespace

TEST_F(SoundRow, WaveformIsWhiteOverTheSelectedFramesOnly)
{
    m_row->SetSelectedMode(true);
    {
        // Twelve frames of 10 pixels fill columns 0 to 119. The canvas starts out white, so a
        // white count of zero also shows that the row has painted its whole band.
        tltest::Canvas canvas(200, 19);
        m_row->DrawTrack(&canvas.Toolbox(), nullptr, 0, 0, 10, false, TL_CellsSelection(), false, 0, 20, m_mapper);
        const auto [black, white] = Count(canvas, 0, 120);
        EXPECT_GT(black, 100) << "a black waveform";
        EXPECT_EQ(white, 0);
    }
    {
        tltest::Canvas canvas(200, 19);
        m_row->DrawTrack(&canvas.Toolbox(), nullptr, 0, 0, 10, true, TL_CellsSelection(), false, 0, 20, m_mapper);
        const auto [black, white] = Count(canvas, 0, 120);
        EXPECT_EQ(black, 0) << "a whole-row selection whitens every column";
        EXPECT_GT(white, 100);
    }
    {
        tltest::Canvas canvas(200, 19);
        // The range holds frames 3, 4 and 5, which at 10 pixels each are columns 30 to 59.
        m_row->DrawTrack(&canvas.Toolbox(), nullptr, 0, 0, 10, true, TL_CellsSelection(3, 3), false, 0, 20, m_mapper);
        const auto inside = Count(canvas, 30, 60);
        const auto before = Count(canvas, 0, 30);
        const auto after = Count(canvas, 60, 120);
        EXPECT_EQ(inside.first, 0);
        EXPECT_GT(inside.second, 20);
        EXPECT_EQ(before.second, 0);
        EXPECT_EQ(after.second, 0);
        EXPECT_GT(before.first + after.first, 100);
    }
    EXPECT_FALSE(m_row->ShouldDrawBottomSelectionBar()) << "the waveform takes the bottom";
}
