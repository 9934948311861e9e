#pragma once

#include "SR_Shader.h"
#include "SR_Texture.h"

#include <limits>
#include <memory>
#include <vector>

class SR_TextureManager;

// A bitmap laid out in the colour's texture space, tiled or shown once,
// read through a texture of the manager.
class SR_BitMapShader : public SR_TextureSpaceDependentShader
{
public:
    SR_BitMapShader(const GR_Matrix2x3& texture, const SR_Matrix& screen, const SR_TextureKey& key,
        const BM_Bitmap* bitmap, bool tile, bool filtered, SR_TextureManager* manager);
    // Gives back the shader's use of its texture; the texture stays with the
    // manager.
    ~SR_BitMapShader() override;

    void Shade(const GR_Point2d& pixel, SR_Colour& colour) const override;
    // Finds the texture points of the whole run first and has the texture
    // sample them in one call.
    void ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const override;
    void Lock() override;
    void Unlock() override;

    SR_Texture* GetTexture() const { return m_texture; }
    float GetFootprintU() const { return m_du; }
    float GetFootprintV() const { return m_dv; }

private:
    // The point of the texture's own coordinates (v running down the
    // bitmap) at `pixel`, or false when the pixel shows nothing of it.
    bool TexturePoint(const GR_Point2d& pixel, float& u, float& v) const;
    // Pixels start to start + n - 1 of a run (n at most kChunk), point by
    // point.
    void ShadeChunk(const GR_Point2d& first, int start, int n, SR_Colour* colours) const;
    // The run through the texture's SampleRow, where v is the same along
    // the row; false where the run takes the point-by-point way.
    bool ShadeRow(const GR_Point2d& first, int count, SR_Colour* colours) const;

    // A run along the last row ShadeRow coloured, from that row's state
    // and kept points as they are; false where the run needs more.
    bool ShadeKeptRun(const GR_Point2d& first, int count, SR_Colour* colours) const;

    // The texture u of pixels start to start + n - 1 of a row from firstX
    // whose y term is yu, with whether each shows the texture; whether any
    // does.
    bool RowPoints(double firstX, int start, int n, double yu, float* us, bool* inside) const;
    // Room for `count` kept points, the kept ones copied; false, with
    // nothing changed, where it cannot be had.
    bool ReserveKept(int count) const;
    // Keeps the points of a row of `count` from firstX, with their columns;
    // false, with none kept, where there is no room.
    bool KeepRow(double firstX, int count, double yu) const;
    // Keeps points up to `count` after the kept ones, of the same row;
    // false where there is no room.
    bool ExtendKept(int count, double yu) const;

    static constexpr int kChunk = 128;
    // The longest row whose points are kept.
    static constexpr int kKeptPoints = 1 << 16;

    SR_Texture* m_texture = nullptr;
    float m_du = 0.0f;
    float m_dv = 0.0f;
    bool m_filtered;
    bool m_tile;
    // Whether rows keep their points for the rows below (an axis-aligned
    // affine matrix, a texture).
    bool m_keepRows = false;
    // The points of the last axis-aligned row without a y term, kept for
    // the rows below it. A shader colours on one thread at a time (its
    // texture's pins already ask that).
    mutable std::vector<float> m_keptU;
    mutable std::unique_ptr<bool[]> m_keptInside;
    mutable double m_keptFirstX = 0.0;
    // Whether m_keptFirstX is below 2^31 in size and a whole number of
    // 2^-20.
    mutable bool m_keptFirstWhole = false;
    mutable int m_keptCount = 0;
    mutable int m_keptCapacity = 0;
    // The texture's columns of the kept points, where it has them.
    mutable std::vector<int> m_keptX0s;
    mutable std::vector<int> m_keptX1s;
    mutable std::vector<float> m_keptWxs;
    mutable std::vector<uint8_t> m_keptCentres;
    mutable SR_TextureColumns m_keptColumns;
    mutable bool m_keptHasColumns = false;
    // Whether any kept point shows the texture, and whether all do.
    mutable bool m_keptAny = false;
    mutable bool m_keptAllInside = false;
    // Two texel rows mixed across the kept columns, for the rows between
    // them.
    mutable std::unique_ptr<float[]> m_keptMixLanes;
    mutable SR_TextureRowMix m_keptMixes[2];
    // The last axis-aligned row's own state, for its further runs: its y,
    // whether it shows the texture, its texture v, and the texture's texel
    // rows of that v (which the texture checks are still its own).
    mutable double m_rowY = std::numeric_limits<double>::quiet_NaN();
    mutable bool m_rowInside = false;
    mutable float m_rowTv = 0.0f;
    mutable SR_TextureRow m_textureRow;
};
