#pragma once

#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "SR_Vector.h"
#include "VS_Matrix.h"

#include <array>

// The renderer's 4 x 4 double-precision matrix for row vectors: a point p
// becomes p x M, the translation sits in the last row, and in a product
// A x B, A acts first.
class SR_Matrix
{
public:
    enum MODE
    {
        SCALE = 0,
        TRANSLATION = 1,
    };

    // The identity.
    SR_Matrix();
    // SCALE: the diagonal (x, y, z, 1); TRANSLATION: the identity with the
    // last row (x, y, z, 1).
    SR_Matrix(MODE mode, double x, double y, double z);

    // this := a x b; either operand may be a VS_Matrix, read widened to
    // double, and either may be this matrix.
    template <class A, class B> void MatrixMult(const A& a, const B& b)
    {
        double result[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += double(a.m[i][k]) * double(b.m[k][j]);
                result[i][j] = sum;
            }
        Assign(result);
    }

    // this := this x translation(t).
    void Translate(const SR_Vector3D& t);

    // this := m^-1; false, this unchanged, when m is singular.
    template <class M> bool MatrixInverse(const M& m)
    {
        double a[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                a[i][j] = double(m.m[i][j]);
        return InvertInto(a);
    }

    // (x, y, z, 1) x M, the first three divided by the fourth.
    SR_Vector3D Transform(const SR_Vector3D& p) const;
    // (x, y, 0, 1) x M, x and y divided by the fourth.
    GR_Point2d Transform2D(double x, double y) const;
    GR_Point2d Transform2D(const GR_Vector2d& v) const { return Transform2D(v.m_x, v.m_y); }
    // The image of a direction: Transform(v) - Transform(0, 0, 0). A
    // translation leaves every direction as it is.
    SR_Vector3D TransformFloatingVector(const SR_Vector3D& v) const;
    // (m[3][0] / m[3][3], m[3][1] / m[3][3]).
    GR_Point2d TransformOrigin() const;

    bool operator==(const SR_Matrix& o) const;

    double m[4][4];

private:
    void Assign(const double source[4][4]);
    bool InvertInto(const double source[4][4]);
    // Crout's LU decomposition with implicit row scaling and partial
    // pivoting, in place; false when the matrix is singular.
    static bool LUDecomposition(double a[4][4], std::array<int, 4>& permutation);
    // Solves LU x = b for one column b, in place.
    static void BackwardSubsitution(const double lu[4][4], const std::array<int, 4>& permutation, double b[4]);
};
