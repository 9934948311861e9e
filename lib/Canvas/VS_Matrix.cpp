#include "VS_Matrix.h"

#include "UT_Point.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Readies the vector registers for a call of the maths library's sine and
// cosine, which run VEX-encoded (AVX) code on processors that have it while
// this file is built without: the upper halves of the registers are cleared.
// Code elsewhere in the process can leave them in use (a process composing
// frames beside Qt widgets was seen with them in use at every frame), and
// then every switch between the two encodings costs on the order of a
// hundred cycles on some processors, each way, at every call; cleared, a
// call costs what it should. No value changes.
inline void ReadyForMathsLibrary()
{
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX__)
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (avx)
        __asm__ volatile("vzeroupper" ::: "memory");
#endif
}

} // namespace

VS_Matrix::VS_Matrix(const float* values)
{
    std::memcpy(m, values, sizeof m);
}

void VS_Matrix::RotateZMatrix(float a)
{
    IdentityMatrix();
    ReadyForMathsLibrary();
    const float c = std::cos(a);
    const float s = std::sin(a);
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
}

void VS_Matrix::SkewingXMatrix(float a)
{
    IdentityMatrix();
    ReadyForMathsLibrary();
    m[1][0] = std::sin(a);
    m[1][1] = std::cos(a);
}

void VS_Matrix::SkewingYMatrix(float a)
{
    IdentityMatrix();
    ReadyForMathsLibrary();
    m[0][0] = std::cos(a);
    m[0][1] = std::sin(a);
}

void VS_Matrix::OrthoMatrix(float p1, float p2, float p3, float p4, float nearPlane, float farPlane)
{
    std::memset(m, 0, sizeof m);
    m[0][0] = 2.0f / (p2 - p1);
    m[1][1] = 2.0f / (p3 - p4);
    m[2][2] = -2.0f / (farPlane - nearPlane);
    m[3][0] = -(p2 + p1) / (p2 - p1);
    m[3][1] = -(p3 + p4) / (p3 - p4);
    m[3][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[3][3] = 1.0f;
}

void VS_Matrix::FrustumMatrix(float p1, float p2, float p3, float p4, float nearPlane, float farPlane)
{
    std::memset(m, 0, sizeof m);
    m[0][0] = 2.0f * nearPlane / (p2 - p1);
    m[1][1] = 2.0f * nearPlane / (p3 - p4);
    m[2][0] = (p2 + p1) / (p2 - p1);
    m[2][1] = (p3 + p4) / (p3 - p4);
    m[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[2][3] = -1.0f;
    m[3][2] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
}

void VS_Matrix::ViewMatrix(const VS_Vector& eye, const VS_Vector& target, const VS_Vector& up, float roll)
{
    IdentityMatrix();
    const VS_Vector f = (target - eye).Normalize();
    VS_Vector s = CrossProduct(f, up);
    VS_Vector u = CrossProduct(s, f);
    s = s.Normalize();
    u = u.Normalize();
    m[0][0] = s.m_x;
    m[1][0] = s.m_y;
    m[2][0] = s.m_z;
    m[0][1] = u.m_x;
    m[1][1] = u.m_y;
    m[2][1] = u.m_z;
    m[0][2] = -f.m_x;
    m[1][2] = -f.m_y;
    m[2][2] = -f.m_z;
    const VS_Vector t = TransformVector(eye);
    m[3][0] = -t.m_x;
    m[3][1] = -t.m_y;
    m[3][2] = -t.m_z;
    if (roll != 0.0f) {
        VS_Matrix rotation;
        rotation.RotateZMatrix(-roll);
        MatrixMult(*this, rotation);
    }
}

namespace {

// A row of four floats in one SSE (or NEON) register; its arithmetic is
// lane by lane IEEE single precision, the same as the scalar operations.
typedef float Row __attribute__((vector_size(16)));

Row LoadRow(const float* row)
{
    Row r;
    std::memcpy(&r, row, sizeof r);
    return r;
}

typedef int32_t Lanes __attribute__((vector_size(16)));

// Lane k in all four lanes, moved as bits (one non-destructive shuffle on
// SSE2, where the float shuffle needs a copy first).
template <int k> Row Broadcast(Row r)
{
    const Lanes bits = __builtin_shufflevector(Lanes(r), Lanes(r), k, k, k, k);
    return Row(bits);
}

// a[0] b0 + a[1] b1 + a[2] b2 + a[3] b3, summed left to right.
void ProductRow(const float* a, Row b0, Row b1, Row b2, Row b3, float* out)
{
    const Row ar = LoadRow(a);
    const Row sum = Broadcast<0>(ar) * b0 + Broadcast<1>(ar) * b1 + Broadcast<2>(ar) * b2 + Broadcast<3>(ar) * b3;
    std::memcpy(out, &sum, sizeof sum);
}

} // namespace

void VS_Matrix::MatrixMult(const VS_Matrix& a, const VS_Matrix& b)
{
    // Four columns at once, each the sum of the scalar form in the same
    // order. Every row of b is read before anything is written, and row r
    // of a just before row r is written, so either factor may be this one.
    const Row b0 = LoadRow(b.m[0]);
    const Row b1 = LoadRow(b.m[1]);
    const Row b2 = LoadRow(b.m[2]);
    const Row b3 = LoadRow(b.m[3]);
    ProductRow(a.m[0], b0, b1, b2, b3, m[0]);
    ProductRow(a.m[1], b0, b1, b2, b3, m[1]);
    ProductRow(a.m[2], b0, b1, b2, b3, m[2]);
    ProductRow(a.m[3], b0, b1, b2, b3, m[3]);
}

void VS_Matrix::MatrixMultTwo(const VS_Matrix& a, const VS_Matrix& c, const VS_Matrix& b, VS_Matrix& ab, VS_Matrix& cb)
{
    const Row b0 = LoadRow(b.m[0]);
    const Row b1 = LoadRow(b.m[1]);
    const Row b2 = LoadRow(b.m[2]);
    const Row b3 = LoadRow(b.m[3]);
    // The first product whole before the second: c is often a matrix just
    // written, whose stores have then landed by the time it is read.
    ProductRow(a.m[0], b0, b1, b2, b3, ab.m[0]);
    ProductRow(a.m[1], b0, b1, b2, b3, ab.m[1]);
    ProductRow(a.m[2], b0, b1, b2, b3, ab.m[2]);
    ProductRow(a.m[3], b0, b1, b2, b3, ab.m[3]);
    ProductRow(c.m[0], b0, b1, b2, b3, cb.m[0]);
    ProductRow(c.m[1], b0, b1, b2, b3, cb.m[1]);
    ProductRow(c.m[2], b0, b1, b2, b3, cb.m[2]);
    ProductRow(c.m[3], b0, b1, b2, b3, cb.m[3]);
}

void VS_Matrix::PlanarMatrix(float xx, float xy, float yx, float yy, float tx, float ty, float tz)
{
    Row rows[4] = {{xx, xy, 0.0f, 0.0f}, {yx, yy, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {tx, ty, tz, 1.0f}};
#if defined(__x86_64__) || defined(__i386__)
    // The constant row held in a register: the compiler would otherwise
    // store it as two halves.
    __asm__("" : "+x"(rows[2]));
#endif
    for (int r = 0; r < 4; ++r)
        std::memcpy(m[r], &rows[r], sizeof rows[r]);
}

// The products with a rotation or skew below, like those with a scale or
// translation, compute only the terms that the full product does not
// multiply by zero, in the same order, so they give the full product's values.
void VS_Matrix::RotateZ(float a)
{
    // Turning by 0 multiplies by the identity.
    if (a == 0.0f)
        return;
    ReadyForMathsLibrary();
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (auto& row : m) {
        const float x = row[0];
        const float y = row[1];
        row[0] = x * c + y * s;
        row[1] = x * -s + y * c;
    }
}

void VS_Matrix::SkewX(float a)
{
    if (a == 0.0f)
        return;
    ReadyForMathsLibrary();
    const float s = std::sin(a);
    const float c = std::cos(a);
    for (auto& row : m) {
        row[0] = row[0] + row[1] * s;
        row[1] = row[1] * c;
    }
}

void VS_Matrix::SkewY(float a)
{
    VS_Matrix t;
    t.SkewingYMatrix(a);
    MatrixMult(*this, t);
}

bool VS_Matrix::MatrixInverse(const VS_Matrix& source)
{
    // Crout LU decomposition with implicit scaling and partial pivoting,
    // then one substitution per column of the identity; every loop bound is
    // known when compiled, so that the loops unroll.
    // A matrix of a damaged drawing may hold values that are not numbers,
    // which no pivot test would catch.
    for (const auto& row : source.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    float a[4][4];
    std::memcpy(a, source.m, sizeof a);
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
    std::memcpy(m, out, sizeof m);
    return true;
}

VS_Vector VS_Matrix::TransformVector(const VS_Vector& v) const
{
    const float w = v.m_x * m[0][3] + v.m_y * m[1][3] + v.m_z * m[2][3] + m[3][3];
    float x = v.m_x * m[0][0] + v.m_y * m[1][0] + v.m_z * m[2][0] + m[3][0];
    float y = v.m_x * m[0][1] + v.m_y * m[1][1] + v.m_z * m[2][1] + m[3][1];
    float z = v.m_x * m[0][2] + v.m_y * m[1][2] + v.m_z * m[2][2] + m[3][2];
    // Divided by exactly 1 each sum comes back as it is (none is a
    // signalling NaN: each is the result of arithmetic), so under an affine
    // matrix the three slow divisions are left out.
    if (w != 1.0f) {
        x = x / w;
        y = y / w;
        z = z / w;
    }
    // The first two coordinates paired in a register (they are handed back
    // in one): built apart, they went through memory, and the wide read of
    // the two narrow stores waited for them to land.
    typedef float Pair __attribute__((vector_size(8)));
    const Pair xy = {x, y};
    VS_Vector out;
    std::memcpy(&out.m_x, &xy, sizeof xy);
    out.m_z = z;
    return out;
}

bool VS_Matrix::TransformVectorWouldFail(const VS_Vector& v) const
{
    return v.m_x * m[0][3] + v.m_y * m[1][3] + v.m_z * m[2][3] + m[3][3] == 0.0f;
}

VS_Vector VS_Matrix::TransformFloatingVector(const VS_Vector& v) const
{
    return TransformVector(v) - TransformVector(VS_Vector());
}

void VS_Matrix::TransformVector2D(double x, double y, double* outX, double* outY) const
{
    const VS_Vector r = TransformVector(VS_Vector(float(x), float(y), 0.0f));
    *outX = r.m_x;
    *outY = r.m_y;
}

void VS_Matrix::TransformFloatingVector2d(double x, double y, double* outX, double* outY) const
{
    const VS_Vector r = TransformFloatingVector(VS_Vector(float(x), float(y), 0.0f));
    *outX = r.m_x;
    *outY = r.m_y;
}

bool VS_Matrix::operator==(const VS_Matrix& o) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

void VS_TransformPoint(const VS_Matrix& matrix, const UT_Point& point, double& x, double& y)
{
    matrix.TransformVector2D(point.x, point.y, &x, &y);
}
