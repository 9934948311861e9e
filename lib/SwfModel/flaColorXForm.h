#pragma once

#include <cstdint>

class flaDump;
class flaRead;

// A placement's colour transform: a component c becomes
// c x multiply / 256 + add; terms whose flag is clear are not used.
class flaColorXForm
{
public:
    flaColorXForm() = default;
    flaColorXForm(short rMul, short gMul, short bMul, short aMul, short rAdd, short gAdd, short bAdd, short aAdd);

    void Reset();
    bool Equal(const flaColorXForm& other) const;
    // This (the outer transform) becomes inner applied first, then this.
    void Compose(const flaColorXForm& inner);

    bool ReadFromFile(flaRead& reader, bool alpha);
    // CXFORMWITHALPHA, unpadded.
    bool DumpInFile(flaDump& dump) const;

    bool HasMultiply() const { return m_hasMultiply; }
    bool HasAdd() const { return m_hasAdd; }
    bool HasTerms() const { return m_hasMultiply || m_hasAdd; }
    // Index 0 red, 1 green, 2 blue, 3 alpha.
    short Multiply(int channel) const { return m_multiply[channel]; }
    short Add(int channel) const { return m_add[channel]; }

private:
    bool m_hasMultiply = false;
    bool m_hasAdd = false;
    int16_t m_multiply[4] = {256, 256, 256, 256};
    int16_t m_add[4] = {0, 0, 0, 0};
};
