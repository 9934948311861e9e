#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundCol.h"
#include "MMX_FrameTrackDataIterator.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundTrackDataIterator.h"

#include <gtest/gtest.h>

namespace {

MMX_SoundBuffer* Buffer(uint32_t start, uint32_t end)
{
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    auto* buffer = new MMX_SoundBuffer(sound);
    buffer->m_startFrame = start;
    buffer->m_endFrame = end;
    return buffer;
}

} // namespace

TEST(ASDopeSheetSoundCell, LipSyncCodesCoverTheClipsFramesOnly)
{
    AS_DopeSheetSoundCell empty;
    EXPECT_EQ(empty.GetSoundBuffer(), nullptr);
    EXPECT_EQ(empty.GetStartFrame(), 0);
    empty.SetLipSyncInfo(0, 3, false);
    EXPECT_FALSE(empty.IsLipSyncValid());

    AS_DopeSheetSoundCell cell(Buffer(2, 6));
    EXPECT_EQ(cell.GetStartFrame(), 2);
    cell.ClearLipSync(true);
    cell.SetLipSyncInfo(4, 7, false);
    EXPECT_EQ(cell.GetLipSyncCodes(), (std::vector<uint8_t> {0, 0, 7}));
    cell.SetLipSyncInfo(1, 5, false);
    cell.SetLipSyncInfo(6, 5, false);
    cell.SetLipSyncInfo(-1000, 5, false);
    EXPECT_EQ(cell.GetLipSyncCodes().size(), 3u);
    EXPECT_FALSE(cell.IsLipSyncValid()); // frames 5 is still missing
    cell.SetLipSyncInfo(5, 8, false);
    EXPECT_TRUE(cell.IsLipSyncValid());
    EXPECT_EQ(cell.GetLipSyncInfo(5), 8);
    EXPECT_EQ(cell.GetLipSyncInfo(9), 0);
    cell.SetLipSyncInfo(2, 1, true);
    EXPECT_FALSE(cell.IsLipSyncValid());
    cell.ClearLipSync(false);
    EXPECT_TRUE(cell.GetLipSyncCodes().empty());
}

TEST(ASSoundCol, MergeAppendsAndLastFrameIsTheLatestEnd)
{
    AS_SoundCol col;
    EXPECT_EQ(col.GetLastFrame(), 0);
    col.push_back({4, 0, 10, nullptr});
    AS_SoundCol other;
    other.push_back({-2, 0, 5, nullptr});
    other.push_back({20, 1, 3, nullptr});
    col.Merge(other);
    ASSERT_EQ(col.size(), 3u);
    EXPECT_EQ(col[2].m_frameOffset, 20);
    EXPECT_EQ(col.GetLastFrame(), 23);
}

// The sound engine's mixers take the gathered collection as it stands.
TEST(ASSoundCol, MixersTakeTheCollectionAndItsLastFrame)
{
    AS_SoundCol col;
    col.push_back({-3, 0, 10, nullptr});
    col.push_back({5, 2, 12, nullptr});
    MMX_SoundTrackDataIterator track(true, 22050, 16, 2, 12);
    EXPECT_EQ(track.AddBuffers(col), col.GetLastFrame());
    EXPECT_EQ(track.GetStopFrame(), 17);
    MMX_FrameTrackDataIterator frames(22050, 16, 2, 12);
    EXPECT_EQ(frames.AddBuffers(col), 17);
    EXPECT_EQ(frames.GetSampleCount(), 17u * 22050 / 12);
}
