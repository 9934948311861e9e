/*
 * Checks a sound device without hardware whose clock moves only when Advance is called. Queued
 * blocks play in order, each finished block reports its tag to the callback given to Open, and
 * Played collects the samples that were heard. Flush and Close drop what is queued without
 * reporting it, so the tests compare both the tags and the samples.
 */
#include "MMX_FakeAudioOutput.h"
#include "QT_Exception.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Makes stereo frames of consecutive values, so a sample's value tells its position: 8192 frames
// from 0 give 0 to 16383. First plus twice the frames must stay within int16_t.
std::vector<int16_t> Block(uint32_t frames, int16_t first)
{
    std::vector<int16_t> samples(std::size_t(frames) * 2);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

class MMXFakeAudioOutputTest : public ::testing::Test
{
protected:
    MMXFakeAudioOutputTest()
    {
        // Opened in the body, when m_done already exists, because the callback appends to it.
        m_output.Open([this](int tag) { m_done.push_back(tag); });
    }
    MMX_FakeAudioOutput m_output;
    std::vector<int> m_done;
};

} // namespace

TEST_F(MMXFakeAudioOutputTest, BlocksPlayInOrderAtTheDeviceRate)
{
    const auto a = Block(8192, 0);
    const auto b = Block(1808, 100);
    m_output.Queue(a.data(), 8192, 0);
    m_output.Queue(b.data(), 1808, 1);
    m_output.Advance(MMX_FakeAudioOutput::Duration(8191));
    EXPECT_TRUE(m_done.empty()) << "one frame of the first block is still to play";
    EXPECT_EQ(m_output.NowNanoseconds(), MMX_FakeAudioOutput::Duration(8191));
    // Advancing by the difference lands exactly on the end of frame 8192; Duration(1) could be off
    // by a rounding.
    m_output.Advance(MMX_FakeAudioOutput::Duration(8192) - MMX_FakeAudioOutput::Duration(8191));
    EXPECT_EQ(m_done, std::vector<int>({0}));
    m_output.Advance(MMX_FakeAudioOutput::Duration(1808));
    EXPECT_EQ(m_done, std::vector<int>({0, 1}));
    std::vector<int16_t> both(a);
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(m_output.Played(), both);
    // An idle device lets time pass without playing anything.
    m_output.Advance(1000000000);
    EXPECT_EQ(m_output.Played().size(), both.size());
}

TEST_F(MMXFakeAudioOutputTest, FlushDropsQueuedBlocksUnreported)
{
    const auto a = Block(1000, 0);
    const auto b = Block(1000, 7);
    m_output.Queue(a.data(), 1000, 0);
    m_output.Queue(a.data(), 1000, 1);
    // Stops halfway through the first block, so 500 frames are heard and neither tag 0 nor tag 1
    // is ever reported.
    m_output.Advance(MMX_FakeAudioOutput::Duration(500));
    m_output.Flush();
    EXPECT_EQ(m_output.QueuedBlocks(), 0u);
    m_output.Queue(b.data(), 1000, 2);
    m_output.Advance(MMX_FakeAudioOutput::Duration(5000));
    EXPECT_EQ(m_done, std::vector<int>({2}));
    const auto played = m_output.Played();
    // 500 frames before the flush and 1000 after it, two samples each. Sample 1000 would be 1000
    // if the old block went on, but the new block starts at 7.
    ASSERT_EQ(played.size(), 2u * 1500);
    EXPECT_EQ(played[999], a[999]);
    EXPECT_EQ(played[1000], b[0]) << "the flushed block stopped at once";
}

TEST(MMXFakeAudioOutput, OpenFailsWithTheBackEndsCodeAndAClosedDeviceTakesNothing)
{
    MMX_FakeAudioOutput output;
    // The failure applies to one Open only; the later call succeeds.
    output.FailNextOpen(-9408);
    try {
        output.Open(nullptr);
        ADD_FAILURE() << "Open should fail";
    } catch (const QT_Exception& error) {
        EXPECT_EQ(error.GetCode(), -9408);
    }
    EXPECT_FALSE(output.IsOpen());
    const auto a = Block(10, 0);
    output.Queue(a.data(), 10, 0);
    EXPECT_EQ(output.QueuedBlocks(), 0u);
    int reported = 0;
    output.Open([&](int) { ++reported; });
    output.Queue(a.data(), 10, 0);
    // Closing with a block still queued discards it, so advancing past its length neither reports
    // nor plays anything.
    output.Close();
    output.Advance(MMX_FakeAudioOutput::Duration(10));
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(output.Played().empty());
}
