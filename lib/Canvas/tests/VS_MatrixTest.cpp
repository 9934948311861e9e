#include "VS_Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The product one element at a time, each sum taken left to right over k
// with a rounding after every operation.
VS_Matrix PlainProduct(const VS_Matrix& a, const VS_Matrix& b)
{
    VS_Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = a.m[r][0] * b.m[0][c];
            sum = sum + a.m[r][1] * b.m[1][c];
            sum = sum + a.m[r][2] * b.m[2][c];
            sum = sum + a.m[r][3] * b.m[3][c];
            out.m[r][c] = sum;
        }
    return out;
}

// Equal bits, signed zeros and denormals included. Which NaN an operation
// on two NaNs gives depends on the operand order the compiler picks, so any
// NaN matches any NaN.
bool SameBits(float x, float y)
{
    return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y) || (std::isnan(x) && std::isnan(y));
}

void ExpectSameBits(const VS_Matrix& got, const VS_Matrix& want, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(SameBits(got.m[r][c], want.m[r][c]))
                << what << " [" << r << "][" << c << "]: " << std::bit_cast<uint32_t>(got.m[r][c]) << " beside "
                << std::bit_cast<uint32_t>(want.m[r][c]);
}

struct ProductCase
{
    std::string name;
    VS_Matrix a;
    VS_Matrix b;
};

VS_Matrix Filled(float value)
{
    VS_Matrix m;
    for (auto& row : m.m)
        for (float& x : row)
            x = value;
    return m;
}

std::vector<ProductCase> ProductCases()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::min();
    // Terms that cancel (so the order of the sum shows), overflow, fall
    // into denormals, and zeros whose sign depends on the order.
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan, denormal, -denormal, big, -big, tiny, 1e-20f,
        1e20f, 3.0f, 1.0f + 0x1p-23f, -0x1p24f, 0x1p24f, 0.1f};

    std::vector<ProductCase> cases;
    VS_Matrix ordered;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ordered.m[r][c] = float(4 * r + c) - 7.5f;
    VS_Matrix rotation;
    rotation.RotateZMatrix(0.7f);
    rotation.Translate(3.5f, -2.25f, 9.0f);
    cases.push_back({"identity", VS_Matrix::CreateIdentity(), ordered});
    cases.push_back({"rotation and translation", rotation, ordered});
    cases.push_back({"cancelling", Filled(1.0f), []() {
                         VS_Matrix m;
                         for (int c = 0; c < 4; ++c) {
                             m.m[0][c] = 0x1p24f;
                             m.m[1][c] = 1.0f;
                             m.m[2][c] = -0x1p24f;
                             m.m[3][c] = 1.0f;
                         }
                         return m;
                     }()});
    cases.push_back({"negative zeros", Filled(-0.0f), Filled(1.0f)});
    cases.push_back({"infinity times zero", Filled(inf), Filled(0.0f)});
    cases.push_back({"infinities that cancel", Filled(inf), ordered});
    cases.push_back({"overflow", Filled(big), Filled(2.0f)});
    cases.push_back({"into denormals", Filled(tiny), Filled(0.25f)});

    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pick(0, int(std::size(specials)) - 1);
    std::uniform_real_distribution<float> finite(-100.0f, 100.0f);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 64; ++i) {
        ProductCase c {"random " + std::to_string(i), {}, {}};
        for (VS_Matrix* m : {&c.a, &c.b})
            for (auto& row : m->m)
                for (float& x : row) {
                    // Mostly ordinary values, some specials, some raw bit
                    // patterns (every exponent, NaN payloads and signs).
                    const int kind = int(bits(random) % 8);
                    x = kind < 5   ? finite(random)
                        : kind < 7 ? specials[pick(random)]
                                   : std::bit_cast<float>(bits(random));
                }
        cases.push_back(c);
    }
    return cases;
}

TEST(VSMatrix, ProductsMatchThePlainProductBitForBit)
{
    for (const ProductCase& c : ProductCases()) {
        const VS_Matrix want = PlainProduct(c.a, c.b);
        ExpectSameBits(c.a * c.b, want, c.name + ", a * b");

        VS_Matrix into;
        into.MatrixMult(c.a, c.b);
        ExpectSameBits(into, want, c.name + ", into a third matrix");

        VS_Matrix left = c.a;
        left.MatrixMult(left, c.b);
        ExpectSameBits(left, want, c.name + ", into the left factor");

        VS_Matrix right = c.b;
        right.MatrixMult(c.a, right);
        ExpectSameBits(right, want, c.name + ", into the right factor");

        VS_Matrix assigned = c.a;
        assigned = assigned * c.b;
        ExpectSameBits(assigned, want, c.name + ", a = a * b");
        assigned = c.b;
        assigned = c.a * assigned;
        ExpectSameBits(assigned, want, c.name + ", b = a * b");

        VS_Matrix square = c.a;
        square.MatrixMult(square, square);
        ExpectSameBits(square, PlainProduct(c.a, c.a), c.name + ", a squared in place");

        // Two products over one right factor: b x b beside a x b.
        VS_Matrix ab;
        VS_Matrix bb;
        VS_Matrix::MatrixMultTwo(c.a, c.b, c.b, ab, bb);
        ExpectSameBits(ab, want, c.name + ", a * b of two");
        ExpectSameBits(bb, PlainProduct(c.b, c.b), c.name + ", b * b of two");
        VS_Matrix inA = c.a;
        VS_Matrix::MatrixMultTwo(inA, c.b, c.b, inA, bb);
        ExpectSameBits(inA, want, c.name + ", a * b of two into a");
    }
}

// The inverse written plainly, as a reference: Crout LU decomposition with
// implicit scaling and partial pivoting, then one substitution per column of
// the identity, loops bounded by their indices.
bool PlainInverse(const VS_Matrix& source, VS_Matrix& into)
{
    float a[4][4];
    std::memcpy(a, source.m, sizeof a);
    float scale[4];
    int pivots[4];
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
        for (int j = 0; j < 4; ++j) {
            // A value that is not a number has no inverse either.
            if (!std::isfinite(a[i][j]))
                return false;
            big = std::max(big, std::fabs(a[i][j]));
        }
        if (double(big) < 1e-18)
            return false;
        scale[i] = 1.0f / big;
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivot = j;
        for (int i = j; i < 4; ++i) {
            float sum = a[i][j];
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
            for (int k = 0; k < 4; ++k)
                std::swap(a[pivot][k], a[j][k]);
            scale[pivot] = scale[j];
        }
        pivots[j] = pivot;
        if (a[j][j] == 0.0f)
            return false;
        if (j < 3) {
            const float inverse = 1.0f / a[j][j];
            for (int i = j + 1; i < 4; ++i)
                a[i][j] *= inverse;
        }
    }
    float result[4][4];
    for (int c = 0; c < 4; ++c) {
        float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        b[c] = 1.0f;
        int first = -1;
        for (int i = 0; i < 4; ++i) {
            const int p = pivots[i];
            float sum = b[p];
            b[p] = b[i];
            if (first >= 0) {
                for (int j = first; j < i; ++j)
                    sum -= a[i][j] * b[j];
            } else if (sum != 0.0f) {
                first = i;
            }
            b[i] = sum;
        }
        for (int i = 3; i >= 0; --i) {
            float sum = b[i];
            for (int j = i + 1; j < 4; ++j)
                sum -= a[i][j] * b[j];
            b[i] = sum / a[i][i];
        }
        for (int r = 0; r < 4; ++r)
            result[r][c] = b[r];
    }
    std::memcpy(into.m, result, sizeof into.m);
    return true;
}

// The unrolled inverse: the bits, and the failures, of the plain one,
// whatever the matrix (pivots in every order, zeros the substitution skips,
// signed zeros, no numbers, matrices too small or singular to invert).
TEST(VSMatrixInverse, UnrolledIsThePlainInverseBitForBit)
{
    const float inf = INFINITY;
    const float nan = NAN;
    std::vector<VS_Matrix> matrices;
    const auto add = [&](std::initializer_list<float> values) {
        VS_Matrix m;
        std::copy(values.begin(), values.end(), &m.m[0][0]);
        matrices.push_back(m);
    };
    add({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    add({2, 0, 0, 0, 0, -0.0f, 3, 0, 0, 4, 0, 0, 5, 6, 7, 1});
    add({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0});
    add({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    add({1e-20f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    add({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, inf, 0, 0, 1});
    add({1, nan, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    add({3e38f, 1, 0, 0, -3e38f, 1, 0, 0, 0, 0, 1e-30f, 0, 1e30f, 0, 0, 1});
    add({1e-40f, 0, 0, 0, 0, 1e-40f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    std::mt19937 random(39);
    const float choices[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f, 1e-7f, 1e7f, 0.1f};
    for (int n = 0; n < 20000; ++n) {
        VS_Matrix m;
        for (int i = 0; i < 16; ++i) {
            const uint32_t pick = random() % 4;
            m.m[i / 4][i % 4] = pick == 0 ? choices[random() % 10]
                : pick == 1               ? 0.0f
                                          : std::ldexp(float(random() % 2001) - 1000.0f, int(random() % 21) - 12);
        }
        if (n % 2) { // an affine matrix, as the parents are
            m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
            m.m[3][3] = 1.0f;
        }
        matrices.push_back(m);
    }
    int failures = 0;
    for (std::size_t n = 0; n < matrices.size() && failures < 10; ++n) {
        VS_Matrix general;
        std::fill(&general.m[0][0], &general.m[0][0] + 16, 42.0f);
        VS_Matrix ours = general;
        const bool generalInverted = PlainInverse(matrices[n], general);
        const bool oursInverted = ours.MatrixInverse(matrices[n]);
        if (generalInverted != oursInverted || std::memcmp(general.m, ours.m, sizeof ours.m) != 0) {
            ++failures;
            ADD_FAILURE() << "matrix " << n << (generalInverted ? " inverted" : " not inverted");
        }
    }
}

// A planar matrix: the identity with its plane and move elements set, the
// values' bits kept (signed zeros, no numbers).
TEST(VSMatrix, PlanarMatrixIsTheIdentityWithItsElementsSet)
{
    const float values[][7] = {{1, 0, 0, 1, 0, 0, 0}, {2, -0.0f, 0.5f, -3, 10, -20, 9330.127f},
        {NAN, INFINITY, -INFINITY, 1e-40f, -0.0f, 1e30f, -0.0f}};
    for (const auto& v : values) {
        VS_Matrix want = VS_Matrix::CreateIdentity();
        want.m[0][0] = v[0];
        want.m[0][1] = v[1];
        want.m[1][0] = v[2];
        want.m[1][1] = v[3];
        want.m[3][0] = v[4];
        want.m[3][1] = v[5];
        want.m[3][2] = v[6];
        VS_Matrix got;
        std::fill(&got.m[0][0], &got.m[0][0] + 16, 42.0f);
        got.PlanarMatrix(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        ExpectSameBits(got, want, "planar " + std::to_string(v[0]));
    }
}

// A point under a matrix: each coordinate's sum taken left to right with a
// rounding after every operation, then divided by w.
VS_Vector PlainTransform(const VS_Matrix& m, const VS_Vector& v)
{
    float w = v.m_x * m.m[0][3];
    w = w + v.m_y * m.m[1][3];
    w = w + v.m_z * m.m[2][3];
    w = w + m.m[3][3];
    float out[3];
    for (int c = 0; c < 3; ++c) {
        float sum = v.m_x * m.m[0][c];
        sum = sum + v.m_y * m.m[1][c];
        sum = sum + v.m_z * m.m[2][c];
        sum = sum + m.m[3][c];
        out[c] = sum / w;
    }
    return VS_Vector(out[0], out[1], out[2]);
}

// Under each product case's matrices, as they are and made affine (w then
// exactly 1 unless a coordinate meets an infinity or a NaN), points of
// ordinary, special and random values go where the plain transform puts them.
TEST(VSMatrix, TransformVectorIsThePlainTransformBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<VS_Vector> points = {VS_Vector(), VS_Vector(-0.0f, -0.0f, -0.0f), VS_Vector(1.5f, -2.25f, 3.0f),
        VS_Vector(inf, 0.0f, 1.0f), VS_Vector(nan, 2.0f, -0.0f), VS_Vector(1e-40f, -1e-40f, 1e38f)};
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> finite(-1000.0f, 1000.0f);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 16; ++i)
        points.emplace_back(finite(random), finite(random), i % 2 ? finite(random) : 0.0f);
    for (int i = 0; i < 8; ++i)
        points.emplace_back(
            std::bit_cast<float>(bits(random)), std::bit_cast<float>(bits(random)), std::bit_cast<float>(bits(random)));
    for (const ProductCase& c : ProductCases()) {
        for (const VS_Matrix& matrix : {c.a, c.b}) {
            VS_Matrix affine = matrix;
            affine.m[0][3] = affine.m[1][3] = affine.m[2][3] = 0.0f;
            affine.m[3][3] = 1.0f;
            for (const VS_Matrix& m : {matrix, affine}) {
                for (const VS_Vector& p : points) {
                    const VS_Vector got = m.TransformVector(p);
                    const VS_Vector want = PlainTransform(m, p);
                    EXPECT_TRUE(
                        SameBits(got.m_x, want.m_x) && SameBits(got.m_y, want.m_y) && SameBits(got.m_z, want.m_z))
                        << c.name << (&m == &affine ? ", affine" : "") << ": (" << p.m_x << ", " << p.m_y << ", "
                        << p.m_z << ")";
                }
            }
        }
    }
}

} // namespace
