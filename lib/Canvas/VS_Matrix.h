#pragma once

#include "VS_Vector.h"

#include <cstring>

struct UT_Point;

// A 4 x 4 single-precision matrix for row vectors: a point p becomes p x M,
// the translation is in the last row, and in a product A x B, A acts first.
class VS_Matrix
{
public:
    // The elements are left unset; every user sets them before reading.
    VS_Matrix() { }
    explicit VS_Matrix(const float* values);

    // The small setters are inline: every level of every composed frame
    // builds several matrices.
    void IdentityMatrix() { std::memcpy(m, kIdentity, sizeof m); }
    static VS_Matrix CreateIdentity()
    {
        VS_Matrix result;
        result.IdentityMatrix();
        return result;
    }
    void ScaleMatrix(float x, float y, float z)
    {
        IdentityMatrix();
        m[0][0] = x;
        m[1][1] = y;
        m[2][2] = z;
    }
    void ScaleMatrix(float s) { ScaleMatrix(s, s, s); }
    void ScaleMatrix(const VS_Vector& v) { ScaleMatrix(v.m_x, v.m_y, v.m_z); }
    static VS_Matrix CreateScale(const VS_Vector& v)
    {
        VS_Matrix result;
        result.ScaleMatrix(v);
        return result;
    }
    void TranslateMatrix(float x, float y, float z)
    {
        IdentityMatrix();
        m[3][0] = x;
        m[3][1] = y;
        m[3][2] = z;
    }
    void TranslateMatrix(const VS_Vector& v) { TranslateMatrix(v.m_x, v.m_y, v.m_z); }
    static VS_Matrix CreateTranslate(const VS_Vector& v)
    {
        VS_Matrix result;
        result.TranslateMatrix(v);
        return result;
    }
    // this := the rows (xx, xy, 0, 0), (yx, yy, 0, 0), (0, 0, 1, 0) and
    // (tx, ty, tz, 1): a transformation of the plane and a move. Each row is
    // stored whole, so that reading the matrix right after (to copy or
    // multiply it) does not wait for a row's parts to land.
    void PlanarMatrix(float xx, float xy, float yx, float yy, float tx, float ty, float tz);
    // Radians: (x, y) becomes (x cos a + y sin a, -x sin a + y cos a).
    void RotateZMatrix(float a);
    void SkewingXMatrix(float a);
    void SkewingYMatrix(float a);
    void OrthoMatrix(float left, float right, float top, float bottom, float nearPlane, float farPlane);
    void FrustumMatrix(float left, float right, float top, float bottom, float nearPlane, float farPlane);
    void ViewMatrix(const VS_Vector& eye, const VS_Vector& target, const VS_Vector& up, float roll);

    // this := a x b, each element summed over k = 0..3 in order, with a
    // rounding after every product and sum. Either factor may be this matrix.
    void MatrixMult(const VS_Matrix& a, const VS_Matrix& b);
    // ab := a x b and cb := c x b, as MatrixMult gives each, with b's rows
    // read once and a x b written whole before c x b is read. ab may be a,
    // but neither result may be c or b, nor the same matrix.
    static void MatrixMultTwo(const VS_Matrix& a, const VS_Matrix& c, const VS_Matrix& b, VS_Matrix& ab, VS_Matrix& cb);
    VS_Matrix operator*(const VS_Matrix& b) const
    {
        VS_Matrix result;
        result.MatrixMult(*this, b);
        return result;
    }
    // this := this x T: the transformation acts after what the matrix does.
    // Scale and Translate are inline: every peg's standard matrix is built
    // from them.
    void Scale(float x, float y, float z)
    {
        for (auto& row : m) {
            row[0] *= x;
            row[1] *= y;
            row[2] *= z;
        }
    }
    void RotateZ(float a);
    void SkewX(float a);
    void SkewY(float a);
    void Translate(const VS_Vector& v) { Translate(v.m_x, v.m_y, v.m_z); }
    void Translate(float x, float y, float z)
    {
        for (auto& row : m) {
            const float w = row[3];
            row[0] = row[0] + w * x;
            row[1] = row[1] + w * y;
            row[2] = row[2] + w * z;
        }
    }
    // this := m^-1; false, this unchanged, when m is singular.
    bool MatrixInverse(const VS_Matrix& m);

    VS_Vector GetScaling() const { return {m[0][0], m[1][1], m[2][2]}; }
    VS_Vector GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
    // (x, y, z, 1) x M with the perspective divide.
    VS_Vector TransformVector(const VS_Vector& v) const;
    bool TransformVectorWouldFail(const VS_Vector& v) const;
    VS_Vector TransformFloatingVector(const VS_Vector& v) const;
    void TransformVector2D(double x, double y, double* outX, double* outY) const;
    void TransformFloatingVector2d(double x, double y, double* outX, double* outY) const;

    bool operator==(const VS_Matrix& o) const;

    float m[4][4];

private:
    static constexpr float kIdentity[4][4]
        = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
};

// The image of the point (x, y, 0), as doubles.
void VS_TransformPoint(const VS_Matrix& matrix, const UT_Point& point, double& x, double& y);
