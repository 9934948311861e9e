#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// The inverse of a 4 x 4 single-precision matrix, bit for bit the one
// VS_Matrix::MatrixInverse gives (Crout LU decomposition with implicit
// scaling and partial pivoting, then one substitution per column of the
// identity): the same operations in the same order, with every loop bound
// known when compiled so that the loops unroll. False, with `result` left
// as it was, where that function fails.
inline bool AS_InvertMatrix(const float (&source)[4][4], float (&result)[4][4])
{
    float a[4][4];
    std::memcpy(a, source, sizeof a);
    float scale[4];
    int pivots[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            big = std::max(big, std::fabs(a[i][j]));
        if (double(big) < 1e-18 || !std::isfinite(big))
            return false;
        scale[i] = 1.0f / big;
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
#pragma GCC unroll 4
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
#pragma GCC unroll 4
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivot = j;
#pragma GCC unroll 4
        for (int i = j; i < 4; ++i) {
            float sum = a[i][j];
#pragma GCC unroll 4
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float weight = scale[i] * std::fabs(sum);
            if (weight >= big) {
                big = weight;
                pivot = i;
            }
        }
        if (pivot != j) {
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                std::swap(a[pivot][k], a[j][k]);
            scale[pivot] = scale[j];
        }
        pivots[j] = pivot;
        if (a[j][j] == 0.0f)
            return false;
        if (j < 3) {
            const float inverse = 1.0f / a[j][j];
#pragma GCC unroll 4
            for (int i = j + 1; i < 4; ++i)
                a[i][j] *= inverse;
        }
    }
    float out[4][4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        b[c] = 1.0f;
        int first = -1;
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            const int p = pivots[i];
            float sum = b[p];
            b[p] = b[i];
            if (first >= 0) {
                // From the first nonzero on, as the substitution skips the
                // leading zeros.
#pragma GCC unroll 4
                for (int j = 0; j < i; ++j)
                    if (j >= first)
                        sum -= a[i][j] * b[j];
            } else if (sum != 0.0f) {
                first = i;
            }
            b[i] = sum;
        }
#pragma GCC unroll 4
        for (int i = 3; i >= 0; --i) {
            float sum = b[i];
#pragma GCC unroll 4
            for (int j = i + 1; j < 4; ++j)
                sum -= a[i][j] * b[j];
            b[i] = sum / a[i][i];
        }
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            out[r][c] = b[r];
    }
    std::memcpy(result, out, sizeof out);
    return true;
}
