/*
 * Composes, compares and serialises the 2D affine transform used for placements and shapes. In
 * memory the matrix is floats with the translation in stage widths; in the SWF record, scale and
 * skew are 16.16 fixed point and the translation is in twips. Writing and reading convert between
 * the two, and the helpers pick the bit width for each pair of fields.
 */
#include "flaMatrix.h"

#include "flaDump.h"
#include "flaRead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void flaMatrix::Multiply(const flaMatrix& m1, const flaMatrix& m2)
{
    // The product is built in a temporary first, so this may also be m1 or m2.
    const flaMatrix r(m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d, m1.c * m2.a + m1.d * m2.c,
        m1.c * m2.b + m1.d * m2.d, m1.tx * m2.a + m1.ty * m2.c + m2.tx, m1.tx * m2.b + m1.ty * m2.d + m2.ty);
    *this = r;
}

bool operator==(const flaMatrix& l, const flaMatrix& r)
{
    // Comparing bytes makes 0.0 and -0.0 differ, while two NaNs with the same bits are equal.
    const float lv[6] = {l.a, l.b, l.c, l.d, l.tx, l.ty};
    const float rv[6] = {r.a, r.b, r.c, r.d, r.tx, r.ty};
    return std::memcmp(lv, rv, sizeof lv) == 0;
}

namespace {

// Fields hold 31 signed bits at most; anything beyond (or not a number) is
// clamped so the record stays well-formed.
int32_t flaMatrixFixed(double value)
{
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(std::trunc(value), -1073741824.0, 1073741823.0));
}

int flaMatrixPairBits(int32_t v1, int32_t v2)
{
    const int64_t magnitude = std::max(std::llabs(v1), std::llabs(v2));
    return magnitude == 0 ? 2 : flaDump::GetBitNumber(int(magnitude)) + 1;
}

void flaMatrixPair(flaDump& dump, int32_t v1, int32_t v2)
{
    const int bits = flaMatrixPairBits(v1, v2);
    dump.Bits(uint32_t(bits), 5);
    dump.Bits(uint32_t(v1), bits);
    dump.Bits(uint32_t(v2), bits);
}

} // namespace

bool flaMatrix::DumpInFile(flaDump& dump) const
{
    const int32_t sx = flaMatrixFixed(double(a) * 65536.0);
    const int32_t sy = flaMatrixFixed(double(d) * 65536.0);
    if (sx == 65536 && sy == 65536) {
        dump.Bit(false);
    } else {
        dump.Bit(true);
        flaMatrixPair(dump, sx, sy);
    }
    const int32_t r0 = flaMatrixFixed(double(b) * 65536.0);
    const int32_t r1 = flaMatrixFixed(double(c) * 65536.0);
    if (r0 == 0 && r1 == 0) {
        dump.Bit(false);
    } else {
        dump.Bit(true);
        flaMatrixPair(dump, r0, r1);
    }
    // With a stage 550 wide, a tx of 0.5 is written as 0.5 * 20 * 550 = 5500 twips.
    const double twips = 20.0 * dump.GetStageWidth();
    flaMatrixPair(dump, flaMatrixFixed(double(tx) * twips), flaMatrixFixed(double(ty) * twips));
    dump.PadLastByte();
    return true;
}

bool flaMatrix::ReadFromFile(flaRead& reader)
{
    MATRIX m;
    reader.GetMatrix(&m);
    a = float(m.scaleX / 65536.0);
    b = float(m.rotateSkew0 / 65536.0);
    c = float(m.rotateSkew1 / 65536.0);
    d = float(m.scaleY / 65536.0);
    tx = float(m.translateX) * reader.GetCoordinateScale();
    ty = float(m.translateY) * reader.GetCoordinateScale();
    return true;
}
