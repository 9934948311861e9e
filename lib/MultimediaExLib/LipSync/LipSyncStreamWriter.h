#pragma once

#include <string>
#include <vector>

namespace LipSync {

// One full-covariance Gaussian of a mouth-shape model.
struct LipSyncComponent
{
    float weight = 0.0f;
    std::vector<float> mean; // n values
    std::vector<float> inverse; // the inverse covariance, n x n row by row
    float gConst = 0.0f; // n ln(2 pi) - ln |inverse|
};

// The trained numbers of one mouth-shape model in the built-in layout:
// five states (three emitting), streams of 8, 8, 8 and 3 values and seven
// components per stream.
struct LipSyncShapeModel
{
    std::vector<float> transP; // 5 x 5 probabilities, row by row
    std::vector<std::vector<std::vector<LipSyncComponent>>> states; // [state 2 ... 4][stream][component]
};

// Writes the recogniser's binary streams: host-order 32-bit floats, a
// symbol being a float whose integer value is its code.
class LipSyncStreamWriter
{
public:
    void Symbol(int code) { Value(static_cast<float>(code)); }
    void Number(int n) { Value(static_cast<float>(n)); }
    void Value(float v);
    void Values(const std::vector<float>& values);
    const std::string& Bytes() const { return m_bytes; }

    // The definition stream of one model (15292 bytes for the built-in
    // layout).
    static std::string WriteShapeModel(const LipSyncShapeModel& model);
    // The bigram stream: N, then per row its label (the character code of a
    // one-letter name, -1 for ENTER, -2 for EXIT) and N probabilities.
    static std::string WriteBigram(
        const std::vector<float>& labels, const std::vector<std::vector<float>>& probabilities);
    // n ln(2 pi) - ln |det(inverse)| for an n x n inverse covariance.
    static float GConst(const std::vector<float>& inverse, int n);

private:
    std::string m_bytes;
};

} // namespace LipSync
