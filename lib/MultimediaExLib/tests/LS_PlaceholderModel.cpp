#include "LS_PlaceholderModel.h"

#include <string>
#include <vector>

namespace LipSync {

namespace {

constexpr int kWidths[] = {8, 8, 8, 3};
constexpr const char kLetters[] = "ABCDEFGX";

} // namespace

LipSyncShapeModel MakePlaceholderShapeModel(char letter)
{
    LipSyncShapeModel model;
    // Rest (X) stays longer in its states than the other shapes.
    const bool rest = letter == 'X';
    const float stay[3] = {rest ? 0.7948f : 0.6f, rest ? 0.8872f : 0.6f, rest ? 0.6798f : 0.6f};
    model.transP.assign(25, 0.0f);
    model.transP[0 * 5 + 1] = 1.0f;
    for (int s = 1; s <= 3; ++s) {
        model.transP[s * 5 + s] = stay[s - 1];
        model.transP[s * 5 + s + 1] = 1.0f - stay[s - 1];
    }
    const int shape = static_cast<int>(std::string(kLetters).find(letter));
    model.states.resize(3);
    for (auto& state : model.states) {
        state.resize(4);
        for (int k = 0; k < 4; ++k) {
            const int n = kWidths[k];
            for (int m = 0; m < 7; ++m) {
                LipSyncComponent c;
                c.weight = 1.0f / 7;
                c.mean.assign(n, 0.1f * (m - 3));
                // Shapes differ a little in their first cepstrum; rest is quiet.
                if (k == 0)
                    c.mean[0] += 0.5f * shape;
                if (k == 3)
                    c.mean[0] = rest ? -4.0f : 0.0f;
                c.inverse.assign(n * n, 0.0f);
                for (int i = 0; i < n; ++i)
                    c.inverse[i * n + i] = k == 3 ? 1.0f : 0.25f;
                c.gConst = LipSyncStreamWriter::GConst(c.inverse, n);
                state[k].push_back(std::move(c));
            }
        }
    }
    return model;
}

std::string MakePlaceholderBigram()
{
    // Rows and columns A ... G, X, ENTER, EXIT.
    std::vector<float> labels;
    for (const char* p = kLetters; *p; ++p)
        labels.push_back(static_cast<float>(*p));
    labels.push_back(-1.0f);
    labels.push_back(-2.0f);
    std::vector<std::vector<float>> p(10, std::vector<float>(10, 0.0f));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 8; ++c)
            p[r][c] = c == r ? 0.0f : 0.9f / 7;
        p[r][9] = 0.1f;
    }
    // No shape follows itself; rest is mostly followed by B or the end.
    for (int c = 0; c < 7; ++c)
        p[7][c] = c == 1 ? 0.4848f : (1.0f - 0.4848f - 0.3846f) / 6;
    p[7][9] = 0.3846f;
    p[8][7] = 1.0f;
    p[9][9] = 1.0f;
    return LipSyncStreamWriter::WriteBigram(labels, p);
}

} // namespace LipSync
