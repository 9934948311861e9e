/*
 * Turns a binary stream of floats into a square matrix of log probabilities and numbers the words
 * by row, so that the index kept in a word's name cell selects both its row and its column. The
 * stream holds the size N, then N rows of one label followed by N probabilities. Malformed input
 * is reported through Error.
 */
#include "Bigram.h"

#include "Label.h"
#include "LipSyncConfigAdaptor.h"
#include "LipSyncException.h"
#include "LogMath.h"

#include <cmath>
#include <sstream>
#include <string>

namespace LipSync {

namespace {

constexpr double kGramScale = 1.0;
constexpr int kMaxBigramSize = 4096;

bool ReadFloat(std::istream& in, float& v)
{
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

} // namespace

Matrix* LoadBigram(const char* name, LipSyncConfigAdaptor& streams)
{
    std::istringstream in;
    streams.get_stream(name, in);
    if (in.str().empty())
        Error(3, "ReadBigram: Cannot open bigram file %s", name);
    float size;
    // Written as a negation so that NaN, which fails both comparisons, is rejected too. A fraction
    // is cut off below: 7.5 gives N = 7.
    if (!ReadFloat(in, size) || !(size >= 1.0f && size < kMaxBigramSize + 1.0f))
        Error(350, "NumPhn: No nb of bigram probs in %s", name);
    const int N = static_cast<int>(size);
    auto* bigram = new Matrix(N, N);
    int r = 0;
    float label;
    while (ReadFloat(in, label)) {
        ++r;
        std::string word;
        // Labels are stored as numbers: two negative values stand for the special words and the
        // rest are character codes, so 65 becomes "A".
        if (label == -1.0f)
            word = "ENTER";
        else if (label == -2.0f)
            word = "EXIT";
        else if (std::isfinite(label) && label >= 1.0f && label < 256.0f)
            word = std::string(1, static_cast<char>(static_cast<int>(label)));
        else
            word = "?";
        if (r > N)
            Error(350, "ReadBigram: More rows than columns in bigram %s", name);
        NameCell* cell = GetLabId(word.c_str(), false);
        if (!cell)
            Error(343, "ReadBigram: Label name %s in bigram file %s is unknown", word.c_str(), name);
        // Rows count from 1, so 0 means that the name has no row yet.
        if (cell->bigramIndex != 0)
            Error(350, "ReadBigram: Duplicated name %s in bigram %s", word.c_str(), name);
        cell->bigramIndex = r;
        float sum = 0.0f;
        for (int c = 1; c <= N; ++c) {
            float p;
            if (!ReadFloat(in, p))
                Error(350, "ReadBigram: Row %s of bigram %s is short", word.c_str(), name);
            if (p < 0 || std::isnan(p))
                Error(350, "ReadBigram: In bigram file (%s), entry %d for %s is -ve (%e)", name, c, word.c_str(),
                    static_cast<double>(p));
            sum += p;
            (*bigram)(r, c) = p < kMinLogArg ? static_cast<float>(LZERO)
                                             : static_cast<float>(std::log(static_cast<double>(p)) * kGramScale);
        }
        if (sum < 0.99f || sum > 1.01f)
            Error(350, "ReadBigram: Row %s of bigram %s adds up to %f", word.c_str(), name, static_cast<double>(sum));
    }
    // Surplus rows were caught inside the loop, which leaves only missing ones to find here.
    if (r < N)
        Error(350, "ReadBigram: More columns than rows in bigram %s", name);
    return bigram;
}

} // namespace LipSync
