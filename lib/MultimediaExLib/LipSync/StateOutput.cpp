/*
 * Computes log likelihoods of the current frame for the states of the active models. PSetbjot asks
 * OutP for each emitting state, OutP combines the streams by weight, SOutP adds up the mixture of
 * a stream, and MOutP picks the density formula by covariance kind. Results are kept in the hook
 * of each definition, where a flag lets instances with the same definition share them.
 */
#include "StateOutput.h"

#include "Decoder.h"
#include "LipSyncState.h"
#include "LogMath.h"

#include <cmath>
#include <vector>

namespace LipSync {

namespace {

constexpr float kMinMixWeight = 1.0e-5f;
constexpr int kSmallWidth = 64;

// x - mean, in a stack buffer for the usual widths.
class Difference
{
public:
    Difference(const Vector& x, const SVector& mean)
        : m_size(x.Size())
    {
        if (m_size > kSmallWidth) {
            m_large.resize(m_size);
            m_data = m_large.data();
        }
        for (int i = 0; i < m_size; ++i)
            m_data[i] = x.Data()[i] - mean.Data()[i];
    }
    float operator()(int i) const { return m_data[i - 1]; }

private:
    int m_size;
    float m_small[kSmallWidth];
    std::vector<float> m_large;
    // May point into the object itself, so a copied object would refer to the buffer of its
    // source.
    float* m_data = m_small;
};

float FOutP(const Vector& x, const MixPDF* mp)
{
    const int n = x.Size();
    const Difference d(x, *mp->mean);
    const Matrix& P = *mp->inv;
    float sum = 0.0f;
    for (int i = 1; i < n; ++i) {
        const Vector& row = P.Row(i);
        for (int j = i + 1; j <= n; ++j)
            sum += d(i) * d(j) * row(j);
    }
    // Only the upper triangle was summed, so it counts twice, which relies on a symmetric matrix.
    // The constant and the diagonal join afterwards because they count once.
    sum = sum * 2 + mp->gConst;
    for (int i = 1; i <= n; ++i)
        sum += d(i) * d(i) * P(i, i);
    return -0.5f * sum;
}

float DOutP(const Vector& x, const MixPDF* mp)
{
    const int n = x.Size();
    const Difference d(x, *mp->mean);
    float sum = mp->gConst;
    for (int i = 1; i <= n; ++i)
        sum += d(i) * d(i) / (*mp->var)(i);
    return -0.5f * sum;
}

float XOutP(const Vector& x, const MixPDF* mp)
{
    const Difference d(x, *mp->mean);
    const Matrix& A = *mp->xform;
    float sum = 0.0f;
    for (int k = 1; k <= A.Rows(); ++k) {
        float y = 0.0f;
        for (int i = 1; i <= A.Columns(); ++i)
            y += A(k, i) * d(i);
        sum += y * y;
    }
    return -0.5f * (sum + mp->gConst);
}

} // namespace

float MOutP(const Vector& x, const HMMDef* definition, const MixPDF* mp)
{
    switch (definition->ckind) {
    case FULLC:
        return FOutP(x, mp);
    case DIAGC:
        return DOutP(x, mp);
    default:
        return XOutP(x, mp);
    }
}

float SOutP(const Vector& x, const HMMDef* definition, const StreamElem& stream)
{
    // A single component is taken without its weight.
    if (stream.nMix == 1)
        return MOutP(x, definition, stream.spdf[1].mpdf);
    double total = LZERO;
    for (int m = 1; m <= stream.nMix; ++m) {
        const MixtureElem& me = stream.spdf[m];
        // Skipping tiny weights also avoids the logarithm of zero; if none qualifies, the result
        // stays LZERO.
        if (me.weight > kMinMixWeight)
            total = LAdd(total, std::log(me.weight) + MOutP(x, definition, me.mpdf));
    }
    return static_cast<float>(total);
}

float OutP(Streams& ot, HMMDef* definition, int state)
{
    const StateInfo* info = definition->svec[state].info;
    const int S = definition->swidth[0];
    if (S == 1 && !info->weights)
        return SOutP(*ot.stream[0], definition, info->pdf[1]);
    // Weights and pdf count from 1, ot.stream from 0.
    float sum = 0.0f;
    for (int s = 1; s <= S; ++s)
        sum += (*info->weights)(s)*SOutP(*ot.stream[s - 1], definition, info->pdf[s]);
    return sum;
}

void PSetbjot()
{
    DecoderState& dec = LipsyncMemoryManager::Current().State().decoder;
    // The flags are cleared in a pass of their own, since clearing them in the loop below would
    // compute a shared definition again for each instance.
    for (PhoneInstance* inst : dec.active)
        if (inst->hmm)
            inst->hmm->hook->computed = false;
    for (PhoneInstance* inst : dec.active) {
        HMMDef* hmm = inst->hmm;
        if (!hmm || hmm->hook->computed)
            continue;
        // The first and last states emit nothing: with 5 states, states 2 to 4 fill values 0 to 2.
        for (int j = 2; j < hmm->numStates; ++j)
            hmm->hook->values[j - 2] = OutP(dec.ot, hmm, j);
        hmm->hook->computed = true;
    }
}

} // namespace LipSync
