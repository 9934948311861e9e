#pragma once

class flaDump;
class flaRead;

// The affine transform of the movie model: (x, y) maps to
// (a x + c y + tx, b x + d y + ty), the translation in stage widths.
struct flaMatrix
{
    flaMatrix() = default;
    flaMatrix(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_)
        , b(b_)
        , c(c_)
        , d(d_)
        , tx(tx_)
        , ty(ty_)
    { }

    // This becomes m1 x m2: m1 applied first, then m2.
    void Multiply(const flaMatrix& m1, const flaMatrix& m2);

    // Byte for byte, as the writer compares placements.
    friend bool operator==(const flaMatrix& l, const flaMatrix& r);
    friend bool operator!=(const flaMatrix& l, const flaMatrix& r) { return !(l == r); }

    bool ReadFromFile(flaRead& reader);
    bool DumpInFile(flaDump& dump) const;

    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};
