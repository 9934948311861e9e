#pragma once

#include "Vector.h"

namespace LipSync {

// s(i) -= k * s(i - 1) from the last element down to the second; the first
// is scaled by 1 - k.
void PreEmphasise(Vector& s, float k);
// Multiplies by a Hamming window of the vector's length (cached per length
// in the current computation's state).
void Ham(Vector& s);
// In-place radix-2 FFT of s seen as Size() / 2 complex (re, im) pairs; with
// `invert` the inverse transform, scaled by 2 / Size().
void FFT(Vector& s, int invert);
// In-place forward FFT of Size() real samples: bin k is then
// (s(2k + 1), s(2k + 2)) for k below Size() / 2, with s(2) = 0. The split
// step of the quarter-rate bins is not made, so the bins Size() / 4 - 1 and
// Size() / 4 + 1 keep the values of the half-length complex transform.
void Realft(Vector& s);

} // namespace LipSync
