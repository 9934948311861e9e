// The lip-sync progress window, run as the analysis runs it, and cancelled
// with a real click on its Cancel button.
#include "CLipSyncProgress.h"
#include "AS_DopeSheetSoundCell.h"
#include "GUT_ProgressWnd.h"
#include "GUT_TestSupport.h"
#include "LipSyncAlgorithm.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundWriter.h"
#include "PL_Window.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Feeds the progress window the calls an analysis makes, SetMax for a block and StepTo for its
// steps, and checks the bar, the modal window and the answer to a cancel. Most tests call
// CLipSyncProgress directly; one goes through ComputeLipSync with its own recogniser, which clicks
// Cancel from inside the running analysis. StepTo carries the cancel back: true means go on, false
// means stop. The recogniser is static state shared by the whole program, so RecogniserScope has
// to reset it before another test runs.
class LipSyncProgress : public guttest::GuiTest
{
protected:
    static void ClickCancel(GUT_ProgressWnd* window)
    {
        // Takes the first push button found, so it relies on Cancel being the only one in the
        // window. A miss returns from this helper alone and the calling test runs on.
        QPushButton* cancel = window->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

    RecordingHandler m_handler;
    // Must follow m_handler: it takes its address, and members are destroyed in reverse order, so
    // the setter goes first.
    UT_MsgHandlerSetter m_setter {&m_handler};
};

// A cell playing `seconds` of a quiet 8000 Hz tone from frame 0.
std::unique_ptr<AS_DopeSheetSoundCell> ToneCell(float seconds)
{
    std::vector<int16_t> samples(static_cast<std::size_t>(seconds * 8000), 0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i % 16) * 100);
    MMX_SoundWriter writer(false, 8000, 16, 1);
    // The data is passed as bytes but the length as a number of samples: 20 seconds give 160000,
    // not 320000.
    writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), static_cast<uint32_t>(samples.size()));
    uint32_t length = 0;
    const unsigned char* bytes = writer.GetData(length);
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(bytes, length, UT_String("tone.wav"));
    auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
    buffer->m_outPoint = seconds;
    buffer->m_endFrame = 1000;
    return std::make_unique<AS_DopeSheetSoundCell>(std::move(buffer));
}

// Puts the built-in recogniser back however a test ends.
struct RecogniserScope
{
    explicit RecogniserScope(LipSyncAlgorithm::BlockRecogniser recogniser)
    {
        LipSyncAlgorithm::SetRecogniser(std::move(recogniser));
    }
    ~RecogniserScope() { LipSyncAlgorithm::SetRecogniser({}); }
};

} // namespace

TEST_F(LipSyncProgress, OneBarRunsAcrossAllBlocks)
{
    // Each call: SetMax(m) when m >= 0, then StepTo(s) when s >= 0.
    struct Call
    {
        int max, step;
    };
    const struct
    {
        const char* what;
        int blocks;
        std::vector<Call> calls;
        // Expected bar: 100 units for each block done plus the share of the current one, rounded
        // down. Blocks of 7 and 3 steps at 7 and 1 give 100 + 33 = 133.
        int bar;
    } cases[] = {
        {"second block half done", 3, {{50, 50}, {50, 25}}, 150},
        {"every block done", 3, {{50, 50}, {50, 50}, {50, 50}}, 300},
        {"uneven blocks", 2, {{7, 7}, {3, 1}}, 133},
        {"a step before any block leaves the bar empty", 3, {{-1, 10}}, 0},
        {"a block of no steps leaves the bar as it was", 3, {{50, 50}, {0, 1}}, 100},
    };
    for (const auto& c : cases) {
        CLipSyncProgress progress(c.blocks, nullptr);
        progress.Show();
        for (const Call& call : c.calls) {
            if (call.max >= 0)
                progress.SetMax(call.max);
            if (call.step >= 0) {
                EXPECT_TRUE(progress.StepTo(call.step)) << c.what;
            }
        }
        EXPECT_EQ(progress.Window()->value(), c.bar) << c.what;
        EXPECT_EQ(progress.Window()->maximum(), c.blocks * 100) << c.what;
    }
}

TEST_F(LipSyncProgress, ModalWindowWithItsCaptionAndMessage)
{
    // Declared first so that it is destroyed last; a Qt parent deletes its children, and would
    // take the window from under the progress object.
    QWidget owner;
    CLipSyncProgress progress(2, &owner);
    progress.Show();
    GUT_ProgressWnd* window = progress.Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->parentWidget(), &owner);
    EXPECT_EQ(window->windowTitle(), Q("Lip Sync"));
    EXPECT_EQ(window->labelText(), Q("Finding the mouth shapes of the sound..."));
    progress.Hide();
    EXPECT_FALSE(window->isVisible());
    progress.SetMax(4);
    EXPECT_TRUE(progress.StepTo(1)) << "hiding is no cancel";
}

TEST_F(LipSyncProgress, CancelStopsEveryLaterStep)
{
    CLipSyncProgress progress(1, nullptr);
    progress.Show();
    progress.SetMax(10);
    EXPECT_TRUE(progress.StepTo(1));
    ClickCancel(progress.Window());
    EXPECT_FALSE(progress.StepTo(2));
    // The bar reaching its end must not bring the analysis back to life.
    EXPECT_FALSE(progress.StepTo(10));
    // Step 10 of 10 puts the bar at its maximum, where a QProgressDialog by default resets itself
    // and clears its cancelled flag. Only a call after that one shows whether the cancel is
    // remembered elsewhere.
    EXPECT_FALSE(progress.StepTo(10));
}

TEST_F(LipSyncProgress, ComputeLipSyncShowsTheWindowOverTheClipAndStopsOnCancel)
{
    QWidget owner;
    std::unique_ptr<AS_DopeSheetSoundCell> cell = ToneCell(20.0f);
    int blocks = 0;
    int announced = 0;
    GUT_ProgressWnd* seen = nullptr;
    // Declared after the locals its lambda captures by reference, so the recogniser is taken out
    // before they die, even when an assertion leaves the test early.
    RecogniserScope scope(
        [&](short*, unsigned long, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack* progress) {
            auto* window = dynamic_cast<GUT_ProgressWnd*>(QApplication::activeModalWidget());
            // The count is already 1 during the first block and 2 during the second, which the
            // cancel below tests for.
            if (blocks++ == 0) {
                seen = window;
                announced = window ? window->maximum() : -1;
            }
            // The first block ends normally with a mouth shape, so there is a partial result for
            // the cancel to discard.
            times.assign(1, LipSincer::OneMouth_t {'A', 10000000});
            progress->SetMax(50);
            for (int step = 1; step <= 50; ++step) {
                // The click is handled before StepTo(25) is called, so that very step answers
                // false and the recogniser returns 1.
                if (blocks == 2 && step == 25 && window)
                    ClickCancel(window);
                if (!progress->StepTo(step))
                    return 1;
            }
            return 0;
        });
    LipSyncAlgorithm::ComputeLipSync(cell.get(), 12.0, PL_Window(&owner));

    // The window is gone by now, so this pointer may be compared with null but not followed.
    ASSERT_NE(seen, nullptr) << "a modal progress window is up while the clip is analysed";
    EXPECT_EQ(announced, LipSyncAlgorithm::CountBlocks({cell.get()}) * 100);
    EXPECT_EQ(blocks, 2) << "the cancel in the second block ends the analysis";
    EXPECT_FALSE(cell->LipSyncInfoExist()) << "a cancelled clip keeps no half result";
    EXPECT_EQ(owner.findChild<QProgressDialog*>(), nullptr) << "the window goes with the analysis";
    EXPECT_TRUE(m_handler.m_messages.empty());
}

TEST_F(LipSyncProgress, ComputeLipSyncOfNoClipDoesNothing)
{
    QWidget owner;
    LipSyncAlgorithm::ComputeLipSync(nullptr, 12.0, PL_Window(&owner));
    EXPECT_EQ(owner.findChild<QProgressDialog*>(), nullptr);
    EXPECT_TRUE(m_handler.m_messages.empty());
}
