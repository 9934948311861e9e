/*
 * Tests the lip-sync decoder from its set-up to the density functions beneath it. The recognition
 * tests turn synthetic tone bursts into observation vectors, run MatchData over them and check the
 * mouth shapes and durations that come back. A memory manager must exist before InitDecoder, since
 * the tests reach the decoder state through it, and it stays in scope for as long as that state is
 * used. DisposePLR follows each recognition run before another block is started.
 */
#include <gtest/gtest.h>

#include "LS_TestSupport.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSync/Decoder.h"
#include "LipSync/LipSyncConfigAdaptor.h"
#include "LipSync/LipSyncEnc.h"
#include "LipSync/LipSyncException.h"
#include "LipSync/LipSyncState.h"
#include "LipSync/LipSyncStreamWriter.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "LipSync/LogMath.h"
#include "LipSync/StateOutput.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace LipSync;

namespace {

// Records what the decoder reports and can cancel a run at a chosen step. Steps must arrive as 1,
// 2, 3 and so on; last is not reset, so each run needs a fresh object.
class Progress : public CLipSyncProgressCallBack
{
public:
    // Steps count from 1, so -1 never matches and the run is not cancelled.
    int cancelAt = -1;
    std::vector<int> maxima;
    int last = 0;

    void Show() override { }
    void Hide() override { }
    void SetBuffNumber(int) override { }
    void SetMax(int steps) override { maxima.push_back(steps); }
    bool StepTo(int step) override
    {
        EXPECT_EQ(step, last + 1);
        last = step;
        // Returning false asks the decoder to stop.
        return step != cancelAt;
    }
};

std::vector<short> Bursts(int n)
{
    // Tone bursts separated by near silence.
    std::mt19937 random(5);
    // The fixed seed gives the same sound on every run, so the expected counts and comparisons
    // stay repeatable.
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<short> out(n);
    for (int i = 0; i < n; ++i) {
        // Segments of 2400 samples, 0.3 s at 8000 Hz, alternate between silence and tone,
        // beginning with silence. The pitch changes from burst to burst: segment 1 has 240 Hz,
        // segment 3 has 360 and segment 5 has 180.
        const bool on = (i / 2400) % 2 == 1;
        const double v = on ? 9000 * std::sin(2 * M_PI * (180 + 60 * ((i / 2400) % 5)) * i / 8000.0) : 0;
        out[i] = static_cast<short>(std::lround(v + noise(random)));
    }
    return out;
}

DataFile Observations(const std::vector<short>& sound)
{
    DataFile file;
    // The length is passed in bytes, two for each sample.
    LipSyncEnc(sound.data(), static_cast<int>(2 * sound.size()), &file);
    return file;
}

// Adds up durations in units of 100 ns, where one frame is 100000, or 10 ms; the sum is therefore
// a frame count times 100000.
int64_t TotalDuration(const std::vector<LipSincer::OneMouth_t>& times)
{
    int64_t sum = 0;
    for (const auto& m : times)
        sum += m.duration;
    return sum;
}

// Global because a Qt message handler is a plain function and cannot carry state of its own. A
// test clears it before capturing.
std::vector<std::string> g_logged;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged.push_back(text.toStdString());
}

} // namespace

TEST(LipSyncDecoder, SetsUpEveryShapeAsAWordEnd)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor streams;
    InitDecoder(streams);
    const DecoderState& dec = arena.State().decoder;
    EXPECT_EQ(dec.numModels, 8);
    // Three sets of nine values: the static ones with energy, their deltas and their
    // accelerations.
    EXPECT_EQ(dec.vecSize, 27);
    EXPECT_EQ(dec.parmKind, MFCC_E_D_A);
    EXPECT_EQ(dec.ot.numStreams, 4);
    const LinkSet* shapes = dec.net.entryNode->succ;
    ASSERT_EQ(LinkCount(shapes), 8);
    // Links count from 1, as do the bigram's rows.
    for (int i = 1; i <= 8; ++i) {
        const PhoneInstance* inst = shapes->links[i]->inst;
        EXPECT_EQ(inst->kind, WORD_END);
        EXPECT_EQ(inst->bigramIndex, i) << "A ... G, X are the bigram's first rows";
        // Three states that emit output plus an entry and an exit state; this is why a word needs
        // three frames.
        EXPECT_EQ(inst->hmm->numStates, 5);
    }
}

TEST(LipSyncDecoder, FirstFrameHoldsTheOutputOfTheFirstState)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor streams;
    InitDecoder(streams);
    DataFile obs = Observations(Bursts(4000));
    Progress progress;
    // Stopping at the first step leaves the tokens as frame 0 made them, so they can be checked
    // below.
    progress.cancelAt = 1;
    std::vector<LipSincer::OneMouth_t> times;
    EXPECT_EQ(MatchData(&obs, times, &progress), -1);
    EXPECT_TRUE(times.empty());
    // A frame spans 200 samples and the next starts 80 later: 1 + (4000 - 200) / 80, rounded down,
    // is 48. The vector also proves that the maximum was set just once.
    ASSERT_EQ(progress.maxima, std::vector<int> {48});

    DecoderState& dec = arena.State().decoder;
    ASSERT_EQ(dec.active.size(), 8u) << "only the successors of ENTER are active";
    // Loads frame 0 again so that the output probability can be recomputed and compared with what
    // the tokens hold.
    GetStreams(&obs, 0, dec.ot);
    for (PhoneInstance* inst : dec.active) {
        const float b2 = OutP(dec.ot, inst->hmm, 2);
        // Exact equality is intended: on the first frame a token's likelihood is nothing but the
        // output of state 2.
        EXPECT_EQ(inst->tokens[2].like, static_cast<double>(b2)) << inst->node->name->name;
        EXPECT_EQ(inst->tokens[2].where, inst);
        // State 3 cannot be reached before the second frame, so its token is still empty.
        EXPECT_EQ(inst->tokens[3].where, nullptr);
    }
    // The completed runs release their observations themselves; after this cancelled one the test
    // closes them.
    SpClose(&obs);
    DisposePLR();
}

TEST(LipSyncDecoder, ShortBlocksHoldOneWordOrNone)
{
    // A word needs three frames; two words need six.
    for (int frames = 1; frames <= 5; ++frames) {
        LipsyncMemoryManager arena;
        LipSyncConfigAdaptor streams;
        InitDecoder(streams);
        // The first frame takes 200 samples and each further one 80, so five frames need 520.
        DataFile obs = Observations(Bursts(200 + 80 * (frames - 1)));
        ASSERT_EQ(obs.nSamples, frames);
        std::vector<LipSincer::OneMouth_t> times;
        g_logged.clear();
        // Captures messages around MatchData alone and puts the old handler back before the
        // results are checked.
        QtMessageHandler previous = qInstallMessageHandler(Capture);
        EXPECT_EQ(MatchData(&obs, times, nullptr), 0);
        qInstallMessageHandler(previous);
        if (frames < 3) {
            EXPECT_TRUE(times.empty()) << frames;
            ASSERT_EQ(g_logged.size(), 1u) << frames;
            EXPECT_EQ(g_logged[0], "nul: WARNING No tokens survived to end of input for nil");
        } else {
            ASSERT_EQ(times.size(), 1u) << frames;
            // With fewer than six frames there is room for a single word, which has to cover all
            // of them.
            EXPECT_EQ(times[0].duration, frames * 100000) << frames;
            EXPECT_TRUE(g_logged.empty());
        }
        DisposePLR();
    }
}

TEST(LipSyncDecoder, TimeListCoversTheBlockWithoutRepeatedShapes)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor streams;
    InitDecoder(streams);
    // The second pass reuses the same models and memory, so anything left over from the first
    // block would show up here.
    for (int block = 0; block < 2; ++block) {
        DataFile obs = Observations(Bursts(128000));
        // 1 + (128000 - 200) / 80, rounded down.
        ASSERT_EQ(obs.nSamples, 1598);
        std::vector<LipSincer::OneMouth_t> times;
        Progress progress;
        EXPECT_EQ(MatchData(&obs, times, &progress), 0);
        EXPECT_EQ(progress.last, 1598);
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(TotalDuration(times), 1598LL * 100000);
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_TRUE(std::string("ABCDEFGX").find(static_cast<char>(times[i].letter)) != std::string::npos);
            EXPECT_GE(times[i].duration, 300000) << "a word lasts three frames at least";
            if (i > 0) {
                EXPECT_NE(times[i].letter, times[i - 1].letter) << "no shape follows itself, entry " << i;
            }
        }
        EXPECT_EQ(obs.data, nullptr) << "released at the end of the block";
        DisposePLR();
    }
}

TEST(LipSyncDecoder, ModelsNetworkAndDataMustAgree)
{
    {
        LipsyncMemoryManager arena;
        LS_TestStreams streams;
        // The network still names X, but the model list no longer does.
        streams.streams["reclist"] = "A\nB\nC\nD\nE\nF\nG\n";
        EXPECT_EQ(LS_StatusOf([&] { InitDecoder(streams); }), 340) << "X has no model";
    }
    {
        LipsyncMemoryManager arena;
        LS_TestStreams streams;
        streams.streams["network"] = "( A X <Y> )";
        // The line "Y X" gives Y the model of X, so the model lookup succeeds and the bigram is
        // what refuses Y.
        streams.streams["reclist"] = "A\nB\nC\nD\nE\nF\nG\nX\nY X\n";
        EXPECT_EQ(LS_StatusOf([&] { InitDecoder(streams); }), 344) << "Y is not in the bigram";
    }
    {
        LipsyncMemoryManager arena;
        LipSyncConfigAdaptor streams;
        InitDecoder(streams);
        DataFile plain;
        // Vectors of 36 bytes are nine floats of plain MFCC, while the models expect 27 values
        // with energy, deltas and accelerations. Four frames would be long enough for a word, so
        // length is not the cause of the error.
        SpCreate(100000, 36, MFCC, &plain);
        const float v[9] = {};
        for (int t = 0; t < 4; ++t)
            PutSample(&plain, t, v);
        std::vector<LipSincer::OneMouth_t> times;
        EXPECT_EQ(LS_StatusOf([&] { MatchData(&plain, times, nullptr); }), 24);
    }
}

TEST(LipSyncOutput, DensitiesAndMixtures)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor streams;
    InitDecoder(streams);
    DecoderState& dec = arena.State().decoder;
    HMMDef* hmm = dec.hmmList.physical[1];
    // State 2 is the first that emits output; stream 1 holds eight values, the size of x below.
    StreamElem& stream = hmm->svec[2].info->pdf[1];
    const MixPDF* mp = stream.spdf[1].mpdf;

    Vector x(8);
    // With x equal to the mean the distance term vanishes and only the constant remains.
    for (int i = 1; i <= 8; ++i)
        x(i) = (*mp->mean)(i);
    EXPECT_EQ(MOutP(x, hmm, mp), -0.5f * mp->gConst) << "d = 0";
    // Moving one component by 2 adds 2 squared times its inverse variance, the 4 in the next line.
    x(1) += 2.0f;
    EXPECT_FLOAT_EQ(MOutP(x, hmm, mp), -0.5f * (mp->gConst + 4 * (*mp->inv)(1, 1)));

    const float mixture = SOutP(x, hmm, stream);
    // Sums the weighted components in the log domain, starting from LZERO as the log of nothing.
    // The result is compared exactly, so the components are added in order and rounded to float
    // only at the end.
    double expected = LZERO;
    for (int m = 1; m <= 7; ++m)
        expected = LAdd(expected, std::log(stream.spdf[m].weight) + MOutP(x, hmm, stream.spdf[m].mpdf));
    EXPECT_EQ(mixture, static_cast<float>(expected));

    // Overwrites the weights of the loaded model, so this check has to come last.
    for (int m = 1; m <= 7; ++m)
        stream.spdf[m].weight = 1.0e-5f;
    EXPECT_EQ(SOutP(x, hmm, stream), static_cast<float>(LZERO)) << "components at the floor are skipped";
}
