/*
 * Serialises model parameters and bigrams into flat float streams. The static functions each fill
 * a writer of their own in a fixed order, and counts precede the values they govern, so a reader
 * knows how much follows. Vector lengths are not checked against those counts; the caller must
 * supply matching ones.
 */
#include "LipSyncStreamWriter.h"

#include "HMMDef.h"

#include <cmath>

namespace LipSync {

namespace {

// The widths add up to the 27 written as the vector size.
constexpr int kWidths[] = {8, 8, 8, 3};

} // namespace

void LipSyncStreamWriter::Value(float v)
{
    m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void LipSyncStreamWriter::Values(const std::vector<float>& values)
{
    for (float v : values)
        Value(v);
}

std::string LipSyncStreamWriter::WriteShapeModel(const LipSyncShapeModel& model)
{
    LipSyncStreamWriter w;
    w.Symbol(BEGINHMM);
    w.Symbol(NUMSTATES);
    w.Number(5);
    w.Symbol(STREAMINFO);
    w.Number(4);
    for (int width : kWidths)
        w.Number(width);
    w.Symbol(VECSIZE);
    w.Number(27);
    w.Symbol(FULLCSYM);
    w.Symbol(NDUR);
    w.Value(kParmKindCode);
    for (int s = 2; s <= 4; ++s) {
        // States are numbered from 2 in the stream because the first and last of the five emit
        // nothing; the vector starts at 0.
        const auto& state = model.states[s - 2];
        w.Symbol(STATE);
        w.Number(s);
        w.Symbol(NUMMIXES);
        for (const auto& stream : state)
            w.Number(static_cast<int>(stream.size()));
        w.Symbol(SWEIGHTS);
        w.Number(4);
        w.Values({1.0f, 1.0f, 1.0f, 1.0f});
        for (int k = 1; k <= 4; ++k) {
            w.Symbol(STREAM);
            w.Number(k);
            const int n = kWidths[k - 1];
            for (std::size_t m = 0; m < state[k - 1].size(); ++m) {
                const LipSyncComponent& c = state[k - 1][m];
                w.Symbol(MIXTURE);
                w.Number(static_cast<int>(m + 1));
                w.Value(c.weight);
                w.Symbol(MEAN);
                w.Number(n);
                w.Values(c.mean);
                w.Symbol(INVCOVAR);
                w.Number(n);
                // Only the upper triangle is written, row by row, the order in which
                // Matrix::ReadSymMatrix reads. Width 8 gives 36 values, so such a component takes
                // 53 floats in all, and one of width 3 takes 18.
                for (int r = 0; r < n; ++r)
                    for (int col = r; col < n; ++col)
                        w.Value(c.inverse[r * n + col]);
                w.Symbol(GCONST);
                w.Value(c.gConst);
            }
        }
    }
    w.Symbol(TRANSP);
    w.Number(5);
    w.Values(model.transP);
    w.Symbol(ENDHMM);
    w.Symbol(EOFSYM);
    return w.Bytes();
}

std::string LipSyncStreamWriter::WriteBigram(
    const std::vector<float>& labels, const std::vector<std::vector<float>>& probabilities)
{
    LipSyncStreamWriter w;
    // N is written once and also gives the row length, so three labels make 1 + 3 x (1 + 3) = 13
    // floats, or 52 bytes.
    w.Number(static_cast<int>(labels.size()));
    for (std::size_t r = 0; r < labels.size(); ++r) {
        w.Value(labels[r]);
        w.Values(probabilities[r]);
    }
    return w.Bytes();
}

float LipSyncStreamWriter::GConst(const std::vector<float>& inverse, int n)
{
    // LogAbsDeterminant overwrites its input, hence the copy. For a 3 x 3 identity the logarithm
    // is 0 and the result is 3 ln(2 pi), about 5.51.
    std::vector<double> a(inverse.begin(), inverse.end());
    return static_cast<float>(n * std::log(2 * M_PI) - LogAbsDeterminant(a, n));
}

} // namespace LipSync
