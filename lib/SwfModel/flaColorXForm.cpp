/*
 * Combines, compares, reads and writes colour transforms made of four multiply and four add terms.
 * Two flags say which group counts; Reset clears just the flags and leaves old numbers in the
 * arrays, so the code here tests a flag before it compares, combines or writes that group.
 */
#include "flaColorXForm.h"

#include "flaDump.h"
#include "flaRead.h"

#include <algorithm>
#include <cstdlib>

flaColorXForm::flaColorXForm(
    short rMul, short gMul, short bMul, short aMul, short rAdd, short gAdd, short bAdd, short aAdd)
    : m_multiply {rMul, gMul, bMul, aMul}
    , m_add {rAdd, gAdd, bAdd, aAdd}
{
    // A multiplier of 256 means times one, so a group with no effect leaves its flag clear.
    m_hasMultiply = std::any_of(std::begin(m_multiply), std::end(m_multiply), [](int16_t v) { return v != 256; });
    m_hasAdd = std::any_of(std::begin(m_add), std::end(m_add), [](int16_t v) { return v != 0; });
}

void flaColorXForm::Reset()
{
    m_hasMultiply = false;
    m_hasAdd = false;
}

bool flaColorXForm::Equal(const flaColorXForm& other) const
{
    if (m_hasMultiply != other.m_hasMultiply || m_hasAdd != other.m_hasAdd)
        return false;
    if (m_hasAdd && !std::equal(std::begin(m_add), std::end(m_add), std::begin(other.m_add)))
        return false;
    return !m_hasMultiply || std::equal(std::begin(m_multiply), std::end(m_multiply), std::begin(other.m_multiply));
}

namespace {

int16_t flaColorXFormClamp(int value)
{
    // Saturates instead of wrapping: 32767 * 512 / 256 = 65534 is stored as 32767.
    return int16_t(std::clamp(value, -32768, 32767));
}

} // namespace

void flaColorXForm::Compose(const flaColorXForm& inner)
{
    // The add terms go first because they need this transform's multipliers before the block below
    // changes them. With outer multiply 128 and add 10, inner multiply 128 and add 40, add becomes
    // 10 + 128 * 40 / 256 = 30 and multiply becomes 64.
    if (inner.m_hasAdd) {
        for (int i = 0; i < 4; ++i) {
            const int scaled = m_hasMultiply ? m_multiply[i] * inner.m_add[i] / 256 : inner.m_add[i];
            m_add[i] = flaColorXFormClamp(m_hasAdd ? m_add[i] + scaled : scaled);
        }
        m_hasAdd = true;
    }
    if (inner.m_hasMultiply) {
        for (int i = 0; i < 4; ++i)
            m_multiply[i]
                = m_hasMultiply ? flaColorXFormClamp(m_multiply[i] * inner.m_multiply[i] / 256) : inner.m_multiply[i];
        m_hasMultiply = true;
    }
}

bool flaColorXForm::ReadFromFile(flaRead& reader, bool alpha)
{
    CXFORM record;
    reader.GetCxform(&record, alpha, m_hasMultiply, m_hasAdd);
    m_multiply[0] = record.ra;
    m_multiply[1] = record.ga;
    m_multiply[2] = record.ba;
    m_multiply[3] = record.aa;
    m_add[0] = record.rb;
    m_add[1] = record.gb;
    m_add[2] = record.bb;
    m_add[3] = record.ab;
    return true;
}

bool flaColorXForm::DumpInFile(flaDump& dump) const
{
    // Fields hold 15 bits and a sign at most (a 4-bit count).
    auto term = [](int16_t v) { return std::clamp<int>(v, -16383, 16383); };
    int magnitude = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_hasMultiply)
            magnitude = std::max(magnitude, std::abs(term(m_multiply[i])));
        if (m_hasAdd)
            magnitude = std::max(magnitude, std::abs(term(m_add[i])));
    }
    // One extra bit holds the sign: 256 needs 9 bits, so 10 are used. The largest term, 16383,
    // gives 15, which still fits the 4-bit count.
    const int bits = magnitude == 0 ? 2 : flaDump::GetBitNumber(magnitude) + 1;
    dump.Bit(m_hasAdd);
    dump.Bit(m_hasMultiply);
    dump.Bits(uint32_t(bits), 4);
    // The add flag is written before the multiply flag, but the multiply terms come before the add
    // terms. Bits keeps the low bits of a negative term, which is its two's complement form.
    if (m_hasMultiply)
        for (int16_t v : m_multiply)
            dump.Bits(uint32_t(term(v)), bits);
    if (m_hasAdd)
        for (int16_t v : m_add)
            dump.Bits(uint32_t(term(v)), bits);
    return true;
}
