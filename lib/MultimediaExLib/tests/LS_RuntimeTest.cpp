/*
 * Exercises the recogniser's runtime: the arena, the label table, arithmetic on logarithms, error
 * reports, and vectors and matrices. One LipsyncMemoryManager at a time owns the memory blocks and
 * the shared state, so the tests that allocate or look up labels create it first and lose that
 * state when it goes out of scope. Errors surface as LipSyncException and are checked by status,
 * while log lines are caught through a Qt message handler that LogCapture installs.
 */
#include <gtest/gtest.h>

#include "LS_TestSupport.h"
#include "LipSync/Label.h"
#include "LipSync/LipSyncException.h"
#include "LipSync/LipSyncState.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "LipSync/LogMath.h"
#include "LipSync/Matrix.h"

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace LipSync;

namespace {

// Global because Qt takes a plain function as its message handler, which cannot carry an object.
// LogCapture empties it on construction only, so the lines stay readable after the capture ends.
std::vector<std::string> g_logged;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged.push_back(text.toStdString());
}

// Captures the lines logged through Qt while it lives.
class LogCapture
{
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(Capture))
    {
        g_logged.clear();
    }
    // Puts the earlier handler back, so captures must end in the reverse order of their start.
    ~LogCapture() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous;
};

// Packs the floats as raw bytes in host order, the form that Read and ReadSymMatrix take. The
// stream is built from a std::string and so keeps zero bytes, of which a value such as 1.5f has
// some.
std::istringstream FloatStream(const std::vector<float>& values)
{
    std::string bytes(values.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return std::istringstream(bytes);
}

} // namespace

TEST(LipsyncMemoryManager, AllocatesFreesAndReallocatesFromItsList)
{
    LipsyncMemoryManager arena;
    EXPECT_EQ(LipsyncMemoryManager::Instance(), &arena);
    arena.free(nullptr);
    EXPECT_EQ(arena.GetBlockCount(), 0u);

    // Three blocks come from three entry points, and each must be linked into the same list.
    auto* a = static_cast<char*>(arena.malloc(10));
    auto* b = static_cast<int*>(arena.calloc(4, sizeof(int)));
    void* c = arena.realloc(nullptr, 3); // null behaves as malloc
    EXPECT_EQ(arena.GetBlockCount(), 3u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b[i], 0);

    std::memcpy(a, "abcdefghij", 10);
    // A realloc replaces its block in the list, so shrinking and growing leave the count at 3.
    // Only the first 4 bytes survive the shrink, and only those are compared after the growth.
    auto* shrunk = static_cast<char*>(arena.realloc(a, 4));
    EXPECT_EQ(std::string(shrunk, 4), "abcd");
    auto* grown = static_cast<char*>(arena.realloc(shrunk, 100));
    EXPECT_EQ(std::string(grown, 4), "abcd");
    EXPECT_EQ(arena.GetBlockCount(), 3u);

    arena.free(b); // a block in the middle of the list
    arena.free(c);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
}

TEST(LipsyncMemoryManager, RefusesSecondComputationAndResetsStateWhenDestroyed)
{
    {
        LipsyncMemoryManager arena;
        // The refused second arena must leave the first one registered, which the next line
        // checks.
        EXPECT_EQ(LS_StatusOf([] { LipsyncMemoryManager second; }), 1000);
        EXPECT_EQ(LipsyncMemoryManager::Instance(), &arena);
        // Leaves a label, a changed name and an unfreed block behind, so that the arena created
        // after this scope can be seen to start clean.
        GetLabId("A", true);
        arena.State().programName = "changed";
        arena.malloc(64);
    }
    EXPECT_EQ(LipsyncMemoryManager::Instance(), nullptr);
    EXPECT_EQ(LS_StatusOf([] { Vector v(3); }), 1000) << "no allocation without an arena";

    LipsyncMemoryManager fresh;
    EXPECT_EQ(fresh.GetBlockCount(), 0u);
    EXPECT_EQ(GetLabId("A", false), nullptr);
    EXPECT_EQ(fresh.State().programName, "nul");
}

TEST(LipsyncMemoryManager, FailedAllocationsLinkNothing)
{
    LipsyncMemoryManager arena;
    // 1 << 33 fits a 64-bit size_t but not the 32-bit size kept with a block.
    EXPECT_THROW(arena.malloc(std::size_t(1) << 33), std::bad_alloc) << "sizes are kept in 32 bits";
    // Here the product of count and size exceeds size_t, so it has to be checked before it is used
    // as a size.
    EXPECT_THROW(arena.calloc(std::numeric_limits<std::size_t>::max() / 2, 4), std::bad_alloc);
    EXPECT_EQ(arena.GetBlockCount(), 0u);
}

TEST(LipSyncLabels, CellsAreFoundCreatedAndShared)
{
    LipsyncMemoryManager arena;
    EXPECT_EQ(GetLabId("A", false), nullptr);
    // The second argument decides whether a missing name is created; without it the lookup returns
    // null and adds nothing.
    NameCell* a = GetLabId("A", true);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "A");
    EXPECT_EQ(a->bigramIndex, 0);
    EXPECT_EQ(GetLabId("A", true), a);
    EXPECT_EQ(GetLabId("A", false), a);

    // Names of one chain: many short names share chains among 701.
    std::vector<NameCell*> cells;
    // 2000 names in 701 chains must collide. Looking them up after the last insertion also shows
    // that cells keep their address while the table grows.
    for (int i = 0; i < 2000; ++i)
        cells.push_back(GetLabId(("w" + std::to_string(i)).c_str(), true));
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(GetLabId(("w" + std::to_string(i)).c_str(), false), cells[i]) << i;
    // Characters above 127 hash as signed bytes and still find their cell.
    NameCell* high = GetLabId("\xe9t\xe9", true);
    EXPECT_EQ(GetLabId("\xe9t\xe9", false), high);

    // Empties the table, so cell pointers taken before this call must not be used after it.
    InitLabel();
    EXPECT_EQ(GetLabId("A", false), nullptr);
}

TEST(LipSyncLabels, TriStripDropsLeftAndRightContext)
{
    // The cut falls after the first minus and before the last plus, so "a-b-c+d+e" keeps "b-c+d".
    // Names with only one of the marks lose only that side.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"a-b+c", "b"}, {"b", "b"}, {"a-b", "b"}, {"b+c", "b"}, {"a-b-c+d+e", "b-c+d"}, {"", ""}};
    for (const auto& c : cases) {
        // TriStrip edits its argument in place, so each literal is first copied into a writable
        // buffer.
        char buffer[32];
        std::strcpy(buffer, c.in);
        TriStrip(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST(LipSyncLogMath, LAddAndL2F)
{
    // The pair 0 and -30 appears in both orders because either argument may be the larger. Its
    // exact sum is about 9e-14, within the tolerance of 0.
    const struct
    {
        double x, y, sum;
    } cases[] = {
        {LZERO, LZERO, LZERO}, {0, -30, 0}, {-30, 0, 0}, {0, 0, std::log(2.0)},
        {-1, -2, std::log(std::exp(-1.0) + std::exp(-2.0))}, {LSMALL - 1, LZERO, LZERO},
        {-6e9, -6e9 - 1, LZERO}, // below LSMALL counts as zero
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LAdd(c.x, c.y), c.sum, 1e-12) << c.x << " + " << c.y;
    EXPECT_EQ(L2F(LSMALL - 1), 0.0);
    EXPECT_DOUBLE_EQ(L2F(1.0), std::exp(1.0));
}

TEST(LipSyncLogMath, LAddIgnoresStaleErrnoAndRefusesNaN)
{
    // errno left by unrelated library calls between frames must not matter.
    for (int stale : {EDOM, ERANGE}) {
        // Set right before the call, so that LAdd meets the stale value and no other library call
        // has replaced it.
        errno = stale;
        EXPECT_NEAR(LAdd(-1, -1.5), std::log(std::exp(-1.0) + std::exp(-1.5)), 1e-12) << stale;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so it is tried in both positions: an ordering test alone
    // could let it slip through.
    EXPECT_EQ(LS_StatusOf([&] { LAdd(nan, 0); }), 9);
    EXPECT_EQ(LS_StatusOf([&] { LAdd(0, nan); }), 9);
}

TEST(LipSyncDiagnostics, FatalRaisesAndWarningReturnsWithOneLoggedLine)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    try {
        const char* format = "LoadHMM: %s %d %c %e %f%q|"; // %q is not known: prints nothing
        // A positive status throws, and what() carries the formatted text without the program name
        // and severity that the log line adds.
        Error(17, format, "X", 42, 'Z', 1.5, 2.25);
        FAIL() << "no exception";
    } catch (const LipSyncException& e) {
        EXPECT_EQ(e.GetStatus(), 17);
        EXPECT_STREQ(e.what(), "LoadHMM: X 42 Z 1.500000e+00 2.250000|");
    }
    // Zero and negative statuses are warnings: Error returns and the test runs on.
    Error(0, "No tokens survived to end of input for %s", "nil");
    Error(-1, "still %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing goes to standard output";
    // The fatal error is logged as well as thrown, which makes three lines. The assertion stops
    // the test before the indexing below if any is absent.
    ASSERT_EQ(g_logged.size(), 3u);
    EXPECT_NE(g_logged[0].find("nul: ERROR LoadHMM: X 42"), std::string::npos) << g_logged[0];
    EXPECT_EQ(g_logged[1], "nul: WARNING No tokens survived to end of input for nil");
    EXPECT_EQ(g_logged[2], "nul: WARNING still 1");
}

TEST(LipSyncNumeric, VectorsAndMatricesReadHostFloats)
{
    LipsyncMemoryManager arena;
    // Elements count from 1 and start at zero.
    Vector v(3);
    EXPECT_EQ(v(1), 0.0f);
    auto in = FloatStream({1.5f, -2.0f, 3.25f});
    v.Read(in);
    EXPECT_EQ(v(1), 1.5f);
    EXPECT_EQ(v(3), 3.25f);

    // Two floats for three elements: the message names the first component that could not be read,
    // counted from 1.
    auto shortIn = FloatStream({1.0f, 2.0f});
    try {
        v.Read(shortIn);
        FAIL() << "no exception";
    } catch (const LipSyncException& e) {
        EXPECT_EQ(e.GetStatus(), 8);
        EXPECT_STREQ(e.what(), "ReadVector: Reading vector component 3");
    }

    SMatrix m(3, 3);
    EXPECT_EQ(m.GetUse(), 0);
    m.IncUse();
    EXPECT_EQ(m.GetUse(), 1);
    // Six values fill the upper triangle row by row, 1 2 3, then 4 5, then 6, and each is mirrored
    // below the diagonal. That is n * (n + 1) / 2 values for size n.
    auto sym = FloatStream({1, 2, 3, 4, 5, 6});
    m.ReadSymMatrix(sym);
    const float expected[3][3] = {{1, 2, 3}, {2, 4, 5}, {3, 5, 6}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(m(r, c), expected[r - 1][c - 1]) << r << "," << c;
    auto shortSym = FloatStream({1, 2, 3, 4});
    EXPECT_EQ(LS_StatusOf([&] { m.ReadSymMatrix(shortSym); }), 8);
}

TEST(LipSyncNumeric, CovDetIsTheLogOfTheAbsoluteDeterminant)
{
    LipsyncMemoryManager arena;
    // The last determinant is 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = -3. The sign is lost
    // in the logarithm of the absolute value.
    const struct
    {
        std::vector<float> values;
        double det;
    } cases[] = {
        {{4, 2, 2, 3}, 8},
        {{0, 1, 1, 0}, -1}, // needs a row exchange
        {{2, 0, 0, 0, 3, 0, 0, 0, 0.5f}, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8, 10}, -3},
    };
    for (const auto& c : cases) {
        // Only sizes 2 and 3 are told apart here, so a case of another size needs this line
        // changed.
        const int n = c.values.size() == 4 ? 2 : 3;
        Matrix m(n, n);
        for (int r = 1; r <= n; ++r)
            for (int k = 1; k <= n; ++k)
                m(r, k) = c.values[(r - 1) * n + (k - 1)];
        EXPECT_NEAR(CovDet(m), std::log(std::fabs(c.det)), 1e-6) << c.det;
        EXPECT_EQ(m(1, 1), c.values[0]) << "works on a copy";
    }
    // The second row is not written, so the case counts on a new matrix starting as zeros. A zero
    // determinant has no logarithm and raises status 9.
    Matrix singular(2, 2);
    singular(1, 1) = 1;
    singular(1, 2) = 2;
    EXPECT_EQ(LS_StatusOf([&] { CovDet(singular); }), 9);
}
