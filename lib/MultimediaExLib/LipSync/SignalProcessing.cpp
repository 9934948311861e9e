/*
 * Prepares a frame of samples and turns it into a spectrum, all in place. The forward path works
 * in two steps: FFT treats the samples as half as many complex pairs, and Realft then splits that
 * result into the bins of the real signal. The window and the forward factors are cached in the
 * current state for one length each, so alternating between lengths recomputes them. The
 * transforms need a length that is a power of two, and they index from 1 through a pointer set one
 * element before the data.
 */
#include "SignalProcessing.h"

#include "LipSyncState.h"

#include <algorithm>
#include <cmath>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace LipSync {

// Going downwards means x[i - 1] still has its old value when it is used. With k = 0.5, {2, 4, 6}
// becomes {1, 3, 4}.
void PreEmphasise(Vector& s, float k)
{
    float* x = s.Data();
    for (int i = s.Size() - 1; i >= 1; --i)
        x[i] -= k * x[i - 1];
    if (s.Size() > 0)
        x[0] = static_cast<float>(x[0] * (1.0 - k));
}

void Ham(Vector& s)
{
    const int length = s.Size();
    WindowCache& cache = LipsyncMemoryManager::Current().State().window;
    if (cache.length != length) {
        cache.values.assign(length, 0.0f);
        // A length of 1 would divide by zero. For length 5 the step is a quarter turn and the
        // values are about 0.08, 0.54, 1, 0.54 and 0.08.
        const float step = length > 1 ? static_cast<float>(6.2831853 / (length - 1)) : 0.0f;
        for (int i = 0; i < length; ++i) {
            const float angle = static_cast<float>(i) * step;
            cache.values[i] = static_cast<float>(0.54 - 0.46 * std::cos(angle));
        }
        // Set last, so the length never vouches for values that are not filled in.
        cache.length = length;
    }
    float* x = s.Data();
    for (int i = 0; i < length; ++i)
        x[i] *= cache.values[i];
}

namespace {

// The pairs of complex positions (1-based, real parts) that the
// bit-reversal reordering of n floats exchanges.
std::vector<int> BitReversalSwaps(int n)
{
    // j runs through the positions in bit-reversed order. For n = 8, i = 1, 3, 5, 7 meets j = 1,
    // 5, 3, 7, which gives the one pair (3, 5). Taking only j > i lists a pair once; a second
    // exchange would undo the first.
    std::vector<int> swaps;
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            swaps.push_back(i);
            swaps.push_back(j);
        }
        int m = n >> 1;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    return swaps;
}

void BitReverse(float* x, const std::vector<int>& swaps)
{
    for (std::size_t p = 0; p < swaps.size(); p += 2) {
        const int i = swaps[p];
        const int j = swaps[p + 1];
        std::swap(x[j], x[i]);
        std::swap(x[j + 1], x[i + 1]);
    }
}

// Appends `count` factors (wr, wi) of angle theta, starting from (1, 0)
// advanced `skip` times by the recurrence wpr = -2 sin^2(theta / 2),
// wpi = sin theta.
void AppendFactors(std::vector<double>& factors, double theta, int skip, int count)
{
    const double half = std::sin(0.5 * theta);
    const double wpr = -2.0 * half * half;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int k = 0; k < skip + count; ++k) {
        if (k >= skip) {
            factors.push_back(wr);
            factors.push_back(wi);
        }
        // The update of wi needs wr as it was before this step.
        const double t = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + t * wpi + wi;
    }
}

// The factors of the butterfly groups of every span.
std::vector<double> ComplexFactors(int n, bool invert)
{
    // Butterflies reads these in sequence, so the order must match its loops: for n = 8, one
    // factor for span 2, then two for span 4.
    std::vector<double> factors;
    for (int span = 2; n > span; span *= 2)
        AppendFactors(factors, invert ? -6.28318530717959 / span : 6.28318530717959 / span, 0, span / 2);
    return factors;
}

// The factors of the real transform's split steps i = 2 ... N/4 - 1.
std::vector<double> RealFactors(int n)
{
    std::vector<double> factors;
    // The first factor belongs to i = 2, hence the skip. For n = 16 there are two, for i = 2 and
    // 3.
    AppendFactors(factors, 6.28318530717959 / n, 1, std::max(0, n / 4 - 2));
    return factors;
}

const FftCache& Factors(int n)
{
    FftCache& cache = LipsyncMemoryManager::Current().State().fft;
    // The returned reference is to the shared cache, so a call with another size changes what it
    // holds.
    if (cache.size != n) {
        cache.swaps = BitReversalSwaps(n);
        cache.complexFactors = ComplexFactors(n, false);
        cache.realFactors = RealFactors(n);
        cache.size = n;
    }
    return cache;
}

#ifdef __SSE2__
// One butterfly with the pair (re, im) in the two lanes: the products and
// their sum are the scalar form's, lane by lane (a - b is a + (-b)).
inline void Butterfly(float* xi, float* xk, __m128d w, __m128d signedWi)
{
    const __m128d v = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(xk))));
    const __m128d swapped = _mm_shuffle_pd(v, v, 1);
    const __m128 temp = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(w, v), _mm_mul_pd(signedWi, swapped)));
    const __m128 a = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(xi)));
    _mm_store_sd(reinterpret_cast<double*>(xk), _mm_castps_pd(_mm_sub_ps(a, temp)));
    _mm_store_sd(reinterpret_cast<double*>(xi), _mm_castps_pd(_mm_add_ps(a, temp)));
}
#endif

void Butterflies(float* x, int n, const double* factors)
{
    for (int span = 2; n > span; span *= 2) {
        const int step = 2 * span;
        for (int m = 1; m < span; m += 2, factors += 2) {
            const double wr = factors[0];
            const double wi = factors[1];
#ifdef __SSE2__
            const __m128d w = _mm_set1_pd(wr);
            // The low lane is -wi and the high lane wi; times (im, re) they complete wr * re - wi
            // * im and wr * im + wi * re.
            const __m128d signedWi = _mm_set_pd(wi, -wi);
            for (int i = m; i <= n; i += step)
                Butterfly(x + i, x + i + span, w, signedWi);
#else
            for (int i = m; i <= n; i += step) {
                const int k = i + span;
                const float tempr = static_cast<float>(wr * x[k] - wi * x[k + 1]);
                const float tempi = static_cast<float>(wr * x[k + 1] + wi * x[k]);
                x[k] = x[i] - tempr;
                x[k + 1] = x[i + 1] - tempi;
                x[i] += tempr;
                x[i + 1] += tempi;
            }
#endif
        }
    }
}

} // namespace

void FFT(Vector& s, int invert)
{
    float* x = s.Data() - 1; // 1-based
    const int n = s.Size();
    if (invert) {
        // The cache holds forward factors only, so the inverse builds its own tables on each call.
        BitReverse(x, BitReversalSwaps(n));
        Butterflies(x, n, ComplexFactors(n, true).data());
        const float scale = static_cast<float>(n / 2);
        for (int i = 1; i <= n; ++i)
            x[i] /= scale;
    } else {
        const FftCache& cache = Factors(n);
        BitReverse(x, cache.swaps);
        Butterflies(x, n, cache.complexFactors.data());
    }
}

void Realft(Vector& s)
{
    FFT(s, 0);
    float* x = s.Data() - 1; // 1-based
    const int n = s.Size();
    const double* factors = Factors(n).realFactors.data();
    for (int i = 2; i <= n / 4 - 1; ++i, factors += 2) {
        const double wr = factors[0];
        const double wi = factors[1];
        const int i1 = 2 * i - 1;
        const int i2 = i1 + 1;
        // Each step handles a bin and its mirror image: for n = 16 and i = 2, positions 3, 4 and
        // 15, 16.
        const int i3 = n + 3 - 2 * i;
        const int i4 = i3 + 1;
        // The four values are combined before the first is overwritten below.
        const float h1r = (x[i1] + x[i3]) / 2;
        const float h1i = (x[i2] - x[i4]) / 2;
        const float h2r = (x[i2] + x[i4]) / 2;
        const float h2i = -(x[i1] - x[i3]) / 2;
        x[i1] = static_cast<float>(h1r + wr * h2r - wi * h2i);
        x[i2] = static_cast<float>(h1i + wr * h2i + wi * h2r);
        x[i3] = static_cast<float>(h1r - wr * h2r + wi * h2i);
        x[i4] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    }
    if (n >= 2) {
        // The first pair holds the sums of the even-placed and odd-placed samples, so adding them
        // gives bin 0.
        x[1] = x[1] + x[2];
        x[2] = 0.0f;
    }
}

} // namespace LipSync
