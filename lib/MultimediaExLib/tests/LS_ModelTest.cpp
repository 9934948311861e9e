/*
 * Checks the loading of the recogniser's data: the model list and its HMM definitions, the bigram
 * and the grammar network. Most tests put a stream together in memory, hand it to the loader
 * through LS_TestStreams and look at the resulting structure, or catch the failure with
 * LS_FailureOf and compare its status and message. The rest read the built-in streams through
 * LipSyncConfigAdaptor. A LipsyncMemoryManager is set up before a loader runs and outlives the use
 * of its result, and labels have to exist before LoadBigram looks them up.
 */
#include <gtest/gtest.h>

#include "LS_PlaceholderModel.h"
#include "LS_TestSupport.h"
#include "LipSync/Bigram.h"
#include "LipSync/HMMDef.h"
#include "LipSync/LipSyncConfigAdaptor.h"
#include "LipSync/LipSyncException.h"
#include "LipSync/LipSyncStreamWriter.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "LipSync/LogMath.h"
#include "LipSync/Network.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace LipSync;

namespace {

// Packs numbers the way the binary streams hold them; symbols, counts and values are all floats
// there, so a test can spell out a definition as a plain list.
std::string Floats(const std::vector<float>& values)
{
    LipSyncStreamWriter w;
    w.Values(values);
    return w.Bytes();
}

// Keeps the order of the links, which count from 1, and adds a space after each name; a node
// without a name shows as "-".
std::string Names(const LinkSet* set)
{
    std::string out;
    for (int i = 1; i <= LinkCount(set); ++i)
        out += std::string(set->links[i]->name ? set->links[i]->name->name : "-") + " ";
    return out;
}

// For links whose order does not matter. Duplicates collapse, so a node linked twice looks the
// same as one linked once.
std::set<std::string> NameSet(const LinkSet* set)
{
    std::set<std::string> out;
    for (int i = 1; i <= LinkCount(set); ++i)
        out.insert(set->links[i]->name ? set->links[i]->name->name : "-");
    return out;
}

// Returns the first node of that name along the chain, or null; nodes without a name are skipped.
Node* Find(const Network& net, const char* name)
{
    for (Node* n = net.chain; n; n = n->chain)
        if (n->name && std::strcmp(n->name->name, name) == 0)
            return n;
    return nullptr;
}

// Counts the whole chain, entry and exit nodes included, so one shape gives 3.
int NodeCount(const Network& net)
{
    int n = 0;
    for (Node* node = net.chain; node; node = node->chain)
        ++n;
    return n;
}

// The text is stored under the name "grammar", which therefore turns up in error messages. The
// streams end with this call, but the network is used afterwards, so callers create the
// LipsyncMemoryManager themselves.
Network Parse(const std::string& grammar)
{
    LS_TestStreams streams;
    streams.streams["grammar"] = grammar;
    return ParseNetwork("grammar", streams);
}

// Builds a label followed by ten probabilities, with all the weight on one column. hot counts from
// 0, while the loaded matrix counts from 1: hot 7 becomes column 8.
std::vector<float> BigramRow(float label, int hot)
{
    std::vector<float> row(11, 0.0f);
    row[0] = label;
    row[1 + hot] = 1.0f;
    return row;
}

} // namespace

TEST(LipSyncModelData, BuiltInStreamsHaveTheirSizes)
{
    LipSyncConfigAdaptor adaptor;
    const struct
    {
        const char* name;
        // The list is eight letters with a line feed each plus a final zero byte, 17 in all. The
        // bigram is a count and ten rows of 11 floats: 4 * (1 + 110) = 444.
        std::size_t bytes;
    } cases[] = {{"reclist", 17}, {"network", 48}, {"bigram", 444}, {"A", 15292}, {"B", 15292}, {"C", 15292},
        {"D", 15292}, {"E", 15292}, {"F", 15292}, {"G", 15292}, {"X", 15292}};
    for (const auto& c : cases) {
        std::istringstream in;
        adaptor.get_stream(c.name, in);
        EXPECT_EQ(in.str().size(), c.bytes) << c.name;
    }
    std::istringstream in;
    adaptor.get_stream("reclist", in);
    EXPECT_EQ(in.str().back(), '\0');
    std::istringstream unknown;
    adaptor.get_stream("Y", unknown);
    char c;
    // An unknown name is not an error at this level; it leaves a stream with nothing to read.
    EXPECT_FALSE(unknown.get(c));
}

TEST(LipSyncModelData, BuiltInModelsLoad)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    HMMList list = CreateHMMList("reclist", adaptor);
    ASSERT_EQ(list.numLogical, 8);
    LoadHMMDefs(&list, adaptor, nullptr);
    EXPECT_EQ(list.numPhysical, 8);
    const char* letters = "ABCDEFGX";
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(list.entries[i].logical->name[0], letters[i - 1]);
        EXPECT_EQ(list.entries[i].physical, list.entries[i].logical);
        const HMMDef* def = list.entries[i].def;
        EXPECT_EQ(def, list.physical[i]);
        EXPECT_EQ(def->numStates, 5);
        EXPECT_EQ(def->vecSize, 27);
        EXPECT_EQ(def->parmKind, MFCC_E_D_A);
        EXPECT_EQ(def->ckind, FULLC);
        // A model used by a single list entry counts 0 uses; the count becomes visible once
        // entries share it, as the next test shows.
        EXPECT_EQ(def->nUse, 0);
        // Element 0 is the number of streams, and the four widths after it add up to the vector
        // size: 8 + 8 + 8 + 3 = 27.
        const short widths[] = {4, 8, 8, 8, 3};
        for (int s = 0; s <= 4; ++s)
            EXPECT_EQ(def->swidth[s], widths[s]);
        // Transitions are stored as natural logarithms, so a certain step is 0 and an impossible
        // one is LZERO.
        EXPECT_EQ((*def->transP)(1, 2), 0.0f) << "ln 1";
        EXPECT_EQ((*def->transP)(1, 1), static_cast<float>(LZERO));
        EXPECT_EQ((*def->transP)(5, 5), static_cast<float>(LZERO));
        // The fourth stream of the middle state; its last mixture must have a matrix as wide as
        // that stream.
        const StreamElem& energy = def->svec[3].info->pdf[4];
        EXPECT_EQ(energy.nMix, 7);
        EXPECT_EQ(energy.spdf[7].mpdf->inv->Rows(), 3);
    }
}

TEST(LipSyncModelData, ListEntriesMayShareAPhysicalModel)
{
    LipsyncMemoryManager arena;
    LS_TestStreams streams;
    // The explicit length of 15 keeps the literal's closing zero byte, so the list ends like the
    // built-in one. Spaces and tabs may both separate the logical from the physical name.
    streams.streams["list"] = std::string("A\nB A\nC  \tA\nX\n", 15);
    HMMList list = CreateHMMList("list", streams);
    LoadHMMDefs(&list, streams, "");
    EXPECT_EQ(list.numPhysical, 2);
    EXPECT_EQ(list.entries[2].def, list.entries[1].def);
    // A, B and C all resolve to the definition of A, hence 3; X stands alone and stays at 0.
    EXPECT_EQ(list.entries[1].def->nUse, 3);
    EXPECT_EQ(list.entries[4].def->nUse, 0);

    streams.streams["empty"] = "A\n\nB\n";
    EXPECT_EQ(LS_FailureOf([&] { CreateHMMList("empty", streams); }).status, 16);
    EXPECT_EQ(LS_FailureOf([&] { CreateHMMList("missing", streams); }).status, 3);
}

TEST(LipSyncModelData, TransitionRowsMustSumToOne)
{
    const struct
    {
        float stay, step;
        int status;
    } cases[] = {{0.5f, 0.485f, 10}, {0.5f, 0.509f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.52f, 10}};
    for (const auto& c : cases) {
        LipsyncMemoryManager arena;
        LipSyncShapeModel model = MakePlaceholderShapeModel('A');
        // The flat array counts from 0, so index 6 is row 2, column 2 and index 7 is row 2, column
        // 3. The loader's message counts rows from 1.
        model.transP[1 * 5 + 1] = c.stay;
        model.transP[1 * 5 + 2] = c.step;
        LS_TestStreams streams;
        streams.streams["list"] = "A\n";
        streams.streams["A"] = LipSyncStreamWriter::WriteShapeModel(model);
        // Built outside LS_FailureOf, so that a failure in the list cannot pass for the expected
        // one in the definitions.
        HMMList list = CreateHMMList("list", streams);
        const LS_Failure f = LS_FailureOf([&] { LoadHMMDefs(&list, streams, nullptr); });
        EXPECT_EQ(f.status, c.status) << c.stay + c.step << " " << f.message;
        if (c.status) {
            EXPECT_EQ(f.message, "GetTransMat: Bad Trans Mat Sum in Row 2\n");
        }
    }
}

TEST(LipSyncModelData, MalformedDefinitionsAreRefused)
{
    const std::string good = LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('A'));
    std::string streamLimit = good;
    const float five = 5.0f;
    // Patched in place so that the rest of the definition stays valid and the count alone can
    // cause the failure.
    std::memcpy(&streamLimit[4 * 4], &five, 4); // StreamInfo's count
    std::string badSymbol = good;
    const float unknown = 28.0f;
    std::memcpy(&badSymbol[0], &unknown, 4);
    // Supplies the "weights" case below: lowering one mixture weight breaks the sum for the first
    // stream of the first state.
    std::string gconstMissing = LipSyncStreamWriter::WriteShapeModel([] {
        LipSyncShapeModel m = MakePlaceholderShapeModel('B');
        m.states[0][0][0].weight = 0.5f; // weights of the stream no longer sum to 1
        return m;
    }());
    const struct
    {
        const char* name;
        std::string bytes;
        int status;
        const char* message;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 4), 10, "HMError: GetFloat: Float Expected"},
        {"cut in a mean", good.substr(0, 1000), 8, "ReadVector: Reading vector component 5"},
        {"no end", good.substr(0, good.size() - 4) + Floats({2}), 10, "HMError: Garbage at end of macro file"},
        {"no end of model", good.substr(0, good.size() - 8) + Floats({29}), 10, "HMError: <EndHMM> symbol expected"},
        {"stream limit", streamLimit, 10, "HMError: Stream limit exceeded"},
        {"unknown symbol", badSymbol, 1, "Str2SampKind: Unknown Sample Kind ???"},
        {"name in binary", Floats({0, 4, 5, 1}), 10, "HMError: GetString: String in a binary stream"},
        {"no begin", Floats({2}), 10, "HMError: <BeginHMM> symbol expected"},
        {"widths", Floats({0, 5, 2, 3, 3, 6, 7, 14}), 10, "LoadOptions: Sum of Stream widths 6 != vecSize 7"},
        {"weights", gconstMissing, 15, nullptr},
        {"empty", "", 10, "HMError: GetFloat: Float Expected"},
    };
    for (const auto& c : cases) {
        LipsyncMemoryManager arena;
        LS_TestStreams streams;
        streams.streams["list"] = "A\n";
        streams.streams["A"] = c.bytes;
        HMMList list = CreateHMMList("list", streams);
        const LS_Failure f = LS_FailureOf([&] { LoadHMMDefs(&list, streams, nullptr); });
        EXPECT_EQ(f.status, c.status) << c.name << ": " << f.message;
        // A null message means that the status alone is fixed.
        if (c.message) {
            EXPECT_EQ(f.message, c.message) << c.name;
        }
    }
}

TEST(LipSyncModelData, MissingGConstIsComputedFromTheInverseCovariance)
{
    LipsyncMemoryManager arena;
    // A one-stream, one-state diagonal model: 3 states, vector of 2.
    const std::vector<float> def
        = {0, 4, 3, 6, 2, 11, 14, 2, 19, 2, 0.5f, -1, 20, 2, 4, 0.25f, 26, 3, 0, 1, 0, 0, 0.5f, 0.5f, 0, 0, 0, 2, 29};
    LS_TestStreams streams;
    streams.streams["list"] = "Q\n";
    streams.streams["Q"] = Floats(def);
    HMMList list = CreateHMMList("list", streams);
    LoadHMMDefs(&list, streams, nullptr);
    const MixPDF* mp = list.entries[1].def->svec[2].info->pdf[1].spdf[1].mpdf;
    // The logarithms of 4 and 0.25 cancel, leaving 2 ln(2 pi), about 3.676.
    EXPECT_NEAR(mp->gConst, 2 * std::log(2 * M_PI) + std::log(4.0) + std::log(0.25), 1e-5);
    EXPECT_EQ(list.entries[1].def->svec[2].info->weights, nullptr);

    // The writer takes the inverse covariance. Its determinant is 4 * 3 - 2 * 2 = 8, and the
    // covariance has 1/8, hence the minus sign before ln 8.
    const float fromWriter = LipSyncStreamWriter::GConst({4, 2, 2, 3}, 2);
    EXPECT_NEAR(fromWriter, 2 * std::log(2 * M_PI) - std::log(8.0), 1e-5);
}

TEST(LipSyncBigram, LabelsRowsAndSums)
{
    // Loads one table under a fresh arena and returns the failure, with status 0 if there was
    // none. The labels are created first, because a row with an unknown label is refused. The
    // checks inside run only after a successful load.
    auto load = [](const std::vector<std::vector<float>>& rows, int n = 10) {
        LipsyncMemoryManager arena;
        for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X", "ENTER", "EXIT"})
            GetLabId(name, true);
        std::vector<float> all = {static_cast<float>(n)};
        for (const auto& row : rows)
            all.insert(all.end(), row.begin(), row.end());
        LS_TestStreams streams;
        streams.streams["bg"] = Floats(all);
        LS_Failure f = LS_FailureOf([&] {
            Matrix* bigram = LoadBigram("bg", streams);
            EXPECT_EQ(GetLabId("ENTER", false)->bigramIndex, 9);
            EXPECT_EQ(GetLabId("X", false)->bigramIndex, 8);
            EXPECT_EQ((*bigram)(9, 8), 0.0f) << "ENTER is followed by X";
            EXPECT_EQ((*bigram)(9, 1), static_cast<float>(LZERO));
        });
        return f;
    };
    std::vector<std::vector<float>> rows;
    // Labels are character codes, except that -1 stands for ENTER and -2 for EXIT. The row order
    // sets bigramIndex, so ENTER becomes 9.
    const float labels[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'X', -1, -2};
    for (int r = 0; r < 10; ++r)
        rows.push_back(BigramRow(labels[r], r < 8 ? 9 : (r == 8 ? 7 : 9)));
    EXPECT_EQ(load(rows).status, 0);

    auto nine = rows;
    nine.pop_back();
    EXPECT_EQ(load(nine).message, "ReadBigram: More columns than rows in bigram bg");
    auto unknown = rows;
    unknown[3][0] = 'Q';
    EXPECT_EQ(load(unknown).status, 343);
    auto duplicate = rows;
    duplicate[3][0] = 'A';
    EXPECT_EQ(load(duplicate).message, "ReadBigram: Duplicated name A in bigram bg");
    auto lowSum = rows;
    lowSum[2][10] = 0.98f;
    EXPECT_EQ(load(lowSum).status, 350);
    auto negative = rows;
    // The row still adds up to 1, so it is the negative entry itself that must be refused.
    negative[2][1] = -0.1f;
    negative[2][2] = 0.1f;
    EXPECT_EQ(load(negative).status, 350);
    auto extra = rows;
    // Z was never created as a label, yet the error is about the row count, so that check comes
    // before the lookup.
    extra.push_back(BigramRow('Z', 1));
    EXPECT_EQ(load(extra).message, "ReadBigram: More rows than columns in bigram bg");
    EXPECT_EQ(load(rows, 0).status, 350);
}

TEST(LipSyncBigram, BuiltInBigramKeepsShapesFromFollowingThemselves)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X", "ENTER", "EXIT"})
        GetLabId(name, true);
    // Works only after the labels exist, since the loader looks them up and does not create them.
    Matrix* bigram = LoadBigram("bigram", adaptor);
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ((*bigram)(r, r), static_cast<float>(LZERO)) << r;
    // Every block starts with rest, and the end follows only itself.
    for (int c = 1; c <= 10; ++c) {
        EXPECT_EQ((*bigram)(9, c), c == 8 ? 0.0f : static_cast<float>(LZERO)) << c;
        EXPECT_EQ((*bigram)(10, c), c == 10 ? 0.0f : static_cast<float>(LZERO)) << c;
    }
    // A shape may end a block.
    for (int r = 1; r <= 8; ++r)
        EXPECT_GT((*bigram)(r, 10), static_cast<float>(LZERO)) << r;
}

TEST(LipSyncNetwork, BuiltInGrammar)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    const Network net = ParseNetwork("network", adaptor);
    // Eight shapes plus the entry and exit nodes.
    EXPECT_EQ(NodeCount(net), 10) << "no null node is left";
    EXPECT_EQ(Names(net.entryNode->succ), "A B C D E F G X ");
    const std::set<std::string> shapes = {"A", "B", "C", "D", "E", "F", "G", "X"};
    EXPECT_EQ(NameSet(net.exitNode->pred), shapes);
    const Node* a = Find(net, "A");
    std::set<std::string> predecessors = shapes, successors = shapes;
    predecessors.insert("ENTER");
    successors.insert("EXIT");
    for (const char* shape : {"A", "B", "C", "D", "E", "F", "G", "X"}) {
        const Node* n = Find(net, shape);
        ASSERT_NE(n, nullptr) << shape;
        // Pointers are compared here, not contents: the eight shapes must use the very same set,
        // which is also why nUse is 8 below.
        EXPECT_EQ(n->pred, a->pred) << shape << " shares one predecessor set";
        EXPECT_EQ(n->succ, a->succ) << shape << " shares one successor set";
        EXPECT_EQ(n->wordLabel, n->name);
    }
    EXPECT_EQ(NameSet(a->pred), predecessors);
    EXPECT_EQ(NameSet(a->succ), successors);
    EXPECT_EQ(a->succ->nUse, 8);
}

TEST(LipSyncNetwork, SmallGrammars)
{
    LipsyncMemoryManager arena;
    {
        // Angle brackets mean one or more, so X follows itself and ENTER cannot go straight to
        // EXIT.
        const Network net = Parse("$a = X; (<$a>)");
        EXPECT_EQ(NodeCount(net), 3);
        const Node* x = Find(net, "X");
        EXPECT_EQ(Names(net.entryNode->succ), "X ");
        EXPECT_EQ(NameSet(x->succ), (std::set<std::string> {"X", "EXIT"}));
        EXPECT_EQ(NameSet(x->pred), (std::set<std::string> {"X", "ENTER"}));
    }
    {
        // Square brackets make B optional, so A gets a direct link to C beside the one through B.
        const Network net = Parse("( A [B] C )");
        EXPECT_EQ(NodeCount(net), 5);
        EXPECT_EQ(NameSet(Find(net, "A")->succ), (std::set<std::string> {"B", "C"}));
        EXPECT_EQ(NameSet(Find(net, "B")->succ), (std::set<std::string> {"C"}));
        EXPECT_EQ(NameSet(Find(net, "C")->pred), (std::set<std::string> {"A", "B"}));
    }
    {
        // Braces mean zero or more, so B leads to C or straight to EXIT. The comment is skipped,
        // and the name after a single % replaces the word label.
        const Network net = Parse("/* a comment */ ( A %% B %shown {C} )");
        const Node* a = Find(net, "A");
        EXPECT_EQ(a->wordLabel, nullptr) << "two % clear the word label";
        EXPECT_STREQ(Find(net, "B")->wordLabel->name, "shown");
        EXPECT_EQ(NameSet(Find(net, "C")->succ), (std::set<std::string> {"C", "EXIT"}));
        EXPECT_EQ(NameSet(Find(net, "B")->succ), (std::set<std::string> {"C", "EXIT"}));
    }
}

TEST(LipSyncNetwork, SyntaxErrors)
{
    // Held in a variable because the table keeps just the pointer from c_str().
    const std::string deep(1000, '(');
    const struct
    {
        const char* grammar;
        int status;
        const char* message;
    } cases[] = {
        {"(A) B", 22, "ParseError: Garbage at end of file"},
        {"(A", 22, "ParseError: ) expected"},
        {" ", 22, "ParseError: Unexpected EOF"},
        {"", 3, "InitScan: Cannot open Network Defn file grammar"},
        {"A = B;", 22, "ParseError: variable expected"},
        {"$a B;", 22, "ParseError: = expected"},
        {"$a = B (A)", 22, "ParseError: ; expected"},
        {"( [A )", 22, "ParseError: ] expected"},
        {"( {A )", 22, "ParseError: } expected"},
        {"( <A )", 22, "ParseError: > expected"},
        {"( A % )", 22, "ParseError: External name expected"},
        {"( | )", 22, "ParseError: Factor expected"},
        {"( $b )", 23, "PVariable: Variable b is undefined"},
        {deep.c_str(), 22, nullptr},
    };
    for (const auto& c : cases) {
        // A new arena per case, so that nothing from a failed parse reaches the next one.
        LipsyncMemoryManager arena;
        const LS_Failure f = LS_FailureOf([&] { Parse(c.grammar); });
        EXPECT_EQ(f.status, c.status) << c.grammar;
        if (c.message) {
            EXPECT_EQ(f.message, c.message) << c.grammar;
        }
    }
}
