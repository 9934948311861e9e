#include "VS_Matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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
    }
}

} // namespace
