/*
 * Builds, applies and inverts 4 x 4 matrices. Inversion works on a local copy: InvertInto has
 * LUDecomposition factor it, then BackwardSubsitution solves for one column of the inverse at a
 * time, and Assign stores the result only once all four are done, so a failure leaves the matrix
 * as it was. The point transforms divide by the fourth component, so a matrix with a projective
 * part works too.
 */
#include "SR_Matrix.h"

#include <cmath>
#include <cstring>

SR_Matrix::SR_Matrix()
    : SR_Matrix(SCALE, 1.0, 1.0, 1.0)
{ }

SR_Matrix::SR_Matrix(MODE mode, double x, double y, double z)
    : m {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}}
{
    if (mode == SCALE) {
        m[0][0] = x;
        m[1][1] = y;
        m[2][2] = z;
    } else {
        m[3][0] = x;
        m[3][1] = y;
        m[3][2] = z;
    }
}

void SR_Matrix::Assign(const double source[4][4])
{
    // The size is that of the member array, 128 bytes; `source` is only a pointer here.
    std::memcpy(m, source, sizeof m);
}

void SR_Matrix::Translate(const SR_Vector3D& t)
{
    // The translation acts last: after a scale by 2, translating by 3 takes x = 1 to 5.
    MatrixMult(*this, SR_Matrix(TRANSLATION, t.m_x, t.m_y, t.m_z));
}

bool SR_Matrix::LUDecomposition(double a[4][4], std::array<int, 4>& permutation)
{
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        double largest = 0.0;
        for (int j = 0; j < 4; ++j)
            largest = std::max(largest, std::fabs(a[i][j]));
        // Also refuses a row holding a NaN, whose largest element compares
        // below nothing.
        if (!(largest >= 1e-18) || !std::isfinite(largest))
            return false;
        scale[i] = 1.0 / largest;
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double largest = 0.0;
        int pivot = j;
        for (int i = j; i < 4; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // Weighed against the row's own largest element: 100 in a row reaching 1000 counts 0.1
            // and loses to 1 in a row reaching 2, which counts 0.5.
            const double candidate = scale[i] * std::fabs(sum);
            if (candidate >= largest) {
                largest = candidate;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < 4; ++k)
                std::swap(a[pivot][k], a[j][k]);
            // Row j's old scale follows its contents down; scale[j] is not read again.
            scale[pivot] = scale[j];
        }
        permutation[std::size_t(j)] = pivot;
        if (a[j][j] == 0.0 || !std::isfinite(a[j][j]))
            return false;
        // The multipliers of L, whose diagonal of ones is implied: the forward pass therefore
        // never divides.
        for (int i = j + 1; i < 4; ++i)
            a[i][j] /= a[j][j];
    }
    return true;
}

void SR_Matrix::BackwardSubsitution(const double lu[4][4], const std::array<int, 4>& permutation, double b[4])
{
    // Row of the first non-zero value: for b = (0, 0, 1, 0) without swaps, rows 0 and 1 have
    // nothing to subtract.
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        // The swaps are replayed in the order the factoring made them.
        const int p = permutation[std::size_t(i)];
        double sum = b[p];
        b[p] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= lu[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = 3; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < 4; ++j)
            sum -= lu[i][j] * b[j];
        b[i] = sum / lu[i][i];
    }
}

bool SR_Matrix::InvertInto(const double source[4][4])
{
    double lu[4][4];
    std::memcpy(lu, source, sizeof lu);
    std::array<int, 4> permutation {};
    if (!LUDecomposition(lu, permutation))
        return false;
    double inverse[4][4];
    for (int j = 0; j < 4; ++j) {
        double column[4] = {0.0, 0.0, 0.0, 0.0};
        column[j] = 1.0;
        BackwardSubsitution(lu, permutation, column);
        for (int i = 0; i < 4; ++i)
            inverse[i][j] = column[i];
    }
    Assign(inverse);
    return true;
}

SR_Vector3D SR_Matrix::Transform(const SR_Vector3D& p) const
{
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p.m_x * m[0][j] + p.m_y * m[1][j] + p.m_z * m[2][j] + m[3][j];
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

GR_Point2d SR_Matrix::Transform2D(double x, double y) const
{
    // A w of 0 is not caught: the results are then infinite or NaN.
    const double w = x * m[0][3] + y * m[1][3] + m[3][3];
    return {(x * m[0][0] + y * m[1][0] + m[3][0]) / w, (x * m[0][1] + y * m[1][1] + m[3][1]) / w};
}

SR_Vector3D SR_Matrix::TransformFloatingVector(const SR_Vector3D& v) const
{
    return Transform(v) - Transform(SR_Vector3D {});
}

GR_Point2d SR_Matrix::TransformOrigin() const
{
    return {m[3][0] / m[3][3], m[3][1] / m[3][3]};
}

bool SR_Matrix::operator==(const SR_Matrix& o) const
{
    // Exact comparison: 0.0 equals -0.0, and a matrix holding a NaN differs even from itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}
